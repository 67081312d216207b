// Printing a graph from the test host to the PDF printer, the dialog answered by
// automation and the documents read back with poppler-utils: page order, copies sorted
// or not, a driver that makes copies, and the page chooser's picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/diagram_printing.h"
#include "diagram/model_names.h"
#include "diagram/page_chooser.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/text_symbol.h"
#include "diagram/title_block.h"
#include "diagram/views/view_port.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/printer_state.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/gdi/printer.h"
#include "printing/print_jobs.h"
#include "resources/diagram_printing_ids.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/printing/pdf_printer_setup.h"
#include "tests/support/pdf_documents.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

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
        ASSERT_NO_FATAL_FAILURE(UsePdfPrinter(setup));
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

    // A sheet of the document as pdftoppm renders it at the printer's 300 dpi, in grey.
    struct Sheet {
        int width = 0;
        int height = 0;
        std::string pixels;
        bool Dark(int x, int y) const {
            return x >= 0 && y >= 0 && x < width && y < height &&
                   static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 128;
        }
        // The dark run through (x, y) along a row or column: its first and last pixel.
        std::pair<int, int> Run(int x, int y, bool across) const {
            int low = across ? x : y;
            int high = low;
            auto at = [&](int v) { return across ? Dark(v, y) : Dark(x, v); };
            while (at(low - 1))
                --low;
            while (at(high + 1))
                ++high;
            return {low, high};
        }
        // The box holding every dark pixel: left, top, right, bottom.
        RECT Ink() const {
            RECT r{width, height, -1, -1};
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    if (Dark(x, y)) {
                        r.left = std::min<LONG>(r.left, x);
                        r.top = std::min<LONG>(r.top, y);
                        r.right = std::max<LONG>(r.right, x);
                        r.bottom = std::max<LONG>(r.bottom, y);
                    }
                }
            }
            return r;
        }
    };
    Sheet Render(const std::string& title, int page) {
        const std::string stem = folder_ + "/" + title + "-" + std::to_string(page);
        const std::string pdf = folder_ + "/" + title + ".pdf";
        const std::string n = std::to_string(page);
        Shell("pdftoppm -r 300 -gray -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + stem + "'");
        Shell("pdftoppm -r 100 -png -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" +
              PngPath("diagram_print_" + title + "_" + n) + "'");
        const std::string pgm = ReadFile(stem + ".pgm");
        Sheet sheet;
        int depth = 0, offset = 0;
        if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &sheet.width, &sheet.height, &depth, &offset) != 3)
            return Sheet{};
        sheet.pixels = pgm.substr(static_cast<std::size_t>(offset) + 1);
        if (sheet.pixels.size() < static_cast<std::size_t>(sheet.width) * sheet.height)
            return Sheet{};
        return sheet;
    }

    std::string folder_;
};

// 5 mm at 300 dpi, give or take the dot a line ends on.
constexpr int kFiveMmDots = 59;

