/*
 * Lets the user edit the project and model names and codes held in the run of the open
 * consolidation dialog. The procedure works directly on that run: OnInit shows its texts, and on
 * OK TakeNames checks the fields and writes them back. Only when all four pass is
 * SetConsolidationNewNames called and the dialog ended with 1. The run is looked up again for
 * every message, so the dialog keeps no state of its own.
 */
#include "shell/new_names_dialog.h"

#include "dictionary_db/cursor.h"
#include "foundation/modal_dialogs.h"
#include "foundation/name_code_fields.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "repository/run_context.h"
#include "resources/run_dialogs_ids.h"
#include "shell/consolidation_dialog.h"
#include "shell/model_pickers.h"

namespace {

void OnInit(HWND dialog, const RunContext& run) {
    const std::pair<int, const char*> fields[] = {{IDC_NEW_PROJECT_NAME, run.projectName},
                                                  {IDC_NEW_PROJECT_CODE, run.projectCode},
                                                  {IDC_NEW_MODEL_NAME, run.modelName},
                                                  {IDC_NEW_MODEL_CODE, run.modelCode}};
    for (const auto& [id, text] : fields) {
        // EM_LIMITTEXT restricts what the user types, not what SetDlgItemText puts in, so the
        // order of these two calls does not matter.
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 30, 0);
        SetDlgItemText(dialog, id, text);
    }
    // The model type is only shown; TakeNames does not read it back.
    SetDlgItemText(dialog, IDC_NEW_TYPE, run.modelType);
}

// Each field is checked and its cleaned text written into the run, in order; the first
// failure keeps the dialog open.
bool TakeNames(HWND dialog, RunContext& run) {
    // The && chain stops at the first field that fails, so the fields after it are neither checked
    // nor written. If the model name fails, the model code is not looked at until the next OK.
    return CheckNameField(dialog, IDC_NEW_PROJECT_NAME, run.projectName) &&
           CheckCodeField(dialog, IDC_NEW_PROJECT_CODE, run.projectCode) &&
           CheckNameField(dialog, IDC_NEW_MODEL_NAME, run.modelName) &&
           CheckCodeField(dialog, IDC_NEW_MODEL_CODE, run.modelCode);
}

void OnPickProject(HWND dialog) {
    char name[31] = "", code[31] = "";
    // Only the texts are wanted here, so null is passed for the id. After a cancelled pick the
    // fields keep what the user had typed.
    if (PickProject(dialog, name, code, nullptr)) {
        SetDlgItemText(dialog, IDC_NEW_PROJECT_NAME, name);
        SetDlgItemText(dialog, IDC_NEW_PROJECT_CODE, code);
    }
}

INT_PTR OnCommand(HWND dialog, int id, RunContext& run) {
    switch (id) {
        case IDC_NEW_PROJECT_NAME_FROM_CODE:
            // The Derive calls take the field to fill first and the field to read second; swapping
            // the ids would overwrite the user's source text.
            DeriveNameFieldFromCode(dialog, IDC_NEW_PROJECT_NAME, IDC_NEW_PROJECT_CODE);
            return TRUE;
        case IDC_NEW_PROJECT_CODE_FROM_NAME:
            DeriveCodeFieldFromName(dialog, IDC_NEW_PROJECT_CODE, IDC_NEW_PROJECT_NAME);
            return TRUE;
        case IDC_NEW_MODEL_NAME_FROM_CODE:
            DeriveNameFieldFromCode(dialog, IDC_NEW_MODEL_NAME, IDC_NEW_MODEL_CODE);
            return TRUE;
        case IDC_NEW_MODEL_CODE_FROM_NAME:
            DeriveCodeFieldFromName(dialog, IDC_NEW_MODEL_CODE, IDC_NEW_MODEL_NAME);
            return TRUE;
        case IDC_NEW_PICK_PROJECT:
            OnPickProject(dialog);
            return TRUE;
        case IDOK:
            // The consolidation dialog is told only after the run holds all the checked texts.
            // When a check fails the command still counts as handled and the dialog stays open.
            if (TakeNames(dialog, run)) {
                tq::SetConsolidationNewNames();
                EndDialog(dialog, 1);
            }
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK NewNamesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    RunContext* run = tq::ConsolidationDialogRun();
    // Without a run there is nothing to show or to write, so no handler that needs one is called.
    if (run == nullptr) {
        return FALSE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            OnInit(dialog, *run);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam), *run);
        default:
            return FALSE;
    }
}

int RunNewNamesDialog(HWND window) {
    // Checked before opening, because without a run the procedure would leave the commands that
    // reach it unhandled, IDCANCEL included, and the dialog could not be closed through OnCommand.
    if (tq::ConsolidationDialogRun() == nullptr) {
        return 0;
    }
    return RunModalDialog(window, NewNamesDialogProc, IDD_NEW_NAMES) == 1 ? 1 : 0;
}
