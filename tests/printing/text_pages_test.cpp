// Character pages: boxes merged from the OEM box characters, text placed and wrapped on the
// grid, and whole reports written as text files of 65 lines and a form feed per A4 page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/report_tables.h"
#include "printing/text_pages.h"
#include "tests/printing/report_file_support.h"

namespace tq::test {
namespace {

// Checks character-page drawing at two levels. The grid tests build a small TextPageGrid with
// Grid, call one drawing function on it and compare what Rows cuts out of its cells, so position,
// merging and clipping show as plain strings. The TextPageReportTest cases go through the report
// calls instead: open, start a section, add paragraphs or tables, close, and only then read the
// output back. Box characters are written as OEM byte values, and the grid's single cells string
// holds the rows one after another, row r starting at r * columns.
std::vector<std::string> Rows(const TextPageGrid& g) {
    std::vector<std::string> rows;
    for (int r = 0; r < g.rows; ++r)
        rows.push_back(g.cells.substr(static_cast<size_t>(r * g.columns), static_cast<size_t>(g.columns)));
    return rows;
}

// ClearTextPage gives the grid its size before a style is selected. Style 16, the default, draws
// single lines.
TextPageGrid Grid(int columns, int rows, int style = 16) {
    TextPageGrid g;
    ClearTextPage(g, columns, rows);
    SelectBoxCharacterSet(g, style);
    return g;
}

// Styles 16 and 128 give the same single lines, 32 double lines and 64 plain ASCII. 48 is 16 + 32,
// and such a combination draws blanks just as 0 does.
TEST(TextPageGrid, EachStyleDrawsItsBoxCharacters) {
    const struct {
        int style;
        std::vector<std::string> box;
    } cases[] = {
        {16, {"\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"}},
        {128, {"\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"}},
        {32, {"\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"}},
        {64, {"+-+", "| |", "+-+"}},
        {0, {"   ", "   ", "   "}},
        {48, {"   ", "   ", "   "}},
    };
    for (const auto& c : cases) {
        TextPageGrid g = Grid(3, 3, c.style);
        // 15 draws the four sides, and a 3 by 3 box leaves one free cell in its middle.
        DrawTextPageBorders(g, 15, 0, 0, 3, 3);
        EXPECT_EQ(Rows(g), c.box) << c.style;
    }
}

TEST(TextPageGrid, SharedEdgesBecomeTeesAndCrosses) {
    const struct {
        int style;
        std::vector<std::string> boxes;
    } cases[] = {
        {16,
         {"\xDA\xC4\xC2\xC4\xBF", "\xB3 \xB3 \xB3", "\xC3\xC4\xC5\xC4\xB4", "\xB3 \xB3 \xB3",
          "\xC0\xC4\xC1\xC4\xD9"}},
        {32,
         {"\xC9\xCD\xCB\xCD\xBB", "\xBA \xBA \xBA", "\xCC\xCD\xCE\xCD\xB9", "\xBA \xBA \xBA",
          "\xC8\xCD\xCA\xCD\xBC"}},
        {64, {"+-+-+", "| | |", "+-+-+", "| | |", "+-+-+"}},
    };
    for (const auto& c : cases) {
        TextPageGrid g = Grid(5, 5, c.style);
        // The boxes are 3 wide and start 2 apart, so they overlap in column 2 and row 2. The cell
        // at 2, 0 gets a right corner and then a left one, which must merge into a tee; the cell
        // at 2, 2 gets four different corners and becomes a cross. The first pair spells out its
        // type so that the bare braces after it can take the same one.
        for (const auto& [column, row] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
            DrawTextPageBorders(g, 31, column, row, 3, 3);
        EXPECT_EQ(Rows(g), c.boxes) << c.style;
    }
}

// 13 is 15 without 2, the right side. The left corners come out as crosses rather than corners,
// and the right ends stay plain line characters because no vertical side meets them.
TEST(TextPageGrid, SidesDrawnAloneCrossAtTheirCorners) {
    TextPageGrid g = Grid(4, 3);
    DrawTextPageBorders(g, 13, 0, 0, 4, 3);  // left, top, bottom
    EXPECT_EQ(Rows(g), (std::vector<std::string>{"\xC5\xC4\xC4\xC4", "\xB3   ", "\xC5\xC4\xC4\xC4"}));
    // Lines and boxes stop at the grid's edge.
    TextPageGrid small = Grid(2, 2);
    // The expected second row is blank: a 5 by 5 box at 1, 1 does not fit, and even its corner
    // cell inside the grid stays empty. The line of 9 is shortened to the 2 columns there are.
    DrawTextPageBorders(small, 15, 1, 1, 5, 5);
    DrawTextPageHorizontalLine(small, 0, 0, 9);
    EXPECT_EQ(Rows(small), (std::vector<std::string>{"\xC4\xC4", "  "}));
}

// The anchor is the start for alignment 0 and the middle for 1: "abcd" at 5 starts at 5 - 4 / 2 =
// 3. For 2 the text starts at anchor - 1 - length, so "abc" at 9 starts at 5. "abcdef" at 1 would
// start at -6 and is moved to column 0 with its full text kept.
TEST(TextPageGrid, TextIsPlacedByItsAnchorAndCutAtTheEdge) {
    const struct {
        int column;
        const char* text;
        int alignment;
        const char* row;
    } cases[] = {
        {2, "abc", 0, "  abc     "},
        {5, "abcd", 1, "   abcd   "},
        {9, "abc", 2, "     abc  "},  // ends two columns left of the anchor
        {8, "abcdef", 0, "        ab"},
        {1, "abcdef", 2, "abcdef    "},
        {0, "\xE9t\xE9", 0, "\x82t\x82       "},  // OEM 850
        {0, "a\fb\x01\tc", 0, "a b  c    "},      // no control character reaches the file
    };
    for (const auto& c : cases) {
        TextPageGrid g = Grid(10, 1);
        // The length -1 takes the text up to its terminator.
        PutTextOnTextPage(g, c.column, 0, c.text, -1, c.alignment, RUN_LITERAL);
        EXPECT_EQ(Rows(g)[0], c.row) << c.text;
    }
}

TEST(TextPageGrid, WrappedTextLeavesTheLastColumnFree) {
    TextPageGrid g = Grid(10, 5);
    // From column 1, with the last of 10 columns kept free, 8 characters fit on a row. "three"
    // moves down whole, while the 13 letters fit no row and are split 8 and 5. The result counts
    // the rows added below the first, so 4 used rows give 3.
    const int added = PutWrappedTextOnTextPage(g, 1, 0, "one two three abcdefghijklm", -1);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(Rows(g), (std::vector<std::string>{" one two  ", " three    ", " abcdefgh ", " ijklm    ",
                                                 "          "}));
    for (const std::string& row : Rows(g))
        EXPECT_EQ(row.back(), ' ');
}

TEST(TextPageGrid, ATablesBoxesShareTheirEdges) {
    ReportTable t{};
    t.kind = BLOCK_TABLE;
    t.borderFlags = 31;
    t.lineHeight = 240;
    t.borderWidths[2] = t.borderWidths[3] = 240;
    // The boxes come out as wide as the display width plus a blank on either side: 10 + 2 = 12 and
    // 6 + 2 = 8. With three vertical lines that makes 23 of the 24 columns.
    t.columns = {{"Name", 10, 1440, 0, 1, 1}, {"Code", 6, 864, 0, 1, 1}};
    t.rows = {{"Customer", "CUST"}, {"Order line", "ORDLINE"}};
    TextPageGrid g = Grid(24, 8);
    // Positions count 240 to a grid row. Three lines, the heading and two data rows make 6 rows,
    // so a table started at 0 ends at 1440.
    EXPECT_EQ(PutTableOnTextPage(&t, g, 0), 6 * 240);  // the row below the boxes
    const std::string h1(12, '\xC4'), h2(8, '\xC4');
    EXPECT_EQ(Rows(g), (std::vector<std::string>{
                           "\xDA" + h1 + "\xC2" + h2 + "\xBF ",
                           "\xB3 Name       \xB3 Code   \xB3 ",
                           "\xC3" + h1 + "\xC5" + h2 + "\xB4 ",
                           "\xB3 Customer   \xB3 CUST   \xB3 ",
                           "\xB3 Order line \xB3 ORDLIN \xB3 ",  // cut to the display width
                           "\xC0" + h1 + "\xC1" + h2 + "\xD9 ",
                           std::string(24, ' '),
                           std::string(24, ' '),
                       }));
    // A block of another kind draws no table and hands back the position it was given.
    ReportParagraph notATable{};
    EXPECT_EQ(PutTableOnTextPage(&notATable, g, 480), 480);
}

class TextPageReportTest : public ReportFileTest {};

TEST_F(TextPageReportTest, AnA4PageIs65LinesOf74ColumnsAndAFormFeed) {
    ASSERT_TRUE(Open(2));
    StartReportSection(1);
    Paragraph("Boxed", 0, 31);
    // Here 1 means right-aligned, unlike PutTextOnTextPage, where 1 centres and 2 aligns right.
    Paragraph("Right", 0, 0, 1);
    Paragraph("p%PAGE%|");
    // The same text twice shows the difference a run flag makes: a normal run expands %PAGE% to 1,
    // a RUN_LITERAL run keeps it as typed.
    Paragraph("p%PAGE%|", RUN_LITERAL);
    ASSERT_TRUE(Close());
    const auto lines = Lines(Output());
    // 65 page lines plus the form feed, which stands alone as the last entry.
    ASSERT_EQ(lines.size(), 66u) << Output();
    EXPECT_EQ(lines[65], "\f");
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 74u) << line;
    // The body starts below the header's three rows and the gap of two.
    EXPECT_EQ(lines[5], "\xDA" + std::string(72, '\xC4') + "\xBF");
    EXPECT_EQ(lines[6], "\xB3 Boxed" + std::string(66, ' ') + "\xB3");
    EXPECT_EQ(lines[7], "\xC0" + std::string(72, '\xC4') + "\xD9");
    // 68 blanks and 5 letters end at 73 of 74 columns. Lines are compared without trailing blanks,
    // so an empty row is an empty string.
    EXPECT_EQ(lines[8], std::string(68, ' ') + "Right");  // ends in the last column but one
    EXPECT_EQ(lines[9], "p1|");
    EXPECT_EQ(lines[10], "p%PAGE%|");
    EXPECT_EQ(lines[11], "");
}

TEST_F(TextPageReportTest, WrappedRunsAreNotExpandedAndNeverReachTheLastColumn) {
    ASSERT_TRUE(Open(2));
    StartReportSection(1);
    std::string text = "%PAGE% ";
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + " ";
    text += std::string(100, 'x');
    Paragraph(text.c_str(), RUN_WRAP);
    ASSERT_TRUE(Close());
    const auto lines = Lines(Output());
    EXPECT_EQ(lines[5].substr(0, 7), "%PAGE% ");
    std::string all;
    // Starts at 5 to pass over the header rows and the gap, and stops before the form feed at 65.
    // The rows are joined without a separator.
    for (size_t i = 5; i < 65; ++i) {
        EXPECT_LT(lines[i].size(), 74u) << lines[i];
        all += lines[i];
    }
    EXPECT_NE(all.find("word39"), std::string::npos);
    EXPECT_NE(all.find(std::string(73, 'x')), std::string::npos);  // the long word broken at column 73
}

TEST_F(TextPageReportTest, PagesOutsideTheRangeWriteNothing) {
    ASSERT_TRUE(Open(2));
    // The range is set before the first section starts, so page 1 is already outside it. Each
    // section here begins a new page, and 66 lines in the output mean that just one page was
    // written.
    ReportOpts().allPages = 0;
    ReportOpts().fromPage = 2;
    StartReportSection(1);
    Paragraph("first");
    StartReportSection(1);
    Paragraph("second");
    ASSERT_TRUE(Close());
    const std::string out = Output();
    EXPECT_EQ(Lines(out).size(), 66u);
    EXPECT_EQ(out.find("first"), std::string::npos);
    EXPECT_NE(out.find("second"), std::string::npos);
}

TEST_F(TextPageReportTest, ASmallReportMatchesItsGoldenFile) {
    ASSERT_TRUE(Open(2));
    StartReportSection(1);
    // The doubled backslashes pass a backslash and a t to the header, not a tab character; the
    // paragraph further down uses real tabs.
    SetPageHeader("\\tGolden report\\tPage %PAGE%");
    SetPageFooter("Caf\xE9 au lait");
    Paragraph("A boxed paragraph\r\nof two lines", 0, 31);
    Paragraph("Double", 0, 31, 2);
    ReportParagraph tabs{};
    InitParagraph(&tabs);
    SetParagraphTabs(&tabs, {2880, 0, 7200, 2, -1});
    BeginParagraph(&tabs);
    AddReportText("Name\tCode\tSize\r\nCustomer\tCUST\t12", 0, -1);
    EndParagraph();
    ReportTable table{};
    InitReportTable(&table);
    // Columns are added before BeginReportTable and rows after it.
    AddReportTableColumn(&table, "Entity", 20, 2880, 1, 1);
    AddReportTableColumn(&table, "Code", 8, 1440, 1, 1);
    BeginReportTable(&table);
    AddReportTableRow({"Customer", "CUST"});
    AddReportTableRow({"Order", "ORD"});
    EndReportTable();
    ASSERT_TRUE(Close());
    const std::string expected = ReadFile(std::string(TQ_PRINTING_TEST_DATA) + "/text_report.txt");
    EXPECT_EQ(Output(), expected);
    // The golden file is read and compared before it is rewritten, so a run that changes it still
    // reports the difference, and the next run compares with the new text.
    if (getenv("TQ_WRITE_GOLDEN"))
        WriteFile(std::string(TQ_PRINTING_TEST_DATA) + "/text_report.txt", Output());
}

}  // namespace
}  // namespace tq::test
