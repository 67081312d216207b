// Dictionary users (table QEUS), the predefined administrator and the login check.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

struct UserRecord {
    std::int32_t id;
    char NAME[31];
    char PSWD[31];      // stored form; empty = no password
    std::int16_t LEVL;  // 3 administration, 1 data update, other values read only
    char LNAM[81];
    char LABL[81];
    std::int16_t LCKD;
    std::uint32_t CDAT;
    std::uint32_t MDAT;
};

BOOL FindDictionaryUserIdByName(HWND hwnd, const char* name, std::int32_t* id);
BOOL ReadDictionaryUserById(HWND hwnd, std::int32_t id, UserRecord* user);
BOOL InsertDictionaryUserRow(HWND hwnd, UserRecord* user);
BOOL UpdateDictionaryUserRow(HWND hwnd, const UserRecord* user);
BOOL EnsureDictionaryAdministrator(HWND hwnd);
// 0 ok, 1 no such user, 2 user locked, 3 error or cancelled, 4 wrong password.
int CheckDictionaryLogin(HWND hwnd, const char* name, const char* password, BOOL allowUpgrade, BOOL lenient);
const UserRecord* GetLoggedInDictionaryUser();
const UserRecord* GetActingDictionaryUser();
BOOL SetActingDictionaryUser(HWND hwnd, const UserRecord* user);
BOOL LogOutDictionaryUser(HWND hwnd);

namespace tq {

// Asks for the password of a predefined administrator that must be created (the dialog of
// the shell, or a test's answer); false when cancelled.
using AdminPasswordPrompt = bool (*)(HWND hwnd, std::string& password);
AdminPasswordPrompt SetAdminPasswordPrompt(AdminPasswordPrompt prompt);
// Asks the installed prompt; false when none is installed or it was cancelled.
bool PromptAdminPassword(HWND hwnd, std::string& password);
// Runs the upgrade of an older dictionary; without one the login refuses older dictionaries.
using DictionaryUpgrader = BOOL (*)(HWND hwnd);
DictionaryUpgrader SetDictionaryUpgrader(DictionaryUpgrader upgrader);

// After a login that followed the installation of a new dictionary and was made under the
// name of the administrator just created: the password given at the installation, which
// the login used instead of the one typed before it. Handed once; false otherwise.
bool TakeInstallationLoginPassword(std::string& password);

// After a login that failed with result 3: whether the user has been told why already (the
// installation it offered gave way to another user's, or the dictionary lacks a table), so
// that no second message follows.
bool LoginFailureWasTold();

// Stores a new password of a user in its stored form (no commit).
bool StoreUserPassword(HWND hwnd, std::int32_t userId, const char* password);
// Writes the stored password and the modification date of the user's record, and nothing
// else of its row (no commit): an administrator may have changed the user's level or lock
// since the record was read.
bool UpdateUserPasswordRow(HWND hwnd, const UserRecord& user);

// Writes into a user's row what an edit changed of it: of `edited`, the values that differ
// from `read` (the row as the edit read it), and the password only with `passwordSet`; what
// the edit left alone stays as the row now holds it, so that a lock, a level or a password
// set meanwhile by another session is kept. ChangedMeanwhile (nothing written) when another
// session changed a value the edit changes, to another value, or the row is gone; Failed on a
// database error (reported). No commit; `stored` receives the row as written.
enum class UserRowWrite { Written, ChangedMeanwhile, Failed };
UserRowWrite UpdateEditedUserCells(HWND hwnd, const UserRecord& read, const UserRecord& edited,
                                   bool passwordSet, UserRecord* stored);

// Puts a changed copy of the logged-in user's record in its place (and the acting user's,
// when that is the same user), once the change is committed; false for another user.
bool ApplyLoggedInUserRecord(const UserRecord& user);

// Forgets the logged-in user, the prompt and the upgrader, as at start.
void ResetUsersLoginState();

}  // namespace tq
