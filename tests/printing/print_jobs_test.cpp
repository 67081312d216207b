// Print jobs and the printer choice, driven as a user would through automation.
#include <gtest/gtest.h>

#include <string>

#include "foundation/dialogs/dialog_controls.h"
#include "foundation/ini_profile.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/dialogs_ids.h"
#include "resources/printing_ids.h"
#include "tests/printing/print_support.h"

namespace tq::test {
namespace {

class PrintJobsTest : public PrintTest {};

// The buffer starts empty, so a control that yields no text reads as "". Texts beyond 255
// characters are cut.
std::string ItemText(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A request for 150 copies reaches the driver as 99, while 2 passes unchanged; the call returns 1
// both times, so the return value does not reveal the cap.
TEST_F(PrintJobsTest, CopiesAreCappedAndTheDriverAnswerKept) {
    DrawingContext* ctx = CreatePrinterContext(1);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(SetPrintCopies(ctx, 150), 1);
    EXPECT_EQ(test_hooks::LastRequestedCopies(), 99);
    EXPECT_EQ(SetPrintCopies(ctx, 2), 1);
    EXPECT_EQ(test_hooks::LastRequestedCopies(), 2);
    ReleasePrinterContext(ctx);
}

TEST_F(PrintJobsTest, TheProgressDialogShowsTheJob) {
    DrawingContext* ctx = CreatePrinterContext(1);
    ASSERT_TRUE(StartPrintJob(main, ctx, "Sales model"));
    // The handle is kept in a local so that it can still be tested with IsWindow once the job has
    // ended.
    HWND dialog = GetPrintJobState().progressDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_DOCUMENT), "Sales model");
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_PRINTER), "PDF on PDF:");
    // The arguments run total, remaining, page count, page, then copy count and copy: 3 and 2 show
    // as "2 / 3", 2 and 1 as "1 / 2".
    ASSERT_TRUE(UpdatePrintProgress(7, 4, 3, 2, 2, 1));
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_PAGE), "2 / 3");
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_COPY), "1 / 2");
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_TOTAL), "7");
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_REMAINING), "4");
    UpdateWindow(dialog);
    EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("print_progress_full.png")));
    // With a page count of 0 the page stands alone as "5", and the copy, total and remaining rows
    // are hidden. The loop walks the control ids by number, so it relies on those rows being
    // numbered in one run between the two end ids.
    ASSERT_TRUE(UpdatePrintProgress(0, 0, 0, 5, 1, 0));
    EXPECT_EQ(ItemText(dialog, IDC_PRINT_PAGE), "5");
    for (int id = IDC_PRINT_COPY_LABEL; id <= IDC_PRINT_REMAINING_COLON; ++id)
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, id))) << id;
    UpdateWindow(dialog);
    EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("print_progress.png")));
    // Ending the job enables the main window again and destroys the dialog; a progress update
    // after that returns false.
    EXPECT_EQ(EndPrintJob(main, ctx), 1);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(UpdatePrintProgress(0, 0, 0, 1, 1, 0));
    ReleasePrinterContext(ctx);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Sales model.pdf"});
}

class PrinterChoiceTest : public PrintJobsTest {
protected:
    // The base set-up must run first, because it deletes WIN.INI and measures the plain PDF
    // printer. The device entries are written after it, and the state is reset so that
    // InitPrinterSettings measures again instead of keeping its first result. An entry reads
    // driver, then one or more ports: "Office" gives two list lines, while "Broken" has no port
    // and is left out of the list.
    void SetUp() override {
        PrintJobsTest::SetUp();
        WriteProfileString("windows", "device", "PDF,PDF,PDF:");
        WriteProfileString("devices", "PDF", "PDF,PDF:");
        WriteProfileString("devices", "Office", "PDF,LPT1:,FILE:");
        WriteProfileString("devices", "Laser on floor 2", "PDF,PDF:");
        WriteProfileString("devices", "Broken", "nodriver");
        ResetPrinterState();
        ASSERT_EQ(InitPrinterSettings(), 1);
    }
    // LB_GETTEXT is given no buffer size, so a list line has to fit in 127 characters and its
    // terminator.
    static std::vector<std::string> Entries(HWND dialog) {
        std::vector<std::string> entries;
        const int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128];
            SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
};

