/*
 * Keeps a window's text as one flat buffer with an index of line starts and pixel widths, and lays
 * it out, paints, selects and edits it. The state hangs on the window: it must be created first,
 * and laid out before painting has rows to work with. Text enters through AppendTextLines, which
 * splits at CR LF and measures; replacing a selection cuts the text and appends again from there.
 * The selection is shown by inverting pixels, so each change must first undo or extend the
 * inversion using the old coordinates. Both blocks are movable, and pointers into them last only
 * while locked.
 */
#include "diagram/text_view/text_view.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace tq {
namespace {

constexpr int64_t kTextFirstSize = 1001;
constexpr int64_t kTextSlack = 101;  // bytes that must follow a stored character
constexpr int64_t kTextStep = 10000;
// Room for 13 index entries of 8 bytes, with 4 bytes over.
constexpr int64_t kIndexFirstSize = 108;
constexpr int64_t kIndexStep = 1000;
constexpr int32_t kMargin = 3;

// One line of the index: its first character's offset in the text buffer and its width in pixels
// without the line break. The size calculations elsewhere count on 8 bytes an entry.
struct LineEntry {
    int32_t start;
    int32_t width;
};

// Returns the code as well as showing the box, so that callers can report and leave in one
// statement.
int32_t OutOfMemory(HWND window) {
    MessageBox(GetParent(window), "Out of Memory!", nullptr, MB_SYSTEMMODAL | MB_ICONHAND);
    return kTextViewOutOfMemory;
}

// A device context of the view with the parent's font selected, released on scope exit.
class ViewDc {
public:
    // The font is asked of the parent each time, as PaintTextView does, so measured positions
    // agree with the painted text.
    explicit ViewDc(HWND window) : window_(window), dc_(GetDC(window)) {
        HWND parent = GetParent(window);
        HFONT font = parent ? reinterpret_cast<HFONT>(SendMessage(parent, WM_GETFONT, 0, 0)) : nullptr;
        if (dc_ && font)
            old_ = SelectObject(dc_, font);
    }
    ~ViewDc() {
        if (!dc_)
            return;
        // The previous font goes back before the release, so the parent's font is not left
        // selected in the context.
        if (old_)
            SelectObject(dc_, old_);
        ReleaseDC(window_, dc_);
    }
    ViewDc(const ViewDc&) = delete;
    ViewDc& operator=(const ViewDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Whole widths: the tabbed extent keeps only 16 bits, so its wrap count is recovered from
// the untabbed runs, which tabs can only widen.
int32_t Measure(const TextViewData& data, HDC dc, const char* text, int32_t count) {
    if (count <= 0)
        return 0;
    // Sum of the runs between tabs, a lower bound for the true width.
    int64_t plain = 0;
    bool tabs = false;
    for (int32_t i = 0; i < count;) {
        int32_t j = i;
        while (j < count && text[j] != '\t')
            ++j;
        if (j > i) {
            SIZE size{};
            GetTextExtentPoint32(dc, text + i, j - i, &size);
            plain += size.cx;
        }
        if (j < count)
            tabs = true;
        i = j + 1;
    }
    if (!tabs)
        return static_cast<int32_t>(std::min<int64_t>(plain, INT32_MAX));
    const int64_t low = LOWORD(GetTabbedTextExtent(dc, text, count, data.tabStopCount, data.tabStops));
    // The high part comes from the plain width. Plain 70000 and a tabbed width of 70100: the low
    // word is 4564, and 65536 + 4564 gives 70100. Plain 65000 and a tabbed 65600: the low word is
    // 64, which is below the plain width, so one more 65536 is added. This holds while the tabs
    // widen the line by less than 65536.
    int64_t whole = (plain & ~int64_t{0xFFFF}) + low;
    if (whole < plain)
        whole += 0x10000;
    return static_cast<int32_t>(std::min<int64_t>(whole, INT32_MAX));
}

// Keeps a movable block locked while an operation works on it.
class Locked {
public:
    explicit Locked(HGLOBAL block) : block_(block), p_(block ? GlobalLock(block) : nullptr) {}
    ~Locked() { Release(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    // May be called repeatedly: the pointer is cleared, so the block is unlocked once for each
    // lock.
    void Release() {
        if (p_)
            GlobalUnlock(block_);
        p_ = nullptr;
    }
    // Needed after a reallocation, which may change both handle and address; pointers fetched
    // earlier from this object are then stale.
    void Relock(HGLOBAL block) {
        Release();
        block_ = block;
        p_ = block ? GlobalLock(block) : nullptr;
    }
    char* bytes() const { return static_cast<char*>(p_); }
    LineEntry* entries() const { return static_cast<LineEntry*>(p_); }

private:
    HGLOBAL block_;
    void* p_;
};

// Shared by all views; its maxBlockBytes bounds every growth of a text or index block.
TextViewState gState;

// Grows `block` to `bytes` (less when that would pass the bound) when it is smaller than
// `needed`; false when that fails or `needed` itself passes the bound.
bool Grow(HGLOBAL* block, Locked* lock, int64_t needed, int64_t bytes) {
    if (static_cast<int64_t>(GlobalSize(*block)) >= needed)
        return true;
    if (needed > gState.maxBlockBytes)
        return false;
    bytes = std::min(bytes, gState.maxBlockBytes);
    // The lock is dropped first because a locked block cannot be moved to find room.
    lock->Release();
    HGLOBAL grown = GlobalReAlloc(*block, static_cast<SIZE_T>(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown)
        *block = grown;
    // Locked again even on failure: the old block is then still valid, and callers go on to finish
    // the text in it.
    lock->Relock(*block);
    return grown != nullptr;
}

// Checks the room for a character at offset p with its slack. For p = 901, 1002 bytes are needed;
// if the block is smaller, 11002 are requested, so long appends reallocate rarely.
bool GrowText(TextViewData* d, Locked* lock, int64_t p) {
    return Grow(&d->textBuffer, lock, p + kTextSlack, p + kTextSlack + kTextStep);
}

// Ensures room for one entry beyond the present lines. With 13 lines that is 112 bytes, and a
// smaller block is grown to 1112.
bool GrowIndex(TextViewData* d, Locked* lock) {
    const int64_t needed = int64_t{d->lineCount} * 8 + 8;
    return Grow(&d->lineIndex, lock, needed, needed + kIndexStep);
}

// The returned pointer is good only while the caller's lock object lives and is not locked anew.
const LineEntry* Entries(const TextViewData& data, Locked* lock) {
    lock->Relock(data.lineIndex);
    return lock->entries();
}

// The last line has no line break, so its length is kept apart. For the others the distance
// between starts includes CR LF: starts 0 and 7 mean 5 characters.
int32_t LineLength(const TextViewData& d, const LineEntry* e, int32_t line) {
    if (line >= d.lineCount - 1)
        return d.lastLineLength;
    return e[line + 1].start - e[line].start - 2;
}

// Pixel position of offset p within a line, before scrolling. The line must exist when there are
// any lines.
int32_t XOf(const TextViewData& d, HDC dc, int32_t p, int32_t line) {
    if (d.lineCount == 0)
        return 0;
    Locked index(nullptr);
    const LineEntry* e = Entries(d, &index);
    const int32_t off = p - e[line].start;
    // An offset past the line's characters lies in or after its CR LF. That happens when a
    // selection includes the break, and its edge is then the end of the visible text.
    if (off > LineLength(d, e, line))
        return e[line].width;
    if (off <= 0)
        return 0;
    Locked text(d.textBuffer);
    return Measure(d, dc, text.bytes() + e[line].start, off);
}

// Inverts the span (a, xa) .. (b, xb), a <= b, row by row over the text area.
void InvertSpanOn(HDC dc, const TextViewData& d, int32_t a, int32_t xa, int32_t b, int32_t xb) {
    // Inverting the same span twice restores the pixels, so this one routine both shows and hides
    // a selection. The x values are text positions; subtracting xOffset turns them into window
    // positions.
    SaveDC(dc);
    // Scrolled sideways, an end of the span can lie outside the text area; the clip keeps the
    // margins from being inverted.
    IntersectClipRect(dc, kMargin, kMargin, d.textRight, d.textBottom);
    for (int32_t r = 0; r < d.visibleLines; ++r) {
        const int32_t line = d.topLine + r;
        if (line >= d.lineCount)
            break;
        if (line < a || line > b)
            continue;
        RECT rc = d.rowRects[r];
        rc.left = line == a ? xa - d.xOffset : kMargin;
        rc.right = line == b ? xb - d.xOffset : d.textRight;
        InvertRect(dc, &rc);
    }
    RestoreDC(dc, -1);
}

void InvertSpan(HWND window, const TextViewData& d, int32_t a, int32_t xa, int32_t b, int32_t xb) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    InvertSpanOn(dc, d, a, xa, b, xb);
    ReleaseDC(window, dc);
}

// selEnd is the last selected character, inclusive. An empty selection with the caret at 5
// therefore has selStart 5 and selEnd 4.
bool SelectionEmpty(const TextViewData& d) {
    return d.selEnd == d.selStart - 1;
}

// A selection within one line is tested sideways only, and a longer one by rows only. InvertSpanOn
// skips lines that are off screen.
bool SelectionVisible(const TextViewData& d) {
    if (d.selStartLine == d.selEndLine)
        return d.xOffset + kMargin <= d.selEndX && d.xOffset + d.textRight > d.selStartX;
    return d.topLine <= d.selEndLine && d.topLine + d.visibleLines > d.selStartLine;
}

bool CaretVisible(const TextViewData& d) {
    return d.xOffset + kMargin <= d.selStartX && d.selStartX < d.xOffset + d.textRight &&
           d.topLine <= d.selStartLine && d.selStartLine < d.topLine + d.visibleLines;
}

// Toggles the inversion; a call while the selection is shown removes it.
void ShowSelection(HWND window, const TextViewData& d) {
    InvertSpan(window, d, d.selStartLine, d.selStartX, d.selEndLine, d.selEndX);
}

void PlaceCaret(HWND window, const TextViewData& d) {
    SetCaretPos(d.selStartX - d.xOffset, (d.selStartLine - d.topLine) * d.lineHeight + kMargin);
    ShowCaret(window);
}

// Windows counts caret hides, so one without a matching show would keep the caret hidden later.
// The caretShown flag pairs them.
void HideShownCaret(HWND window, TextViewData* d) {
    if (d->caretShown) {
        HideCaret(window);
        d->caretShown = 0;
    }
}

// Ends the text with a NUL and measures its last line; the buffer has room for the NUL.
// A last line emptied by an edit must not keep the width of the text it lost.
void FinishLastLine(TextViewData* d, HDC dc, const Locked& buf, const Locked& index) {
    LineEntry& last = index.entries()[d->lineCount - 1];
    buf.bytes()[int64_t{last.start} + d->lastLineLength] = '\0';
    last.width = Measure(*d, dc, buf.bytes() + last.start, d->lastLineLength);
    // The maximum only rises here; ReplaceInside recomputes it when the widest line is affected.
    d->widestLine = std::max(d->widestLine, last.width);
}

// An append that ran out of room keeps what it stored, as a finished text.
int32_t StopAppend(HWND window, TextViewData* d, HDC dc, const Locked& buf, const Locked& index) {
    // The NUL fits although growing failed: the slack demanded for the previous character, or the
    // extra byte kept when the text was cut, leaves room at this offset.
    FinishLastLine(d, dc, buf, index);
    return OutOfMemory(window);
}

}  // namespace

TextViewState& TextViewModuleState() {
    return gState;
}

void ResetTextViewState() {
    gState = TextViewState{};
}

// Null before creation and after destruction, which is why the window functions test the result.
TextViewData* GetTextViewData(HWND window) {
    return reinterpret_cast<TextViewData*>(GetWindowLongPtr(window, 0));
}

TextViewData* CreateTextViewData(HWND window) {
    auto* d = new TextViewData{};
    // An offset of -3 puts text position 0 at the left margin.
    d->xOffset = -kMargin;
    // A negative selStart means that there is no selection and no caret position; editing then
    // does nothing.
    d->anchor = d->selStart = -1;
    SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(d));
    return d;
}

void DestroyTextViewData(HWND window) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return;
    // The window forgets the data before it is freed, so a later lookup gets null and not a
    // dangling pointer.
    SetWindowLongPtr(window, 0, 0);
    if (d->textBuffer)
        GlobalFree(d->textBuffer);
    if (d->lineIndex)
        GlobalFree(d->lineIndex);
    delete[] d->tabStops;
    delete[] d->rowRects;
    delete d;
}

// Must run again when the size or the parent's font changes, as the row rectangles and line height
// are computed here. It does not measure stored lines again.
void LayOutTextView(HWND window, int32_t width, int32_t height) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return;
    ViewDc dc(window);
    TEXTMETRIC tm{};
    if (dc.get())
        GetTextMetrics(dc.get(), &tm);
    // At least 1, also when no device context was available; the row count below divides by it.
    d->lineHeight = std::max<int32_t>(1, tm.tmHeight);
    d->hLineStep = std::max<int32_t>(1, tm.tmAveCharWidth);
    // Tab stops are made once, 8 average characters apart, and are kept by later layouts.
    if (!d->tabStops) {
        d->tabStops = new int32_t[1]{std::max<int32_t>(1, tm.tmAveCharWidth) * 8};
        d->tabStopCount = 1;
    }
    d->textRight = std::max(1, width - kMargin);
    d->textBottom = std::max(kMargin + 1, height - kMargin);
    // A row cut by the bottom edge still counts: it shows part of a line.
    d->visibleLines = std::max(1, (d->textBottom - kMargin + d->lineHeight - 1) / d->lineHeight);
    delete[] d->rowRects;
    d->rowRects = new RECT[static_cast<size_t>(d->visibleLines)];
    for (int32_t r = 0; r < d->visibleLines; ++r)
        d->rowRects[r] = {kMargin, kMargin + r * d->lineHeight, d->textRight,
                          kMargin + (r + 1) * d->lineHeight};
}

void PaintTextView(HWND window, HDC dc) {
    TextViewData* d = GetTextViewData(window);
    if (!d || d->lineCount == 0 || !d->rowRects)
        return;
    HWND parent = GetParent(window);
    HFONT font = parent ? reinterpret_cast<HFONT>(SendMessage(parent, WM_GETFONT, 0, 0)) : nullptr;
    SaveDC(dc);
    if (font)
        SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, kMargin, kMargin, d->textRight, d->textBottom);
    Locked index(d->lineIndex);
    Locked text(d->textBuffer);
    for (int32_t r = 0; r < d->visibleLines && d->topLine + r < d->lineCount; ++r) {
        // Following a log repaints a row or two at a time: rows outside the update region
        // are not laid out at all.
        if (!RectVisible(dc, &d->rowRects[r]))
            continue;
        const int32_t line = d->topLine + r;
        const int32_t length = LineLength(*d, index.entries(), line);
        // The tab origin moves with the scroll offset, so tabs stay measured from the start of the
        // line and agree with Measure.
        if (length > 0)
            TabbedTextOut(dc, -d->xOffset, d->rowRects[r].top, text.bytes() + index.entries()[line].start,
                          length, d->tabStopCount, d->tabStops, -d->xOffset);
        // The display flag marks the line ends, after the stored width.
        if (d->displayFlag && line < d->lineCount - 1)
            TextOut(dc, index.entries()[line].width - d->xOffset, d->rowRects[r].top, "\xB6", 1);
    }
    // The text comes first and the selection is inverted over it. InvertSpanOn sets its own clip,
    // so the one used for the text is removed here.
    RestoreDC(dc, -1);
    if (GetFocus() == window && d->selStart >= 0 && !SelectionEmpty(*d) && SelectionVisible(*d))
        InvertSpanOn(dc, *d, d->selStartLine, d->selStartX, d->selEndLine, d->selEndX);
}

