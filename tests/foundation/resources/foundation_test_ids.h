// Ids of the foundation tests' own strings.
#pragma once

#define IDS_FT_RELEASE 58001
#define IDS_FT_ONLY_UNDEFINED 58002
#define IDS_FT_EMPTY 58003
#define IDS_FT_MAX_LENGTH 58004
#define IDS_FT_CONFIRM 58005
#define IDS_FT_ERROR 58006
#define IDS_FT_MISSING 58999
#define IDL_FT_LONG 58101
#define IDL_FT_MISSING 58199

// Menus of the menu cache and recent-file tests.
#define IDM_FT_NUMBERED_MENU 58131
#define IDM_FT_FIRST 58201
#define IDM_FT_NEW 58202
#define IDM_FT_OPEN 58203
#define IDM_FT_NESTED 58204
#define IDM_FT_EXIT 58205
