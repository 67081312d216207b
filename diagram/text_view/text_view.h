// The engine of a multi-line text view: one growing NUL-terminated text with a line index,
// a mouse selection shown by inverting the screen, and a caret. The view's data lives in
// window long 0 of the view window; the window class that hosts it fills the geometry
// fields (tab stops, line height, text area, row rectangles) and calls these operations.
#pragma once

#include <cstdint>

#include "platform/windows.h"

namespace tq {

// Returned after the "Out of Memory!" box: a block could not be had or would pass what an
// int32 position holds.
inline constexpr int32_t kTextViewOutOfMemory = 1280;

struct TextViewData {
    int32_t hScrollMax;
    int32_t vScrollMax;
    int32_t tabStopCount;
    int32_t lastLineLength;
    int32_t hExtent;
    int32_t maxTopLine;
    int32_t xOffset;  // text x is shown at window x - xOffset; -3 when scrolled fully left
    int32_t topLine;
    int32_t lineCount;  // 0 until text was first added
    int32_t anchor;
    int32_t selStart;  // caret; -1 when there is no valid position
    int32_t selEnd;    // inclusive; selStart - 1 for an empty selection
    int32_t selStartLine;
    int32_t selEndLine;
    int32_t selStartX;  // unscrolled pixel x of selStart and of the position after selEnd
    int32_t selEndX;
    int32_t widestLine;
    int32_t* tabStops;
    HGLOBAL textBuffer;
    HGLOBAL lineIndex;  // per line: start offset and measured width, int32 each
    int32_t displayFlag;
    int32_t vTracking;
    int32_t hTracking;
    int32_t caretShown;
    RECT* rowRects;  // visibleLines bands, row 0 at the top
    int32_t hLineStep;
    int32_t lineHeight;
    int32_t textRight;  // the text area is (3, 3, textRight, textBottom)
    int32_t textBottom;
    int32_t visibleLines;
};

// The data in window long 0, or null.
TextViewData* GetTextViewData(HWND window);

// For the host window: puts fresh data (no text, no valid position) into window long 0;
// frees it with both blocks; fills the geometry fields from the window's client size and
// the parent's font; draws the visible rows and the highlight on a paint DC.
TextViewData* CreateTextViewData(HWND window);
void DestroyTextViewData(HWND window);
void LayOutTextView(HWND window, int32_t width, int32_t height);
void PaintTextView(HWND window, HDC dc);

// Adds text at the end; a CR LF split over two calls still ends a line. 1, 0 without a
// device context, or kTextViewOutOfMemory (what was added before stays).
int32_t AppendTextLines(HWND window, const char* text);
// Selects start..end inclusive (end = start - 1: a caret; end < 0 or past the text: to the
// end). 1, 0 for an invalid range (which leaves no valid position), or kTextViewOutOfMemory.
int32_t SetTextSelection(HWND window, int32_t start, int32_t end);
// Moves the free end of a mouse selection to `position`, on `line` at text x `x`,
// re-inverting only what changed.
bool ExtendTextSelection(HWND window, int32_t position, int32_t line, int32_t x);

// Module state: the largest size either block may grow to. It is what an int32 position
// holds; tests lower it to reach the out-of-memory path without gigabytes of text.
struct TextViewState {
    int64_t maxBlockBytes = INT32_MAX;
};
TextViewState& TextViewModuleState();
void ResetTextViewState();

// The text length T, and the line holding position p.
int32_t TextViewLength(const TextViewData& data);
int32_t TextViewLineOf(const TextViewData& data, int32_t p);
// Start offset and stored width of a line.
int32_t TextViewLineStart(const TextViewData& data, int32_t line);
int32_t TextViewLineWidth(const TextViewData& data, int32_t line);
// Unscrolled pixel x of position p on `line` (the line's width on its CR LF).
int32_t TextViewXOf(HWND window, int32_t p, int32_t line);

}  // namespace tq

namespace tq {

// WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR through the clipboard, or any other operation:
// replace the selection with `text`. The caret ends behind the inserted text. 1 for a copy,
// else the last append's result; 0 without a valid position, when the clipboard cannot be
// opened (a cut then keeps its text) or holds no text, or for a null `text`.
int32_t EditTextSelection(HWND window, UINT operation, WPARAM extra, const char* text);
// Appends and then adjusts the scroll bars; with `follow` a view showing the end of the
// text scrolls to keep showing it (a log window). The append's result.
int32_t AppendTextAndScroll(HWND window, const char* text, bool follow);
// Moves the scroll ranges in whole text-area widths and whole pages of lines (a range of
// 1000 or more counts in thousandths); with `follow` brings the `n` last lines into view.
int32_t UpdateTextScrollRanges(HWND window, int32_t n, bool follow);
// WM_HSCROLL or WM_VSCROLL with a scroll-bar code and the 16-bit thumb position; 1, or 0
// without data.
int32_t ScrollTextView(HWND window, UINT message, int32_t code, int32_t thumbPosition);
// Flips displayFlag and repaints the window; while it is set, horizontal steps and thumb
// drags repaint instead of shifting the contents.
int32_t ToggleTextDisplayFlag(HWND window);

}  // namespace tq
