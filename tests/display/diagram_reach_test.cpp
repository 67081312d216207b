// The pointer reaches every control of the diagram library's dialogs, each opened by its
// own entry on the graph editor's window: for every visible, enabled control the window
// manager's hit test at its centre (which the X server's clicks go through) must find it.
// The group frames drawn over the print dialog's buttons and page chooser must not take the
// click.

#include <string>

#include "diagram/class_settings.h"
#include "diagram/diagram_option_dialogs.h"
#include "diagram/diagram_printing.h"
#include "diagram/font_choice_dialog.h"
#include "diagram/name_code_rules_dialog.h"
#include "foundation/bitmap_button.h"
#include "foundation/font_table.h"
#include "platform/windows.h"
#include "resources/diagram_dialogs_ids.h"
#include "resources/diagram_ids.h"
#include "resources/diagram_printing_ids.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/printing/pdf_printer_setup.h"
#include "tests/support/test_env.h"
// Last: they bring Xlib's macros.
#include "tests/display/display_fixture.h"
#include "tests/display/pointer_reach.h"

namespace tq::test {
namespace {

// The diagram library's dialogs, each opened by its own entry on the graph editor's window.
class DiagramReachTest : public DisplayTest, public GraphEditorHostWindow {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        OpenHost();
        RegisterBitmapButtonClass(nullptr);
        LoadScreenFontList();
        pdf::PrinterSetup printer;
        printer.folder = MakeScratchDir();
        ASSERT_NO_FATAL_FAILURE(UsePdfPrinter(printer));
    }
    void TearDown() override {
        ResetPrintJobState();
        FreeScreenFontList();
        CloseHost();
        DisplayTest::TearDown();
    }
};

TEST_F(DiagramReachTest, EveryControlOfTheDiagramDialogsTakesThePointer) {
    ReachTable table;
    table.Modal("Print graphics", IDD_PRINT_GRAPHICS, IDCANCEL,
                [&] { PrintDiagram(window, "Reach", document->graph, 1.0f, 0); });
    table.Modal("Page scale", IDD_PAGE_SCALE, IDCANCEL, [&] { OpenPageScaleDialog(window, document); });
    table.Modal("Colour scope", IDD_COLOUR_SCOPE, IDCANCEL, [&] { AskColourChangeScope(window); });
    table.Modal("Name and code rules", IDD_NAME_CODE_RULES, IDCANCEL, [&] { RunNameCodeDialog(window); });
    const FontDescriptor arial{"Arial", 10, FONT_STYLE_REGULAR};
    table.Modal("Font choice", IDD_FONT_CHOICE, IDCANCEL, [&] { OpenFontChoiceDialog(window, &arial); });
    DynArray* classes = CreateClassSettingsList();
    AddClassSettingsEntry(classes, SYMBOL_CLASS_RECTANGLE, IDS_HOST_MODEL_CAPTION, nullptr, 0);
    table.Modal("Display options", IDD_DISPLAY_OPTIONS, IDCANCEL,
                [&] { OpenDisplayOptions(window, document, classes); });
    FreeClassSettingsList(classes);
    table.Expect();
}

}  // namespace
}  // namespace tq::test
