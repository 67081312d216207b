// The PDF printer as a test describes it, with the printing module started over on it.
#pragma once

#include <gtest/gtest.h>

#include "foundation/ini_profile.h"
#include "foundation/printer_state.h"
#include "platform/gdi/pdf_printer.h"
#include "platform/kernel/profile.h"
#include "printing/print_jobs.h"
#include "printing/printer_rendering.h"
#include "printing/report_model.h"

namespace tq::test {

// Saves `setup` as the printer "PDF", makes it the printer in use whatever an earlier test
// chose, and measures it afresh, with no job, report or output left from before.
inline void UsePdfPrinter(const pdf::PrinterSetup& setup) {
    ASSERT_TRUE(pdf::SavePrinterSetup("PDF", setup));
    WriteProfileString("windows", "device", nullptr);  // without one, WIN.INI answers "PDF"
    WriteAppIniString("Printer", nullptr);
    ResetPrinterState();
    ResetPrintJobState();
    ResetReportState();
    ResetPrinterOutputState();
    ASSERT_EQ(InitPrinterSettings(), 1);
}

}  // namespace tq::test
