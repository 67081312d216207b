// Resource ids of the graph editor's commands: the deletion question, the picture file
// dialogs' titles, the save question and the sub-model lists' titles.
#pragma once

// The deletion question: the selection or one symbol, in a root model's graph or a sub-model's.
#define IDD_DELETE_SELECTION_ROOT 105
#define IDD_DELETE_SELECTION_SUBMODEL 106
#define IDD_DELETE_SYMBOL_ROOT 107
#define IDD_DELETE_SYMBOL_SUBMODEL 108
#define IDC_DELETE_WITH_OBJECTS 101
#define IDC_DELETE_SYMBOLS_ONLY 102

#define IDS_IMPORT_PICTURE_TITLE 24001
#define IDS_EXPORT_PICTURE_TITLE 24002
#define IDS_DELETE_SELECTION_QUESTION 24005
#define IDS_DELETE_SYMBOL_QUESTION 24006

#define IDS_SAVE_MODEL_CHANGES 26010
#define IDS_OPEN_SUBMODEL_TITLE 26015
#define IDS_DELETE_SUBMODEL_TITLE 26016
#define IDS_SHOW_SUBMODEL_SYMBOLS_TITLE 26018
#define IDS_HIDE_SUBMODEL_SYMBOLS_TITLE 26019
#define IDS_SELECT_SUBMODEL_SYMBOLS_TITLE 26020
#define IDS_SELECT_TARGET_MODEL_TITLE 26021
