/*
 * Runs names and codes through check, fix and make functions and compares both the answer and the
 * text left in the buffer. The rules sit in two shared records, one for names and one for codes,
 * which tests change directly or through ini entries, so SetUp puts the built-in rules back before
 * each test. The character lists inside the rules have a small syntax of their own, tested apart
 * from the rules that use it.
 */
#include "foundation/name_code_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ini_profile.h"

namespace {

class NameCodeRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultNameRules();
        SetDefaultCodeRules();
    }
};

struct RuleCase {
    bool name;  // name rules, else code rules
    bool fix;   // FixName/FixCode, else CheckName/CheckCode
    const char* input;
    int result;
    const char* output;
};

TEST_F(NameCodeRulesTest, BuiltInRulesCheckAndFixNamesAndCodes) {
    const RuleCase cases[] = {
        {true, false, "Order line", 1, "Order line"},
        {true, false, "a+b", 0, "a+b"},
        {true, true, "a+b", 1, "a_b"},
        {true, true, "x.y,z!w:v;u*t/s\\r-q", 1, "x_y_z_w_v_u_t_s_r_q"},
        {true, false, "Cl\xe9ment", 1, "Cl\xe9ment"},  // names keep their accents
        {true, false, "12345678901234567890123456789012345", 1, "123456789012345678901234567890"},
        {false, true, "Order-Line \xe9", 1, "ORDER_LINE_E"},
        {false, false, "ORDER_LINE", 1, "ORDER_LINE"},
        {false, false, "order_line", 1, "ORDER_LINE"},  // upper-cased in place
        {false, false, "ORDER LINE", 0, "ORDER LINE"},
        {false, false, "\xc0la_carte", 1, "ALA_CARTE"},
        {false, true, "a%b$c", 1, "A_B_C"},
    };
    for (const RuleCase& c : cases) {
        char text[64];
        // A check may shorten or upper-case its text, so the literal is copied to a writable
        // buffer. The 35-digit input shows this: it is cut to 30 characters and still passes with
        // 1.
        std::strcpy(text, c.input);
        const int r =
            c.name ? (c.fix ? FixName(text) : CheckName(text)) : (c.fix ? FixCode(text) : CheckCode(text));
        EXPECT_EQ(r, c.result) << c.input;
        EXPECT_STREQ(text, c.output) << c.input;
    }
}

TEST_F(NameCodeRulesTest, MakesCodesAndNamesFromTexts) {
    char out[64];
    EXPECT_EQ(MakeCodeFrom(out, "Customer order"), 1);
    EXPECT_STREQ(out, "CUSTOMER_ORDER");
    EXPECT_EQ(MakeNameFrom(out, "customer.order"), 1);
    EXPECT_STREQ(out, "customer_order");
    EXPECT_EQ(MakeCodeFrom(out, "A very long name of more than thirty characters"), 1);
    EXPECT_EQ(std::strlen(out), 30u);
}

TEST_F(NameCodeRulesTest, CharacterListSyntax) {
    // Single quotes enclose the ends of a range and double quotes a set, where a doubled quote
    // stands for one quote character. Stray text outside the quotes makes the list invalid.
    struct ListCase {
        const char* list;
        int valid;
    } lists[] = {
        {"", 1},       {"'a'-'z', 'A'-'Z', '0'-'9', \"_\"", 1},
        {"\"+-\"", 1}, {"\"ab\"\"c\"", 1},
        {"\"abc", 1},  // an unclosed set runs to the end
        {"'a'-'z", 0}, {"'a'-'z' x", 0},
        {"abc", 0},
    };
    for (const ListCase& c : lists)
        EXPECT_EQ(IsValidCharList(c.list), c.valid) << c.list;

    // The last argument gives the list's meaning: 1 for allowed characters, 0 for forbidden ones.
    // The answer is 1 when the character is acceptable, so m against a forbidden range from a to z
    // gives 0.
    EXPECT_EQ(CharMatchesList('"', "\"ab\"\"c\"", 1), 1);
    EXPECT_EQ(CharMatchesList('c', "\"ab\"\"c\"", 1), 1);
    EXPECT_EQ(CharMatchesList('d', "\"ab\"\"c\"", 1), 0);
    EXPECT_EQ(CharMatchesList('q', "\"\"", 1), 1);  // an empty set allows everything
    EXPECT_EQ(CharMatchesList('q', "\"\"", 0), 1);  // and forbids nothing
    EXPECT_EQ(CharMatchesList('m', "'a'-'z'", 0), 0);
    EXPECT_EQ(CharMatchesList('M', "'a'-'z'", 0), 1);
    EXPECT_EQ(CharMatchesList('\0', "\"\"", 1), 0);
}

