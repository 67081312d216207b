#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dictionary_db/db_services.h"
#include "dictionary_db/password_encoding.h"
#include "dictionary_db/users_login.h"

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
    struct Case {
        const char* module;
        std::function<void()> disturb;
        std::function<bool()> atStart;
        void (*reset)();
    };
    const Case cases[] = {
        {"db_services", [] { tq::SetDbMessagesSink(AnySink); },
         [] { return HookIsEmpty(tq::SetDbMessagesSink); }, tq::ResetDbServicesState},
        {"users_login prompt", [] { tq::SetAdminPasswordPrompt(AnyPrompt); },
         [] { return HookIsEmpty(tq::SetAdminPasswordPrompt); }, tq::ResetUsersLoginState},
        {"users_login upgrader", [] { tq::SetDictionaryUpgrader(AnyUpgrader); },
         [] { return HookIsEmpty(tq::SetDictionaryUpgrader) && GetLoggedInDictionaryUser() == nullptr; },
         tq::ResetUsersLoginState},
        {"password_encoding", [] { tq::test_hooks::FailPasswordRandom(true); },
         [] { return tq::HashUserPassword("secret").has_value(); }, tq::ResetPasswordEncodingState},
    };
    for (const Case& c : cases) {
        c.disturb();
        EXPECT_FALSE(c.atStart()) << c.module << ": not disturbed";
        c.disturb();
        c.reset();
        EXPECT_TRUE(c.atStart()) << c.module;
    }
}

}  // namespace
