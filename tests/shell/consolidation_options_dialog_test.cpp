#include "shell/consolidation_options_dialog.h"

#include <gtest/gtest.h>

#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "repository/consolidation_options.h"
#include "resources/run_dialogs_ids.h"
#include "shell/command_targets.h"
#include "tests/shell/run_dialog_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class ConsolidationOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        automation::Reset();
        ResetConsolidationOptionsState();
        for (const char* key : {"ConsAutoExtract", "ConsConfirmExtraction", "ConsConfirmation",
                                "ConsSelectAll", "ConsPrivateNewSubmodel", "ConsUseSubmodelAuthor"}) {
            WriteAppIniString(key, nullptr);
        }
    }
    void TearDown() override {
        automation::Reset();
        ResetConsolidationOptionsState();
    }
    static std::string Ini(const char* key) {
        char value[16] = "";
        GetAppIniString(key, value, sizeof value, "");
        return value;
    }
};

TEST_F(ConsolidationOptionsDialogTest, TheMenuCommandEditsAndSavesTheStoredOptions) {
    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND dialog) {
        EXPECT_TRUE(Enabled(dialog, IDC_OPT_SELECT_ALL));
        EXPECT_TRUE(IsOn(dialog, IDC_OPT_AUTO_EXTRACT_YES));
        EXPECT_TRUE(IsOn(dialog, IDC_OPT_PUBLIC));
        gdi::SaveWindowPng(dialog, PngPath("consolidation_options.png"));
        // Without automatic extraction its confirmation is greyed, yet still read.
        automation::ClickControl(dialog, IDC_OPT_AUTO_EXTRACT_NO);
        EXPECT_FALSE(Enabled(dialog, IDC_OPT_CONFIRM_EXTRACTION));
        CheckDlgButton(dialog, IDC_OPT_CONFIRM_EXTRACTION, BST_UNCHECKED);
        automation::ClickControl(dialog, IDC_OPT_SELECT_ALL);
        automation::ClickControl(dialog, IDC_OPT_PRIVATE);
        automation::PressButton(dialog, IDOK);
    });
    ASSERT_NE(CommandTargets().editConsolidationOptions, nullptr);
    EXPECT_EQ(CommandTargets().editConsolidationOptions(nullptr), 1);
    const ConsolidationOptions& o = *StoredConsolidationOptions();
    EXPECT_EQ(o.AutoExtract, 0u);
    EXPECT_EQ(o.ConfirmExtraction, 0u);
    EXPECT_EQ(o.SelectAll, 0u);
    EXPECT_EQ(o.PrivateNewSubmodel, 1u);
    EXPECT_EQ(o.Confirmation, 1u);
    EXPECT_EQ(Ini("ConsAutoExtract"), "no");
    EXPECT_EQ(Ini("ConsConfirmExtraction"), "no");
    EXPECT_EQ(Ini("ConsSelectAll"), "no");
    EXPECT_EQ(Ini("ConsPrivateNewSubmodel"), "yes");
}

TEST_F(ConsolidationOptionsDialogTest, ARunsCopyIsEditedWithoutTheIniFile) {
    ConsolidationOptions copy = DefaultConsolidationOptions();
    copy.AutoExtract = 0;
    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND dialog) {
        EXPECT_FALSE(Enabled(dialog, IDC_OPT_SELECT_ALL));
        EXPECT_TRUE(IsOn(dialog, IDC_OPT_AUTO_EXTRACT_NO));
        EXPECT_FALSE(Enabled(dialog, IDC_OPT_CONFIRM_EXTRACTION));
        automation::ClickControl(dialog, IDC_OPT_AUTO_EXTRACT_YES);
        EXPECT_TRUE(Enabled(dialog, IDC_OPT_CONFIRM_EXTRACTION));
        automation::ClickControl(dialog, IDC_OPT_SUBMODEL_AUTHOR);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(EditConsolidationOptions(nullptr, 0, &copy), 1);
    EXPECT_EQ(copy.AutoExtract, 1u);
    EXPECT_EQ(copy.UseSubmodelAuthor, 0u);
    EXPECT_EQ(copy.SelectAll, 1u);
    EXPECT_EQ(Ini("ConsAutoExtract"), "");

    automation::OnDialogOpen(IDD_CONSOLIDATION_OPTIONS, [](HWND dialog) {
        automation::ClickControl(dialog, IDC_OPT_SUBMODEL_AUTHOR);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(EditConsolidationOptions(nullptr, 0, &copy), 0);
    EXPECT_EQ(copy.UseSubmodelAuthor, 0u);
    EXPECT_EQ(EditConsolidationOptions(nullptr, 0, nullptr), 0);
}

}  // namespace
}  // namespace tq::test
