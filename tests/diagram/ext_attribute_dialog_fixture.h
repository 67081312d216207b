// The extended-attribute dialogs driven as a user drives them: the grid loaded as the
// program loads it, cells clicked and typed into, buttons pressed, boxes answered.
#pragma once

#include <functional>
#include <string>

#include "diagram/ext_attributes/ext_attribute_dialog_support.h"
#include "diagram/ext_attributes/ext_attribute_options.h"
#include "foundation/bitmap_button.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/ini_profile.h"
#include "listview/datatbl.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "tests/diagram/ext_attribute_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {

// Base for tests that run the dialogs modally. SetUp loads the grid library and clears dialog
// state and display options left by an earlier test; TearDown clears them again, so neither order
// nor failure of tests matters to the next one. The static helpers take the dialog's handle and
// are meant to be called from steps running inside the open dialog.
class ExtAttributeDialogFixture : public ExtAttributeFixture {
protected:
    void SetUp() override {
        ExtAttributeFixture::SetUp();
        library_ = LoadLibrary(TQ_DATATBL_LIBRARY);
        ASSERT_NE(library_, nullptr) << "the grid library did not load";
        RegisterBitmapButtonClass(nullptr);
        ForgetDisplayOptions();
        tq::ResetExtAttributeDialogState();
    }
    void TearDown() override {
        automation::ResetKeyboard();
        tq::ResetExtAttributeDialogState();
        ForgetDisplayOptions();
        // TearDown also runs when the assertion in SetUp failed, and then there is no library to
        // free.
        if (library_ != nullptr)
            FreeLibrary(library_);
        FreeWindowParams();  // no entry of this test's dialogs carries over
        ExtAttributeFixture::TearDown();
    }

    // The dialogs sort and show by name unless the settings say otherwise, and a test that
    // changes that writes it to the settings.
    static void ForgetDisplayOptions() {
        tq::ResetExaOptionState();
        WriteAppIniString("ExaSortName", nullptr);
        WriteAppIniString("ExaDispName", nullptr);
    }

    static LRESULT Send(HWND dialog, UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return SendDlgItemMessage(dialog, kExaGridId, msg, w, l);
    }
    static LONG Rows(HWND dialog) { return static_cast<LONG>(Send(dialog, DTM_GETROWCOUNT)); }
    static LONG CurrentRow(HWND dialog) { return static_cast<LONG>(Send(dialog, DTM_GETCURROW)); }
    static std::string Shown(HWND dialog, int column, LONG row) {
        char cell[kDataTblMaxRowBytes] = "";
        // Selects the cell that the next message reads, so the two must stay in this order. The
        // buffer starts empty, so a read that writes nothing yields an empty string.
        Send(dialog, DTM_SETACCESS, column, row);
        Send(dialog, DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
        return cell;
    }
    // One grid column down the rows, joined by blanks.
    static std::string Column(HWND dialog, int column) {
        std::string out;
        for (LONG i = 0; i < Rows(dialog); ++i)
            out += (i > 0 ? " " : "") + Shown(dialog, column, i);
        return out;
    }
    static LONG RowOf(HWND dialog, const std::string& name) {
        for (LONG i = 0; i < Rows(dialog); ++i) {
            if (Shown(dialog, 0, i) == name)
                return i;
        }
        // Not fatal: the test is marked as failed and the caller goes on with row 0.
        ADD_FAILURE() << name << " is not in the grid";
        return 0;
    }
    static void ClickCell(HWND dialog, int column, LONG row) {
        // The row number travels in the top field, and the same structure brings the cell's
        // rectangle back. A cell from x 10 to 50 is then clicked at x 30.
        RECT rc{0, row, 0, 0};
        ASSERT_TRUE(Send(dialog, DTM_GETCELLRECT, column, reinterpret_cast<LPARAM>(&rc)));
        automation::Click(GetDlgItem(dialog, kExaGridId), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        automation::PumpMessages();
    }
    static void TypeIntoCell(HWND dialog, int column, LONG row, const std::string& text) {
        ClickCell(dialog, column, row);
        // The click has made the cell current; the text goes there and Enter finishes the entry.
        // Messages are pumped between the steps so that each is handled before the next.
        automation::TypeText(text);
        automation::PumpMessages();
        automation::PressKey(VK_RETURN);
        automation::PumpMessages();
    }
    static void Press(HWND dialog, int id) {
        automation::PressButton(dialog, id);
        automation::PumpMessages();
    }
    static void SavePicture(HWND dialog, const std::string& name) {
        automation::PumpMessages();
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath(name + ".png")));
    }
    static int Boxes(const std::string& part) {
        int n = 0;
        // The comparison adds 1 or 0, so a prompt counts once however often it contains the part.
        for (const automation::Prompt& p : automation::Prompts())
            n += p.text.find(part) != std::string::npos;
        return n;
    }

    HMODULE library_ = nullptr;
};

}  // namespace tq::test
