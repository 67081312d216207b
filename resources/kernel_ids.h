// Strings of the library's settings access.
#pragma once

#define IDS_APP_INI_SECTION 20001
#define IDS_APP_INI_FILE 20013
