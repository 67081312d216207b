// Ids of the resources the platform tests compile for themselves.
#pragma once

#define IDS_TEST_BASE 61000
#define IDS_TEST_PLAIN (IDS_TEST_BASE + 1)
#define IDS_TEST_ESCAPES (IDS_TEST_BASE + 2)
#define IDS_TEST_JOINED (IDS_TEST_BASE + 3)
#define IDS_TEST_ACCENTS (IDS_TEST_BASE + 4)
#define IDS_TEST_LONG (IDS_TEST_BASE + 5)
#define IDS_TEST_EMPTY (IDS_TEST_BASE + 6)
#define IDD_TEST_DIALOG 61001
#define IDC_TEST_EDIT 1001
#define IDC_TEST_LIST 1002
#define IDM_TEST_OPEN 2001
#define IDM_TEST_SAVE 2002
#define IDM_TEST_RECENT 2003
#define IDM_TEST_HELP 2004
