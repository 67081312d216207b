/*
 * Runs the dialog on one static working state, which RunConsolidationDialog fills after making
 * sure of a connection and copies back when the modal loop ends with 1. ConsolidationDialogProc
 * hands messages to OnInit and OnCommand, and the helpers read and change that state while the
 * dialog is open. User rights are applied at the start and again when the connection is found to
 * have changed. OK first checks the header fields and the acting user, and a failed check leaves
 * the dialog open. The mode and the sub-model marks do not go through the copy: OK writes them
 * straight into the run and the list entries.
 */
#include "shell/consolidation_dialog.h"

#include <cstring>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/users_login.h"
#include "foundation/help_commands.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/object_lists.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "repository/submodels.h"
#include "resources/repository_ids.h"
#include "resources/run_dialogs_ids.h"
#include "shell/consolidation_options_dialog.h"
#include "shell/dictionary_connection.h"
#include "shell/run_header_fields.h"
#include "shell/user_picker.h"

namespace {

// A connected user whose level is neither of these two may only simulate.
constexpr std::int16_t kLevelUpdate = 1;
constexpr std::int16_t kLevelAdmin = 3;
// The fileNumber of the entry that stands for the main model; such an entry does not count as a
// sub-model.
constexpr LONG kMainModelNumber = -1;

// The open dialog's copies; the caller's header and run change only on OK.
struct ConsolidationDialogState {
    RunContext* run = nullptr;
    tq::RunHeaderFields fields;
    ConsolidationOptions options{};
    // Taken from the options once, at opening, so editing the options later does not change the
    // list's selection.
    bool selectAll = false;
    // Set by FillSubmodelList; while it is false the list stays empty and greyed, and OK applies
    // no selection.
    bool hasSubmodels = false;
    // The connection status last acted upon, which RecheckConnection compares with the present
    // one.
    bool connected = false;
    bool newNames = false;
};
ConsolidationDialogState& State() {
    static ConsolidationDialogState state;
    return state;
}

// A record with id 0 counts as nobody logged in, so callers need only test for null.
const UserRecord* LoggedInUser() {
    const UserRecord* user = GetLoggedInDictionaryUser();
    return user != nullptr && user->id != 0 ? user : nullptr;
}

bool IsConnectedWithUser() {
    return IsDictionaryConnected() && LoggedInUser() != nullptr;
}

bool IsAdministrator(const UserRecord* user) {
    return user != nullptr && user->LEVL == kLevelAdmin;
}

void Enable(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void EnableSubmodelList(HWND dialog, bool on) {
    Enable(dialog, IDC_CONS_SUBMODELS_LABEL, on);
    Enable(dialog, IDC_CONS_SUBMODELS, on);
}

// Without a user the field is emptied as well as locked.
void LockUserField(HWND dialog, const UserRecord* user) {
    SetDlgItemText(dialog, IDC_CONS_USER, user != nullptr ? user->NAME : "");
    Enable(dialog, IDC_CONS_USER, false);
    Enable(dialog, IDC_CONS_PICK_USER, false);
}

// The loaded string is a separate block that must be freed after copying; a string that cannot be
// loaded gives an empty text.
std::string LoadText(UINT id) {
    std::string text;
    if (LPSTR s = LoadStringCopy(id)) {
        text = s;
        FreeBlock(s);
    }
    return text;
}

// Each item carries its entry, so a name of any length (or a deleted one's longer text)
// finds its sub-model again.
void FillSubmodelList(HWND dialog) {
    SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_RESETCONTENT, 0, 0);
    PointerList* list = State().fields.header.submodels;
    State().hasSubmodels = false;
    const LONG count = list != nullptr ? GetArrayCount(list) : 0;
    // A first pass looks for an entry besides the main model. A list holding only the main model
    // offers no choice, so it is not shown at all.
    for (LONG i = 0; i < count; ++i) {
        const auto* entry = static_cast<const ObjectHeader*>(GetPointerAt(list, i));
        if (entry != nullptr && entry->fileNumber != kMainModelNumber) {
            State().hasSubmodels = true;
        }
    }
    if (!State().hasSubmodels) {
        EnableSubmodelList(dialog, false);
        return;
    }
    const std::string mainItem = LoadText(IDS_MAIN_MODEL_ITEM);
    const std::string deletedPrefix = LoadText(IDS_DELETED_SUBMODEL_PREFIX);
    // NextLiveObject receives nothing but the list, so the walk position is kept there and has to
    // be set back first.
    RewindArray(list);
    while (ObjectHeader* entry = NextLiveObject(list)) {
        std::string text = entry->fileNumber == kMainModelNumber     ? mainItem
                           : (entry->status & OBJECT_STATUS_DELETED) ? deletedPrefix + entry->name
                                                                     : std::string(entry->name);
        const LRESULT index = SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_ADDSTRING, 0,
                                                 reinterpret_cast<LPARAM>(text.c_str()));
        // The entry is attached at the index the list box returned, since a sorted box need not
        // add at the end. A negative index means the item was not added.
        if (index >= 0) {
            SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_SETITEMDATA, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(entry));
        }
    }
    if (State().selectAll) {
        const int items = static_cast<int>(SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_GETCOUNT, 0, 0));
        // Item 0 is selected last because LB_SETSEL scrolls its item into view, which leaves the
        // list showing its top.
        for (int i = 1; i < items; ++i) {
            SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_SETSEL, TRUE, i);
        }
        SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_SETSEL, TRUE, 0);
    }
}

