// Dictionary users and the login check: reading and writing user rows, the predefined
// administrator and the password check. Passwords are stored only as hashes; every user
// statement runs through one helper that binds, executes and reports, so no statement is
// built from a user's text.

#include "dictionary_db/users_login.h"

#include <cstring>
#include <optional>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/dialog_fields.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/sequences.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "platform/windows.h"
#include "resources/schema_ids.h"

namespace {

// A login runs as a chain: CheckDictionaryLogin probes the tables, reads the stored release,
// offers an installation or upgrade and starts again after either, then makes sure an
// administrator exists, finds the user's row and checks the password. Its outcome lives in one
// shared state, as the logged-in record and an acting record that starts as its copy. The
// functions that write rows leave commit and rollback to their caller, while
// EnsureDictionaryAdministrator and CheckDictionaryLogin end transactions themselves. Lookups keep
// a missing row apart from a database failure, because the login answers the two differently.
constexpr std::int32_t kRelease = 4202;
// Compared with LEVL: a user needs this level to act as another one, and
// EnsureDictionaryAdministrator looks for users who have it.
constexpr std::int16_t kLevelAdmin = 3;

// Used on the one UI thread only; tests start over with tq::ResetUsersLoginState().
struct UsersLoginState {
    // Meaningful only while isLoggedIn is true. After a lenient login that found no usable user it
    // is an empty record with id 0.
    UserRecord loggedIn{};
    // The user on whose behalf work is done; it differs from loggedIn only after
    // SetActingDictionaryUser.
    UserRecord acting{};
    bool isLoggedIn = false;
    // Spares the count of administrators once it has succeeded; a logout clears it, so the next
    // login counts again.
    bool adminEnsured = false;
    // While this is null, a missing administrator cannot be created and
    // EnsureDictionaryAdministrator fails.
    tq::AdminPasswordPrompt prompt = nullptr;
    // While this is null, agreeing to the upgrade has the same effect as refusing it: the login
    // ends with 3.
    tq::DictionaryUpgrader upgrader = nullptr;
    std::string installationPassword;  // the login's password when it came from the installation
    bool failureTold = false;          // the last login's failure has been explained already
};

UsersLoginState& State() {
    static UsersLoginState state;
    return state;
}

std::string NormalizedName(const char* name) {
    std::string s(name ? name : "");
    NormalizeBlanks(s.data());
    UpperCaseFolded(s.data());
    // The two helpers work in place on the characters, so the string's size is set again from the
    // terminator; otherwise characters left behind it would count in comparisons and in size().
    s.resize(std::strlen(s.c_str()));
    return s;
}

void CopyField(char* dest, std::size_t size, const char* src) {
    // strncpy writes no terminator when the source fills the range, so the last byte is set by
    // hand. Longer text is cut: a field of 31 bytes keeps 30 characters. The size must be at least
    // 1.
    std::strncpy(dest, src ? src : "", size - 1);
    dest[size - 1] = '\0';
}

// Runs a statement of QEUS whose parameters the binder sets; for the row operations.
template <typename Binder>
bool RunUserStatement(HWND hwnd, UINT statement, Binder bind) {
    DbCursor cursor = OpenNamedStatementCursor(hwnd, statement, "QEUS");
    if (cursor == 0) {
        return false;
    }
    // A parameter that cannot be bound keeps the statement from running, and the cursor is closed
    // either way. Nothing is committed here.
    bool ok = bind(cursor) && ExecuteCursor(hwnd, cursor);
    CloseCursor(cursor);
    return ok;
}

// Holds the converted values that are bound by address. The caller keeps it in its own frame,
// together with the level and lock copies, so that the addresses stay valid until the statement
// has run.
struct UserParams {
    std::string name;
    DbTimestamp cdat{}, mdat{};
};

// Binds eight parameters in a row, starting at first. The insert passes 2, as its id is parameter
// 1, and fills 2 to 9; the update passes 1, fills 1 to 8 and binds its id as 9. A change of this
// order has to go together with both statements.
bool BindUserValues(DbCursor cursor, int first, const UserRecord* user, UserParams& p, std::int16_t* levl,
                    std::int16_t* lckd) {
    TimeToDbTimestamp(&p.cdat, user->CDAT);
    TimeToDbTimestamp(&p.mdat, user->MDAT);
    return BindParamString(cursor, first, p.name.c_str(), 30) &&
           BindParamString(cursor, first + 1, user->PSWD, 30) && BindParamShort(cursor, first + 2, levl) &&
           BindParamString(cursor, first + 3, user->LNAM, 80) &&
           BindParamString(cursor, first + 4, user->LABL, 80) && BindParamShort(cursor, first + 5, lckd) &&
           BindParamTimestamp(cursor, first + 6, &p.cdat) && BindParamTimestamp(cursor, first + 7, &p.mdat);
}

void ClearUser(UserRecord& user) {
    user.id = 0;
    user.NAME[0] = '\0';
    std::memset(user.PSWD, 0, sizeof user.PSWD);
    user.LABL[0] = '\0';
    user.LEVL = 0;
    // A cleared record reads as locked, unlike a value-initialised UserRecord, whose LCKD is 0.
    user.LCKD = 1;
}

void AppendUserLine(HWND hwnd, UINT textId, const char* userName) {
    // The name must be in the variable before the text is loaded, because loading expands it.
    tq::DbSetTextVariable("@USERNAME", userName);
    if (auto line = tq::DbLoadExpandedString(textId)) {
        tq::DbAppendToMessages(hwnd, *line);
    }
}

enum class Probe { Ok, TablesMissing, Failed };

// Tells a database without the dictionary's tables, which an installation can cure, from any other
// failure. Errors are not displayed, since missing tables are an expected answer here.
Probe ProbeTables(HWND hwnd) {
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return Probe::Failed;
    }
    std::uint32_t previous = SetDbErrorDisplayMode(0);
    bool ok = ExecuteSqlByIdOnCursor(hwnd, cursor, IDS_SQL_PROBE_TABLES);
    // Read before the cursor is closed, as closing may set a status of its own.
    std::int32_t status = GetLastDbStatus();
    CloseCursor(cursor);
    SetDbErrorDisplayMode(previous);
    if (ok) {
        return Probe::Ok;
    }
    return status == -2 ? Probe::TablesMissing : Probe::Failed;
}

