// Resource ids of the diagram library's model objects: captions and list titles that name
// an object through its class words, and the dialogs that list and pick objects.
#pragma once

#define IDS_OBJECT_DESCRIPTION_CAPTION 26004
#define IDS_OBJECT_ANNOTATION_CAPTION 26005
#define IDS_LIST_OF_PLURAL 26008
#define IDS_LIST_OF_PLURAL_OF_OBJECT 26009
#define IDS_LIST_OF_SUBMODELS 26014

// List of Objects: one object (200) or several (204).
#define IDD_OBJECT_LIST 200
#define IDD_OBJECT_LIST_MULTI 204
#define IDC_OBJECT_LIST 200
#define IDC_SORT_BY_NAME 20033
#define IDC_SORT_BY_CODE 20034

// Select Objects: Available and Selected.
#define IDD_SELECT_OBJECTS 202
#define IDC_AVAILABLE_OBJECTS 240
#define IDC_SELECTED_OBJECTS 241
#define IDC_ADD_OBJECTS 242
#define IDC_ADD_ALL_OBJECTS 243
#define IDC_REMOVE_OBJECTS 244
#define IDC_REMOVE_ALL_OBJECTS 245

// Name and Code: the name rules' controls; each code control's id is its name twin's + 10.
#define IDD_NAME_CODE_RULES 203
#define IDC_RULES_FOR_NAME 250
#define IDC_RULES_FOR_CODE 251
#define IDC_NAME_USE_DEFAULTS 252
#define IDC_NAME_MAX_LENGTH 253
#define IDC_NAME_UPPERCASE 254
#define IDC_NAME_LOWERCASE 255
#define IDC_NAME_CASE_SENSITIVE 256
#define IDC_NAME_ALLOW_LISTED 257
#define IDC_NAME_ALLOW_ALL 258
#define IDC_NAME_ALLOWED_CHARS 259
#define IDC_NAME_INVALID_CHARS 260
#define IDC_NAME_NO_ACCENTS 261
#define IDC_CODE_RULES_OFFSET 10
#define IDC_RULES_DEFAULT 272
#define IDC_RULES_HELP 20008
