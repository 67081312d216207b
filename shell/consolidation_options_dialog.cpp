/*
 * Lets the user edit a working copy of the six option flags held in one static state.
 * EditConsolidationOptions fills the copy from the stored options or the caller's, and the dialog
 * procedure shows it in the controls. OK reads every control back into the copy before the dialog
 * closes, and only then does the copy replace its source. Cancel, or a dialog that did not run,
 * leaves the source untouched.
 */
#include "shell/consolidation_options_dialog.h"

#include "foundation/help_commands.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "resources/run_dialogs_ids.h"
#include "shell/connection_settings.h"

namespace {

// The open dialog's working values and whether they are the stored ones.
struct OptionsDialogState {
    ConsolidationOptions values{};
    bool stored = false;
};
OptionsDialogState& State() {
    static OptionsDialogState state;
    return state;
}

void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void ShowOptions(HWND dialog) {
    const ConsolidationOptions& o = State().values;
    Check(dialog, IDC_OPT_SELECT_ALL, o.SelectAll != 0);
    // A run's preselection has already been applied when it opened.
    EnableWindow(GetDlgItem(dialog, IDC_OPT_SELECT_ALL), State().stored);
    Check(dialog, IDC_OPT_CONFIRMATION, o.Confirmation != 0);
    CheckRadioButton(dialog, IDC_OPT_AUTO_EXTRACT_NO, IDC_OPT_AUTO_EXTRACT_YES,
                     o.AutoExtract ? IDC_OPT_AUTO_EXTRACT_YES : IDC_OPT_AUTO_EXTRACT_NO);
    Check(dialog, IDC_OPT_CONFIRM_EXTRACTION, o.ConfirmExtraction != 0);
    // Only the enabling depends on automatic extraction; the tick above is shown either way, so a
    // stored choice stays visible while greyed.
    EnableWindow(GetDlgItem(dialog, IDC_OPT_CONFIRM_EXTRACTION), o.AutoExtract != 0);
    CheckRadioButton(dialog, IDC_OPT_PUBLIC, IDC_OPT_PRIVATE,
                     o.PrivateNewSubmodel ? IDC_OPT_PRIVATE : IDC_OPT_PUBLIC);
    Check(dialog, IDC_OPT_SUBMODEL_AUTHOR, o.UseSubmodelAuthor != 0);
}

// A greyed box still gives its tick: the choice comes back when extraction is on again.
void ReadOptions(HWND dialog) {
    ConsolidationOptions& o = State().values;
    o.SelectAll = IsChecked(dialog, IDC_OPT_SELECT_ALL);
    o.Confirmation = IsChecked(dialog, IDC_OPT_CONFIRMATION);
    o.AutoExtract = IsChecked(dialog, IDC_OPT_AUTO_EXTRACT_YES);
    o.ConfirmExtraction = IsChecked(dialog, IDC_OPT_CONFIRM_EXTRACTION);
    o.PrivateNewSubmodel = IsChecked(dialog, IDC_OPT_PRIVATE);
    o.UseSubmodelAuthor = IsChecked(dialog, IDC_OPT_SUBMODEL_AUTHOR);
}

INT_PTR OnCommand(HWND dialog, int id) {
    switch (id) {
        case IDC_OPT_AUTO_EXTRACT_NO:
        case IDC_OPT_AUTO_EXTRACT_YES:
            // Clicking changes just the enabling of the dependent box; the working values stay as
            // they were until OK.
            EnableWindow(GetDlgItem(dialog, IDC_OPT_CONFIRM_EXTRACTION), id == IDC_OPT_AUTO_EXTRACT_YES);
            return TRUE;
        case IDOK:
            ReadOptions(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case kHelpCommandId:
            ShowAppHelpTopic(dialog, HELP_CONSOLIDATION_OPTIONS);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK ConsolidationOptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            ShowOptions(dialog);
            // TRUE lets the system place the focus on the first control.
            return TRUE;
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

int EditConsolidationOptions(HWND window, int useStored, ConsolidationOptions* options) {
    // A null options is refused only when it would be the source; with useStored it is never
    // touched.
    if (!useStored && options == nullptr) {
        return 0;
    }
    // Comes before the copy below, so the stored options are taken after any first load of the
    // settings.
    LoadConnectionSettings(window);
    // Both members are set on each call because the static state still holds the previous dialog's
    // values.
    State().stored = useStored != 0;
    State().values = useStored ? *tq::StoredConsolidationOptions() : *options;
    if (RunModalDialog(window, ConsolidationOptionsDialogProc, IDD_CONSOLIDATION_OPTIONS) != 1) {
        return 0;
    }
    if (useStored) {
        *tq::StoredConsolidationOptions() = State().values;
        // Takes no argument, so the stored set must already have been replaced by the line above.
        SaveConsolidationOptions();
    } else {
        *options = State().values;
    }
    return 1;
}

int EditStoredConsolidationOptions(HWND window) {
    // Null is allowed here because useStored is 1.
    return EditConsolidationOptions(window, 1, nullptr);
}