// The stored release; false when it cannot be read (no table, no row).
bool ReadRelease(HWND hwnd, std::int32_t& release) {
    std::uint32_t previous = SetDbErrorDisplayMode(0);
    release = 0;
    DbCursor cursor = AllocateCursor(hwnd);
    bool ok = cursor && ExecuteSqlByIdOnCursor(hwnd, cursor, IDS_SQL_SYST_READ_RELEASE) &&
              BindColumnLong(cursor, 1, &release) && FetchCursor(hwnd, cursor);
    if (cursor) {
        CloseCursor(cursor);
    }
    // Ends the transaction the read opened, whether or not it succeeded, so the login goes on to a
    // possible upgrade without it.
    RollbackTransaction(hwnd);
    SetDbErrorDisplayMode(previous);
    return ok;
}

bool CreatePredefinedAdmin(HWND hwnd, const std::string& adminName) {
    std::string password;
    // No prompt, a refused prompt and an empty password end alike: a message naming the
    // administrator is appended and no user is created.
    if (State().prompt == nullptr || !State().prompt(hwnd, password) || tq::PasswordIsEmpty(password)) {
        tq::DbSetTextVariable("@USERNAME", adminName);
        auto text = tq::DbLoadExpandedString(IDS_ADMIN_NO_PASSWORD);
        tq::DbAppendToMessages(hwnd, text.value_or(""));
        return false;
    }
    // Value-initialised, so LCKD is 0 and the new administrator can log in at once.
    UserRecord admin{};
    CopyField(admin.NAME, sizeof admin.NAME, adminName.c_str());
    std::optional<std::string> stored = tq::HashUserPassword(password);
    std::fill(password.begin(), password.end(), '\0');
    if (!stored) {
        return false;
    }
    CopyField(admin.PSWD, sizeof admin.PSWD, stored->c_str());
    admin.LEVL = kLevelAdmin;
    auto longName = tq::DbLoadString(IDS_ADMIN_LONG_NAME);
    CopyField(admin.LNAM, sizeof admin.LNAM, longName.value_or("").c_str());
    CopyField(admin.LABL, sizeof admin.LABL, longName.value_or("").c_str());
    // The id comes from the USER sequence inside the insert; the commit is made by
    // EnsureDictionaryAdministrator.
    return InsertDictionaryUserRow(hwnd, &admin) != 0;
}

