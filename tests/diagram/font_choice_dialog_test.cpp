// The font chooser run as a user meets it: the starting font shows as selections and
// checks, the style boxes keep Regular apart, and only a usable size closes the dialog.
#include "diagram/font_choice_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "diagram/diagram_library.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/text_symbol.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/script_font.h"
#include "foundation/text_edit_dialogs.h"
#include "platform/user/automation.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"
#include "resources/diagram_dialogs_ids.h"
#include "resources/text_editing_ids.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

std::string SelectedText(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return "<none>";
    char text[64] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string FieldText(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// "RBIUS" with a dash for each clear box.
std::string Checks(HWND dialog) {
    std::string marks;
    const char letters[] = "RBIUS";
    // The loop needs the five check box ids to be consecutive and in the order of the letters,
    // since the distance from IDC_FONT_REGULAR is the index: the bold box is at distance 1 and
    // gives 'B'.
    for (int id = IDC_FONT_REGULAR; id <= IDC_FONT_STRIKEOUT; ++id)
        marks += IsDlgButtonChecked(dialog, id) ? letters[id - IDC_FONT_REGULAR] : '-';
    return marks;
}

// The font the sample text shows, described.
FontDescriptor SampleFont(HWND dialog) {
    // Starts zeroed and is returned that way when the sample has no view, graph or text, so a
    // missing sample reads as an empty face with size 0 and style 0.
    FontDescriptor desc{};
    ViewData* view = GetViewData(GetDlgItem(dialog, IDC_FONT_SAMPLE));
    if (view == nullptr || view->graph == nullptr)
        return desc;
    // The rewind makes the next call deliver the graph's first child, wherever an earlier walk
    // stopped. The sample's text is expected there.
    RewindSymbolChildren(view->graph);
    if (const TextBlock* block = GetSymbolTextBlock(NextSymbolChild(view->graph)))
        DescribeFont(block->font, &desc);
    return desc;
}

// Runs each test between a started diagram library with a loaded screen font list and the release
// of both in reverse order.
class FontChooser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
        LoadScreenFontList();
        // Drops failures recorded before the test body, so that the check in TearDown counts just
        // those of this test.
        automation::TakeFailures();
    }
    void TearDown() override {
        EXPECT_TRUE(automation::TakeFailures().empty());
        FreeScreenFontList();
        StopDiagramLibrary(nullptr);
        tq::ResetDiagramLibraryState();
    }
};

// The handler runs while OpenFontChoiceDialog is still busy, so it has to be registered first. It
// copies what the dialog shows into locals, because the controls can't be asked once the call has
// returned.
TEST_F(FontChooser, TheStartingFontIsSelectedCheckedAndDrawnInTheSample) {
    std::string face, size, edit, checks;
    FontDescriptor sample{};
    automation::OnDialogOpen(IDD_FONT_CHOICE, [&](HWND dialog) {
        face = SelectedText(dialog, IDC_FONT_FACES);
        size = SelectedText(dialog, IDC_FONT_SIZES);
        edit = FieldText(dialog, IDC_FONT_SIZE);
        checks = Checks(dialog);
        sample = SampleFont(dialog);
        UpdateWindow(dialog);
        // Paints the dialog and its children at once. Without this, paint messages could still be
        // waiting when the picture is saved, and controls would be absent from it.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("font_choice_dialog.png")));
        automation::PressButton(dialog, IDCANCEL);
    });
    const FontDescriptor start{"Arial", 10, FONT_STYLE_BOLD | FONT_STYLE_ITALIC};
    EXPECT_EQ(OpenFontChoiceDialog(nullptr, &start), 0);
    EXPECT_EQ(face, "Arial");
    EXPECT_EQ(size, "10");
    EXPECT_EQ(edit, "10");
    EXPECT_EQ(checks, "-BI--");
    EXPECT_STREQ(sample.face, "Arial");
    EXPECT_EQ(sample.size, 10);
    // Bold is 2 and italic is 4, so the sample must report 6.
    EXPECT_EQ(sample.style, static_cast<DWORD>(FONT_STYLE_BOLD | FONT_STYLE_ITALIC));
}

