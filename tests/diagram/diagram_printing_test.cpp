// Printing a graph from the test host to the PDF printer, the dialog answered by
// automation and the documents read back with poppler-utils: page order, copies sorted
// or not, a driver that makes copies, and the page chooser's picks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/diagram_printing.h"
#include "diagram/page_chooser.h"
#include "diagram/text_symbol.h"
#include "diagram/view_port.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/gdi/printer.h"
#include "printing/print_jobs.h"
#include "printing/printer_state.h"
#include "resources/diagram_printing_ids.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class DiagramPrinting : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        folder_ = MakeScratchDir();
        Printer(1);
    }
    void TearDown() override {
        automation::ClearAnswers();
        ResetPrintJobState();
        GraphEditorHost::TearDown();
    }
    void Printer(int driverCopies) {
        pdf::PrinterSetup setup;
        setup.folder = folder_;
        setup.driverCopies = driverCopies;
        ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
        ResetPrinterState();
        ResetPrintJobState();
        ASSERT_EQ(InitPrinterSettings(), 1);
    }
    // One printed page in diagram units, as the printer's view port gives it.
    LogRect PageRect() {
        DrawingContext* printer = CreatePrinterContext(1);
        EXPECT_NE(printer, nullptr);
        ViewPort* port = CreateViewPort(window, printer);
        LogRect page = port->logicalWindow;
        NormalizeLogRect(&page);
        FreeBlock(port);
        ReleasePrinterContext(printer);
        return page;
    }
    // A small labelled rectangle in the middle of each page of a rows x columns grid.
    void LabelPages(int rows, int columns) {
        const LogRect page = PageRect();
        const LONG w = GetLogRectWidth(&page) - 1;
        const LONG h = GetLogRectHeight(&page) - 1;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const LONG x = c * w;
                const LONG y = -r * h;
                const LogRect box{x - 2000, y - 1000, x + 2000, y + 1000};
                SymbolInstance* s = Add(CreateRectangleSymbol(&box));
                SetTextSymbolText(s, ("P" + std::to_string(r * columns + c + 1)).c_str());
            }
        }
    }
    // The dialog's answer: fields set by `choose`, then OK.
    void AnswerDialog(std::function<void(HWND)> choose) {
        automation::OnDialogOpen(IDD_PRINT_GRAPHICS, [choose](HWND dialog) {
            choose(dialog);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    }
    static void Check(HWND dialog, int id) { CheckDlgButton(dialog, id, BST_CHECKED); }
    // The labels of the document's sheets, in order.
    std::vector<std::string> Sheets(const std::string& title) {
        const std::string text = Shell("pdftotext '" + folder_ + "/" + title + ".pdf' -");
        std::vector<std::string> sheets;
        for (std::size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos; at = next + 1) {
            std::string sheet = text.substr(at, next - at);
            const std::size_t p = sheet.find('P');
            sheets.push_back(p == std::string::npos ? ""
                                                    : sheet.substr(p, sheet.find_first_of(" \n", p) - p));
        }
        return sheets;
    }

    std::string folder_;
};

TEST_F(DiagramPrinting, ReversedGridPrintsFromTheLastPage) {
    LabelPages(2, 3);
    const std::string png = folder_ + "/dialog.png";
    AnswerDialog([png](HWND dialog) {
        char count[16] = {};
        GetDlgItemText(dialog, IDC_PRINT_PAGE_COUNT, count, sizeof count);
        EXPECT_STREQ(count, "6");
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_FRAME), BST_UNCHECKED)
            << "several pages: corner marks";
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_CORNERS), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_ALL_PAGES), BST_CHECKED);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, png));
        Check(dialog, IDC_PRINT_REVERSED);
    });
    ASSERT_EQ(PrintDiagram(window, "reversed", document->graph, 1.0f, 0), 1);
    EXPECT_EQ(Sheets("reversed"), (std::vector<std::string>{"P6", "P5", "P4", "P3", "P2", "P1"}));
}

