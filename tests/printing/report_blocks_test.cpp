// Tables and pictures in a report: the stretching of columns, rows over a page break, the
// scaling of pictures into their box, and what the printer draws of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pictures.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "printing/graphics_pages.h"
#include "printing/report_layout.h"
#include "printing/report_pictures.h"
#include "printing/report_tables.h"
#include "tests/printing/print_support.h"

namespace tq::test {
namespace {

// A picture of a filled rectangle, width x height twips at its natural size.
HGLOBAL MakePicture(LONG widthTwips, LONG heightTwips) {
    HDC dc = CreateMetaFile(nullptr);
    Rectangle(dc, 0, 0, 100, 100);
    HMETAFILE metafile = CloseMetaFile(dc);
    // Hundredths of a millimetre.
    return NewPictureRecord(static_cast<LONG>(widthTwips * 2540.0 / 1440 + 0.5),
                            static_cast<LONG>(heightTwips * 2540.0 / 1440 + 0.5), metafile);
}

class ReportBlocksTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_EQ(ApplyReportDefaults(), 1);
        Report().currentY = ReportPage().bodyTop;
        Report().pageStart = 1;
    }
    static std::vector<LONG> Widths(const ReportTable& t) {
        std::vector<LONG> out;
        for (const ReportColumn& c : t.columns)
            out.push_back(c.width);
        return out;
    }
    static std::vector<LONG> Offsets(const ReportTable& t) {
        std::vector<LONG> out;
        for (const ReportColumn& c : t.columns)
            out.push_back(c.offset);
        return out;
    }
};

