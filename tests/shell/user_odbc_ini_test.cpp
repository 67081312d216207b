// The user's own odbc.ini on a first start: the embedded data source's entry is added after
// what the file holds, and nothing the user wrote (comments, spacing, other entries) changes.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "platform/kernel/file_replace.h"
#include "shell/connection_settings.h"
#include "shell/embedded_dictionary.h"
#include "shell/odbc_installer.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

// Written by hand, as users do: both comment marks, spacing around "=", blank lines and a
// data source of their own.
constexpr const char* kUsersFile =
    "; my data sources\n"
    "# kept by hand\n"
    "\n"
    "[Ledger]\n"
    "Driver   =   SQLite3\n"
    "Database=/srv/ledger.db   ; the books\n"
    "\n"
    "\n"
    "  # trailing notes\n";

class UserOdbcIniTest : public ShellFixture {
protected:
    std::string IniPath() const { return odbc_ + "/odbc.ini"; }

    // The names of the data sources the driver manager lists.
    static std::set<std::string> DataSourceNames() {
        std::set<std::string> names;
        odbc::Handle env = nullptr;
        if (!odbc::Succeeded(odbc::AllocEnv(&env))) {
            return names;
        }
        std::string name, description;
        for (bool first = true; odbc::Succeeded(odbc::DataSources(env, first, name, description));
             first = false) {
            names.insert(name);
        }
        odbc::FreeEnv(env);
        return names;
    }

    // A first start that connects through the new entry, installs and logs in.
    void StartConnectAndExit() {
        automation::OnDialogOpen(601, [](HWND dialog) {
            automation::SetField(dialog, 104, "Admin Pw");
            automation::PressButton(dialog, IDOK);
        });
        AnswerInstall("Admin Pw");
        HWND window = Start();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(automation::PendingAnswers().empty());
        EXPECT_TRUE(IsDictionaryConnected());  // a real SQLConnect found the appended entry
        EXPECT_EQ(Exit(window), 0);
    }
};

// The original bytes and mode (none: no file), how the bytes must begin the file afterwards
// and its mode then. A file the program makes is private (it may come to hold passwords), also
// when the driver manager made it empty first with the umask's mode; the user's own keeps its.
struct IniCase {
    const char* name;
    std::string original;
    mode_t mode;
    std::string keptAs;
    mode_t modeAfter;
};

class FirstStartOdbcIniTest : public UserOdbcIniTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(FirstStartOdbcIniTest, AppendsTheEntryAndKeepsEveryByteOfTheUsersFile) {
    const IniCase& c = GetParam();
    if (c.mode != 0) {
        WriteFile(IniPath(), c.original);
        ASSERT_EQ(::chmod(IniPath().c_str(), c.mode), 0);
    }

    const mode_t mask = ::umask(022);
    StartConnectAndExit();
    ::umask(mask);

