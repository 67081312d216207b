// The recently used names of the connect dialog: one table of list edits, and the lists
// as the settings file holds them.

#include "shell/mru_lists.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/ini_profile.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// One edit of a list. An order string names the letters from newest to oldest, and values holds
// the name stored under each letter. The expected letter is the key the new name must be written
// to, or 0 when the name is stored already.
struct MruCase {
    const char* what;
    std::string order;
    std::map<char, std::string> values;
    std::string name;
    std::string newOrder;
    char letter;
    std::string deleted;
};

TEST(MruListTest, EditsFollowTheRules) {
    const std::map<char, std::string> full{{'a', "A"}, {'b', "B"}, {'c', "C"}, {'d', "D"},
                                           {'e', "E"}, {'f', "F"}, {'g', "G"}, {'h', "H"}};
    // In the full list a is the oldest letter: it is dropped, reported as deleted and taken again
    // for X, so hgfedcba becomes ahgfedcb. In abab the repeats go first, leaving ab, and then B
    // moves to the front: ba.
    const MruCase cases[] = {
        {"empty list", "", {}, "X", "a", 'a', ""},
        {"new name takes the first free letter", "ba", {{'a', "A"}, {'b', "B"}}, "X", "cba", 'c', ""},
        {"known name moves to the front", "cba", {{'a', "A"}, {'b', "B"}, {'c', "C"}}, "A", "acb", 0, ""},
        {"another case is another name", "ba", {{'a', "dsn"}, {'b', "B"}}, "DSN", "cba", 'c', ""},
        {"full list drops its oldest", "hgfedcba", full, "X", "ahgfedcb", 'a', "a"},
        {"repeated letter is written once", "abab", {{'a', "A"}, {'b', "B"}}, "B", "ba", 0, ""},
        {"repeated letter before a new name", "aab", {{'a', "A"}, {'b', "B"}}, "X", "cab", 'c', ""},
    };
    for (const MruCase& c : cases) {
        const MruEdit edit = PlanMruAdd(c.order, c.name, kMruMaximum, [&](char letter) {
            auto it = c.values.find(letter);
            // A letter without a stored value reads as an empty string.
            return it == c.values.end() ? std::string() : it->second;
        });
        EXPECT_EQ(edit.order, c.newOrder) << c.what;
        EXPECT_EQ(edit.letter, c.letter) << c.what;
        EXPECT_EQ(std::string(edit.deletedLetters.begin(), edit.deletedLetters.end()), c.deleted) << c.what;
    }
}

TEST(MruListTest, TheSettingsFileKeepsEightNamesNewestFirst) {
    // The first eight names take the letters a to h. The ninth finds none free and takes over a,
    // which held dsn0.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(AddToMruList("MRU Databases", ("dsn" + std::to_string(i)).c_str(), kMruMaximum));
    }
    const std::vector<std::string> names = ReadMruList("MRU Databases");
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.front(), "dsn8");
    EXPECT_EQ(names.back(), "dsn1");  // dsn0, the oldest, lost its key to dsn8
    char value[80] = {};
    EXPECT_EQ(GetIniString("TQBLV.INI", "MRU Databases", "Order", value, sizeof value, ""), 1);
    EXPECT_STREQ(value, "ahgfedcb");
    GetIniString("TQBLV.INI", "MRU Databases", "a", value, sizeof value, "");
    EXPECT_STREQ(value, "dsn8");

    // A repeat in the file is shown as stored and written back without it.
    WriteIniString("TQBLV.INI", "MRU Users", "Order", "aba");
    WriteIniString("TQBLV.INI", "MRU Users", "a", "SCOTT");
    WriteIniString("TQBLV.INI", "MRU Users", "b", "ADMIN");
    EXPECT_EQ(ReadMruList("MRU Users"), (std::vector<std::string>{"SCOTT", "ADMIN", "SCOTT"}));
    // The stored aba shrinks to ab, then b, which holds ADMIN, moves to the front, so the order
    // becomes ba.
    AddToMruList("MRU Users", "ADMIN", kMruMaximum);
    EXPECT_EQ(ReadMruList("MRU Users"), (std::vector<std::string>{"ADMIN", "SCOTT"}));
}

TEST(MruListTest, AnEmptyNameLeavesTheListAsItWas) {
    EXPECT_TRUE(AddToMruList("MRU Users", "", kMruMaximum));
    char value[80] = {};
    // The default "none" comes back when a key is absent, so these reads show that the empty name
    // created neither an order nor a value. The section must not exist when this test starts.
    EXPECT_EQ(GetIniString("TQBLV.INI", "MRU Users", "Order", value, sizeof value, "none"), 1);
    EXPECT_STREQ(value, "none");
    EXPECT_EQ(GetIniString("TQBLV.INI", "MRU Users", "a", value, sizeof value, "none"), 1);
    EXPECT_STREQ(value, "none");

    AddToMruList("MRU Users", "SCOTT", kMruMaximum);
    AddToMruList("MRU Users", "", kMruMaximum);
    EXPECT_EQ(ReadMruList("MRU Users"), (std::vector<std::string>{"SCOTT"}));
    // The order is still the single letter a: the empty name took no letter of its own.
    GetIniString("TQBLV.INI", "MRU Users", "Order", value, sizeof value, "");
    EXPECT_STREQ(value, "a");
}

}  // namespace
}  // namespace tq::test
