// The option dialogs edit the class settings list in place; Cancel puts the entries back
// from their saved values, so the host's list is always either the old or the new state.
#include "diagram/diagram_option_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "diagram/font_choice_dialog.h"
#include "diagram/graph_editor.h"
#include "diagram/graph_window_document.h"
#include "diagram/group_operations.h"
#include "diagram/symbol.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/bitmap_button.h"
#include "foundation/build_switches.h"
#include "foundation/color_chooser.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/message_boxes.h"
#include "foundation/modal_dialogs.h"
#include "foundation/three_d_look.h"
#include "resources/diagram_dialogs_ids.h"

namespace {

// Bounds for a typed class width or height, both ends allowed: 720 and 72000 pass, 719 does not.
constexpr LONG kMinClassSize = 720;
constexpr LONG kMaxClassSize = 72000;
// Lower limit used by FitGraphToPage. It matches the 20 % minimum that OnPageScaleOk accepts for a
// typed scale.
constexpr float kMinPageScale = 0.2f;

// The list the display options hand on to the class settings dialog.
DynArray* gDisplayOptionsList = nullptr;

// The pointer leads to the entry that the dialog edits directly, so a write through it changes the
// host's settings at once. A null list gives null, which the callers below take as nothing to show
// or apply.
ClassSettingsEntry* EntryAt(DynArray* list, LONG index) {
    return list != nullptr ? static_cast<ClassSettingsEntry*>(GetArrayElement(list, index)) : nullptr;
}

FontEntry* FontAt(ClassSettingsEntry* entry, LONG index) {
    return entry != nullptr ? static_cast<FontEntry*>(GetArrayElement(entry->fonts, index)) : nullptr;
}

// Only BST_CHECKED counts, so an indeterminate or missing button reads as not checked.
bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// ---- display options --------------------------------------------------------------

BOOL OnDisplayOptionsInit(HWND dialog) {
    AttachDialogParams(dialog);
    // CheckRadioButton clears every button in the id range before setting one, so the two ids must
    // stay at the ends of a range that holds no other button.
    CheckRadioButton(dialog, IDC_OPT_SCREEN_FONTS, IDC_OPT_WYSIWYG,
                     GetWysiwygFlag() ? IDC_OPT_WYSIWYG : IDC_OPT_SCREEN_FONTS);
    CheckDlgButton(dialog, IDC_OPT_CONFIRM_DELETE, GetConfirmDelete() ? BST_CHECKED : BST_UNCHECKED);
    // The box is hidden but keeps the check state set above, so OK still reads it and stores the
    // same confirm setting again.
    if (!IsBuildSwitchDisplayOptionsOn())
        ShowWindow(GetDlgItem(dialog, IDC_OPT_CONFIRM_DELETE), SW_HIDE);
    EnableWindow(GetDlgItem(dialog, IDC_OPT_CLASS_SETTINGS), gDisplayOptionsList != nullptr);
    return TRUE;
}

// The WYSIWYG flag changes on each click, while the confirm-delete setting is read from its box on
// OK only. Ids not listed return FALSE and stay unhandled.
BOOL OnDisplayOptionsCommand(HWND dialog, WORD id) {
    switch (id) {
        case IDC_OPT_SCREEN_FONTS:
        case IDC_OPT_WYSIWYG:
            CheckRadioButton(dialog, IDC_OPT_SCREEN_FONTS, IDC_OPT_WYSIWYG, id);
            SetWysiwygFlag(id == IDC_OPT_WYSIWYG ? 1 : 0);
            return TRUE;
        case IDC_OPT_CLASS_SETTINGS:
            // The nested dialog works on the same list, so its OK leaves the new values there
            // while this dialog is still open.
            if (gDisplayOptionsList != nullptr)
                OpenClassSettingsDialog(dialog, gDisplayOptionsList);
            return TRUE;
        case IDOK:
            WriteAppIniBool("Wysiwyg", GetWysiwygFlag());
            SetConfirmDelete(Checked(dialog, IDC_OPT_CONFIRM_DELETE) ? 1 : 0);
            DetachWindowParams(dialog);
            EndDialog(dialog, 1);
            return TRUE;
        // Cancelling here also takes back class settings that were already accepted with OK in the
        // nested dialog, since both dialogs share one list.
        case IDCANCEL:
            // The WYSIWYG choice keeps its last click; only OK writes it.
            CancelClassSettings(gDisplayOptionsList);
            DetachWindowParams(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- class settings ---------------------------------------------------------------

struct ClassSettingsDialog {
    // Borrowed from the caller; the dialog changes the entries but does not free the list.
    DynArray* list;
    // Index of the entry whose values are in the controls. While OnClassChosen runs it differs
    // from the list box selection, and that is how the edits reach the entry being left.
    LONG current;
};

ClassSettingsDialog* ClassDialogOf(HWND dialog) {
    return reinterpret_cast<ClassSettingsDialog*>(GetWindowParam(dialog));
}

// The text starts out empty, so with no selection (LB_GETCURSEL gives -1) or no font entry the old
// description is wiped instead of staying on screen.
void DescribeSelectedFont(HWND dialog, ClassSettingsEntry* entry) {
    char text[128] = "";
    const LRESULT index = SendDlgItemMessage(dialog, IDC_CLS_FONTS, LB_GETCURSEL, 0, 0);
    if (const FontEntry* font = index >= 0 ? FontAt(entry, static_cast<LONG>(index)) : nullptr)
        FormatFontDescription(text, font->font);
    SetDlgItemText(dialog, IDC_CLS_FONT_TEXT, text);
}

// Loads all controls from the entry, overwriting whatever they held. Edits to sizes and colours
// must therefore go through ApplyClassEntryFromDialog first if they are to be kept.
void ShowClassEntry(HWND dialog, ClassSettingsEntry* entry) {
    if (entry == nullptr)
        return;
    // A zero in either dimension marks a class without an editable size: 1440 by 0 leaves both
    // fields blank and disabled. ApplyClassEntryFromDialog later relies on that disabled state.
    const bool sized = entry->width != 0 && entry->height != 0;
    for (int id : {IDC_CLS_SIZE_LABEL, IDC_CLS_WIDTH, IDC_CLS_HEIGHT})
        EnableWindow(GetDlgItem(dialog, id), sized);
    if (sized) {
        SetDlgItemInt(dialog, IDC_CLS_WIDTH, static_cast<UINT>(entry->width), FALSE);
        SetDlgItemInt(dialog, IDC_CLS_HEIGHT, static_cast<UINT>(entry->height), FALSE);
    } else {
        SetDlgItemText(dialog, IDC_CLS_WIDTH, "");
        SetDlgItemText(dialog, IDC_CLS_HEIGHT, "");
    }
    SendDlgItemMessage(dialog, IDC_CLS_FONTS, LB_RESETCONTENT, 0, 0);
    for (LONG i = 0; i < GetArrayCount(entry->fonts); ++i)
        SendDlgItemMessage(dialog, IDC_CLS_FONTS, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(FontAt(entry, i)->name));
    // Selecting by message sends no LBN_SELCHANGE, so the description has to be refreshed by hand
    // afterwards.
    SendDlgItemMessage(dialog, IDC_CLS_FONTS, LB_SETCURSEL, 0, 0);
    DescribeSelectedFont(dialog, entry);
    // The sample buttons hold the working colours. The entry keeps its own until TakeColour
    // compares the two.
    SetBitmapButtonColours(GetDlgItem(dialog, IDC_CLS_PEN_SAMPLE), entry->penColour);
    SetBitmapButtonColours(GetDlgItem(dialog, IDC_CLS_BACK_SAMPLE), entry->backColour);
    SetBitmapButtonColours(GetDlgItem(dialog, IDC_CLS_TEXT_SAMPLE), entry->textColour);
}

// One size field: a number from 720 to 72000, an empty field keeping the saved value.
bool ReadClassSize(HWND dialog, int id, LONG saved, LONG* out) {
    // The range check comes before the read, so *out is untouched when the field is refused.
    if (!ValidateLongField(dialog, id, FCF_RANGE, kMinClassSize, kMaxClassSize))
        return false;
    ReadLongField(dialog, id, out, saved);
    return true;
}

// Copies a sample's colour into the entry only if it differs. The flags are set and never cleared
// here, so a class whose colours were left alone is not marked as changed.
void TakeColour(HWND dialog, int sampleId, DWORD* colour, DWORD* changed, DWORD* modified) {
    const DWORD shown = GetBitmapButtonColour(GetDlgItem(dialog, sampleId));
    if (shown == *colour)
        return;
    *colour = shown;
    *changed = 1;
    *modified = 1;
}

// Moves sizes and colours from the controls to the entry. FALSE means a size was refused, and the
// caller must then stay on this class; a null entry counts as success.
BOOL ApplyClassEntryFromDialog(HWND dialog, ClassSettingsEntry* entry) {
    if (entry == nullptr)
        return TRUE;
    // For a class without a size the fields are blank and disabled. Reading them would put sizes
    // into an entry that has none.
    if (IsWindowEnabled(GetDlgItem(dialog, IDC_CLS_WIDTH))) {
        LONG width = entry->savedWidth, height = entry->savedHeight;
        // Both sizes go into locals first. With a good width and a height of 500 the function
        // returns here, and neither the entry's sizes nor its colours have changed.
        if (!ReadClassSize(dialog, IDC_CLS_WIDTH, entry->savedWidth, &width) ||
            !ReadClassSize(dialog, IDC_CLS_HEIGHT, entry->savedHeight, &height))
            return FALSE;
        entry->width = width;
        entry->height = height;
        // The comparison is with the saved size, so confirming the values the class came with does
        // not mark it as modified.
        if (width != entry->savedWidth || height != entry->savedHeight)
            entry->modified = 1;
    }
    TakeColour(dialog, IDC_CLS_PEN_SAMPLE, &entry->penColour, &entry->penChanged, &entry->modified);
    TakeColour(dialog, IDC_CLS_BACK_SAMPLE, &entry->backColour, &entry->backChanged, &entry->modified);
    TakeColour(dialog, IDC_CLS_TEXT_SAMPLE, &entry->textColour, &entry->textChanged, &entry->modified);
    return TRUE;
}

// Unlike a colour, a chosen font goes straight into the entry, without waiting for
// ApplyClassEntryFromDialog. A cancelled choice leaves the entry and its flags alone.
void ChooseEntryFont(HWND dialog, ClassSettingsEntry* entry) {
    const LRESULT index = SendDlgItemMessage(dialog, IDC_CLS_FONTS, LB_GETCURSEL, 0, 0);
    FontEntry* font = index >= 0 ? FontAt(entry, static_cast<LONG>(index)) : nullptr;
    if (font == nullptr)
        return;
    // The initial font is the host's; a font chosen here before is the dialog's own.
    if (!ChooseFontForHandle(dialog, &font->font, font->font != font->initialFont))
        return;
    font->changed = 1;
    entry->modified = 1;
    DescribeSelectedFont(dialog, entry);
}

// Changes only the sample button. The colour reaches the entry when the user picks another class
// or presses OK, so the entry is not needed here.
void ChooseEntryColour(HWND dialog, int sampleId) {
    HWND sample = GetDlgItem(dialog, sampleId);
    DWORD colour = GetBitmapButtonColour(sample);
    if (ChooseColorDialog(dialog, &colour))
        SetBitmapButtonColours(sample, colour);
}

BOOL OnClassSettingsInit(HWND dialog) {
    AttachDialogParams(dialog);
    ClassSettingsDialog* state = ClassDialogOf(dialog);
    // Five characters are enough for the largest allowed size, 72000.
    SendDlgItemMessage(dialog, IDC_CLS_WIDTH, EM_LIMITTEXT, 5, 0);
    SendDlgItemMessage(dialog, IDC_CLS_HEIGHT, EM_LIMITTEXT, 5, 0);
    for (LONG i = 0; i < GetArrayCount(state->list); ++i)
        SendDlgItemMessage(dialog, IDC_CLS_CLASSES, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(EntryAt(state->list, i)->name));
    SendDlgItemMessage(dialog, IDC_CLS_CLASSES, LB_SETCURSEL, 0, 0);
    // The selection, current and the shown entry must agree from the start, because OnClassChosen
    // applies the controls to the entry at current.
    state->current = 0;
    ShowClassEntry(dialog, EntryAt(state->list, 0));
    return TRUE;
}

// Applies the controls to the class being left before loading the new one. Choosing the class
// already shown does nothing, so typed values are not reloaded.
void OnClassChosen(HWND dialog, ClassSettingsDialog* state) {
    const LRESULT chosen = SendDlgItemMessage(dialog, IDC_CLS_CLASSES, LB_GETCURSEL, 0, 0);
    if (chosen < 0 || chosen == state->current)
        return;
    if (!ApplyClassEntryFromDialog(dialog, EntryAt(state->list, state->current))) {
        // The list box has already moved its selection, so it is set back to the class whose size
        // was refused. If class 0 has a bad width and the user clicks class 3, class 0 is selected
        // again and its fields stay as typed.
        SendDlgItemMessage(dialog, IDC_CLS_CLASSES, LB_SETCURSEL, static_cast<WPARAM>(state->current), 0);
        return;
    }
    // current may move only after the old entry has been applied; moved earlier, the old class's
    // values would be written into the new one.
    state->current = static_cast<LONG>(chosen);
    ShowClassEntry(dialog, EntryAt(state->list, state->current));
}

void EndClassSettings(HWND dialog, int result) {
    DetachWindowParams(dialog);
    EndDialog(dialog, result);
}

BOOL OnClassSettingsCommand(HWND dialog, WORD id, WORD code) {
    ClassSettingsDialog* state = ClassDialogOf(dialog);
    if (state == nullptr)
        return FALSE;
    // The entry shown in the controls, not necessarily the one now selected in the class list.
    ClassSettingsEntry* entry = EntryAt(state->list, state->current);
    switch (id) {
        case IDC_CLS_CLASSES:
            if (code == LBN_SELCHANGE)
                OnClassChosen(dialog, state);
            return TRUE;
        case IDC_CLS_FONTS:
            if (code == LBN_SELCHANGE)
                DescribeSelectedFont(dialog, entry);
            else if (code == LBN_DBLCLK)
                ChooseEntryFont(dialog, entry);
            return TRUE;
        case IDC_CLS_CHOOSE_FONT:
            ChooseEntryFont(dialog, entry);
            return TRUE;
        case IDC_CLS_PEN:
            ChooseEntryColour(dialog, IDC_CLS_PEN_SAMPLE);
            return TRUE;
        case IDC_CLS_BACK:
            ChooseEntryColour(dialog, IDC_CLS_BACK_SAMPLE);
            return TRUE;
        case IDC_CLS_TEXT:
            ChooseEntryColour(dialog, IDC_CLS_TEXT_SAMPLE);
            return TRUE;
        case IDC_CLS_DEFAULT:
            // The whole list is passed, not just the shown class. Reloading the controls then
            // drops sizes and colours not yet applied; other classes are loaded when they are
            // chosen.
            RestoreBuiltInClassSettings(state->list);
            ShowClassEntry(dialog, entry);
            return TRUE;
        case IDOK:
            // A refused size keeps the dialog open. Only the shown class needs applying, as the
            // others were applied when the user left them.
            if (ApplyClassEntryFromDialog(dialog, entry))
                EndClassSettings(dialog, 1);
            return TRUE;
        case IDCANCEL:
            // Needed because fonts, and the values of classes already left, have been written to
            // the host's list by now.
            CancelClassSettings(state->list);
            EndClassSettings(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- page scale -------------------------------------------------------------------

GraphWindowDocument* DocumentOf(HWND dialog) {
    return reinterpret_cast<GraphWindowDocument*>(GetWindowParam(dialog));
}

void ShowPageScale(HWND dialog, const ViewData* view) {
    // Adding 0.5 before the cast rounds to the nearest percent: 0.336 gives 34.1 and shows 34,
    // while 0.333 gives 33.8 and shows 33.
    SetDlgItemInt(dialog, IDC_SCALE_PERCENT, static_cast<UINT>(view->pageScale * 100.0f + 0.5f), FALSE);
}

BOOL OnPageScaleInit(HWND dialog) {
    AttachDialogParams(dialog);
    if (GraphWindowDocument* document = DocumentOf(dialog))
        ShowPageScale(dialog, document->viewData);
    return TRUE;
}

// With fit on, the percent field is blank and disabled, as OK then ignores it. Turning fit off
// shows the view's current scale again, not the number typed before.
void OnFitToggled(HWND dialog) {
    const bool fit = Checked(dialog, IDC_SCALE_FIT);
    if (fit)
        SetDlgItemText(dialog, IDC_SCALE_PERCENT, "");
    else
        ShowPageScale(dialog, DocumentOf(dialog)->viewData);
    EnableWindow(GetDlgItem(dialog, IDC_SCALE_PERCENT), !fit);
}

void OnPageScaleOk(HWND dialog) {
    GraphWindowDocument* document = DocumentOf(dialog);
    ViewData* view = document->viewData;
    // Stays 0 unless the view or drawing changes, so OK without an effect ends with the same
    // result as Cancel.
    int result = 0;
    if (Checked(dialog, IDC_SCALE_FIT)) {
        result = FitGraphToPage(dialog, view, document->graph);
    } else {
        // A number outside 20 to 500 returns before EndDialog, leaving the dialog open for
        // correction.
        if (!ValidateIntField(dialog, IDC_SCALE_PERCENT, FCF_RANGE, 20, 500))
            return;
        LONG percent = 100;
        ReadIntField(dialog, IDC_SCALE_PERCENT, &percent, 100);
        const float scale = static_cast<float>(percent) / 100.0f;
        // Typing 80 with the scale at 0.8 gives the same float, so the page grid is not computed
        // again and the result stays 0.
        if (scale != view->pageScale) {
            view->pageScale = scale;
            // The grid is computed from the view, so the new scale must be stored first.
            ComputePageGrid(view);
            result = 1;
        }
    }
    DetachWindowParams(dialog);
    EndDialog(dialog, result);
}

BOOL OnPageScaleCommand(HWND dialog, WORD id) {
    switch (id) {
        case IDC_SCALE_FIT:
            OnFitToggled(dialog);
            return TRUE;
        case IDOK:
            OnPageScaleOk(dialog);
            return TRUE;
        case IDCANCEL:
            DetachWindowParams(dialog);
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- colour change scope ----------------------------------------------------------

BOOL OnColourScopeCommand(HWND dialog, WORD id) {
    switch (id) {
        case IDOK:
            // With neither of the two scopes checked the result is 0, the same as Cancel.
            EndDialog(dialog, Checked(dialog, IDC_SCOPE_ALL)        ? COLOUR_SCOPE_ALL
                              : Checked(dialog, IDC_SCOPE_SELECTED) ? COLOUR_SCOPE_SELECTED
                                                                    : 0);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR OpenDisplayOptions(HWND owner, GraphWindowDocument* document, DynArray* classSettings) {
    if (document == nullptr || classSettings == nullptr)
        return 0;
    // With this switch off there is no display options dialog, and the class settings open
    // directly with their own result.
    if (!IsBuildSwitchDisplayOptionsDialogOn())
        return OpenClassSettingsDialog(owner, classSettings);
    // Set only while the modal dialog runs. The dialog parameter is already taken by the document,
    // so the list travels in this variable, and clearing it afterwards leaves no pointer to the
    // caller's list.
    gDisplayOptionsList = classSettings;
    SetDialogParam(reinterpret_cast<LONG_PTR>(document));
    const INT_PTR result = RunModalDialog(owner, DisplayOptionsDialogProc, IDD_DISPLAY_OPTIONS);
    gDisplayOptionsList = nullptr;
    return result == 1 ? 1 : 0;
}

INT_PTR OpenClassSettingsDialog(HWND owner, DynArray* classSettings) {
    // An empty list is turned away because the dialog starts by showing entry 0.
    if (classSettings == nullptr || GetArrayCount(classSettings) == 0)
        return 0;
    // The state can live on the stack because the modal call returns only after the dialog has
    // ended. SetDialogParam must come before that call, since WM_INITDIALOG attaches the
    // parameter.
    ClassSettingsDialog state{classSettings, 0};
    SetDialogParam(reinterpret_cast<LONG_PTR>(&state));
    return RunModalDialog(owner, ClassSettingsDialogProc, IDD_CLASS_SETTINGS) == 1 ? 1 : 0;
}

INT_PTR OpenPageScaleDialog(HWND owner, GraphWindowDocument* document) {
    if (document == nullptr || document->viewData == nullptr)
        return 0;
    SetDialogParam(reinterpret_cast<LONG_PTR>(document));
    return RunModalDialog(owner, PageScaleDialogProc, IDD_PAGE_SCALE) == 1 ? 1 : 0;
}

INT_PTR AskColourChangeScope(HWND owner) {
    const INT_PTR result = RunModalDialog(owner, ColourScopeDialogProc, IDD_COLOUR_SCOPE);
    // Any other result, such as the -1 of a dialog that could not be created, becomes 0 and means
    // no colour change.
    return result == COLOUR_SCOPE_ALL || result == COLOUR_SCOPE_SELECTED ? result : 0;
}

BOOL FitGraphToPage(HWND dialog, ViewData* view, SymbolInstance* graph) {
    if (view == nullptr || graph == nullptr)
        return FALSE;
    LogRect bounds{};
    GetGroupBounds(graph, &bounds);
    // abs allows for corners in either order, and the added 1 makes a single point 1 by 1. The
    // test below therefore refuses drawings with no width or no height, such as a purely
    // horizontal line.
    const LONG w = std::abs(bounds.x2 - bounds.x1) + 1, h = std::abs(bounds.y2 - bounds.y1) + 1;
    if (w < 2 || h < 2)
        return FALSE;
    const LONG pw = std::abs(view->pageRect.x2 - view->pageRect.x1);
    const LONG ph = std::abs(view->pageRect.y2 - view->pageRect.y1);
    // The tighter direction decides. A 1000 by 800 page and a 2000 by 1000 drawing give 0.5 and
    // 0.8, so 0.5 is used.
    const float s = std::min(static_cast<float>(pw) / static_cast<float>(w),
                             static_cast<float>(ph) / static_cast<float>(h));
    // The ratio applies on top of the current scale, and 5 % is taken off as a margin: 0.5 at
    // scale 1.0 gives 0.475.
    float scale = s * view->pageScale * 0.95f;
    if (scale < kMinPageScale) {
        ShowInfoBox(dialog, IDS_PAGE_SCALE_TOO_SMALL);
        // The user is told, and the scale stops at the limit: a computed 0.1 becomes 0.2, at which
        // the drawing may still be larger than the page.
        scale = kMinPageScale;
    }
    BOOL changed = FALSE;
    // Fitting only ever shrinks: a small drawing keeps its scale.
    if (scale < 1.0f) {
        view->pageScale = scale;
        ComputePageGrid(view);
        changed = TRUE;
    }
    // Puts the corners in order before the containment test, which comes after any change of
    // scale.
    NormalizeLogRect(&bounds);
    if (!LogRectContainsRect(&view->pageRect, &bounds)) {
        POINT drawing{}, page{};
        GetLogRectCentre(&drawing, &bounds);
        GetLogRectCentre(&page, &view->pageRect);
        // Moves the graph by the difference of the centres: a page centre at (500, 400) and a
        // drawing centre at (900, 400) give a move of (-400, 0).
        MoveSymbolBy(&view->viewPort, graph, page.x - drawing.x, page.y - drawing.y, 0);
        changed = TRUE;
    }
    return changed;
}

INT_PTR CALLBACK DisplayOptionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    // The filter sees each message first. When it returns nonzero, its result is the answer and
    // the switch below is skipped.
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnDisplayOptionsInit(dialog);
        case WM_COMMAND:
            return OnDisplayOptionsCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK ClassSettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnClassSettingsInit(dialog);
        case WM_COMMAND:
            // The notification code is passed on here, unlike in the other dialogs, because the
            // list boxes report selection changes and double clicks under one control id.
            return OnClassSettingsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK PageScaleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            return OnPageScaleInit(dialog);
        case WM_COMMAND:
            // This check lets OnFitToggled and OnPageScaleOk use the document without testing it
            // again.
            return DocumentOf(dialog) != nullptr ? OnPageScaleCommand(dialog, LOWORD(wParam)) : FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK ColourScopeDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered))
        return filtered;
    switch (msg) {
        case WM_INITDIALOG:
            // Starts with the widest scope chosen, so pressing OK at once returns
            // COLOUR_SCOPE_ALL. The three ids must form one range for the other buttons to be
            // cleared.
            CheckRadioButton(dialog, IDC_SCOPE_ALL, IDC_SCOPE_NONE, IDC_SCOPE_ALL);
            return TRUE;
        case WM_COMMAND:
            return OnColourScopeCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}
