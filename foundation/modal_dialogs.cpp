#include "foundation/modal_dialogs.h"
#include "foundation/window_classes.h"

#include <strings.h>

#include "foundation/application.h"

namespace {

struct ModalFilterState {
    HHOOK filter = nullptr;
    unsigned filterUses = 0;
};

ModalFilterState& State() {
    static ModalFilterState state;
    return state;
}

bool IsListView(HWND hwnd) {
    return tq::IsWindowOfClass(hwnd, "TQDataTbl");
}

// F6: from the control with the message back through the dialog's controls to the
// nearest list-view control before it.
LRESULT JumpToListView(HWND target) {
    HWND parent = GetParent(target);
    if (parent == nullptr || IsListView(GetDlgItem(parent, GetDlgCtrlID(target)))) {
        return 0;
    }
    for (HWND w = GetWindow(target, GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV)) {
        if (IsListView(w)) {
            SetFocus(w);
            return 1;
        }
    }
    return 0;
}

// The dialog that holds the window with the key: a control inside a control (the edit of
// an editable combo box) belongs to the dialog, not to the control around it.
HWND DialogOf(HWND target) {
    HWND w = target;
    while (w != nullptr && (GetWindowLong(w, GWL_STYLE) & WS_CHILD) != 0) {
        w = GetParent(w);
    }
    return w;
}

}  // namespace

LRESULT CALLBACK DialogMessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) {
        return State().filter != nullptr ? CallNextHookEx(State().filter, code, wParam, lParam) : 0;
    }
    if (code != MSGF_DIALOGBOX) {
        return 0;
    }
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg == nullptr || msg->message != WM_KEYDOWN) {
        return 0;
    }
    if (msg->wParam == VK_F1) {
        PostMessage(DialogOf(msg->hwnd), WM_COMMAND, MAKEWPARAM(kHelpCommandId, 0), 0);
        return 1;
    }
    if (msg->wParam == VK_F6) {
        return JumpToListView(msg->hwnd);
    }
    return 0;
}

int InstallDialogMessageFilter() {
    if (State().filterUses++ == 0) {
        State().filter = SetWindowsHookEx(WH_MSGFILTER, DialogMessageFilter, nullptr, 0);
    }
    return 1;
}

int RemoveDialogMessageFilter() {
    if (State().filterUses > 0 && --State().filterUses == 0) {
        if (State().filter != nullptr) {
            UnhookWindowsHookEx(State().filter);
        }
        State().filter = nullptr;
    }
    return 1;
}

INT_PTR RunModalDialog(HWND parent, DLGPROC proc, WORD templateId) {
    InstallDialogMessageFilter();
    INT_PTR result = DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(templateId), parent, proc, 0);
    RemoveDialogMessageFilter();
    if (parent != nullptr && IsWindow(parent)) {
        UpdateWindow(parent);
    }
    return result;
}