TEST_F(FontChooser, RegularStandsApartFromTheOtherStyles) {
    struct Case {
        // Style 0 has no bit set and still shows Regular. Style 3 is Regular plus bold (1 + 2),
        // and Regular wins there. Without the Regular bit the others show side by side: 2 + 8 + 16
        // checks bold, underline and strikeout.
        DWORD style;
        const char* checks;
    } cases[] = {{0, "R----"}, {1, "R----"}, {3, "R----"}, {2 | 8 | 16, "-B-US"}};
    for (const Case& c : cases) {
        std::string checks;
        automation::OnDialogOpen(IDD_FONT_CHOICE, [&](HWND dialog) {
            checks = Checks(dialog);
            automation::PressButton(dialog, IDCANCEL);
        });
        const FontDescriptor start{"Arial", 10, c.style};
        OpenFontChoiceDialog(nullptr, &start);
        EXPECT_EQ(checks, c.checks) << "style " << c.style;
    }

    std::vector<std::string> steps;
    automation::OnDialogOpen(IDD_FONT_CHOICE, [&](HWND dialog) {
        // Starting at Regular (1), bold replaces it (2) and italic joins bold (6). Regular then
        // clears both (1), and pressing it again clears Regular itself (0): an empty set of boxes
        // doesn't fall back to Regular. Underline goes on (8) and off again (0).
        for (int id : {IDC_FONT_BOLD, IDC_FONT_ITALIC, IDC_FONT_REGULAR, IDC_FONT_REGULAR, IDC_FONT_UNDERLINE,
                       IDC_FONT_UNDERLINE}) {
            automation::PressButton(dialog, id);
            // Boxes and sample are read together after each press, which shows that the sample
            // follows every change and not just the final choice.
            steps.push_back(Checks(dialog) + " " + std::to_string(SampleFont(dialog).style));
        }
        automation::PressButton(dialog, IDCANCEL);
    });
    const FontDescriptor start{"Arial", 10, FONT_STYLE_REGULAR};
    OpenFontChoiceDialog(nullptr, &start);
    const std::vector<std::string> expected = {"-B--- 2", "-BI-- 6", "R---- 1",
                                               "----- 0", "---U- 8", "----- 0"};
    EXPECT_EQ(steps, expected);
}

TEST_F(FontChooser, OnlyASizeFromOneTo32767ClosesTheDialogWithTheChoice) {
    std::vector<std::string> stillOpen;
    automation::OnDialogOpen(IDD_FONT_CHOICE, [&](HWND dialog) {
        // Zero and -3 lie below the range, 40000 lies above it, and the last two are no numbers.
        // One dialog takes them in turn, so a refusal must also leave it usable for the next
        // attempt.
        for (const char* size : {"0", "-3", "40000", "ten", ""}) {
            automation::SetField(dialog, IDC_FONT_SIZE, size);
            automation::PressButton(dialog, IDOK);
            // A size is recorded only if OK left the dialog on the screen; one that closed it
            // would be absent from the list compared below.
            if (IsWindowVisible(dialog))
                stillOpen.push_back(size);
        }
        automation::SetField(dialog, IDC_FONT_SIZE, "12");
        automation::PressButton(dialog, IDC_FONT_BOLD);
        automation::PressButton(dialog, IDOK);
    });
    // Seeds the remembered font with another face, size and style, so that the final checks can
    // pass only if OK stored the new choice.
    tq::SetLastChosenFont(FontDescriptor{"Courier New", 9, 1});
    const FontDescriptor start{"Arial", 10, FONT_STYLE_REGULAR};
    EXPECT_EQ(OpenFontChoiceDialog(nullptr, &start), 1);
    const std::vector<std::string> refused = {"0", "-3", "40000", "ten", ""};
    EXPECT_EQ(stillOpen, refused);
    FontDescriptor chosen{};
    GetLastChosenFont(&chosen);
    EXPECT_STREQ(chosen.face, "Arial");
    EXPECT_EQ(chosen.size, 12);
    // Pressing bold cleared the Regular bit of the starting font, so the style is 2 and not 3.
    EXPECT_EQ(chosen.style, static_cast<DWORD>(FONT_STYLE_BOLD));
}

TEST_F(FontChooser, PickingAFaceAndASizeFromTheListsFillsTheSizeField) {
    std::string edit, face;
    automation::OnDialogOpen(IDD_FONT_CHOICE, [&](HWND dialog) {
        // A start index of -1 searches the list from its top, and the match must be the whole
        // entry, so a longer face name beginning with the same words is not taken.
        const LRESULT courier =
            SendDlgItemMessage(dialog, IDC_FONT_FACES, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>("Courier New"));
        ASSERT_GE(courier, 0);
        SendDlgItemMessage(dialog, IDC_FONT_FACES, LB_SETCURSEL, static_cast<WPARAM>(courier), 0);
        // LB_SETCURSEL moves the selection without notifying the parent. The LBN_SELCHANGE that a
        // user's click would cause is therefore sent by hand, for the faces here and for the sizes
        // below.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FONT_FACES, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FONT_FACES)));
        // Takes whatever size comes first for this face. Its value depends on the font list, so
        // the chosen size is compared with the text of the field and not with a fixed number.
        SendDlgItemMessage(dialog, IDC_FONT_SIZES, LB_SETCURSEL, 0, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FONT_SIZES, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FONT_SIZES)));
        edit = FieldText(dialog, IDC_FONT_SIZE);
        face = SampleFont(dialog).face;
        automation::PressButton(dialog, IDOK);
    });
    // Without a starting font the dialog still opens, and the style it returns is Regular.
    EXPECT_EQ(OpenFontChoiceDialog(nullptr, nullptr), 1);
    FontDescriptor chosen{};
    GetLastChosenFont(&chosen);
    EXPECT_EQ(face, "Courier New");
    EXPECT_STREQ(chosen.face, "Courier New");
    EXPECT_EQ(std::to_string(chosen.size), edit);
    EXPECT_EQ(chosen.style, static_cast<DWORD>(FONT_STYLE_REGULAR));
}