// The result answers WM_INITDIALOG: false because the focus was set here, true when the rights
// check has already ended the dialog.
bool OnInit(HWND dialog) {
    State().newNames = false;
    // Matches the 31-byte name buffers used below, 30 characters and the terminator.
    SendDlgItemMessage(dialog, IDC_CONS_USER, EM_LIMITTEXT, 30, 0);
    tq::ShowRunHeader(dialog, State().fields);
    FillSubmodelList(dialog);
    // The default mode is set before the rights are applied, since those may move the choice to
    // Simulate.
    CheckRadioButton(dialog, IDC_CONS_CONSOLIDATE, IDC_CONS_CREATE, IDC_CONS_CONSOLIDATE);
    if (!ApplyUserRightsToConsolidationDialog(dialog, TRUE)) {
        return true;
    }
    State().connected = IsConnectedWithUser();
    SetFocus(GetDlgItem(dialog, IDC_RUN_PROJECT_NAME));
    return false;
}

// A picker may have connected (or lost the connection): the rights follow.
void RecheckConnection(HWND dialog) {
    // FALSE keeps the acting user as it is, though a user who is not an administrator still gets
    // the field locked to the own name.
    const bool connected = IsConnectedWithUser();
    if (connected != State().connected) {
        State().connected = connected;
        ApplyUserRightsToConsolidationDialog(dialog, FALSE);
    }
}

// Without a connection the user logs in first and becomes the acting user. Only an administrator
// then goes on to the picker; anyone else is locked to the own name.
void OnPickUser(HWND dialog) {
    if (!IsConnectedWithUser()) {
        if (!EnsureConnected(dialog, FALSE, TRUE)) {
            return;
        }
        const UserRecord* user = LoggedInUser();
        if (user == nullptr) {
            return;
        }
        SetActingDictionaryUser(dialog, user);
        SetDlgItemText(dialog, IDC_CONS_USER, user->NAME);
        if (!IsAdministrator(user)) {
            LockUserField(dialog, user);
            // Recorded here so that the next RecheckConnection does not take this login for a new
            // change.
            State().connected = true;
            ApplyUserRightsToConsolidationDialog(dialog, FALSE);
            return;
        }
    }
    char name[31] = "";
    std::int32_t id = 0;
    // The picked name only fills the field, and the id is not kept: TakeActingUser looks the name
    // up when OK is pressed.
    if (PickDictionaryUser(dialog, &id, name) && name[0] != '\0') {
        SetDlgItemText(dialog, IDC_CONS_USER, name);
    }
}