// The person who installed the dictionary has just given its administrator's password
// twice: a login under that name goes on with it, not with the password typed before.
void TakePasswordOfInstalledAdmin(const char* loginName) {
    std::string installed;
    if (!tq::TakeInstalledAdminPassword(installed)) {
        return;
    }
    auto adminName = tq::DbLoadString(IDS_ADMIN_NAME);
    // Both names are compared in normalised form, so case and blanks in the typed name do not
    // matter. For another login name the password taken from the installation is dropped.
    if (adminName && NormalizedName(loginName) == NormalizedName(adminName->c_str())) {
        State().installationPassword = installed;
    }
    tq::WipeSecret(installed);
}

// Whether a row was read, or none holds the key, or the database failed: a damaged
// dictionary must not pass for one without the user.
enum class Lookup { Found, None, Failed };

// The statement can be replaced by one that also holds the row, provided it returns the same eight
// columns in the same order. On any result but Found the record may be partly filled and its id is
// not set, so callers must not use it.
Lookup ReadUser(HWND hwnd, std::int32_t id, UserRecord* user, UINT statement = IDS_SQL_QEUS_READ) {
    if (user == nullptr) {
        return Lookup::Failed;
    }
    std::int32_t key = id;
    DbTimestamp cdat{}, mdat{};
    DbCursor cursor = OpenNamedStatementCursor(hwnd, statement, "QEUS");
    if (cursor == 0) {
        return Lookup::Failed;
    }
    bool ok = BindParamLong(cursor, 1, &key) && ExecuteCursor(hwnd, cursor) &&
              BindColumnString(cursor, 1, user->NAME, sizeof user->NAME) &&
              BindColumnString(cursor, 2, user->PSWD, sizeof user->PSWD) &&
              BindColumnShort(cursor, 3, &user->LEVL) &&
              BindColumnString(cursor, 4, user->LNAM, sizeof user->LNAM) &&
              BindColumnString(cursor, 5, user->LABL, sizeof user->LABL) &&
              BindColumnShort(cursor, 6, &user->LCKD) && BindColumnTimestamp(cursor, 7, &cdat) &&
              BindColumnTimestamp(cursor, 8, &mdat) && FetchCursor(hwnd, cursor);
    const std::int32_t status = GetLastDbStatus();
    CloseCursor(cursor);
    if (!ok) {
        // Status 1 after the failed chain means that the fetch found no row; any other status is a
        // database failure.
        return status == 1 ? Lookup::None : Lookup::Failed;
    }
    user->id = id;
    user->CDAT = DbTimestampToTime(&cdat);
    user->MDAT = DbTimestampToTime(&mdat);
    // The stored hash is brought to one form of blanks, so that two reads of the same row compare
    // equal.
    NormalizeBlanks(user->PSWD);
    return Lookup::Found;
}

// A step of the login that failed as the connection was lost, or as its wait on another
// session's lock was given up (told by the wait's box), fails the login saying so: never
// taken for a dictionary that lacks a table, is of another release or has no such user.
bool FailedByLossOrWait(HWND hwnd) {
    // The loss is tested first, so it is told even if a lock wait was given up too. In both cases
    // the transaction is rolled back and failureTold spares the user a second explanation.
    if (tq::DictionaryConnectionLost()) {
        tq::TellDictionaryConnectionLost(hwnd);
    } else if (!tq::LastStatementGaveUpLockWait()) {
        return false;
    }
    RollbackTransaction(hwnd);
    State().failureTold = true;
    return true;
}

