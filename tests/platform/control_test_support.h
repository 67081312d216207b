// Helpers of the standard control tests: a top-level window that records the
// notifications its controls send, and short ways to make and read controls.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/listbox.h"
#include "platform/user/controls/scrollbar.h"
#include "platform/user/controls/standard_controls.h"
#include "tests/platform/user_test_support.h"

namespace tq::test {

// Gives each test an active top window to act as the parent of its controls. Make creates children
// there, their WM_COMMAND messages end up in the recording log, and Notes picks out the codes of
// one control.
class ControlTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        tq::gdi::InstallPaintHooks();
        // The window classes have to exist before Make is called, since creating a window of an
        // unregistered class fails.
        tq::RegisterStandardControls();
        top = MakeTop("Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetActiveWindow(top);
    }
    HWND Make(const char* cls, DWORD style, int id, int x = 10, int y = 10, int cx = 120, int cy = 24,
              const char* text = "", DWORD exStyle = 0) {
        // For a child window the menu parameter carries the control's id, which comes back in the
        // low word of WM_COMMAND. The handle is returned unchecked and is null on failure.
        return CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, top,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    static std::string Text(HWND hwnd) {
        std::string s(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
        GetWindowText(hwnd, s.data(), static_cast<int>(s.size()));
        s.resize(s.size() - 1);
        return s;
    }
    static std::string Clipboard() {
        std::string s;
        tq::GetClipboardText(nullptr, &s);
        return s;
    }
    // The notification codes control `id` sent to the top window, in order.
    std::vector<int> Notes(int id) const {
        std::vector<int> out;
        for (const Logged& l : RecordingWindows::Get().log) {
            if (l.msg == WM_COMMAND && l.hwnd == top && LOWORD(l.wParam) == id) {
                // Some codes are negative: LBN_ERRSPACE is -2 and would read as 65534 without the
                // signed cast.
                out.push_back(static_cast<SHORT>(HIWORD(l.wParam)));
            }
        }
        return out;
    }
    static bool Has(const std::vector<int>& notes, int code) {
        for (int n : notes) {
            if (n == code)
                return true;
        }
        return false;
    }
    void ClearLog() { RecordingWindows::Get().log.clear(); }

    HWND top = nullptr;
};

}  // namespace tq::test
