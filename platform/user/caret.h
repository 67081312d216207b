// The system caret: one per process, owned by a window. Nothing is drawn until a display
// shows it; the state is kept as Windows keeps it (hide calls are counted).
#pragma once

#include "platform/win_types.h"

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);

namespace tq {
// The caret's owner (null when there is none) and whether it is showing.
HWND CaretWindow();
bool IsCaretShown();
}  // namespace tq
