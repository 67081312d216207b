// String ids of the program's identity, loaded by the library start-up.
#pragma once

#define IDS_PROGRAM_TITLE 20002
#define IDS_UNTITLED_MODEL 20005
#define IDS_RELEASE 20011
#define IDS_PROGRAM_SHORT_NAME 20014
