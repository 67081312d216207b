// Connection passwords the user asked to keep. They live in a credentials file of mode 0600
// in the settings folder, never in the shared settings file, sealed with a key of this
// user's private data folder: a copy of the settings folder alone gives nothing away.
#pragma once

#include <string>

#include "platform/win_types.h"

// Empty unless one of the two save options is on; a value that cannot be read gives an
// empty password. 1 when a password was read.
int LoadSavedPassword(std::string& password, LPCSTR key);
// Writes the sealed form; 0 when it could not be stored (nothing is then kept).
int StoreSavedPassword(const std::string& password, LPCSTR key);

namespace tq {

// Turning a save option off forgets its password.
void DeleteSavedPassword(LPCSTR key);
// "Password" and "DictPassword" that an older release kept in the program's section of the
// shared settings file move into the credentials file (when their save option is on) and
// leave the settings file.
void MovePasswordsOutOfSettingsFile();

std::string CredentialsFilePath();

// The sealed and the older form of a stored value, for the tests and the reader.
std::string SealPassword(const std::string& password);
// False when the value is not a sealed form of this user's key.
bool UnsealPassword(const std::string& sealed, std::string& password);
// The older form: hex digits XOR-ed with the scramble key; empty when malformed.
std::string DecodeScrambledPassword(const std::string& hex, const std::string& scrambleKey);

}  // namespace tq