// The logged-in user's row by the name typed.
Lookup FindLoginUser(HWND hwnd, const char* name, UserRecord* user) {
    std::int32_t id = 0;
    if (!FindDictionaryUserIdByName(hwnd, name, &id)) {
        return Lookup::Failed;
    }
    // Id 0 stands for no such user, so the row is read only for a real id.
    return id == 0 ? Lookup::None : ReadUser(hwnd, id, user);
}

}  // namespace

// The return value tells whether the search worked, not whether it found someone: TRUE with id 0
// means no such user, FALSE a database failure. An empty name, or one longer than the 30
// characters bound, is answered without a query.
BOOL FindDictionaryUserIdByName(HWND hwnd, const char* name, std::int32_t* id) {
    if (id == nullptr) {
        return FALSE;
    }
    *id = 0;
    std::string normal = NormalizedName(name);
    if (normal.empty()) {
        return TRUE;
    }
    if (normal.size() > 30) {
        return TRUE;  // no stored name is that long
    }
    DbCursor cursor = OpenNamedStatementCursor(hwnd, IDS_SQL_QEUS_FIND, "QEUS");
    if (cursor == 0) {
        return FALSE;
    }
    std::int32_t found = 0;
    bool fetched = BindParamString(cursor, 1, normal.c_str(), 30) && ExecuteCursor(hwnd, cursor) &&
                   BindColumnLong(cursor, 1, &found) && FetchCursor(hwnd, cursor);
    std::int32_t status = GetLastDbStatus();
    CloseCursor(cursor);
    if (fetched) {
        *id = found;
        return TRUE;
    }
    return status == 1;
}

BOOL ReadDictionaryUserById(HWND hwnd, std::int32_t id, UserRecord* user) {
    // A missing row and a database failure both give FALSE; code that must tell them apart uses
    // ReadUser.
    return ReadUser(hwnd, id, user) == Lookup::Found;
}

BOOL InsertDictionaryUserRow(HWND hwnd, UserRecord* user) {
    if (user == nullptr) {
        return FALSE;
    }
    std::int32_t id = NextSequenceId(hwnd, "USER");
    if (id == 0) {
        return FALSE;
    }
    // The record gets its new id before the insert runs, so it keeps that id even when the insert
    // fails.
    user->id = id;
    UserParams p{NormalizedName(user->NAME)};
    std::int16_t levl = user->LEVL, lckd = user->LCKD;
    return RunUserStatement(hwnd, IDS_SQL_QEUS_INSERT, [&](DbCursor c) {
        return BindParamLong(c, 1, &id) && BindUserValues(c, 2, user, p, &levl, &lckd);
    });
}

BOOL UpdateDictionaryUserRow(HWND hwnd, const UserRecord* user) {
    if (user == nullptr) {
        return FALSE;
    }
    std::int32_t id = user->id;
    // The name is normalised again on each write, which keeps stored names in the form
    // FindDictionaryUserIdByName searches for.
    UserParams p{NormalizedName(user->NAME)};
    std::int16_t levl = user->LEVL, lckd = user->LCKD;
    return RunUserStatement(hwnd, IDS_SQL_QEUS_UPDATE, [&](DbCursor c) {
        return BindUserValues(c, 1, user, p, &levl, &lckd) && BindParamLong(c, 9, &id);
    });
}

