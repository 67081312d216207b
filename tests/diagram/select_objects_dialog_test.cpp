// Select Objects run as a user meets it: objects move between Available and Selected by
// buttons and double clicks, and OK or Cancel decide which list the caller gets back.
#include "diagram/select_objects_dialog.h"

#include <gtest/gtest.h>

#include "resources/diagram_ids.h"
#include "tests/diagram/object_list_fixture.h"

namespace tq::test {
namespace {

// The objects are made out of alphabetical order, so the sorted lists that the tests expect have
// to come from the dialog.
class SelectObjectsDialog : public ObjectListFixture {
protected:
    void SetUp() override {
        ObjectListFixture::SetUp();
        for (const char* code : {"DELTA", "ALPHA", "CHARLIE", "BRAVO"})
            objects.push_back(Make(kEntityClass, code, code));
    }
    GraphicObject* Object(const char* code) {
        return FindDiagramObjectByCode(Root(), kEntityClass, nullptr, code);
    }
    // Whoever holds the list has to destroy it: RunSelectObjectsDialog disposes of the given list
    // when the user presses OK, and otherwise hands it back to the caller.
    PointerList* ListOf(std::initializer_list<const char*> codes) {
        PointerList* list = CreatePointerList(4, 4);
        for (const char* code : codes)
            AppendPointer(list, Object(code));
        return list;
    }
    // The two lists and the four buttons that can be pressed: "+" enabled, "-" not.
    static std::string State(HWND dialog) {
        std::string buttons;
        // The signs stand in the order add, add all, remove, remove all, so "-+-+" means that only
        // the two "all" buttons can be pressed.
        for (int id : {IDC_ADD_OBJECTS, IDC_ADD_ALL_OBJECTS, IDC_REMOVE_OBJECTS, IDC_REMOVE_ALL_OBJECTS})
            buttons += IsWindowEnabled(GetDlgItem(dialog, id)) ? "+" : "-";
        return "[" + Items(dialog, IDC_AVAILABLE_OBJECTS) + "] [" + Items(dialog, IDC_SELECTED_OBJECTS) +
               "] " + buttons;
    }
    // Clicks the middle of the row, worked out from the item height: with rows of 16 pixels, index
    // 1 is clicked at y = 24. This holds only while the list is not scrolled. Messages are pumped
    // so that the dialog has reacted before its state is read.
    static void ClickItem(HWND dialog, int listId, int index) {
        HWND list = GetDlgItem(dialog, listId);
        const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        automation::Click(list, 10, height * index + height / 2);
        automation::PumpMessages();
    }
    static void DoubleClickItem(HWND dialog, int listId, int index) {
        HWND list = GetDlgItem(dialog, listId);
        const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        automation::DoubleClick(list, 10, height * index + height / 2);
        automation::PumpMessages();
    }

    std::vector<GraphicObject*> objects;
};

TEST_F(SelectObjectsDialog, ButtonsAndDoubleClicksMoveObjectsAndOkReturnsTheChosenInListOrder) {
    std::vector<std::string> steps;
    std::string caption;
    // The callback has to be set before the dialog is run, since it plays the user while
    // RunSelectObjectsDialog is still waiting for an answer.
    automation::OnDialogOpen(IDD_SELECT_OBJECTS, [&](HWND dialog) {
        caption = Caption(dialog);
        steps.push_back(State(dialog));
        // Index 1 is CHARLIE. Selecting it moves nothing; it only enables the add button, which
        // goes grey again once the object has moved.
        ClickItem(dialog, IDC_AVAILABLE_OBJECTS, 1);
        steps.push_back(State(dialog));
        automation::PressButton(dialog, IDC_ADD_OBJECTS);
        steps.push_back(State(dialog));
        // The first item on the right is BRAVO, which was in the given list. The double click
        // sends it back to Available, into its alphabetical place.
        DoubleClickItem(dialog, IDC_SELECTED_OBJECTS, 0);
        steps.push_back(State(dialog));
        automation::PressButton(dialog, IDC_ADD_ALL_OBJECTS);
        steps.push_back(State(dialog));
        // LB_SETSEL does not notify the parent when a program sends it, so the LBN_SELCHANGE that
        // a real click would cause is sent by hand below. Without it the dialog would not learn
        // that the remove button has to be enabled.
        for (int i : {0, 2})
            SendDlgItemMessage(dialog, IDC_SELECTED_OBJECTS, LB_SETSEL, TRUE, i);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_SELECTED_OBJECTS, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SELECTED_OBJECTS)));
        steps.push_back(State(dialog));
        automation::PressButton(dialog, IDC_REMOVE_OBJECTS);
        steps.push_back(State(dialog));
        // Available holds ALPHA and CHARLIE at this point, so index 1 moves CHARLIE.
        DoubleClickItem(dialog, IDC_AVAILABLE_OBJECTS, 1);
        steps.push_back(State(dialog));
        automation::PressButton(dialog, IDOK);
    });
    PointerList* given = ListOf({"BRAVO"});
    PointerList* chosen = RunSelectObjectsDialog(nullptr, Root(), kEntityClass, given);
    EXPECT_EQ(caption, " List of Entities ");
    const std::vector<std::string> expected = {
        "[ALPHA CHARLIE DELTA] [BRAVO] -+-+",  "[ALPHA CHARLIE DELTA] [BRAVO] ++-+",
        "[ALPHA DELTA] [BRAVO CHARLIE] -+-+",  "[ALPHA BRAVO DELTA] [CHARLIE] -+-+",
        "[] [ALPHA BRAVO CHARLIE DELTA] ---+", "[] [ALPHA BRAVO CHARLIE DELTA] --++",
        "[ALPHA CHARLIE] [BRAVO DELTA] -+-+",  "[ALPHA] [BRAVO CHARLIE DELTA] -+-+",
    };
    EXPECT_EQ(steps, expected);
    // CHARLIE was moved last but comes back in the middle: the result follows the order of the
    // list and not the order of the moves.
    EXPECT_EQ(Names(chosen), "BRAVO CHARLIE DELTA");
    DestroyArray(chosen);  // the given list went at OK
}

