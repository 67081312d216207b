// The default definition file dialog: the path is checked to be a definition file before it
// is kept, and an empty path turns the use of a default file off.
#include <cstring>

#include "diagram/exa_files.h"
#include "diagram/ext_attributes/ext_attribute_dialog_support.h"
#include "diagram/ext_attributes/ext_attribute_options.h"
#include "diagram/ext_attributes/ext_attribute_sections.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "foundation/three_d_look.h"
#include "resources/extended_attributes_ids.h"

namespace {

enum Control { kPath = 101, kBrowse = 102, kUse = 103 };
constexpr DWORD kHelpContext = 20204;
// Longest path the field takes, without the closing null. The option code keeps the default file
// in a buffer with the same limit of 120, so the two have to change together.
constexpr int kPathChars = 120;

ExtendedAttributeSet* SetOf(HWND dialog) {
    return reinterpret_cast<ExtendedAttributeSet*>(GetWindowParam(dialog));
}

BOOL OnInit(HWND dialog) {
    // Has to come before SetOf, which reads the set back from the window's parameter.
    AttachDialogParams(dialog);
    const ExtendedAttributeSet* set = SetOf(dialog);
    const char* prefix = set != nullptr ? set->keyPrefix : "";
    SendDlgItemMessage(dialog, kPath, EM_LIMITTEXT, kPathChars, 0);
    SetDlgItemText(dialog, kPath, GetExaDefFileOption(prefix));
    CheckDlgButton(dialog, kUse, GetExaUseDefFileOption(prefix) ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void OnBrowse(HWND dialog) {
    char path[tq::kPathChars] = "";
    GetDlgItemText(dialog, kPath, path, kPathChars + 1);
    if (RunFileDialog(dialog, IDS_EXA_BROWSE_TITLE, tq::DefinitionFileFilter(), path) && path[0] != '\0') {
        // EM_LIMITTEXT limits typing but not SetDlgItemText, so a picked path is cut to 120
        // characters here.
        path[kPathChars] = '\0';
        SetDlgItemText(dialog, kPath, path);
    }
}

// A file that opens and holds a QELCNST table (error 26758 otherwise).
bool IsDefinitionFile(HWND dialog, const char* path) {
    char name[tq::kPathChars];
    CopyStringN(name, path, tq::kPathChars - 1);
    FileStream* stream = OpenFileStream(dialog, name, kFileRead);
    if (stream == nullptr)
        return false;
    const int found = IsExtendedAttributeFile(dialog, stream, 1);
    CloseFileStream(stream);
    return found != 0;
}

// Ends the dialog with 1 when a new, non-empty path was stored or the use of the file was switched
// on, and with 0 when nothing changed, the path was cleared or the use was switched off. A file
// that fails the check leaves the dialog open and the options as they were.
void OnOk(HWND dialog) {
    const ExtendedAttributeSet* set = SetOf(dialog);
    const char* prefix = set != nullptr ? set->keyPrefix : "";
    int changed = 0;
    char path[kPathChars + 1];
    GetDlgItemText(dialog, kPath, path, sizeof path);
    SetVariable("@FILENAME", VAR_TEXT, path);
    // Case is ignored, so a path that differs only in case is neither checked nor stored again.
    if (CompareStringsNoCase(path, GetExaDefFileOption(prefix)) != 0) {
        if (path[0] != '\0' && !IsDefinitionFile(dialog, path))
            return;
        changed = path[0] != '\0' ? 1 : 0;
        SetExaDefFileOption(prefix, path);
    }
    // An empty path forces the flag to 0 whatever the box shows. Clearing the path while the file
    // was in use therefore writes 0 below and leaves changed at 0.
    const int use = path[0] != '\0' && IsDlgButtonChecked(dialog, kUse) == BST_CHECKED ? 1 : 0;
    const int wasUsed = GetExaUseDefFileOption(prefix);
    if (use && !wasUsed)
        changed = 1;
    if (use != wasUsed)
        SetExaUseDefFileOption(prefix, use);
    EndDialog(dialog, changed);
}

}  // namespace

INT_PTR RunDefinitionFileDialog(HWND window, ExtendedAttributeSet* set) {
    if (set == nullptr)
        return 0;
    SetDialogParam(reinterpret_cast<LONG_PTR>(set));
    const INT_PTR result = RunModalDialog(window, DefinitionFileDialogProc, IDD_EXA_DEFAULT_FILE);
    if (result == 0)
        return 0;
    // The order matters: the question is asked only when the file is in use, the load runs only
    // after Yes, and the set is marked modified only when the load succeeded. A new path with the
    // use switched off still returns 1 but offers nothing.
    if (GetExaUseDefFileOption(set->keyPrefix) &&
        ShowConfirmBox(window, IDS_EXA_ASK_LOAD_DEFAULT, MB_YESNO) == IDYES &&
        LoadDefaultDefinitionFile(window, set, 0)) {
        MarkAttributeSetModified(set);
        ShowInfoBox(window, IDS_EXA_LOADED);
    }
    return result;
}

INT_PTR CALLBACK DefinitionFileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // A message the filter handles must not reach the switch; its result is passed on as it is.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnInit(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    OnOk(dialog);
                    return TRUE;
                case IDCANCEL:
                    // Ends with the same 0 as an OK that changed nothing, so the caller offers no
                    // load in either case.
                    EndDialog(dialog, 0);
                    return TRUE;
                case kBrowse:
                    OnBrowse(dialog);
                    return TRUE;
                case IDC_EXA_HELP:
                    tq::ShowExaHelp(dialog, kHelpContext);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}
