/*
 * Answers a metric index with a pixel size, a flag or a count. Each call reads the screen's width,
 * height and dpi afresh and keeps nothing between calls, so a caller sees a changed screen at its
 * next call. Frame, caption, menu and icon sizes are held as 96 dpi values and scaled by px, while
 * borders, click distances, flags and counts are returned as they stand.
 */
#include "platform/user/metrics.h"

int GetSystemMetrics(int index) {
    // px multiplies before it divides and drops the fraction: at 120 dpi px(23) is 2760 / 96 = 28.
    const struct { int width, height, dpi; } s{tq::ScreenWidth(), tq::ScreenHeight(), tq::ScreenDpi()};
    // Windows' defaults at 96 dpi, scaled for a denser display.
    auto px = [&s](int v) { return v * s.dpi / 96; };
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
            return s.width;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return s.height;
        case SM_CXFULLSCREEN:
            return s.width;
        case SM_CYFULLSCREEN:
            return s.height - px(23);
        case SM_CXMAXIMIZED:
            // A maximized window overhangs the screen by one sizing frame on each side: 1024 + 2 *
            // 4 = 1032 at 96 dpi.
            return s.width + 2 * px(4);
        case SM_CYMAXIMIZED:
            return s.height + 2 * px(4);
        case SM_CXMAXTRACK:
            return s.width + 2 * px(6);
        case SM_CYMAXTRACK:
            return s.height + 2 * px(6);
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return px(17);
        case SM_CYCAPTION:
            // Includes the one-pixel line below the bar, which PaintNonClient takes off again as
            // cy - 1.
            return px(23);
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return px(3);
        case SM_CXFRAME:
        case SM_CYFRAME:
            return px(4);
        case SM_CXEDGE:
        case SM_CYEDGE:
            return px(2);
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return px(32);
        case SM_CXSMICON:
        case SM_CYSMICON:
            return px(16);
        case SM_CYMENU:
            return px(20);
        case SM_CXMENUSIZE:
        case SM_CYMENUSIZE:
            return px(19);
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK:
            return px(15);
        case SM_CXSIZE:
            return px(36);
        case SM_CYSIZE:
            return px(22);
        case SM_CYSMCAPTION:
            return px(23);
        case SM_CXSMSIZE:
            return px(22);
        case SM_CYSMSIZE:
            return px(22);
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return px(136);
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return px(39);
        case SM_CXMINIMIZED:
            return px(160);
        case SM_CYMINIMIZED:
            return px(28);
        case SM_CXMINSPACING:
            return px(160);
        case SM_CYMINSPACING:
            return px(28);
        case SM_CXICONSPACING:
        case SM_CYICONSPACING:
            return px(75);
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            // Not scaled, so these distances stay at 4 pixels on a dense display too.
            return 4;
        case SM_MOUSEPRESENT:
        case SM_CMONITORS:
        case SM_SAMEDISPLAYFORMAT:
        case SM_MOUSEWHEELPRESENT:
        case SM_NETWORK:
            return 1;
        case SM_CMOUSEBUTTONS:
            return 3;
        default:
            // Unknown indexes and those without a case both end here.
            return 0;
    }
}
