// Every dialog template compiled from resources/, run as a modal dialog on the display with a
// procedure that leaves it as the template makes it: wherever the person is (a field, a list,
// a grid, a button, a picture button), a dialog or a box opened over it gives the focus back
// to that very control when it closes, with a field's caret and selection as they were. The
// program's own openings are the rows of tests/shell/nested_dialogs_test.cpp.

#include <set>
#include <string>
#include <vector>

#include "listview/datatbl.h"
#include "platform/kernel/resources.h"
#include "platform/user/dialog.h"
#include "platform/windows.h"
#include "tests/support/dialog_template.h"
// Last: it brings Xlib's macros.
#include "tests/display/template_classes.h"

namespace tq::test {
namespace {

INT_PTR CALLBACK AsMadeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    return name;
}

class TemplateFocusTest : public TemplateClassesTest {
protected:
    void SetUp() override {
        TemplateClassesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        automation::SetFailureHandler([this](const std::string& message) { failures_.push_back(message); });
    }
    void TearDown() override {
        automation::SetFailureHandler(nullptr);
        automation::Reset();
        TemplateClassesTest::TearDown();
    }
    std::vector<std::string> failures_;
};

TEST_F(TemplateFocusTest, OverEveryTemplatesControlsANestedDialogOrBoxGivesTheFocusBack) {
    static const res::DialogControl kInner[] = {
        {"BUTTON", "OK", false, IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 0, 10, 10, 40,
         14},
    };
    const res::DialogTemplate inner =
        MakeDialogTemplate("Nested", 60, 34, kInner, WS_SYSMENU | DS_MODALFRAME);
    HWND owner = Keep(CreateWindow("STATIC", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr));
    const res::ResourceSet& set = tq_program_resource_set;
    int templates = 0, controls = 0;
    std::vector<std::string> lost;
    for (std::size_t i = 0; i < set.count; ++i) {
        const res::Resource& r = set.resources[i];
        if (r.type_name != nullptr || r.type_id != 5 || r.object == nullptr) {
            continue;  // not a dialog template
        }
        const std::string row = r.name != nullptr ? std::string(r.name) : std::to_string(r.id);
        automation::OnDialogOpen(r.name != nullptr ? 0 : r.id, [&](HWND dialog) {
            ++templates;
            // One control of each kind the person may be on.
            std::set<std::string> kinds;
            HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
            for (HWND c = first; c != nullptr;) {
                if (kinds.insert(ClassOf(c)).second) {
                    ++controls;
                    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), TRUE);
                    HWND at = GetFocus();
                    SendMessage(at, EM_SETSEL, 1, 1);
                    for (bool box : {false, true}) {
                        if (box) {
                            automation::AnswerNextMessageBox(IDOK);
                            MessageBox(dialog, "Over the dialog.", "Box", MB_OK);
                        } else {
                            automation::OnDialogOpen(0, [](HWND nested) { EndDialog(nested, IDOK); });
                            DialogBoxIndirectParam(nullptr, &inner, dialog, AsMadeProc, 0);
                        }
                        DWORD start = 0, end = 0;
                        SendMessage(GetFocus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                    reinterpret_cast<LPARAM>(&end));
                        if (GetFocus() != at || start != end) {
                            lost.push_back(row + " (" + ClassOf(c) +
                                           (box ? ") under a box" : ") under a dialog"));
                        }
                    }
                }
                c = GetNextDlgTabItem(dialog, c, FALSE);
                if (c == first) {
                    break;
                }
            }
            EndDialog(dialog, IDCANCEL);
        });
        DialogBoxParam(nullptr, r.name != nullptr ? r.name : MAKEINTRESOURCE(r.id), owner, AsMadeProc, 0);
        automation::ClearAnswers();
    }
    EXPECT_GE(templates, 60) << "the resource set's dialog templates";
    EXPECT_GE(controls, templates);
    for (const std::string& where : lost) {
        ADD_FAILURE() << "the focus was not given back in " << where;
    }
    for (const std::string& failure : failures_) {
        ADD_FAILURE() << failure;
    }
}

}  // namespace
}  // namespace tq::test
