// A graph of the test host printed into a report as graphics pages: one picture per printed
// page of the diagram, read back from the PDF with poppler-utils.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diagram/views/view_page_grid.h"
#include "foundation/printer_state.h"
#include "platform/gdi/pdf_printer.h"
#include "printing/graphics_pages.h"
#include "printing/print_jobs.h"
#include "printing/printer_rendering.h"
#include "printing/report_contents.h"
#include "printing/report_model.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/printing/pdf_printer_setup.h"
#include "tests/support/pdf_documents.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// One page of a PDF in grey at 72 dots per inch: a dot is a point, 20 twips.
struct GreyPage {
    int width = 0, height = 0, offset = 0;
    std::string bytes;
    bool Dark(int x, int y) const {
        return static_cast<unsigned char>(bytes[static_cast<size_t>(offset + 1 + y * width + x)]) < 128;
    }
    // Separate stretches of ink met going down column x from y1 to y2.
    int InkRuns(int x, int y1, int y2) const {
        int runs = 0;
        for (int y = y1; y <= y2; ++y)
            runs += Dark(x, y) && !Dark(x, y - 1) ? 1 : 0;
        return runs;
    }
};

GreyPage Render(const std::string& pdf, int page, const std::string& stem) {
    const std::string n = std::to_string(page);
    Shell("pdftoppm -r 72 -gray -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + stem + "'");
    Shell("pdftoppm -r 72 -png -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + stem + "'");
    GreyPage g;
    g.bytes = ReadFile(stem + ".pgm");
    int depth = 0;
    if (std::sscanf(g.bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &depth, &g.offset) != 3)
        g.width = 0;
    return g;
}

class GraphicsPages : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        folder = MakeScratchDir();
        pdf::PrinterSetup setup;
        setup.folder = folder;
        ASSERT_NO_FATAL_FAILURE(UsePdfPrinter(setup));
        ComputePageGrid(view);
    }
    void TearDown() override {
        ResetReportState();
        ResetPrintJobState();
        GraphEditorHost::TearDown();
    }
    std::string folder;
};

TEST_F(GraphicsPages, AGraphTwoPagesWidePrintsOnTwoPagesWithTheRectangleOnBoth) {
    const LogRect page = view->pageRect;
    const LONG pageWidth = GetLogRectWidth(&page);
    // From the middle of the first page to the middle of the second.
    const LogRect across{-2000, -10000, std::max(page.x1, page.x2) + pageWidth / 2, 10000};
    Add(CreateRectangleSymbol(&across));

    ASSERT_TRUE(OpenReport(window, "Graphics"));
    ReportOpts().onePicturePerGraph = 0;
    ASSERT_TRUE(AddGraphicsPages(window, document->graph, "%RPTTYPE%", "Page %PAGE%"));
    // The graphics are a heading of the table of contents.
    ASSERT_NE(ContentsEntries(), nullptr);
    ASSERT_EQ(ContentsEntries()->size(), 1u);
    EXPECT_STREQ(ContentsEntries()->front().title, "Graphics ");
    EXPECT_EQ(ContentsEntries()->front().levels[0], 1);
    ASSERT_TRUE(CloseReport(window));
    const std::string pdf = folder + "/Graphics.pdf";
    ASSERT_EQ(Shell("pdfinfo '" + pdf + "' | grep Pages: | tr -s ' '"), "Pages: 2\n");
    const std::string text = Shell("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Graphics"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;

    // The picture is centred in the body's box: probe a quarter and three quarters across,
    // over the middle of the box where the rectangle's top and bottom edges run.
    const PageSetup& setup = GetPageSetup();
    const int left = (setup.marginLeft + setup.bodyLeft + setup.areaWidth / 4) / 20;
    const int right = (setup.marginLeft + setup.bodyLeft + setup.areaWidth * 3 / 4) / 20;
    const int middle = (setup.marginTop + (setup.bodyTop + setup.bodyBottom) / 2) / 20;
    const GreyPage first = Render(pdf, 1, PictureDir() + "/graphics_page_1");
    const GreyPage second = Render(pdf, 2, PictureDir() + "/graphics_page_2");
    ASSERT_EQ(first.width, 596);
    ASSERT_EQ(second.width, 596);
    EXPECT_EQ(first.InkRuns(right, middle - 150, middle + 150), 2);
    EXPECT_EQ(first.InkRuns(left, middle - 150, middle + 150), 0);
    EXPECT_EQ(second.InkRuns(left, middle - 150, middle + 150), 2);
    EXPECT_EQ(second.InkRuns(right, middle - 150, middle + 150), 0);
}

TEST_F(GraphicsPages, AWholeGraphIsOnePictureAndAnEmptyGraphNothing) {
    ASSERT_TRUE(OpenReport(window, "Empty"));
    EXPECT_TRUE(AddGraphicsPages(window, document->graph, "", ""));
    const LogRect box{-2000, -1000, 2000, 1000};
    Add(CreateRectangleSymbol(&box));
    EXPECT_FALSE(AddGraphicsPages(viewWindow, document->graph, "", ""));  // not a graph window
    EXPECT_TRUE(AddGraphicsPages(window, document->graph, "", ""));
    ASSERT_TRUE(CloseReport(window));
    EXPECT_EQ(Shell("pdfinfo '" + folder + "/Empty.pdf' | grep Pages: | tr -s ' '"), "Pages: 1\n");
}

}  // namespace
}  // namespace tq::test
