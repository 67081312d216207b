// Encoding of dictionary users' passwords. The stored form (30 characters in QEUS.PSWD) is
// a marker, a cost character, a salt and a truncated PBKDF2-HMAC-SHA256 of the normalised
// password. The older form, one alphabet character per password byte, is still checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// Normalises the password (blanks, upper case with accents folded) and replaces it by its
// stored form; the buffer holds at least 31 characters. An empty password stays empty.
// 0 when the stored form could not be made (reported): the text then holds a form that no
// password matches, and must not replace a user's password.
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
// Costs outside this range are neither used nor trusted from a stored row: below it a
// password is cheap to guess, above it one row would stall every login of its user.
constexpr int kMinPasswordCost = 10, kMaxPasswordCost = 24;

std::string NormalizedPassword(std::string_view typed);
// Whether a typed password counts as none; the normalised copy made to tell is wiped.
bool PasswordIsEmpty(std::string_view typed);
// The stored form of a typed password at the cost in force; empty for an empty password.
// Nothing, after a line in the Messages window, when no salt could be drawn or the key
// derivation failed: storing "no password" instead would open the account.
std::optional<std::string> HashUserPassword(std::string_view typed);

// Unusable: a salted form that is malformed or of a cost outside the trusted range; no
// password matches it.
enum class PasswordCheck { Wrong, Right, RightLegacy, Unusable };
// Compares a typed password with a stored form (either kind) in constant time.
PasswordCheck CheckUserPassword(std::string_view typed, std::string_view stored);

// Clears both failure hooks.
void ResetPasswordEncodingState();

}  // namespace tq

namespace tq::test_hooks {

// Makes the random source or the key derivation fail until called again with false.
void FailPasswordRandom(bool fail);
void FailPasswordDerivation(bool fail);

}  // namespace tq::test_hooks