TEST_F(SelectObjectsDialog, AnEmptyChoiceGivesNoListAndCancelGivesTheListBack) {
    automation::OnDialogOpen(IDD_SELECT_OBJECTS, [](HWND dialog) {
        automation::PressButton(dialog, IDC_REMOVE_ALL_OBJECTS);
        automation::PressButton(dialog, IDOK);
    });
    // The list is made in the call and not kept, because OK disposes of it. An empty choice comes
    // back as null and not as an empty list.
    EXPECT_EQ(RunSelectObjectsDialog(nullptr, Root(), kEntityClass, ListOf({"ALPHA", "DELTA"})), nullptr);

    PointerList* given = ListOf({"CHARLIE"});
    automation::OnDialogOpen(IDD_SELECT_OBJECTS, [](HWND dialog) {
        automation::PressButton(dialog, IDC_ADD_ALL_OBJECTS);
        automation::PressButton(dialog, IDCANCEL);
    });
    // Cancel returns the very same pointer with its contents untouched, although every object had
    // been moved to Selected in the dialog.
    EXPECT_EQ(RunSelectObjectsDialog(nullptr, Root(), kEntityClass, given), given);
    EXPECT_EQ(Names(given), "CHARLIE");

    // Nothing to choose from: nothing shown, the list comes back.
    EXPECT_EQ(RunSelectObjectsDialog(nullptr, nullptr, kEntityClass, given), given);
    // Class 0 is turned down like the null model above. The caller still owns the list after both
    // calls and destroys it itself.
    EXPECT_EQ(RunSelectObjectsDialog(nullptr, Root(), 0, given), given);
    DestroyArray(given);

    // With no list given, every object starts as Available.
    std::string state;
    automation::OnDialogOpen(IDD_SELECT_OBJECTS, [&](HWND dialog) {
        state = State(dialog);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(RunSelectObjectsDialog(nullptr, Root(), kEntityClass, nullptr), nullptr);
    EXPECT_EQ(state, "[ALPHA BRAVO CHARLIE DELTA] [] -+--");
}

// The sub-model holds one entity, so only CHARLIE is offered out of four. Properties cannot be
// members of it, so they are taken from the root, where PRICE, made with the extra true, is left
// out.
TEST_F(SelectObjectsDialog, ASubModelOffersItsMembersOrTheRootsWhenTheClassCannotEnterIt) {
    AddObjectToSubModel(Sub(), Object("CHARLIE"));
    Make(kPropertyClass, "Weight", "WEIGHT");
    Make(kPropertyClass, "Price", "PRICE", true);
    // The field offered is the dialog's state as it opens and chosen is what Names makes of the
    // result. The two can differ for one object: the list shows WEIGHT where Names gives Weight.
    const struct {
        DWORD classId;
        const char* offered;
        const char* chosen;
    } cases[] = {
        {kEntityClass, "[CHARLIE] [] -+--", "CHARLIE"},
        {kPropertyClass, "[WEIGHT] [] -+--", "Weight"},
    };
    for (const auto& c : cases) {
        std::string state;
        automation::OnDialogOpen(IDD_SELECT_OBJECTS, [&](HWND dialog) {
            state = State(dialog);
            automation::PressButton(dialog, IDC_ADD_ALL_OBJECTS);
            automation::PressButton(dialog, IDOK);
        });
        PointerList* chosen = RunSelectObjectsDialog(nullptr, Sub(), c.classId, nullptr);
        EXPECT_EQ(state, c.offered);
        EXPECT_EQ(Names(chosen), c.chosen);
        DestroyArray(chosen);
    }
}

}  // namespace
}  // namespace tq::test