// Works in three stages: if a user of administrator level exists, nothing is written; if not, the
// predefined administrator is looked up by name, and is created when absent or repaired when
// present.
BOOL EnsureDictionaryAdministrator(HWND hwnd) {
    if (State().adminEnsured) {
        return TRUE;
    }
    std::int32_t level = kLevelAdmin, count = 0;
    DbCursor cursor = OpenNamedStatementCursor(hwnd, IDS_SQL_QEUS_COUNT_ADMINS, "QEUS");
    if (cursor == 0) {
        return FALSE;
    }
    bool ok = BindParamLong(cursor, 1, &level) && ExecuteCursor(hwnd, cursor) &&
              BindColumnLong(cursor, 1, &count) && FetchCursor(hwnd, cursor);
    CloseCursor(cursor);
    if (!ok) {
        return FALSE;
    }
    if (count > 0) {
        State().adminEnsured = true;
        return TRUE;
    }
    auto adminName = tq::DbLoadString(IDS_ADMIN_NAME);
    std::int32_t id = 0;
    if (!adminName || !FindDictionaryUserIdByName(hwnd, adminName->c_str(), &id)) {
        return FALSE;
    }
    bool done;
    if (id == 0) {
        done = CreatePredefinedAdmin(hwnd, *adminName);
    } else {
        UserRecord admin{};
        done = ReadDictionaryUserById(hwnd, id, &admin);
        if (done) {
            // The repair restores level and lock only; name, password and the other values are
            // written back as read.
            admin.LEVL = kLevelAdmin;
            admin.LCKD = 0;
            done = UpdateDictionaryUserRow(hwnd, &admin);
        }
        std::memset(admin.PSWD, 0, sizeof admin.PSWD);
    }
    // Creation and repair are committed here, and any failure rolls them back, so a caller's own
    // pending changes would share that outcome.
    if (!done || !CommitTransaction(hwnd)) {
        RollbackTransaction(hwnd);
        return FALSE;
    }
    AppendUserLine(hwnd, id == 0 ? IDS_ADMIN_CREATED : IDS_ADMIN_REPAIRED, adminName->c_str());
    State().adminEnsured = true;
    return TRUE;
}

