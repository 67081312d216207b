/*
 * Asks a question in a modal window and returns the id of the chosen button. MessageBox builds the
 * buttons, the default and the escape answer in a Box on its own stack, then settles who answers:
 * a script, a fallback in strict mode, a person at a display, or the default button. All four show
 * the same window and run the same loop; without a person the answer is posted as WM_COMMAND.
 * MessageBoxProc turns commands, keys and closing into calls to Finish, which alone sets the
 * result and ends the loop.
 */
#include "platform/user/message_box.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/user/automation.h"
#include "platform/user/automation_internal.h"
#include "platform/user/controls/button.h"
#include "platform/user/controls/static.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/input.h"
#include "platform/user/message_queue.h"
#include "platform/user/metrics.h"
#include "platform/user/modal_loop.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

namespace {

// The order in a box's list is the order on screen, left to right, and also the index the
// MB_DEFBUTTON flags select. Mnemonics are upper case because typed characters are upper-cased
// before the comparison.
struct Button {
    int id;
    char mnemonic;  // 0: none
};

// The list is never empty: a type without a case gets a lone OK. MessageBox and SafeAnswer take
// the first element without checking and depend on this.
std::vector<Button> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, 0}, {IDCANCEL, 0}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, 'A'}, {IDRETRY, 'R'}, {IDIGNORE, 'I'}};
        case MB_YESNOCANCEL:
            return {{IDYES, 'Y'}, {IDNO, 'N'}, {IDCANCEL, 0}};
        case MB_YESNO:
            return {{IDYES, 'Y'}, {IDNO, 'N'}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, 'R'}, {IDCANCEL, 0}};
        case MB_CANCELTRYCONTINUE:
            return {{IDCANCEL, 0}, {IDTRYAGAIN, 'T'}, {IDCONTINUE, 'C'}};
        default:
            return {{IDOK, 0}};
    }
}

// Lives on MessageBox's stack and is reached by the window procedure through GWL_USERDATA, so the
// pointer may be set only while MessageBox runs.
struct Box {
    std::vector<Button> buttons;
    int defaultButton = IDOK;
    int escapeButton = 0;  // 0: Escape and the close box do nothing
    int result = 0;
    bool done = false;
};

bool HasButton(const Box& box, int id) {
    for (const Button& b : box.buttons) {
        if (b.id == id) {
            return true;
        }
    }
    return false;
}

// The first valid answer wins; later ones, ids without a button and 0 are ignored. Escape in an
// MB_YESNO box passes escapeButton 0, so nothing happens and the box stays open.
void Finish(HWND hwnd, int id) {
    auto* box = reinterpret_cast<Box*>(GetWindowLong(hwnd, GWL_USERDATA));
    if (box != nullptr && !box->done && id != 0 && HasButton(*box, id)) {
        box->result = id;
        box->done = true;
    }
}

LRESULT CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null while CreateWindowEx is still sending its messages and again once MessageBox has
    // cleared it before destroying the window, hence the checks below.
    auto* box = reinterpret_cast<Box*>(GetWindowLong(hwnd, GWL_USERDATA));
    switch (msg) {
        case WM_COMMAND:
            Finish(hwnd, LOWORD(wParam));
            return 0;
        case WM_KEYDOWN:
            if (box != nullptr && wParam == VK_RETURN) {
                Finish(hwnd, box->defaultButton);
            } else if (box != nullptr && wParam == VK_ESCAPE) {
                Finish(hwnd, box->escapeButton);
            }
            return 0;
        case WM_CHAR:
        // Alt+letter arrives as WM_SYSCHAR and answers just like the bare letter. The cast to
        // unsigned char keeps the argument in the range toupper accepts.
        case WM_SYSCHAR:
            if (box != nullptr) {
                char c = static_cast<char>(std::toupper(static_cast<unsigned char>(wParam)));
                for (const Button& b : box->buttons) {
                    if (b.mnemonic != 0 && b.mnemonic == c) {
                        Finish(hwnd, b.id);
                    }
                }
            }
            return 0;
        // Not passed to DefWindowProc, which would destroy the window without an answer being
        // recorded.
        case WM_CLOSE:
            if (box != nullptr) {
                Finish(hwnd, box->escapeButton);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool EnsureClass() {
    WNDCLASS existing{};
    // Registering the same name twice would fail, so only the first box registers the class.
    if (GetClassInfo(nullptr, tq::kMessageBoxClass, &existing)) {
        return true;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = MessageBoxProc;
    wc.lpszClassName = tq::kMessageBoxClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_BTNFACE + 1));
    return RegisterClass(&wc) != 0;
}

// The answer of a box nobody may answer: its cancelling button, else the one that declines.
int SafeAnswer(const Box& box) {
    if (box.escapeButton != 0)
        return box.escapeButton;
    if (HasButton(box, IDNO))
        return IDNO;
    if (HasButton(box, IDABORT))
        return IDABORT;
    // Reached for a type value without a case, such as 7: its only button is OK, but escapeButton
    // is 0 because the type is not MB_OK.
    return box.buttons.front().id;
}

const char* ButtonName(int id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "Abort";
        case IDRETRY:
            return "Retry";
        case IDIGNORE:
            return "Ignore";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        case IDTRYAGAIN:
            return "Try Again";
        case IDCONTINUE:
            return "Continue";
        default:
            return "?";
    }
}

