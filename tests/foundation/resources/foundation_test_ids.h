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