TEST_F(ReportBlocksTest, ColumnsShareTheFreeWidthInProportion) {
    const struct {
        int kind;
        int first, count;
        bool ok;
        std::vector<LONG> widths, offsets;
    } cases[] = {
        // Shares 1140 each; free 7296 over 3420: 2133 for the first two, the rest to the last.
        {1, 0, 3, true, {3133, 3133, 4030}, {0, 3133, 6266}},
        {1, 0, 0, true, {8296, 1000, 1000}, {0, 8296, 9296}},  // a count below 1 is one column
        {1, 1, 9, true, {1000, 4200, 5096}, {0, 1000, 5200}},  // cut at the last column
        // Text pages: borders of two cells, the later columns give up one cell each, and
        // every share is cut to whole cells.
        {2, 0, 3, true, {2296, 2296, 4600}, {0, 2296, 4592}},
        {1, -1, 3, false, {1000, 1000, 1000}, {0, 0, 0}},
        {1, 3, 1, false, {1000, 1000, 1000}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SetReportOutputKind(c.kind);
        ReportTable t{};
        ASSERT_TRUE(InitReportTable(&t));
        for (const char* title : {"Name", "Code", "Comment"})
            ASSERT_TRUE(AddReportTableColumn(&t, title, 20, 1000, 1, 1));
        EXPECT_EQ(StretchTableColumns(&t, c.first, c.count), c.ok) << c.kind << " " << c.first;
        EXPECT_EQ(Widths(t), c.widths) << c.kind << " " << c.first << " " << c.count;
        EXPECT_EQ(Offsets(t), c.offsets) << c.kind << " " << c.first << " " << c.count;
    }
}

TEST_F(ReportBlocksTest, AColumnIsNeverNarrowerThanARow) {
    ReportTable t{};
    InitReportTable(&t);
    AddReportTableColumn(&t, std::string(40, 't').c_str(), 5, 10, 0, 0);
    EXPECT_EQ(t.columns[0].title, std::string(30, 't'));
    AddReportTableColumn(&t, "Wide", 5, 20000, 0, 0);
    ASSERT_TRUE(StretchTableColumns(&t, 1, 1));
    EXPECT_EQ(t.columns[0].width, t.lineHeight);
    EXPECT_EQ(t.columns[1].offset, t.lineHeight);
}

TEST_F(ReportBlocksTest, APictureIsScaledIntoItsBox) {
    const PageSetup& page = ReportPage();
    const LONG reserve = GetBodyFontSize() * 40;
    const auto scaled = [](LONG size, float ratio) { return static_cast<LONG>(size / (ratio * 1.05f)); };
    const LONG innerWidth = page.areaWidth - 140;
    const LONG topBox = page.bodyBottom - (page.bodyTop + 40) - reserve;
    const struct {
        LONG width, height, box;
        LONG expectBox, expectWidth, expectHeight;
    } cases[] = {
        // Wider than the page: both sides by (20000 / 10576) x 1.05.
        {20000, 10000, 0, topBox, scaled(20000, 20000.0f / innerWidth), scaled(10000, 20000.0f / innerWidth)},
        {1000, 500, 2000, 2000, 1000, 500},  // fits: kept
        {1000, 6000, 2000, 2000, scaled(1000, 6000.0f / 1940), scaled(6000, 6000.0f / 1940)},
        {1000, 500, 90000, topBox, 1000, 500},  // a box past the page ends above two lines
        {1000, 500, -300, topBox, 1000, 500},   // as does one of no height
    };
    for (const auto& c : cases) {
        Report().currentY = page.bodyTop;
        ReportPicture b{};
        ASSERT_TRUE(InitPictureBlock(&b));
        ASSERT_TRUE(BeginPictureBlock(&b, MakePicture(c.width, c.height), c.width, c.height, c.box));
        ASSERT_TRUE(EndPictureBlock());
        ASSERT_FALSE(Report().items.empty());
        const ReportItem& item = Report().items.back();
        EXPECT_EQ(item.lineHeight, c.expectBox) << c.width << "x" << c.height;
        EXPECT_EQ(item.pictureWidth, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(item.pictureHeight, c.expectHeight) << c.width << "x" << c.height;
        EXPECT_EQ(b.picture, nullptr);  // the item holds it now
        EXPECT_EQ(Report().currentY, page.bodyTop + 40 + c.expectBox + 20);
        FreePageItems(0);
    }
}

TEST_F(ReportBlocksTest, GraphicsPagesNeedAGraphWindow) {
    tq::SetGraphPageOperations(nullptr);
    SymbolInstance* graph = reinterpret_cast<SymbolInstance*>(&graph);  // never looked into
    EXPECT_FALSE(AddGraphicsPages(main, nullptr, "", ""));
    EXPECT_FALSE(AddGraphicsPages(main, graph, "", ""));  // no diagram editor: no graph window
    SetReportOutputKind(2);
    EXPECT_TRUE(AddGraphicsPages(main, graph, "", ""));  // text pages print no graphics
}

class PrintedBlocksTest : public ReportBlocksTest {
protected:
    void SetUp() override {
        ReportBlocksTest::SetUp();
        window = MakeTop("Blocks");
        ASSERT_TRUE(OpenReport(window, "Blocks"));
    }
    void TearDown() override {
        CloseReport(window);
        ReportBlocksTest::TearDown();
    }
    HWND window = nullptr;
};

TEST_F(PrintedBlocksTest, ATableRepeatsItsTitleRowOnEveryPage) {
    ReportTable t{};
    InitReportTable(&t);
    AddReportTableColumn(&t, "Entity", 20, 2000, 1, 1);
    AddReportTableColumn(&t, "Code", 10, 1500, 1, 1);
    StretchTableColumns(&t, 0, 2);
    ASSERT_TRUE(BeginReportTable(&t));
    EXPECT_FALSE(AddReportTableRow({}));  // a row without a cell
    for (int i = 0; i < 80; ++i) {
        const std::string name = "Entity" + std::to_string(i);
        ASSERT_TRUE(AddReportTableRow({name.c_str(), "E", "ignored past the last column"}));
    }
    ASSERT_TRUE(AddReportTableEmptyRow());
    ASSERT_TRUE(EndReportTable());
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(t.columns.size(), 2u);
    const LONG pages = GetPageCounter();
    EXPECT_GE(pages, 2);
    ASSERT_TRUE(CloseReport(window));
    ASSERT_EQ(PdfPages(OnlyPdf()), pages);
    for (int page = 1; page <= pages; ++page) {
        const std::string text = Shell("pdftotext -f " + std::to_string(page) + " -l " +
                                       std::to_string(page) + " '" + OnlyPdf() + "' -");
        EXPECT_NE(text.find("Code"), std::string::npos) << page << text;
    }
    const std::string all = Shell("pdftotext '" + OnlyPdf() + "' -");
    EXPECT_NE(all.find("Entity0"), std::string::npos);
    EXPECT_NE(all.find("Entity79"), std::string::npos);
    EXPECT_EQ(all.find("ignored"), std::string::npos);
}

TEST_F(PrintedBlocksTest, ATableDrawsABoxPerTitleCellAndPerColumn) {
    ReportTable t{};
    InitReportTable(&t);
    for (const char* title : {"", "", ""})
        AddReportTableColumn(&t, title, 10, 3000, 1, 1);
    StretchTableColumns(&t, 0, 3);  // the free width goes to the columns: four edges across
    ASSERT_TRUE(BeginReportTable(&t));
    ASSERT_TRUE(AddReportTableRow({"", "", ""}));
    ASSERT_TRUE(AddReportTableRow({"", "", ""}));
    const LONG row = t.lineHeight;
    const LONG firstWidth = t.columns[0].width;
    ASSERT_TRUE(EndReportTable());
    ASSERT_TRUE(CloseReport(window));
    const std::string stem = PictureDir() + "/report_table";
    Shell("pdftoppm -r 300 -gray -singlefile '" + OnlyPdf() + "' '" + stem + "'");
    const std::string pgm = ReadFile(stem + ".pgm");
    int width = 0, height = 0, depth = 0, offset = 0;
    ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &depth, &offset), 3);
    const auto dark = [&](int x, int y) {
        return static_cast<unsigned char>(pgm[static_cast<size_t>(offset + 1 + y * width + x)]) < 128;
    };
    // Twips of the page to dots of the picture (300 to the inch), from the paper's corner.
    const PageSetup& p = GetPageSetup();
    const auto dotX = [&](LONG x) { return static_cast<int>((p.marginLeft + x) / 4.8); };
    const auto dotY = [&](LONG y) { return static_cast<int>((p.marginTop + y) / 4.8); };
    const auto runsDown = [&](int x, int y1, int y2) {
        int runs = 0;
        for (int y = y1; y <= y2; ++y)
            runs += dark(x, y) && !dark(x, y - 1) ? 1 : 0;
        return runs;
    };
    const auto runsAcross = [&](int y, int x1, int x2) {
        int runs = 0;
        for (int x = x1; x <= x2; ++x)
            runs += dark(x, y) && !dark(x - 1, y) ? 1 : 0;
        return runs;
    };
    const LONG top = p.bodyTop;
    const LONG rowsTop = top + 40 + 20 + row;
    const LONG bottom = rowsTop + 40 + 2 * row + 20;
    // Down the first column, right of its title: the title box's top, its bottom where the
    // column box starts, and the column box's bottom under both rows.
    EXPECT_EQ(runsDown(dotX(firstWidth), dotY(top - 100), dotY(bottom + 100)), 3);
    // Across the title row and across the rows: the edges of three boxes side by side.
    EXPECT_EQ(runsAcross(dotY(top + 40 + row / 2), dotX(-100), dotX(p.areaWidth + 100)), 4);
    EXPECT_EQ(runsAcross(dotY((rowsTop + bottom) / 2), dotX(-100), dotX(p.areaWidth + 100)), 4);
}