TEST_F(DiagramPrinting, ReversedGridPrintsFromTheLastPage) {
    LabelPages(2, 3);
    const std::string png = PngPath("print_graphics_dialog.png");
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

// The sheets of a symbol lying across the border of two pages, with and without bands: each
// shows its half, cut at the printable area where the corner marks stand, so that the
// trimmed sheets join into the whole symbol.
TEST_F(DiagramPrinting, ASymbolAcrossABorderShowsItsHalvesOnTwoSheets) {
    for (bool banding : {false, true}) {
        SCOPED_TRACE(banding ? "banding" : "whole sheets");
        pdf::PrinterSetup setup;
        setup.folder = folder_;
        setup.banding = banding;
        ASSERT_NO_FATAL_FAILURE(UsePdfPrinter(setup));
        const LogRect page = PageRect();
        const LogRect across{page.x2 - 7200, -1000, page.x2 + 7200, 1000};  // an inch either side
        SymbolInstance* block = Add(CreateRectangleSymbol(&across));
        SetSymbolBrush(nullptr, block, AcquireBrush(1, 0x000000, 0), 0);
        AnswerDialog([](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_PRINT_CORNERS), BST_CHECKED);
            SendMessage(dialog, WM_COMMAND, IDC_PRINT_COLOUR, 0);
        });
        const std::string title = banding ? "across-bands" : "across";
        ASSERT_EQ(PrintDiagram(window, title.c_str(), document->graph, 1.0f, 0), 1);
        const Sheet left = Render(title, 1);
        const Sheet right = Render(title, 2);
        ASSERT_GT(left.width, 0);
        ASSERT_GT(right.width, 0);
        // The corner marks are the outermost ink: they give the printable area.
        const RECT a = left.Ink();
        const RECT b = right.Ink();
        EXPECT_NEAR(left.Run(a.left, a.top, true).second - a.left + 1, kFiveMmDots, 1) << "a corner mark";
        const int middle = (a.top + a.bottom) / 2;
        ASSERT_TRUE(left.Dark(a.right - 5, middle)) << "the left half reaches the printable edge";
        ASSERT_TRUE(right.Dark(b.left + 5, middle)) << "the right half starts at it";
        const auto leftHalf = left.Run(a.right - 5, middle, true);
        const auto rightHalf = right.Run(b.left + 5, middle, true);
        EXPECT_EQ(leftHalf.second, a.right) << "cut at the printable area, not beyond";
        EXPECT_EQ(rightHalf.first, b.left);
        // Two inches in all, an inch on each sheet.
        const int whole = (leftHalf.second - leftHalf.first + 1) + (rightHalf.second - rightHalf.first + 1);
        EXPECT_NEAR(whole, 600, 4);
        EXPECT_NEAR(leftHalf.second - leftHalf.first + 1, 300, 3);
        const auto height = left.Run(a.right - 5, middle, false);
        EXPECT_NEAR(height.second - height.first + 1, 2000 * 300 / 7200, 3);
        RemoveGroupChild(document->graph, block);
        DeleteSymbol(block);
        automation::ClearAnswers();
    }
}

