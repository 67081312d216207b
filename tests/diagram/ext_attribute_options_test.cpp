// The extended-attribute settings: the global flags, and the per-prefix default file whose
// cache reads the INI again only for another prefix. The INI is changed behind the cache's
// back to see whether a call read it.
#include <gtest/gtest.h>

#include <string>

#include "diagram/ext_attributes/ext_attribute_options.h"
#include "foundation/ini_profile.h"

namespace {

class ExaOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { Forget(); }
    // The settings these tests write would order and name the rows of a later test's dialogs.
    void TearDown() override { Forget(); }
    static void Forget() {
        tq::ResetExaOptionState();
        for (const char* key : {"ExaSortName", "ExaDispName", "AExaDefFile", "BExaDefFile", "ExaDefFile",
                                "AExaUseDefFile", "BExaUseDefFile", "ExaUseDefFile"})
            WriteAppIniString(key, nullptr);
    }

    static std::string Ini(const char* key) {
        char text[200];
        GetAppIniString(key, text, sizeof text, "<none>");
        return text;
    }
};

TEST_F(ExaOptionsTest, AnotherPrefixReadsTheIniAgainTheSameOneDoesNot) {
    WriteAppIniString("AExaDefFile", "/a1.exa");
    WriteAppIniString("BExaDefFile", "/b1.exa");
    struct Step {
        const char* prefix;
        const char* iniChangedTo;  // A's path changed behind the cache before the call
        const char* answer;
    };
    const Step steps[] = {
        {"A", nullptr, "/a1.exa"},     {"A", "/a2.exa", "/a1.exa"},  // same prefix: kept, not read
        {"B", nullptr, "/b1.exa"},     {"A", nullptr, "/a2.exa"},    // back to A: read again
        {"", "/a3.exa", "/a2.exa"},                                  // empty prefix: the kept path
        {nullptr, nullptr, "/a2.exa"},
    };
    for (const Step& step : steps) {
        if (step.iniChangedTo != nullptr)
            WriteAppIniString("AExaDefFile", step.iniChangedTo);
        EXPECT_STREQ(GetExaDefFileOption(step.prefix), step.answer)
            << (step.prefix != nullptr ? step.prefix : "(null)");
    }
}

TEST_F(ExaOptionsTest, AnEmptyPrefixFirstReadsNothing) {
    WriteAppIniString("ExaDefFile", "/bare.exa");
    WriteAppIniBool("ExaUseDefFile", 1);
    EXPECT_STREQ(GetExaDefFileOption(""), "");
    EXPECT_EQ(GetExaUseDefFileOption(""), 0);
    // Read explicitly, the bare keys are found.
    ReadExaDefFileOption(nullptr);
    EXPECT_STREQ(GetExaDefFileOption(""), "/bare.exa");
}

TEST_F(ExaOptionsTest, APrefixWithoutTheUseKeyReadsNo) {
    WriteAppIniBool("AExaUseDefFile", 1);
    EXPECT_EQ(GetExaUseDefFileOption("A"), 1);
    EXPECT_EQ(GetExaUseDefFileOption("B"), 0);
    EXPECT_EQ(GetExaUseDefFileOption("A"), 1);
    WriteAppIniString("AExaUseDefFile", "perhaps");
    EXPECT_EQ(ReadExaUseDefFileOption("A"), 0) << "read as GetAppIniBool reads it";
}

TEST_F(ExaOptionsTest, SettingsAreWrittenAtOnceAndNoPathWritesNothing) {
    SetExaDefFileOption("A", nullptr);
    EXPECT_EQ(Ini("AExaDefFile"), "<none>");
    EXPECT_STREQ(GetExaDefFileOption(""), "");
    SetExaDefFileOption("A", "/x.exa");
    EXPECT_EQ(Ini("AExaDefFile"), "/x.exa");
    EXPECT_STREQ(GetExaDefFileOption("A"), "/x.exa");
    SetExaUseDefFileOption("B", 1);
    EXPECT_EQ(Ini("BExaUseDefFile"), "yes");
    EXPECT_EQ(GetExaUseDefFileOption("B"), 1);
    SetExaUseDefFileOption(nullptr, 0);
    EXPECT_EQ(Ini("ExaUseDefFile"), "no");
    EXPECT_EQ(GetExaUseDefFileOption("B"), 0) << "the prefix stays remembered";

    LoadExaOptions();
    EXPECT_EQ(GetExaSortNameOption(), 1);
    EXPECT_EQ(GetExaDispNameOption(), 1);
    SetExaSortNameOption(0);
    SetExaDispNameOption(0);
    EXPECT_EQ(Ini("ExaSortName"), "no");
    EXPECT_EQ(Ini("ExaDispName"), "no");
    tq::ResetExaOptionState();
    LoadExaOptions();
    EXPECT_EQ(GetExaSortNameOption(), 0);
    EXPECT_EQ(GetExaDispNameOption(), 0);
}

}  // namespace