TEST_F(PrintedBlocksTest, APictureWithoutRoomMovesToTheNextPage) {
    ReportParagraph p{};
    InitParagraph(&p);
    ASSERT_TRUE(BeginParagraph(&p));
    ASSERT_TRUE(AddReportText("before the picture", 0, -1));
    ASSERT_TRUE(EndParagraph());
    Report().currentY = ReportPage().bodyBottom - 100;
    ReportPicture b{};
    InitPictureBlock(&b);
    ASSERT_TRUE(BeginPictureBlock(&b, MakePicture(3000, 2000), 3000, 2000, 0));
    ASSERT_TRUE(EndPictureBlock());
    EXPECT_EQ(GetPageCounter(), 2);
    ASSERT_EQ(Report().items.size(), 1u);
    const ReportItem& item = Report().items[0];
    EXPECT_EQ(item.kind, BLOCK_PICTURE);
    EXPECT_GT(item.lineHeight, 0);
    EXPECT_EQ(item.pictureWidth, 3000);
    EXPECT_EQ(item.pictureHeight, 2000);
    EXPECT_FALSE(IsReportFailed());
    ASSERT_TRUE(CloseReport(window));
    EXPECT_EQ(PdfPages(OnlyPdf()), 2);
}

TEST_F(PrintedBlocksTest, APictureThatCannotFitAnEmptyPageFailsTheReport) {
    // Two lines of this font are more than the body.
    SetBodyFontSize(400);
    ReportPicture b{};
    InitPictureBlock(&b);
    ASSERT_TRUE(BeginPictureBlock(&b, MakePicture(3000, 2000), 3000, 2000, 0));
    EXPECT_FALSE(EndPictureBlock());
    EXPECT_TRUE(IsReportFailed());
    ReportParagraph after{};
    InitParagraph(&after);
    EXPECT_FALSE(BeginParagraph(&after));
    EXPECT_TRUE(CloseReport(window));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Report().currentBlock, nullptr);
    EXPECT_TRUE(Report().items.empty());
}

}  // namespace
}  // namespace tq::test