// At page scale 2 a sheet shows half the width and height of the drawing at twice its size,
// and its corner marks (708 units of the drawing) are still 5 mm on paper.
TEST_F(DiagramPrinting, CornerMarksStayFiveMillimetresAtAnyScale) {
    const LogRect inch{-3600, -1000, 3600, 1000};
    SymbolInstance* block = Add(CreateRectangleSymbol(&inch));
    SetSymbolBrush(nullptr, block, AcquireBrush(1, 0x000000, 0), 0);
    struct Case {
        float scale;
        int blockDots;  // the symbol's width on paper
    } cases[] = {{1.0f, 300}, {2.0f, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        AnswerDialog([](HWND dialog) {
            CheckDlgButton(dialog, IDC_PRINT_FRAME, BST_UNCHECKED);
            Check(dialog, IDC_PRINT_CORNERS);
            SendMessage(dialog, WM_COMMAND, IDC_PRINT_COLOUR, 0);
        });
        const std::string title = "scale" + std::to_string(static_cast<int>(c.scale));
        ASSERT_EQ(PrintDiagram(window, title.c_str(), document->graph, c.scale, 0), 1);
        const Sheet sheet = Render(title, 1);
        ASSERT_GT(sheet.width, 0);
        const RECT a = sheet.Ink();
        for (POINT corner : {POINT{a.left, a.top}, POINT{a.right, a.top}, POINT{a.left, a.bottom},
                             POINT{a.right, a.bottom}}) {
            const auto across = sheet.Run(corner.x, corner.y, true);
            const auto down = sheet.Run(corner.x, corner.y, false);
            EXPECT_NEAR(across.second - across.first + 1, kFiveMmDots, 1) << corner.x << "," << corner.y;
            EXPECT_NEAR(down.second - down.first + 1, kFiveMmDots, 1) << corner.x << "," << corner.y;
        }
        const int cx = (a.left + a.right) / 2;
        const int cy = (a.top + a.bottom) / 2;
        const auto width = sheet.Run(cx, cy, true);
        EXPECT_NEAR(width.second - width.first + 1, c.blockDots, 4);
        EXPECT_NEAR(width.first + width.second, 2 * cx, 4) << "centred on the sheet";
        automation::ClearAnswers();
    }
}

// Copies outside 1-9999 or not a number keep the dialog open with the field check's message;
// an empty field prints one copy.
TEST_F(DiagramPrinting, CopiesAreCheckedAndAnEmptyFieldPrintsOne) {
    LabelPages(1, 1);
    AnswerDialog([](HWND dialog) {
        const std::pair<const char*, const char*> refused[] = {
            {"0", "between 1 and 9999"}, {"10000", "between 1 and 9999"}, {"ab", "must be a number"}};
        for (auto [copies, message] : refused) {
            SetDlgItemText(dialog, IDC_PRINT_COPIES, copies);
            automation::AnswerMessageBox(message, IDOK);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(automation::PendingAnswers().empty()) << copies;
            EXPECT_TRUE(IsWindowVisible(dialog)) << copies << ": the dialog stays open";
            automation::ClearAnswers();
        }
        SetDlgItemText(dialog, IDC_PRINT_COPIES, "");
    });
    ASSERT_EQ(PrintDiagram(window, "one", document->graph, 1.0f, 0), 1);
    EXPECT_EQ(Sheets("one"), (std::vector<std::string>{"P1"}));
}

// Printing the selection: the grid covers only the selected symbols, and only they print.
TEST_F(DiagramPrinting, TheSelectionAlonePrintsOnItsOwnPages) {
    LabelPages(1, 3);
    const auto children = Children();
    ASSERT_EQ(children.size(), 3u);
    SelectSymbol(&view->viewPort, children[1]);
    // An unselected neighbour on the same sheet.
    LogRect beside = children[1]->rect;
    OffsetLogRect(&beside, 0, -3000);
    SetTextSymbolText(Add(CreateRectangleSymbol(&beside)), "Unselected");
    AnswerDialog([](HWND dialog) {
        char count[16] = {};
        GetDlgItemText(dialog, IDC_PRINT_PAGE_COUNT, count, sizeof count);
        EXPECT_STREQ(count, "1");
    });
    ASSERT_EQ(PrintDiagram(window, "selection", document->graph, 1.0f, 1), 1);
    EXPECT_EQ(Sheets("selection"), (std::vector<std::string>{"P2"}));
    EXPECT_EQ(Shell("pdftotext '" + folder_ + "/selection.pdf' -").find("Unselected"), std::string::npos);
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

// Presses the progress dialog's Cancel, as a user would, once the job has one.
LRESULT CALLBACK CancelPrinting(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_USER)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (HWND progress = GetPrintJobState().progressDialog)
        automation::PressButton(progress, IDCANCEL);
    else
        PostMessage(hwnd, WM_USER, 0, 0);
    return 0;
}

// Cancel in the progress dialog, confirmed, stops the pages and drops the document; the
// windows are usable again.
TEST_F(DiagramPrinting, CancelledPrintingLeavesNoDocument) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CancelPrinting;
    wc.lpszClassName = "DiagramPrintCancel";
    RegisterClass(&wc);
    HWND canceller =
        CreateWindow("DiagramPrintCancel", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    LabelPages(2, 3);
    AnswerDialog([canceller](HWND) { PostMessage(canceller, WM_USER, 0, 0); });
    automation::AnswerMessageBox("cancel printing", IDYES);
    test_hooks::ResetPrinterEscapeCounts();
    EXPECT_EQ(PrintDiagram(window, "cancelled", document->graph, 1.0f, 0), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_LT(test_hooks::PrinterEscapeCount(NEWFRAME), 6) << "the pages stop";
    EXPECT_EQ(test_hooks::PrinterEscapeCount(ABORTDOC), 1);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/cancelled.pdf"));
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(GetPrintJobState().progressDialog, nullptr);
    DestroyWindow(canceller);
    UnregisterClass("DiagramPrintCancel", nullptr);
}

// A printer whose output folder is missing refuses the document: its message, not the
// memory one, and the window is usable again.
TEST_F(DiagramPrinting, ARefusedDocumentSaysSoAndPrintsNothing) {
    pdf::PrinterSetup setup;
    setup.folder = folder_ + "/missing";
    ASSERT_NO_FATAL_FAILURE(UsePdfPrinter(setup));
    LabelPages(1, 1);
    AnswerDialog([](HWND) {});
    automation::AnswerMessageBox("could not start", IDOK);
    EXPECT_EQ(PrintDiagram(window, "refused", document->graph, 1.0f, 0), 0);
    EXPECT_TRUE(automation::PendingAnswers().empty()) << "the could-not-start message was shown";
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(GetPrintJobState().progressDialog, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing"));
}

// No printer, or one that is named but whose driver makes no device: each says which, not
// that memory ran out, and nothing prints.
TEST_F(DiagramPrinting, WithoutAPrinterOrWithOneThatWillNotOpenItSaysWhich) {
    LabelPages(1, 1);
    struct Case {
        const char* device;
        bool missing;
        const char* message;
    } cases[] = {{"", true, "no printer"}, {"Nonesuch,NODRIVER,LPT9:", false, "could not start"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteProfileString("windows", "device", c.device);
        WriteAppIniString("Printer", c.device);
        ResetPrinterState();
        ASSERT_EQ(InitPrinterSettings(), 1);
        if (IsPrinterMissing() != (c.missing ? 1 : 0))
            continue;  // the machine's own settings name a printer
        automation::AnswerMessageBox(c.message, IDOK);
        EXPECT_EQ(PrintDiagram(window, "none", document->graph, 1.0f, 0), 0);
        EXPECT_TRUE(automation::PendingAnswers().empty()) << "its message, not the memory one";
        automation::ClearAnswers();
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.pdf"));
}

// A printed page shows the title block with the header of the printed window's model, frame
// and texts alike.
TEST_F(DiagramPrinting, APrintedPageShowsTheTitleBlock) {
    SetObjectName(model, "Orders");
    std::strcpy(model->title, "Order handling");
    std::strcpy(model->projectName, "Sales");
    const LogRect area{-15000, -8000, 15000, 8000};
    Add(CreateTitleBlockSymbol(document, &area));
    AnswerDialog([](HWND dialog) {
        CheckDlgButton(dialog, IDC_PRINT_FRAME, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_PRINT_CORNERS, BST_UNCHECKED);
    });
    ASSERT_EQ(PrintDiagram(window, "title", document->graph, 1.0f, 0), 1);
    const std::string text = Shell("pdftotext '" + folder_ + "/title.pdf' -");
    for (const char* shown : {"Order handling", "Projet", "Sales", "Orders", "Auteur", "Version:"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in: " << text;
    const Sheet sheet = Render("title", 1);
    const RECT ink = sheet.Ink();
    // 30000 units of 1/7200 inch at 300 dpi.
    EXPECT_NEAR(ink.right - ink.left, 30000 * 300 / 7200, 4) << "the frame's width";
}

// The marks of a print run give back every reference they take on the black pen: a run
// with frames and corner marks leaves the pen's count where a run without marks does.
TEST_F(DiagramPrinting, PrintedMarksKeepNoReferenceOnTheBlackPen) {
    LabelPages(2, 1);
    HPEN black = AcquirePen(1, 0, 0);
    auto references = [black] {
        PenRecord r{};
        DescribePen(black, &r);
        return r.references;
    };
    std::vector<LONG> growth;
    for (int marks : {0, 1}) {
        AnswerDialog([marks](HWND dialog) {
            const UINT state = marks ? BST_CHECKED : BST_UNCHECKED;
            CheckDlgButton(dialog, IDC_PRINT_FRAME, state);
            CheckDlgButton(dialog, IDC_PRINT_CORNERS, state);
        });
        const LONG before = references();
        ASSERT_EQ(PrintDiagram(window, marks ? "marked" : "plain", document->graph, 1.0f, 0), 1);
        growth.push_back(references() - before);
    }
    EXPECT_EQ(growth[1], growth[0]) << "the marks add no reference";
    EXPECT_EQ(PdfPages(folder_ + "/marked.pdf"), 2);
    ReleasePen(black);
}

}  // namespace
}  // namespace tq::test
