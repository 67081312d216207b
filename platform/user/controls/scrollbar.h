// The scroll bar control ("ScrollBar") and the drawing and hit testing every scroll bar
// shares, controls and the window scroll bars alike.
#pragma once

#include "platform/user/scroll.h"
#include "platform/win_types.h"

#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SBS_TOPALIGN 0x0002
#define SBS_LEFTALIGN 0x0002
#define SBS_BOTTOMALIGN 0x0004
#define SBS_RIGHTALIGN 0x0004
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004
#define SBS_SIZEBOX 0x0008
#define SBS_SIZEGRIP 0x0010

namespace tq {

inline constexpr const char* kScrollBarClass = "ScrollBar";

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Geometry of a bar drawn in rc: the arrows are squares at both ends, the thumb sized by
// the page (square when there is no page).
struct ScrollLayout {
    int arrow = 0;       // length of each arrow button along the bar
    int trackStart = 0;  // offsets along the bar, from rc's start
    int trackEnd = 0;
    int thumbStart = 0;
    int thumbLength = 0;  // 0: no thumb (nothing to scroll or too small)
};
ScrollLayout LayoutScrollBar(const RECT& rc, bool vertical, const SCROLLINFO& info);
ScrollPart ScrollHitTest(const RECT& rc, bool vertical, const SCROLLINFO& info, POINT pt);
// The position a thumb whose leading edge is at `thumbStart` (offset along the bar) means.
int ScrollPosFromThumb(const RECT& rc, bool vertical, const SCROLLINFO& info, int thumbStart);
// `pressed` draws that part pushed in; `disabledArrows` holds ESB_DISABLE_* bits.
void DrawScrollBar(HDC dc, const RECT& rc, bool vertical, const SCROLLINFO& info, bool enabled,
                   UINT disabledArrows, ScrollPart pressed = ScrollPart::None);

// A push button with an arrow, as at the ends of scroll bars and in combo boxes.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrowButton(HDC dc, const RECT& rc, ArrowDirection direction, bool enabled, bool pressed);

void RegisterScrollBarClass();

}  // namespace tq
