// What the printing tests share: a fresh PDF printer writing into a scratch folder, a fresh
// report engine, and poppler-utils to read the documents back.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/application.h"
#include "foundation/date_time.h"
#include "foundation/font_table.h"
#include "foundation/printer_state.h"
#include "foundation/text_printing.h"
#include "foundation/three_d_frames.h"
#include "platform/gdi/pdf_printer.h"
#include "printing/print_jobs.h"
#include "printing/printer_rendering.h"
#include "printing/report_model.h"
#include "tests/platform/user_test_support.h"
#include "tests/printing/pdf_printer_setup.h"
#include "tests/support/folder_listing.h"
#include "tests/support/pdf_documents.h"
#include "tests/support/test_env.h"

namespace tq::test {

// The date a report prints is read from the clock while it is made: one made across
// midnight shows either day, so a check takes the date before and after.
class DateOfRun {
public:
    DateOfRun() { FormatCurrentDate(before_); }
    bool FoundIn(const std::string& text) const {
        char after[64];
        FormatCurrentDate(after);
        return text.find(before_) != std::string::npos || text.find(after) != std::string::npos;
    }

private:
    char before_[64] = {};
};

class PrintTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        for (const char* file : {"/WIN.INI", "/TQPDF.INI", "/TQBLV.INI"})
            std::remove((SettingsDir() + file).c_str());
        folder = MakeScratchDir();
        setup.folder = folder;
        ASSERT_NO_FATAL_FAILURE(UsePdfPrinter(setup));
        ASSERT_EQ(InitFontTables(), 1);
        RegisterFrameClass(nullptr);  // the printer choice frames its output choice
        ReloadPrinterFontList();
        main = MakeTop("Main");
        SetMainWindowAndAccelerators(main, nullptr);
        SetTextDocumentPrinter(PrintTextDocument);  // as the program's start-up does
    }
    void TearDown() override {
        SetTextDocumentPrinter(nullptr);
        SetMainWindowAndAccelerators(nullptr, nullptr);
        ResetReportState();
        ResetPrintJobState();
        ResetPrinterState();
        FreeFontTables();
        std::remove((SettingsDir() + "/TQPDF.INI").c_str());
        UserTest::TearDown();
    }
    // Settings of the PDF printer take effect at the next measure.
    void Remeasure() {
        ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
        ResetPrinterState();
        ASSERT_EQ(InitPrinterSettings(), 1);
    }
    std::string OnlyPdf() {
        const auto names = FilesIn(folder);
        return names.size() == 1 ? folder + "/" + names[0] : std::string();
    }

    std::string folder;
    pdf::PrinterSetup setup;
    HWND main = nullptr;
};

}  // namespace tq::test
