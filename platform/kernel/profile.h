// INI files ("profiles"), with Windows' rules: sections and keys are matched without
// regard to case and the first match wins; values are trimmed and lose one pair of
// surrounding quotes; a missing file reads as empty. A file name without a folder lives
// in the settings folder (as Windows keeps it in the Windows directory); a name with a
// folder is used as given; no name at all means WIN.INI.
//
// Files are Windows-1252 text with CR LF (LF is read too). Every write replaces the file
// atomically and keeps its other lines, comments included, as they were; writers of one
// folder take turns, so that concurrent writes lose nothing. Sections, keys
// and values that would break the file's lines (a line break, a key with "=", a section
// name with "]") are refused.
#pragma once

#include "platform/win_types.h"

// The value, or the default (null = empty, trailing blanks dropped), truncated to size - 1
// characters; the result is the length copied. A null section lists the section names and
// a null key the section's keys, each NUL-terminated with one more NUL at the end; a list
// that does not fit is cut and the result is size - 2.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR file);
// The value's leading decimal number (optional sign); the default when the key is missing.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);
// The section's lines as "key=value" strings, listed as above.
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file);

// A null value deletes the key, a null key the whole section; the file is created when
// missing (its folder must exist).
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Replaces the section's lines by "key=value" strings given as a double-NUL list; a null
// list deletes the section.
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR lines, LPCSTR file);

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace tq::test_hooks {

// While set, every INI write (every file replacement, see file_replace.h) fails after its
// temporary file is complete, as a crash before the replace would: the old file must stay
// as it was and no temporary file may remain.
void FailProfileWritesBeforeReplace(bool fail);

}  // namespace tq::test_hooks
