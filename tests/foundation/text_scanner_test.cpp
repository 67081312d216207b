/*
 * Checks the tokenizer and the line and word scanners against small texts. The helpers gather
 * everything a scan yields until it returns null, so that a test compares whole lists. The line
 * and word scanners share one current position, which SetTextScanPointer sets and each scan moves
 * on, so the order of calls matters; the last test covers saving and restoring it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/text_scanner.h"

namespace {

// The copy gives the scanner a writable buffer. The first call passes the text and the later ones
// pass null to go on in it.
std::vector<std::string> Tokens(std::string text, const char* delimiters) {
    std::vector<std::string> out;
    text.push_back('\0');
    for (char* t = NextTextToken(text.data(), delimiters); t; t = NextTextToken(nullptr, delimiters))
        out.push_back(t);
    return out;
}

std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> out;
    SetTextScanPointer(text);
    int length = -1;
    // A line is a pointer into the text plus a length, so the string is built from both.
    while (const char* line = ScanNextLine(&length))
        out.emplace_back(line, length);
    return out;
}

struct Word {
    std::string text;
    int endOfLine;
    bool operator==(const Word&) const = default;
};

void PrintTo(const Word& w, std::ostream* os) {
    *os << '"' << w.text << '"' << (w.endOfLine ? "+eol" : "");
}

std::vector<Word> Words(const char* text) {
    std::vector<Word> out;
    SetTextScanPointer(text);
    int length = -1, eol = -1;
    while (const char* word = ScanNextWord(&length, &eol))
        out.push_back({std::string(word, length), eol});
    return out;
}

TEST(TextScanner, Tokens) {
    using V = std::vector<std::string>;
    // After "a" a comma is still left and yields an empty token. In "a,b," below nothing is left
    // after "b", so the scan ends.
    EXPECT_EQ(Tokens("a,,", ","), (V{"a", ""}));
    EXPECT_EQ(Tokens("a,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(Tokens(",;a;;b", ",;"), (V{"a", "b"}));
    EXPECT_EQ(Tokens("", ","), V{});
    EXPECT_EQ(Tokens("abc", ""), V{"abc"});
}

TEST(TextScanner, Lines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("a\r\nb\nc"), (V{"a", "b", "c"}));
    // LF CR is not a pair: LF ends "a" and CR ends an empty line.
    EXPECT_EQ(Lines("a\n\rb"), (V{"a", "", "b"}));
    EXPECT_EQ(Lines("a\r\n"), V{"a"});
    EXPECT_EQ(ScanNextLine(nullptr), nullptr) << "the position is none after the end";
    EXPECT_EQ(GetTextScanPointer(), nullptr);
    EXPECT_EQ(SetTextScanPointer(nullptr), 0);
    EXPECT_EQ(CountTextLines("a\r\nb\r\nc"), 3);
    EXPECT_EQ(CountTextLines(""), 1);
    EXPECT_EQ(CountTextLines(nullptr), 1);
}

TEST(TextScanner, Words) {
    // A delimiter stays attached to the word before it, so the space after "Hello," is a word of
    // its own. The end of the text does not count as a line end.
    EXPECT_EQ(Words("Hello, world\r\nX"),
              (std::vector<Word>{{"Hello,", 0}, {" ", 0}, {"world", 1}, {"X", 0}}));
    EXPECT_EQ(Words("x\ny"), (std::vector<Word>{{"x", 1}, {"y", 0}}));
}

// A line end right after a delimiter still ends the line, whichever line end the text uses,
// and is passed over whole.
TEST(TextScanner, LineEndAfterADelimiterEndsTheLineForEveryLineEnd) {
    using W = std::vector<Word>;
    // A blank line shows up as an empty word with the end-of-line flag set.
    const struct {
        const char* text;
        W words;
    } cases[] = {
        {"a.\nb", W{{"a.", 1}, {"b", 0}}},
        {"a.\r\nb", W{{"a.", 1}, {"b", 0}}},
        {"a.\rb", W{{"a.", 1}, {"b", 0}}},
        {"a \n\nb", W{{"a ", 1}, {"", 1}, {"b", 0}}},
        {"a \r\n\r\nb", W{{"a ", 1}, {"", 1}, {"b", 0}}},
        {"one,\ntwo;\r\nthree", W{{"one,", 1}, {"two;", 1}, {"three", 0}}},
        {"end.\n", W{{"end.", 1}}},
        {"a.b", W{{"a.", 0}, {"b", 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words(c.text), c.words) << c.text;
}

TEST(TextScanner, CountingLinesKeepsTheCallersPositionAndTheStackRestoresIt) {
    const char* text = "one two";
    SetTextScanPointer(text);
    int length = 0, eol = 0;
    ScanNextWord(&length, &eol);
    const char* here = GetTextScanPointer();
    EXPECT_EQ(CountTextLines("x\ny"), 2);
    EXPECT_EQ(GetTextScanPointer(), here);
    PushTextScanPointer();
    SetTextScanPointer("other");
    PopTextScanPointer();
    EXPECT_EQ(GetTextScanPointer(), here);
    PopTextScanPointer();  // empty stack: nothing happens
    EXPECT_EQ(GetTextScanPointer(), here);
    // The stack holds 16 positions.
    for (int i = 0; i < 17; ++i)
        PushTextScanPointer();  // the 17th is dropped
    for (int i = 0; i < 16; ++i)
        PopTextScanPointer();
    EXPECT_EQ(GetTextScanPointer(), here);
}

}  // namespace