constexpr int kMargin = 14;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;

// Measures on a screen DC because the box does not exist yet. DT_CALCRECT draws nothing and only
// extends r.bottom. Font and wrapping flags must match those of the label in AddTextAndButtons, or
// the measured height would not fit what it shows.
int TextHeightFor(const std::string& body, int textWidth) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, textWidth, 0};
    DrawText(dc, body.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.bottom - r.top;
}

// Shared by the frame calculation and the window creation, so the height worked out for the text
// suits the real frame.
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;

// The outer height that shows the whole text above the row of buttons. The text is wrapped
// at the width its label gets inside the frame, a word too long for a line (a file's path)
// broken where the line ends, so no line of it falls below the label or beyond its edge.
int BoxHeightFor(const std::string& body, int width) {
    // Grown from an empty rectangle, the frame's width and height are the borders alone. With 6
    // pixels of side borders a 360 wide box has a client width of 354 and wraps text at 326; text
    // 32 high then needs a client height of 14 + 32 + 14 + 24 + 14 = 98.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kBoxStyle, FALSE, kBoxExStyle);
    const int clientWidth = width - (frame.right - frame.left);
    const int clientHeight =
        kMargin + TextHeightFor(body, clientWidth - 2 * kMargin) + kMargin + kButtonHeight + kMargin;
    return clientHeight + (frame.bottom - frame.top);
}

// The text and one push button per answer, centred below it; a button's click reaches the
// box as the WM_COMMAND of its answer.
void AddTextAndButtons(HWND hwnd, const Box& box, const std::string& body) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Mirrors BoxHeightFor: a client height of 98 puts the buttons at 60 and leaves the label 60 -
    // 28 = 32, exactly the measured text. Change the margins in both places together.
    const int buttonsTop = client.bottom - kMargin - kButtonHeight;
    HWND text = CreateWindow(
        "STATIC", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, kMargin,
        kMargin, client.right - 2 * kMargin, buttonsTop - 2 * kMargin, hwnd, nullptr, nullptr, nullptr);
    SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    const int count = static_cast<int>(box.buttons.size());
    // Three buttons take 3 * 80 + 2 * 8 = 256, so in a client width of 354 the row starts at 49.
    const int rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    int x = (client.right - rowWidth) / 2;
    for (const Button& b : box.buttons) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                            (b.id == box.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND button =
            CreateWindow("BUTTON", ButtonName(b.id), style, x, buttonsTop, kButtonWidth, kButtonHeight, hwnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), nullptr, nullptr);
        SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        x += kButtonWidth + kButtonGap;
    }
}

}  // namespace