TEST_F(NameCodeRulesTest, MalformedAllowedListFailsEveryCharacter) {
    std::strcpy(GetCodeRules()->allowedChars, "'a'-'z");
    char text[32] = "abc";
    EXPECT_EQ(CheckCode(text), 0);
    // FixCode replaces each refused character, here all three, and answers 1 although the list
    // itself is malformed.
    EXPECT_EQ(FixCode(text), 1);
    EXPECT_STREQ(text, "___");
}

TEST_F(NameCodeRulesTest, QuotesPlainCharacterLists) {
    // Blanks at the ends go, and so do the tab and line ends, but the space between two characters
    // stays. A list already in quotes is left alone, and empty text stays empty instead of
    // becoming an empty set.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"+-", "\"+-\""},     {"  +\t -\r\n", "\"+ -\""}, {"'a'-'z'", "'a'-'z'"},
        {"\"xy\"", "\"xy\""}, {"a\"b", "\"a\"\"b\""},     {"", ""},
    };
    for (const auto& c : cases) {
        char list[121];
        std::strcpy(list, c.in);
        QuoteCharList(list);
        EXPECT_STREQ(list, c.out) << c.in;
    }
}

TEST_F(NameCodeRulesTest, DefCheckIgnoresChangedRules) {
    NameCodeRules* rules = GetNameRules();
    rules->upperCase = 1;
    rules->maxLength = 3;
    char text[32] = "Order line";
    EXPECT_EQ(CheckName(text), 1);
    EXPECT_STREQ(text, "ORD");

    // With defCheck set, the check goes by the built-in rules, so neither the upper-casing nor the
    // limit of 3 applies.
    rules->defCheck = 1;
    std::strcpy(text, "Order line");
    EXPECT_EQ(CheckName(text), 1);
    EXPECT_STREQ(text, "Order line");
    EXPECT_EQ(rules->maxLength, 3u);  // the record itself is left as it was
}

TEST_F(NameCodeRulesTest, RulesRoundTripThroughTheIniFile) {
    LoadNameCodeRules();
    EXPECT_EQ(GetCodeRules()->upperCase, 1u);
    EXPECT_STREQ(GetNameRules()->invalidChars, "\"+-*/\\.,!:;\"");

    // The entry is stored without quotes; loading turns it into a quoted set.
    WriteAppIniString("InvldChrName", "+-");
    WriteAppIniString("LengthCode", "12");
    WriteAppIniString("UpprCaseCode", "no");
    LoadNameCodeRules();
    EXPECT_STREQ(GetNameRules()->invalidChars, "\"+-\"");
    EXPECT_EQ(GetCodeRules()->maxLength, 12u);
    EXPECT_EQ(IsCodeUpperCase(), 0);
    char text[32] = "a/b";
    EXPECT_EQ(CheckName(text), 1);  // "/" is no longer invalid

    GetNameRules()->noAccents = 1;
    SaveNameCodeRules();
    // Resetting the record in memory makes sure that noAccents can come back only from the saved
    // entries.
    SetDefaultNameRules();
    LoadNameCodeRules();
    EXPECT_EQ(GetNameRules()->noAccents, 1u);
    EXPECT_STREQ(GetNameRules()->invalidChars, "\"+-\"");
}

}  // namespace
