#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text_scanner.h"

namespace {

std::vector<std::string> Tokens(std::string text, const char* delimiters) {
    std::vector<std::string> out;
    text.push_back('\0');
    for (char* t = NextTextToken(text.data(), delimiters); t; t = NextTextToken(nullptr, delimiters)) out.push_back(t);
    return out;
}

std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> out;
    SetTextScanPointer(text);
    int length = -1;
    while (const char* line = ScanNextLine(&length)) out.emplace_back(line, length);
    return out;
}

struct Word {
    std::string text;
    int endOfLine;
    bool operator==(const Word&) const = default;
};

std::vector<Word> Words(const char* text) {
    std::vector<Word> out;
    SetTextScanPointer(text);
    int length = -1, eol = -1;
    while (const char* word = ScanNextWord(&length, &eol)) out.push_back({std::string(word, length), eol});
    return out;
}

TEST(TextScanner, Tokens) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens("a,,", ","), (V{"a", ""}));
    EXPECT_EQ(Tokens("a,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(Tokens(",;a;;b", ",;"), (V{"a", "b"}));
    EXPECT_EQ(Tokens("", ","), V{});
    EXPECT_EQ(Tokens("abc", ""), V{"abc"});
}

TEST(TextScanner, Lines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines("a\r\nb\nc"), (V{"a", "b", "c"}));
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
    EXPECT_EQ(Words("Hello, world\r\nX"),
              (std::vector<Word>{{"Hello,", 0}, {" ", 0}, {"world", 1}, {"X", 0}}));
    EXPECT_EQ(Words("a.\nb"), (std::vector<Word>{{"a.", 0}, {"b", 0}})) << "LF after a delimiter is passed over";
    EXPECT_EQ(Words("x\ny"), (std::vector<Word>{{"x", 1}, {"y", 0}}));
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
    for (int i = 0; i < 17; ++i) PushTextScanPointer();  // the 17th is dropped
    for (int i = 0; i < 16; ++i) PopTextScanPointer();
    EXPECT_EQ(GetTextScanPointer(), here);
}

}  // namespace