TEST_F(FontChooser, ChooseFontForHandleReplacesTheHandleOnlyForAnotherFont) {
    const FontDescriptor start{"Arial", 10, FONT_STYLE_REGULAR};
    HFONT original = AcquireFont(&start);
    // The extra references keep the original's count above zero after the last call gives one up,
    // so its record can still be looked up and compared with the earlier count.
    AddFontReference(original);
    AddFontReference(original);
    // Looks a font's reference count up in the font table. A font without a record gives -1,
    // written as LONG so that both returns of the lambda have the same type.
    auto references = [](HFONT font) {
        for (const FontRecord& record : *GetFontTable())
            if (record.font == font)
                return record.references;
        return LONG{-1};
    };
    const LONG before = references(original);

    // OK on an unchanged font counts as no change: the result is FALSE, and both the handle and
    // its reference count stay as they were.
    automation::OnDialogOpen(IDD_FONT_CHOICE, [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    HFONT font = original;
    EXPECT_FALSE(ChooseFontForHandle(nullptr, &font, TRUE));
    EXPECT_EQ(font, original);
    EXPECT_EQ(references(original), before);

    // Cancel discards the size typed before it, so 14 never reaches the handle.
    automation::OnDialogOpen(IDD_FONT_CHOICE, [](HWND dialog) {
        automation::SetField(dialog, IDC_FONT_SIZE, "14");
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(ChooseFontForHandle(nullptr, &font, TRUE));
    EXPECT_EQ(font, original);

    // The same edit confirmed by OK swaps the handle. The caller's reference moves with it: the
    // original loses one, and the new font carries exactly one, which the test releases at the
    // end.
    automation::OnDialogOpen(IDD_FONT_CHOICE, [](HWND dialog) {
        automation::SetField(dialog, IDC_FONT_SIZE, "14");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(ChooseFontForHandle(nullptr, &font, TRUE));
    ASSERT_NE(font, original);
    FontDescriptor chosen{};
    DescribeFont(font, &chosen);
    EXPECT_EQ(chosen.size, 14);
    EXPECT_EQ(references(original), before - 1);
    EXPECT_EQ(references(font), 1);
    ReleaseFont(font);
    ReleaseFont(original);
}

// The script font's choice goes through the chooser the library installs.
TEST_F(FontChooser, TheScriptFontsChoiceSetsTheEditFontAndTheSetting) {
    // Starts from an empty setting, so that the cancelled choice can be seen to write nothing.
    WriteAppIniString("ScriptFont", "");
    FontDescriptor shown{};
    // Two levels of dialogs are at work: this handler runs inside the description editor, and the
    // handlers it registers run inside the chooser that ChooseScriptFont opens over it.
    automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND dialog) {
        automation::OnDialogOpen(IDD_FONT_CHOICE,
                                 [](HWND chooser) { automation::PressButton(chooser, IDCANCEL); });
        EXPECT_EQ(ChooseScriptFont(dialog, 0), 0);
        char setting[64] = {};
        GetAppIniString("ScriptFont", setting, sizeof setting, "");
        EXPECT_STREQ(setting, "");

        automation::OnDialogOpen(IDD_FONT_CHOICE, [](HWND chooser) {
            const LRESULT courier =
                SendDlgItemMessage(chooser, IDC_FONT_FACES, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("Courier New"));
            SendDlgItemMessage(chooser, IDC_FONT_FACES, LB_SETCURSEL, static_cast<WPARAM>(courier), 0);
            automation::SetField(chooser, IDC_FONT_SIZE, "12");
            automation::PressButton(chooser, IDC_FONT_ITALIC);
            automation::PressButton(chooser, IDOK);
        });
        ChooseScriptFont(dialog, 0);
        // Read while the editor is still open, because the edit control and its answer to
        // WM_GETFONT are gone after the cancel below.
        DescribeFont(reinterpret_cast<HFONT>(SendDlgItemMessage(dialog, IDC_TEXT_EDIT, WM_GETFONT, 0, 0)),
                     &shown);
        automation::PressButton(dialog, IDCANCEL);
    });
    GlobalTextHandle text = nullptr;
    EXPECT_EQ(EditDescription(nullptr, &text, 0), 0);
    EXPECT_STREQ(shown.face, "Courier New");
    EXPECT_EQ(shown.size, 12);
    char setting[64] = {};
    GetAppIniString("ScriptFont", setting, sizeof setting, "");
    // The setting joins face, size and style letters with commas. The chosen size of 12 is written
    // as 24, and italic as I.
    EXPECT_STREQ(setting, "Courier New,24,I");
}

}  // namespace
}  // namespace tq::test
