/*
 * Turns the messages of the text view window into calls on the text view engine, whose state hangs
 * on the window and is fetched with GetTextViewData. That data is made in WM_CREATE and released
 * in WM_DESTROY, so code that reads it directly checks for null first. A mouse selection spans
 * three messages: button down finds a text position and takes the capture, moves extend the
 * selection while the capture lasts, and button up lets it go. An empty selection is passed with
 * its end one below its start.
 */
#include "diagram/text_view/text_view_window.h"

#include <algorithm>

#include "diagram/text_view/text_view.h"
#include "platform/user/controls/edit.h"

namespace tq {
namespace {

constexpr int32_t kMargin = 3;

LRESULT OnCreate(HWND window) {
    CreateTextViewData(window);
    return 0;
}

LRESULT OnSize(HWND window, int width, int height) {
    LayOutTextView(window, width, height);
    UpdateTextScrollRanges(window, 0, false);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT OnSetFocus(HWND window) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    // CreateCaret makes a hidden caret, so caretShown starts at 0 to match.
    CreateCaret(window, nullptr, 1, d->lineHeight);
    d->caretShown = 0;
    // The highlight and caret are drawn only with the focus: repaint and show them again.
    InvalidateRect(window, nullptr, TRUE);
    if (d->selStart >= 0) {
        const int32_t anchor = d->anchor;
        // An end below start - 1 is raised to the empty selection: 5 and 2 become 5 and 4, while 5
        // and 9 pass unchanged. The anchor is put back afterwards so that it survives the call.
        SetTextSelection(window, d->selStart, d->selEnd < d->selStart - 1 ? d->selStart - 1 : d->selEnd);
        d->anchor = anchor;
    }
    return 0;
}

LRESULT OnKillFocus(HWND window) {
    if (TextViewData* d = GetTextViewData(window)) {
        // HideCaret calls add up, so it is made only for a caret that is showing.
        if (d->caretShown)
            HideCaret(window);
        d->caretShown = 0;
    }
    DestroyCaret();
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT OnPaint(HWND window) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    BeginPaint(window, &ps);
    PaintTextView(window, ps.hdc);
    EndPaint(window, &ps);
    return 0;
}

LRESULT OnButtonDown(HWND window, POINT point) {
    // SetFocus delivers WM_SETFOCUS before it returns, so OnSetFocus has dealt with the old
    // selection before the click replaces it.
    SetFocus(window);
    int32_t position = 0, line = 0, x = 0;
    if (!TextViewHitTest(window, point, &position, &line, &x))
        return 0;
    SetTextSelection(window, position, position - 1);
    SetCapture(window);
    return 0;
}

LRESULT OnMouseMove(HWND window, POINT point) {
    TextViewData* d = GetTextViewData(window);
    // Moves count only while this window holds the capture taken in OnButtonDown.
    if (GetCapture() != window || !d || d->selStart < 0)
        return 0;
    int32_t position = 0, line = 0, x = 0;
    if (TextViewHitTest(window, point, &position, &line, &x))
        ExtendTextSelection(window, position, line, x);
    return 0;
}

LRESULT OnButtonUp(HWND window) {
    if (GetCapture() == window)
        ReleaseCapture();
    return 0;
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (key == VK_DELETE)
        EditTextSelection(window, WM_CLEAR, 0, nullptr);
    else if (control && key == 'C')
        EditTextSelection(window, WM_COPY, 0, nullptr);
    else if (control && key == 'X')
        EditTextSelection(window, WM_CUT, 0, nullptr);
    else if (control && key == 'V')
        EditTextSelection(window, WM_PASTE, 0, nullptr);
    return 0;
}

LRESULT OnDestroy(HWND window) {
    DestroyTextViewData(window);
    return 0;
}

// The casts to short keep the sign: with the capture held, a point 5 pixels left of the window
// arrives as 65531 and must become -5.
POINT PointOf(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

LRESULT CALLBACK TextViewProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_SIZE:
            return OnSize(window, LOWORD(lParam), HIWORD(lParam));
        case WM_SETFOCUS:
            return OnSetFocus(window);
        case WM_KILLFOCUS:
            return OnKillFocus(window);
        case WM_PAINT:
            return OnPaint(window);
        case WM_LBUTTONDOWN:
            return OnButtonDown(window, PointOf(lParam));
        case WM_MOUSEMOVE:
            return OnMouseMove(window, PointOf(lParam));
        case WM_LBUTTONUP:
            return OnButtonUp(window);
        case WM_KEYDOWN:
            return OnKeyDown(window, wParam);
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
        case WM_CLEAR:
            return EditTextSelection(window, msg, wParam, nullptr);
        case EM_REPLACESEL:
            return EditTextSelection(window, msg, wParam, reinterpret_cast<const char*>(lParam));
        case WM_HSCROLL:
        case WM_VSCROLL:
            return ScrollTextView(window, msg, LOWORD(wParam), HIWORD(wParam));
        case WM_DESTROY:
            return OnDestroy(window);
        default:
            return DefWindowProc(window, msg, wParam, lParam);
    }
}

}  // namespace

bool RegisterTextViewClass() {
    // The static runs the registration once and keeps its result, a failure included.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = TextViewProc;
        // Room for the data pointer in window long 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kTextViewClass;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

bool TextViewHitTest(HWND window, POINT point, int32_t* position, int32_t* line, int32_t* x) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return false;
    // Without lines the clamp below would get an upper bound of -1, under its lower bound.
    if (d->lineCount == 0) {
        *position = *line = *x = 0;
        return true;
    }
    // Points above the margin count as the first visible row. With a line height of 16, y = 40
    // gives (40 - 3) / 16 = row 2.
    const int32_t row = (std::max<int32_t>(point.y, kMargin) - kMargin) / std::max(1, d->lineHeight);
    *line = std::clamp(d->topLine + row, 0, d->lineCount - 1);
    // The 2 leaves out the CR LF: starts at 100 and 112 give 10 characters. The last line has no
    // next start, so its length is stored.
    const int32_t start = TextViewLineStart(*d, *line);
    const int32_t length =
        *line < d->lineCount - 1 ? TextViewLineStart(*d, *line + 1) - start - 2 : d->lastLineLength;
    const int32_t target = point.x + d->xOffset;
    // Prefix widths rise with their length: find the first boundary at or past the point.
    int32_t lo = 0, hi = length;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (TextViewXOf(window, start + mid, *line) < target)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Takes the nearer of the two boundaries around the point, the right one on a tie: between 20
    // and 28, a target of 23 goes left and 24 goes right. Past the end of the line the last
    // boundary stays.
    int32_t k = lo;
    if (k > 0) {
        const int32_t before = TextViewXOf(window, start + k - 1, *line);
        const int32_t after = TextViewXOf(window, start + k, *line);
        if (target - before < after - target)
            k -= 1;
    }
    *position = start + k;
    *x = TextViewXOf(window, *position, *line);
    return true;
}

}  // namespace tq