// Counts the CR LF of the earlier lines too: "ab", CR LF, "cd" gives 4 + 2 = 6.
int32_t TextViewLength(const TextViewData& data) {
    if (data.lineCount == 0)
        return 0;
    return TextViewLineStart(data, data.lineCount - 1) + data.lastLineLength;
}

// The line must exist; the index is read without a range check.
int32_t TextViewLineStart(const TextViewData& data, int32_t line) {
    Locked index(nullptr);
    return Entries(data, &index)[line].start;
}

int32_t TextViewLineWidth(const TextViewData& data, int32_t line) {
    Locked index(nullptr);
    return Entries(data, &index)[line].width;
}

// Starts rise strictly (every line but the last ends with CR LF), so a binary search finds
// the same line as counting upward.
int32_t TextViewLineOf(const TextViewData& data, int32_t p) {
    if (data.lineCount <= 1)
        return 0;
    Locked index(nullptr);
    const LineEntry* e = Entries(data, &index);
    // Finds the first line starting after p and steps back one. With starts 0, 7 and 12, p = 7
    // stops at the third line and yields 1, while p = 6 yields 0. Searching from the second entry
    // keeps the result at 0 or more.
    const LineEntry* hit = std::upper_bound(e + 1, e + data.lineCount, p,
                                            [](int32_t v, const LineEntry& l) { return v < l.start; });
    return static_cast<int32_t>(hit - e) - 1;
}