TEST_F(DiagramPrinting, CopiesOfChosenPagesSortedOrNot) {
    LabelPages(1, 3);
    for (bool sorted : {true, false}) {
        AnswerDialog([sorted](HWND dialog) {
            SetDlgItemText(dialog, IDC_PRINT_COPIES, "3");
            if (sorted)
                Check(dialog, IDC_PRINT_SORTED);
            HWND chooser = GetDlgItem(dialog, IDC_PRINT_PAGE_CHOOSER);
            SelPageWindowData* data = GetSelPageData(chooser);
            // Page 2 is clicked off in the chooser.
            LogRect page;
            ASSERT_TRUE(GetSelPagePageRect(&page, data, 2));
            POINT centre;
            GetLogRectCentre(&centre, &page);
            TransformPointToDevice(&centre, &centre, &data->viewData->viewPort.toDevice);
            ASSERT_TRUE(automation::Click(data->viewWindow, centre.x, centre.y));
            automation::PumpMessages();
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_SELECTED_PAGES), BST_CHECKED);
        });
        const std::string title = sorted ? "sorted" : "unsorted";
        ASSERT_EQ(PrintDiagram(window, title.c_str(), document->graph, 1.0f, 0), 1);
        const std::vector<std::string> expected =
            sorted ? std::vector<std::string>{"P1", "P3", "P1", "P3", "P1", "P3"}
                   : std::vector<std::string>{"P1", "P1", "P1", "P3", "P3", "P3"};
        EXPECT_EQ(Sheets(title), expected) << title;
    }
}

TEST_F(DiagramPrinting, DriverCopiesAreUsedInBatches) {
    Printer(2);
    LabelPages(1, 1);
    AnswerDialog([](HWND dialog) {
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_FRAME), BST_CHECKED) << "one page: a frame";
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_CORNERS), BST_UNCHECKED);
        SetDlgItemText(dialog, IDC_PRINT_COPIES, "5");
    });
    test_hooks::ResetPrinterEscapeCounts();
    ASSERT_EQ(PrintDiagram(window, "batches", document->graph, 1.0f, 0), 1);
    EXPECT_EQ(Sheets("batches"), (std::vector<std::string>(5, "P1")));
    EXPECT_EQ(test_hooks::PrinterEscapeCount(NEWFRAME), 3) << "drawn for batches of 2, 2 and 1";
}

TEST_F(DiagramPrinting, NoPageChosenPrintsNothing) {
    LabelPages(1, 1);
    AnswerDialog([](HWND dialog) {
        HWND chooser = GetDlgItem(dialog, IDC_PRINT_PAGE_CHOOSER);
        SelPageWindowData* data = GetSelPageData(chooser);
        LogRect page;
        ASSERT_TRUE(GetSelPagePageRect(&page, data, 1));
        POINT centre;
        GetLogRectCentre(&centre, &page);
        TransformPointToDevice(&centre, &centre, &data->viewData->viewPort.toDevice);
        ASSERT_TRUE(automation::Click(data->viewWindow, centre.x, centre.y));
        automation::PumpMessages();
        EXPECT_EQ(GetSelPageFlags(chooser, nullptr), 0);
    });
    EXPECT_EQ(PrintDiagram(window, "nothing", document->graph, 1.0f, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/nothing.pdf"));
}

TEST_F(DiagramPrinting, WithoutAPrinterItSaysSoAndPrintsNothing) {
    LabelPages(1, 1);
    WriteProfileString("windows", "device", "");
    WriteAppIniString("Printer", "");
    ResetPrinterState();
    ASSERT_EQ(InitPrinterSettings(), 1);
    if (!IsPrinterMissing())
        GTEST_SKIP() << "the machine's settings name a printer";
    automation::AnswerMessageBox("no printer", IDOK);
    EXPECT_EQ(PrintDiagram(window, "none", document->graph, 1.0f, 0), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty()) << "the no-printer message, not the memory one";
}

}  // namespace
}  // namespace tq::test
