// Strings of the name and code checks and of the lists bound to record tables.
#pragma once

#define IDS_INVALID_NAME 20512
#define IDS_INVALID_CODE 20513
#define IDS_INVALID_VALUE 20515
#define IDS_CONFIRM_CANCEL_LIST 26025
#define IDS_ASK_ATTACH_SAME_NAME 26041
#define IDS_ASK_ATTACH_SAME_CODE 26042
#define IDS_NAME_REQUIRED 26502
#define IDS_CODE_REQUIRED 26503
#define IDS_SAME_NAME_EXISTS 26504
#define IDS_SAME_CODE_EXISTS 26505
