// A plain top-level window standing in for a dialog, for tests of helpers that reach a
// dialog's controls by id; the class is the default window procedure's, made for the test.
#pragma once

#include "platform/windows.h"

namespace tq::test {

// Registers `className` and makes a visible overlapped window of it.
HWND CreateStandInDialog(const char* className, const char* caption, int width, int height);

// Destroys the window and drops its class, so the next test starts without either.
void DestroyStandInDialog(HWND dialog, const char* className);

// A visible child control of `parent` with the given id.
HWND CreateChildControl(HWND parent, const char* className, int id, DWORD style, int x, int y, int width,
                        int height);

}  // namespace tq::test
