// Ids of the dialog kit's templates and of the common dialogs' controls.
#pragma once

#define IDD_ABOUT_BOX 20001
#define IDD_QUESTION 20031

#define IDC_ABOUT_RELEASE 103
#define IDC_QUESTION_TEXT 101
#define IDC_QUESTION_YES 102
#define IDC_QUESTION_YES_ALL 103
#define IDC_QUESTION_NO 104
#define IDC_QUESTION_NO_ALL 105
#define IDC_QUESTION_CANCEL 106

// The common dialogs, with the control ids their hooks know.
#define IDD_FILE_DIALOG 1536
#define IDD_COLOR_DIALOG 10

#define IDC_FILE_NETWORK 1037
#define IDC_FILE_HELP 1038
#define IDC_FILE_READONLY 1040
#define IDC_FILE_DIR_TEXT 1088
#define IDC_FILE_TYPES_LABEL 1089
#define IDC_FILE_NAME_LABEL 1090
#define IDC_FILE_DRIVES_LABEL 1091
#define IDC_FILE_LIST 1120
#define IDC_FILE_DIRS 1121
#define IDC_FILE_TYPES 1136
#define IDC_FILE_DRIVES 1137
#define IDC_FILE_NAME 1152

#define IDC_COLOR_RED 706
#define IDC_COLOR_GREEN 707
#define IDC_COLOR_BLUE 708
#define IDC_COLOR_CURRENT 709
#define IDC_COLOR_BASIC_LABEL 710
#define IDC_COLOR_CUSTOM_LABEL 711
#define IDC_COLOR_BOX_FIRST 720  // 48 basic colours, then 16 custom ones

// The PDF printer's set-up dialog.
#define IDD_PDF_SETUP 1544
#define IDC_PDF_PAPER 1200
#define IDC_PDF_PORTRAIT 1201
#define IDC_PDF_LANDSCAPE 1202
#define IDC_PDF_FOLDER 1203
#define IDC_PDF_QUEUE 1204
#define IDC_PDF_BANDING 1205
