/*
 * Checks that the consolidation options dialog shows the options it is given and returns the
 * choices to the right place. The stored options, reached through the menu command or
 * EditStoredConsolidationOptions, are changed in memory and written to the INI file; a run's copy,
 * edited through EditConsolidationOptions, changes alone. Each test registers a handler that
 * clicks the controls, then makes the call that opens the dialog and compares fields and keys
 * afterwards. Options in memory and INI keys outlive a test, so both are cleared before each one.
 */
#include "shell/consolidation_options_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "repository/consolidation_options.h"
#include "resources/run_dialogs_ids.h"
#include "shell/command_targets.h"
#include "shell/connection_settings.h"
#include "tests/shell/run_dialog_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class ConsolidationOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::Reset();
        ForgetStoredOptions();
    }
    // The defaults, in the program and in the INI file.
    static void ForgetStoredOptions() {
        // Memory and file are cleared together; clearing one alone would let an earlier value
        // return from the other.
        ResetConsolidationOptionsState();
        // These have to be the same six keys as in the table of the test below, or a value saved
        // by one case would reach the next.
        for (const char* key : {"ConsAutoExtract", "ConsConfirmExtraction", "ConsConfirmation",
                                "ConsSelectAll", "ConsPrivateNewSubmodel", "ConsUseSubmodelAuthor"}) {
            // A null value removes the key, so it reads as empty afterwards and not as "no".
            WriteAppIniString(key, nullptr);
        }
    }
    void TearDown() override {
        automation::Reset();
        ResetConsolidationOptionsState();
        // The dialog loads the connection settings once for the process; a program started
        // by a later test must read its own.
        ResetConnectionSettingsState();
    }
    // The empty default sets a key that was not written apart from one saved as "yes" or "no".
    static std::string Ini(const char* key) {
        char value[16] = "";
        GetAppIniString(key, value, sizeof value, "");
        return value;
    }
};

TEST_F(ConsolidationOptionsDialogTest, TheMenuCommandEditsAndSavesTheStoredOptions) {
    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND dialog) {
        // Select all can be changed here, while the dialog for a run's copy greys it.
        EXPECT_TRUE(Enabled(dialog, IDC_OPT_SELECT_ALL));
        EXPECT_TRUE(IsOn(dialog, IDC_OPT_AUTO_EXTRACT_YES));
        EXPECT_TRUE(IsOn(dialog, IDC_OPT_PUBLIC));
        gdi::SaveWindowPng(dialog, PngPath("consolidation_options.png"));
        // Without automatic extraction its confirmation is greyed, yet still read.
        automation::ClickControl(dialog, IDC_OPT_AUTO_EXTRACT_NO);
        EXPECT_FALSE(Enabled(dialog, IDC_OPT_CONFIRM_EXTRACTION));
        // Set directly, because a greyed box does not take a click. The result must be 0 and "no",
        // although the box stayed greyed until OK.
        CheckDlgButton(dialog, IDC_OPT_CONFIRM_EXTRACTION, BST_UNCHECKED);
        automation::ClickControl(dialog, IDC_OPT_SELECT_ALL);
        automation::ClickControl(dialog, IDC_OPT_PRIVATE);
        automation::PressButton(dialog, IDOK);
    });
    // The command is reached through a function pointer, so it is checked first: calling a null
    // one would crash the test program.
    ASSERT_NE(CommandTargets().editConsolidationOptions, nullptr);
    EXPECT_EQ(CommandTargets().editConsolidationOptions(nullptr), 1);
    const ConsolidationOptions& o = *StoredConsolidationOptions();
    EXPECT_EQ(o.AutoExtract, 0u);
    EXPECT_EQ(o.ConfirmExtraction, 0u);
    EXPECT_EQ(o.SelectAll, 0u);
    EXPECT_EQ(o.PrivateNewSubmodel, 1u);
    // Not touched in the dialog, so it has to keep its default.
    EXPECT_EQ(o.Confirmation, 1u);
    EXPECT_EQ(Ini("ConsAutoExtract"), "no");
    EXPECT_EQ(Ini("ConsConfirmExtraction"), "no");
    EXPECT_EQ(Ini("ConsSelectAll"), "no");
    EXPECT_EQ(Ini("ConsPrivateNewSubmodel"), "yes");
}

