// The dialog manager: dialogs built from templates, the default dialog procedure, modal and
// modeless dialogs, dialog units and the keyboard interface (tab, groups, mnemonics, default
// button). Per-dialog state lives in one table keyed by the dialog's handle, so dialog
// classes without the dialog's extra bytes work the same; the control helpers at the end only
// forward to the controls' messages.

#include "platform/user/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/automation.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/control_paint.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/user/controls/static.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/modal_loop.h"
#include "platform/user/paint.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_internal.h"

namespace {

constexpr UINT kEmSetSel = 0x00B1;  // EM_SETSEL: the edit control's header belongs to its own file

// What the manager remembers about one dialog, from its creation in CreateFromTemplate until
// WM_NCDESTROY. The font is deleted with the state only if ownsFont is set; a stock font, or one
// set later by WM_SETFONT, belongs to somebody else.
struct DialogState {
    HFONT font = nullptr;
    bool ownsFont = false;
    // Pixel size that stands for 4 horizontal and 8 vertical dialog units in this dialog's font;
    // ToPixels scales by it.
    SIZE base{};
    // Set by RunModal after WM_INITDIALOG has run, so an EndDialog call from that message still
    // sees false here.
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    // 0 when the template was named by text or passed in directly.
    int templateId = 0;
    // 0 means that no default button is registered.
    int defId = 0;
    // May name a control that is gone by now, so RestoreDialogFocus checks it before use.
    HWND lastFocus = nullptr;
    DLGPROC proc = nullptr;              // for dialog classes without the dialog's extra bytes
    std::function<void(HWND)> scripted;  // a common dialog's scripted answer
    bool endsByItself = false;           // waits for something outside, not for a person
    std::vector<HWND> disabledOwners;    // what a modal dialog disabled, enabled again as it ends
};

std::unordered_map<HWND, DialogState>& States() {
    static std::unordered_map<HWND, DialogState> states;
    return states;
}

// Returns null for a window that is not a dialog or whose state is gone. The pointer dies with the
// dialog, so callers fetch it again after calls that may run program code.
DialogState* StateOf(HWND dialog) {
    auto& states = States();
    auto it = states.find(dialog);
    return it == states.end() ? nullptr : &it->second;
}

// Rounds to the nearest whole number, with halves going away from zero, for a positive
// denominator. 7 * 6 / 4 is 10.5: (42 + 2) / 4 gives 11, and -7 gives -11. The product is 64 bits
// wide so that it cannot overflow.
int MulDivRound(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Asks a control what it is and which keys it wants. With a message, the control can decide for
// that very key; without one, lParam is null. A null control has no codes.
UINT DlgCode(HWND control, const MSG* msg = nullptr) {
    if (control == nullptr) {
        return 0;
    }
    return static_cast<UINT>(
        SendMessage(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsUsable(HWND control) {
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

// The dialog's children in template (z) order.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> list;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        list.push_back(c);
    }
    return list;
}

// The direct child of the dialog that holds control (a control may sit inside a child
// dialog of style DS_CONTROL).
HWND TopControl(HWND dialog, HWND control) {
    // A control outside the dialog climbs until it runs out of parents, and the result is null.
    while (control != nullptr && GetParent(control) != dialog) {
        control = GetParent(control);
    }
    return control;
}

HWND ButtonOf(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button;
}

// A push button with the focus looks like the default; otherwise the registered default
// button does.
void UpdateDefaultButton(HWND dialog, HWND focus) {
    DialogState* state = StateOf(dialog);
    // A null focus gives code 0, so the registered button is the one shown.
    UINT focusCode = DlgCode(focus);
    HWND registered = state != nullptr && state->defId != 0 ? ButtonOf(dialog, state->defId) : nullptr;
    HWND shown = (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 ? focus : registered;
    // The old default look is removed before the new one is given, so that two buttons do not show
    // it together. Buttons already in the right style get no message and are not redrawn.
    for (HWND c : Controls(dialog)) {
        UINT code = DlgCode(c);
        if (c != shown && (code & DLGC_DEFPUSHBUTTON) != 0) {
            SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
    }
    if (shown != nullptr && (DlgCode(shown) & DLGC_UNDEFPUSHBUTTON) != 0) {
        SendMessage(shown, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

// Moving into a field (Tab, a mnemonic, the first focus) selects its whole text, so that typing
// replaces it; `selectAll` false gives the field back as the user left it.
void SetDialogFocus(HWND dialog, HWND control, bool selectAll = true) {
    if (control == nullptr) {
        return;
    }
    if (selectAll && (DlgCode(control) & DLGC_HASSETSEL) != 0) {
        SendMessage(control, kEmSetSel, 0, -1);
    }
    UpdateDefaultButton(dialog, control);
    SetFocus(control);
    // Looked up after SetFocus, because the focus messages run program code that may have
    // destroyed the dialog.
    if (DialogState* state = StateOf(dialog)) {
        state->lastFocus = control;
    }
}

// Coming back to a dialog (after a box or a nested dialog, or from another window) the control
// that had the focus gets it again, caret and selection as they were.
void RestoreDialogFocus(HWND dialog, const DialogState& state) {
    HWND focus = state.lastFocus;
    // The remembered control is used only if it still belongs to the dialog and can take input.
    // Failing that, the first tab stop gets the focus with its text selected, and with no tab stop
    // the dialog keeps it.
    if (focus != nullptr && IsChild(dialog, focus) && IsUsable(focus)) {
        SetDialogFocus(dialog, focus, false);
    } else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) {
        SetDialogFocus(dialog, first);
    } else {
        SetFocus(dialog);
    }
}

// Acts as if the button with this id were clicked. A disabled button beeps and sends nothing. An
// id with no control still sends the command, with a null handle, so Escape reaches a dialog that
// has no Cancel button.
void SendCommand(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Asks by message rather than reading defId, so that the dialog procedure can answer for itself.
// IDOK stands in when there is no default.
int DefaultButtonId(HWND dialog) {
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

// Returns the upper-cased letter after the first single '&', or 0. A doubled '&' is a literal one
// and is skipped as a pair: "Cut && &Paste" gives 'P'. An '&' at the very end marks nothing.
char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
            }
            ++i;
        }
    }
    return 0;
}

std::string TextOf(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    // The extra character is room for the NUL. The text is then cut to what GetWindowText really
    // copied, which drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), length + 1)));
    return text;
}

// The control a label's mnemonic leads to: the next usable control that is not a label.
HWND ControlAfterLabel(const std::vector<HWND>& controls, size_t label) {
    for (size_t k = label + 1; k < controls.size(); ++k) {
        if (IsUsable(controls[k]) && (DlgCode(controls[k]) & DLGC_STATIC) == 0) {
            return controls[k];
        }
    }
    return nullptr;
}

// Alt+letter, or a letter where the focus takes no characters: the control whose text
// underlines the letter is chosen; a label hands over to the control after it. Only labels
// and buttons carry mnemonics (a field's text is the user's). A letter that several controls
// share moves the focus to the next of them and presses none, so that a person can reach
// each; a letter of one button presses it.
bool DoMnemonic(HWND dialog, char key) {
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    std::vector<HWND> controls = Controls(dialog);
    if (controls.empty() || wanted == 0) {
        return false;
    }
    // The search starts just after the focused control and wraps around, so pressing a shared
    // letter again moves on to the next match. With the focus outside the dialog, it starts at the
    // first control.
    size_t start = 0;
    HWND focus = TopControl(dialog, GetFocus());
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] == focus) {
            start = i + 1;
        }
    }
    struct Match {
        HWND control;  // the control that takes the focus
        HWND pressed;  // the button a lone match presses, else null
    };
    std::vector<Match> matches;
    for (size_t n = 0; n < controls.size(); ++n) {
        size_t i = (start + n) % controls.size();
        HWND c = controls[i];
        if (!IsWindowVisible(c)) {
            continue;
        }
        UINT code = DlgCode(c);
        LONG style = static_cast<LONG>(GetWindowLong(c, GWL_STYLE));
        bool isLabel = (code & DLGC_STATIC) != 0;
        // Skips labels that show '&' as plain text, and controls that are neither labels nor
        // buttons.
        if ((isLabel && (style & SS_NOPREFIX) != 0 && (code & DLGC_BUTTON) == 0) ||
            (!isLabel &&
             (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) == 0)) {
            continue;
        }
        if (MnemonicOf(TextOf(c)) != wanted) {
            continue;
        }
        if (isLabel) {
            // The label itself may be disabled; what counts is that a usable control follows it. A
            // label with none after it is no match.
            if (HWND next = ControlAfterLabel(controls, i)) {
                matches.push_back({next, nullptr});
            }
        } else if (IsWindowEnabled(c)) {
            matches.push_back({c, c});
        }
    }
    if (matches.empty()) {
        return false;
    }
    const Match& first = matches.front();
    // Matches count as shared only if they lead to different controls. A label and the button
    // after it with the same letter both lead to that button, which is no conflict.
    const bool shared = std::any_of(matches.begin() + 1, matches.end(),
                                    [&](const Match& m) { return m.control != first.control; });
    if (first.pressed == nullptr || shared) {
        SetDialogFocus(dialog, first.control);
        return true;
    }
    // Check boxes and radio buttons take the focus before the click. A push button is clicked with
    // the focus left where it was.
    if ((DlgCode(first.pressed) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0) {
        SetDialogFocus(dialog, first.pressed);
    }
    SendMessage(first.pressed, BM_CLICK, 0, 0);
    return true;
}

HFONT MakeTemplateFont(const tq::res::DialogTemplate& t) {
    // The size is in points, 72 to the inch, and a negative height asks CreateFont for character
    // height without internal leading. 8 points at 96 dpi are 768 / 72, rounded to 11, so the
    // height is -11.
    int height = -MulDivRound(t.font_size, tq::ScreenDpi(), 72);
    return CreateFont(height, 0, 0, 0, t.font_weight != 0 ? t.font_weight : FW_NORMAL, t.font_italic, FALSE,
                      FALSE, t.font_charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      VARIABLE_PITCH | FF_SWISS, t.font_name);
}

// Turns dialog units into pixels. With a base of 8 by 16, a width of 50 units becomes 100 pixels
// and a height of 14 becomes 28. The edges are converted rather than the sizes, so controls that
// touch in units still touch in pixels.
void ToPixels(const SIZE& base, RECT* r) {
    r->left = MulDivRound(r->left, base.cx, 4);
    r->right = MulDivRound(r->right, base.cx, 4);
    r->top = MulDivRound(r->top, base.cy, 8);
    r->bottom = MulDivRound(r->bottom, base.cy, 8);
}

// Runs from WM_NCDESTROY. Pointers from StateOf for this dialog are invalid afterwards; calling it
// again does nothing.
void ForgetDialog(HWND dialog) {
    auto& states = States();
    auto it = states.find(dialog);
    if (it == states.end()) {
        return;
    }
    if (it->second.ownsFont && it->second.font != nullptr) {
        DeleteObject(it->second.font);
    }
    states.erase(it);
}

// Makes the window hidden, files its state, adds the controls in template order, then sends
// WM_INITDIALOG and places the focus. Returns null if the window or a required control cannot be
// made, or if the dialog is destroyed during initialisation. Showing it is left to RunModal and
// CreateModeless.
HWND CreateFromTemplate(const tq::res::DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                        LPARAM param, int templateId) {
    // The classes must exist before the dialog and its controls are created.
    tq::RegisterDialogClasses();
    DialogState state;
    state.templateId = templateId;
    state.proc = proc;
    if ((t.style & DS_SETFONT) != 0 && t.font_name != nullptr && t.font_name[0] != '\0') {
        state.font = MakeTemplateFont(t);
        state.ownsFont = state.font != nullptr;
    }
    // Without a template font, or if making it failed, the stock system font is used. It is not
    // owned, so ForgetDialog leaves it alone.
    if (state.font == nullptr) {
        state.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    state.base = tq::DialogBaseUnitsOf(state.font);

    DWORD style = t.style;
    DWORD exStyle = t.exstyle;
    if ((style & DS_MODALFRAME) != 0) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    // A dialog used as a control loses its caption, system menu and popup style and becomes a
    // child. The extended style lets keyboard navigation pass into it.
    if ((style & DS_CONTROL) != 0) {
        style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (owner != nullptr && !IsWindow(owner)) {
        owner = nullptr;
    }
    // A dialog that is not a child is owned by a top-level window, even when the caller passes one
    // of its controls.
    if (!child && owner != nullptr) {
        owner = GetAncestor(owner, GA_ROOT);
    }
    HMENU menu = (!child && t.menu != nullptr && t.menu[0] != '\0') ? LoadMenu(instance, t.menu) : nullptr;

    RECT rect{t.x, t.y, t.x + t.cx, t.y + t.cy};
    ToPixels(state.base, &rect);
    // The template gives the size of the client area, so the frame, caption and menu are added
    // around it.
    AdjustWindowRectEx(&rect, style, menu != nullptr, exStyle);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    int x = rect.left;
    int y = rect.top;
    // A child is placed relative to its parent and not limited to the screen; the steps below are
    // for the others.
    if (!child) {
        const int screenW = GetSystemMetrics(SM_CXSCREEN);
        const int screenH = GetSystemMetrics(SM_CYSCREEN);
        if ((style & DS_CENTER) != 0) {
            x = (screenW - width) / 2;
            y = (screenH - height) / 2;
        } else if ((style & DS_ABSALIGN) == 0 && owner != nullptr) {
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            x += origin.x;
            y += origin.y;
        }
        // A dialog never starts off the screen.
        x = std::max(0, std::min(x, screenW - width));
        // The outer max wins when the dialog is larger than the screen: 800 pixels high on a
        // screen of 600 gives min(y, -200), then 0, so the top edge stays in view.
        y = std::max(0, std::min(y, screenH - height));
    }

    const char* className = (t.class_name != nullptr && t.class_name[0] != '\0') ? t.class_name : "#32770";
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND dialog = CreateWindowEx(exStyle, className, t.caption, style & ~WS_VISIBLE, x, y, width, height,
                                 owner, child ? nullptr : menu, instance, nullptr);
    if (dialog == nullptr) {
        // No state has been filed yet, so nothing else would free the font; the menu has no window
        // to own it either.
        if (state.ownsFont) {
            DeleteObject(state.font);
        }
        if (menu != nullptr) {
            DestroyMenu(menu);
        }
        return nullptr;
    }
    HFONT font = state.font;
    // From here on the state owns the font, and destroying the dialog frees it. Messages sent
    // during CreateWindowEx above found no state.
    States()[dialog] = state;
    SetWindowLong(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if ((t.style & DS_SETFONT) != 0) {
        // This is the font the state already holds, so WM_SETFONT in DefDlgProc keeps its
        // ownership unchanged.
        SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    for (UINT i = 0; i < t.control_count; ++i) {
        const tq::res::DialogControl& c = t.controls[i];
        RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
        ToPixels(state.base, &r);
        // Extended templates have 32-bit ids and plain ones 16-bit ids, so -1 in a plain template
        // becomes 65535.
        UINT_PTR id = t.extended ? static_cast<UINT_PTR>(static_cast<DWORD>(c.id))
                                 : static_cast<UINT_PTR>(static_cast<WORD>(c.id));
        HWND control = CreateWindowEx(c.exstyle | WS_EX_NOPARENTNOTIFY, c.class_name, c.text, c.style, r.left,
                                      r.top, r.right - r.left, r.bottom - r.top, dialog,
                                      reinterpret_cast<HMENU>(id), instance, nullptr);
        if (control == nullptr) {
            if ((t.style & DS_NOFAILCREATE) != 0) {
                continue;
            }
            std::fprintf(stderr, "[Dialog] \"%s\": no control of class \"%s\" could be made\n", t.caption,
                         c.class_name);
            // Destroying the dialog takes the controls made so far with it; its state and font go
            // on WM_NCDESTROY.
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button in template order becomes the default. The id is cut to 16
        // bits because DM_GETDEFID returns it in a low word.
        if (DialogState* s = StateOf(dialog);
            s != nullptr && s->defId == 0 && (DlgCode(control) & DLGC_DEFPUSHBUTTON) != 0) {
            s->defId = static_cast<int>(static_cast<WORD>(id));
        }
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The procedure answers nonzero to have the focus placed for it, and 0 if it has set the focus
    // itself.
    LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    DialogState* s = StateOf(dialog);
    if (setFocus != 0 && s != nullptr && !s->ended) {
        // The tab stop is searched for again, since WM_INITDIALOG may have hidden or disabled the
        // one found before.
        SetDialogFocus(dialog, GetNextDlgTabItem(dialog, nullptr, FALSE));
    } else if (s != nullptr) {
        // The procedure chose the focus, so it is recorded as it stands for a later
        // RestoreDialogFocus.
        HWND focus = GetFocus();
        s->lastFocus = (focus != nullptr && IsChild(dialog, focus)) ? focus : nullptr;
    }
    return dialog;
}

// Finds the template and the number used in reports. A resource number gives itself, "#120" gives
// 120, and a plain name gives 0.
LPCDLGTEMPLATE FindTemplate(LPCSTR name, int* templateId) {
    *templateId = 0;
    if (name == nullptr) {
        return nullptr;
    }
    if (IS_INTRESOURCE(name)) {
        *templateId = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    } else if (name[0] == '#') {
        *templateId = std::atoi(name + 1);
    }
    return tq::res::FindDialog(name);
}

// Creates the dialog, disables the owner's side, shows the dialog and runs messages until
// EndDialog or its destruction, then undoes these steps. Returns the EndDialog result, -1 if the
// dialog could not be made, or IDCANCEL if it vanished without a result.
INT_PTR RunModal(LPCDLGTEMPLATE t, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                 int templateId) {
    namespace automation = tq::automation;
    if (t == nullptr) {
        return -1;
    }
    if (owner != nullptr && !IsWindow(owner)) {
        owner = nullptr;
    }
    HWND root = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = CreateFromTemplate(*t, instance, owner, proc, param, templateId);
    if (dialog == nullptr) {
        return -1;
    }
    DialogState* state = StateOf(dialog);
    state->modal = true;
    // Done after WM_INITDIALOG, so the owner is still enabled while the dialog sets itself up. The
    // list is kept twice: EndDialog uses the copy in the state, and the local one is still there
    // if the state has gone.
    const std::vector<HWND> disabled = tq::DisableForModal(root, false);
    state->disabledOwners = disabled;
    // Read now, because the reports after the loop need the caption when the window no longer
    // exists.
    const std::string caption = TextOf(dialog);
    automation::Prompt prompt{"Dialog", caption, caption, static_cast<UINT>(templateId), 0, false};

    bool driven = false;  // an automation callback took the dialog in hand
    // An EndDialog call during WM_INITDIALOG skips the showing, and the dialog goes straight to
    // its clean-up.
    if (!state->ended) {
        // After WM_INITDIALOG: what it read is let go of with what its caller read.
        tq::BeforeModalWait(dialog);
        state = StateOf(dialog);
    }
    if (state != nullptr && !state->ended) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        driven = automation::RunDialogOpenHook(templateId, dialog);
        // The hook may have ended or destroyed the dialog, so the state is fetched again before
        // each further step.
        state = StateOf(dialog);
        if (state != nullptr && !state->ended && state->scripted) {
            // Moved out before the call: the action may destroy the dialog, and the function must
            // not be destroyed with the state while it runs.
            auto action = std::move(state->scripted);
            action(dialog);
            driven = true;
            state = StateOf(dialog);
        }
        // In strict mode nobody is there to answer, so an untouched dialog is reported and
        // cancelled instead of holding up the run. Dialogs marked by SetDialogEndsByItself are
        // spared.
        if (state != nullptr && !state->ended && !driven && !state->endsByItself && automation::IsStrict()) {
            automation::ReportFailure("unanswered dialog \"" + caption + "\" (template " +
                                      std::to_string(templateId) + ")");
            EndDialog(dialog, IDCANCEL);
        }
    }
    prompt.scripted = driven;

    // The test that stops the loop. It captures the handle and not the state, because the dialog
    // may be destroyed between two calls; a missing state counts as finished.
    auto finished = [dialog] {
        DialogState* s = StateOf(dialog);
        if (s == nullptr || s->ended) {
            return true;
        }
        // Headless, a dialog that nothing is left to answer would wait for ever.
        if (!s->endsByItself && automation::IsStrict() && GetQueueStatus(QS_ALLINPUT) == 0) {
            automation::ReportFailure("dialog \"" + TextOf(dialog) + "\" (template " +
                                      std::to_string(s->templateId) + ") was left open by its automation");
            EndDialog(dialog, IDCANCEL);
            return true;
        }
        return false;
    };
    tq::RunModalLoop(finished, MSGF_DIALOGBOX,
                     [dialog](MSG* msg) { return IsDialogMessage(dialog, msg) != FALSE; });

    state = StateOf(dialog);
    INT_PTR result = (state != nullptr && state->ended) ? state->result : IDCANCEL;
    tq::RestoreDisabled(disabled);  // also when the dialog went without EndDialog
    // EndDialog merely hides a modal dialog, so the window is destroyed here, after its result has
    // been read.
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    // The root may have been destroyed meanwhile, or still be disabled by another modal dialog; in
    // either case it is not activated.
    if (root != nullptr && IsWindow(root) && IsWindowEnabled(root)) {
        SetActiveWindow(root);
    }
    automation::CheckFocusCameBack(root, "the dialog \"" + caption + "\"");
    prompt.answer = static_cast<int>(result);
    automation::RecordPrompt(prompt);
    return result;
}

// Messages whose result the dialog procedure returns itself rather than in DWL_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
    switch (msg) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

LRESULT CALLBACK DialogClassProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(dialog, msg, wParam, lParam);
}

}  // namespace

namespace tq::automation {

// RunModal looks for the action once, right after the open hook, so it must be set by then; one
// set later is not run.
void SetScriptedAction(HWND dialog, std::function<void(HWND)> action) {
    if (DialogState* state = StateOf(dialog)) {
        state->scripted = std::move(action);
    }
}

// Checks in strict mode that closing a box or nested dialog gave the focus back to the dialog
// behind it. It stays silent if that owner is not a dialog, has ended, is hidden or disabled, or
// is not the active window.
void CheckFocusCameBack(HWND owner, const std::string& closed) {
    HWND dialog = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    const DialogState* state = StateOf(dialog);
    if (!IsStrict() || state == nullptr || state->ended || !IsWindowVisible(dialog) ||
        !IsWindowEnabled(dialog) || GetActiveWindow() != dialog) {
        return;
    }
    HWND focus = GetFocus();
    // A dialog with nothing to type into or press keeps the focus itself.
    const bool kept =
        focus != nullptr &&
        (IsChild(dialog, focus) || (focus == dialog && GetNextDlgTabItem(dialog, nullptr, FALSE) == nullptr));
    if (!kept) {
        ReportFailure("after " + closed + " closed, no control of the dialog \"" + TextOf(dialog) +
                      "\" that opened it has the focus");
    }
}

}  // namespace tq::automation

namespace tq {

void RegisterDialogClasses() {
    // Registration happens once per process; later calls return at once.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    // Room for the window words that DefDlgProc reads, such as DWL_DLGPROC and DWL_MSGRESULT.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "#32770";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterStandardControls();
}

// Measures how many pixels the average letter is wide and how high the font is. If there is no DC
// or the measuring fails, 8 by 16 is used.
SIZE DialogBaseUnitsOf(HFONT font) {
    SIZE units{8, 16};
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) {
        return units;
    }
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    SIZE extent{};
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (GetTextMetrics(dc, &tm) && GetTextExtentPoint32(dc, kAlphabet, 52, &extent)) {
        // The average of 52 letters, rounded: an extent of 338 gives 338 / 26 = 13, and (13 + 1) /
        // 2 = 7, where the exact average is 6.5.
        units.cx = (extent.cx / 26 + 1) / 2;
        units.cy = tm.tmHeight;
    }
    // The old font goes back in before the DC is released, so that the caller's font is not left
    // selected.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return units;
}

void SetDialogEndsByItself(HWND dialog) {
    if (DialogState* state = StateOf(dialog))
        state->endsByItself = true;
}

int DialogTemplateId(HWND dialog) {
    DialogState* state = StateOf(dialog);
    return state != nullptr ? state->templateId : 0;
}

bool IsModalDialogWaiting(HWND dialog) {
    const DialogState* state = StateOf(dialog);
    return state != nullptr && state->modal && !state->ended;
}

// Records the present focus as the one to return to. If the focus is outside the dialog, the
// earlier record stays.
void KeepDialogFocus(HWND dialog) {
    DialogState* state = StateOf(dialog);
    HWND focus = GetFocus();
    if (state != nullptr && focus != nullptr && IsChild(dialog, focus)) {
        state->lastFocus = focus;
    }
}

}  // namespace tq

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    int id = 0;
    LPCDLGTEMPLATE t = FindTemplate(templateName, &id);
    return RunModal(t, instance, owner, proc, param, id);
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param) {
    return RunModal(dialogTemplate, instance, owner, proc, param, 0);
}

namespace {

// A modeless dialog whose template asks to be visible is shown once it is initialised,
// whichever way its template was found.
HWND CreateModeless(const tq::res::DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                    LPARAM param, int id) {
    // The template's WS_VISIBLE was held back during creation, so it is acted on here, unless the
    // dialog already ended in WM_INITDIALOG.
    HWND dialog = CreateFromTemplate(t, instance, owner, proc, param, id);
    if (dialog == nullptr) {
        return nullptr;
    }
    DialogState* state = StateOf(dialog);
    if ((t.style & WS_VISIBLE) != 0 && state != nullptr && !state->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    tq::automation::RunDialogOpenHook(id, dialog);
    return dialog;
}

}  // namespace

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param) {
    return dialogTemplate == nullptr ? nullptr
                                     : CreateModeless(*dialogTemplate, instance, owner, proc, param, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    int id = 0;
    LPCDLGTEMPLATE t = FindTemplate(templateName, &id);
    return t == nullptr ? nullptr : CreateModeless(*t, instance, owner, proc, param, id);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

// Records the result without destroying the window: RunModal does that for a modal dialog, and a
// modeless one remains until its owner destroys it. Returns FALSE if the handle has no dialog
// state.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = StateOf(dialog);
    if (state == nullptr) {
        return FALSE;
    }
    state->ended = true;
    state->result = result;
    if (state->modal) {
        // The owner is enabled before the dialog goes: it takes the activation back and with
        // it the focus it had, which a disabled window would refuse.
        tq::RestoreDisabled(std::exchange(state->disabledOwners, {}));
        ShowWindow(dialog, SW_HIDE);
    }
    PostMessage(dialog, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}

// Offers the message to the dialog procedure first and applies the default handling only if that
// returns 0. The procedure comes from the dialog's window word, or from the state for classes
// without one.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Every notification of every control passes here: the window is looked up once, and its
    // words are read in place when it has them.
    tq::user::Window* w = tq::user::Get(dialog);
    LONG_PTR* procWord = w != nullptr ? tq::user::WindowWord(w, DWL_DLGPROC) : nullptr;
    auto proc =
        reinterpret_cast<DLGPROC>(procWord != nullptr ? *procWord : GetWindowLong(dialog, DWL_DLGPROC));
    DialogState* state = StateOf(dialog);
    if (proc == nullptr && state != nullptr) {
        proc = state->proc;
    }
    if (proc != nullptr) {
        // Cleared before the call so that a handled message without a result of its own returns 0
        // and not the result of an earlier message.
        if (LONG_PTR* result = w != nullptr ? tq::user::WindowWord(w, DWL_MSGRESULT) : nullptr) {
            *result = 0;
        } else {
            SetWindowLong(dialog, DWL_MSGRESULT, 0);
        }
        INT_PTR handled = proc(dialog, msg, wParam, lParam);
        // A dialog is a window of this process: gone from here, it is gone.
        if (tq::user::Get(dialog) == nullptr) {
            // The window words went with the dialog, so DWL_MSGRESULT can no longer be read and
            // the plain answer is returned.
            return handled;
        }
        if (handled != 0) {
            // For most messages the procedure's answer merely says "handled", and the real result
            // is in DWL_MSGRESULT. The messages listed in ReturnsDirectly, such as the brush for
            // WM_CTLCOLORDLG, use the answer itself.
            return ReturnsDirectly(msg) ? handled : GetWindowLong(dialog, DWL_MSGRESULT);
        }
        state = StateOf(dialog);
    }
    switch (msg) {
        case WM_ERASEBKGND: {
            // The dialog asks itself for its brush, so the procedure can colour the background by
            // answering WM_CTLCOLORDLG; with no answer, the button face colour is used.
            auto brush = reinterpret_cast<HBRUSH>(
                SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
            if (brush == nullptr) {
                brush = GetSysColorBrush(COLOR_BTNFACE);
            }
            RECT rc;
            GetClientRect(dialog, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
            return 1;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return 0;  // the default colours
        case WM_SETFONT:
            // A new font replaces the old one without becoming ours. Setting the font already held
            // changes nothing; without this test, it would be deleted while still in use.
            if (state != nullptr && wParam != 0 && reinterpret_cast<HFONT>(wParam) != state->font) {
                if (state->ownsFont) {
                    DeleteObject(state->font);
                }
                state->font = reinterpret_cast<HFONT>(wParam);
                state->ownsFont = false;
            }
            return 0;
        case WM_GETFONT:
            return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
        case WM_ACTIVATE:
            // On leaving, the focused control is remembered; on coming back, unless minimised, it
            // gets the focus again. DefWindowProc would instead give the focus to the dialog
            // itself.
            if (state != nullptr) {
                if (LOWORD(wParam) == WA_INACTIVE) {
                    HWND focus = GetFocus();
                    if (focus != nullptr && IsChild(dialog, focus)) {
                        state->lastFocus = focus;
                    }
                } else if (HIWORD(wParam) == 0) {
                    RestoreDialogFocus(dialog, *state);
                }
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The dialog window itself was given the focus and passes it on to a control.
            if (state != nullptr) {
                RestoreDialogFocus(dialog, *state);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closing is a press on Cancel: the procedure decides what happens, and a disabled
            // Cancel button keeps the dialog open.
            SendCommand(dialog, IDCANCEL);
            return 0;
        case WM_NEXTDLGCTL: {
            HWND target = nullptr;
            // A nonzero low word means that wParam is the control to go to. Otherwise wParam gives
            // the direction, nonzero for backwards, starting from the focused control.
            if (LOWORD(lParam) != 0) {
                target = reinterpret_cast<HWND>(wParam);
            } else {
                HWND focus = GetFocus();
                target = GetNextDlgTabItem(
                    dialog, (focus != nullptr && IsChild(dialog, focus)) ? focus : nullptr, wParam != 0);
            }
            SetDialogFocus(dialog, target);
            return 0;
        }
        case DM_GETDEFID:
            if (state != nullptr && state->defId != 0) {
                return MAKELRESULT(state->defId, DC_HASDEFID);
            }
            return 0;
        case DM_SETDEFID:
            if (state != nullptr) {
                state->defId = static_cast<int>(wParam);
                HWND focus = GetFocus();
                // Moves the default look at once, though a focused push button keeps it until the
                // focus leaves.
                UpdateDefaultButton(dialog, (focus != nullptr && IsChild(dialog, focus)) ? focus : nullptr);
            }
            return TRUE;
        case DM_REPOSITION:
            return 0;
        case WM_NCDESTROY:
            // The last use of the state: the font, if owned, is deleted here.
            ForgetDialog(dialog);
            return DefWindowProc(dialog, msg, wParam, lParam);
        case WM_COMMAND:
            return 0;  // what DefWindowProc answers, without its look-up: controls notify often
        default:
            break;
    }
    return DefWindowProc(dialog, msg, wParam, lParam);
}

// FALSE means that the message belongs to another window and the caller must dispatch it. TRUE
// means that it was used here or already dispatched, so dispatching it again would deliver it
// twice.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (dialog == nullptr || msg == nullptr || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return FALSE;
    }
    switch (msg->message) {
        case WM_KEYDOWN: {
            UINT code = DlgCode(msg->hwnd, msg);
            // The control wants this key for itself, so the key is translated and dispatched as
            // usual below.
            if ((code & DLGC_WANTALLKEYS) != 0) {
                break;
            }
            switch (msg->wParam) {
                case VK_TAB:
                    if ((code & DLGC_WANTTAB) == 0) {
                        SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
                        return TRUE;
                    }
                    break;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if ((code & DLGC_WANTARROWS) == 0) {
                        HWND focus = GetFocus();
                        // Arrows move within the group of the focused control. A radio button
                        // reached this way is also clicked, so that the choice follows the focus.
                        HWND next = GetNextDlgGroupItem(dialog, focus,
                                                        msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                        if (next != nullptr && next != focus) {
                            SetDialogFocus(dialog, next);
                            if ((DlgCode(next) & DLGC_RADIOBUTTON) != 0) {
                                SendMessage(next, BM_CLICK, 0, 0);
                            }
                        }
                        return TRUE;
                    }
                    break;
                case VK_RETURN: {
                    // Enter presses the focused push button if it is enabled, and otherwise the
                    // default button. A multi-line field can keep Enter by asking for all keys
                    // above.
                    HWND focus = GetFocus();
                    UINT focusCode = DlgCode(focus);
                    int id = ((focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 &&
                              IsWindowEnabled(focus))
                                 ? GetDlgCtrlID(focus)
                                 : DefaultButtonId(dialog);
                    SendCommand(dialog, id);
                    return TRUE;
                }
                case VK_ESCAPE:
                    SendCommand(dialog, IDCANCEL);
                    return TRUE;
                default:
                    break;
            }
            break;
        }
        case WM_CHAR: {
            UINT code = DlgCode(msg->hwnd, msg);
            // A field that takes characters gets its letters; mnemonics without Alt work just
            // where typing means nothing.
            if ((code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) != 0) {
                break;
            }
            char ch = static_cast<char>(msg->wParam);
            if (ch == '\t' && (code & DLGC_WANTTAB) != 0) {
                break;
            }
            if (ch == '\t' || ch == '\r' || ch == '\x1b') {
                return TRUE;  // already acted on as a key
            }
            if (DoMnemonic(dialog, ch)) {
                return TRUE;
            }
            break;
        }
        case WM_SYSCHAR:
            // With Alt held, the letter is tried as a mnemonic whatever the focused control wants.
            // If nothing matches, it is dispatched and can still open a menu.
            if (DoMnemonic(dialog, static_cast<char>(msg->wParam))) {
                return TRUE;
            }
            break;
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Uses the font of this dialog, unlike GetDialogBaseUnits, which measures the system font.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* state = StateOf(dialog);
    if (state == nullptr || rect == nullptr) {
        return FALSE;
    }
    ToPixels(state->base, rect);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    static SIZE units = tq::DialogBaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return MAKELONG(units.cx, units.cy);
}

// Walks the direct children in z order, wrapping at the ends, to the next usable one with
// WS_TABSTOP. A null control starts from the first child, or from the last when going backwards.
// If none qualifies, the starting control is returned, which may be null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = Controls(dialog);
    if (controls.empty()) {
        return nullptr;
    }
    control = TopControl(dialog, control);
    const size_t n = controls.size();
    size_t start = previous ? n - 1 : 0;
    bool from = false;
    for (size_t i = 0; i < n; ++i) {
        if (controls[i] == control) {
            start = i;
            from = true;
        }
    }
    // With a starting control, the walk begins one step on and reaches that control itself last,
    // at step n.
    for (size_t step = from ? 1 : 0; step <= n; ++step) {
        // Adding n * 2 keeps the unsigned sum from going below zero: with 5 controls, two steps
        // back from index 1 are (1 + 10 - 2) % 5 = 4.
        size_t i = previous ? (start + n * 2 - step) % n : (start + step) % n;
        HWND c = controls[i];
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) != 0 && IsUsable(c)) {
            return c;
        }
    }
    return control;
}

// A group runs from a control with WS_GROUP up to the one before the next WS_GROUP. The search
// wraps inside it and does not look at tab stops. With no other usable member, the starting
// control is returned.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = Controls(dialog);
    control = TopControl(dialog, control);
    size_t at = controls.size();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] == control) {
            at = i;
        }
    }
    if (at == controls.size()) {
        // With no starting control in the dialog there is no group to search, so a tab stop is
        // used instead.
        return control != nullptr ? control : GetNextDlgTabItem(dialog, nullptr, previous);
    }
    size_t first = at;
    while (first > 0 && (GetWindowLong(controls[first], GWL_STYLE) & WS_GROUP) == 0) {
        --first;
    }
    size_t last = at;
    while (last + 1 < controls.size() && (GetWindowLong(controls[last + 1], GWL_STYLE) & WS_GROUP) == 0) {
        ++last;
    }
    const size_t n = last - first + 1;
    for (size_t step = 1; step < n; ++step) {
        // Offsets count from the group's first control. For a group at indexes 2 to 4, one step on
        // from 4 is (2 + 1) % 3 = 0, index 2; one step back is (2 + 6 - 1) % 3 = 1, index 3.
        size_t offset = previous ? (at - first + n * 2 - step) % n : (at - first + step) % n;
        HWND c = controls[first + offset];
        if (IsUsable(c)) {
            return c;
        }
    }
    return control;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr && SetWindowText(control, text != nullptr ? text : "");
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // A missing control gives an empty string, so the caller does not read an unset buffer.
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // Enough for the longest value, "-2147483648", which takes 12 bytes with its NUL.
    char text[16];
    if (isSigned) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return SetDlgItemText(dialog, id, text);
}

// Reads a whole number with blanks around it. A return of 0 can be a real zero or a failure;
// *translated tells them apart. "12x" fails, and so does "-5" when isSigned is false, because the
// minus is then not accepted.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated != nullptr) {
        *translated = FALSE;
    }
    char text[64];
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr || GetWindowText(control, text, sizeof text) <= 0) {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '-' && isSigned) {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return 0;
    }
    unsigned long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Stops as soon as the value passes 32 bits, so a long row of digits cannot overflow the
        // 64-bit total.
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p != '\0') {
        return 0;
    }
    if (isSigned) {
        long long signedValue = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        // The limits differ by sign: "-2147483648" is accepted and "2147483648" is not, though it
        // is fine when read as unsigned.
        if (signedValue < INT32_MIN || signedValue > INT32_MAX) {
            return 0;
        }
        if (translated != nullptr) {
            *translated = TRUE;
        }
        // A negative number comes back as its 32-bit pattern, so -5 is returned as 4294967291 and
        // the caller casts it to int.
        return static_cast<UINT>(static_cast<int>(signedValue));
    }
    if (translated != nullptr) {
        *translated = TRUE;
    }
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return FALSE;
    }
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

// Goes by the range of ids, not by WS_GROUP: it checks checkId and clears the others in the range.
// TRUE means that some control was in the range, even if checkId was not.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    bool any = false;
    for (HWND c : Controls(dialog)) {
        int id = GetDlgCtrlID(c);
        if (id >= firstId && id <= lastId) {
            SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
            any = true;
        }
    }
    return any ? TRUE : FALSE;
}

// A missing control reads the same as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control == nullptr ? 0 : static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control == nullptr ? 0 : SendMessage(control, msg, wParam, lParam);
}
