/*
 * Puts the printing modules through one pattern: change a module's state, reset it, and check that
 * it reads as at program start. A table row holds a name, the step that changes the state, the
 * check of the start state and the module's reset function. The table goes to a shared helper, so
 * covering another module means adding a row.
 */
#include <gtest/gtest.h>

#include "foundation/printer_state.h"
#include "printing/print_jobs.h"
#include "printing/printer_rendering.h"
#include "printing/report_contents.h"
#include "printing/report_model.h"
#include "printing/report_settings.h"
#include "printing/rtf_output.h"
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
        {"contents list", [] { CreateContentsList(); }, [] { return tq::ContentsEntries() == nullptr; },
         tq::ResetContentsState},
        {"RTF writer",
         [] {
             // These calls change the report engine as well as the RTF writer. This row's reset is
             // the writer's, so the engine is put back within the step.
             SetReportOutputKind(3);
             tq::Report().newSection = 1;
             StartRtfPage();  // no file: nothing is written, but the section is counted
             tq::ResetReportState();
         },
         [] { return tq::GetRtfWriterState().sectionsWritten == 0; }, tq::ResetRtfWriterState},
        {"report types",
         [] {
             ReportHooks hooks;
             hooks.folder = "/nowhere/";
             SetReportHooks(&hooks);
         },
         [] {
             // rfind from position 0 matches just a prefix, so a nonzero result means the path no
             // longer starts with the hooked folder.
             std::string path;
             GetReportIniPath(&path);
             return path.rfind("/nowhere/", 0) != 0 && tq::CurrentReportType().empty();
         },
         tq::ResetReportSettingsState},
    };
    tq::test::ExpectResetsBringBackTheStart(cases);
}

}  // namespace
