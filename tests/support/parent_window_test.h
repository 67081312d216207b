// A fixture for controls that report to their parent: one recording top-level parent, and the
// (notification code, control id) pairs of the WM_COMMANDs it received.
#pragma once

#include <utility>
#include <vector>

#include "tests/platform/user_test_support.h"

namespace tq::test {

class ParentWindowTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        parent = MakeTop("Parent");
        MoveWindow(parent, 0, 0, 400, 300, TRUE);
    }
    // The (code, id) pairs the controls sent or posted to the parent since the last call.
    std::vector<std::pair<int, int>> Notifications() {
        automation::PumpMessages();
        std::vector<std::pair<int, int>> out;
        for (const Logged& l : rec().log) {
            if (l.hwnd == parent && l.msg == WM_COMMAND) {
                out.emplace_back(HIWORD(l.wParam), static_cast<short>(LOWORD(l.wParam)));
            }
        }
        rec().log.clear();
        return out;
    }
    HWND parent = nullptr;
};

}  // namespace tq::test
