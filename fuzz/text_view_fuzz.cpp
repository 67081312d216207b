// Turns any bytes into a run of appends, selections, edits, drags and scroll messages on a
// headless text view, and after every step checks the view against a fresh view given the
// same text in one append: line starts, widths, the widest line and a valid selection.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagram/text_view/text_view.h"
#include "diagram/text_view/text_view_window.h"
#include "fuzz/fuzz_support.h"
#include "platform/windows.h"

namespace {

// Names the failed check before the crash, so that a finding says which property broke.
#define Check(ok) CheckAt((ok), #ok)
void CheckAt(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "text view check failed: %s\n", what);
        std::abort();
    }
}

// Reads the input a byte or a small integer at a time; zero once it runs out.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t Small() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
    // Text without NUL, leaning on the characters that make and break lines.
    std::string Text() {
        static const char kCommon[] = "ab\r\n\tW ";
        const size_t n = Byte() % 24;
        std::string s;
        for (size_t i = 0; i < n && !empty(); ++i) {
            const uint8_t b = Byte();
            const char c = b < 160 ? kCommon[b % 7] : static_cast<char>(b);
            s += c ? c : 'x';
        }
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

std::string TextOf(const tq::TextViewData& d) {
    if (d.lineCount == 0)
        return {};
    const char* p = static_cast<const char*>(GlobalLock(d.textBuffer));
    std::string s(p, static_cast<size_t>(tq::TextViewLength(d)));
    Check(p[s.size()] == '\0');
    GlobalUnlock(d.textBuffer);
    return s;
}

HWND NewView(HWND parent) {
    return CreateWindow(tq::kTextViewClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 200,
                        90, parent, nullptr, nullptr, nullptr);
}

void CheckAgainstFreshParse(HWND parent, HWND view) {
    const tq::TextViewData& d = *tq::GetTextViewData(view);
    const std::string text = TextOf(d);
    const int32_t total = static_cast<int32_t>(text.size());

    // Lines end only at CR LF: the index must be exactly those breaks.
    int32_t lines = 1;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            ++lines;
    if (d.lineCount != 0) {
        Check(d.lineCount == lines);
        int32_t line = 0;
        Check(tq::TextViewLineStart(d, 0) == 0);
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n')
                Check(tq::TextViewLineStart(d, ++line) == static_cast<int32_t>(i) + 2);
    }

    HWND fresh = NewView(parent);
    Check(fresh != nullptr);
    if (!text.empty())
        Check(tq::AppendTextLines(fresh, text.c_str()) == 1);
    const tq::TextViewData& f = *tq::GetTextViewData(fresh);
    if (d.lineCount != 0 && f.lineCount != 0) {
        int32_t widest = 0;
        for (int32_t l = 0; l < d.lineCount; ++l) {
            Check(tq::TextViewLineWidth(d, l) == tq::TextViewLineWidth(f, l));
            widest = std::max(widest, tq::TextViewLineWidth(d, l));
        }
        Check(d.widestLine >= widest);
        Check(f.widestLine == widest);
    }
    DestroyWindow(fresh);

    // The view stays inside its scroll ranges.
    Check(d.topLine >= 0 && d.topLine <= std::max(0, d.maxTopLine));
    Check(d.xOffset >= -3 && d.xOffset <= std::max(-3, d.hExtent - 3));

    if (d.selStart >= 0) {
        Check(d.selStart <= total);
        Check(d.selEnd >= d.selStart - 1 && d.selEnd < total);
        Check(d.anchor >= 0 && d.anchor <= total);
        if (d.lineCount != 0)
            Check(d.selStartLine == tq::TextViewLineOf(d, d.selStart));
    } else {
        Check(d.selStart == -1);
    }
}

void Step(Input& in, HWND view) {
    switch (in.Byte() % 7) {
        case 0:
        case 1: {
            const bool follow = in.Byte() & 1;
            tq::AppendTextAndScroll(view, in.Text().c_str(), follow);
            break;
        }
        case 2: {
            const int32_t start = in.Small();
            tq::SetTextSelection(view, start, in.Small());
            break;
        }
        case 3: {
            static const UINT kOps[] = {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_REPLACESEL};
            const UINT op = kOps[in.Byte() % 5];
            tq::EditTextSelection(view, op, 0, in.Text().c_str());
            break;
        }
        case 4: {
            const UINT msg = (in.Byte() & 1) ? WM_HSCROLL : WM_VSCROLL;
            const int32_t code = in.Byte() % 9;
            SendMessage(view, msg, MAKEWPARAM(code, static_cast<uint16_t>(in.Small())), 0);
            break;
        }
        case 5: {
            const int x = in.Byte(), y = in.Byte() % 100;
            SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(in.Byte(), in.Byte() % 100));
            SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(in.Byte(), in.Byte() % 100));
            break;
        }
        default:
            if (in.Byte() & 1)
                tq::ToggleTextDisplayFlag(view);
            else
                tq::UpdateTextScrollRanges(view, in.Byte() % 8, in.Byte() & 1);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        tq::fuzz::ScratchPath("text_view");
        return tq::RegisterTextViewClass();
    }();
    Check(ready);
    HWND parent =
        CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 90, nullptr, nullptr, nullptr, nullptr);
    HWND view = NewView(parent);
    Check(view != nullptr);
    SetFocus(view);
    Input in(data, size);
    for (int steps = 0; !in.empty() && steps < 64; ++steps) {
        Step(in, view);
        CheckAgainstFreshParse(parent, view);
    }
    DestroyWindow(parent);
    return 0;
}
