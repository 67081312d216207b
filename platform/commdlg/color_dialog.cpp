/*
 * Runs a modal colour chooser: 48 basic swatches, 16 swatches in the caller's own colours, and
 * three number fields for red, green and blue. ChooseColor keeps a ColorDialog on its stack and
 * hands it to the dialog procedure, which hangs it on the window as a property so that later
 * messages can find it. Clicks on swatches and edits of the fields both end in the state's current
 * colour, which reaches the caller's structure only through OK. A scripted answer, taken before
 * the dialog opens, follows the same OK and Cancel route. The error code of the common dialogs is
 * also kept here.
 */
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/user/automation.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/static.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/owner_draw.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "resources/dialogs_ids.h"

namespace {

constexpr const char* kStateProp = "tqColorDialog";
constexpr int kBasicCount = 48;
constexpr int kCustomCount = 16;
constexpr int kColumns = 8;

// The classic palette of basic colours, row by row.
constexpr COLORREF kBasic[kBasicCount] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// Lives on ChooseColor's stack, which works because the dialog is modal and the window's property
// goes before the call returns. The caller's structure is borrowed, not owned.
struct ColorDialog {
    CHOOSECOLOR* cc = nullptr;
    COLORREF current = 0;
    int selected = -1;  // index of the swatch chosen, -1 for none
    // Set while ShowValues writes the three fields, so that the change notices this causes are not
    // read back as typing.
    bool updating = false;
    std::optional<tq::automation::ScriptedColorAnswer> answer;
};

// Null before WM_INITDIALOG has stored the state and after WM_DESTROY has removed it.
ColorDialog* StateOf(HWND dialog) {
    return static_cast<ColorDialog*>(GetProp(dialog, kStateProp));
}

// One index covers both groups: 0 to 47 are the basic colours, 48 to 63 the caller's. Index 50,
// for example, is lpCustColors[2].
COLORREF SwatchColor(const ColorDialog& s, int index) {
    if (index < kBasicCount) {
        return kBasic[index];
    }
    return s.cc->lpCustColors != nullptr ? s.cc->lpCustColors[index - kBasicCount] : RGB(255, 255, 255);
}

void ShowValues(HWND dialog, ColorDialog& s) {
    // Without this guard, going from black to (255, 128, 0) would go wrong: writing red would make
    // OnValueChanged read 255, 0, 0 into the current colour, and the green written next would
    // already be lost.
    s.updating = true;
    SetDlgItemInt(dialog, IDC_COLOR_RED, GetRValue(s.current), FALSE);
    SetDlgItemInt(dialog, IDC_COLOR_GREEN, GetGValue(s.current), FALSE);
    SetDlgItemInt(dialog, IDC_COLOR_BLUE, GetBValue(s.current), FALSE);
    s.updating = false;
    InvalidateRect(GetDlgItem(dialog, IDC_COLOR_CURRENT), nullptr, TRUE);
}

// Both the swatch left and the swatch entered are repainted, since the selection frame is part of
// each swatch's own drawing. The index must be below 64; -1 clears the selection and keeps the
// current colour.
void Select(HWND dialog, ColorDialog& s, int index) {
    int old = s.selected;
    s.selected = index;
    if (old >= 0) {
        InvalidateRect(GetDlgItem(dialog, IDC_COLOR_BOX_FIRST + old), nullptr, TRUE);
    }
    if (index >= 0) {
        s.current = SwatchColor(s, index);
        InvalidateRect(GetDlgItem(dialog, IDC_COLOR_BOX_FIRST + index), nullptr, TRUE);
    }
    ShowValues(dialog, s);
}

// The swatches are owner-drawn buttons laid out under their labels.
void MakeSwatches(HWND dialog) {
    for (int i = 0; i < kBasicCount + kCustomCount; ++i) {
        const bool basic = i < kBasicCount;
        const int k = basic ? i : i - kBasicCount;
        // Positions are in dialog units, eight swatches to a row. Basic swatch 10 has column 2 and
        // row 1, so it starts at 42, 28; custom swatch 50 has k = 2 and starts at 42, 110.
        RECT r{6 + (k % kColumns) * 18, (basic ? 14 : 110) + (k / kColumns) * 14, 0, 0};
        r.right = r.left + 14;
        r.bottom = r.top + 11;
        // The size is added before this call, so that position and size are both scaled from
        // dialog units to pixels.
        MapDialogRect(dialog, &r);
        // Only the first swatch of each group is a tab stop and opens a group, so Tab reaches the
        // group and the arrow keys move inside it.
        DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (k == 0 ? WS_GROUP | WS_TABSTOP : 0u);
        HWND box = CreateWindow(
            "Button", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_COLOR_BOX_FIRST + i)), nullptr, nullptr);
        // The swatches follow their labels in the tab order.
        HWND label = GetDlgItem(dialog, basic ? IDC_COLOR_BASIC_LABEL : IDC_COLOR_CUSTOM_LABEL);
        // Each swatch goes behind the one made just before it; the first of a group goes behind
        // the group's label.
        HWND after = i == 0 || i == kBasicCount ? label : GetDlgItem(dialog, IDC_COLOR_BOX_FIRST + i - 1);
        SetWindowPos(box, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Draws from the outside in: a one-pixel selection frame, two shadow frames, then the colour
// itself, inset by three pixels.
void DrawSwatch(const DRAWITEMSTRUCT* item, COLORREF color, bool selected) {
    RECT r = item->rcItem;
    if (selected) {
        FrameRect(item->hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    InflateRect(&r, -1, -1);
    RECT inner = r;
    InflateRect(&inner, -2, -2);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // An unselected swatch paints its outer frame in the face colour, which wipes the black frame
    // left from when it was selected.
    if (!selected) {
        RECT outer = item->rcItem;
        FrameRect(item->hDC, &outer, face);
    }
    FrameRect(item->hDC, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    FrameRect(item->hDC, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    HBRUSH fill = CreateSolidBrush(color);
    FillRect(item->hDC, &inner, fill);
    // The brush made for this colour belongs to this function and must be deleted at each drawing;
    // the stock and system brushes above must not be.
    DeleteObject(fill);
    if ((item->itemState & ODS_FOCUS) != 0) {
        RECT focus = item->rcItem;
        DrawFocusRect(item->hDC, &focus);
    }
}

bool OnDrawItem(HWND, ColorDialog& s, const DRAWITEMSTRUCT* item) {
    if (item->CtlID == IDC_COLOR_CURRENT) {
        RECT r = item->rcItem;
        FrameRect(item->hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
        HBRUSH fill = CreateSolidBrush(s.current);
        FillRect(item->hDC, &r, fill);
        DeleteObject(fill);
        return true;
    }
    // Control ids run in step with swatch indexes, so the difference is the index. A control
    // outside the 64 swatches is reported as not drawn.
    const int index = static_cast<int>(item->CtlID) - IDC_COLOR_BOX_FIRST;
    if (index < 0 || index >= kBasicCount + kCustomCount) {
        return false;
    }
    DrawSwatch(item, SwatchColor(s, index), index == s.selected);
    return true;
}

void OnValueChanged(HWND dialog, ColorDialog& s) {
    if (s.updating) {
        return;
    }
    BOOL okR = FALSE, okG = FALSE, okB = FALSE;
    UINT r = GetDlgItemInt(dialog, IDC_COLOR_RED, &okR, FALSE);
    UINT g = GetDlgItemInt(dialog, IDC_COLOR_GREEN, &okG, FALSE);
    UINT b = GetDlgItemInt(dialog, IDC_COLOR_BLUE, &okB, FALSE);
    // The colour changes only when all three fields hold a number from 0 to 255. While a field is
    // empty or holds 300, the last valid colour stays, and OK would return that one.
    if (okR && okG && okB && r <= 255 && g <= 255 && b <= 255) {
        s.current = RGB(r, g, b);
        InvalidateRect(GetDlgItem(dialog, IDC_COLOR_CURRENT), nullptr, TRUE);
    }
}

INT_PTR CALLBACK ColorDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* s = reinterpret_cast<ColorDialog*>(lParam);
        // Stored before the swatches are made, so that messages sent from here on find the state.
        SetProp(dialog, kStateProp, s);
        MakeSwatches(dialog);
        s->current = (s->cc->Flags & CC_RGBINIT) != 0 ? s->cc->rgbResult : RGB(0, 0, 0);
        // The first match wins: RGB(64, 0, 64) stands at 38 and 46, and 38 is marked. Without
        // CC_RGBINIT the start is black, which marks 40. A colour found nowhere leaves the
        // selection at -1.
        for (int i = 0; i < kBasicCount + kCustomCount; ++i) {
            if (SwatchColor(*s, i) == s->current) {
                s->selected = i;
                break;
            }
        }
        ShowValues(dialog, *s);
        if (s->answer) {
            // The answer is copied into the action, which looks the state up again when it runs. A
            // scripted colour is set directly, without choosing a swatch, and then OK is pressed.
            tq::automation::SetScriptedAction(dialog, [a = *s->answer](HWND d) {
                if (a.cancel) {
                    tq::automation::PressButton(d, IDCANCEL);
                    return;
                }
                if (ColorDialog* state = StateOf(d)) {
                    state->current = a.color;
                    ShowValues(d, *state);
                }
                tq::automation::PressButton(d, IDOK);
            });
        }
        if ((s->cc->Flags & CC_SHOWHELP) == 0) {
            ShowWindow(GetDlgItem(dialog, IDC_FILE_HELP), SW_HIDE);
        }
        // The hook sees WM_INITDIALOG last, when the controls are filled, and gets the caller's
        // structure as lParam. Its result decides whether the dialog manager sets the default
        // focus.
        if ((s->cc->Flags & CC_ENABLEHOOK) != 0 && s->cc->lpfnHook != nullptr) {
            return static_cast<INT_PTR>(
                s->cc->lpfnHook(dialog, msg, wParam, reinterpret_cast<LPARAM>(s->cc)));
        }
        return TRUE;
    }
    ColorDialog* s = StateOf(dialog);
    if (s == nullptr) {
        return FALSE;
    }
    if ((s->cc->Flags & CC_ENABLEHOOK) != 0 && s->cc->lpfnHook != nullptr) {
        // For later messages the hook comes first, and a nonzero result keeps the message from the
        // code below.
        if (UINT_PTR handled = s->cc->lpfnHook(dialog, msg, wParam, lParam); handled != 0) {
            return static_cast<INT_PTR>(handled);
        }
    }
    switch (msg) {
        case WM_DRAWITEM:
            return OnDrawItem(dialog, *s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                // The one place where the caller's colour is written, so Cancel leaves it as it
                // was.
                s->cc->rgbResult = s->current;
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            if (id >= IDC_COLOR_BOX_FIRST && id < IDC_COLOR_BOX_FIRST + kBasicCount + kCustomCount) {
                // The selection is made before the double click presses OK, so that OK returns the
                // colour just clicked.
                Select(dialog, *s, id - IDC_COLOR_BOX_FIRST);
                if (HIWORD(wParam) == BN_DOUBLECLICKED) {
                    SendMessage(dialog, WM_COMMAND, IDOK, 0);
                }
                return TRUE;
            }
            if ((id == IDC_COLOR_RED || id == IDC_COLOR_GREEN || id == IDC_COLOR_BLUE) &&
                HIWORD(wParam) == EN_CHANGE) {
                OnValueChanged(dialog, *s);
                return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY:
            RemoveProp(dialog, kStateProp);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

BOOL ChooseColor(LPCHOOSECOLOR cc) {
    namespace automation = tq::automation;
    // Cleared at the start, so that a plain Cancel later reads as 0 and not as an earlier dialog's
    // error.
    tq::SetCommDlgError(0);
    if (cc == nullptr || cc->lpCustColors == nullptr) {
        tq::SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    ColorDialog state;
    state.cc = cc;
    state.answer = automation::TakeColorDialogAnswer();
    INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(IDD_COLOR_DIALOG), cc->hwndOwner,
                                    ColorDialogProc, reinterpret_cast<LPARAM>(&state));
    // -1 means that the dialog could not be run. It is turned into 0, so that the record and the
    // caller see it as not chosen, while the error code tells it from Cancel.
    if (result == -1) {
        tq::SetCommDlgError(CDERR_DIALOGFAILURE);
        result = 0;
    }
    char text[16];
    // A COLORREF holds red in its lowest byte, so the recorded text is in blue, green, red order:
    // pure red gives "0000FF".
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(cc->rgbResult));
    automation::RecordPrompt(automation::Prompt{"ColorDialog", result == 1 ? text : "", "Color", 0,
                                                static_cast<int>(result), state.answer.has_value()});
    return result == 1 ? TRUE : FALSE;
}

namespace {
// Shared by the colour and file dialogs; each call overwrites what the one before left.
DWORD g_lastError = 0;
}

namespace tq {
void SetCommDlgError(DWORD code) {
    g_lastError = code;
}
}  // namespace tq

DWORD CommDlgExtendedError() {
    return g_lastError;
}
