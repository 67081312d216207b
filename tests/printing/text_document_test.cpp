// Texts printed through the one entry, as the Messages window and the description dialogs
// print them: real PDFs read back with pdftotext and rendered with pdftoppm.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "foundation/date_time.h"
#include "foundation/messages/messages_window.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/messages_window_ids.h"
#include "resources/printing_ids.h"
#include "tests/printing/print_support.h"
#include "tests/support/messages_text.h"

namespace tq::test {
namespace {

// Prints whole texts through PrintTextDocument, or through the Print button of the Messages
// window, and judges the result from outside: extracted text, rendered pixels, the files in the
// folder and the log. The caption of the window passed in becomes both the title on the page and
// the PDF's name. Message boxes and buttons are scripted, and an answer has to be queued before
// the print call because that call does not return until the job is over. Changes to the printer
// set-up take effect through Remeasure.
class TextDocumentTest : public PrintTest {
protected:
    void TearDown() override {
        // The window and its text outlive a test, and the log test compares the whole text, so
        // both are cleared before the base takes down the rest.
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        PrintTest::TearDown();
    }
};

TEST_F(TextDocumentTest, MessagesWindowPrintsEveryLineAsShown) {
    OpenMessagesWindow(main);
    // 300 letters without a space: there is no word end to wrap at.
    const std::string longLine(300, 'w');
    for (const char* line : {"Model 'Ventes' consolid\xE9 \xE0 100%%", "Variable %PAGE% stays as written",
                             "Tab\there and control \x01 characters", longLine.c_str()})
        AppendToMessagesWindow(main, line);
    const DateOfRun date;
    automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_PRINT);
    // The message with front() is evaluated only if the assertion fails, that is, when there is a
    // first failure to show.
    ASSERT_TRUE(failures.empty()) << failures.front();
    const std::string pdf = OnlyPdf();
    ASSERT_EQ(pdf, folder + "/Messages.pdf");
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Model 'Ventes' consolid\xC3\xA9 \xC3\xA0 100%%"), std::string::npos) << text;
    EXPECT_NE(text.find("Variable %PAGE% stays as written"), std::string::npos) << text;
    EXPECT_NE(text.find("characters"), std::string::npos) << text;
    EXPECT_NE(text.find("Messages"), std::string::npos) << text;
    // The footer's page number is expanded although the same variable in a message stays as
    // written: the messages are printed literally.
    EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
    EXPECT_TRUE(date.FoundIn(text)) << text;
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(TextDocumentTest, WrappedTextStaysInsideTheBox) {
    std::string longLine;
    for (int i = 0; i < 60; ++i)
        longLine += "word" + std::to_string(i) + " ";
    longLine += "END";
    HWND window = MakeTop("Description");
    ASSERT_TRUE(PrintTextDocument(window, longLine.c_str(), nullptr, 1));
    const std::string text = Shell("pdftotext '" + OnlyPdf() + "' -");
    EXPECT_NE(text.find("word0"), std::string::npos) << text;
    EXPECT_NE(text.find("END"), std::string::npos) << text;
    // The sixty words take several lines, none of them wider than the box.
    int lines = 0;
    // Counts one for the line that holds the first word, then one for each line end after it.
    for (size_t at = text.find("word"); at != std::string::npos; at = text.find('\n', at + 1))
        ++lines;
    EXPECT_GT(lines, 3);
    // One xMax per word, in points. The value begins six characters after the find, past the
    // attribute's name and opening quote, and atof stops at the closing quote.
    const std::string bbox = Shell("pdftotext -bbox '" + OnlyPdf() + "' -");
    // Every word's right edge is left of the box's right side (about 545 points on A4).
    for (size_t at = bbox.find("xMax=\""); at != std::string::npos; at = bbox.find("xMax=\"", at + 1))
        EXPECT_LT(std::atof(bbox.c_str() + at + 6), 560.0);
}

TEST_F(TextDocumentTest, TheBodyBoxStartsWhereThePageSetupPutsIt) {
    HWND window = MakeTop("Box");
    ASSERT_TRUE(PrintTextDocument(window, "First line\r\nSecond line", nullptr, 0));
    const std::string png = PictureDir() + "/text_document_page";
    // The same page twice: the grey .pgm is read below, the .png is a picture to look at. pdftoppm
    // adds the extension to the name.
    Shell("pdftoppm -r 300 -gray -singlefile '" + OnlyPdf() + "' '" + png + "'");
    Shell("pdftoppm -r 300 -png -singlefile '" + OnlyPdf() + "' '" + png + "'");
    const std::string pgm = ReadFile(png + ".pgm");
    ASSERT_EQ(pgm.substr(0, 2), "P5");
    int width = 0, height = 0, depth = 0, offset = 0;
    // %n stores how many characters the header took and is not counted in the result, so three
    // values are expected, not four.
    ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &depth, &offset), 3);
    // The width of A4 at 300 dots per inch: 210 / 25.4 x 300 = 2480.3.
    ASSERT_EQ(width, 2480);
    const auto pixel = [&](int x, int y) {
        // One whitespace character separates the header from the pixels, hence the + 1. A grey
        // pixel is one byte, made unsigned so that white reads as 255 and not as a negative
        // number.
        return static_cast<unsigned char>(pgm[static_cast<size_t>(offset + 1 + y * width + x)]);
    };
    // The box's top left corner: ink at (106, 317) along both sides, white just outside.
    const auto darkNear = [&](int x, int y) {
        // Looks at the pixel and its eight neighbours, so that rounding in the renderer may move a
        // line by one pixel.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixel(x + dx, y + dy) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkNear(106, 317));
    // 34 pixels along the top side, then 23 down the left one: a single dark spot at the corner
    // would not pass.
    EXPECT_TRUE(darkNear(140, 317));
    EXPECT_TRUE(darkNear(106, 340));
    // The neighbours reach to (101, 311), still clear of both sides.
    EXPECT_FALSE(darkNear(100, 310));
}

TEST_F(TextDocumentTest, ABlankCaptionGivesTheDefaultTitle) {
    HWND window = MakeTop("   ");
    ASSERT_TRUE(PrintTextDocument(window, "x", nullptr, 0));
    EXPECT_EQ(OnlyPdf(), folder + "/T-Quorvane - Document.pdf");
    EXPECT_NE(Shell("pdftotext '" + OnlyPdf() + "' -").find("T-Quorvane - Document"), std::string::npos);
    // Without a window or without a text the call is refused.
    EXPECT_FALSE(PrintTextDocument(nullptr, "x", nullptr, 0));
    EXPECT_FALSE(PrintTextDocument(window, nullptr, nullptr, 0));
}

TEST_F(TextDocumentTest, TheLogTellsTheFileEachPrintWentTo) {
    // A title naming a drive or folders still gives one file in the printer's folder.
    HWND window = MakeTop("Description of Model: Library/loans");
    ASSERT_TRUE(PrintTextDocument(window, "x", nullptr, 0));
    const std::string pdf = OnlyPdf();
    // The colon and the slash are dropped, not replaced, so "Library/loans" becomes "Libraryloans"
    // and names no folder.
    EXPECT_EQ(pdf, folder + "/Description of Model Libraryloans.pdf");
    EXPECT_EQ(MessagesText(), "The printed document is the file " + pdf);
    // A second one of that name gets a name of its own, and the log names that one.
    ASSERT_TRUE(PrintTextDocument(window, "y", nullptr, 0));
    const auto names = FilesIn(folder);
    ASSERT_EQ(names.size(), 2u);
    // The order of the listing is not relied on: the second file is whichever of the two is not
    // the first.
    const std::string second = folder + "/" + (folder + "/" + names[0] == pdf ? names[1] : names[0]);
    EXPECT_EQ(MessagesText(),
              "The printed document is the file " + pdf + "\r\nThe printed document is the file " + second);
    EXPECT_TRUE(failures.empty());
}

TEST_F(TextDocumentTest, ALongCaptionNamesTheDocumentByItsFirstSixtyCharacters) {
    // Ten characters more than the file name keeps; the title on the page still shows all 70.
    const std::string caption(70, 'c');
    HWND window = MakeTop(caption.c_str());
    ASSERT_TRUE(PrintTextDocument(window, "x", nullptr, 0));
    EXPECT_EQ(OnlyPdf(), folder + "/" + std::string(60, 'c') + ".pdf");
    EXPECT_NE(Shell("pdftotext '" + OnlyPdf() + "' -").find(caption), std::string::npos);
}

// A window whose message, dispatched by the job's own pump, presses the progress dialog's
// Cancel as a user would.
LRESULT CALLBACK CancelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message is posted before printing starts and waits in the queue. By the time the job's
    // pump dispatches it, the progress dialog is open and its handle is in the job's state.
    if (msg == WM_USER) {
        automation::PressButton(GetPrintJobState().progressDialog, IDCANCEL);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Adds a window that exists just to receive that message; it is not shown.
class CancelTest : public TextDocumentTest {
protected:
    void SetUp() override {
        TextDocumentTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = CancelProc;
        wc.lpszClassName = "PrintCancelTest";
        RegisterClass(&wc);
        canceller = CreateWindow("PrintCancelTest", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The window goes before its class, since a class cannot be unregistered while a window of
        // it exists.
        DestroyWindow(canceller);
        UnregisterClass("PrintCancelTest", nullptr);
        TextDocumentTest::TearDown();
    }
    HWND canceller = nullptr;
};

TEST_F(CancelTest, CancelAnsweredNoGoesOn) {
    // Posted, not sent: a sent message would run the procedure at once, before there is a dialog
    // to cancel.
    PostMessage(canceller, WM_USER, 0, 0);
    automation::AnswerMessageBox("cancel printing", IDNO);
    ASSERT_TRUE(PrintTextDocument(main, "kept", nullptr, 0));
    // The answer has been used up, so the Cancel did reach the job and the question was asked.
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_FALSE(OnlyPdf().empty());
}

TEST_F(CancelTest, CancelAnsweredYesLeavesNothing) {
    PostMessage(canceller, WM_USER, 0, 0);
    automation::AnswerMessageBox("cancel printing", IDYES);
    EXPECT_FALSE(PrintTextDocument(main, "dropped", nullptr, 0));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_TRUE(FilesIn(folder).empty());
    // A cancelled job has to undo what it did to the owner window as well: its input is back on
    // and the dialog's handle is cleared.
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetPrintJobState().progressDialog, nullptr);
    EXPECT_EQ(test_hooks::PrinterEscapeCount(ABORTDOC), 1);
}

TEST_F(TextDocumentTest, PagesEndByFramesOrByBands) {
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    for (const bool banding : {false, true}) {
        setup.banding = banding;
        Remeasure();
        // The counters add up over jobs; without the reset the second round would include the
        // first one's frames.
        test_hooks::ResetPrinterEscapeCounts();
        for (const auto& name : FilesIn(folder))
            std::filesystem::remove(folder + "/" + name);
        ASSERT_TRUE(PrintTextDocument(main, text.c_str(), nullptr, 0)) << banding;
        const int pages = PdfPages(OnlyPdf());
        EXPECT_GE(pages, 2) << banding;
        // Each mode ends its pages in its own way: a job of three pages gives three NEWFRAMEs and
        // no NEXTBAND, or six NEXTBANDs and no NEWFRAME.
        EXPECT_EQ(test_hooks::PrinterEscapeCount(NEWFRAME), banding ? 0 : pages);
        EXPECT_EQ(test_hooks::PrinterEscapeCount(NEXTBAND), banding ? 2 * pages : 0);
        // The last line of the text, to show that no page was lost at the end in either mode.
        EXPECT_NE(Shell("pdftotext '" + OnlyPdf() + "' -").find("Line 149"), std::string::npos);
    }
}

TEST_F(TextDocumentTest, NoPrinterOrARefusedDocumentFailsWithItsMessage) {
    // The folder does not exist, so the document cannot be started although there is a printer.
    setup.folder = folder + "/missing";
    Remeasure();
    automation::AnswerMessageBox("could not start", IDOK);
    EXPECT_FALSE(PrintTextDocument(main, "x", nullptr, 0));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_TRUE(IsWindowEnabled(main));

    WriteProfileString("windows", "device", "");
    // The printer's state is dropped and read again, so that the empty device entry takes effect.
    // Reading the settings succeeds even without a printer; it is the print call that fails.
    ResetPrinterState();
    ASSERT_EQ(InitPrinterSettings(), 1);
    automation::AnswerMessageBox("no printer", IDOK);
    EXPECT_FALSE(PrintTextDocument(main, "x", nullptr, 0));
    EXPECT_TRUE(automation::PendingAnswers().empty());
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(TextDocumentTest, AQueueReceivesTheDocumentAndAFailingOneIsTold) {
    const std::string bin = MakeScratchDir(), log = MakeScratchDir() + "/lp.log";
    // Copied into a string before PATH is changed, since the pointer from getenv need not stay
    // valid after setenv.
    const std::string oldPath = std::getenv("PATH");
    // The test's folder comes first in the path, so its own `lp` is found before the system's.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    setup.queue = "office";
    Remeasure();
    for (const int status : {0, 1}) {
        WriteFile(bin + "/lp", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + log + "'\nexit " +
                                   std::to_string(status) + "\n");
        chmod((bin + "/lp").c_str(), 0755);
        // A box is expected for the failing round alone; a status of 0 has to pass without one.
        if (status != 0)
            automation::AnswerMessageBox("could not be completed", IDOK);
        PrintTextDocument(MakeTop("Queued"), "to the queue", nullptr, 0);
        EXPECT_TRUE(automation::PendingAnswers().empty()) << status;
        // Holds in both rounds: the command received the title even when it then reported failure.
        EXPECT_NE(ReadFile(log).find("-t\nQueued\n"), std::string::npos) << ReadFile(log);
        EXPECT_TRUE(FilesIn(folder).empty());
        EXPECT_EQ(MessagesText(), "") << "a spooled document is in no file to name";
    }
    // The environment belongs to the whole process, so later tests would otherwise find the test's
    // `lp`.
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace tq::test