int32_t TextViewXOf(HWND window, int32_t p, int32_t line) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    ViewDc dc(window);
    return dc.get() ? XOf(*d, dc.get(), p, line) : 0;
}

// Continues the last line with the new characters and opens a new line at each CR LF. Gives 1 when
// done, 0 without view data or a device context, and the out-of-memory code after keeping what
// fitted. Scrolling and repainting are left to the caller.
int32_t AppendTextLines(HWND window, const char* text) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    ViewDc dc(window);
    if (!dc.get())
        return 0;
    // The blocks are made on first use, even for an empty text, which leaves one line of length 0.
    if (d->lineCount == 0) {
        d->lineIndex = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kIndexFirstSize);
        d->textBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTextFirstSize);
        if (!d->lineIndex || !d->textBuffer) {
            // GlobalFree returns null on success, which clears the field as well.
            if (d->lineIndex)
                d->lineIndex = GlobalFree(d->lineIndex);
            if (d->textBuffer)
                d->textBuffer = GlobalFree(d->textBuffer);
            return OutOfMemory(window);
        }
        d->lineCount = 1;
        d->lastLineLength = 0;
    }
    Locked buf(d->textBuffer);
    Locked index(d->lineIndex);
    for (const char* c = text ? text : ""; *c; ++c) {
        const int32_t last = d->lineCount - 1;
        const int32_t s = index.entries()[last].start;
        const int32_t len = d->lastLineLength;
        const int64_t p = int64_t{s} + len;
        if (!GrowText(d, &buf, p))
            return StopAppend(window, d, dc.get(), buf, index);
        // The CR is looked up in the stored text, not in the input, so a pair split over two calls
        // still ends the line. A CR or LF alone is stored as an ordinary character.
        if (*c == '\n' && len > 0 && buf.bytes()[p - 1] == '\r') {
            // The new line's entry first: a line must never hold a CR LF the index lacks.
            if (!GrowIndex(d, &index))
                return StopAppend(window, d, dc.get(), buf, index);
            // The CR is already counted in len but not in the width. For "ab" and CR LF: len is 3,
            // two characters are measured, LF goes to offset 3 and the next line starts at 4.
            const int32_t width = Measure(*d, dc.get(), buf.bytes() + s, len - 1);
            index.entries()[last].width = width;
            d->widestLine = std::max(d->widestLine, width);
            buf.bytes()[p] = '\n';
            if (c[1] == '\0')
                buf.bytes()[p + 1] = '\0';
            index.entries()[d->lineCount] = {static_cast<int32_t>(p + 1), 0};
            d->lastLineLength = 0;
            d->lineCount += 1;
        } else {
            buf.bytes()[p] = *c;
            d->lastLineLength = len + 1;
        }
    }
    const int32_t last = d->lineCount - 1;
    const int64_t end = int64_t{index.entries()[last].start} + d->lastLineLength;
    // An empty last line needs no check, because the room for its NUL was secured with the line
    // break or the block itself.
    if (d->lastLineLength > 0 && !GrowText(d, &buf, end))
        return StopAppend(window, d, dc.get(), buf, index);
    FinishLastLine(d, dc.get(), buf, index);
    return 1;
}

