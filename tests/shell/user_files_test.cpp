// Every file and folder the program makes for the user on a first start, with the modes it
// gives them: what may come to hold a password or a key is the user's alone, whatever the
// umask; the rest follows the umask inside folders that are the user's alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "dictionary_db/db_connection.h"
#include "shell/embedded_dictionary.h"
#include "shell/saved_passwords.h"
#include "tests/shell/shell_fixture.h"

namespace tq::test {
namespace {

class UserFilesTest : public ShellFixture {};

TEST_F(UserFilesTest, AFirstStartMakesEachFileWithItsMode) {
    // No settings folder, no data folder and no odbc.ini yet; the only key set before the
    // start (the password cost, through the program's own writer) makes the settings.
    const std::string settings = root_ + "/new-settings";
    setenv("TQ_HOME", settings.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/new-data").c_str(), 1);
    const mode_t mask = ::umask(022);
    WriteAppIniInt(kPasswordCostKey, kMinPasswordCost);
    // Both passwords are to be saved: the start stores them.
    WriteAppIniString("SavePswd", "yes");
    WriteAppIniString("SaveDictPswd", "yes");
    ASSERT_FALSE(std::filesystem::exists(odbc_ + "/odbc.ini"));
    AnswerConnect("", "Admin Pw");
    AnswerInstall("Admin Pw");
    HWND window = Start();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsDictionaryConnected());
    EXPECT_EQ(Exit(window), 0);
    ::umask(mask);

    const std::string data = root_ + "/new-data/tquorvane";
    struct Made {
        std::string path;
        mode_t mode;
    };
    const Made made[] = {
        {settings, 0700},                    // the settings folder
        {settings + "/TQBLV.INI", 0644},     // the settings: no secret, in a private folder
        {CredentialsFilePath(), 0600},       // the saved passwords, sealed
        {data, 0700},                        // the data folder
        {data + "/credentials.key", 0600},   // the key that seals them
        {data + "/" + kEmbeddedFile, 0644},  // the embedded dictionary, in the private folder
        {odbc_ + "/odbc.ini", 0600},         // the data source entry
    };
    for (const Made& m : made) {
        struct stat st {};
        ASSERT_EQ(::stat(m.path.c_str(), &st), 0) << m.path;
        EXPECT_EQ(st.st_mode & 07777, m.mode) << m.path;
    }
    EXPECT_NE(ReadFile(CredentialsFilePath()).find("DictPassword="), std::string::npos);
}

}  // namespace
}  // namespace tq::test
