// The option dialogs as a user meets them: class sizes checked and restored, fonts and
// colours chosen through the real choosers, the page scale typed or fitted to the drawing.
#include "diagram/diagram_option_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "diagram/graph_editor.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/bitmap_button.h"
#include "foundation/font_table.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/diagram_dialogs_ids.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/diagram/test_object_classes.h"
#include "tests/support/picture_probes.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Drives the option dialogs through scripts: a test registers a script for a dialog's id, opens
// the dialog through its public function, and the script types, picks and presses buttons until
// the dialog closes. Only then does the call return, and the test compares its result with the
// class settings list, the page scale or the program-wide flags. The tests share a fixture that
// changes the registered rectangle and ellipse classes and puts them back afterwards. Answers to
// message boxes and choosers must be queued before the action that raises them, because those
// boxes are modal.
constexpr DWORD kUnregisteredClass = 29;

// The list holds three entries that the tests address by position: 0 is the rectangle, 1 the
// ellipse, 2 a class id without a record. Position 2 covers what happens when there is no size,
// colour or font to show.
class OptionDialogs : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        RegisterBitmapButtonClass(nullptr);
        LoadScreenFontList();
        rectangle = FindSymbolClassRecord(SYMBOL_CLASS_RECTANGLE);
        ellipse = FindSymbolClassRecord(SYMBOL_CLASS_ELLIPSE);
        ASSERT_NE(rectangle, nullptr);
        ASSERT_NE(ellipse, nullptr);
        // Copies, not pointers: the records belong to the class table and outlive the test, so
        // TearDown needs the old contents to write back.
        saved[0] = *rectangle;
        saved[1] = *ellipse;
        // Built-in and default sizes differ, so a result tells which of the two was applied:
        // 1440x720 after Default, 2000x1000 or 3000x1500 after Cancel.
        rectangle->builtInWidth = ellipse->builtInWidth = 1440;
        rectangle->builtInHeight = ellipse->builtInHeight = 720;
        rectangle->defaultWidth = 2000;
        rectangle->defaultHeight = 1000;
        ellipse->defaultWidth = 3000;
        ellipse->defaultHeight = 1500;
        const FontDescriptor arial{"Arial", 10, FONT_STYLE_REGULAR};
        font = AcquireFont(&arial);
        AddFontReference(font);
        FontEntry fonts[1]{};
        // Both registered classes get the same single font, so after Cancel or Default one handle
        // is enough to check either entry.
        SetFontEntry(fonts, 0, IDS_TD_PERSON, font);
        list = CreateClassSettingsList();
        AddClassSettingsEntry(list, SYMBOL_CLASS_RECTANGLE, IDS_TD_ENTITY, fonts, 1);
        AddClassSettingsEntry(list, SYMBOL_CLASS_ELLIPSE, IDS_TD_RELATIONSHIP, fonts, 1);
        // No fonts and a count of 0, which is why the font checks below stop after the first two
        // entries.
        AddClassSettingsEntry(list, kUnregisteredClass, IDS_TD_COLUMN, nullptr, 0);
    }
    void TearDown() override {
        // The entries still hold the font's handle, so the list goes before the font is released.
        FreeClassSettingsList(list);
        ReleaseFont(font);
        *rectangle = saved[0];
        *ellipse = saved[1];
        FreeScreenFontList();
        GraphEditorHost::TearDown();
    }
    ClassSettingsEntry* Entry(int index) {
        return static_cast<ClassSettingsEntry*>(GetArrayElement(list, index));
    }
    // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a real click would cause is
    // sent by hand. Without it the dialog would not learn of the new selection.
    static void PickClass(HWND dialog, int index) {
        SendDlgItemMessage(dialog, IDC_CLS_CLASSES, LB_SETCURSEL, index, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_CLS_CLASSES, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CLS_CLASSES)));
    }
    // Gives both fields as one string, such as "2000x1000". The suffix " off" appears as soon as
    // one of the two fields or their label is disabled, so a half-disabled group cannot pass for
    // an enabled one.
    static std::string SizeFields(HWND dialog) {
        char w[16] = "", h[16] = "";
        GetDlgItemText(dialog, IDC_CLS_WIDTH, w, sizeof w);
        GetDlgItemText(dialog, IDC_CLS_HEIGHT, h, sizeof h);
        const bool on = IsWindowEnabled(GetDlgItem(dialog, IDC_CLS_WIDTH)) &&
                        IsWindowEnabled(GetDlgItem(dialog, IDC_CLS_HEIGHT)) &&
                        IsWindowEnabled(GetDlgItem(dialog, IDC_CLS_SIZE_LABEL));
        return std::string(w) + "x" + h + (on ? "" : " off");
    }
    // Returns the texts of the message boxes shown since the last clearing and empties the record,
    // so a second call in a row finds nothing. Prompts of other kinds are dropped along with them.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const automation::Prompt& p : automation::Prompts())
            if (p.kind == "MessageBox")
                texts.push_back(p.text);
        automation::ClearPrompts();
        return texts;
    }
    // The script has to end the dialog itself with OK or Cancel. The result is then 1 for OK and 0
    // for Cancel.
    INT_PTR RunClassSettings(std::function<void(HWND)> script) {
        automation::OnDialogOpen(IDD_CLASS_SETTINGS, script);
        return OpenClassSettingsDialog(window, list);
    }

    SymbolClassRecord* rectangle = nullptr;
    SymbolClassRecord* ellipse = nullptr;
    // In the order rectangle, ellipse.
    SymbolClassRecord saved[2]{};
    HFONT font = nullptr;
    DynArray* list = nullptr;
};

