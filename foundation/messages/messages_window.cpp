#include "foundation/messages/messages_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/application.h"
#include "foundation/bitmap_button.h"
#include "foundation/directories.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/string_resources.h"
#include "foundation/text_printing.h"
#include "foundation/three_d_frames.h"
#include "foundation/three_d_look.h"
#include "resources/messages_window_ids.h"

namespace {

struct MessagesWindowState {
    HWND window = nullptr;
    HWND edit = nullptr;  // the window's log edit, found once when the window is made
    std::string kept;
    std::string line;  // the line being appended, its buffer kept from one line to the next
    // Large enough for the longest run; the edit itself would take far more, but a log
    // that grows without end only slows the program down.
    size_t capacity = 4u * 1024u * 1024u;
    bool keepUnder = false;  // under the other windows that take input (a run's)
    unsigned activations = 0;
};

// Posted to the log when it was activated in the mode that keeps it under: the change of
// stacking waits until the activation is over.
constexpr UINT kPutUnderOthers = WM_APP + 0x154;

MessagesWindowState& State() {
    static MessagesWindowState state;
    return state;
}

HWND LiveWindow() {
    if (State().window != nullptr && !IsWindow(State().window)) {
        State().window = nullptr;
        State().edit = nullptr;
    }
    return State().window;
}

// The log edit, or null when the window's template has none.
HWND FindMessagesEdit(HWND window) {
    HWND edit = GetDlgItem(window, IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return nullptr;
    }
    char className[16] = {};
    GetClassName(edit, className, sizeof className);
    return lstrcmpi(className, "Edit") == 0 ? edit : nullptr;
}

// The log edit of a window known to live, or null.
HWND EditOfLiveWindow() {
    if (State().edit != nullptr && !IsWindow(State().edit)) {
        State().edit = nullptr;
    }
    return State().edit;
}

// The live window's log edit, or null.
HWND MessagesEdit() {
    return LiveWindow() != nullptr ? EditOfLiveWindow() : nullptr;
}

std::string EditText(HWND edit) {
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    if (!text.empty()) {
        const int got = GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return text;
}

std::string TrimNotice() {
    std::string notice = "(The oldest lines were removed to make room for new ones.)";
    if (LPSTR loaded = LoadStringCopy(IDS_MESSAGES_TRIMMED)) {
        notice = loaded;
        FreeBlock(loaded);
    }
    return notice;
}

// The log's text from its start, read only as far as asked: a trim looks at the lines about
// its cut alone, and the edit gives no part of its text but a head.
class LogHead {
public:
    LogHead(HWND edit, size_t length) : edit_(edit), length_(length) {}

    std::string_view Upto(size_t count) {
        count = std::min(count, length_);
        if (count > read_) {
            text_ = std::make_unique_for_overwrite<char[]>(count + 1);
            const int got = GetWindowText(edit_, text_.get(), static_cast<int>(count + 1));
            read_ = got > 0 ? std::min(static_cast<size_t>(got), count) : 0;
            if (read_ < count) {
                length_ = read_;  // the edit holds less than it said: what it gave is all
            }
        }
        return {text_.get(), read_};
    }

    // Where the line after the first line end at or after `from` begins, or the log's end.
    size_t AfterLineEnd(size_t from) {
        for (size_t ahead = 4096;; ahead *= 4) {
            const std::string_view text = Upto(from + ahead);
            const size_t lineEnd = text.find("\r\n", from);
            if (lineEnd != std::string_view::npos) {
                return lineEnd + 2;
            }
            if (text.size() >= length_) {
                return length_;
            }
        }
    }

    size_t length() const { return length_; }

private:
    HWND edit_;
    size_t length_;
    size_t read_ = 0;
    std::unique_ptr<char[]> text_;
};

// Makes room for `needed` more characters by dropping whole lines from the top; a quarter
// of the capacity goes at once so that a full log is not rewritten on every append.
// True when it cut the log.
bool MakeRoom(HWND edit, size_t length, size_t needed) {
    if (length + needed <= State().capacity) {
        return false;
    }
    LogHead text(edit, length);
    const std::string notice = TrimNotice();
    const size_t target = State().capacity - State().capacity / 4;
    size_t budget = target > needed + notice.size() + 2 ? target - needed - notice.size() - 2 : 0;
    // Keep the tail of at most `budget` characters, starting at a line's beginning, and
    // never keep an earlier notice twice.
    size_t cut = 0;
    if (text.length() > budget) {
        cut = text.AfterLineEnd(text.length() - budget - 1);
    }
    const std::string_view atCut = text.Upto(cut + notice.size());
    if (atCut.size() >= cut && atCut.substr(cut, notice.size()) == notice) {
        cut = text.AfterLineEnd(cut);
    }
    const std::string head = cut < text.length() ? notice + "\r\n" : notice;
    SendMessage(edit, EM_SETSEL, 0, static_cast<LPARAM>(cut));
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(head.c_str()));
    return true;
}

void AppendToEdit(HWND edit, const char* text) {
    const size_t length = static_cast<size_t>(GetWindowTextLength(edit));
    std::string& line = State().line;
    line.clear();
    size_t textLength = std::strlen(text);
    // A single text longer than the whole log keeps its beginning.
    const size_t room = State().capacity > 256 ? State().capacity - 256 : State().capacity;
    if (textLength > room) {
        textLength = room;
    }
    const size_t now =
        MakeRoom(edit, length, textLength + 2) ? static_cast<size_t>(GetWindowTextLength(edit)) : length;
    if (now == 0) {
        line.assign(text, textLength);
    } else {
        line.append("\r\n").append(text, textLength);
    }
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(now), static_cast<LPARAM>(now));
    // Replacing the selection scrolls the caret, at the new line's end, into view.
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    if (line.capacity() > 4096) {
        std::string().swap(line);  // a long text's buffer is not kept
    }
}

