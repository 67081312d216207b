// Resource ids of the dictionary users dialog.
#pragma once

#define IDD_USERS 622
#define IDC_USERS_GRID 102
#define IDC_USERS_COMMENT 103
#define IDC_USERS_ADMIN 104
#define IDC_USERS_UPDATE 105
#define IDC_USERS_READ_ONLY 106
#define IDC_USERS_LOCKED 108
#define IDC_USERS_CREATED 109
#define IDC_USERS_MODIFIED 110
#define IDC_USERS_PASSWORD 111
#define IDC_USERS_SORT_NAME 112
#define IDC_USERS_SORT_PROFILE 113
#define IDC_USERS_HELP 20008
#define IDC_USERS_NEW 20009
// The field-bound variant's name and full name fields.
#define IDC_USERS_NAME_FIELD 100
#define IDC_USERS_FULL_NAME_FIELD 101

#define HELP_USERS 20034

#define IDS_USER_EXISTS 7216
#define IDS_LOSE_ADMINISTRATION 6039
// Texts of our own.
#define IDS_USER_CHANGED_MEANWHILE 7292