TEST_F(OptionDialogs, ClassSizesAreCheckedAndCancelOrDefaultPutTheEntriesBack) {
    struct Case {
        const char* what;
        std::function<void(HWND)> script;
        INT_PTR result;
        const char* sizes;  // width x height of each entry, then its modified flag
        // Only the number of boxes is compared, so "*" stands for a box with whatever text.
        std::vector<std::string> boxes;
    } cases[] = {
        {"a class without size shows empty, disabled fields",
         [](HWND dialog) {
             // The first entry is already selected when the dialog opens, without a pick.
             EXPECT_EQ(SizeFields(dialog), "2000x1000");
             PickClass(dialog, 2);
             EXPECT_EQ(SizeFields(dialog), "x off");
             automation::PressButton(dialog, IDOK);
         },
         1,
         "2000x1000 3000x1500 0x0 ---",
         {}},
        {"700 is refused and the dialog stays open; 72000 is taken",
         [](HWND dialog) {
             automation::AnswerNextMessageBox(IDOK);
             automation::SetField(dialog, IDC_CLS_WIDTH, "700");
             // Changing class checks the fields of the class being left. The refused 700 raises
             // the first box and the selection goes back to entry 0.
             PickClass(dialog, 1);
             EXPECT_EQ(SendDlgItemMessage(dialog, IDC_CLS_CLASSES, LB_GETCURSEL, 0, 0), 0);
             // The width is still 700, so OK is refused too. This second box needs an answer of
             // its own and makes the expected count two.
             automation::AnswerNextMessageBox(IDOK);
             automation::PressButton(dialog, IDOK);
             EXPECT_TRUE(IsWindowVisible(dialog));
             automation::SetField(dialog, IDC_CLS_WIDTH, "72000");
             automation::PressButton(dialog, IDOK);
         },
         1,
         "72000x1000 3000x1500 0x0 M--",
         {"*", "*"}},
        {"Cancel restores two changed classes and clears the flags",
         [](HWND dialog) {
             automation::SetField(dialog, IDC_CLS_WIDTH, "4000");
             PickClass(dialog, 1);
             // A COLORREF keeps red in its low byte, so this is pure red.
             automation::AnswerNextColorDialog(0x0000FF);
             automation::PressButton(dialog, IDC_CLS_PEN);
             // The font chooser opens from inside the class dialog, so its script is registered
             // before the button that starts it.
             automation::OnDialogOpen(IDD_FONT_CHOICE, [](HWND chooser) {
                 automation::SetField(chooser, IDC_FONT_SIZE, "14");
                 automation::PressButton(chooser, IDOK);
             });
             automation::PressButton(dialog, IDC_CLS_CHOOSE_FONT);
             PickClass(dialog, 0);
             automation::PressButton(dialog, IDCANCEL);
         },
         0,
         "2000x1000 3000x1500 0x0 ---",
         {}},
        {"Default gives the built-in sizes and marks every entry",
         [](HWND dialog) {
             // Default also marks the entry that has no size: its 0x0 stays while its flag becomes
             // M.
             automation::PressButton(dialog, IDC_CLS_DEFAULT);
             automation::PressButton(dialog, IDOK);
         },
         1,
         "1440x720 1440x720 0x0 MMM",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        automation::ClearPrompts();
        EXPECT_EQ(RunClassSettings(c.script), c.result);
        std::string sizes, flags;
        for (int i = 0; i < 3; ++i) {
            const ClassSettingsEntry* e = Entry(i);
            // The space after each size also separates the flags, giving for example "72000x1000
            // 3000x1500 0x0 M--".
            sizes += std::to_string(e->width) + "x" + std::to_string(e->height) + " ";
            flags += e->modified ? "M" : "-";
        }
        EXPECT_EQ(sizes + flags, c.sizes);
        const std::vector<std::string> boxes = Boxes();
        EXPECT_EQ(boxes.size(), c.boxes.size());
        // Fonts are back to the host's after Cancel and Default alike; Cancel also puts back
        // the colours and clears the flags.
        for (int i = 0; i < 2; ++i) {
            const ClassSettingsEntry* e = Entry(i);
            EXPECT_EQ(static_cast<FontEntry*>(GetArrayElement(e->fonts, 0))->font, font);
            if (c.result == 0) {
                EXPECT_EQ(e->penColour, FindSymbolClassRecord(e->classId)->penColor);
                // The flags are joined with OR, so the result is 0 only when all three are clear.
                EXPECT_EQ(e->penChanged | e->backChanged | e->textChanged, 0u);
            }
        }
        // Each case starts from the saved sizes again.
        CancelClassSettings(list);
        EXPECT_FALSE(AnyClassSettingsModified(list));
    }
}

TEST_F(OptionDialogs, AnUnregisteredClassHasNoSizeAndColoursZero) {
    const ClassSettingsEntry* e = Entry(2);
    // One value other than zero in any of the six fields makes the whole expression differ from 0.
    EXPECT_EQ(e->width | e->height | e->builtInWidth | e->penColour | e->backColour | e->textColour, 0);
    EXPECT_FALSE(AddClassSettingsEntry(list, SYMBOL_CLASS_RECTANGLE, 0, nullptr, 0));
    // The class and name were accepted in SetUp, and so was an entry without fonts, so the missing
    // list is what gets this call refused.
    EXPECT_FALSE(AddClassSettingsEntry(nullptr, SYMBOL_CLASS_RECTANGLE, IDS_TD_ENTITY, nullptr, 0));
}

TEST_F(OptionDialogs, ThePageScaleIsTypedOrFittedToTheDrawing) {
    // The page rectangle is read only after the grid is computed. Width and height are taken as
    // absolute values, so the direction of the axes does not matter.
    ComputePageGrid(view);
    const LONG pw = std::abs(view->pageRect.x2 - view->pageRect.x1);
    const LONG ph = std::abs(view->pageRect.y2 - view->pageRect.y1);
    struct Case {
        const char* what;
        float scaleBefore;
        LogRect drawing;      // one rectangle, in page widths and heights / 100
        const char* percent;  // typed; null: fit
        // 1 means that something changed, not only the scale: the small drawing keeps 1.0 but is
        // moved, so it gives 1. Typing the scale already in force gives 0.
        INT_PTR result;
        float scaleAfter;
        // Set for the fitted cases only; for a typed scale the position is not checked.
        bool centred;
        size_t boxes;
    } cases[] = {
        {"twice as wide as the page fits at 47.5 %", 1.0f, {-100, -10, 100, 10}, nullptr, 1, 0.475f, true, 0},
        {"a small drawing off the page is centred, not enlarged",
         1.0f,
         {100, 100, 120, 110},
         nullptr,
         1,
         1.0f,
         true,
         0},
        {"below 20 % the scale stops at 20 %", 1.0f, {-600, -10, 600, 10}, nullptr, 1, 0.2f, true, 1},
        {"100 at 1.0 changes nothing", 1.0f, {-10, -10, 10, 10}, "100", 0, 1.0f, false, 0},
        {"50 is taken", 1.0f, {-10, -10, 10, 10}, "50", 1, 0.5f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has left its own scale in the view, so the scale is set and the grid
        // computed anew.
        view->pageScale = c.scaleBefore;
        ComputePageGrid(view);
        // Multiplying before dividing keeps the integer precision. -100 to 100 becomes two page
        // widths, where an exact fit would be 50 %; the expected 47.5 % leaves a twentieth of the
        // page free. -600 to 600 is twelve widths, about 8 %, so the scale stops at 20 % and a box
        // says so.
        const LogRect r{c.drawing.x1 * pw / 100, c.drawing.y1 * ph / 100, c.drawing.x2 * pw / 100,
                        c.drawing.y2 * ph / 100};
        SymbolInstance* shape = CreateRectangleSymbol(&r);
        AddGroupChild(document->graph, shape);
        automation::ClearPrompts();
        automation::OnDialogOpen(IDD_PAGE_SCALE, [&](HWND dialog) {
            if (c.percent != nullptr) {
                automation::SetField(dialog, IDC_SCALE_PERCENT, c.percent);
            } else {
                automation::ClickControl(dialog, IDC_SCALE_FIT);
                // With the fit chosen the percentage no longer counts, so the field must be
                // disabled.
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SCALE_PERCENT)));
            }
            automation::PressButton(dialog, IDOK);
        });
        if (c.boxes > 0)
            automation::AnswerNextMessageBox(IDOK);
        EXPECT_EQ(OpenPageScaleDialog(window, document), c.result);
        EXPECT_NEAR(view->pageScale, c.scaleAfter, 0.0005f);
        // Fitting moves the symbol itself, so its bounds are read again after the dialog has
        // closed.
        LogRect bounds{};
        GetSymbolBounds(shape, &bounds);
        POINT centre{};
        GetLogRectCentre(&centre, &bounds);
        if (c.centred) {
            // The centre belongs at the origin; two units allow for integer rounding.
            EXPECT_NEAR(centre.x, 0, 2);
            EXPECT_NEAR(centre.y, 0, 2);
        }
        EXPECT_EQ(Boxes().size(), c.boxes);
        // Taken out of the graph before it is deleted, so that the graph keeps no pointer to it
        // and the next fit measures one rectangle only.
        RemoveGroupChild(document->graph, shape);
        DeleteSymbol(shape);
    }
}

