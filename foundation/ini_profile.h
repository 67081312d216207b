// Settings in INI files: on any file and section, and on the program's own section of the
// suite's shared INI file. Booleans are stored as "yes"/"no" (read: a value that begins with
// "yes" in any case is true, any other value false, an empty or missing one the default);
// numbers as decimal text.
#pragma once

#include "platform/win_types.h"

// Reads return the default and writes 0 when a file, section or key is missing. The string
// reads answer 1 when the text in the buffer (the value or the default) is not empty.
int GetIniString(LPCSTR file, LPCSTR section, LPCSTR key, LPSTR buffer, int size, LPCSTR defaultValue);
int WriteIniString(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR value);  // null value: delete the key
int GetIniBool(LPCSTR file, LPCSTR section, LPCSTR key, int defaultValue);
int WriteIniBool(LPCSTR file, LPCSTR section, LPCSTR key, int flag);
int GetIniInt(LPCSTR file, LPCSTR section, LPCSTR key, int defaultValue);
int WriteIniInt(LPCSTR file, LPCSTR section, LPCSTR key, int value);
LONG GetIniLong(LPCSTR file, LPCSTR section, LPCSTR key, LONG defaultValue);
int WriteIniLong(LPCSTR file, LPCSTR section, LPCSTR key, LONG value);

// The program's section (string 20001) of the shared file (string 20013), both loaded for
// each call. Without those strings a read gives the default (an empty buffer for the string
// read) and a write is skipped but answers 1.
int GetAppIniString(LPCSTR key, LPSTR buffer, int size, LPCSTR defaultValue);
int WriteAppIniString(LPCSTR key, LPCSTR value);
int GetAppIniBool(LPCSTR key, int defaultValue);
int WriteAppIniBool(LPCSTR key, int flag);
int GetAppIniInt(LPCSTR key, int defaultValue);
int WriteAppIniInt(LPCSTR key, int value);
LONG GetAppIniLong(LPCSTR key, LONG defaultValue);
int WriteAppIniLong(LPCSTR key, LONG value);

namespace tq {

// The decimal-prefix reading: optional blanks and sign, then the digits up to the first
// other character (none: 0); beyond the range of LONG it stops at the nearest end.
LONG DecimalPrefixToLong(LPCSTR text);

}  // namespace tq
