/*
 * Runs the modal dialogs in which the user edits or previews a text. The description, annotation
 * and text entry points go through EditInDialogOrEditor, which picks the external editor or the
 * built-in dialog by the current settings; EditShortText goes straight to the dialog.
 * RunEditDialog puts its parameters into the shared state, the dialog procedure fills the controls
 * from it and stores the edited text back, and the caller's handle is updated only on success. The
 * preview gets its text and caption through the dialog parameters instead, but shares layout,
 * saving and printing with the editing dialog.
 */
#include "foundation/text_edit_dialogs.h"

#include <string>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/directories.h"
#include "foundation/editor_settings.h"
#include "foundation/external_editor.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/script_font.h"
#include "foundation/string_resources.h"
#include "foundation/text_printing.h"
#include "foundation/three_d_frames.h"
#include "foundation/three_d_look.h"
#include "resources/text_editing_ids.h"

namespace {

// The parameters of the editing dialog that runs; used on the one UI thread only.
struct TextEditState {
    UINT captionId = 0;
    // Starts as the caller's handle. OK passes its address to GetDlgTextToGlobal, and
    // RunEditDialog hands the handle back only when the dialog succeeded.
    GlobalTextHandle text = nullptr;
    bool wordWrap = false;  // also the paragraph flag of printing
};

// There is one state for the process, so editing dialogs must not be nested: a second run would
// overwrite the handle and flag of the first. The values stay after the dialog closes, until the
// next run or ResetTextEditState.
TextEditState& State() {
    static TextEditState state;
    return state;
}

constexpr POINT kMinimumTrackSize{340, 160};

// Must run before the dialog is created, since Windows creates the controls of a template by class
// name and needs those classes registered.
void RegisterControlClasses() {
    RegisterBitmapButtonClass(GetAppInstance());
    RegisterFrameClass(GetAppInstance());
}

// Converts dialog units to pixels with the dialog's own font. Callers also use the four members as
// independent distances, not just as a rectangle.
RECT DialogUnits(HWND dialog, int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    MapDialogRect(dialog, &r);
    return r;
}

RECT ChildRect(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // Screen to client coordinates; the rectangle is passed as its two corner points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void SetCaption(HWND dialog, UINT captionId) {
    // An id of 0 keeps the caption given by the dialog template.
    if (captionId == 0)
        return;
    if (LPSTR caption = LoadExpandedString(captionId)) {
        SetWindowText(dialog, caption);
        FreeBlock(caption);
    }
}

std::string EditContent(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    std::string text(static_cast<std::size_t>(edit != nullptr ? GetWindowTextLength(edit) : 0), '\0');
    // GetWindowTextLength may report more than the real length, so the string is cut to the count
    // actually copied. The extra 1 is room for the terminator, which falls on the string's own. A
    // missing control gives an empty text.
    if (!text.empty())
        text.resize(
            static_cast<std::size_t>(GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1))));
    return text;
}

// The frame strip, the buttons on the right (id, left edge from the right in dialog units)
// and the edit filling the rest.
void LayOut(HWND dialog, int width, int height, std::initializer_list<std::pair<int, int>> rightButtons) {
    HWND frame = GetDlgItem(dialog, IDC_TEXT_FRAME);
    if (frame != nullptr) {
        const RECT f = DialogUnits(dialog, -1, 0, 0, 20);
        const RECT now = ChildRect(dialog, frame);
        // f.left is negative, so subtracting it widens the strip: with f.left at -2 pixels, a
        // client width of 400 gives 406.
        MoveWindow(frame, now.left, now.top, width + 4 - f.left, f.bottom - f.top, FALSE);
    }
    for (const auto& [id, fromRight] : rightButtons) {
        if (HWND button = GetDlgItem(dialog, id)) {
            const RECT b = ChildRect(dialog, button);
            const RECT d = DialogUnits(dialog, fromRight, 2, 0, 0);
            // The button keeps its size and only follows the right edge. If 34 dialog units are 68
            // pixels, a client width of 400 puts its left edge at 332.
            MoveWindow(button, width - d.left, d.top, b.right - b.left, b.bottom - b.top, FALSE);
        }
    }
    if (HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT)) {
        const RECT e = ChildRect(dialog, edit);
        // The top margin leaves room for the frame strip only where the dialog has one.
        const RECT m = DialogUnits(dialog, 2, frame != nullptr ? 22 : 2, 2, 2);
        // The edit keeps its corner and takes the remaining space: with margins of 44 above and 4
        // on the other sides, a 400 by 300 client area gives 392 by 252.
        MoveWindow(edit, e.left, e.top, width - 2 * m.right, height - m.bottom - m.top, FALSE);
    }
    // The moves above do not repaint; the whole dialog is redrawn once here.
    InvalidateRect(dialog, nullptr, TRUE);
}