TEST_F(OptionDialogs, ValuesOutsideTheirRangeKeepThePageScaleOpen) {
    std::vector<std::string> refused;
    automation::OnDialogOpen(IDD_PAGE_SCALE, [&](HWND dialog) {
        // One value just under the 20 % limit, one too large and one that is no number.
        for (const char* typed : {"19", "501", "abc"}) {
            automation::AnswerNextMessageBox(IDOK);
            automation::SetField(dialog, IDC_SCALE_PERCENT, typed);
            automation::PressButton(dialog, IDOK);
            // A value counts as refused only if the dialog is still there after OK. An accepted
            // one would be absent from the list, and the comparison would name it.
            if (IsWindowVisible(dialog))
                refused.push_back(typed);
        }
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(OpenPageScaleDialog(window, document), 0);
    const std::vector<std::string> expected = {"19", "501", "abc"};
    EXPECT_EQ(refused, expected);
    // An exact comparison is right here: after three refusals and Cancel, nothing may have written
    // the scale.
    EXPECT_EQ(view->pageScale, 1.0f);
}

TEST_F(OptionDialogs, TheScopeDialogAnswersWhichSymbolsTakeTheColours) {
    struct Case {
        int button;  // 0: Cancel
        // "None" confirmed with OK and Cancel both give 0, so the caller cannot tell them apart
        // and leaves the symbols alone in either case.
        INT_PTR result;
    } cases[] = {{IDC_SCOPE_ALL, 100}, {IDC_SCOPE_SELECTED, 101}, {IDC_SCOPE_NONE, 0}, {0, 0}};
    for (const Case& c : cases) {
        automation::OnDialogOpen(IDD_COLOUR_SCOPE, [&](HWND dialog) {
            if (c.button == 0) {
                automation::PressButton(dialog, IDCANCEL);
                return;
            }
            automation::ClickControl(dialog, c.button);
            automation::PressButton(dialog, IDOK);
        });
        EXPECT_EQ(AskColourChangeScope(window), c.result) << c.button;
    }
}

TEST_F(OptionDialogs, DisplayOptionsSetWysiwygAtOnceAndCancelUndoesTheClassSettings) {
    // Starts from off, so that the click in the dialog shows as a change to 1.
    SetWysiwygFlag(0);
    // The setting is program-wide, so its value is kept here and put back near the end of the
    // test.
    const int confirm = GetConfirmDelete();
    automation::OnDialogOpen(IDD_DISPLAY_OPTIONS, [&](HWND dialog) {
        automation::ClickControl(dialog, IDC_OPT_WYSIWYG);
        EXPECT_EQ(GetWysiwygFlag(), 1);
        automation::OnDialogOpen(IDD_CLASS_SETTINGS, [](HWND settings) {
            automation::SetField(settings, IDC_CLS_WIDTH, "5000");
            automation::PressButton(settings, IDOK);
        });
        automation::PressButton(dialog, IDC_OPT_CLASS_SETTINGS);
        // OK in the inner dialog writes to the shared list at once, while the outer dialog is
        // still open. Cancel in the outer one then has to bring back 2000.
        EXPECT_EQ(Entry(0)->width, 5000);
        automation::ClickControl(dialog, IDC_OPT_CONFIRM_DELETE);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(OpenDisplayOptions(window, document, list), 0);
    EXPECT_EQ(GetWysiwygFlag(), 1);  // the last click stays; only OK writes it
    EXPECT_EQ(Entry(0)->width, 2000);
    EXPECT_EQ(GetConfirmDelete(), confirm);

    automation::OnDialogOpen(IDD_DISPLAY_OPTIONS, [&](HWND dialog) {
        automation::ClickControl(dialog, IDC_OPT_SCREEN_FONTS);
        automation::ClickControl(dialog, IDC_OPT_CONFIRM_DELETE);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(OpenDisplayOptions(window, document, list), 1);
    EXPECT_EQ(GetWysiwygFlag(), 0);
    // One click inverts the check box, so the expected value depends on the setting the test
    // found.
    EXPECT_EQ(GetConfirmDelete(), confirm ? 0 : 1);
    SetConfirmDelete(confirm);
    // Without a document or a list the call returns 0; no script is registered for these two.
    EXPECT_EQ(OpenDisplayOptions(window, nullptr, list), 0);
    EXPECT_EQ(OpenDisplayOptions(window, document, nullptr), 0);
}

// Pictures of the four dialogs, to be looked at; every control with a caption shows it,
// the class dialog's lists are filled and its samples show the first class's colours.
TEST_F(OptionDialogs, EachDialogDrawsItsControls) {
    using Probe = std::function<void(HWND, const WindowPicture&)>;
    // Builds a script that saves the dialog's picture, checks its controls, runs the extra probe
    // if there is one and cancels. Name and probe are captured by value because the script runs
    // after this lambda has returned.
    auto picture = [](const char* name, Probe more = {}) {
        return [name, more](HWND dialog) {
            // Paints the dialog and its children at once; otherwise pending paint messages could
            // leave controls missing from the picture.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath(name)));
            const WindowPicture shown(dialog);
            // Comparing with an empty list rather than a count makes a failure name the controls
            // that were not drawn.
            EXPECT_EQ(shown.Undrawn(dialog), std::vector<std::string>{}) << name;
            if (more) {
                more(dialog, shown);
            }
            automation::PressButton(dialog, IDCANCEL);
        };
    };
    automation::OnDialogOpen(IDD_DISPLAY_OPTIONS, picture("display_options_dialog.png"));
    OpenDisplayOptions(window, document, list);
    // A copy of the entry, taken before the dialog opens, so the samples are compared with the
    // colours it started from.
    const ClassSettingsEntry first = *Entry(0);
    automation::OnDialogOpen(
        IDD_CLASS_SETTINGS,
        picture("class_settings_dialog.png", [&first](HWND dialog, const WindowPicture& shown) {
            for (int id : {IDC_CLS_CLASSES, IDC_CLS_FONTS}) {
                EXPECT_GT(shown.Ink(GetDlgItem(dialog, id), 3), 0) << "list " << id;
            }
            const std::pair<int, COLORREF> samples[] = {{IDC_CLS_PEN_SAMPLE, first.penColour},
                                                        {IDC_CLS_BACK_SAMPLE, first.backColour},
                                                        {IDC_CLS_TEXT_SAMPLE, first.textColour}};
            for (const auto& [id, colour] : samples) {
                const RECT inside = WindowPicture::Inside(GetDlgItem(dialog, id), 3);
                // The count must equal the area, so a single pixel of another colour inside the
                // sample fails the check.
                EXPECT_EQ(shown.Count(inside, colour),
                          (inside.right - inside.left) * (inside.bottom - inside.top))
                    << "sample " << id;
            }
        }));
    OpenClassSettingsDialog(window, list);
    automation::OnDialogOpen(IDD_PAGE_SCALE,
                             picture("page_scale_dialog.png", [](HWND dialog, const WindowPicture& shown) {
                                 // Ink in the field shows that the dialog opens with a percentage
                                 // already filled in.
                                 EXPECT_GT(shown.Ink(GetDlgItem(dialog, IDC_SCALE_PERCENT), 3), 0);
                             }));
    OpenPageScaleDialog(window, document);
    automation::OnDialogOpen(IDD_COLOUR_SCOPE, picture("colour_scope_dialog.png"));
    AskColourChangeScope(window);
}

}  // namespace
}  // namespace tq::test
