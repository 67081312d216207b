/*
 * Runs the modal dialog that chooses between the internal and an external text editor and sets the
 * names and commands of the text editor and the file editor. The current settings are copied into
 * the controls at the start, and browsing or restoring defaults changes only the controls. OK
 * checks the commands, copies the controls back into the shared settings, saves them and closes
 * with 1; Cancel closes with 0 and stores nothing.
 */
#include "foundation/define_text_editor.h"

#include <string>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/editor_settings.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "resources/text_editing_ids.h"

namespace {

constexpr int kNameChars = 30;
constexpr int kCommandChars = 120;
// Programs of this system have no ".exe": every file is offered.
constexpr char kProgramFilter[] = "*|*|";

// A missing control gives an empty string, the same as an empty one.
std::string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    std::string text(static_cast<std::size_t>(item != nullptr ? GetWindowTextLength(item) : 0), '\0');
    // The count passed includes the NUL, which lands on the string's own terminator. The text is
    // then cut to the characters really copied, as GetWindowTextLength may report more than there
    // are.
    if (!text.empty())
        text.resize(
            static_cast<std::size_t>(GetWindowText(item, text.data(), static_cast<int>(text.size() + 1))));
    return text;
}

// Limits what the user can type; text set by the program, such as a longer stored command, is not
// cut by it.
void LimitItem(HWND dialog, int id, int chars) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
        return;
    // A combo box in one of these places gets the same limit.
    const UINT message = IsComboBoxItem(dialog, id) ? CB_LIMITTEXT : EM_LIMITTEXT;
    SendMessage(item, message, static_cast<WPARAM>(chars), 0);
}

// The fields are greyed but keep their text, so OnOk stores them even when the internal editor is
// chosen.
void EnableExternalItems(HWND dialog) {
    const bool external = IsDlgButtonChecked(dialog, IDC_EDITOR_EXTERNAL) == BST_CHECKED;
    for (int id : {IDC_EDITOR_NAME, IDC_EDITOR_COMMAND, IDC_EDITOR_BROWSE})
        EnableWindow(GetDlgItem(dialog, id), external ? TRUE : FALSE);
}

INT_PTR OnInit(HWND dialog) {
    const EditorSettings& s = tq::CurrentEditorSettings();
    LimitItem(dialog, IDC_EDITOR_NAME, kNameChars);
    LimitItem(dialog, IDC_FILE_EDITOR_NAME, kNameChars);
    LimitItem(dialog, IDC_EDITOR_COMMAND, kCommandChars);
    LimitItem(dialog, IDC_FILE_EDITOR_COMMAND, kCommandChars);
    CheckRadioButton(dialog, IDC_EDITOR_INTERNAL, IDC_EDITOR_EXTERNAL,
                     s.useTextEditor ? IDC_EDITOR_EXTERNAL : IDC_EDITOR_INTERNAL);
    // Has to follow CheckRadioButton, because it reads the button's state back from the dialog.
    EnableExternalItems(dialog);
    SetDlgItemText(dialog, IDC_EDITOR_NAME, s.textEditorName.c_str());
    SetDlgItemText(dialog, IDC_EDITOR_COMMAND, s.textEditorExe.c_str());
    SetDlgItemText(dialog, IDC_FILE_EDITOR_NAME, s.fileEditorName.c_str());
    SetDlgItemText(dialog, IDC_FILE_EDITOR_COMMAND, s.fileEditorExe.c_str());
    return TRUE;
}

void OnBrowse(HWND dialog, int commandItem) {
    char path[tq::kPathChars] = {};
    const std::string current = ItemText(dialog, commandItem);
    // A text too long for the buffer is not cut: the file dialog then starts with an empty path.
    if (current.size() < sizeof path)
        lstrcpyn(path, current.c_str(), sizeof path);
    // A cancelled dialog or an empty choice leaves the field as it was.
    if (RunFileDialog(dialog, IDS_CHOOSE_TEXT_EDITOR, kProgramFilter, path) && path[0] != '\0')
        SetDlgItemText(dialog, commandItem, path);
}

void OnDefault(HWND dialog) {
    CheckRadioButton(dialog, IDC_EDITOR_INTERNAL, IDC_EDITOR_EXTERNAL, IDC_EDITOR_INTERNAL);
    EnableExternalItems(dialog);
    SetDefaultEditorFields(dialog, IDC_EDITOR_NAME, IDC_EDITOR_COMMAND);
    SetDefaultEditorFields(dialog, IDC_FILE_EDITOR_NAME, IDC_FILE_EDITOR_COMMAND);
}

void OnOk(HWND dialog) {
    const bool external = IsDlgButtonChecked(dialog, IDC_EDITOR_EXTERNAL) == BST_CHECKED;
    // The text editor's command is required only when the external editor is chosen, the file
    // editor's command in both cases. Both checks come before the first assignment, so a failed
    // one leaves the settings unchanged and the dialog open.
    if (external && !CheckFieldNotEmpty(dialog, IDC_EDITOR_COMMAND, 1))
        return;
    if (!CheckFieldNotEmpty(dialog, IDC_FILE_EDITOR_COMMAND, 1))
        return;
    // A reference to the shared settings, not a copy: the assignments take effect at once, and the
    // save then writes them out.
    EditorSettings& s = tq::CurrentEditorSettings();
    s.useTextEditor = external;
    s.textEditorName = ItemText(dialog, IDC_EDITOR_NAME);
    s.textEditorExe = ItemText(dialog, IDC_EDITOR_COMMAND);
    s.fileEditorName = ItemText(dialog, IDC_FILE_EDITOR_NAME);
    s.fileEditorExe = ItemText(dialog, IDC_FILE_EDITOR_COMMAND);
    tq::SaveEditorSettings();
    EndDialog(dialog, 1);
}

// Decides by control id alone and does not look at the notification code. FALSE leaves other ids
// to the dialog manager.
INT_PTR OnCommand(HWND dialog, int id) {
    switch (id) {
        case IDC_EDITOR_INTERNAL:
        case IDC_EDITOR_EXTERNAL:
            EnableExternalItems(dialog);
            return TRUE;
        case IDC_EDITOR_BROWSE:
            OnBrowse(dialog, IDC_EDITOR_COMMAND);
            return TRUE;
        case IDC_FILE_EDITOR_BROWSE:
            OnBrowse(dialog, IDC_FILE_EDITOR_COMMAND);
            return TRUE;
        case IDC_EDITOR_DEFAULT:
            OnDefault(dialog);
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

INT_PTR DefineTextEditor(HWND parent) {
    // A window class must be registered before a dialog containing such controls is created, or
    // the creation fails.
    RegisterBitmapButtonClass(GetAppInstance());
    return RunModalDialog(parent, DefineTextEditorProc, IDD_DEFINE_TEXT_EDITOR);
}

INT_PTR CALLBACK DefineTextEditorProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // The filter sees each message first; one that it claims returns its result and does not reach
    // the handlers below.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnInit(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}
