/*
 * Keeps a text view's first visible line, horizontal offset and scroll bars in step with its text,
 * and moves the pixels to match. Scroll commands enter through ScrollTextView and clamp against
 * maxTopLine and hExtent, which UpdateTextScrollRanges recomputes when the text has outgrown or
 * left them. AppendTextAndScroll appends first and then updates those ranges, so the new line
 * count and widest line are known. Where old pixels can be reused, pending paints are flushed
 * while the old offset still holds and the contents are then shifted; otherwise the whole window
 * is invalidated and painted later.
 */
#include <algorithm>
#include <cstdlib>

#include "diagram/text_view/text_view.h"

namespace tq {
namespace {

constexpr int32_t kMargin = 3;
// Ranges of this size or more are shown as 0..1000, which keeps thumb positions within the 16 bits
// a scroll message carries.
constexpr int32_t kThousandths = 1000;

void InvalidateAll(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
}

RECT TextArea(const TextViewData& d) {
    return {kMargin, kMargin, d.textRight, d.textBottom};
}

int32_t VerticalPosition(const TextViewData& d, int32_t top) {
    return d.maxTopLine > kThousandths ? static_cast<int32_t>(int64_t{top} * kThousandths / d.maxTopLine)
                                       : top;
}

// Adding the margin turns the leftmost offset, -3, into position 0. With hExtent 2000, an xOffset
// of 497 gives 500 * 1000 / 2000 = 250.
int32_t HorizontalPosition(const TextViewData& d) {
    return d.hExtent > kThousandths
               ? static_cast<int32_t>(int64_t{d.xOffset + kMargin} * kThousandths / d.hExtent)
               : d.xOffset + kMargin;
}

// The text area is both the scrolled and the clipping rectangle, so the margins stay untouched.
// ScrollWindow adds the uncovered strip to the update region, and a later paint fills it using the
// offsets stored by then.
void ScrollContents(HWND window, const TextViewData& d, int32_t dx, int32_t dy) {
    const RECT area = TextArea(d);
    ScrollWindow(window, dx, dy, &area, &area);
}

// A new maximum first line in whole pages; the caller has seen that the line count left
// the page the old one was computed for.
void SetVerticalRange(HWND window, TextViewData* d, BOOL redraw, bool movePosition) {
    if (d->maxTopLine < kThousandths) {
        d->vScrollMax = d->maxTopLine;
        SetScrollRange(window, SB_VERT, 0, d->maxTopLine, redraw);
    } else if (d->vScrollMax != kThousandths) {
        // Once the bar counts in thousandths its range no longer changes as lines are added; only
        // the thumb's proportion does, which the last branch handles.
        d->vScrollMax = kThousandths;
        SetScrollRange(window, SB_VERT, 0, kThousandths, redraw);
    } else if (movePosition) {
        SetScrollPos(window, SB_VERT, VerticalPosition(*d, d->topLine), !d->vTracking);
    }
}

// True when maxTopLine no longer matches the line count. With 10 visible lines and maxTopLine 20,
// counts 21 to 29 keep it; 30 moves it on, and 20 or fewer also forces a recomputation.
bool PageChanged(const TextViewData& d) {
    const int32_t left = d.lineCount - d.maxTopLine;
    return left >= d.visibleLines || left < 1;
}

void ScrollVertical(HWND window, TextViewData* d, int32_t code, int32_t thumb) {
    switch (code) {
        case SB_LINEUP:
            if (d->topLine > 0) {
                // Paint what is pending while topLine still describes the pixels on screen;
                // painted after the change, those rows would be drawn for the new top line and
                // then shifted once more.
                UpdateWindow(window);
                d->topLine -= 1;
                SetScrollPos(window, SB_VERT, VerticalPosition(*d, d->topLine), TRUE);
                ScrollContents(window, *d, 0, d->lineHeight);
            }
            break;
        case SB_LINEDOWN:
            // Testing for inequality is enough only while topLine never exceeds maxTopLine; beyond
            // it, this step would keep counting up.
            if (d->topLine != d->maxTopLine) {
                UpdateWindow(window);
                d->topLine += 1;
                SetScrollPos(window, SB_VERT, VerticalPosition(*d, d->topLine), TRUE);
                ScrollContents(window, *d, 0, -d->lineHeight);
            }
            break;
        case SB_PAGEUP:
            if (d->topLine != 0) {
                d->topLine = std::max(0, d->topLine - d->visibleLines);
                SetScrollPos(window, SB_VERT, VerticalPosition(*d, d->topLine), TRUE);
                InvalidateAll(window);
            }
            break;
        case SB_PAGEDOWN:
            if (d->topLine != d->maxTopLine) {
                d->topLine = std::min(d->maxTopLine, d->topLine + d->visibleLines);
                SetScrollPos(window, SB_VERT, VerticalPosition(*d, d->topLine), TRUE);
                InvalidateAll(window);
            }
            break;
        case SB_THUMBPOSITION:
            // The tracking messages have already moved the text, so the end of a drag only clears
            // the flag that holds back scroll bar redraws in UpdateTextScrollRanges.
            d->vTracking = 0;
            break;
        case SB_THUMBTRACK: {
            d->vTracking = 1;
            SetScrollPos(window, SB_VERT, thumb, TRUE);
            // A thumb position from a message may lie outside the bar's range.
            const int32_t t =
                std::clamp(d->maxTopLine > kThousandths
                               ? static_cast<int32_t>(int64_t{d->maxTopLine} * thumb / kThousandths)
                               : thumb,
                           0, std::max(0, d->maxTopLine));
            if (t != d->topLine) {
                const int32_t delta = t - d->topLine;
                if (std::abs(delta) < d->visibleLines) {
                    UpdateWindow(window);
                    ScrollContents(window, *d, 0, -d->lineHeight * delta);
                } else {
                    InvalidateAll(window);
                }
                d->topLine = t;
            }
            break;
        }
        case SB_TOP:
            if (d->topLine != 0) {
                d->topLine = 0;
                SetScrollPos(window, SB_VERT, 0, TRUE);
                InvalidateAll(window);
            }
            break;
        case SB_BOTTOM:
            if (d->topLine != d->maxTopLine) {
                d->topLine = d->maxTopLine;
                SetScrollPos(window, SB_VERT, VerticalPosition(*d, d->topLine), TRUE);
                InvalidateAll(window);
            }
            break;
        default:
            break;
    }
}

// Shifts by a line step (negative: left), clamped to the range.
void StepHorizontal(HWND window, TextViewData* d, int32_t step) {
    if (!d->displayFlag)
        UpdateWindow(window);
    // The limits are -3 and hExtent - 3, both -3 when the extent is 0. The shift is taken after
    // clamping so pixels and offset agree: with extent 800, offset 790 and step 20, the target is
    // 797 and the shift 7.
    const int32_t target = std::clamp(d->xOffset + step, -kMargin, std::max(-kMargin, d->hExtent - kMargin));
    const int32_t shift = target - d->xOffset;
    d->xOffset = target;
    SetScrollPos(window, SB_HORZ, HorizontalPosition(*d), TRUE);
    if (d->displayFlag)
        InvalidateAll(window);
    else
        ScrollContents(window, *d, -shift, 0);
}

void ScrollHorizontal(HWND window, TextViewData* d, int32_t code, int32_t thumb) {
    const int32_t right = std::max(-kMargin, d->hExtent - kMargin);
    switch (code) {
        case SB_LINELEFT:
            if (d->xOffset != -kMargin)
                StepHorizontal(window, d, -d->hLineStep);
            break;
        case SB_LINERIGHT:
            if (d->xOffset != d->hExtent - kMargin)
                StepHorizontal(window, d, d->hLineStep);
            break;
        case SB_PAGELEFT:
            if (d->xOffset != -kMargin) {
                // A page is the width of the text area, textRight less the left margin.
                d->xOffset = std::max(-kMargin, d->xOffset - (d->textRight - kMargin));
                SetScrollPos(window, SB_HORZ, HorizontalPosition(*d), TRUE);
                InvalidateAll(window);
            }
            break;
        case SB_PAGERIGHT:
            if (d->xOffset != d->hExtent - kMargin) {
                d->xOffset = std::min(right, d->xOffset + (d->textRight - kMargin));
                SetScrollPos(window, SB_HORZ, HorizontalPosition(*d), TRUE);
                InvalidateAll(window);
            }
            break;
        case SB_THUMBPOSITION:
            d->hTracking = 0;
            break;
        case SB_THUMBTRACK: {
            d->hTracking = 1;
            SetScrollPos(window, SB_HORZ, thumb, TRUE);
            // Undoes the thousandths scaling: with hExtent 2000, thumb 250 becomes 500, and taking
            // off the margin gives offset 497.
            const int32_t v = d->hExtent > kThousandths
                                  ? static_cast<int32_t>(int64_t{d->hExtent} * thumb / kThousandths)
                                  : thumb;
            const int32_t target = std::clamp(v - kMargin, -kMargin, right);
            if (target != d->xOffset) {
                const int32_t delta = target - d->xOffset;
                if (!d->displayFlag && std::abs(delta) < d->textRight) {
                    UpdateWindow(window);
                    ScrollContents(window, *d, -delta, 0);
                } else {
                    InvalidateAll(window);
                }
                d->xOffset = target;
            }
            break;
        }
        case SB_LEFT:
            if (d->xOffset != -kMargin) {
                d->xOffset = -kMargin;
                SetScrollPos(window, SB_HORZ, 0, TRUE);
                InvalidateAll(window);
            }
            break;
        case SB_RIGHT:
            if (d->xOffset != d->hExtent - kMargin) {
                d->xOffset = right;
                // hScrollMax is the range's upper end in bar units, either the extent itself or
                // 1000, so no conversion is needed.
                SetScrollPos(window, SB_HORZ, d->hScrollMax, TRUE);
                InvalidateAll(window);
            }
            break;
        default:
            break;
    }
}

}  // namespace

int32_t UpdateTextScrollRanges(HWND window, int32_t n, bool follow) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    // Both sizes are divisors below, so a view without a usable size must not supply zero.
    const int32_t textRight = std::max(1, d->textRight);
    const int32_t visible = std::max(1, d->visibleLines);
    const int32_t w = d->widestLine + kMargin;
    // The extent is the widest line plus margin, rounded down to whole textRight widths. With
    // textRight 400 and w 900 it is 800, and stays so until w reaches 1200 or falls to 800 or
    // less.
    if (w - d->hExtent >= textRight || w - d->hExtent < 1) {
        d->hExtent = (w / textRight) * textRight;
        const bool clamped = d->xOffset > d->hExtent - kMargin;
        if (clamped)
            d->xOffset = d->hExtent - kMargin;
        // After clamping, the SetScrollPos below redraws the bar, so drawing it here as well would
        // be wasted; during a drag neither call redraws it.
        const BOOL redraw = !clamped && !d->hTracking;
        if (d->hExtent < kThousandths) {
            d->hScrollMax = d->hExtent;
            SetScrollRange(window, SB_HORZ, 0, d->hExtent, redraw);
        } else if (d->hScrollMax != kThousandths) {
            d->hScrollMax = kThousandths;
            SetScrollRange(window, SB_HORZ, 0, kThousandths, redraw);
        }
        if (clamped && d->hExtent != 0)
            SetScrollPos(window, SB_HORZ, HorizontalPosition(*d), !d->hTracking);
    }
    // maxTopLine still has its value from before the text grew, so this asks whether the view was
    // near the old end. With 10 visible lines and maxTopLine 20, a top line of 11 follows, while
    // 10 stays put.
    if (follow && d->maxTopLine - d->topLine < visible) {
        // Number of lines from the top row to the end of the text; once it fills the page, or
        // drops below one, the view has to move.
        const int32_t d1 = d->lineCount - d->topLine;
        const bool scroll = d1 >= visible || d1 < 1;
        if (PageChanged(*d)) {
            // When the view is about to scroll, redraw and position are left to the SetScrollPos
            // that follows the move.
            d->maxTopLine = (d->lineCount / visible) * visible;
            SetVerticalRange(window, d, !scroll && !d->vTracking, !scroll);
        }
        if (scroll) {
            // Larger distances would shift by a full page or more, leaving no old row to reuse, so
            // the view jumps to the last page instead.
            if (d1 > 0 && d1 < 2 * visible - 1) {
                // Leaves one row free below the text: with 10 visible rows and d1 of 12, k is 3
                // and the last line lands in row 8.
                int32_t k = d1 - visible + 1;
                // Counts the new lines falling in rows already on screen. With n 3 and k 3 that is
                // one, the bottom row, which must be painted before the shift carries it upwards.
                const int32_t m = std::min(n - k + 1, visible);
                if (visible * d->lineHeight >= d->textBottom - kMargin)
                    k += 1;
                // The extra row for a cut bottom edge must not pass the last page's first
                // line: the view would leave its scroll range and line steps run on.
                k = std::min(k, d->maxTopLine - d->topLine);
                if (m > 0 && d->rowRects) {
                    for (int32_t r = visible - m; r < visible; ++r)
                        InvalidateRect(window, &d->rowRects[r], TRUE);
                }
                UpdateWindow(window);
                if (k > 0) {
                    ScrollContents(window, *d, 0, -d->lineHeight * k);
                    d->topLine += k;
                }
            } else {
                d->topLine = d->maxTopLine;
                InvalidateAll(window);
            }
            SetScrollPos(window, SB_VERT,
                         d->maxTopLine < kThousandths ? d->topLine : VerticalPosition(*d, d->topLine),
                         !d->vTracking);
        } else if (d1 >= n && d->rowRects) {
            // Nothing scrolls, so only the rows of the last n lines need repainting: with d1 6 and
            // n 2, rows 4 and 5.
            for (int32_t r = std::max(0, d1 - n); r < d1 && r < visible; ++r)
                InvalidateRect(window, &d->rowRects[r], TRUE);
        }
        return 1;
    }
    if (PageChanged(*d)) {
        d->maxTopLine = (d->lineCount / visible) * visible;
        // If the text has shrunk, the old top line may lie past the new last page.
        d->topLine = std::min(d->topLine, d->maxTopLine);
        SetVerticalRange(window, d, !d->vTracking, true);
    }
    return 1;
}

int32_t AppendTextAndScroll(HWND window, const char* text, bool follow) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    // Read before appending, since the call changes the count in the same data.
    const int32_t before = d->lineCount;
    const int32_t result = AppendTextLines(window, text);
    // The former last line is counted too, because appended text may continue it: going from 5 to
    // 7 lines gives n = 3. This runs whatever the append returned, as text added before a failure
    // stays.
    UpdateTextScrollRanges(window, before > 0 ? d->lineCount - before + 1 : d->lineCount, follow);
    return result;
}

int32_t ScrollTextView(HWND window, UINT message, int32_t code, int32_t thumbPosition) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    if (message == WM_VSCROLL)
        ScrollVertical(window, d, code, thumbPosition);
    else if (message == WM_HSCROLL)
        ScrollHorizontal(window, d, code, thumbPosition);
    return 1;
}

int32_t ToggleTextDisplayFlag(HWND window) {
    TextViewData* d = GetTextViewData(window);
    if (!d)
        return 0;
    // Flips correctly only while the flag holds 0 or 1.
    d->displayFlag = 1 - d->displayFlag;
    InvalidateAll(window);
    return 1;
}

}  // namespace tq
