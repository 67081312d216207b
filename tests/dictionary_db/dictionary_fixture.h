// A database with the dictionary installed, for the tests of what lives in it.
#pragma once

#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "tests/dictionary_db/db_test_env.h"

namespace tq::test {

inline constexpr const char* kAdminPassword = "Sesame Open 42";

// A text with a-z made capitals, to look for a word in whatever case it was shown.
inline std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// One number from a query run directly; -1 when it fails.
inline long QueryNumber(const std::string& sql) {
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t value = -1;
    bool ok = c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && BindColumnLong(c, 1, &value) &&
              FetchCursor(nullptr, c);
    if (c) {
        CloseCursor(c);
    }
    return ok ? value : -1;
}

// Runs one statement and commits it.
inline bool RunAndCommit(const std::string& sql) {
    bool ok = ExecuteSqlText(nullptr, sql.c_str());
    return CommitTransaction(nullptr) && ok;
}

class DictionaryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A cheap password cost keeps the tests fast; the default is a real slow one.
        WriteAppIniInt("DictPasswordCost", 10);
        ASSERT_TRUE(InstallDictionary(nullptr, FALSE, kAdminPassword)) << GetLastDbMessage();
    }
    void TearDown() override {
        LogOutDictionaryUser(nullptr);
        DbTest::TearDown();
    }
};

}  // namespace tq::test
