/*
 * Checks the fixed edition switch and the decoding of Windows version words, first on given words
 * and then on the running platform.
 */
#include "foundation/build_switches.h"

#include <gtest/gtest.h>

#include "platform/kernel/profile.h"

namespace {

// The edition is the build's choice: no setting turns it.
TEST(BuildSwitches, TheEditionIsTheBuildsNotTheSettings) {
    WriteProfileString("T-Quorvane Dictionary", "IsEnglishEdition", "0");
    EXPECT_EQ(IsEnglishEdition(), 1);
}

TEST(BuildSwitches, DecodesVersionWords) {
    struct Case {
        unsigned long word;
        int kind, major, minor;
    };
    // The low byte is the major version and the next the minor: 0x0A280105 gives 5 and 1. The pair
    // 3.95, bytes 03 and 5F, is reported as 4.0.
    const Case cases[] = {
        {0xC0005F03ul, 1, 4, 0},                            // Windows 95 answering 3.95
        {0x00000A03ul, 2, 3, 10},                           // 3.10, high word 0
        {0x00015F03ul, 3, 4, 0},  {0x05650004ul, 1, 4, 0},  // NT 4.0 build 1381
        {0x0A280105ul, 1, 5, 1},
    };
    for (const Case& c : cases) {
        int major = -1;
        int minor = -1;
        EXPECT_EQ(tq::DecodeWindowsVersion(c.word, &major, &minor), c.kind) << std::hex << c.word;
        EXPECT_EQ(major, c.major) << std::hex << c.word;
        EXPECT_EQ(minor, c.minor) << std::hex << c.word;
        // Either output may be null when only the kind is wanted.
        EXPECT_EQ(tq::DecodeWindowsVersion(c.word, nullptr, nullptr), c.kind);
    }
}

TEST(BuildSwitches, ThisPlatformAnswersVersion4) {
    EXPECT_EQ(GetWindowsMajorVersion(), 4);
    EXPECT_EQ(GetWindowsMinorVersion(), 0);
    // A sum of 1 means that exactly one kind holds.
    EXPECT_EQ(IsPlatformKind1() + IsPlatformKind2() + IsPlatformKind3(), 1);
    EXPECT_EQ(IsPlatformKind1(), 1);
}

}  // namespace
