// The mouse cursor on the X display: the shape SetCursor chose (through WM_SETCURSOR as the
// pointer moves) is shown by every X window of the program, taken from the X cursor font;
// ShowCursor(FALSE) and SetCursor(NULL) hide it.

#include <X11/cursorfont.h>

#include <cstring>
#include <map>

#include "platform/user/cursor.h"
#include "platform/user/presenter.h"
#include "platform/user/x11_internal.h"

namespace {

using tq::x11::S;

struct Shape {
    const char* name;  // the standard cursor's resource name
    unsigned glyph;    // its look-alike in the X cursor font
};

constexpr Shape kShapes[] = {
    {"#32512", XC_left_ptr},
    {"#32513", XC_xterm},
    {"#32514", XC_watch},
    {"#32515", XC_crosshair},
    {"#32516", XC_sb_up_arrow},
    {"#32640", XC_fleur},
    {"#32642", XC_bottom_right_corner},
    {"#32643", XC_bottom_left_corner},
    {"#32644", XC_sb_h_double_arrow},
    {"#32645", XC_sb_v_double_arrow},
    {"#32646", XC_fleur},
    {"#32648", XC_X_cursor},
    {"#32649", XC_hand2},
    {"#32650", XC_watch},
    {"#32651", XC_question_arrow},
};

constexpr int kHidden = -1;

struct Cursors {
    std::map<int, ::Cursor> made;  // by glyph; kHidden for the empty one
    int shown = XC_left_ptr;
};

Cursors& C() {
    static Cursors c;
    return c;
}

// The glyph for a cursor handle: the program's own cursors have no pixels here and show
// the arrow.
int GlyphOf(HCURSOR cursor, int showCount) {
    if (cursor == nullptr || showCount < 0) {
        return kHidden;
    }
    const char* name = tq::CursorName(cursor);
    for (const Shape& s : kShapes) {
        if (std::strcmp(s.name, name) == 0) {
            return static_cast<int>(s.glyph);
        }
    }
    return XC_left_ptr;
}

::Cursor Make(int glyph) {
    auto& s = S();
    auto it = C().made.find(glyph);
    if (it != C().made.end()) {
        return it->second;
    }
    ::Cursor made = 0;
    if (glyph == kHidden) {
        static const char empty[1] = {0};
        Pixmap bits = XCreateBitmapFromData(s.dpy, RootWindow(s.dpy, s.screen), empty, 1, 1);
        XColor black{};
        made = XCreatePixmapCursor(s.dpy, bits, bits, &black, &black, 0, 0);
        XFreePixmap(s.dpy, bits);
    } else {
        made = XCreateFontCursor(s.dpy, static_cast<unsigned>(glyph));
    }
    C().made[glyph] = made;
    return made;
}

}  // namespace

namespace tq::x11 {

void ApplyCursor(::Window xid) {
    if (S().dpy != nullptr && xid != 0) {
        XDefineCursor(S().dpy, xid, Make(C().shown));
    }
}

void ResetCursors() {
    auto& s = S();
    if (s.dpy != nullptr) {
        for (const auto& [glyph, cursor] : C().made) {
            XFreeCursor(s.dpy, cursor);
        }
    }
    // The shape chosen stays: the next display shows what the program chose last, since a
    // SetCursor of the same cursor changes nothing and says nothing.
    C().made.clear();
}

}  // namespace tq::x11

namespace tq::presenter {

void CursorChanged(HCURSOR cursor, int showCount) {
    auto& s = S();
    const int glyph = GlyphOf(cursor, showCount);
    if (glyph == C().shown) {
        return;
    }
    C().shown = glyph;
    if (s.dpy == nullptr) {
        return;
    }
    for (const auto& [hwnd, p] : s.windows) {
        tq::x11::ApplyCursor(p.xid);
    }
    XFlush(s.dpy);
}

int XCursorShape() {
    return C().shown;
}

}  // namespace tq::presenter
