#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/db_services.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/odbc_driver.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/upgrade_operations.h"
#include "dictionary_db/users_login.h"
#include "tests/dictionary_db/db_test_env.h"
#include "tests/support/module_state_cases.h"

namespace {

bool AnySink(HWND, const char*) {
    return true;
}
bool AnyPrompt(HWND, std::string&) {
    return false;
}
BOOL AnyUpgrader(HWND) {
    return FALSE;
}
BOOL AnyTransactionEnd(HWND, int) {
    return TRUE;
}

// The error display a new connection gets, probed by setting it and back.
std::uint32_t DefaultDisplayFlags() {
    std::uint32_t held = SetDbErrorDisplayMode(0);
    SetDbErrorDisplayMode(held);
    return held;
}

// Swaps a hook out and back to see what it held.
template <typename Hook>
bool HookIsEmpty(Hook (*set)(Hook)) {
    Hook held = set(nullptr);
    set(held);
    return held == nullptr;
}

// Each module's reset brings back the state it had when the program started, whatever
// a test before left in it.
TEST(DbModuleState, EachResetBringsBackTheStartState) {
    const tq::test::ModuleStateCase cases[] = {
        {"db_services", [] { tq::SetDbMessagesSink(AnySink); },
         [] { return HookIsEmpty(tq::SetDbMessagesSink); }, tq::ResetDbServicesState},
        {"users_login prompt", [] { tq::SetAdminPasswordPrompt(AnyPrompt); },
         [] { return HookIsEmpty(tq::SetAdminPasswordPrompt); }, tq::ResetUsersLoginState},
        {"users_login upgrader", [] { tq::SetDictionaryUpgrader(AnyUpgrader); },
         [] { return HookIsEmpty(tq::SetDictionaryUpgrader) && GetLoggedInDictionaryUser() == nullptr; },
         tq::ResetUsersLoginState},
        {"password_encoding", [] { tq::test_hooks::FailPasswordRandom(true); },
         [] { return tq::HashUserPassword("secret").has_value(); }, tq::ResetPasswordEncodingState},
        {"cursor", [] { RegisterTransactionEndCallback(AnyTransactionEnd); },
         [] { return tq::TransactionEndCallbackCount() == 0; }, tq::ResetCursorState},
        {"db_connection", [] { SetDbErrorDisplayMode(0); },
         [] { return DefaultDisplayFlags() == (kDbShowErrorBox | kDbShowInMessages); },
         tq::ResetDbConnectionState},
        // Without tables to re-create there is nothing to fail at.
        {"upgrade_operations", [] { RememberTableToRecreate(nullptr, "MODL"); },
         [] { return RecreateRememberedTables(nullptr) == TRUE; }, tq::ResetUpgradeOperationsState},
        // Unloading answers false when nothing is loaded.
        {"odbc_driver", [] { tq::OdbcEnvironment(nullptr); }, [] { return !UnloadOdbcLibraries(nullptr); },
         tq::ResetOdbcDriverState},
    };
    tq::test::ExpectResetsBringBackTheStart(cases);
}

using LiveModuleState = tq::test::DbTest;

// With a connection open and a statement bound, the resets end them the way the program's
// own teardown does: nothing is left connected and the bind count starts from zero.
TEST_P(LiveModuleState, ResetsEndALiveConnection) {
    ASSERT_TRUE(tq::test::RunAdminSql(source_, "CREATE TABLE reset_probe (n INTEGER)"));
    DbCursor cursor = AllocateCursor(nullptr);
    ASSERT_NE(cursor, 0);
    std::int32_t n = 7;
    ASSERT_TRUE(PrepareCursorText(cursor, "INSERT INTO reset_probe (n) VALUES (?)"));
    ASSERT_TRUE(BindParamLong(cursor, 1, &n));
    ASSERT_TRUE(ExecuteCursor(nullptr, cursor)) << GetLastDbMessage();
    EXPECT_GT(tq::odbc::ParameterBindCount(), 0);

    tq::ResetDbConnectionState();
    tq::odbc::ResetOdbcApiState();
    EXPECT_EQ(GetCurrentDbConnection(), nullptr);
    EXPECT_EQ(tq::odbc::ParameterBindCount(), 0);
    // The insert was never committed: the end rolled it back, so a unique 7 still fits.
    EXPECT_TRUE(tq::test::RunAdminSql(source_, "CREATE UNIQUE INDEX reset_probe_n ON reset_probe (n)"));
    EXPECT_TRUE(tq::test::RunAdminSql(source_, "INSERT INTO reset_probe (n) VALUES (7)"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LiveModuleState, TQ_DB_BACKENDS);

}  // namespace