void OnOpen(HWND dialog) {
    // Without a loaded text the edit keeps its content. SetDlgItemText copies the text, so the
    // block can be freed at once.
    if (char* text = LoadTextFile(dialog, "")) {
        SetDlgItemText(dialog, IDC_TEXT_EDIT, text);
        FreeBlock(text);
    }
}

void OnSave(HWND dialog) {
    std::string text = EditContent(dialog);
    // An empty edit is not saved, and the file function is not called at all.
    if (!text.empty())
        SaveTextFile(dialog, text.data(), "");
}

// The word-wrap flag of the last editing dialog makes the paragraphs flow.
void OnPrint(HWND dialog) {
    const std::string text = EditContent(dialog);
    if (!text.empty())
        tq::PrintText(dialog, text.c_str(), nullptr, State().wordWrap ? 1 : 0);
}

// Enter presses the hidden default button: a line break goes into the text.
void OnEnter(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    // Replaces the selection or inserts at the caret; TRUE makes the change undoable. Edit
    // controls need the carriage return as well as the line feed.
    SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\r\n"));
    SetFocus(edit);
}

INT_PTR OnTextEditInit(HWND dialog) {
    const TextEditState& s = State();
    SetCaption(dialog, s.captionId);
    SetDlgTextFromGlobal(dialog, IDC_TEXT_EDIT, s.text);
    // Although hidden, this button still receives Enter as IDOK, which OnTextEditCommand turns
    // into a line break.
    HideDlgItem(dialog, IDOK);
    SetFocus(GetDlgItem(dialog, IDC_TEXT_EDIT));
    // FALSE tells the dialog manager to keep the focus set above.
    return FALSE;
}

// Maps a button to the message that the edit control carries out itself. 0 serves as the mark for
// an id that is not an editing command.
bool OnEditCommand(HWND dialog, int id) {
    const UINT message = id == IDC_TEXT_CUT     ? WM_CUT
                         : id == IDC_TEXT_COPY  ? WM_COPY
                         : id == IDC_TEXT_PASTE ? WM_PASTE
                         : id == IDC_TEXT_CLEAR ? WM_CLEAR
                         : id == IDC_TEXT_UNDO  ? WM_UNDO
                                                : 0;
    if (message == 0)
        return false;
    SendDlgItemMessage(dialog, IDC_TEXT_EDIT, message, 0, 0);
    return true;
}

INT_PTR OnTextEditCommand(HWND dialog, int id) {
    switch (id) {
        case IDC_TEXT_OK:
            // The OK button has its own id because IDOK stands for Enter. The result of fetching
            // the text becomes the dialog result, and RunEditDialog accepts only 1 as success.
            EndDialog(dialog, GetDlgTextToGlobal(dialog, IDC_TEXT_EDIT, &State().text));
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDOK:
            OnEnter(dialog);
            return TRUE;
        case IDC_TEXT_OPEN:
            OnOpen(dialog);
            return TRUE;
        case IDC_TEXT_SAVE:
            OnSave(dialog);
            return TRUE;
        case IDC_TEXT_PRINT:
            OnPrint(dialog);
            return TRUE;
        default:
            return OnEditCommand(dialog, id) ? TRUE : FALSE;
    }
}

int RunEditDialog(HWND parent, GlobalTextHandle* text, UINT captionId, WORD templateId, bool wordWrap) {
    if (text == nullptr)
        return 0;
    TextEditState& s = State();
    // Must be filled before the dialog runs, because WM_INITDIALOG reads it.
    s = TextEditState{captionId, *text, wordWrap};
    RegisterControlClasses();
    const INT_PTR result = RunModalDialog(parent, TextEditDialogProc, templateId);
    if (result == 1)
        *text = s.text;
    return result == 1 ? 1 : 0;
}

