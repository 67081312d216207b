// The table of contents: headings numbered by level as recorded, and the contents page of a
// character-page report with each heading's page at the right tab stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/template_variables.h"
#include "tests/printing/report_file_support.h"

namespace tq::test {
namespace {

class ReportContentsTest : public ReportFileTest {};

TEST_F(ReportContentsTest, HeadingsAreNumberedByTheirLevel) {
    ASSERT_TRUE(Open(2));
    // The order of the rows matters, because a number depends on the headings before it: the
    // second level-2 heading becomes B. The indent is 576 twips per level, so level 4 gives 2304.
    const struct {
        int level;
        const char* number;
        LONG indent;
    } cases[] = {
        {1, "I. ", 576},  {2, "A. ", 1152}, {2, "B. ", 1152},
        {3, "1. ", 1728}, {1, "II. ", 576}, {4, "a. ", 2304},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(AddContentsEntry("Heading", c.level));
    const std::vector<TocEntry>& entries = *ContentsEntries();
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t i = 0; i < entries.size(); ++i) {
        LONG indent = 0;
        EXPECT_EQ(FormatContentsNumber(entries[i], &indent), cases[i].number) << i;
        EXPECT_EQ(indent, cases[i].indent) << i;
    }
    // The last heading sits under a level-1 heading with no level 2 or 3 between.
    EXPECT_EQ(std::vector<int>(entries[5].levels, entries[5].levels + 4), (std::vector<int>{2, 0, 0, 1}));
}

TEST(RomanNumbers, TensRepeatTheirX) {
    // Only 4 and 9 are written subtractively; 40 is four X. Zero and negative numbers give an
    // empty text and still count as success.
    const struct {
        int number;
        const char* text;
    } cases[] = {{1, "I. "},   {4, "IV. "},    {9, "IX. "}, {10, "X. "}, {14, "XIV. "},
                 {20, "XX. "}, {40, "XXXX. "}, {0, ""},     {-3, ""}};
    for (const auto& c : cases) {
        // Starting from "old" proves that the text is replaced rather than appended to, also where
        // the result is empty.
        std::string text = "old";
        EXPECT_EQ(FormatRomanNumber(&text, c.number), 1);
        EXPECT_EQ(text, c.text) << c.number;
    }
    EXPECT_EQ(FormatRomanNumber(nullptr, 1), 0);
}

TEST_F(ReportContentsTest, TitlesAreExpandedAndCutAndOtherLevelsRecordNothing) {
    EXPECT_FALSE(AddContentsEntry("no report", 1));
    ASSERT_TRUE(Open(2));
    // The variable is set before the heading is recorded, since the stored title already holds its
    // value.
    SetVariable("RPTITEM", VAR_TEXT, "Customers");
    ASSERT_TRUE(AddContentsEntry("Entity %RPTITEM%", 1));
    const std::string longTitle(200, 't');
    ASSERT_TRUE(AddContentsEntry(longTitle.c_str(), 2));
    // Levels outside 1 to 4 report success but add no entry, so the list still has two.
    for (const int level : {0, 5, -1})
        EXPECT_TRUE(AddContentsEntry("ignored", level)) << level;
    const std::vector<TocEntry>& entries = *ContentsEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].title, "Entity Customers");
    EXPECT_EQ(std::string(entries[1].title), longTitle.substr(0, 132));
    ASSERT_TRUE(Close());
    EXPECT_EQ(ContentsEntries(), nullptr);
}

TEST_F(ReportContentsTest, TheContentsPageShowsEachHeadingsPage) {
    ASSERT_TRUE(Open(2));
    StartReportSection(1);
    AddContentsEntry("Introduction", 1);
    Paragraph("page one");
    StartReportSection(1);
    Paragraph("page two");
    StartReportSection(1);
    AddContentsEntry("Model", 2);
    Paragraph("page three");
    ASSERT_TRUE(WriteContentsPage());
    ASSERT_TRUE(Close());
    const auto lines = Lines(Output());
    // Three section pages and the contents page at 66 lines each; the contents therefore begin at
    // line index 198.
    ASSERT_EQ(lines.size(), 4 * 66u);
    const std::vector<std::string> contents(lines.begin() + 3 * 66, lines.end());
    const auto find = [&](const std::string& part) {
        for (const std::string& line : contents)
            if (line.find(part) != std::string::npos)
                return line;
        return std::string();
    };
    // OEM 850 for the accent.
    EXPECT_NE(find("Table des mati\x8Ares"), "");
    const std::string intro = find("I. Introduction");
    ASSERT_NE(intro, "");
    // A column is 144 twips wide, so the indent of 576 gives column 4, and 1152 gives column 8 for
    // the level-2 heading.
    EXPECT_EQ(intro.find("I. Introduction"), 4u);
    EXPECT_EQ(intro.back(), '1');
    EXPECT_EQ(intro.size(), (10716u - 576) / 144 - 1);  // the right stop, less the column it ends left of
    const std::string model = find("A. Model");
    EXPECT_EQ(model.find("A. Model"), 8u);
    EXPECT_EQ(model.back(), '3');
    // Equal lengths mean the page numbers end in the same column, whatever the indent of the
    // heading.
    EXPECT_EQ(model.size(), intro.size());
}

}  // namespace
}  // namespace tq::test