// The acting user named in the field; false keeps the dialog open.
bool TakeActingUser(HWND dialog) {
    char typed[31] = "";
    GetDlgItemText(dialog, IDC_CONS_USER, typed, sizeof typed);
    // An empty field leaves the present acting user in place.
    if (typed[0] == '\0') {
        return true;
    }
    if (!EnsureConnected(dialog, FALSE, TRUE)) {
        return false;
    }
    std::int32_t id = 0;
    // A false result is a failed lookup; a lookup that worked but found nobody leaves id at 0 and
    // gets its own message below.
    if (!FindDictionaryUserIdByName(dialog, typed, &id)) {
        return false;
    }
    if (id == 0) {
        SetVariable("@USERNAME", VAR_TEXT, typed);
        ShowErrorBox(dialog, IDS_USER_UNKNOWN);
        return false;
    }
    const UserRecord* me = LoggedInUser();
    if (me == nullptr) {
        return false;
    }
    // EnsureConnected may just have logged in a different user, so the right to act for somebody
    // else is tested against the present login. On refusal the field falls back to that user's own
    // name.
    if (std::strcmp(typed, me->NAME) != 0 && !IsAdministrator(me)) {
        ShowErrorBox(dialog, IDS_NOT_ALLOWED);
        LockUserField(dialog, me);
        SetFocus(GetDlgItem(dialog, IDC_RUN_PROJECT_NAME));
        return false;
    }
    // Only an administrator can change the acting user; anyone else already acts as himself.
    const UserRecord* acting = GetActingDictionaryUser();
    // Compared by id, so an unchanged acting user is not read and set again.
    if (acting != nullptr && acting->id == id) {
        return true;
    }
    UserRecord user{};
    if (!ReadDictionaryUserById(dialog, id, &user)) {
        return false;
    }
    return SetActingDictionaryUser(dialog, &user) != FALSE;
}

// Consolidate is the answer when none of the other three buttons is checked.
std::int32_t ChosenMode(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_CONS_CREATE) == BST_CHECKED) {
        return kRunModeCreate;
    }
    if (IsDlgButtonChecked(dialog, IDC_CONS_REPLACE) == BST_CHECKED) {
        return kRunModeReplace;
    }
    if (IsDlgButtonChecked(dialog, IDC_CONS_SIMULATE) == BST_CHECKED) {
        return kRunModeSimulate;
    }
    return kRunModeConsolidate;
}

