// Encoding of dictionary users' passwords. The stored form (30 characters in QEUS.PSWD) is
// a marker, a cost character, a salt and a truncated PBKDF2-HMAC-SHA256 of the normalised
// password. The older form, one alphabet character per password byte, is still checked.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

// Normalises the password (blanks, upper case with accents folded) and replaces it by its
// stored form; the buffer holds at least 31 characters. An empty password stays empty.
int EncodeUserPassword(LPSTR text);
// The older encoding, in place: n bytes become n alphabet characters.
int EncodePasswordText(LPSTR text);

namespace tq {

// The 64 characters of the older encoding; the stored form's marker is none of them.
extern const char kPasswordAlphabet[65];
constexpr char kPasswordMarker = '$';
constexpr int kStoredPasswordSize = 30;

// Settings key (program section) of the cost: log2 of the PBKDF2 iterations.
constexpr const char* kPasswordCostKey = "DictPasswordCost";
constexpr int kDefaultPasswordCost = 19;

std::string NormalizedPassword(std::string_view typed);
// The stored form of a typed password at the cost in force.
std::string HashUserPassword(std::string_view typed);

enum class PasswordCheck { Wrong, Right, RightLegacy };
// Compares a typed password with a stored form (either kind) in constant time.
PasswordCheck CheckUserPassword(std::string_view typed, std::string_view stored);

}  // namespace tq