// Returns the id of one of the box's buttons, or 0 when the class or the window cannot be created.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    namespace automation = tq::automation;
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "Error";
    Box box;
    box.buttons = ButtonsOf(type);
    // MB_DEFBUTTON2 is 0x100 and gives index 1. An index past the last button, such as 3 in a
    // Yes/No box, falls back to the first.
    size_t defIndex = (type & MB_DEFMASK) >> 8;
    box.defaultButton = box.buttons[defIndex < box.buttons.size() ? defIndex : 0].id;
    // Cancel if present, OK for a plain MB_OK box, otherwise 0: Yes/No and Abort/Retry/Ignore must
    // be answered by a button.
    box.escapeButton = HasButton(box, IDCANCEL) ? IDCANCEL : (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
    if (owner != nullptr && !IsWindow(owner)) {
        owner = nullptr;
    }

    tq::BeforeModalWait(owner);
    automation::Prompt prompt{"MessageBox", body, title, type, 0, false};
    int answer = 0;
    bool interactive = false;
    // A scripted answer comes first, even with a display attached. One that names no button of
    // this box is reported and replaced, since Finish would ignore it and the loop would never
    // end.
    if (auto scripted = automation::TakeMessageBoxAnswer(body, title)) {
        prompt.scripted = true;
        answer = *scripted;
        if (!HasButton(box, answer)) {
            automation::ReportFailure("message box \"" + title + "\": \"" + body + "\" has no button " +
                                      std::to_string(answer) + " for the scripted answer");
            answer = SafeAnswer(box);
        }
    } else if (automation::IsStrict()) {
        automation::ReportFailure("unanswered message box \"" + title + "\": \"" + body + "\"");
        answer = SafeAnswer(box);
    } else if (tq::presenter::Attached()) {
        // On a display a person answers: the box waits for a click, Enter or Escape.
        interactive = true;
    } else {
        answer = box.defaultButton;
        std::fprintf(stderr, "[MessageBox] %s: %s -> %s (default)\n", title.c_str(), body.c_str(),
                     ButtonName(answer));
    }

    if (!EnsureClass()) {
        return 0;
    }
    const int width = 360;
    // Without a person no text or buttons are created, so a fixed height does and nothing is
    // measured.
    const int height = interactive ? BoxHeightFor(body, width) : 140;
    HWND hwnd = CreateWindowEx(
        kBoxExStyle | ((type & (MB_SYSTEMMODAL | MB_TOPMOST)) != 0 ? WS_EX_TOPMOST : 0u),
        tq::kMessageBoxClass, title.c_str(), kBoxStyle, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
        (GetSystemMetrics(SM_CYSCREEN) - height) / 3, width, height, owner, nullptr, nullptr, nullptr);
    if (hwnd == nullptr) {
        return 0;
    }
    SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    auto disabled = tq::DisableForModal(owner, owner == nullptr && (type & MB_TASKMODAL) != 0);
    if (interactive)
        AddTextAndButtons(hwnd, box, body);
    ShowWindow(hwnd, SW_SHOW);
    if (interactive) {
        // The focus goes to the box rather than to a button, so Enter, Escape and the mnemonics
        // reach MessageBoxProc.
        SetFocus(hwnd);
    } else {
        // Headless, the answer arrives like a click on its button, through the box's own loop.
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(answer, 0), 0);
    }
    bool ended = tq::RunModalLoop([&box, hwnd] { return box.done || !IsWindow(hwnd); }, MSGF_MESSAGEBOX);
    // The loop may end without an answer, for instance when the window was destroyed from
    // elsewhere; the caller still gets a real button.
    int result = box.done ? box.result : SafeAnswer(box);
    (void)ended;
    // Before the box is destroyed: a window still disabled then could not take over the
    // activation.
    tq::RestoreDisabled(disabled);
    if (IsWindow(hwnd)) {
        // Messages sent during destruction must not find the Box.
        SetWindowLong(hwnd, GWL_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    // An owner that stays disabled (a run's main window) leaves the activation where closing
    // the box put it: on the window in front of it.
    if (owner != nullptr && IsWindow(owner) && IsWindowEnabled(GetAncestor(owner, GA_ROOT))) {
        SetActiveWindow(GetAncestor(owner, GA_ROOT));
        automation::CheckFocusCameBack(owner, "the box \"" + body + "\"");
    }
    prompt.answer = result;
    automation::RecordPrompt(prompt);
    return result;
}

BOOL MessageBeep(UINT type) {
    tq::automation::NoteBeep(type);
    return TRUE;
}
