/*
 * Lets the user edit the name rules and the code rules in two sets of controls whose ids lie a
 * fixed offset apart, so the same helpers serve both with offset 0 or kCode. Opening loads both
 * stored records and shows the name set; switching only hides and shows controls, so edits in the
 * hidden set survive. OK checks the character lists of both sets before it reads either one back,
 * then saves. Cancel closes the dialog without touching the records.
 */
#include "diagram/name_code_rules_dialog.h"

#include "diagram/object_list_state.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_utils.h"
#include "foundation/three_d_look.h"
#include "resources/diagram_ids.h"
#include "resources/lists_ids.h"

namespace {

constexpr int kCode = IDC_CODE_RULES_OFFSET;
constexpr int kListChars = 120;
constexpr LONG kLongest = 30;
constexpr DWORD kRulesHelpTopic = 20121;

// The radio button is the only record of which set is in front, so code that changes it must also
// call ShowRuleControls.
int ShownOffset(HWND dialog) {
    return IsDlgButtonChecked(dialog, IDC_RULES_FOR_NAME) == BST_CHECKED ? 0 : kCode;
}

void Check(HWND dialog, int id, DWORD on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

DWORD Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

void ReadList(HWND dialog, int id, char* list) {
    GetDlgText(dialog, id, list, kListChars);
}

void ShowBuiltInRules(HWND dialog) {
    // The records keep their values until OK: only the controls show the built-in ones.
    const NameCodeRules name = *GetNameRules();
    const NameCodeRules code = *GetCodeRules();
    // These calls overwrite the live records, so the copies above must be taken first and put back
    // only after both sets are loaded.
    SetDefaultNameRules();
    SetDefaultCodeRules();
    LoadRulesIntoDialog(dialog, GetNameRules(), 0);
    LoadRulesIntoDialog(dialog, GetCodeRules(), kCode);
    *GetNameRules() = name;
    *GetCodeRules() = code;
}

BOOL OnRulesInit(HWND dialog) {
    CheckRadioButton(dialog, IDC_RULES_FOR_NAME, IDC_RULES_FOR_CODE, IDC_RULES_FOR_NAME);
    ShowRuleControls(dialog, 0);
    for (int offset : {0, kCode}) {
        // The limit of 120 characters matches the buffers of kListChars + 1 used for checking,
        // which keep one place for the terminator.
        SendDlgItemMessage(dialog, IDC_NAME_ALLOWED_CHARS + offset, EM_LIMITTEXT, kListChars, 0);
        SendDlgItemMessage(dialog, IDC_NAME_INVALID_CHARS + offset, EM_LIMITTEXT, kListChars, 0);
    }
    LoadRulesIntoDialog(dialog, GetNameRules(), 0);
    LoadRulesIntoDialog(dialog, GetCodeRules(), kCode);
    return TRUE;
}

// A refused list of the set not shown brings its set forward, so that its field can take
// the focus.
bool CheckCharLists(HWND dialog) {
    // Both sets are checked, hidden or not, because OK stores both. The first bad list in the
    // order name, then code stops the search.
    for (int offset : {0, kCode}) {
        for (int id : {IDC_NAME_ALLOWED_CHARS + offset, IDC_NAME_INVALID_CHARS + offset}) {
            char list[kListChars + 1] = "";
            GetDlgText(dialog, id, list, kListChars);
            if (IsValidCharList(list))
                continue;
            if (offset != ShownOffset(dialog)) {
                CheckRadioButton(dialog, IDC_RULES_FOR_NAME, IDC_RULES_FOR_CODE,
                                 offset == 0 ? IDC_RULES_FOR_NAME : IDC_RULES_FOR_CODE);
                ShowRuleControls(dialog, offset);
            }
            // Reads the same field again, finds it invalid again and puts the message on it.
            CheckCharListField(dialog, id);
            return false;
        }
    }
    return true;
}

BOOL OnRulesOk(HWND dialog) {
    // TRUE only says that the command was handled: the dialog stays open and neither record has
    // changed.
    if (!CheckCharLists(dialog))
        return TRUE;
    ReadRulesFromDialog(dialog, GetNameRules(), 0);
    ReadRulesFromDialog(dialog, GetCodeRules(), kCode);
    // Saving follows both reads, so the two sets are written together.
    SaveNameCodeRules();
    EndDialog(dialog, 1);
    return TRUE;
}

void ShowHelp(HWND dialog) {
    // The handler is optional; without one the button does nothing.
    if (tq::HelpTopicHandler help = tq::ObjectListState().help)
        help(dialog, kRulesHelpTopic);
}

BOOL OnRulesCommand(HWND dialog, int id, WORD code) {
    const int offset = ShownOffset(dialog);
    // Takes the shown set's offset off the id, so one test serves both sets: a click on
    // IDC_NAME_UPPERCASE + kCode while the code set is shown gives IDC_NAME_UPPERCASE.
    const int own = id - offset;
    if (own == IDC_NAME_UPPERCASE || own == IDC_NAME_LOWERCASE) {
        const int other = own == IDC_NAME_UPPERCASE ? IDC_NAME_LOWERCASE : IDC_NAME_UPPERCASE;
        // Upper and lower case exclude each other, but only checking one clears the other. Both
        // may be off, which is why these are not radio buttons.
        if (Checked(dialog, id))
            Check(dialog, other + offset, 0);
        return TRUE;
    }
    if (own == IDC_NAME_ALLOWED_CHARS) {
        // Entering the list of allowed characters also picks the option that makes use of it.
        if (code == EN_SETFOCUS)
            CheckRadioButton(dialog, IDC_NAME_ALLOW_LISTED + offset, IDC_NAME_ALLOW_ALL + offset,
                             IDC_NAME_ALLOW_LISTED + offset);
        return TRUE;
    }
    switch (id) {
        case IDC_RULES_FOR_NAME:
        case IDC_RULES_FOR_CODE:
            CheckRadioButton(dialog, IDC_RULES_FOR_NAME, IDC_RULES_FOR_CODE, id);
            ShowRuleControls(dialog, id == IDC_RULES_FOR_NAME ? 0 : kCode);
            return TRUE;
        case IDC_RULES_DEFAULT:
            ShowBuiltInRules(dialog);
            return TRUE;
        case IDC_RULES_HELP:
            ShowHelp(dialog);
            return TRUE;
        case IDOK:
            return OnRulesOk(dialog);
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void ShowRuleControls(HWND dialog, int offset) {
    const int hidden = offset == 0 ? kCode : 0;
    // Works on a whole range of ids, so a control added to a set needs an id between these two,
    // with its twin at the same place in the other set.
    ShowDlgItemRange(dialog, IDC_NAME_USE_DEFAULTS + hidden, IDC_NAME_NO_ACCENTS + hidden, 0, 1);
    ShowDlgItemRange(dialog, IDC_NAME_USE_DEFAULTS + offset, IDC_NAME_NO_ACCENTS + offset, 1, 1);
    // Hiding a set clears its places on the dialog; the labels it shares with the other set
    // are painted again with it.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void LoadRulesIntoDialog(HWND dialog, const NameCodeRules* rules, int offset) {
    if (rules == nullptr)
        return;
    Check(dialog, IDC_NAME_USE_DEFAULTS + offset, rules->defCheck);
    SetDlgLong(dialog, IDC_NAME_MAX_LENGTH + offset, static_cast<LONG>(rules->maxLength));
    Check(dialog, IDC_NAME_UPPERCASE + offset, rules->upperCase);
    Check(dialog, IDC_NAME_LOWERCASE + offset, rules->lowerCase);
    Check(dialog, IDC_NAME_CASE_SENSITIVE + offset, rules->caseSensitive);
    // One flag drives two radio buttons, so ReadRulesFromDialog needs to look at only one of them.
    CheckRadioButton(dialog, IDC_NAME_ALLOW_LISTED + offset, IDC_NAME_ALLOW_ALL + offset,
                     (rules->allowAll ? IDC_NAME_ALLOW_ALL : IDC_NAME_ALLOW_LISTED) + offset);
    SetDlgText(dialog, IDC_NAME_ALLOWED_CHARS + offset, rules->allowedChars);
    SetDlgText(dialog, IDC_NAME_INVALID_CHARS + offset, rules->invalidChars);
    Check(dialog, IDC_NAME_NO_ACCENTS + offset, rules->noAccents);
}

void ReadRulesFromDialog(HWND dialog, NameCodeRules* rules, int offset) {
    if (rules == nullptr)
        return;
    rules->defCheck = Checked(dialog, IDC_NAME_USE_DEFAULTS + offset);
    LONG length = kLongest;
    ReadIntField(dialog, IDC_NAME_MAX_LENGTH + offset, &length, kLongest);
    // Lengths outside 1..30 become 30: 0 and 45 both store 30, while 12 stays 12. The preset
    // covers a read that leaves length as it was.
    rules->maxLength = static_cast<DWORD>(length >= 1 && length <= kLongest ? length : kLongest);
    rules->upperCase = Checked(dialog, IDC_NAME_UPPERCASE + offset);
    rules->lowerCase = Checked(dialog, IDC_NAME_LOWERCASE + offset);
    rules->caseSensitive = Checked(dialog, IDC_NAME_CASE_SENSITIVE + offset);
    rules->allowAll = Checked(dialog, IDC_NAME_ALLOW_ALL + offset);
    ReadList(dialog, IDC_NAME_ALLOWED_CHARS + offset, rules->allowedChars);
    ReadList(dialog, IDC_NAME_INVALID_CHARS + offset, rules->invalidChars);
    rules->noAccents = Checked(dialog, IDC_NAME_NO_ACCENTS + offset);
}

int CheckCharListField(HWND dialog, int fieldId) {
    char list[kListChars + 1] = "";
    GetDlgText(dialog, fieldId, list, kListChars);
    if (IsValidCharList(list))
        return 1;
    ShowFieldError(dialog, fieldId, IDS_INVALID_VALUE);
    return 0;
}

INT_PTR CALLBACK NameCodeDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // The filter sees each message first; what it handles never reaches the switch, and its result
    // is returned.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnRulesInit(dialog);
        case WM_COMMAND:
            return OnRulesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        default:
            return FALSE;
    }
}

int RunNameCodeDialog(HWND parent) {
    // Results other than 1, a dialog that could not open included, count as not confirmed.
    return RunModalDialog(parent, NameCodeDialogProc, IDD_NAME_CODE_RULES) == 1 ? 1 : 0;
}