int EditInDialogOrEditor(HWND parent, GlobalTextHandle* text, UINT captionId, WORD templateId,
                         bool wordWrap) {
    if (text == nullptr)
        return 0;
    // Read again on each call, before the choice below depends on them. The external editor gets
    // neither caption, template nor wrap flag.
    LoadEditorSettings();
    if (tq::CurrentEditorSettings().useTextEditor)
        return EditWithExternalEditor(parent, text);
    return RunEditDialog(parent, text, captionId, templateId, wordWrap);
}

INT_PTR OnPreviewInit(HWND dialog) {
    // Comes first, since the caption and text below are read from the parameters attached to this
    // window.
    AttachDialogParams(dialog);
    SetCaption(dialog, static_cast<UINT>(GetWindowParam2(dialog)));
    SetScriptFontFromIni(dialog, 0);
    if (const auto* text = reinterpret_cast<LPCSTR>(GetWindowParam(dialog)))
        SetDlgItemText(dialog, IDC_TEXT_EDIT, text);
    SetFocus(GetDlgItem(dialog, IDC_TEXT_EDIT));
    return FALSE;
}

INT_PTR OnPreviewCommand(HWND dialog, int id) {
    switch (id) {
        case IDCANCEL:
            // The parameters are detached while the dialog window still exists. Closing is the
            // normal end of a preview, hence the result 1.
            DetachWindowParams(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        case IDC_TEXT_SAVE:
            OnSave(dialog);
            return TRUE;
        case IDC_TEXT_COPY:
            SendDlgItemMessage(dialog, IDC_TEXT_EDIT, WM_COPY, 0, 0);
            return TRUE;
        case IDC_TEXT_PRINT:
            OnPrint(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

namespace tq {

// Drops the handle without freeing it.
void ResetTextEditState() {
    State() = TextEditState{};
}

}  // namespace tq

int EditDescription(HWND parent, GlobalTextHandle* text, UINT captionId) {
    return EditInDialogOrEditor(parent, text, captionId, IDD_EDIT_DESCRIPTION, true);
}

int EditAnnotation(HWND parent, GlobalTextHandle* text, UINT captionId) {
    return EditDescription(parent, text, captionId);
}

int EditText(HWND parent, GlobalTextHandle* text, UINT captionId) {
    return EditInDialogOrEditor(parent, text, captionId, IDD_EDIT_TEXT, false);
}

int EditShortText(HWND parent, GlobalTextHandle* text) {
    // Caption id 0 keeps the template's caption, and the external editor setting is not consulted.
    return RunEditDialog(parent, text, 0, IDD_EDIT_SHORT_TEXT, false);
}

INT_PTR ShowTextPreview(HWND parent, UINT captionId, LPCSTR text) {
    // Only the pointer is handed over, so the text must stay valid until the dialog has filled its
    // edit control.
    SetDialogParam(reinterpret_cast<LONG_PTR>(text));
    SetDialogParam2(static_cast<LONG_PTR>(captionId));
    RegisterControlClasses();
    return RunModalDialog(parent, PreviewDialogProc, IDD_TEXT_PREVIEW);
}

INT_PTR CALLBACK TextEditDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // A message handled by the common filter ends here with the filter's result and does not reach
    // the switch.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnTextEditInit(dialog);
        case WM_SIZE:
            // Distances count from the right edge, so Cancel at 68 stands to the left of OK at 34.
            LayOut(dialog, LOWORD(lParam), HIWORD(lParam), {{IDC_TEXT_OK, 34}, {IDCANCEL, 68}});
            return TRUE;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = kMinimumTrackSize;
            return TRUE;
        case WM_COMMAND:
            // Only the control id is passed on; the notification code in the high word is ignored.
            return OnTextEditCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK PreviewDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnPreviewInit(dialog);
        case WM_SIZE:
            // Cancel is the only button that follows the right edge here; the others stay where
            // the template puts them.
            LayOut(dialog, LOWORD(lParam), HIWORD(lParam), {{IDCANCEL, 38}});
            return TRUE;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = kMinimumTrackSize;
            return TRUE;
        case WM_COMMAND:
            return OnPreviewCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}