// Each option changed alone comes back from its own control, to its own field and INI key,
// and leaves every other one as it was; with nothing changed, each comes back as shown (which
// tells apart the controls that differ from it until one of the two is clicked).
TEST_F(ConsolidationOptionsDialogTest, EachOptionIsReadFromItsOwnControlAndSavedUnderItsOwnKey) {
    struct Option {
        const char* key;
        // A pointer to member lets one loop read the same option from the stored and from the
        // expected set.
        std::uint32_t ConsolidationOptions::*field;
    };
    const Option options[] = {
        {"ConsAutoExtract", &ConsolidationOptions::AutoExtract},
        {"ConsConfirmExtraction", &ConsolidationOptions::ConfirmExtraction},
        {"ConsConfirmation", &ConsolidationOptions::Confirmation},
        {"ConsSelectAll", &ConsolidationOptions::SelectAll},
        {"ConsPrivateNewSubmodel", &ConsolidationOptions::PrivateNewSubmodel},
        {"ConsUseSubmodelAuthor", &ConsolidationOptions::UseSubmodelAuthor},
    };
    struct Case {
        int control;  // clicked in a dialog showing the defaults; 0 none
        // The one option the click changes; null if nothing is clicked.
        std::uint32_t ConsolidationOptions::*changed;
    };
    // Of a pair of radio buttons the one that is off by default is clicked, since clicking the
    // other would change nothing.
    const Case cases[] = {
        {0, nullptr},
        {IDC_OPT_AUTO_EXTRACT_NO, &ConsolidationOptions::AutoExtract},
        {IDC_OPT_CONFIRM_EXTRACTION, &ConsolidationOptions::ConfirmExtraction},
        {IDC_OPT_CONFIRMATION, &ConsolidationOptions::Confirmation},
        {IDC_OPT_SELECT_ALL, &ConsolidationOptions::SelectAll},
        {IDC_OPT_PRIVATE, &ConsolidationOptions::PrivateNewSubmodel},
        {IDC_OPT_SUBMODEL_AUTHOR, &ConsolidationOptions::UseSubmodelAuthor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.control));
        // Each case saves its options, so without this the next one would not open with the
        // defaults.
        ForgetStoredOptions();
        automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [&c](HWND dialog) {
            if (c.control != 0) {
                automation::ClickControl(dialog, c.control);
            }
            automation::PressButton(dialog, IDOK);
        });
        ASSERT_EQ(EditStoredConsolidationOptions(nullptr), 1);
        ConsolidationOptions expected = DefaultConsolidationOptions();
        if (c.changed != nullptr) {
            // Flips the option between 0 and 1: AutoExtract goes from 1 to 0, PrivateNewSubmodel
            // from 0 to 1. This works only while the defaults are 0 or 1.
            expected.*c.changed ^= 1u;
        }
        // All six options are compared in each case, so a click that also changed a second option
        // fails here.
        for (const Option& o : options) {
            EXPECT_EQ(StoredConsolidationOptions()->*o.field, expected.*o.field) << o.key;
            EXPECT_EQ(Ini(o.key), expected.*o.field ? "yes" : "no") << o.key;
        }
    }
}

TEST_F(ConsolidationOptionsDialogTest, ARunsCopyIsEditedWithoutTheIniFile) {
    ConsolidationOptions copy = DefaultConsolidationOptions();
    // Differs from the default, so the dialog has to show the copy and not the stored options: No
    // is chosen and the confirmation greyed.
    copy.AutoExtract = 0;
    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, IDC_OPT_SELECT_ALL));
        EXPECT_TRUE(IsOn(dialog, IDC_OPT_AUTO_EXTRACT_NO));
        EXPECT_FALSE(Enabled(dialog, IDC_OPT_CONFIRM_EXTRACTION));
        automation::ClickControl(dialog, IDC_OPT_AUTO_EXTRACT_YES);
        EXPECT_TRUE(Enabled(dialog, IDC_OPT_CONFIRM_EXTRACTION));
        // The option is on by default, so this click turns it off and the copy must come back with
        // 0.
        automation::ClickControl(dialog, IDC_OPT_SUBMODEL_AUTHOR);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(EditConsolidationOptions(nullptr, 0, &copy), 1);
    EXPECT_EQ(copy.AutoExtract, 1u);
    EXPECT_EQ(copy.UseSubmodelAuthor, 0u);
    // Greyed in this dialog, yet it keeps the value it was shown with.
    EXPECT_EQ(copy.SelectAll, 1u);
    // AutoExtract went from 0 to 1 in the copy, but its key was removed in SetUp and must still be
    // missing.
    EXPECT_EQ(Ini("ConsAutoExtract"), "");

    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND dialog) {
        // Would set the option back to 1; after Cancel the copy must still hold 0.
        automation::ClickControl(dialog, IDC_OPT_SUBMODEL_AUTHOR);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(EditConsolidationOptions(nullptr, 0, &copy), 0);
    EXPECT_EQ(copy.UseSubmodelAuthor, 0u);
    // Without a copy to edit the call returns 0. No handler is registered for it, so no dialog is
    // expected to open.
    EXPECT_EQ(EditConsolidationOptions(nullptr, 0, nullptr), 0);
}

}  // namespace
}  // namespace tq::test
