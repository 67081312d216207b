// The constants dialog and the constant picker, driven through the grid.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagram/ext_attributes/ext_constants_dialog.h"
#include "resources/extended_attributes_ids.h"
#include "tests/diagram/ext_attribute_dialog_fixture.h"

namespace tq::test {
namespace {

// Grid columns.
constexpr int kName = 0, kType = 1, kValue = 2;

// Drives the dialog from a callback. The steps run while RunConstantsDialog has not yet returned,
// so they must end by closing the dialog with OK or Cancel; its result then tells which it was.
class ConstantsDialogTest : public ExtAttributeDialogFixture {
public:
    int Run(std::function<void(HWND)> steps) {
        // Registered before the dialog is opened, because the call that opens it returns only
        // after the steps have run.
        automation::OnDialogOpen(210, [steps](HWND dialog) { steps(dialog); });
        return RunConstantsDialog(nullptr, set_);
    }
    // Static, so that step lambdas can call it without capturing the fixture.
    static void NewConstant(HWND dialog, const std::string& name, const std::string& type,
                            const std::string& value) {
        Press(dialog, IDC_EXA_NEW);
        // Read after the press, since New makes the added row the current one.
        const LONG row = CurrentRow(dialog);
        TypeIntoCell(dialog, kName, row, name);
        TypeIntoCell(dialog, kType, row, type);
        TypeIntoCell(dialog, kValue, row, value);
    }
};

TEST_F(ConstantsDialogTest, RowsBecomeConstantsOnOk) {
    Constant("Red", "Shade", "255,0,0");
    // Creating the constant may itself mark the model, so the status is cleared to let the last
    // check prove that OK did it.
    Root()->status = 0;
    EXPECT_EQ(Run([](HWND dialog) {
                  EXPECT_EQ(Column(dialog, kName), "Red");
                  NewConstant(dialog, "Blue", "Shade", "0,0,255");
                  Press(dialog, IDOK);
              }),
              1);
    EXPECT_EQ(LiveConstants(), 2);
    const ExtConstant* blue = FindConstant(set_, "Blue", "Shade");
    ASSERT_NE(blue, nullptr);
    EXPECT_STREQ(blue->value, "0,0,255");
    EXPECT_TRUE(IsDiagramModified(Root()));
}

// A piece of the message text that identifies the box, and the button to answer it with.
struct Answer {
    const char* text;
    int button;
};

// One run of the dialog: the set prepared, the user's steps, the boxes answered (each must
// show), the dialog's result and what the set holds afterwards.
struct DialogCase {
    const char* what;
    // May be null, in which case the dialog opens on an empty set.
    std::function<void(ConstantsDialogTest&)> prepare;
    std::function<void(HWND)> steps;
    std::vector<Answer> answers;
    // 1 when the dialog ends with OK, 0 when it is cancelled.
    int result;
    std::function<void(ConstantsDialogTest&)> check;
};

// Runs each case on a freshly cleared set. Several cases press OK more than once: a refused OK
// shows a box and leaves the dialog open with the typed rows, so the steps can correct the row or
// hold Ctrl and try again.
TEST_F(ConstantsDialogTest, UserEditsFollowTheRules) {
    auto stored = [](ConstantsDialogTest& t, const char* name, const char* type, const char* value) {
        ExtConstant* c = t.Constant(name, type, value);
        // State 0 makes the record look loaded, so that deleting it leaves a mark and changing it
        // shows in the state.
        c->state = 0;
        return c;
    };
    auto fillOf = [](ConstantsDialogTest& t) {
        AttributeDefinition* d = FindAttributeDefinition(t.set_, kEntityClass, "Fill");
        // The marker keeps a missing definition apart from one whose default is empty.
        return d != nullptr ? std::string(d->defaultValue) : std::string("<none>");
    };
    auto valueOf = [](ConstantsDialogTest& t) {
        char text[81];
        // Read without translation, so the result shows whether the reference holds the constant's
        // name or its value. An object without a value of its own gives the default.
        GetAttributeValueText(t.set_, text, kEntityClass, "Fill", t.customer_, 0);
        return std::string(text);
    };
    // Start for the cases about references: the constant Red of type Shade, and a definition of
    // the same type whose default names it.
    auto withFill = [stored](ConstantsDialogTest& t) {
        stored(t, "Red", "Shade", "255,0,0");
        t.Definition(kEntityClass, "Fill", "Shade", "Red")->state = 0;
        SetAttributeValueText(t.set_, "Red", kEntityClass, "Fill", t.customer_, 0);
        SetAttributeValueText(t.set_, "x", kEntityClass, "Fill", t.order_, 0);
        FindAttributeDefinition(t.set_, kEntityClass, "Fill");
    };
    const DialogCase cases[] = {
        {"a lone parenthesis is no type",
         nullptr,
         [](HWND d) {
             NewConstant(d, "Red", "(", "1");
             Press(d, IDOK);
             // The unbalanced type was refused, so the window must still be there for Cancel to
             // close.
             EXPECT_TRUE(IsWindow(d));
             Press(d, IDCANCEL);
         },
         {{"parentheses of the type are not balanced", IDOK}, {"cancel all the changes", IDYES}},
         0,
         [](ConstantsDialogTest& t) { EXPECT_EQ(t.set_->constants.count, 0); }},
        {"a user type without parentheses needs no constant",
         nullptr,
         [](HWND d) {
             // A type without parentheses that nobody uses yet is only asked about; Yes lets OK go
             // through.
             NewConstant(d, "Red", "Shade", "1");
             Press(d, IDOK);
         },
         {{"\"Shade\" is not used yet", IDYES}},
         1,
         [](ConstantsDialogTest& t) { EXPECT_NE(FindConstant(t.set_, "Red", "Shade"), nullptr); }},
        {"a bracketed unknown type only with Ctrl",
         nullptr,
         [](HWND d) {
             NewConstant(d, "Red", "(Weird)", "1");
             Press(d, IDOK);
             EXPECT_TRUE(IsWindow(d));
             // With Ctrl down the refusal turns into a question. The key state is not tied to this
             // dialog and the loop does not reset it, so it has to be released here or the later
             // cases would run with Ctrl held.
             automation::SetKeyDown(VK_CONTROL, true);
             Press(d, IDOK);
             automation::SetKeyDown(VK_CONTROL, false);
         },
         {{"must be one of the standard types", IDOK}, {"\"(Weird)\" is not used yet", IDYES}},
         1,
         [](ConstantsDialogTest& t) {
             const ExtConstant* c = FindConstant(t.set_, "Red", "(Weird)");
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->reserved, 1u) << "validated with Ctrl and without Shift";
         }},
        {"same name and type refused, another type accepted",
         [stored](ConstantsDialogTest& t) { stored(t, "Red", "Shade", "255,0,0"); },
         [](HWND d) {
             NewConstant(d, "Red", "Shade", "1");
             Press(d, IDOK);
             EXPECT_TRUE(IsWindow(d));
             // Only name and type together must be unique. Changing the type alone is enough for
             // the second OK, and the existing Red keeps its value.
             TypeIntoCell(d, kType, CurrentRow(d), "(Colour)");
             Press(d, IDOK);
         },
         {{"A constant \"Red\" of type Shade already exists", IDOK}},
         1,
         [](ConstantsDialogTest& t) {
             EXPECT_NE(FindConstant(t.set_, "Red", "(Colour)"), nullptr);
             EXPECT_STREQ(FindConstant(t.set_, "Red", "Shade")->value, "255,0,0");
         }},
        {"a deleted constant's value replaces it in defaults and values",
         withFill,
         [](HWND d) {
             ClickCell(d, kName, RowOf(d, "Red"));
             Press(d, IDC_EXA_DELETE);
             Press(d, IDOK);
         },
         {},
         1,
         [fillOf, valueOf](ConstantsDialogTest& t) {
             // "Red" no longer names anything after the deletion, so the constant's value,
             // 255,0,0, is written where the name stood.
             EXPECT_EQ(fillOf(t), "255,0,0");
             EXPECT_EQ(valueOf(t), "255,0,0");
             EXPECT_EQ(t.LiveConstants(), 0);
             EXPECT_EQ(t.set_->constants.count, 1) << "a stored constant stays as a deletion mark";
         }},
        {"renaming updates the references",
         withFill,
         [](HWND d) {
             TypeIntoCell(d, kName, RowOf(d, "Red"), "Crimson");
             Press(d, IDOK);
         },
         {},
         1,
         [fillOf, valueOf](ConstantsDialogTest& t) {
             EXPECT_EQ(fillOf(t), "Crimson");
             EXPECT_EQ(valueOf(t), "Crimson");
             // Exactly the changed mark: the stored record was renamed in place, not deleted and
             // created anew.
             EXPECT_EQ(FindConstant(t.set_, "Crimson", "Shade")->state, EXT_ATTRIBUTE_CHANGED);
         }},
        {"retyping puts the old value",
         withFill,
         [](HWND d) {
             // Fill still has type Shade, so it could no longer find Red under Hue. The references
             // therefore receive the value 255,0,0 instead of the name.
             TypeIntoCell(d, kType, RowOf(d, "Red"), "Hue");
             Press(d, IDOK);
         },
         {{"\"Hue\" is not used yet", IDYES}},
         1,
         [fillOf, valueOf](ConstantsDialogTest& t) {
             EXPECT_EQ(fillOf(t), "255,0,0");
             EXPECT_EQ(valueOf(t), "255,0,0");
         }},
        {"cancel leaves no new record, also for a row added and deleted",
         withFill,
         [](HWND d) {
             // Blue is still in the grid at Cancel and Green has already been deleted from it;
             // neither may leave a record, so only the stored Red is counted.
             NewConstant(d, "Blue", "Shade", "0,0,255");
             NewConstant(d, "Green", "Shade", "0,255,0");
             ClickCell(d, kName, RowOf(d, "Green"));
             Press(d, IDC_EXA_DELETE);
             Press(d, IDCANCEL);
         },
         {{"cancel all the changes", IDYES}},
         0,
         [](ConstantsDialogTest& t) {
             EXPECT_EQ(t.set_->constants.count, 1);
             EXPECT_EQ(IsDiagramModified(t.set_->model), 0u);
         }},
        {"a reserved constant keeps its name without Ctrl",
         [stored](ConstantsDialogTest& t) { stored(t, "Red", "Shade", "255,0,0")->reserved = 1; },
         [](HWND d) {
             // Red is the only constant, so it is in row 0. The typed name survives the refused
             // OK, and the same edit passes once Ctrl is held, without a second box.
             TypeIntoCell(d, kName, 0, "Crimson");
             Press(d, IDOK);
             EXPECT_TRUE(IsWindow(d));
             automation::SetKeyDown(VK_CONTROL, true);
             Press(d, IDOK);
             automation::SetKeyDown(VK_CONTROL, false);
         },
         {{"The constant \"Red\" is reserved", IDOK}},
         1,
         [](ConstantsDialogTest& t) { EXPECT_NE(FindConstant(t.set_, "Crimson", "Shade"), nullptr); }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        ClearExtendedAttributes(set_);
        Root()->status = 0;
        automation::ClearPrompts();
        if (c.prepare)
            c.prepare(*this);
        // Cleared a second time because preparing the set can mark the model as modified, and the
        // cancel case expects it unmodified.
        Root()->status = 0;
        for (const Answer& a : c.answers)
            automation::AnswerMessageBox(a.text, a.button);
        EXPECT_EQ(Run(c.steps), c.result);
        // An answer still waiting means that an expected box did not show.
        EXPECT_TRUE(automation::PendingAnswers().empty());
        // Drops what a failed case left over, so that it cannot answer a box of the next one.
        automation::ClearAnswers();
        c.check(*this);
    }
}

}  // namespace
}  // namespace tq::test