// Returns 0 for a login, 1 for an unknown user, 2 for a locked one, 4 for a password that does not
// pass, and 3 for the other failures. With lenient set, missing tables, another release or an
// unknown user still give 0, but with an empty record of id 0; a locked user or a wrong password
// is refused all the same.
int CheckDictionaryLogin(HWND hwnd, const char* name, const char* password, BOOL allowUpgrade, BOOL lenient) {
    if (State().isLoggedIn) {
        LogOutDictionaryUser(hwnd);
    }
    if (!IsDictionaryConnected()) {
        return 3;
    }
    // Set only in lenient mode: the user lookup or the password check is then skipped and the
    // login ends with the empty record.
    bool failureNoted = false;
    bool installedByOther = false;
    State().failureTold = false;
    // A password left from an earlier login must not replace the one typed this time.
    tq::WipeSecret(State().installationPassword);
    // An installation or upgrade leads back to the probe instead of being trusted to have worked;
    // the other paths leave the loop or return.
    for (;;) {
        Probe probe = ProbeTables(hwnd);
        if (probe != Probe::Ok) {
            RollbackTransaction(hwnd);
            // Applies to a lenient login too: a lost connection or an abandoned lock wait is not a
            // condition it can go on with.
            if (probe == Probe::Failed && FailedByLossOrWait(hwnd)) {
                return 3;
            }
            if (lenient) {
                failureNoted = true;
            } else if (probe == Probe::TablesMissing &&
                       ShowConfirmBox(hwnd, IDS_ASK_INSTALL, MB_OKCANCEL) == IDOK && RunInstallDialog(hwnd)) {
                TakePasswordOfInstalledAdmin(name);
                installedByOther = tq::InstallFoundAnotherUsers();
                continue;
            } else {
                State().failureTold = probe == Probe::TablesMissing && tq::InstallGaveWayToAnotherUser();
                return 3;
            }
        }
        std::int32_t release = 0;
        bool known = ReadRelease(hwnd, release);
        if (!known && FailedByLossOrWait(hwnd)) {
            return 3;
        }
        // A release that cannot be read is treated like an older one. With 4202 as this release, a
        // stored 4100 leads to the upgrade question, 4202 passes, and 4300 is refused as newer.
        if (!known || release < kRelease) {
            if (lenient) {
                failureNoted = true;
            } else if (!allowUpgrade) {
                return 3;
            } else if (ShowConfirmBox(hwnd, IDS_ASK_UPGRADE, MB_YESNO) == IDYES && State().upgrader &&
                       State().upgrader(hwnd)) {
                continue;
            } else {
                return 3;
            }
        } else if (release > kRelease) {
            if (lenient) {
                failureNoted = true;
            } else {
                ShowErrorBox(hwnd, IDS_DICTIONARY_NEWER);
                return 3;
            }
        }
        break;
    }
    // A dictionary of this release lacking one of its tables or columns would fail at its
    // first run, in the database's own words: the login says which, and goes no further.
    if (!lenient) {
        const tq::MissingDictionaryPart missing = tq::FindMissingDictionaryPart(hwnd);
        // An undecided search may come from a lost connection, which has to be told as such before
        // any table is reported missing.
        if (missing.undecided && FailedByLossOrWait(hwnd)) {
            return 3;
        }
        if (!missing.table.empty()) {
            RollbackTransaction(hwnd);
            tq::DbSetTextVariable("@TABLNAME", missing.table);
            tq::DbSetTextVariable("@COLNNAME", missing.column);
            ShowErrorBox(
                hwnd, missing.column.empty() ? IDS_DICTIONARY_TABLE_MISSING : IDS_DICTIONARY_COLUMN_MISSING);
            State().failureTold = true;
            return 3;
        }
    }
    if (!lenient && !EnsureDictionaryAdministrator(hwnd)) {
        RollbackTransaction(hwnd);
        // Called for its message and its flag only; the result is 3 either way.
        FailedByLossOrWait(hwnd);
        return 3;
    }
    if (!failureNoted) {
        const Lookup lookup = FindLoginUser(hwnd, name, &State().loggedIn);
        if (lookup == Lookup::Failed && FailedByLossOrWait(hwnd)) {
            // A failed read may have filled part of the record, so it is emptied before the
            // return.
            State().loggedIn = UserRecord{};
            return 3;
        }
        if (lookup != Lookup::Found) {
            State().loggedIn = UserRecord{};
            if (!lenient) {
                RollbackTransaction(hwnd);
                return lookup == Lookup::None ? 1 : 3;
            }
            failureNoted = true;
        }
    }
    if (!failureNoted) {
        if (State().loggedIn.LCKD) {
            RollbackTransaction(hwnd);
            State().isLoggedIn = true;
            // The lookup has already written the user's row into the shared state; logging out
            // blanks it again, so a refused login leaves no user behind.
            LogOutDictionaryUser(hwnd);
            return 2;
        }
        if (!State().installationPassword.empty()) {
            // From here password points into the shared state, so installationPassword must not
            // change until the check and the possible re-hashing are done.
            password = State().installationPassword.c_str();
        }
        tq::PasswordCheck check = tq::CheckUserPassword(password ? password : "", State().loggedIn.PSWD);
        if (check == tq::PasswordCheck::Unusable) {
            AppendUserLine(hwnd, IDS_PASSWORD_UNUSABLE, State().loggedIn.NAME);
        }
        if (check == tq::PasswordCheck::Wrong || check == tq::PasswordCheck::Unusable) {
            RollbackTransaction(hwnd);
            State().isLoggedIn = true;
            LogOutDictionaryUser(hwnd);
            // The password typed was meant for an installation that another user's made
            // needless: nothing was wrong with it, the user needs that other one.
            if (installedByOther) {
                ShowInfoBox(hwnd, IDS_ASK_OTHER_USERS_ADMIN_PASSWORD);
                State().failureTold = true;
                return 3;
            }
            return 4;
        }
        if (check == tq::PasswordCheck::RightLegacy) {
            // The older form is replaced by the salted one, in a commit of its own.
            RollbackTransaction(hwnd);
            // A failure here does not fail the login: the password was right, the rollback below
            // discards the unfinished write, and the older form can be replaced at a later login.
            // On success the row is read again so that loggedIn holds the new hash.
            if (tq::StoreUserPassword(hwnd, State().loggedIn.id, password) && CommitTransaction(hwnd)) {
                AppendUserLine(hwnd, IDS_PASSWORD_UPGRADED, State().loggedIn.NAME);
                ReadDictionaryUserById(hwnd, State().loggedIn.id, &State().loggedIn);
            }
        }
    } else {
        State().loggedIn = UserRecord{};
    }
    RollbackTransaction(hwnd);
    // Each login starts with the user acting as himself; an earlier choice of acting user does not
    // carry over.
    State().acting = State().loggedIn;
    State().isLoggedIn = true;
    return 0;
}

