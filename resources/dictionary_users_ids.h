// Resource ids of the dictionary's users as the shell lists them: the users cursor, the
// profile codes and the user picker.
#pragma once

#define IDD_PICK_USER 623
#define IDC_PICK_USERS 100

#define IDS_ENUMERATING_USERS 6004
#define IDS_PROFILE_ADMN 12613
#define IDS_PROFILE_UPDT 12614
#define IDS_PROFILE_READ 12615
#define IDS_SQL_QEUS_LIST 12661
