// Resource ids of the data-source dialog (the dialog's own id is in database_ids.h).
#pragma once

#define IDC_DATA_SOURCE_LIST 100
#define IDC_DATA_SOURCE_SETUP 101
#define IDC_DATA_SOURCE_ADD 102
#define HELP_DATA_SOURCES 20039

#define IDS_DATA_SOURCE_SETUP_UNAVAILABLE 25011
#define IDS_DATA_SOURCE_ADD_UNAVAILABLE 25012