HWND CreateMessagesDialog(HWND owner, UINT templateId, DLGPROC proc) {
    RegisterBitmapButtonClass(GetAppInstance());
    // The log outlives the window that writes into it: a dialog (the installation's) would take
    // the windows it owns with it when it closes.
    if (HWND lasting = owner != nullptr ? GetAncestor(owner, GA_ROOTOWNER) : nullptr) {
        owner = lasting;
    }
    HWND window = CreateDialogParam(GetAppInstance(), MAKEINTRESOURCE(templateId & 0xFFFF), owner, proc, 0);
    if (window != nullptr) {
        State().window = window;
        State().edit = FindMessagesEdit(window);
        if (HWND edit = State().edit) {
            SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(State().capacity), 0);
        }
    }
    return window;
}

RECT DialogRect(HWND dialog, int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    MapDialogRect(dialog, &r);
    return r;
}

void OnSize(HWND dialog, int width, int height) {
    HWND frame = GetDlgItem(dialog, IDC_MESSAGES_FRAME);
    if (frame != nullptr) {
        const RECT f = DialogRect(dialog, -1, 0, 0, 20);
        RECT now;
        GetWindowRect(frame, &now);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&now), 2);
        MoveWindow(frame, now.left, now.top, width + 4 - f.left, f.bottom - f.top, FALSE);
    }
    const int offsets[3][2] = {{IDC_MESSAGES_OK, 34}, {IDCANCEL, 68}, {IDC_MESSAGES_ERASE, 102}};
    for (const auto& [id, offset] : offsets) {
        HWND button = GetDlgItem(dialog, id);
        if (button == nullptr) {
            continue;
        }
        RECT b;
        GetWindowRect(button, &b);
        const RECT d = DialogRect(dialog, offset, 2, 0, 0);
        MoveWindow(button, width - d.left, d.top, b.right - b.left, b.bottom - b.top, FALSE);
    }
    if (HWND edit = GetDlgItem(dialog, IDC_MESSAGES_EDIT)) {
        // The edit's own top, so a log left without its button strip still fits.
        const RECT m = DialogRect(dialog, 0, 0, 4, 2);
        RECT e;
        GetWindowRect(edit, &e);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&e), 2);
        MoveWindow(edit, e.left, e.top, width - m.right, height - m.bottom - e.top, FALSE);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

