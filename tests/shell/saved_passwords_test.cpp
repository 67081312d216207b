// Saved connection passwords: sealed in a private credentials file, never in the shared
// settings file, and gone when saving is turned off.

#include "shell/saved_passwords.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "foundation/ini_profile.h"
#include "shell/connection_settings.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Whether a settings file keeps either password key (other keys may name a password).
bool HoldsPasswordKey(const std::string& ini) {
    const std::string text = "\n" + ini;
    return text.find("\nPassword=") != std::string::npos || text.find("\nDictPassword=") != std::string::npos;
}

class SavedPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", MakeScratchDir().c_str(), 1);
        ResetConnectionSettingsState();
        CurrentConnection().savePassword = TRUE;
        CurrentConnection().saveDictPassword = TRUE;
    }
    void TearDown() override {
        // The settings folder is the process's: what one test saved must not reach the next.
        for (const char* key : {"Password", "DictPassword", "SavePswd", "SaveDictPswd", "DefaultDtbs"}) {
            WriteAppIniString(key, nullptr);
        }
        DeleteSavedPassword("Password");
        DeleteSavedPassword("DictPassword");
        ResetConnectionSettingsState();
    }
};

TEST_F(SavedPasswordTest, AThirtyCharacterPasswordRoundTripsThroughAPrivateFileOnly) {
    const std::string password = "a;b=c'd\"e f-123456789012345678";
    ASSERT_EQ(password.size(), 30u);
    ASSERT_EQ(StoreSavedPassword(password, "DictPassword"), 1);
    std::string read;
    EXPECT_EQ(LoadSavedPassword(read, "DictPassword"), 1);
    EXPECT_EQ(read, password);

    struct stat st {};
    ASSERT_EQ(::stat(CredentialsFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string file = ReadFile(CredentialsFilePath());
    EXPECT_EQ(file.find(password), std::string::npos);
    EXPECT_EQ(file.find("a;b"), std::string::npos);
    EXPECT_FALSE(HoldsPasswordKey(ReadFile(SettingsDir() + "/TQBLV.INI")));
}

TEST_F(SavedPasswordTest, NothingIsReadWithBothSavesOffAndDeletingForgetsThePassword) {
    ASSERT_EQ(StoreSavedPassword("secret", "Password"), 1);
    CurrentConnection().savePassword = FALSE;
    CurrentConnection().saveDictPassword = FALSE;
    std::string read = "old";
    EXPECT_EQ(LoadSavedPassword(read, "Password"), 0);
    EXPECT_TRUE(read.empty());

    CurrentConnection().savePassword = TRUE;
    DeleteSavedPassword("Password");
    EXPECT_EQ(LoadSavedPassword(read, "Password"), 0);
    EXPECT_EQ(ReadFile(CredentialsFilePath()).find("Password"), std::string::npos);
}

// The older form as an older release wrote it into the shared settings file.
std::string Scrambled(const std::string& password, const std::string& key) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < password.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(password[i] ^ key[i % key.size()]);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

TEST_F(SavedPasswordTest, PasswordsInTheSharedSettingsFileMoveIntoTheCredentialsFile) {
    const std::string database = Scrambled("db secret", "qelvnr");
    const std::string dictionary = Scrambled("dict secret", "qelvnr");
    WriteAppIniString("SavePswd", "yes");
    WriteAppIniString("SaveDictPswd", "yes");
    WriteAppIniString("Password", database.c_str());
    WriteAppIniString("DictPassword", dictionary.c_str());
    WriteAppIniString("DefaultDtbs", "dsn");
    LoadConnectionSettings(nullptr);

    std::string read;
    EXPECT_EQ(LoadSavedPassword(read, "Password"), 1);
    EXPECT_EQ(read, "db secret");
    EXPECT_EQ(LoadSavedPassword(read, "DictPassword"), 1);
    EXPECT_EQ(read, "dict secret");
    const std::string ini = ReadFile(SettingsDir() + "/TQBLV.INI");
    EXPECT_FALSE(HoldsPasswordKey(ini));
    EXPECT_NE(ini.find("DefaultDtbs=dsn"), std::string::npos);
    // Sealed anew, not copied in the older form.
    const std::string credentials = ReadFile(CredentialsFilePath());
    EXPECT_EQ(credentials.find(database), std::string::npos);
    EXPECT_EQ(credentials.find(dictionary), std::string::npos);
}

TEST_F(SavedPasswordTest, APasswordInTheSettingsFileIsDroppedWhenItsSaveOptionIsOffOrANewerOneIsKept) {
    ASSERT_EQ(StoreSavedPassword("newer", "DictPassword"), 1);
    WriteAppIniString("SavePswd", "no");
    WriteAppIniString("SaveDictPswd", "yes");
    WriteAppIniString("Password", Scrambled("unwanted", "qelvnr").c_str());
    WriteAppIniString("DictPassword", Scrambled("older", "qelvnr").c_str());
    LoadConnectionSettings(nullptr);

    std::string read;
    EXPECT_EQ(LoadSavedPassword(read, "Password"), 0);
    EXPECT_EQ(LoadSavedPassword(read, "DictPassword"), 1);
    EXPECT_EQ(read, "newer");
    EXPECT_FALSE(HoldsPasswordKey(ReadFile(SettingsDir() + "/TQBLV.INI")));
}

TEST_F(SavedPasswordTest, AValueOfAnotherKeyOrTheOlderFormIsReadAsSuch) {
    std::string read;
    EXPECT_FALSE(UnsealPassword("00ff", read));
    // The older form: each byte XOR-ed with the scramble key, repeated.
    EXPECT_EQ(DecodeScrambledPassword("0303", "ab"), std::string("ba"));
    EXPECT_EQ(DecodeScrambledPassword("030", "ab"), "");   // odd number of digits
    EXPECT_EQ(DecodeScrambledPassword("0G03", "ab"), "");  // not hexadecimal
    // A sealed value stops opening once the user's key is gone.
    const std::string sealed = SealPassword("pw");
    ASSERT_TRUE(UnsealPassword(sealed, read));
    EXPECT_EQ(read, "pw");
    setenv("XDG_DATA_HOME", MakeScratchDir().c_str(), 1);
    EXPECT_FALSE(UnsealPassword(sealed, read));
}

}  // namespace
}  // namespace tq::test
