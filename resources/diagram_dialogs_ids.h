// Resource ids of the diagram editor's side dialogs: the sub-model list, object selection
// by class, the option dialogs and the font chooser.
#pragma once

// Font chooser.
#define IDD_FONT_CHOICE 20013
#define IDC_FONT_FACES 100
#define IDC_FONT_SIZES 101
#define IDC_FONT_SIZE 102
#define IDC_FONT_REGULAR 103
#define IDC_FONT_BOLD 104
#define IDC_FONT_ITALIC 105
#define IDC_FONT_UNDERLINE 106
#define IDC_FONT_STRIKEOUT 107
#define IDC_FONT_SAMPLE 108

// List of Sub-Models. Name, code, author and the modifiable flag have no control in this
// dialog: the field form of the list uses their ids.
#define IDD_SUBMODEL_LIST 205
#define IDC_SUBM_PROJECT 300
#define IDC_SUBM_MODEL 301
#define IDC_SUBM_LIST 302
#define IDC_SUBM_NAME 303
#define IDC_SUBM_CODE 304
#define IDC_SUBM_LABEL 305
#define IDC_SUBM_AUTHOR 306
#define IDC_SUBM_VERSION 307
#define IDC_SUBM_PRIVATE 308
#define IDC_SUBM_CREATED 309
#define IDC_SUBM_MODIFIED 310
#define IDC_SUBM_OPEN 311
#define IDC_SUBM_HELP 20008
#define IDC_SUBM_NEW 20009
#define IDC_SUBM_MODIFIABLE 20010
#define IDC_SUBM_DELETE 20011
#define IDC_SUBM_DESCRIBE 20013
#define IDC_SUBM_NEXT 20024
#define IDC_SUBM_PREV 20025
#define IDC_SUBM_FIRST 20026
#define IDC_SUBM_LAST 20027
#define IDC_SUBM_ANNOTATE 20023
#define IDC_SORT_SUBM_NAME 20033
#define IDC_SORT_SUBM_CODE 20034
#define HELP_SUBMODEL_LIST 20104

#define IDS_ASK_DELETE_SUBMODEL 26017
#define IDS_SUBMODEL_DESCRIPTION_CAPTION 26045
#define IDS_SUBMODEL_ANNOTATION_CAPTION 26046
#define IDS_SUBMODEL_NAME_TAKEN 26524
#define IDS_SUBMODEL_CODE_TAKEN 26525

// Select Objects of several classes.
#define IDD_SELECT_CLASS_OBJECTS 217
#define IDC_CHOICE_CLASS 101
#define IDC_CHOICE_AVAILABLE 102
#define IDC_CHOICE_SELECTED 103
#define IDC_CHOICE_ADD 104
#define IDC_CHOICE_ADD_ALL 105
#define IDC_CHOICE_REMOVE 106
#define IDC_CHOICE_REMOVE_ALL 107
#define IDC_CHOICE_NAME 108
#define IDC_CHOICE_UP 20028
#define IDC_CHOICE_DOWN 20029

// Display options.
#define IDD_DISPLAY_OPTIONS 101
#define IDC_OPT_SCREEN_FONTS 100
#define IDC_OPT_WYSIWYG 101
#define IDC_OPT_CONFIRM_DELETE 102
#define IDC_OPT_CLASS_SETTINGS 104

// Sizes, fonts and colours of the symbol classes.
#define IDD_CLASS_SETTINGS 102
#define IDC_CLS_DEFAULT 110
#define IDC_CLS_CLASSES 111
#define IDC_CLS_FONTS 112
#define IDC_CLS_FONT_TEXT 113
#define IDC_CLS_CHOOSE_FONT 114
#define IDC_CLS_SIZE_LABEL 115
#define IDC_CLS_WIDTH 117
#define IDC_CLS_HEIGHT 119
#define IDC_CLS_PEN 120
#define IDC_CLS_BACK 121
#define IDC_CLS_TEXT 122
#define IDC_CLS_PEN_SAMPLE 123
#define IDC_CLS_BACK_SAMPLE 124
#define IDC_CLS_TEXT_SAMPLE 125

// Page scale.
#define IDD_PAGE_SCALE 103
#define IDC_SCALE_PERCENT 100
#define IDC_SCALE_FIT 101

// Scope of a colour change.
#define IDD_COLOUR_SCOPE 104
#define IDC_SCOPE_ALL 100
#define IDC_SCOPE_SELECTED 101
#define IDC_SCOPE_NONE 102

#define IDS_PAGE_SCALE_TOO_SMALL 24004
