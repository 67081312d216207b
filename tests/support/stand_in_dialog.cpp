/*
 * Builds bare windows for tests: the top-level window comes first, its handle parents the
 * controls, and the class name that registered it is needed again to remove it.
 */
#include "tests/support/stand_in_dialog.h"

namespace tq::test {

HWND CreateStandInDialog(const char* className, const char* caption, int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    return CreateWindow(className, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                        nullptr, nullptr, nullptr);
}

// The window goes first, taking its children along, because a class with a living window cannot be
// unregistered.
void DestroyStandInDialog(HWND dialog, const char* className) {
    DestroyWindow(dialog);
    UnregisterClass(className, nullptr);
}

HWND CreateChildControl(HWND parent, const char* className, int id, DWORD style, int x, int y, int width,
                        int height) {
    // For a child window the menu argument carries the control id, which GetDlgItem then finds.
    return CreateWindow(className, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

}  // namespace tq::test