void OnSave(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_MESSAGES_EDIT);
    if (edit == nullptr || GetWindowTextLength(edit) <= 0) {
        return;
    }
    std::string text = EditText(edit);
    SaveTextFile(dialog, text.data(), "");
}

// The log as one document titled by the window's caption; its lines print as shown.
void OnPrint(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_MESSAGES_EDIT);
    if (edit == nullptr || GetWindowTextLength(edit) <= 0) {
        return;
    }
    const std::string text = EditText(edit);
    tq::PrintText(dialog, text.c_str(), nullptr, 0);
}

bool Overlaps(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

bool OverlapsAny(const RECT& r, const std::vector<RECT>& others) {
    return std::any_of(others.begin(), others.end(), [&](const RECT& o) { return Overlaps(r, o); });
}

// The place nearest the log's own, keeping its size and on the screen, beside the windows given
// and clear of them all; false when there is none.
bool PlaceClearOf(const RECT& log, const std::vector<RECT>& windows, POINT* place) {
    RECT all = windows.front();
    for (const RECT& w : windows) {
        UnionRect(&all, &all, &w);
    }
    const int width = log.right - log.left, height = log.bottom - log.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const POINT beside[] = {{log.left, all.bottom},
                            {log.left, all.top - height},
                            {all.right, log.top},
                            {all.left - width, log.top}};
    long best = -1;
    for (POINT p : beside) {
        p.x = std::clamp<LONG>(p.x, 0, std::max(0, screenWidth - width));
        p.y = std::clamp<LONG>(p.y, 0, std::max(0, screenHeight - height));
        const RECT there{p.x, p.y, p.x + width, p.y + height};
        const long distance = std::labs(p.x - log.left) + std::labs(p.y - log.top);
        if (!OverlapsAny(there, windows) && (best < 0 || distance < best)) {
            best = distance;
            *place = p;
        }
    }
    return best >= 0;
}

// The log lies under the window the person works in, and that window's owners come to the front
// again as it closes: the log moves where neither covers it (the window alone when there is no
// room for both), or the line written there would be seen only once they are all closed.
void MoveFromUnder(HWND log, HWND active) {
    HWND main = GetAncestor(log, GA_ROOTOWNER);
    std::vector<RECT> covering;
    for (HWND w = active; w != nullptr && w != main && w != log; w = GetWindow(w, GW_OWNER)) {
        RECT r{};
        if (IsWindowVisible(w) && GetWindowRect(w, &r)) {
            covering.push_back(r);
        }
    }
    RECT now{};
    if (covering.empty() || !GetWindowRect(log, &now) || !OverlapsAny(now, covering)) {
        return;
    }
    POINT place{};
    if (PlaceClearOf(now, covering, &place) ||
        (covering.size() > 1 && PlaceClearOf(now, {covering.front()}, &place))) {
        SetWindowPos(log, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Opens the window for a line and shows it where the person looks: directly under the window
// the person works in (a run's progress box with its Cancel, a dialog), which keeps the
// activation, and above the windows under that one, so that a line written while a dialog
// waits on the person is not hidden behind the dialog's owner; it moves from under that dialog
// and its owners. A run keeps the log under every window it waits on itself.
bool OpenForLine(HWND owner) {
    HWND active = GetActiveWindow();
    HWND window = LiveWindow();
    const bool opening = window == nullptr;
    if (opening) {
        window = CreateMessagesDialog(owner, IDD_MESSAGES, MessagesWindowProc);
        if (window == nullptr) {
            return false;
        }
    } else if (State().keepUnder) {
        return true;
    }
    const bool working = active != nullptr && active != window && IsWindow(active) &&
                         IsWindowVisible(active) && IsWindowEnabled(active);
    // Owned windows stay above their owner: under any other window only.
    if (working && active != GetAncestor(window, GA_ROOTOWNER)) {
        if (GetWindow(window, GW_HWNDPREV) != active) {
            SetWindowPos(window, active, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        MoveFromUnder(window, active);
    }
    if (opening && working) {
        SetActiveWindow(active);
    }
    return true;
}

// The lowest of the windows that must lie above the log and lie under it: shown windows that
// take input, other than the main window that owns the log; null when none.
HWND LowestWindowOverLog(HWND log) {
    HWND main = GetAncestor(log, GA_ROOTOWNER);
    HWND lowest = nullptr;
    bool underLog = false;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == log) {
            underLog = true;
        } else if (underLog && w != main && IsWindowVisible(w) && IsWindowEnabled(w)) {
            lowest = w;
        }
    }
    return lowest;
}

void PutUnderOthers() {
    HWND log = LiveWindow();
    if (!State().keepUnder || log == nullptr || !IsWindowVisible(log)) {
        return;
    }
    if (HWND lowest = LowestWindowOverLog(log)) {
        SetWindowPos(log, lowest, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

}  // namespace

bool OpenMessagesWindow(HWND owner) {
    if (LiveWindow() != nullptr) {
        return true;
    }
    return CreateMessagesDialog(owner, IDD_MESSAGES, MessagesWindowProc) != nullptr;
}

bool AppendToMessagesWindow(HWND owner, const char* text) {
    if (!OpenForLine(owner)) {
        return false;
    }
    // The window was just found alive; only its edit is left to check.
    if (HWND edit = text != nullptr ? EditOfLiveWindow() : nullptr) {
        AppendToEdit(edit, text);
    }
    return true;
}

bool AppendMessageIdToMessagesWindow(HWND owner, UINT stringId) {
    if (!OpenForLine(owner)) {
        return false;
    }
    AppendStringIdToMessagesEdit(stringId);
    return true;
}

bool AppendTextToMessagesEdit(const char* text) {
    if (text == nullptr) {
        return false;
    }
    HWND edit = MessagesEdit();  // finds out whether the window still lives, too
    if (State().window == nullptr) {
        return false;
    }
    if (edit != nullptr) {
        AppendToEdit(edit, text);
    }
    return true;
}

bool AppendStringIdToMessagesEdit(UINT stringId) {
    if (LiveWindow() == nullptr || stringId == 0) {
        return false;
    }
    std::string text;
    if (tq::LoadExpandedText(stringId, text)) {
        AppendTextToMessagesEdit(text.c_str());
    }
    return true;
}

void ClearMessagesWindow() {
    State().kept.clear();
    State().kept.shrink_to_fit();
    if (HWND edit = MessagesEdit()) {
        SetWindowText(edit, "");
    }
}

bool CloseMessagesWindow(bool keep) {
    HWND window = LiveWindow();
    if (window == nullptr) {
        return false;
    }
    if (keep) {
        HWND edit = GetDlgItem(window, IDC_MESSAGES_EDIT);
        State().kept = edit != nullptr ? EditText(edit) : std::string();
    }
    State().window = nullptr;
    State().edit = nullptr;
    DestroyWindow(window);
    return true;
}

bool ReplaceMessagesWindow(HWND owner, UINT templateId, DLGPROC proc) {
    if (templateId == 0 || proc == nullptr) {
        return true;
    }
    CloseMessagesWindow(false);
    ClearMessagesWindow();
    return CreateMessagesDialog(owner, templateId, proc) != nullptr;
}

HWND GetMessagesDialog() {
    return LiveWindow();
}

INT_PTR CALLBACK MessagesWindowProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT filtered = 0;
    if (DialogPreFilter(dialog, msg, wParam, lParam, &filtered)) {
        return filtered;
    }
    switch (msg) {
        case WM_INITDIALOG:
            if (!State().kept.empty()) {
                SetDlgItemText(dialog, IDC_MESSAGES_EDIT, State().kept.c_str());
            }
            // The window opens on its text, not on the picture buttons before it, and without
            // the whole log selected for a key to replace.
            if (HWND edit = GetDlgItem(dialog, IDC_MESSAGES_EDIT)) {
                SetFocus(edit);
                return FALSE;
            }
            return TRUE;
        case WM_SIZE:
            OnSize(dialog, LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        case WM_PAINT: {
            HWND edit = GetDlgItem(dialog, IDC_MESSAGES_EDIT);
            if (edit != nullptr && FindMessagesEdit(dialog) == nullptr && Is3DLookOn()) {
                RECT r;
                GetWindowRect(edit, &r);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(dialog, &ps);
                DrawSunkenRectFrame(dc, &r);
                EndPaint(dialog, &ps);
            }
            return FALSE;
        }
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{360, 180};
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                ++State().activations;
                if (State().keepUnder) {
                    PostMessage(dialog, kPutUnderOthers, 0, 0);
                }
            }
            return FALSE;
        case kPutUnderOthers:
            PutUnderOthers();
            return TRUE;
        case WM_DESTROY:
            // Destroyed with its owner: later appends must not reach a dead window.
            if (dialog == State().window) {
                State().window = nullptr;
                State().edit = nullptr;
            }
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_MESSAGES_OK:
                    CloseMessagesWindow(true);
                    return TRUE;
                case IDCANCEL:
                    CloseMessagesWindow(false);
                    return TRUE;
                case IDC_MESSAGES_SAVE:
                    OnSave(dialog);
                    return TRUE;
                case IDC_MESSAGES_PRINT:
                    OnPrint(dialog);
                    return TRUE;
                case IDC_MESSAGES_CUT:
                    SendDlgItemMessage(dialog, IDC_MESSAGES_EDIT, WM_CUT, 0, 0);
                    return TRUE;
                case IDC_MESSAGES_COPY:
                    SendDlgItemMessage(dialog, IDC_MESSAGES_EDIT, WM_COPY, 0, 0);
                    return TRUE;
                case IDC_MESSAGES_PASTE:
                    SendDlgItemMessage(dialog, IDC_MESSAGES_EDIT, WM_PASTE, 0, 0);
                    return TRUE;
                case IDC_MESSAGES_ERASE:
                    SendDlgItemMessage(dialog, IDC_MESSAGES_EDIT, EM_SETSEL, 0, -1);
                    SendDlgItemMessage(dialog, IDC_MESSAGES_EDIT, WM_CLEAR, 0, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

namespace tq {

size_t SetMessagesCapacity(size_t characters) {
    const size_t former = State().capacity;
    State().capacity = characters < 1024 ? 1024 : characters;
    if (HWND edit = MessagesEdit()) {
        SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(State().capacity), 0);
    }
    return former;
}

int SaveMessagesToFile(const char* path) {
    HWND window = LiveWindow();
    HWND edit = window != nullptr ? GetDlgItem(window, IDC_MESSAGES_EDIT) : nullptr;
    if (edit == nullptr || path == nullptr || *path == '\0' || GetWindowTextLength(edit) <= 0) {
        return 0;
    }
    std::string text = EditText(edit);
    return SaveTextFile(window, text.data(), path);
}

const char* KeptMessagesText() {
    return State().kept.c_str();
}

bool KeepMessagesWindowUnderOthers(bool on) {
    const bool former = std::exchange(State().keepUnder, on);
    PutUnderOthers();
    return former;
}

void PutMessagesWindowUnderOthers() {
    PutUnderOthers();
}

unsigned MessagesWindowActivations() {
    return State().activations;
}

}  // namespace tq
