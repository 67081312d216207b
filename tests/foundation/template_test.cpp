/*
 * Checks template expansion against a table of named variables, then the string and message box
 * functions that build on it. The variable table is shared by the whole process, so the fixture
 * fills it before each test and frees it afterwards, and expected texts such as "Release 4.2"
 * depend on those values. Functions that return text hand over a block, which Take turns into an
 * optional string, keeping "no block" apart from "empty text". Tests of failing loads run the call
 * under a box recorder and compare the boxes it collected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/string_resources.h"
#include "foundation/template_expansion.h"
#include "foundation/template_variables.h"
#include "platform/user/message_box.h"
#include "resources/foundation_ids.h"
#include "resources/foundation_test_ids.h"
#include "tests/foundation/box_log.h"

namespace {

// A block's text, taking ownership; nothing for no block.
std::optional<std::string> Take(char* block) {
    // Building a std::string from a null pointer is undefined, so this has to come first.
    if (!block)
        return std::nullopt;
    // The text must be copied before the block is freed.
    std::string s = block;
    FreeBlock(block);
    return s;
}

// A failed ASSERT returns only from this helper; the calling test goes on.
void SetText(const char* name, const char* value) {
    ASSERT_EQ(SetVariable(name, VAR_TEXT, value), 1) << name;
}

class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        SetText("@VERSION", "4.2");
        SetText("@PROG", "TQ Dictionary");
        SetText("NAME", "abc");
        SetText("LONGV", "abcdef");
        SetText("FR", "\xE9t\xE9");  // "été"
        SetText("EMPTY", "");
        SetText("PADDED", " \t x \r\n");
        SetText("Q", "it's 100%");
        // The value looks like a placeholder, to show that inserted values are not expanded again.
        SetText("NESTED", "%NAME%");
        // Each number is passed by address with a type code that must match the pointed-to type.
        // These locals are gone by the time a test reads the variables, so the table has to hold
        // the values themselves.
        const float f = 2.5f;
        const SHORT s = -3;
        // The largest 32-bit value, which would print as -1 if it were read as signed.
        const DWORD u = 4294967295u;
        const LONG i = -7, l = 123456;
        const double d = 1.25;
        const char c = 'Z';
        SetVariable("F", VAR_FLOAT, &f);
        SetVariable("S", VAR_SHORT, &s);
        SetVariable("U", VAR_UNSIGNED, &u);
        SetVariable("I", VAR_INT, &i);
        SetVariable("L", VAR_LONG, &l);
        SetVariable("D", VAR_DOUBLE, &d);
        SetVariable("C", VAR_CHAR, &c);
    }
    void TearDown() override { FreeVariables(); }
};

TEST_F(Templates, Expansion) {
    struct Case {
        const char* what;
        const char* text;
        std::optional<std::string> result;  // nullopt: no block
    };
    // The 30-character limit less the three letters of "abc".
    const std::string blanks27(27, ' ');
    // The bar after a placeholder makes trailing padding visible. With "%.2J5:NAME%|" the 5
    // replaces the 2, so "abc" gets two blanks. Quotes are added after cutting and don't count
    // towards the width: "%.'5:Q%" cuts "it's 100%" to the five characters "it's " and then
    // encloses them.
    const Case cases[] = {
        {"plain variable", "Release %@VERSION%", "Release 4.2"},
        {"name without regard to case", "Release %@version%", "Release 4.2"},
        {"double percent", "100%% done", "100% done"},
        {"three percents", "%%%", "%%"},
        {"percent run with a blank is text", "50 % of %@PROG%", "50 % of TQ Dictionary"},
        {"21-character name copied whole", "%ABCDEFGHIJKLMNOPQRSTU%", "%ABCDEFGHIJKLMNOPQRSTU%"},
        {"20-character name is a name", "%ABCDEFGHIJKLMNOPQRST%x", "x"},
        {"unknown variable expands to nothing", "x %UNDEF% y", "x  y"},
        {"only undefined placeholders: no block", "%UNDEF%%UNDEF2%", std::nullopt},
        {"empty text", "", ""},
        {"defined but empty", "%EMPTY%", ""},
        {"unclosed placeholder copied", "end %NAME", "end %NAME"},
        {"justified to the width", "%.10J:NAME%|", "abc       |"},
        {"cut to the width", "%.3:LONGV%", "abc"},
        {"cut drops the padding", "%.3J:LONGV%|", "abc|"},
        {"width at most 30", "%.99J:NAME%|", "abc" + blanks27 + "|"},
        {"last width counts", "%.2J5:NAME%|", "abc  |"},
        {"quoted and upper-cased without accents", "%.'U:FR%", "'ETE'"},
        {"double-quoted lower case", "%.\"L:@PROG%", "\"tq dictionary\""},
        {"last case letter wins", "%.UL:NAME%%.lu:NAME%", "abcABC"},
        {"trim flag", "[%.T:PADDED%]", "[x]"},
        {"no flags: no trim", "[%PADDED%]", "[ \t x \r\n]"},
        {"width trims first", "[%.2:PADDED%]", "[x]"},
        {"optional undefined empties everything", "a %?UNDEF% b", ""},
        {"optional empty empties everything", "a %?EMPTY% b", ""},
        {"optional by flag", "a %.?:EMPTY% b", ""},
        {"optional defined", "a %? NAME%", "a %? NAME%"},
        {"optional with leading blanks", "a %?NAME%", "a abc"},
        {"numbers", "%F% %S% %U% %I% %L% %D% %C%", "2.500000 -3 4294967295 -7 123456 1.250000 Z"},
        {"values are never templates", "%Q% %NESTED%", "it's 100% %NAME%"},
        {"cut after the trim", "%.'5:Q%", "'it's '"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(ExpandTemplate(c.text)), c.result) << c.what << ": " << c.text;
        // The text-only form that report lines use gives the same.
        std::string out = "left over";
        const bool expanded = tq::ExpandTemplateText(c.text, out);
        EXPECT_EQ(expanded ? std::optional<std::string>(out) : std::nullopt, c.result) << c.what;
        // A failed expansion must also clear the old content of the output string.
        EXPECT_TRUE(expanded || out.empty()) << c.what;
    }
    // Compared directly, without Take, because no block is expected.
    EXPECT_EQ(ExpandTemplate(nullptr), nullptr);
}

TEST_F(Templates, Variables) {
    // Text values are cut to 160 characters when they come back from the table.
    const std::string long200(200, 'y');
    SetText("LONG", long200.c_str());
    EXPECT_EQ(Take(GetVariableText("long")), std::string(160, 'y'));
    // Only A to T, the first 20 letters, are kept, so a lookup that differs from the 21st
    // character on still finds the entry.
    SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "first");
    EXPECT_EQ(Take(GetVariableText("abcdefghijklmnopqrstXX")), "first") << "names compare on 20 characters";
    EXPECT_STREQ(FindVariable("ABCDEFGHIJKLMNOPQRSTUVWXYZ")->name, "ABCDEFGHIJKLMNOPQRST");
    const LONG n = 5;
    // Setting an existing name replaces both its type and its value; NAME was text until here.
    EXPECT_EQ(SetVariable("NAME", VAR_LONG, &n), 1);
    int type = 0;
    // This pointer is only read and not freed, unlike the block from GetVariableText.
    const void* value = GetVariableValue("NAME", &type);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(type, VAR_LONG);
    EXPECT_EQ(*static_cast<const LONG*>(value), 5);
    // Type codes 0 and 9, a null name and a null value are each refused with 0. The lookups of X
    // below show that no refused call left an entry behind.
    EXPECT_EQ(SetVariable("X", 0, &n), 0);
    EXPECT_EQ(SetVariable("X", 9, &n), 0);
    EXPECT_EQ(SetVariable(nullptr, VAR_LONG, &n), 0);
    EXPECT_EQ(SetVariable("X", VAR_LONG, nullptr), 0);
    EXPECT_EQ(FindVariable("X"), nullptr);
    EXPECT_EQ(GetVariableText("X"), nullptr);
    EXPECT_EQ(FreeVariables(), 1);
    EXPECT_EQ(FindVariable("NAME"), nullptr);
    // The table can be filled again after it has been freed.
    SetText("AGAIN", "ok");
    EXPECT_EQ(Take(GetVariableText("AGAIN")), "ok");
    // Many variables, each found again after the table grew; a name in another case is
    // the same variable.
    for (int i = 0; i < 200; ++i) {
        SetText(("@V" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    }
    // Changes the value of @V7 but not its stored spelling, which the last check reads back in
    // upper case.
    SetText("@v7", "seven");
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Take(GetVariableText(("@v" + std::to_string(i)).c_str())),
                  i == 7 ? "seven" : std::to_string(i));
    }
    EXPECT_STREQ(FindVariable("@V7")->name, "@V7");
}

TEST_F(Templates, StringResources) {
    EXPECT_EQ(Take(LoadStringCopy(IDS_FT_RELEASE)), "Release %@VERSION%");
    EXPECT_EQ(Take(LoadExpandedString(IDS_FT_RELEASE)), "Release 4.2");
    // Expansion yields no block here, so the loader falls back to the raw text.
    EXPECT_EQ(Take(LoadExpandedString(IDS_FT_ONLY_UNDEFINED)), "%@NOT_DEFINED%")
        << "unexpanded when nothing came out";
    EXPECT_EQ(Take(LoadStringCopy(IDS_FT_MAX_LENGTH)), std::string(511, 'x'));
    for (UINT id : {IDS_FT_RELEASE, IDS_FT_ONLY_UNDEFINED, IDS_FT_MAX_LENGTH}) {
        std::string text;
        EXPECT_TRUE(tq::LoadExpandedText(id, text)) << id;
        EXPECT_EQ(text, Take(LoadExpandedString(id))) << id;
    }
    EXPECT_EQ(Take(LoadExpandedString(IDS_CAPTION_ERROR)), " TQ Dictionary - Error ");
    EXPECT_EQ(Take(LoadExpandedString(IDS_CAPTION_CONFIRM)), " TQ Dictionary - Confirmation ");
    EXPECT_EQ(Take(LoadExpandedString(IDS_CAPTION_MESSAGE)), " TQ Dictionary - Message ");
    const auto longString = Take(LoadLongString(IDL_FT_LONG));
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(longString);
    EXPECT_EQ(longString->size(), 58u + 600u);
    EXPECT_EQ(longString->substr(0, 15), "A long string, ");
}

TEST_F(Templates, MissingStringsAreReportedAndGiveZero) {
    struct Case {
        // The three loaders share one signature, so one table can drive them all.
        char* (*load)(UINT);
        UINT id;
        const char* box;
    };
    for (Case c : {Case{LoadStringCopy, IDS_FT_MISSING, "String #58999 not found !"},
                   Case{LoadStringCopy, IDS_FT_EMPTY, "String #58003 not found !"},
                   Case{LoadExpandedString, IDS_FT_MISSING, "String #58999 not found !"},
                   Case{LoadLongString, IDL_FT_MISSING, "Long String #58199 not found !"}}) {
        const auto boxes = tq::test::BoxesShownBy([&] { EXPECT_EQ(c.load(c.id), nullptr) << c.id; });
        // Must be an ASSERT, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u) << c.id;
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].caption, "Error");
    }
    // Filled beforehand to show that a failed load empties it.
    std::string text = "left over";
    const auto boxes =
        tq::test::BoxesShownBy([&] { EXPECT_FALSE(tq::LoadExpandedText(IDS_FT_MISSING, text)); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "String #58999 not found !");
    EXPECT_EQ(text, "");
}

TEST_F(Templates, BoxesWithoutTheirTextShowNothingAndAnswerZero) {
    // The answer 0 matches no button, as Yes and No have nonzero codes, so a caller can tell that
    // nothing was asked.
    const auto boxes =
        tq::test::BoxesShownBy([] { EXPECT_EQ(ShowConfirmBox(nullptr, IDS_FT_MISSING, MB_YESNO), 0); });
    ASSERT_EQ(boxes.size(), 1u) << "only the string loader's own box";
    EXPECT_EQ(boxes[0].text, "String #58999 not found !");
}

TEST_F(Templates, BeepOption) {
    // Expects the option to be on at the start; the final enable leaves it that way for tests that
    // run later in the same process.
    EXPECT_EQ(IsMessageBeepOn(), 1);
    DisableMessageBeep();
    EXPECT_EQ(IsMessageBeepOn(), 0);
    EnableMessageBeep();
    EXPECT_EQ(IsMessageBeepOn(), 1);
}

}  // namespace
