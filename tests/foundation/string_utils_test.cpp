/*
 * Checks the C-style string helpers call by call: in-place edits, bounded copies, comparisons, hex
 * and number conversion, and texts kept in memory blocks. Small tables of cases run the helpers
 * that share a signature through one loop, and null is tried next to ordinary input. Some checks
 * run in sequence on one buffer, so the result of one call is the input of the next and their
 * order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"

namespace {

// Applies an in-place transformation to a copy of `text`.
std::string Apply(LPSTR (*f)(LPSTR), std::string text) {
    // Makes the terminator one of the string's own characters, so f may overwrite it. Reading back
    // through c_str() stops at the terminator f leaves, which drops the old characters behind a
    // shortened text.
    text.push_back('\0');
    f(text.data());
    return std::string(text.c_str());
}

TEST(StringUtils, InPlaceTransformations) {
    struct Case {
        const char* what;
        LPSTR (*f)(LPSTR);
        std::string in, out;
    };
    const Case cases[] = {
        {"trim left", TrimLeft, " \t\r\nab c ", "ab c "},
        {"trim right", TrimRight, " ab c \r\n\t", " ab c"},
        {"trim both", TrimBlanks, "  ab  ", "ab"},
        {"trim all blank", TrimBlanks, " \t ", ""},
        {"normalise", NormalizeBlanks, "  a\tb\r\n  c  ", "a b c"},
        {"fold accents", FoldAccents, "\xC9\xE8\xE7\xC6\xD8\xDF\xFF\xFE\xBF", "Eec___y_\xBF"},
        {"upper folded", UpperCaseFolded,
         "\xC9\xE8"
         "e\xD8z",
         "EEE_Z"},
        {"lower", LowerCaseText, "AB\xC9", "ab\xE9"},
        {"unquote double", UnquoteText, "\" x \"", "x"},
        {"unquote single", UnquoteText, "'abc'", "abc"},
        {"unquote mismatched", UnquoteText, " 'abc\"", "'abc\""},
        {"unquote lone quote", UnquoteText, "'", "'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(c.f, c.in), c.out) << c.what;
    for (auto f :
         {TrimLeft, TrimRight, TrimBlanks, NormalizeBlanks, FoldAccents, UpperCaseFolded, UnquoteText})
        EXPECT_EQ(f(nullptr), nullptr);
}

TEST(StringUtils, NumericAndYesTexts) {
    struct Case {
        const char* text;
        int numeric;
    };
    for (Case c : {Case{"-42", 1}, Case{" 7 ", 1}, Case{"+0", 1}, Case{"3.5", 0}, Case{"1,0", 0},
                   Case{"+", 0}, Case{"", 0}, Case{"- 4", 0}, Case{"12a", 0}}) {
        std::string s = c.text;
        EXPECT_EQ(IsNumericText(s.data()), c.numeric) << '"' << c.text << '"';
    }
    EXPECT_EQ(IsNumericText(nullptr), 0);
    // IsYesText works on the text itself, so it needs a writable array: yEs is left as YES even
    // though the caller just asked a question.
    char yes[] = "yEs";
    EXPECT_EQ(IsYesText(yes), 1);
    EXPECT_STREQ(yes, "YES") << "left upper-cased";
    char no[] = "yes!";
    EXPECT_EQ(IsYesText(no), 0);
    EXPECT_EQ(IsYesText(nullptr), 0);
}

TEST(StringUtils, CopiesRespectTheirLimits) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // The limit counts characters without the terminator: with 4, the letters abcd go to 0 to 3
    // and the null byte to 4, while the # at 5 stays. A buffer needs one byte more than the limit.
    EXPECT_EQ(CopyStringN(buf, "abcdef", 4), 4);
    EXPECT_EQ(std::string(buf, 6), std::string("abcd\0#", 6)) << "cut and terminated";
    EXPECT_EQ(CopyStringN(buf, "ab", 4), 2);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(CopyStringN(nullptr, "ab", 4), 4);
    EXPECT_EQ(CopyStringMax(nullptr, "ab", 4), 0);
    std::strcpy(buf, "ab");
    AppendStringN(buf, "cdef", 2);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    std::strcpy(buf, "ab");
    // The limit covers what is appended and not the total, so the two characters already there do
    // not use it up.
    AppendStringN(buf, "c", 2);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(CopyStringSafe(buf, nullptr), buf);
    EXPECT_STREQ(AppendStringSafe(buf, "d"), "abcd");
    EXPECT_EQ(StringLength(nullptr), 0);

    char text[16] = "abcdef";
    EXPECT_STREQ(CutText(text, 3), "abc");
    // The joined text 12abc is cut to 4 characters, giving 12ab. The next call adds nothing and
    // cuts that to 12.
    EXPECT_STREQ(PrependTextCut(text, "12", 4), "12ab");
    EXPECT_STREQ(PrependTextCut(text, "", 2), "12");
    // A start of -1 pads from the end of the text; other starts overwrite from that index, so
    // 12... with start 1 and total 3 becomes 1--.
    EXPECT_STREQ(PadText(text, '.', -1, 5), "12...");
    EXPECT_STREQ(PadText(text, '-', 1, 3), "1--");
    EXPECT_STREQ(PadText(text, '-', 2, 2), "1-") << "terminates at the larger of start and total";
    EXPECT_STREQ(ReplaceChars(text, "-1", '_'), "__");
}

TEST(StringUtils, Comparisons) {
    EXPECT_LT(CompareStrings("a", "b"), 0);
    EXPECT_GT(CompareStrings("\xE9", "e"), 0) << "bytes compare unsigned";
    EXPECT_EQ(CompareStrings(nullptr, "a"), -1);
    EXPECT_EQ(CompareStringN("abcX", "abcY", 3), 0);
    EXPECT_EQ(CompareStringsNoCase("Hello", "hELLO"), 0);
    EXPECT_NE(CompareStringsNoCase("\xC9", "\xE9"), 0) << "only A-Z fold";
    EXPECT_EQ(CompareStringNoCaseN("ABx", "aby", 2), 0);
    EXPECT_EQ(CompareStringNoCaseN(nullptr, "a", 2), -1);

    struct Case {
        const char *a, *b;
        int caseSensitive, equal;
    };
    // Null equals null and a text of blanks, and a lone 0x1A byte equals an empty text, but null
    // does not equal abc.
    for (Case c : {Case{nullptr, "   ", 0, 1}, Case{nullptr, nullptr, 1, 1}, Case{"\x1a", "", 1, 1},
                   Case{"abc", "ABC", 0, 1}, Case{"abc", "ABC", 1, 0}, Case{"abc", nullptr, 0, 0},
                   Case{"abc", "abd", 0, 0}}) {
        EXPECT_EQ(TextsEqual(c.a, c.b, c.caseSensitive), c.equal)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null") << " case " << c.caseSensitive;
    }
    HGLOBAL a = CopyTextToGlobalHandle("Name");
    HGLOBAL b = CopyTextToGlobalHandle("NAME");
    EXPECT_EQ(GlobalTextsEqual(a, b, 0), 1);
    EXPECT_EQ(GlobalTextsEqual(a, b, 1), 0);
    EXPECT_EQ(GlobalTextsEqual(nullptr, nullptr, 1), 1);
    FreeGlobalHandle(a);
    FreeGlobalHandle(b);
}

TEST(StringUtils, HexAndNumbers) {
    const BYTE bytes[] = {0x00, 0x7F, 0x80, 0xFF};
    char hex[9];
    EXPECT_EQ(BytesToHex(hex, bytes, 4), 8);
    EXPECT_STREQ(hex, "007f80ff");
    BYTE back[4] = {};
    EXPECT_EQ(HexToBytes(back, "007F80ff", 8), 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    EXPECT_EQ(HexToBytes(back, "ab", 8), 1) << "never reads past the text";
    EXPECT_EQ(BytesToHex(nullptr, bytes, 4), 0);
    char number[16];
    EXPECT_STREQ(LongToText(-2147483647 - 1, number), "-2147483648");

    char key[4], value[8];
    // Both buffers keep room for a terminator: value has 8 bytes, so 7 characters of the text
    // remain.
    EXPECT_EQ(SplitKeyValue(key, value, "  ab = some value ", sizeof key, sizeof value), 1);
    EXPECT_STREQ(key, "ab");
    EXPECT_STREQ(value, "some va") << "cut to its buffer";
    EXPECT_EQ(SplitKeyValue(key, value, "no equals", sizeof key, sizeof value), 0);
}

TEST(StringUtils, TextsInMemoryGrowAsNeeded) {
    char* block = AppendToText(nullptr, "first", 0);
    ASSERT_NE(block, nullptr);
    // The block may move as it grows, so the returned pointer replaces the old one each time.
    for (int i = 0; i < 200; ++i)
        block = AppendToText(block, "line", 1);
    const std::string expected = "first" + [] {
        std::string s;
        for (int i = 0; i < 200; ++i)
            s += "\r\nline";
        return s;
    }();
    EXPECT_EQ(std::string(block), expected);
    char onStack[4] = "x";
    EXPECT_EQ(AppendToText(onStack, "yyyyyyyy", 0), onStack) << "no block of ours: left alone";
    EXPECT_STREQ(onStack, "x");
    FreeBlock(block);

    HGLOBAL h = AppendToGlobalText(nullptr, "a", 0);
    h = AppendToGlobalText(h, "b", 1);
    HGLOBAL copy = DuplicateGlobalText(h);
    // Freed before the copy is read, which shows that the duplicate has memory of its own.
    FreeGlobalHandle(h);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(copy)), "a\r\nb");
    GlobalUnlock(copy);
    FreeGlobalHandle(copy);

    char* locked = CopyTextToGlobal("copy");
    EXPECT_STREQ(locked, "copy");
    EXPECT_NE(GetBlockHandle(locked), nullptr);
    FreeBlock(locked);
    EXPECT_EQ(CopyTextToGlobal(nullptr), nullptr);
    EXPECT_EQ(CopyTextToGlobalHandle(nullptr), nullptr);
}

}  // namespace