// The pointer leads into the shared state, so what it shows changes with the next login, logout or
// ApplyLoggedInUserRecord; copy the record to keep it.
const UserRecord* GetLoggedInDictionaryUser() {
    return State().isLoggedIn ? &State().loggedIn : nullptr;
}

const UserRecord* GetActingDictionaryUser() {
    return State().isLoggedIn ? &State().acting : nullptr;
}

BOOL SetActingDictionaryUser(HWND, const UserRecord* user) {
    // The right is taken from the logged-in user, not the acting one, so an administrator acting
    // as a lesser user can still switch again. The record needs an id and a name, but is not
    // compared with the database.
    if (!State().isLoggedIn || State().loggedIn.LEVL != kLevelAdmin || user == nullptr || user->id == 0 ||
        user->NAME[0] == '\0') {
        return FALSE;
    }
    State().acting = *user;
    return TRUE;
}

namespace tq {

// Brings the shared state up to date after the logged-in user's own row was changed; a record of
// another user is refused.
bool ApplyLoggedInUserRecord(const UserRecord& user) {
    if (!State().isLoggedIn || user.id == 0 || user.id != State().loggedIn.id) {
        return false;
    }
    State().loggedIn = user;
    // Replaces the acting record only if it is the same user: with user 100 logged in and acting
    // as 105, the record of 105 stays.
    if (State().acting.id == user.id) {
        State().acting = user;
    }
    return true;
}

}  // namespace tq

BOOL LogOutDictionaryUser(HWND) {
    // The next login may reach another dictionary, so the presence of an administrator has to be
    // established again.
    State().adminEnsured = false;
    ClearUser(State().loggedIn);
    ClearUser(State().acting);
    bool was = State().isLoggedIn;
    State().isLoggedIn = false;
    return was;
}

