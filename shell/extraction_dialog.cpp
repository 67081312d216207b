/*
 * Runs the dialog that picks a model in the dictionary and the file to extract it to.
 * RunExtractionDialog makes sure of a connection and lends the caller's RunContext to the dialog
 * through State(). OnInit fills the lists from the run, the named model file and the remembered
 * choices, and a change of project or type refills the model list. OnOk checks the fields, looks
 * up the ids and codes, and writes everything back into the run. The run's contents count only
 * when the result is 1.
 */
#include "shell/extraction_dialog.h"

#include <string>

#include "dictionary_db/cursor.h"
#include "foundation/directories.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/help_commands.h"
#include "foundation/ini_profile.h"
#include "foundation/list_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "platform/kernel/ascii_case.h"
#include "platform/windows.h"
#include "repository/model_file_header.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/stored_texts.h"
#include "resources/controls_ids.h"
#include "resources/files_ids.h"
#include "resources/run_dialogs_ids.h"
#include "shell/dictionary_connection.h"
#include "shell/model_lists.h"

namespace {

constexpr int kFieldChars = 120;
constexpr const char* kKeyProject = "ExtrDefProj";
constexpr const char* kKeyType = "ExtrDefType";
constexpr const char* kKeyModel = "ExtrDefModl";
constexpr const char* kKeyFile = "ExtrDefFile";

// The run belongs to the caller of RunExtractionDialog and is set only while the dialog is up, so
// only one such dialog can be open at a time.
struct ExtractionDialogState {
    RunContext* run = nullptr;
};
ExtractionDialogState& State() {
    static ExtractionDialogState state;
    return state;
}

std::string IniText(const char* key) {
    char text[tq::kPathChars] = "";
    GetAppIniString(key, text, sizeof text, "");
    return text;
}

std::string ComboText(HWND dialog, int id) {
    char text[64] = "";
    ComboGetSelText(dialog, id, text, 30);
    return text;
}

std::string FieldText(HWND dialog, int id) {
    char text[tq::kPathChars] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// An empty text selects nothing and returns false, so callers can pass a missing default and fall
// back to the first entry.
bool SelectExact(HWND dialog, int id, const std::string& text) {
    return !text.empty() && ComboSelectExact(dialog, id, text.c_str(), 30) >= 0;
}

// The project and type of a model file named by the run, when it can be read.
// The extension the program gives a model file: the type in lower case, as Linux programs
// name their files ("x.PDM" and "x.pdm" are two files). A name typed whole keeps its case.
std::string ModelFileExtension(const std::string& type) {
    return tq::AsciiLower(type);
}

// Leaves project and type as they came when the path is empty, the file is missing or it cannot be
// read, so OnInit goes on to its next source.
void FileDefaults(HWND dialog, const char* path, std::string& project, std::string& type) {
    if (path[0] == '\0' || !FileExists(dialog, path)) {
        return;
    }
    char local[tq::kPathChars];
    // The reader is given a writable copy, which keeps the run's own path unchanged.
    CopyStringN(local, path, tq::kPathChars - 1);
    ModelFileHeader header{};
    char fileType[4] = "";
    if (ChooseAndReadModelFile(dialog, local, &header, fileType, 0, kModelFileToExtract)) {
        project = header.projectName;
        type = fileType;
    }
    // Reached after a failed read as well; the header starts zeroed, so its text fields then hold
    // no stray pointers.
    tq::FreeRecordTexts(&header.description, &header.annotation);
}

// The list depends on both the project and the type, so it must be filled after both are selected.
// OK is disabled while the combination has no models.
void RefillModels(HWND dialog) {
    FillModelList(dialog, IDC_EXTR_MODEL, ComboText(dialog, IDC_EXTR_PROJECT).c_str(),
                  ComboText(dialog, IDC_EXTR_TYPE).c_str(), TRUE, FALSE);
    EnableWindow(GetDlgItem(dialog, IDOK), SendDlgItemMessage(dialog, IDC_EXTR_MODEL, CB_GETCOUNT, 0, 0) > 0);
}

void OnInit(HWND dialog) {
    const RunContext& run = *State().run;
    SendDlgItemMessage(dialog, IDC_EXTR_FILE_NAME, EM_LIMITTEXT, kFieldChars, 0);
    SendDlgItemMessage(dialog, IDC_EXTR_FOLDER, EM_LIMITTEXT, kFieldChars, 0);
    std::string project, fileType;
    FileDefaults(dialog, run.filePath, project, fileType);

    FillProjectList(dialog, IDC_EXTR_PROJECT, TRUE, FALSE);
    // For the project the file's header comes first, then the run, then the remembered name. The
    // type below uses another order: the run, then the file, then the remembered type.
    if (project.empty()) {
        project = run.projectName[0] != '\0' ? run.projectName : IniText(kKeyProject);
    }
    if (!SelectExact(dialog, IDC_EXTR_PROJECT, project)) {
        ComboSetCurSel(dialog, IDC_EXTR_PROJECT, 0);
    }

    FillModelTypeList(dialog, IDC_EXTR_TYPE);
    const std::string type = run.modelType[0] != '\0' ? run.modelType
                             : !fileType.empty()      ? fileType
                                                      : IniText(kKeyType);
    // In a DDE run the type is fixed once it is found in the list. If it is not found, the first
    // entry is selected and the box stays as it was, so the user can still choose.
    if (SelectExact(dialog, IDC_EXTR_TYPE, type)) {
        EnableWindow(GetDlgItem(dialog, IDC_EXTR_TYPE), run.fromDde ? FALSE : TRUE);
    } else {
        ComboSetCurSel(dialog, IDC_EXTR_TYPE, 0);
    }

    RefillModels(dialog);
    SelectExact(dialog, IDC_EXTR_MODEL, IniText(kKeyModel));

    std::string file = run.filePath;
    // A path named by the run is shown unchanged. Only a remembered path is adapted to the
    // selected type: with PDM selected, "/m/orders.xyz" becomes "/m/orders.pdm".
    if (file.empty()) {
        char remembered[tq::kPathChars];
        CopyStringN(remembered, IniText(kKeyFile).c_str(), tq::kPathChars - 1);
        const std::string typeText = ComboText(dialog, IDC_EXTR_TYPE);
        if (remembered[0] != '\0' && !typeText.empty()) {
            ReplaceFileExtension(remembered, ModelFileExtension(typeText).c_str());
        }
        file = remembered;
    }
    ShowFileNameAndFolder(dialog, file.c_str());
}

// Keeps the file name's extension in step with the type, then refills the models. The name field
// is rewritten only when ReplaceFileExtension reports success, and the folder is not touched.
void OnSelectionChanged(HWND dialog) {
    char name[tq::kPathChars] = "";
    GetDlgItemText(dialog, IDC_EXTR_FILE_NAME, name, sizeof name);
    const std::string type = ComboText(dialog, IDC_EXTR_TYPE);
    if (name[0] != '\0' && !type.empty() && ReplaceFileExtension(name, ModelFileExtension(type).c_str())) {
        SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, name);
    }
    RefillModels(dialog);
}

// The folder and name as one path; false (and said) when it would not fit.
bool JoinedPath(HWND dialog, const std::string& name, char* path) {
    if (JoinPath(path, FieldText(dialog, IDC_EXTR_FOLDER).c_str(), name.c_str())) {
        return true;
    }
    SetVariable("@FILENAME", VAR_TEXT, name.c_str());
    ShowFieldError(dialog, IDC_EXTR_FILE_NAME, IDS_FILE_INVALID_NAME);
    return false;
}

void OnBrowseFile(HWND dialog) {
    char path[tq::kPathChars] = "";
    // The dialog starts from what is typed now, and a path that does not fit is reported before
    // browsing. Cancelling leaves both fields as they were.
    if (!JoinedPath(dialog, FieldText(dialog, IDC_EXTR_FILE_NAME), path)) {
        return;
    }
    if (BrowseModelFile(dialog, path, ComboText(dialog, IDC_EXTR_TYPE).c_str())) {
        ShowFileNameAndFolder(dialog, path);
    }
}

void OnBrowseFolder(HWND dialog) {
    char folder[tq::kPathChars] = "";
    GetDlgItemText(dialog, IDC_EXTR_FOLDER, folder, sizeof folder);
    // An empty result is ignored, so the folder field never loses its text this way.
    if (ChooseDirectory(dialog, IDS_CHOOSE_DIRECTORY, folder) && folder[0] != '\0') {
        SetDlgItemText(dialog, IDC_EXTR_FOLDER, folder);
    }
}

// A combo box counts as filled when an entry is selected, an edit field when it has text.
bool NotEmpty(HWND dialog, int id, bool combo) {
    const bool filled = combo ? ComboGetCurSel(dialog, id) >= 0 : !FieldText(dialog, id).empty();
    if (!filled) {
        ShowFieldError(dialog, id, IDS_FIELD_REQUIRED);
    }
    return filled;
}

// Fills the run step by step, so a failure can leave it partly changed. The dialog then stays
// open, and the next OK writes the fields again.
bool TakeProjectAndModel(HWND dialog, RunContext& run) {
    const std::string type = ComboText(dialog, IDC_EXTR_TYPE);
    CopyStringN(run.modelType, type.c_str(), 3);
    CopyStringN(run.projectName, ComboText(dialog, IDC_EXTR_PROJECT).c_str(), 30);
    LONG projectId = 0;
    char code[31] = "";
    // Two different failures: a false result means that the lookup itself did not succeed and adds
    // no message here, while an id of 0 means that it ran and found no such project.
    if (!FindProjectByName(dialog, run.projectName, &projectId, code, nullptr)) {
        return false;
    }
    SetVariable("@PROJNAME", VAR_TEXT, run.projectName);
    if (projectId == 0) {
        ShowErrorBox(dialog, IDS_PROJECT_UNKNOWN);
        return false;
    }
    run.projectId = projectId;
    // Copied before the model lookup, which uses the same code buffer again.
    CopyStringN(run.projectCode, code, 30);
    CopyStringN(run.modelName, ComboText(dialog, IDC_EXTR_MODEL).c_str(), 30);
    LONG modelId = 0;
    // The search is limited to the project found above and to the class of the selected type, so
    // equal names elsewhere do not match.
    if (!FindModelByName(dialog, projectId, ModelClassFromType(type.c_str()), run.modelName, &modelId, code,
                         nullptr)) {
        return false;
    }
    SetVariable("@MODLNAME", VAR_TEXT, run.modelName);
    if (modelId == 0) {
        ShowErrorBox(dialog, IDS_MODEL_UNKNOWN);
        return false;
    }
    run.modelId = modelId;
    CopyStringN(run.modelCode, code, 30);
    return true;
}

void OnOk(HWND dialog) {
    RunContext& run = *State().run;
    // The tests stop at the first empty field, so one press of OK shows at most one message.
    if (!NotEmpty(dialog, IDC_EXTR_TYPE, true) || !NotEmpty(dialog, IDC_EXTR_PROJECT, true) ||
        !NotEmpty(dialog, IDC_EXTR_MODEL, true) || !NotEmpty(dialog, IDC_EXTR_FILE_NAME, false)) {
        return;
    }
    if (!TakeProjectAndModel(dialog, run)) {
        return;
    }
    char name[tq::kPathChars] = "";
    GetDlgItemText(dialog, IDC_EXTR_FILE_NAME, name, sizeof name);
    // A name typed without an extension gets the type's: "orders" with type PDM becomes
    // "orders.pdm". A name typed as "orders.PDM" stays as it is.
    if (!HasFileExtension(name, "")) {
        const std::string withType = std::string(name) + "." + ModelFileExtension(run.modelType);
        CopyStringN(name, withType.c_str(), tq::kPathChars - 1);
    }
    char path[tq::kPathChars] = "";
    // Checked before the run's path and the remembered values are written, so a path that is too
    // long changes neither.
    if (!JoinedPath(dialog, name, path)) {
        return;
    }
    CopyStringN(run.filePath, path, tq::kPathChars - 1);
    WriteAppIniString(kKeyProject, run.projectName);
    WriteAppIniString(kKeyType, run.modelType);
    WriteAppIniString(kKeyModel, run.modelName);
    WriteAppIniString(kKeyFile, run.filePath);
    // The dialog has only read from the dictionary, so there is nothing to commit. Cancel ends the
    // transaction in the same way.
    RollbackTransaction(dialog);
    EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    const int id = LOWORD(wParam);
    switch (id) {
        case IDC_EXTR_PROJECT:
        case IDC_EXTR_TYPE:
            // Other notifications of the two lists count as handled but do nothing, so the models
            // are not read again each time a list opens or gets the focus.
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                OnSelectionChanged(dialog);
            }
            return TRUE;
        case IDC_EXTR_BROWSE_FILE:
            OnBrowseFile(dialog);
            return TRUE;
        case IDC_EXTR_BROWSE_FOLDER:
            OnBrowseFolder(dialog);
            return TRUE;
        case kHelpCommandId:
            ShowAppHelpTopic(dialog, HELP_EXTRACTION_DIALOG);
            return TRUE;
        case IDOK:
            OnOk(dialog);
            return TRUE;
        case IDCANCEL:
            RollbackTransaction(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// Splits a path over the two fields: "/home/u/m/orders.pdm" shows "orders.pdm" and "/home/u/m". An
// empty or null path leaves the fields alone, but if the folder field is empty after that, the
// current directory goes into it.
void ShowFileNameAndFolder(HWND dialog, const char* path) {
    if (path != nullptr && path[0] != '\0') {
        char directory[tq::kPathChars] = "", name[tq::kPathChars] = "";
        char drive = 0;
        SplitPath(path, &drive, directory, name);
        RemoveTrailingBackslash(directory);
        SetDlgItemText(dialog, IDC_EXTR_FILE_NAME, name);
        SetDlgItemText(dialog, IDC_EXTR_FOLDER, directory);
    }
    // Linux names are case-sensitive: the current folder is shown as it is.
    if (GetWindowTextLength(GetDlgItem(dialog, IDC_EXTR_FOLDER)) == 0) {
        char current[tq::kPathChars] = "";
        GetCurrentDirectory(sizeof current, current);
        SetDlgItemText(dialog, IDC_EXTR_FOLDER, current);
    }
}

INT_PTR CALLBACK ExtractionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Declared first, so that its destructor runs on every way out, including the early return
    // after the filter.
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    // The common filter sees each message first; one that it handles never reaches the switch.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            OnInit(dialog);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        default:
            return FALSE;
    }
}

int RunExtractionDialog(HWND window, RunContext* run) {
    if (run == nullptr || !EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    // Must be set before the dialog starts, because OnInit dereferences it. It is cleared
    // afterwards, so no pointer to the caller's run is kept.
    State().run = run;
    // Any result other than the 1 from OnOk counts as not confirmed.
    const int result = RunModalDialog(window, ExtractionDialogProc, IDD_EXTRACTION) == 1 ? 1 : 0;
    State().run = nullptr;
    return result;
}