// Works in a fixed order: take the old selection or caret off the screen, check the range, store
// the new one, then show it. A rejected range leaves no selection.
int32_t SetTextSelection(HWND window, int32_t start, int32_t end) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    const bool focused = GetFocus() == window;
    if (focused && d->selStart >= 0) {
        // This needs the old lines and x positions, so it has to come before any field is changed.
        if (!SelectionEmpty(*d)) {
            if (SelectionVisible(*d))
                ShowSelection(window, *d);
        } else {
            HideShownCaret(window, d);
        }
    }
    const int32_t total = TextViewLength(*d);
    const bool hasLines = d->lineCount > 0;
    // The end is inclusive and a negative one means the end of the text. With 10 characters and
    // start 4, an end of 3 sets a caret at 4, an end of -1 selects 4 to 9, and an end of 2 is
    // rejected. Without lines only start 0 is accepted.
    if (start < 0 || start > total || (hasLines && end >= 0 && end < start - 1) ||
        (!hasLines && start != 0)) {
        d->selStart = d->anchor = -1;
        return 0;
    }
    d->anchor = d->selStart = start;
    d->selStartLine = TextViewLineOf(*d, start);
    if (!hasLines) {
        d->selEnd = -1;
        d->selEndLine = 0;
    } else if (end < 0 || end >= total) {
        d->selEnd = total - 1;
        d->selEndLine = d->lineCount - 1;
    } else if (end == start - 1) {
        d->selEnd = end;
        d->selEndLine = d->selStartLine;
    } else {
        d->selEnd = end;
        d->selEndLine = TextViewLineOf(*d, end);
    }
    // Without the focus nothing is shown, and the x positions are not computed.
    if (!focused)
        return 1;
    ViewDc dc(window);
    if (!dc.get())
        return 0;
    d->selStartX = d->selEndX = XOf(*d, dc.get(), d->selStart, d->selStartLine);
    if (!SelectionEmpty(*d)) {
        // The right edge is where the character after the inclusive end begins.
        d->selEndX = XOf(*d, dc.get(), d->selEnd + 1, d->selEndLine);
        if (SelectionVisible(*d))
            ShowSelection(window, *d);
    } else {
        d->caretShown = CaretVisible(*d) ? 1 : 0;
        if (d->caretShown)
            PlaceCaret(window, *d);
    }
    return 1;
}

