// The pointer reaches every control of every dialog template compiled from resources/, each
// made with a procedure that leaves it as the template draws it: for every visible, enabled
// control the window manager's hit test at its centre must find that control, as a user's
// click through the X server does. A frame drawn over controls (the strip behind the
// Messages window's and the text editor's buttons, the group frames of the printing
// dialogs) must not take the click. The program's own windows are the rows of
// program_reach_test.cpp and diagram_reach_test.cpp.

#include <string>
#include <vector>

#include "listview/datatbl.h"
#include "platform/kernel/resources.h"
#include "platform/windows.h"
#include "resources/diagram_ids.h"
#include "resources/extended_attributes_ids.h"
#include "resources/text_editing_ids.h"
// Last: they bring Xlib's macros.
#include "tests/display/pointer_reach.h"
#include "tests/display/template_classes.h"

namespace tq::test {
namespace {

std::string TemplateRow(int id) {
    return "template " + std::to_string(id);
}

// The templates' controls that no pointer reaches by design: each lies where the template
// puts it only for its dialog's procedure to hide it or the control it shares a place with.
const std::vector<OutOfReach>& TemplateOutOfReach() {
    // The text dialogs' default button is what Enter presses to type a line break: it lies
    // outside the dialog, and the procedure hides it as well.
    static const char* const kEntersButton = "Enter's hidden default button, placed outside the dialog";
    // The code rules lie where the name rules do, beneath them; the procedure shows one set.
    static const char* const kCodeRules = "a code rule, beneath the name rule of its place; one set shows";
    // A default value is typed in an edit or, for a type with constants, chosen in a combo
    // box beneath it; the procedure shows one.
    static const char* const kValueCombo = "the value's combo box, beneath its edit; one of them shows";
    static const std::vector<OutOfReach> table = [] {
        std::vector<OutOfReach> t = {
            {TemplateRow(IDD_EDIT_DESCRIPTION), IDOK, kEntersButton},
            {TemplateRow(IDD_EDIT_TEXT), IDOK, kEntersButton},
            {TemplateRow(IDD_EDIT_SHORT_TEXT), IDOK, kEntersButton},
            {TemplateRow(IDD_EXA_DEFINITIONS), 109, kValueCombo},
            {TemplateRow(IDD_EXA_VALUES), 112, kValueCombo},
        };
        for (int id = IDC_NAME_USE_DEFAULTS; id <= IDC_NAME_NO_ACCENTS; ++id) {
            t.push_back({TemplateRow(IDD_NAME_CODE_RULES), id + IDC_CODE_RULES_OFFSET, kCodeRules});
        }
        return t;
    }();
    return table;
}

INT_PTR CALLBACK AsDrawnProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

std::string RowName(const res::Resource& r) {
    return r.name != nullptr ? std::string("template ") + r.name : TemplateRow(r.id);
}

using TemplateReachTest = TemplateClassesTest;

TEST_F(TemplateReachTest, EveryTemplatesControlsTakeThePointer) {
    const res::ResourceSet& set = tq_program_resource_set;
    ReachTable table;
    for (std::size_t i = 0; i < set.count; ++i) {
        const res::Resource& r = set.resources[i];
        if (r.type_name != nullptr || r.type_id != 5 || r.object == nullptr) {
            continue;  // not a dialog template
        }
        const auto* t = static_cast<const res::DialogTemplate*>(r.object);
        const std::string row = RowName(r);
        HWND dialog = CreateDialogParam(nullptr, r.name != nullptr ? r.name : MAKEINTRESOURCE(r.id), nullptr,
                                        AsDrawnProc, 0);
        if (dialog == nullptr) {
            ADD_FAILURE() << row << " (\"" << t->caption << "\") could not be made";
            continue;
        }
        int made = 0;
        for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            ++made;
        }
        EXPECT_GE(made, static_cast<int>(t->control_count)) << row << ": a control of it was not made";
        // Shown and painted, as a user sees it before a click.
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        UpdateWindow(dialog);
        Pump();
        table.Check(dialog, row, TemplateOutOfReach(), true);
        DestroyWindow(dialog);
        Pump();
    }
    EXPECT_GE(table.rows.size(), 60u) << "the resource set's dialog templates";
    table.Expect();
}

}  // namespace
}  // namespace tq::test
