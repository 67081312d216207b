// A dictionary on SQLite or PostgreSQL with a project "Sales", writers, a reader and the
// logged-in administrator, for the dialogs that start a run; helpers read and set the
// lists of a dialog as a user sees them.
#pragma once

#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "foundation/bitmap_button.h"
#include "foundation/three_d_frames.h"
#include "platform/gdi/png.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "tests/repository/model_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {

inline bool IsCombo(HWND dialog, int id) {
    char cls[32] = "";
    GetClassName(GetDlgItem(dialog, id), cls, sizeof cls);
    return strcasecmp(cls, "ComboBox") == 0;
}

// The items of a list box or combo box, in order.
inline std::vector<std::string> Items(HWND dialog, int id) {
    const bool combo = IsCombo(dialog, id);
    const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT get = combo ? CB_GETLBTEXT : LB_GETTEXT;
    std::vector<std::string> out;
    const int n = static_cast<int>(SendDlgItemMessage(dialog, id, count, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        SendDlgItemMessage(dialog, id, get, i, reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

// The selected item's text of a single-selection list or combo box; empty for none.
inline std::string Selected(HWND dialog, int id) {
    const std::vector<std::string> items = Items(dialog, id);
    const bool combo = IsCombo(dialog, id);
    const int sel =
        static_cast<int>(SendDlgItemMessage(dialog, id, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    return sel >= 0 && sel < static_cast<int>(items.size()) ? items[static_cast<size_t>(sel)] : "";
}

inline std::string Text(HWND dialog, int id) {
    char text[512] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

inline bool IsOn(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

inline bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

class RunDialogTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The start-up registers them for the program.
        RegisterFrameClass(nullptr);
        RegisterBitmapButtonClass(nullptr);
    }
    // Saves what the dialog shows under the test's picture folder.
    static void SavePicture(HWND dialog, const std::string& name) {
        automation::PumpMessages();  // what was just set is painted first
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath(name + "_" + Backend() + ".png")));
    }
    static std::string Backend() { return GetParam() == DbBackend::SQLite ? "sqlite" : "postgresql"; }
};

}  // namespace tq::test
