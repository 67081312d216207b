/*
 * Checks reading and writing of typed settings, both in the application's own section of the
 * shared INI file and in a file and section given by the caller. The fixture empties the shared
 * file before a test, so keys from one test do not reach the next. Store writes raw text under a
 * key, and the typed getters then show how that text is read. Some tests also compare the whole
 * file, which fixes the order of keys and the line ends.
 */
#include "foundation/ini_profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/test_env.h"

namespace {

constexpr char kSection[] = "T-Quorvane Dictionary";

std::string AppIniPath() {
    return tq::test::SettingsDir() + "/TQBLV.INI";
}

class IniProfile : public ::testing::Test {
protected:
    void SetUp() override { tq::test::WriteFile(AppIniPath(), ""); }
    // An ASSERT that fails in here leaves this helper only; the calling test goes on.
    static void Store(const char* key, const char* value) {
        ASSERT_EQ(WriteIniString("TQBLV.INI", kSection, key, value), 1);
    }
};

TEST_F(IniProfile, BooleansReadYesInAnyCase) {
    struct Case {
        const char* stored;
        int expected;
    };
    // The first three letters decide, in any case: "yEsterday" counts as yes and "ye" does not.
    // Reading with both defaults shows that the answer comes from the stored text.
    const Case cases[] = {{"yes", 1}, {"YES", 1},  {"Yes", 1}, {"yEsterday", 1}, {"no", 0},
                          {"1", 0},   {"true", 0}, {"ye", 0},  {"NO", 0}};
    for (const Case& c : cases) {
        Store("Flag", c.stored);
        EXPECT_EQ(GetAppIniBool("Flag", 0), c.expected) << c.stored;
        EXPECT_EQ(GetAppIniBool("Flag", 1), c.expected) << c.stored;
    }
    Store("Flag", "");
    EXPECT_EQ(GetAppIniBool("Flag", 1), 1);  // empty: the default
    EXPECT_EQ(GetAppIniBool("Missing", 1), 1);
    EXPECT_EQ(GetAppIniBool("Missing", 0), 0);
}

TEST_F(IniProfile, AppSectionLivesInTheSharedFileOfTheSettingsFolder) {
    // A non-zero number other than 1 is also stored as "yes".
    EXPECT_EQ(WriteAppIniBool("ShowToolBar", 5), 1);
    EXPECT_EQ(WriteAppIniBool("ShowStatBar", 0), 1);
    EXPECT_EQ(WriteAppIniInt("Back_Color", -3), 1);
    EXPECT_EQ(WriteAppIniString("HelpFile", "rezaz.hlp"), 1);
    EXPECT_EQ(tq::test::ReadFile(AppIniPath()),
              "[T-Quorvane Dictionary]\r\nShowToolBar=yes\r\nShowStatBar=no\r\nBack_Color=-3\r\n"
              "HelpFile=rezaz.hlp\r\n");
    EXPECT_EQ(GetAppIniBool("showtoolbar", 0), 1);
    EXPECT_EQ(GetAppIniInt("BACK_COLOR", 9), -3);
    char buf[32];
    EXPECT_EQ(GetAppIniString("HelpFile", buf, sizeof buf, "x"), 1);
    EXPECT_STREQ(buf, "rezaz.hlp");
    // A null value removes the key. Reading it then gives an empty buffer and 0 without a default,
    // but 1 when a default is supplied.
    EXPECT_EQ(WriteAppIniString("HelpFile", nullptr), 1);
    EXPECT_EQ(GetAppIniString("HelpFile", buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetAppIniString("HelpFile", buf, sizeof buf, "default.hlp"), 1);
    EXPECT_STREQ(buf, "default.hlp");
}

TEST_F(IniProfile, LongsReadByDecimalPrefix) {
    EXPECT_EQ(GetAppIniLong("Count", 7), 7);
    EXPECT_EQ(GetAppIniLong("Count", -123456), -123456);
    struct Case {
        const char* stored;
        LONG expected;
    };
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    // Values out of range stop at the 32-bit limits. An empty text gives 0 here, not the default
    // 99, unlike the yes/no reader.
    const Case cases[] = {{"-7", -7},
                          {"  42abc", 42},
                          {"+5", 5},
                          {"abc", 0},
                          {"", 0},
                          {"2147483647", INT32_MAX},
                          {"-2147483648", INT32_MIN},
                          {"9999999999999999999", INT32_MAX},
                          {"-9999999999999999999", INT32_MIN}};
    for (const Case& c : cases) {
        Store("Count", c.stored);
        EXPECT_EQ(GetAppIniLong("Count", 99), c.expected) << c.stored;
    }
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    EXPECT_EQ(WriteAppIniLong("Count", -2147483647 - 1), 1);
    EXPECT_EQ(GetAppIniLong("Count", 0), INT32_MIN);
}

TEST_F(IniProfile, GivenFileAndSection) {
    const std::string file = tq::test::MakeScratchDir() + "/own.ini";
    EXPECT_EQ(WriteIniBool(file.c_str(), "Opts", "On", 1), 1);
    EXPECT_EQ(WriteIniInt(file.c_str(), "Opts", "Size", 12), 1);
    EXPECT_EQ(WriteIniLong(file.c_str(), "Opts", "Big", 2000000000), 1);
    EXPECT_EQ(GetIniBool(file.c_str(), "opts", "on", 0), 1);
    EXPECT_EQ(GetIniInt(file.c_str(), "opts", "size", 0), 12);
    EXPECT_EQ(GetIniLong(file.c_str(), "opts", "big", 0), 2000000000);
    EXPECT_EQ(WriteIniString(file.c_str(), "Opts", "Size", nullptr), 1);
    EXPECT_EQ(tq::test::ReadFile(file), "[Opts]\r\nOn=yes\r\nBig=2000000000\r\n");
}

TEST_F(IniProfile, MissingNamesGiveTheDefaultOrZero) {
    char buf[8] = "junk";
    // Without a file name the default is still copied, but the result is 0, unlike a missing key
    // with a default, which gives 1.
    EXPECT_EQ(GetIniString(nullptr, "S", "K", buf, sizeof buf, "dflt"), 0);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(GetIniBool("x.ini", nullptr, "K", 1), 1);
    EXPECT_EQ(GetIniInt("x.ini", "S", nullptr, 4), 4);
    EXPECT_EQ(GetIniLong(nullptr, "S", "K", -4), -4);
    // A missing key name is refused with 0, whereas a null value for a named key removes that key.
    EXPECT_EQ(WriteIniString("x.ini", "S", nullptr, "v"), 0);
    EXPECT_EQ(WriteIniBool(nullptr, "S", "K", 1), 0);
    EXPECT_EQ(WriteAppIniString(nullptr, "v"), 0);
    EXPECT_EQ(GetAppIniInt(nullptr, 6), 6);
}

}  // namespace
