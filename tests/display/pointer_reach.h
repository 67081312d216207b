// Where a user's pointer lands: for each visible, enabled control of a window, the window
// manager's hit test (WindowFromPoint, which the X server's clicks go through as well) at the
// control's centre must reach that control. The tests press buttons through automation,
// which never asks it; these helpers do.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/user/automation.h"
#include "platform/windows.h"

namespace tq::test {

// A control that the pointer does not reach by design, and why. `where` names the row (a
// template's or a window's name, as the table gives it).
struct OutOfReach {
    std::string where;
    int id;
    std::string why;
};

inline std::string ClassOf(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    return name;
}

inline std::string Describe(HWND hwnd) {
    if (hwnd == nullptr) {
        return "no window";
    }
    char text[48] = "";
    GetWindowText(hwnd, text, sizeof text);
    return ClassOf(hwnd) + " " + std::to_string(GetDlgCtrlID(hwnd)) + " \"" + text + "\"";
}

// Labels and group boxes let the pointer through to what lies beneath them, as Windows' own
// do (a static control without SS_NOTIFY and a group box answer HTTRANSPARENT): nothing under
// them is theirs to take.
inline const char* TransparentByKind(HWND hwnd) {
    const std::string cls = ClassOf(hwnd);
    const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (strcasecmp(cls.c_str(), "Static") == 0 && (style & SS_NOTIFY) == 0) {
        return "a label lets the pointer through";
    }
    if (strcasecmp(cls.c_str(), "Button") == 0 && (style & 0x0F) == BS_GROUPBOX) {
        return "a group box lets the pointer through";
    }
    return nullptr;
}

// What the pointer reached, one line per visible, enabled control that it misses at its
// centre; `checked` counts the controls it had to reach. Every control below `top` is a
// row: a tool bar's buttons as well as the tool bar. A point that reaches a control's own
// child (a combo box's field) reaches the control. The out-of-reach entries of `where` (each
// a child of `top`, with its own children) must each be met, so none outlives its reason.
inline std::vector<std::string> MissedControls(HWND top, const std::string& where,
                                               std::span<const OutOfReach> outOfReach,
                                               int* checked = nullptr) {
    std::vector<std::string> misses;
    char caption[64] = "";
    GetWindowText(top, caption, sizeof caption);
    const std::string named = where + " \"" + caption + "\"";
    std::vector<HWND> controls;
    for (HWND c = GetWindow(top, GW_CHILD); c != nullptr;) {
        controls.push_back(c);
        // Depth first, in Z order.
        if (HWND child = GetWindow(c, GW_CHILD)) {
            c = child;
            continue;
        }
        while (c != nullptr && c != top && GetWindow(c, GW_HWNDNEXT) == nullptr) {
            c = GetParent(c);
        }
        c = (c == nullptr || c == top) ? nullptr : GetWindow(c, GW_HWNDNEXT);
    }
    std::vector<bool> met(outOfReach.size(), false);
    std::vector<HWND> excusedControls;
    auto insideExcused = [&](HWND hwnd) {
        for (HWND e : excusedControls) {
            if (IsChild(e, hwnd)) {
                return true;
            }
        }
        return false;
    };
    int n = 0;
    for (HWND control : controls) {
        if (!IsWindowVisible(control) || !IsWindowEnabled(control) || TransparentByKind(control) != nullptr ||
            insideExcused(control)) {
            continue;
        }
        RECT r{};
        GetWindowRect(control, &r);
        if (r.right <= r.left || r.bottom <= r.top) {
            continue;  // nothing of it shows
        }
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        const HWND hit = WindowFromPoint(centre);
        const int id = GetDlgCtrlID(control);
        bool excused = false;
        for (size_t i = 0; i < outOfReach.size(); ++i) {
            if (where == outOfReach[i].where && id == outOfReach[i].id && GetParent(control) == top) {
                excused = met[i] = true;
            }
        }
        if (excused) {
            excusedControls.push_back(control);  // a combo box's field goes with it
            continue;
        }
        ++n;
        if (hit == control || (hit != nullptr && IsChild(control, hit))) {
            continue;
        }
        char at[48];
        std::snprintf(at, sizeof at, " at (%ld, %ld)", static_cast<long>(centre.x),
                      static_cast<long>(centre.y));
        misses.push_back(named + ": control " + Describe(control) + at +
                         " is not reached: the pointer reaches " +
                         (hit == top ? "the window itself" : Describe(hit)));
    }
    for (size_t i = 0; i < outOfReach.size(); ++i) {
        if (where == outOfReach[i].where && !met[i]) {
            misses.push_back(named + ": control " + std::to_string(outOfReach[i].id) +
                             " is listed out of reach (" + outOfReach[i].why +
                             ") but is not a visible, enabled control of it");
        }
    }
    if (checked != nullptr) {
        *checked = n;
    }
    return misses;
}

// The rows of a table of windows, and what the pointer missed in them.
struct ReachTable {
    std::vector<std::string> misses;
    std::vector<std::string> rows;
    int controls = 0;

    // `labelsOnly`: the window may hold nothing but labels (a template of a wait box); a
    // window of the program's rows holds a control to reach, or the row checked nothing.
    void Check(HWND window, const std::string& row, std::span<const OutOfReach> outOfReach = {},
               bool labelsOnly = false) {
        int checked = 0;
        for (std::string& miss : MissedControls(window, row, outOfReach, &checked)) {
            misses.push_back(miss);
        }
        EXPECT_TRUE(labelsOnly || checked > 0) << row << " has no control to reach";
        controls += checked;
        rows.push_back(row);
    }

    // A modal dialog that `open` runs, checked once it shows; then `inside`, when given, does
    // its part (it may open dialogs of its own), and the button `close` closes it.
    void Modal(const std::string& row, int templateId, int close, const std::function<void()>& open,
               const std::function<void(HWND)>& inside = {}) {
        bool opened = false;
        automation::OnDialogOpen(templateId, [&](HWND dialog) {
            opened = true;
            automation::PumpMessages();  // painted, as a user sees it before a click
            Check(dialog, row);
            if (inside) {
                inside(dialog);
            }
            EXPECT_TRUE(automation::PressButton(dialog, close)) << row;
        });
        open();
        automation::PumpMessages();
        EXPECT_TRUE(opened) << row << " did not open";
    }

    void Expect() const {
        std::string all;
        for (const std::string& m : misses) {
            all += m + "\n";
        }
        EXPECT_TRUE(misses.empty()) << misses.size() << " of " << controls << " controls in " << rows.size()
                                    << " windows the pointer does not reach:\n"
                                    << all;
    }
};

}  // namespace tq::test