// Moves the free end of the selection while the anchor stays, inverting only what differs from the
// picture on screen. The caller supplies the line and x that belong to the position; they are
// stored unchecked.
bool ExtendTextSelection(HWND window, int32_t position, int32_t line, int32_t x) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return false;
    // Back at the anchor, the selection becomes empty: its remaining part is inverted back and the
    // caret returns.
    if (position == d->anchor) {
        if (SelectionEmpty(*d))
            return true;
        // Starting at the anchor means that the selection ran forward, so its end is drawn in;
        // otherwise its start is.
        if (d->selStart == d->anchor) {
            InvertSpan(window, *d, line, x, d->selEndLine, d->selEndX);
            d->selEnd = position - 1;
            d->selEndLine = line;
            d->selEndX = x;
        } else {
            InvertSpan(window, *d, d->selStartLine, d->selStartX, line, x);
            d->selStart = position;
            d->selStartLine = line;
            d->selStartX = x;
        }
        if (!d->caretShown) {
            PlaceCaret(window, *d);
            d->caretShown = 1;
        }
        return true;
    }
    HideShownCaret(window, d);
    if (position > d->anchor) {
        // The selection ran backward and now crosses the anchor. With anchor 10, characters 5 to 9
        // selected and a new position of 14, inverting 5 to 13 once clears 5 to 9 and marks 10 to
        // 13.
        if (d->selStart != d->anchor) {
            InvertSpan(window, *d, d->selStartLine, d->selStartX, line, x);
            d->selStart = d->anchor;
            // A backward selection ends at the anchor, so its end line and x serve as the new
            // start. They must be copied before the end is overwritten below.
            d->selStartLine = d->selEndLine;
            d->selStartX = d->selEndX;
        } else if (d->selEnd <= position - 1) {
            InvertSpan(window, *d, d->selEndLine, d->selEndX, line, x);
        } else {
            InvertSpan(window, *d, line, x, d->selEndLine, d->selEndX);
        }
        d->selEnd = position - 1;
        d->selEndLine = line;
        d->selEndX = x;
    } else {
        // The mirror case. With anchor 10, characters 10 to 14 selected and a new position of 6,
        // inverting 6 to 14 clears the old part and marks 6 to 9.
        if (d->selEnd + 1 != d->anchor) {
            InvertSpan(window, *d, line, x, d->selEndLine, d->selEndX);
            d->selEnd = d->anchor - 1;
            d->selEndLine = d->selStartLine;
            d->selEndX = d->selStartX;
        } else if (d->selStart <= position) {
            InvertSpan(window, *d, d->selStartLine, d->selStartX, line, x);
        } else {
            InvertSpan(window, *d, line, x, d->selStartLine, d->selStartX);
        }
        d->selStart = position;
        d->selStartLine = line;
        d->selStartX = x;
    }
    return true;
}