TEST_F(PrinterChoiceTest, ListsEveryPortAndReadsBackADeviceNamedWithTheSeparator) {
    std::vector<std::string> entries;
    int selected = -1;
    // The handler is registered before ChoosePrinter, which opens the dialog and returns after it
    // closes; the locals captured by reference therefore outlive the handler's run.
    automation::OnDialogOpen(IDD_PRINTER_CHOICE, [&](HWND dialog) {
        entries = Entries(dialog);
        selected = static_cast<int>(SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETCURSEL, 0, 0));
        UpdateWindow(dialog);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("printer_choice.png")));
        SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_SETCURSEL, 3, 0);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(ChoosePrinter(main), 1);
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "PDF on PDF:", "Office on LPT1:", "Office on FILE:", "Laser on floor 2 on PDF:"}));
    EXPECT_EQ(selected, 0);
    const PrinterSettings& p = MutablePrinterSettings();
    EXPECT_STREQ(p.device, "Laser on floor 2");
    EXPECT_STREQ(p.driver, "PDF");
    EXPECT_STREQ(p.port, "PDF:");
    char value[128];
    GetAppIniString("Printer", value, sizeof value, "");
    EXPECT_STREQ(value, "Laser on floor 2,PDF,PDF:");
}

TEST_F(PrinterChoiceTest, ToAFileNeedsAFileName) {
    const std::string file = folder + "/chosen.pdf";
    automation::OnDialogOpen(IDD_PRINTER_CHOICE, [&](HWND dialog) {
        automation::ClickControl(dialog, IDC_PRINTER_TO_FILE);
        automation::SetField(dialog, IDC_PRINTER_FILE, "");
        // The answer is queued before the button press that raises the message. An empty queue
        // afterwards proves that the message appeared, and the dialog stays open for a second try.
        automation::AnswerMessageBox("Value must be entered", IDOK);
        automation::PressButton(dialog, IDOK);
        EXPECT_TRUE(IsWindow(dialog));  // still open
        EXPECT_TRUE(automation::PendingAnswers().empty());
        automation::SetField(dialog, IDC_PRINTER_FILE, file);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(ChoosePrinter(main), 1);
    EXPECT_EQ(IsPrinterToPort(), 0);
    EXPECT_STREQ(MutablePrinterSettings().outputFile, file.c_str());
    // Printing a document shows that the choice reaches the job: the output takes the chosen
    // file's name, not one made from the document title.
    HWND window = MakeTop("To a file");
    ASSERT_TRUE(PrintTextDocument(window, "into the chosen file", nullptr, 0));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"chosen.pdf"});
}

TEST_F(PrinterChoiceTest, CancelAfterASetUpStillMeasuresAgain) {
    automation::OnDialogOpen(IDD_PDF_SETUP, [](HWND dialog) {
        automation::ClickControl(dialog, IDC_PDF_LANDSCAPE);
        automation::PressButton(dialog, IDOK);
    });
    // The set-up dialog opens from inside the printer choice, so both handlers have to be in place
    // before ChoosePrinter starts. Cancel drops the choice of printer, but the set-up was already
    // confirmed: the call still returns 1 and the paper now measures 297 mm across.
    automation::OnDialogOpen(IDD_PRINTER_CHOICE, [](HWND dialog) {
        automation::PressButton(dialog, IDC_PRINTER_SETUP);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(ChoosePrinter(main), 1);
    EXPECT_EQ(IsPaperLandscape(), 1);
    EXPECT_EQ(GetPaperWidthMm(), 297);
}

TEST_F(PrinterChoiceTest, AnUnknownDriverHasNoSetUp) {
    PrinterSettings& p = MutablePrinterSettings();
    // Both calls below take the driver from the current settings, so the unknown name is written
    // there directly; each then returns false.
    std::snprintf(p.driver, sizeof p.driver, "%s", "../../tmp/evil");
    EXPECT_FALSE(RunPrinterDriverSetup(main));
    EXPECT_FALSE(LoadPaperLists(main));
}

}  // namespace
}  // namespace tq::test
