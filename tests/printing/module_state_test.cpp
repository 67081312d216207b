#include <gtest/gtest.h>

#include "printing/print_jobs.h"
#include "printing/printer_rendering.h"
#include "printing/printer_state.h"
#include "printing/report_model.h"
#include "tests/support/module_state_cases.h"

namespace {

// Each module's reset brings back the state it had when the program started.
TEST(PrintingModuleState, EachResetBringsBackTheStartState) {
    const tq::test::ModuleStateCase cases[] = {
        {"printer state",
         [] {
             tq::MutablePrinterSettings().initialised = 1;
             tq::MutablePrinterSettings().dpiX += 1;
         },
         [] { return tq::MutablePrinterSettings().initialised == 0 && GetPrinterDpiX() == 0; },
         tq::ResetPrinterState},
        {"print job", [] { SetPrintJobFailed(1); }, [] { return IsPrintJobFailed() == 0; },
         tq::ResetPrintJobState},
        {"report engine",
         [] {
             ApplyReportDefaults();
             SetPageCounter(GetPageCounter() + 3);
         },
         [] { return GetPageCounter() == 0 && tq::Report().defaultsApplied == 0; }, tq::ResetReportState},
    };
    tq::test::ExpectResetsBringBackTheStart(cases);
}

}  // namespace