namespace {

// The selected characters onto the clipboard; false when it could not be opened (the block
// is then freed) or the block could not be had (*outOfMemory).
bool CopySelection(HWND window, const TextViewData& d, bool* outOfMemory) {
    // An empty selection gives 0, and the block then holds just the NUL supplied by the zeroed
    // allocation.
    const int32_t count = std::max(0, d.selEnd - d.selStart + 1);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count) + 1);
    if (!block) {
        *outOfMemory = true;
        return false;
    }
    {
        // The inner scope unlocks both blocks before the new one is handed to the clipboard.
        Locked to(block);
        Locked from(d.textBuffer);
        if (count > 0)
            std::copy_n(from.bytes() + d.selStart, count, to.bytes());
    }
    // Until SetClipboardData takes the block over it belongs to this function, so it is freed here
    // when the clipboard will not open.
    if (!OpenClipboard(window)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    return true;
}

// The clipboard's text; a block without a NUL ends at the block's end.
bool PastedText(HWND window, std::string* text) {
    if (!OpenClipboard(window))
        return false;
    // The handle stays the clipboard's: the text is copied while the clipboard is open, and the
    // block is unlocked but not freed.
    HGLOBAL block = GetClipboardData(CF_TEXT);
    const char* p = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (p) {
        const size_t size = GlobalSize(block);
        text->assign(p, std::find(p, p + size, '\0'));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return p != nullptr;
}

void InvalidateRowSpan(HWND window, const TextViewData& d, int32_t row, int32_t left, int32_t right) {
    RECT rc = d.rowRects[row];
    rc.left = left;
    rc.right = right;
    // The background is erased too, since the text is painted transparently over it.
    InvalidateRect(window, &rc, TRUE);
}

// A line behind the selection, kept while the text is cut and rebuilt. The length includes the CR
// LF, except for the last line, which has none.
struct SavedLine {
    int32_t length;
    int32_t width;
};

// Replaces the selection inside the text: the text is cut at the selection start, the
// replacement and the rest of the end line are parsed again, and the lines after it are
// moved back with their widths.
int32_t ReplaceInside(HWND window, TextViewData* d, const std::string& replacement) {
    const int32_t total = TextViewLength(*d);
    // The selection or caret is taken off the screen while the stored coordinates still match the
    // text.
    if (GetFocus() == window) {
        if (SelectionEmpty(*d))
            HideShownCaret(window, d);
        else if (SelectionVisible(*d))
            ShowSelection(window, *d);
    }
    std::string tail;
    std::string savedText;
    std::vector<SavedLine> saved;
    {
        Locked text(d->textBuffer);
        Locked index(d->lineIndex);
        const char* t = text.bytes();
        const LineEntry* e = index.entries();
        const int32_t lastLine = d->lineCount - 1;
        // In "ab", CR LF, "cd" with characters 1 to 3 selected, the end is the LF. The end line
        // moves on to the second, so the tail is "cd" and the result is "acd".
        if (d->selEnd >= 0 && d->selEndLine < lastLine) {
            const char c = t[d->selEnd];
            // A selection ending inside a line break joins the next line to the start line.
            if ((c == '\r' && t[d->selEnd + 1] == '\n') ||
                (c == '\n' && d->selEnd >= 1 && d->selEnd >= d->selStart && t[d->selEnd - 1] == '\r'))
                d->selEndLine += 1;
        }
        // The tail includes the end line's own CR LF if it has one. Appending it later therefore
        // leaves an empty last line, where the saved lines attach.
        const int32_t tailEnd = d->selEndLine >= lastLine ? total : e[d->selEndLine + 1].start;
        tail.assign(t + d->selEnd + 1, t + tailEnd);
        bool widestGone = false;
        for (int32_t i = d->selStartLine; i <= d->selEndLine && i <= lastLine; ++i)
            widestGone = widestGone || e[i].width == d->widestLine;
        for (int32_t i = d->selEndLine + 1; i <= lastLine; ++i)
            saved.push_back({i == lastLine ? d->lastLineLength : e[i + 1].start - e[i].start, e[i].width});
        if (!saved.empty())
            savedText.assign(t + e[d->selEndLine + 1].start, t + total);
        // Only when a line as wide as the maximum is affected is the maximum taken anew, from the
        // untouched lines. Appending the replacement and the tail raises it again as needed.
        if (widestGone) {
            d->widestLine = 0;
            for (int32_t i = 0; i < d->selStartLine; ++i)
                d->widestLine = std::max(d->widestLine, e[i].width);
            for (const SavedLine& line : saved)
                d->widestLine = std::max(d->widestLine, line.width);
        }
        d->lastLineLength = d->selStart - e[d->selStartLine].start;
    }
    d->lineCount = d->selStartLine + 1;
    // Nothing remains before the cut, so both blocks go and AppendTextLines starts afresh. With a
    // line count of 0 it would overwrite any handles left here.
    if (d->lastLineLength == 0 && d->lineCount == 1) {
        d->textBuffer = GlobalFree(d->textBuffer);
        d->lineIndex = GlobalFree(d->lineIndex);
        d->lineCount = 0;
    } else {
        const int32_t cut = TextViewLength(*d);
        // A failed reallocation is harmless: the old, larger block stays in use.
        if (HGLOBAL index = GlobalReAlloc(d->lineIndex, static_cast<SIZE_T>(d->lineCount) * 8, GMEM_MOVEABLE))
            d->lineIndex = index;
        if (HGLOBAL text = GlobalReAlloc(d->textBuffer, static_cast<SIZE_T>(cut) + 1, GMEM_MOVEABLE))
            d->textBuffer = text;
        Locked text(d->textBuffer);
        text.bytes()[cut] = '\0';
    }
    int32_t result = AppendTextLines(window, replacement.c_str());
    if (result != 1)
        return result;

    const int32_t lines = d->lineCount;
    // Evaluated between the two appends, when the last line ends with the replacement. If that is
    // on the old end line and at the old end x, the text behind has not moved, and repainting can
    // stop there.
    const bool endsText = d->selEndLine == lines - 1 && TextViewLineWidth(*d, d->selEndLine) == d->selEndX;
    if (d->rowRects && d->selStartLine - d->topLine < d->visibleLines) {
        for (int32_t r = 0; r < d->visibleLines; ++r) {
            const int32_t line = d->topLine + r;
            if (line < d->selStartLine)
                continue;
            if (line == d->selStartLine) {
                const bool alsoEnd = line == d->selEndLine && endsText;
                InvalidateRowSpan(window, *d, r, d->selStartX - d->xOffset,
                                  alsoEnd ? d->selEndX - d->xOffset : d->textRight);
            } else if (line == d->selEndLine) {
                InvalidateRowSpan(window, *d, r, 0, endsText ? d->selEndX - d->xOffset : d->textRight);
            } else if (!(d->selEndLine == lines - 1 && line > d->selEndLine)) {
                InvalidateRowSpan(window, *d, r, 0, d->textRight);
            }
        }
    }
    result = AppendTextLines(window, tail.c_str());
    if (result != 1)
        return result;

    if (!saved.empty()) {
        const int32_t count = static_cast<int32_t>(saved.size());
        const int64_t indexBytes = (int64_t{d->lineCount} + count) * 8 + 8;
        const int32_t start = TextViewLength(*d);
        const int64_t textEnd = int64_t{start} + static_cast<int64_t>(savedText.size());
        Locked index(d->lineIndex);
        Locked text(d->textBuffer);
        if (!Grow(&d->lineIndex, &index, indexBytes, indexBytes + kIndexStep) || !GrowText(d, &text, textEnd))
            return OutOfMemory(window);
        // The first saved line takes over the empty last entry. With 4 lines, the last starting at
        // 20, and saved lengths 7 and 3, the following starts become 27 and 30, the count 5 and
        // the last length 3. The final start lies one entry past the last line, within the size
        // requested above.
        LineEntry* e = index.entries();
        for (int32_t k = 0; k < count; ++k) {
            e[d->lineCount - 1 + k].width = saved[static_cast<size_t>(k)].width;
            e[d->lineCount + k].start = e[d->lineCount - 1 + k].start + saved[static_cast<size_t>(k)].length;
        }
        d->lastLineLength = saved.back().length;
        d->lineCount += count - 1;
        std::copy(savedText.begin(), savedText.end(), text.bytes() + start);
        text.bytes()[textEnd] = '\0';
    }
    UpdateTextScrollRanges(window, 0, false);
    return result;
}

}  // namespace

