// The window class hosting the text view engine: the data in window long 0, geometry from
// the window size and the parent's font, painting, the caret while focused, mouse
// selection, the clipboard (WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, Ctrl+X/C/V, Delete),
// EM_REPLACESEL with the new text in lParam, and both scroll bars. Appends go through
// AppendTextAndScroll on the window. While the display flag is set, rows that end with
// CR LF show a pilcrow after their text.
#pragma once

#include "platform/windows.h"

namespace tq {

inline constexpr const char* kTextViewClass = "TqTextView";

// Registers the class once; true when it is available.
bool RegisterTextViewClass();

// The text position nearest to a client point, with its line and unscrolled text x, as
// mouse selection uses it; false when the view has no data.
bool TextViewHitTest(HWND window, POINT point, int32_t* position, int32_t* line, int32_t* x);

}  // namespace tq