void OnOk(HWND dialog) {
    // Both checks come before anything is taken from the controls. The user check runs only if the
    // header fields passed.
    if (!tq::CheckRunHeaderFields(dialog) || !TakeActingUser(dialog)) {
        return;
    }
    tq::TakeRunHeaderFields(dialog, State().fields);
    // Goes directly into the caller's run, which is acceptable only because nothing after it can
    // keep the dialog open or cancel it.
    State().run->mode = ChosenMode(dialog);
    if (State().hasSubmodels) {
        ApplySubmodelListSelection(dialog);
    }
    EndDialog(dialog, 1);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    const int id = LOWORD(wParam);
    // The header's buttons get the first look at each command; the switch below sees only what
    // they do not claim.
    switch (tq::HandleRunHeaderButton(dialog, id, State().fields)) {
        case tq::HeaderButton::PickerShown:
            RecheckConnection(dialog);
            return TRUE;
        case tq::HeaderButton::Done:
            return TRUE;
        case tq::HeaderButton::NotMine:
            break;
    }
    switch (id) {
        case IDC_CONS_CONSOLIDATE:
        case IDC_CONS_REPLACE:
        case IDC_CONS_SIMULATE:
        case IDC_CONS_CREATE:
            OnConsolidationModeChanged(dialog, id);
            return TRUE;
        case IDC_CONS_PICK_USER:
            OnPickUser(dialog);
            return TRUE;
        case IDC_CONS_OPTIONS:
            // The 0 makes this edit the run's copy, so the stored options stay as they are.
            EditConsolidationOptions(dialog, 0, &State().options);
            return TRUE;
        case kHelpCommandId:
            ShowAppHelpTopic(dialog, HELP_CONSOLIDATION_DIALOG);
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

// Narrows the modes step by step: the user's level first, then what the database supports. With no
// logged-in user no mode is taken away, but the user field is locked.
int ApplyUserRightsToConsolidationDialog(HWND dialog, BOOL setUserField) {
    const UserRecord* user = LoggedInUser();
    const bool connected = IsDictionaryConnected() && user != nullptr;
    const bool readOnly = connected && user->LEVL != kLevelUpdate && user->LEVL != kLevelAdmin;
    if (readOnly) {
        for (int id : {IDC_CONS_CONSOLIDATE, IDC_CONS_REPLACE, IDC_CONS_CREATE}) {
            Enable(dialog, id, false);
        }
        Enable(dialog, IDC_CONS_SIMULATE, true);
        CheckRadioButton(dialog, IDC_CONS_CONSOLIDATE, IDC_CONS_CREATE, IDC_CONS_SIMULATE);
        // CheckRadioButton sends no click notification, so the mode change has to be passed on by
        // hand.
        OnConsolidationModeChanged(dialog, IDC_CONS_SIMULATE);
    }
    if (connected && !DbSupportsComparison()) {
        // With level 2, for example, only Simulate was left, and a database without comparison
        // removes that too, so the dialog ends. With level 1 just Simulate is greyed.
        if (readOnly) {
            ShowErrorBox(dialog, IDS_NO_RIGHTS_NO_COMPARISON);
            EndDialog(dialog, 0);
            return 0;
        }
        Enable(dialog, IDC_CONS_SIMULATE, false);
    }
    if (setUserField && user != nullptr) {
        SetActingDictionaryUser(dialog, user);
        SetDlgItemText(dialog, IDC_CONS_USER, user->NAME);
    }
    if (!IsAdministrator(user)) {
        LockUserField(dialog, user);
    }
    return 1;
}

void OnConsolidationModeChanged(HWND dialog, int modeId) {
    // Once new names exist, Create shows the run's model name and code and the other modes show
    // the header's. Before that, switching modes leaves both fields alone.
    if (State().newNames && State().run != nullptr) {
        const bool create = modeId == IDC_CONS_CREATE;
        SetDlgItemText(dialog, IDC_RUN_MODEL_NAME,
                       create ? State().run->modelName : State().fields.header.name);
        SetDlgItemText(dialog, IDC_RUN_MODEL_CODE,
                       create ? State().run->modelCode : State().fields.header.code);
    }
    if (State().hasSubmodels) {
        // Greying the list does not clear its selection.
        EnableSubmodelList(dialog, modeId == IDC_CONS_CONSOLIDATE || modeId == IDC_CONS_SIMULATE);
    }
}

// Adds marks only: an item that is not selected is skipped, and its entry keeps the mark it had.
void ApplySubmodelListSelection(HWND dialog) {
    const int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) {
            continue;
        }
        // The item data was stored as an ObjectHeader pointer, so this cast relies on every list
        // entry being a SubmodelRecord that begins with that header.
        auto* entry = reinterpret_cast<SubmodelRecord*>(
            SendDlgItemMessage(dialog, IDC_CONS_SUBMODELS, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (entry != nullptr && entry != reinterpret_cast<SubmodelRecord*>(LB_ERR)) {
            SetSubmodelSelected(dialog, entry, 1);
        }
    }
}

INT_PTR CALLBACK ConsolidationDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Declared first so that its destructor runs after the message is handled, on every return
    // path including the filter's.
    const tq::EndReadsOnReturn endReads(dialog);
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return OnInit(dialog) ? TRUE : FALSE;
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        default:
            return FALSE;
    }
}

int RunConsolidationDialog(HWND window, RunContext* run, ModelFileHeader* header) {
    if (run == nullptr || header == nullptr || !EnsureConnected(window, FALSE, TRUE)) {
        return 0;
    }
    // Clears whatever an earlier dialog left, since the state is static.
    State() = ConsolidationDialogState{};
    State().run = run;
    State().fields.header = *header;
    State().fields.type = run->modelType;
    State().fields.filePath = run->filePath;
    State().options = *tq::StoredConsolidationOptions();
    State().selectAll = State().options.SelectAll != 0;
    const bool ok = RunModalDialog(window, ConsolidationDialogProc, IDD_CONSOLIDATION) == 1;
    if (ok) {
        // Refers into the state, so all copying must be finished before the reset below.
        const ModelFileHeader& h = State().fields.header;
        *header = h;
        CopyStringN(run->projectName, h.projectName, 30);
        CopyStringN(run->projectCode, h.projectCode, 30);
        run->projectId = h.projectId;
        CopyStringN(run->modelName, h.name, 30);
        CopyStringN(run->modelCode, h.code, 30);
        run->modelId = h.id;
        run->options = State().options;
    }
    // Drops the borrowed run pointer after Cancel as well as OK, so ConsolidationDialogRun cannot
    // hand out a run whose dialog has closed.
    State() = ConsolidationDialogState{};
    return ok ? 1 : 0;
}

namespace tq {

RunContext* ConsolidationDialogRun() {
    return State().run;
}

void SetConsolidationNewNames() {
    // Redraws nothing; the flag takes effect at the next mode change.
    State().newNames = true;
}

}  // namespace tq