    const std::string after = ReadFile(IniPath());
    ASSERT_TRUE(after.starts_with(c.keptAs)) << after;
    const std::string added = after.substr(c.keptAs.size());
    const std::string file = PrivateDataFolder(false) + "/" + kEmbeddedFile;
    EXPECT_NE(added.find("[TQDictionary]\nDriver=SQLite3\nDatabase=" + file + "\n"), std::string::npos)
        << added;
    struct stat st {};
    ASSERT_EQ(::stat(IniPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
    std::set<std::string> names = {"TQDictionary"};
    if (!c.original.empty()) {
        names.insert("Ledger");
    }
    EXPECT_EQ(DataSourceNames(), names);
}

const std::string kUnterminated = std::string(kUsersFile) + "; no line end here";
INSTANTIATE_TEST_SUITE_P(Files, FirstStartOdbcIniTest,
                         ::testing::Values(IniCase{"EndsWithALineEnd", kUsersFile, 0640, kUsersFile, 0640},
                                           IniCase{"LastLineWithoutALineEnd", kUnterminated, 0640,
                                                   kUnterminated + "\n", 0640},
                                           IniCase{"NoFile", "", 0, "", 0600},
                                           IniCase{"AnEmptyFileOfMode0644", "", 0644, "", 0600}),
                         [](const auto& param) { return std::string(param.param.name); });

// Where the driver manager finds the user's data sources: $ODBCINI, else the account's home.
TEST_F(UserOdbcIniTest, TheUsersFileIsOdbciniElseTheAccountsHome) {
    EXPECT_EQ(odbc_installer::UserDataSourceFile(), IniPath());
    const std::string home = ::getpwuid(::getuid())->pw_dir;
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        value != nullptr ? setenv("ODBCINI", value, 1) : unsetenv("ODBCINI");
        const std::string file = odbc_installer::UserDataSourceFile();
        EXPECT_TRUE(file == home + "/.odbc.ini" || file == home + ".odbc.ini") << file;
    }
    setenv("ODBCINI", IniPath().c_str(), 1);
}

// A start that cannot set up the dictionary of this computer (a home folder that cannot be
// written) says why, and offers the Connect dialog for another dictionary; a failed write
// leaves the user's file as it was.
TEST_F(UserOdbcIniTest, AStartThatCannotSetUpTheDictionarySaysWhyAndOffersTheConnectDialog) {
    WriteFile(IniPath(), kUsersFile);
    WriteFile(root_ + "/plain-file", "");
    const struct {
        const char* name;
        std::function<void()> breakIt;
        std::string reason;
    } cases[] = {
        {"the data folder cannot be made",
         [&] { setenv("XDG_DATA_HOME", (root_ + "/plain-file/data").c_str(), 1); },
         "the folder " + root_ + "/plain-file/data cannot be made (Not a directory)"},
        {"odbc.ini cannot be replaced",
         [] { test_hooks::FailFileReplacementAt(test_hooks::ReplaceStep::kRename); },
         "the data source TQDictionary cannot be written to " + IniPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dataHome = std::getenv("XDG_DATA_HOME");
        c.breakIt();
        automation::AnswerMessageBox("cannot be set up", IDOK);
        bool offered = false;
        automation::OnDialogOpen(601, [&](HWND dialog) {
            offered = true;
            automation::PressButton(dialog, IDCANCEL);
        });
        HWND window = Start();
        test_hooks::FailFileReplacementAt(test_hooks::ReplaceStep::kNone);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ASSERT_NE(window, nullptr);
        std::string told;
        for (const automation::Prompt& p : automation::Prompts()) {
            if (p.kind == "MessageBox" && p.text.find("cannot be set up") != std::string::npos) {
                told = p.text;
            }
        }
        EXPECT_EQ(told, "The dictionary of this computer cannot be set up: " + c.reason +
                            ". Choose the data source of another dictionary to connect to.");
        EXPECT_TRUE(offered) << "no Connect dialog";
        EXPECT_EQ(ReadFile(IniPath()), kUsersFile);
        EXPECT_FALSE(IsDictionaryConnected());
        EXPECT_EQ(DataSourceNames(), std::set<std::string>{"Ledger"});
        EXPECT_EQ(Exit(window), 0);
    }
}

TEST(DataSourceEntryTest, IsAppendedOnlyWhereTheFileHasNoSectionOfThatName) {
    const std::string entry = "[Books]\nDriver=Lite\nDatabase=/srv/b.db\n";
    const struct {
        const char* file;
        std::string appended;
    } cases[] = {
        {"", entry},                                        // a new file: the entry alone
        {"[Other]\nDriver=Lite\n", "\n" + entry},           // set apart by a blank line
        {"[Other]\nDriver=Lite", "\n\n" + entry},           // the last line ended first
        {"; [Books] was here\n# [Books]\n", "\n" + entry},  // comments are no sections
        {"[BooksOld]\nDriver=Lite\n", "\n" + entry},        // another name
        {"[books]\nDriver=Other\n", ""},                    // names match in any case
        {"x=1\r\n  [ Books ]  \r\n", ""},                   // and blanks aside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            odbc_installer::DataSourceEntryToAppend(c.file, "Books", "Lite", {{"Database", "/srv/b.db"}}),
            c.appended)
            << c.file;
    }
    // A value with a line end would add lines of its own to the user's file.
    EXPECT_EQ(
        odbc_installer::DataSourceEntryToAppend("", "Books", "Lite", {{"Database", "/srv/b.db\n[Evil]"}}),
        "");
}

}  // namespace
}  // namespace tq::test
