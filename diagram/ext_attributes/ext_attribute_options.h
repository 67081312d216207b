// The INI settings of the extended-attribute lists and of the default definition file.
// Sorting by name and showing objects by name are global; the default file and whether it
// is used are kept per key prefix (the prefix of an ExtendedAttributeSet, written right in
// front of the key), so that each kind of model can have its own file.
//
// The per-prefix values are cached for the prefix they were last read or written for: a
// call with another prefix reads the INI again, a call with the same (or an empty) prefix
// answers the kept value. Every change is written at once.
#pragma once

#include "platform/win_types.h"

// The first call reads the global flags; later calls do nothing. Always 1.
int LoadExaOptions();
int ReadExaSortNameOption();
int ReadExaDispNameOption();
void SetExaSortNameOption(int flag);
void SetExaDispNameOption(int flag);
int GetExaSortNameOption();
int GetExaDispNameOption();

// A prefix of null or "" keeps the remembered one.
int ReadExaUseDefFileOption(const char* prefix);
void SetExaUseDefFileOption(const char* prefix, int flag);
int GetExaUseDefFileOption(const char* prefix);
int ReadExaDefFileOption(const char* prefix);
// Without a path nothing is kept or written.
void SetExaDefFileOption(const char* prefix, const char* path);
// Owned here, valid until the next read or set.
const char* GetExaDefFileOption(const char* prefix);

namespace tq {

// Not loaded, sorted and shown by name, no default file, no remembered prefix.
void ResetExaOptionState();

}  // namespace tq