// Turns each operation into a replacement text for the selection: empty for cut and clear, the
// clipboard's for paste, and the given text otherwise. Copy stops before any change. Afterwards
// the selection is empty, with the caret behind the inserted text.
int32_t EditTextSelection(HWND window, UINT operation, WPARAM, const char* text) {
    TextViewData* d = GetTextViewData(window);
    if (!d || d->selStart < 0)
        return 0;
    std::string replacement;
    if (operation == WM_CUT || operation == WM_COPY) {
        bool outOfMemory = false;
        const bool copied = CopySelection(window, *d, &outOfMemory);
        if (outOfMemory)
            return OutOfMemory(window);
        if (operation == WM_COPY)
            return 1;
        // The cut text must be safe on the clipboard before it leaves the view.
        if (!copied)
            return 0;
        if (SelectionEmpty(*d))
            return 1;
    } else if (operation == WM_PASTE) {
        if (!PastedText(window, &replacement))
            return 0;
    } else if (operation != WM_CLEAR) {
        if (!text)
            return 0;
        replacement = text;
    }
    int32_t result;
    const int32_t total = TextViewLength(*d);
    // At the end of the text nothing is selected and nothing follows, so a plain append is enough
    // and no tail or later lines need saving.
    if (d->lineCount == 0 || d->selStart == total) {
        const int32_t row = d->selStartLine - d->topLine;
        if (d->rowRects && row >= 0 && row < d->visibleLines)
            InvalidateRowSpan(window, *d, row, d->selStartX - d->xOffset, d->textRight);
        result = AppendTextAndScroll(window, replacement.c_str(), true);
    } else {
        result = ReplaceInside(window, d, replacement);
    }
    // The steps below assume that the whole replacement was stored, so they are skipped when
    // memory ran out.
    if (result == kTextViewOutOfMemory)
        return result;
    // With a start of 5 and a replacement of 3 characters, the caret goes to 8 and selEnd to 7,
    // the empty form. The line and x are looked up again, as the replacement may contain line
    // breaks.
    d->selStart += static_cast<int32_t>(replacement.size());
    d->selStartLine = TextViewLineOf(*d, d->selStart);
    d->selStartX = d->selEndX = TextViewXOf(window, d->selStart, d->selStartLine);
    d->anchor = d->selStart;
    d->selEnd = d->selStart - 1;
    d->selEndLine = d->selStartLine;
    if (GetFocus() == window) {
        d->caretShown = CaretVisible(*d) ? 1 : 0;
        if (d->caretShown)
            PlaceCaret(window, *d);
    }
    // Paints the invalidated rows at once instead of waiting for the message loop.
    UpdateWindow(window);
    return result;
}

}  // namespace tq
