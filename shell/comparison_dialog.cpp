/*
 * Lets the user confirm or change the project and model a file is compared with, then hands the
 * choice back to the caller. The caller's header and run are copied into one static state, which
 * the dialog procedure shows and edits. OK passes the field checks and two dictionary lookups
 * before the state takes the fields and the dialog closes. Only then are the results copied back,
 * so Cancel leaves the caller's data as it was.
 */
#include "shell/comparison_dialog.h"

#include "dictionary_db/cursor.h"
#include "foundation/help_commands.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/run_dialogs_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/model_lists.h"
#include "shell/run_header_fields.h"

namespace {

// Lives for one run of the dialog: filled before the window opens, read after it closes. There is
// one instance, so two of these dialogs cannot be open at once.
struct ComparisonDialogState {
    tq::RunHeaderFields fields;
    bool listMissing = false;
};
ComparisonDialogState& State() {
    static ComparisonDialogState state;
    return state;
}

// The limit of 31 counts the terminating null, so at most 30 characters come back, the same length
// that is copied into the run afterwards.
std::string Field(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemText(dialog, id, text, 31);
    return text;
}

// Both must exist in the dictionary; false (and said) keeps the dialog open.
bool ProjectAndModelExist(HWND dialog) {
    const std::string project = Field(dialog, IDC_RUN_PROJECT_NAME);
    LONG projectId = 0;
    char code[31] = "";
    // A false return means the lookup itself failed, and no message is added here. A name that is
    // not found succeeds with the id still 0, which is handled below with an error box.
    if (!FindProjectByName(dialog, project.c_str(), &projectId, code, nullptr)) {
        return false;
    }
    SetVariable("@PROJNAME", VAR_TEXT, project.c_str());
    if (projectId == 0) {
        ShowErrorBox(dialog, IDS_PROJECT_UNKNOWN);
        return false;
    }
    const std::string model = Field(dialog, IDC_RUN_MODEL_NAME);
    LONG modelId = 0;
    // The search covers one project and one model class, so a model of the same name elsewhere
    // does not count. The id found serves this check only and is not stored.
    if (!FindModelByName(dialog, projectId, ModelClassFromType(State().fields.type.c_str()), model.c_str(),
                         &modelId, code, nullptr)) {
        return false;
    }
    SetVariable("@MODLNAME", VAR_TEXT, model.c_str());
    if (modelId == 0) {
        ShowErrorBox(dialog, IDS_MODEL_UNKNOWN);
        return false;
    }
    return true;
}

void OnOk(HWND dialog) {
    if (!tq::CheckRunHeaderFields(dialog) || !ProjectAndModelExist(dialog)) {
        return;
    }
    // A model found under another name or code goes on by name and code, matched again by
    // the run.
    tq::TakeRunHeaderFields(dialog, State().fields);
    // Needs the id that TakeRunHeaderFields has just settled, so it must stay after that call.
    State().fields.header.fileNumber = State().fields.header.id;
    State().listMissing = IsDlgButtonChecked(dialog, IDC_COMP_LIST_MISSING) == BST_CHECKED;
    EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, int id) {
    if (tq::HandleRunHeaderButton(dialog, id, State().fields) != tq::HeaderButton::NotMine) {
        return TRUE;
    }
    switch (id) {
        case kHelpCommandId:
            ShowAppHelpTopic(dialog, HELP_COMPARISON_DIALOG);
            return TRUE;
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK ComparisonDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            tq::ShowRunHeader(dialog, State().fields);
            CheckDlgButton(dialog, IDC_COMP_LIST_MISSING, State().listMissing ? BST_CHECKED : BST_UNCHECKED);
            SetFocus(GetDlgItem(dialog, IDC_RUN_PROJECT_NAME));
            // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its
            // default control.
            return FALSE;
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

int RunComparisonDialog(HWND window, RunContext* run, ModelFileHeader* header) {
    // The arguments are tested first, so a null one returns 0 without a connection being tried.
    if (run == nullptr || header == nullptr || !EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    State() = ComparisonDialogState{};
    State().fields.header = *header;
    State().fields.type = run->modelType;
    State().fields.filePath = run->filePath;
    State().listMissing = run->listMissing != 0;
    const bool ok = RunModalDialog(window, ComparisonDialogProc, IDD_COMPARISON) == 1;
    if (ok) {
        const ModelFileHeader& h = State().fields.header;
        *header = h;
        CopyStringN(run->projectName, h.projectName, 30);
        CopyStringN(run->projectCode, h.projectCode, 30);
        run->projectId = h.projectId;
        CopyStringN(run->modelName, h.name, 30);
        CopyStringN(run->modelCode, h.code, 30);
        run->modelId = h.id;
        run->listMissing = State().listMissing ? 1 : 0;
    }
    State() = ComparisonDialogState{};
    return ok ? 1 : 0;
}
