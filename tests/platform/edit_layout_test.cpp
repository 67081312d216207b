// The line layout of an edit: a change lays out again only what it touched, and what it
// lays out matches a layout of the whole text from scratch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/controls/edit_layout.h"

namespace tq::test {
namespace {

using controls::EditLines;
using controls::EditMeasure;
using controls::FontMetrics;

// Every character four pixels wide: a 40-pixel field holds ten.
FontMetrics Fixed() {
    FontMetrics fm;
    for (int& w : fm.widths)
        w = 4;
    return fm;
}

std::vector<size_t> Starts(const EditLines& lines) {
    std::vector<size_t> out;
    for (size_t i = 0; i < lines.Count(); ++i)
        out.push_back(lines[i]);
    return out;
}

std::vector<size_t> FromScratch(const WipedText& text, const EditMeasure& m, int width) {
    EditLines lines;
    lines.ChangedAll();
    lines.Ensure(text, true, width, m);
    return Starts(lines);
}

TEST(EditLayoutTest, AppendingALineLooksAtThatLineAloneHoweverLongTheText) {
    const FontMetrics fm = Fixed();
    const EditMeasure m{&fm, 0, 0};
    for (int width : {0, 40}) {
        EditLines lines;
        WipedText text;
        lines.ChangedAll();
        lines.Ensure(text, true, width, m);
        for (int i = 0; i < 2000; ++i) {
            const std::string line =
                (i == 0 ? "" : "\r\n") + std::string("Table T_") + std::to_string(i) + " changed its label";
            const size_t at = text.size();
            text.append(line);
            const size_t before = lines.Measured();
            lines.Changed(text, at);
            lines.Ensure(text, true, width, m);
            // The new line's characters, never the lines before it.
            ASSERT_LE(lines.Measured() - before, line.size()) << "line " << i << ", width " << width;
        }
        EXPECT_EQ(Starts(lines), FromScratch(text, m, width)) << "width " << width;
    }
}

TEST(EditLayoutTest, ChangesLayOutAsTheWholeTextWould) {
    const FontMetrics fm = Fixed();
    const EditMeasure m{&fm, 0, 0};
    struct Case {
        const char* name;
        std::string text;
        size_t at, removed;
        std::string inserted;
    };
    const Case cases[] = {
        // A break typed into a wrapped line: the wrap the line had must go.
        {"break into a wrapped line", "aaaaaaa bbbbb", 9, 0, "\r\n"},
        {"break into a long wrapped text", "aa bbbbbbb ccccccccc dd", 4, 0, "\r\n"},
        {"break at the end of a wrapped line", "aa bbbbbbb ccccccccc dd", 23, 0, "\r\nx y"},
        {"text after the end, no break", "aa bbbbbbb", 10, 0, " cccccc dddd"},
        {"a break removed", "aaaa\r\nbbbb cccc dddd eeee", 4, 2, ""},
        {"a line replaced in the middle", "one\r\ntwo two two two\r\nthree", 5, 15, "2\r\n22 22 22 22 22 22"},
        {"everything removed", "aaaa\r\nbbbb", 0, 10, ""},
    };
    for (const Case& c : cases) {
        EditLines lines;
        WipedText text(c.text.begin(), c.text.end());
        lines.ChangedAll();
        lines.Ensure(text, true, 40, m);
        text.replace(c.at, c.removed, c.inserted);
        lines.Changed(text, c.at);
        lines.Ensure(text, true, 40, m);
        EXPECT_EQ(Starts(lines), FromScratch(text, m, 40)) << c.name;
    }
}

}  // namespace
}  // namespace tq::test