namespace tq {

// Gives back the prompt it replaces, so a caller can put it in for a while and restore it
// afterwards.
AdminPasswordPrompt SetAdminPasswordPrompt(AdminPasswordPrompt prompt) {
    AdminPasswordPrompt previous = State().prompt;
    State().prompt = prompt;
    return previous;
}

bool PromptAdminPassword(HWND hwnd, std::string& password) {
    return State().prompt != nullptr && State().prompt(hwnd, password);
}

DictionaryUpgrader SetDictionaryUpgrader(DictionaryUpgrader upgrader) {
    DictionaryUpgrader previous = State().upgrader;
    State().upgrader = upgrader;
    return previous;
}

bool StoreUserPassword(HWND hwnd, std::int32_t userId, const char* password) {
    // A null password is hashed as an empty text. When no hash can be made, the statement is not
    // run and the stored password stays.
    std::optional<std::string> stored = HashUserPassword(password ? password : "");
    if (!stored) {
        return false;
    }
    std::int32_t id = userId;
    return RunUserStatement(hwnd, IDS_SQL_QEUS_SET_PASSWORD, [&](DbCursor c) {
        return BindParamString(c, 1, stored->c_str(), 30) && BindParamLong(c, 2, &id);
    });
}

// Expects PSWD to hold the hash already, unlike StoreUserPassword, which hashes a plain password;
// it also binds the record's date of change.
bool UpdateUserPasswordRow(HWND hwnd, const UserRecord& user) {
    std::int32_t id = user.id;
    DbTimestamp mdat{};
    TimeToDbTimestamp(&mdat, user.MDAT);
    return RunUserStatement(hwnd, IDS_SQL_QEUS_CHANGE_PASSWORD, [&](DbCursor c) {
        return BindParamString(c, 1, user.PSWD, 30) && BindParamTimestamp(c, 2, &mdat) &&
               BindParamLong(c, 3, &id);
    });
}

// Merges three states of a row: as the person read it, as the person edited it, and as it stands
// now. Neither this function nor its helpers commit or roll back, so the caller ends the
// transaction after each outcome, including a conflict.
UserRowWrite UpdateEditedUserCells(HWND hwnd, const UserRecord& read, const UserRecord& edited,
                                   bool passwordSet, UserRecord* stored) {
    // Where several sessions write at once the row is held from this read to the commit, so
    // that what is compared is what the update writes over.
    UserRecord now{};
    const Lookup lookup =
        ReadUser(hwnd, read.id, &now, DbTakesConcurrentWriters() ? IDS_SQL_QEUS_HOLD : IDS_SQL_QEUS_READ);
    if (lookup != Lookup::Found) {
        // A row that is gone was deleted since it was read, which counts as a change by someone
        // else and not as a failure.
        return lookup == Lookup::None ? UserRowWrite::ChangedMeanwhile : UserRowWrite::Failed;
    }
    UserRecord merged = now;
    bool conflict = false;
    bool changes = false;
    // A value the person changed is written, unless someone else changed it meanwhile to
    // another value; the values the person left alone stay as they now stand.
    const auto text = [&](char* into, const char* was, const char* wanted, const char* is) {
        if (std::strcmp(wanted, was) != 0) {
            conflict |= std::strcmp(is, was) != 0 && std::strcmp(is, wanted) != 0;
            changes |= std::strcmp(is, wanted) != 0;
            std::strcpy(into, wanted);
        }
    };
    // With a level read as 1 and edited to 2: if it is still 1, 2 is written; if it is now 3, that
    // is a conflict; if it is already 2, there is neither conflict nor change.
    const auto value = [&](auto& into, auto was, auto wanted, auto is) {
        if (wanted != was) {
            conflict |= is != was && is != wanted;
            changes |= is != wanted;
            into = wanted;
        }
    };
    // The edited name is normalised before the comparison because it is stored in that form;
    // otherwise a difference in case alone would count as an edit.
    const std::string readName = NormalizedName(read.NAME), editedName = NormalizedName(edited.NAME);
    text(merged.NAME, readName.c_str(), editedName.c_str(), now.NAME);
    text(merged.LNAM, read.LNAM, edited.LNAM, now.LNAM);
    text(merged.LABL, read.LABL, edited.LABL, now.LABL);
    value(merged.LEVL, read.LEVL, edited.LEVL, now.LEVL);
    value(merged.LCKD, read.LCKD, edited.LCKD, now.LCKD);
    // The date of change is taken over without a test for conflict, and a new date alone is enough
    // to cause a write.
    if (edited.MDAT != read.MDAT) {
        merged.MDAT = edited.MDAT;
        changes = true;
    }
    // A password set in the list replaces the one it read, not one its owner or another
    // administrator has set since.
    if (passwordSet) {
        conflict |= std::strcmp(now.PSWD, read.PSWD) != 0;
        std::memcpy(merged.PSWD, edited.PSWD, sizeof merged.PSWD);
        changes = true;
    }
    if (conflict) {
        return UserRowWrite::ChangedMeanwhile;
    }
    // With nothing to change no statement runs, and the result is still Written. The caller then
    // gets the row as it now stands, including values others have changed meanwhile.
    const bool written = !changes || UpdateDictionaryUserRow(hwnd, &merged);
    if (written && stored != nullptr) {
        *stored = merged;
    }
    return written ? UserRowWrite::Written : UserRowWrite::Failed;
}

bool LoginFailureWasTold() {
    return State().failureTold;
}

// Hands the password over once: the caller's string is wiped before it is replaced, and the kept
// one is wiped after the copy, so a second call returns false.
bool TakeInstallationLoginPassword(std::string& password) {
    if (State().installationPassword.empty()) {
        return false;
    }
    WipeSecret(password);
    password = State().installationPassword;
    WipeSecret(State().installationPassword);
    return true;
}

void ResetUsersLoginState() {
    // The password and both records are blanked before the state is replaced, since the assignment
    // alone does not promise to overwrite the old characters. The prompt and the upgrader are
    // forgotten too.
    WipeSecret(State().installationPassword);
    ClearUser(State().loggedIn);
    ClearUser(State().acting);
    State() = {};
}

}  // namespace tq
