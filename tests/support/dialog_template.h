// A dialog template held in memory, for tests that build their own dialogs.
#pragma once

#include <span>

#include "platform/kernel/resources.h"
#include "platform/win_types.h"

namespace tq::test {

// A pop-up dialog with a caption in "MS Sans Serif" 8; the controls must outlive it.
inline res::DialogTemplate MakeDialogTemplate(const char* caption, SHORT cx, SHORT cy,
                                              std::span<const res::DialogControl> controls,
                                              DWORD extraStyle = 0) {
    res::DialogTemplate t{};
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT | extraStyle;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.class_name = "";
    t.menu = "";
    t.font_name = "MS Sans Serif";
    t.font_size = 8;
    t.controls = controls.data();
    t.control_count = static_cast<UINT>(controls.size());
    return t;
}

}  // namespace tq::test
