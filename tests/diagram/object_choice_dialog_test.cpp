// Select Objects of several classes as a user meets it: objects cross between the lists by
// buttons, links keep their ends with them, and only OK hands back a list.
#include "diagram/object_choice_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/bitmap_button.h"
#include "platform/user/window_dc.h"
#include "resources/diagram_dialogs_ids.h"
#include "tests/diagram/object_list_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Builds a root model with four entities, a person, an object of a class without a name, and two
// links. The entities are created out of alphabetical order so that a sorted list can be told from
// one in creation order.
class ObjectChoice : public ObjectListFixture {
protected:
    void SetUp() override {
        ObjectListFixture::SetUp();
        // Must come before a dialog opens: Windows cannot create a dialog whose template names an
        // unregistered window class.
        RegisterBitmapButtonClass(nullptr);
        for (const char* code : {"DELTA", "ALPHA", "CHARLIE", "BRAVO"})
            Make(kEntityClass, code, code);
        Make(kPersonClass, "Ann", "ANN");
        Make(kNamelessClass, "Thing", "THING");
        // Links: AB joins ALPHA and BRAVO, BC joins BRAVO and CHARLIE.
        CreateLinkObject(Root(), kRelationshipClass, Object("ALPHA"), Object("BRAVO"));
        // Last() finds the link just created, so the code has to be set before the next object is
        // added.
        SetObjectCode(Last(), "AB");
        CreateLinkObject(Root(), kRelationshipClass, Object("BRAVO"), Object("CHARLIE"));
        SetObjectCode(Last(), "BC");
        // Copied only after all objects and links exist, because objects made later would be
        // missing from the pool that Run offers to the dialog.
        source = CopyLiveObjectList(&Root()->objects);
    }
    void TearDown() override {
        DestroyArray(source);
        ObjectListFixture::TearDown();
    }
    // Newest object of the root model. It relies on new objects being appended, and on the list
    // not being empty.
    GraphicObject* Last() {
        return static_cast<GraphicObject*>(GetPointerAt(&Root()->objects, Root()->objects.count - 1));
    }
    // Returns the first object with this code, or null when there is none. The fixture gives each
    // object its own code, so the first match is the only one.
    GraphicObject* Object(const char* code) {
        for (LONG i = 0; i < Root()->objects.count; ++i) {
            auto* object = static_cast<GraphicObject*>(GetPointerAt(&Root()->objects, i));
            if (std::string(object->code) == code)
                return object;
        }
        return nullptr;
    }
    // The caller owns the list and must destroy it. A misspelt code would put a null pointer into
    // it, since the result of Object is not checked.
    PointerList* ListOf(std::initializer_list<const char*> codes) {
        PointerList* list = CreatePointerList(4, 4);
        for (const char* code : codes)
            AppendPointer(list, Object(code));
        return list;
    }
    static std::string Codes(const PointerList* list) {
        if (list == nullptr)
            return "<none>";
        std::string out;
        for (LONG i = 0; i < list->count; ++i)
            out +=
                std::string(out.empty() ? "" : " ") + static_cast<ObjectHeader*>(GetPointerAt(list, i))->code;
        return out;
    }
    // A list's rows as their cells show them, "class:object" for the chosen list.
    static std::string Shown(HWND dialog, int listId) {
        const RecordTable* table = tq::GetListControlTable(dialog, listId);
        std::string out;
        for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
            char text[64] = "";
            std::string row;
            // The column count decides the form of a row: the available list has one column and
            // gives "ALPHA", the chosen list has two and gives "Entity:CHARLIE". A control without
            // a table gives an empty string.
            for (int c = 0; c < CountTableColumns(table); ++c) {
                FormatTableCell(table, i, c, text, 63);
                row += (c > 0 ? ":" : "") + std::string(text);
            }
            out += (out.empty() ? "" : " ") + row;
        }
        return out;
    }
    static std::string Lists(HWND dialog) {
        return "[" + Shown(dialog, IDC_CHOICE_AVAILABLE) + "] [" + Shown(dialog, IDC_CHOICE_SELECTED) + "]";
    }
    // Replaces the selection: index -1 with FALSE clears all rows first, then the given rows are
    // selected. LB_SETSEL does not notify the parent, so the selection message a user's click
    // would cause is sent by hand at the end.
    static void Pick(HWND dialog, int listId, std::initializer_list<int> items) {
        SendDlgItemMessage(dialog, listId, LB_SETSEL, FALSE, -1);
        for (int i : items)
            SendDlgItemMessage(dialog, listId, LB_SETSEL, TRUE, i);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, listId)));
    }
    // CB_SETCURSEL does not notify the parent either, so the change is sent explicitly. item is
    // the position in the combo box, which need not equal the position in the array of classes.
    static void ChooseClass(HWND dialog, int item) {
        SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_SETCURSEL, item, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_CHOICE_CLASS, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CHOICE_CLASS)));
    }
    // Registers the script first, because OpenSelectObjectsDialog does not return until the dialog
    // ends. The script must therefore finish with a press that closes it. objects goes in as the
    // initial choice and comes back as the result.
    INT_PTR Run(PointerList** objects, std::vector<DWORD> classes, bool group, bool links,
                std::function<void(HWND)> script, PointerList* excluded = nullptr) {
        automation::OnDialogOpen(IDD_SELECT_CLASS_OBJECTS, script);
        return OpenSelectObjectsDialog(nullptr, objects, 0, static_cast<int>(classes.size()), classes.data(),
                                       group, links, source, excluded);
    }

    PointerList* source = nullptr;
};

// DELTA is in both given and excluded, so the dialog opens with CHARLIE alone. Adding BRAVO
// appends it, giving CHARLIE BRAVO, and moving row 0 down turns that into BRAVO CHARLIE, the order
// OK returns.
TEST_F(ObjectChoice, ExcludedObjectsAreNeitherShownNorReturnedAndOkGivesTheListInOrder) {
    PointerList* given = ListOf({"CHARLIE", "DELTA"});
    PointerList* excluded = ListOf({"DELTA"});
    PointerList* objects = given;
    std::vector<std::string> steps;
    const INT_PTR result = Run(
        &objects, {kEntityClass}, false, false,
        [&](HWND dialog) {
            steps.push_back(Lists(dialog));
            Pick(dialog, IDC_CHOICE_AVAILABLE, {1});
            automation::PressButton(dialog, IDC_CHOICE_ADD);
            Pick(dialog, IDC_CHOICE_SELECTED, {0});
            automation::PressButton(dialog, IDC_CHOICE_DOWN);
            steps.push_back(Lists(dialog));
            // Repaints the dialog and its children at once, so the saved picture shows the lists
            // after the move.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(gdi::SaveWindowPng(dialog, PngPath("select_class_objects_dialog.png")));
            automation::PressButton(dialog, IDOK);
        },
        excluded);
    EXPECT_EQ(result, 1);
    const std::vector<std::string> expected = {"[ALPHA BRAVO] [Entity:CHARLIE]",
                                               "[ALPHA] [Entity:BRAVO Entity:CHARLIE]"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Codes(objects), "BRAVO CHARLIE");
    // OK hands back a new list and leaves the caller's alone, so both have to be destroyed.
    EXPECT_NE(objects, given);
    EXPECT_EQ(Codes(given), "CHARLIE DELTA");  // the caller's list as it was
    DestroyArray(objects);
    DestroyArray(given);
    DestroyArray(excluded);
}

// Adding AB brings in ALPHA and BRAVO. Removing ALPHA takes AB away but leaves BRAVO. Adding
// CHARLIE then brings in BC, because both of its ends are now chosen.
TEST_F(ObjectChoice, LinksBringTheirEndsAndLeaveWithThem) {
    PointerList* objects = nullptr;
    std::vector<std::string> steps;
    Run(&objects, {kEntityClass, kRelationshipClass}, false, true, [&](HWND dialog) {
        ChooseClass(dialog, 1);
        Pick(dialog, IDC_CHOICE_AVAILABLE, {0});  // AB
        automation::PressButton(dialog, IDC_CHOICE_ADD);
        steps.push_back(Lists(dialog));
        Pick(dialog, IDC_CHOICE_SELECTED, {0});  // ALPHA: AB loses an end
        automation::PressButton(dialog, IDC_CHOICE_REMOVE);
        steps.push_back(Lists(dialog));
        ChooseClass(dialog, 0);
        // BRAVO is already chosen, so the available entities are ALPHA, CHARLIE and DELTA, and
        // CHARLIE is row 1.
        Pick(dialog, IDC_CHOICE_AVAILABLE, {1});  // CHARLIE, joined to BRAVO by BC
        automation::PressButton(dialog, IDC_CHOICE_ADD);
        steps.push_back(Lists(dialog));
        automation::PressButton(dialog, IDOK);
    });
    const std::vector<std::string> expected = {
        "[BC] [Entity:ALPHA Entity:BRAVO Relationship:AB]",
        "[AB BC] [Entity:BRAVO]",
        "[ALPHA DELTA] [Entity:BRAVO Entity:CHARLIE Relationship:BC]",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Codes(objects), "BRAVO CHARLIE BC");
    DestroyArray(objects);
}

// Three outcomes are told apart. Cancel returns 0 and sets the pointer to null, OK on an empty
// choice returns 1 with a null pointer, and a call with nothing to offer returns 0 without
// touching the pointer. A caller needs the return value to tell Cancel from an empty choice.
TEST_F(ObjectChoice, CancelGivesNoListAndAnEmptyChoiceGivesNoneAfterOk) {
    PointerList* given = ListOf({"ALPHA"});
    PointerList* objects = given;
    EXPECT_EQ(Run(&objects, {kEntityClass}, false, false,
                  [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); }),
              0);
    // The caller's list still exists after this; given is now the only pointer through which it
    // can be destroyed.
    EXPECT_EQ(objects, nullptr);
    objects = given;
    EXPECT_EQ(Run(&objects, {kEntityClass}, false, false,
                  [](HWND dialog) {
                      automation::PressButton(dialog, IDC_CHOICE_REMOVE_ALL);
                      automation::PressButton(dialog, IDOK);
                  }),
              1);
    EXPECT_EQ(objects, nullptr);
    EXPECT_EQ(Codes(given), "ALPHA");
    // Nothing to offer: nothing shown, the pointer untouched.
    objects = given;
    // No classes are offered here, and in the second call there is a class but no source list. No
    // script is registered, since no dialog is to open.
    EXPECT_EQ(OpenSelectObjectsDialog(nullptr, &objects, 0, 0, nullptr, FALSE, FALSE, source, nullptr), 0);
    const DWORD entity = kEntityClass;
    EXPECT_EQ(OpenSelectObjectsDialog(nullptr, &objects, 0, 1, &entity, FALSE, FALSE, nullptr, nullptr), 0);
    EXPECT_EQ(objects, given);
    DestroyArray(given);
}

TEST_F(ObjectChoice, OneClassDisablesTheComboAndGroupingHidesUpAndDown) {
    // In the first case ANN stays in the chosen list although only entities are offered, and the
    // given order is kept. In the second, grouping sorts by the order of the classes array and
    // then by code: Person comes first, then ALPHA before DELTA.
    struct Case {
        std::vector<DWORD> classes;
        bool group;
        const char* shown;
    } cases[] = {
        {{kEntityClass}, false, "combo off, up/down shown: [Entity:DELTA Person:ANN Entity:ALPHA]"},
        {{kPersonClass, kEntityClass},
         true,
         "combo on, up/down hidden: [Person:ANN Entity:ALPHA Entity:DELTA]"},
    };
    for (const Case& c : cases) {
        PointerList* given = ListOf({"DELTA", "ANN", "ALPHA"});
        PointerList* objects = given;
        std::string shown;
        Run(&objects, c.classes, c.group, false, [&](HWND dialog) {
            shown = std::string(IsWindowEnabled(GetDlgItem(dialog, IDC_CHOICE_CLASS)) ? "combo on"
                                                                                      : "combo off") +
                    (IsWindowVisible(GetDlgItem(dialog, IDC_CHOICE_UP)) ? ", up/down shown: ["
                                                                        : ", up/down hidden: [") +
                    Shown(dialog, IDC_CHOICE_SELECTED) + "]";
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(shown, c.shown);
        DestroyArray(given);
    }
}

// ANN leaves the chosen list but does not appear among the entities shown at that moment. ALPHA
// does, and takes its sorted place in front of BRAVO.
TEST_F(ObjectChoice, ARemovedObjectGoesBackOnlyToTheListOfItsClass) {
    PointerList* given = ListOf({"ALPHA", "ANN"});
    PointerList* objects = given;
    std::vector<std::string> steps;
    Run(&objects, {kEntityClass, kPersonClass}, false, false, [&](HWND dialog) {
        // Without grouping the chosen rows keep the order of given, so ANN is row 1.
        Pick(dialog, IDC_CHOICE_SELECTED, {1});  // ANN, while entities are shown
        automation::PressButton(dialog, IDC_CHOICE_REMOVE);
        steps.push_back(Lists(dialog));
        Pick(dialog, IDC_CHOICE_SELECTED, {0});  // ALPHA
        automation::PressButton(dialog, IDC_CHOICE_REMOVE);
        steps.push_back(Lists(dialog));
        automation::PressButton(dialog, IDCANCEL);
    });
    const std::vector<std::string> expected = {"[BRAVO CHARLIE DELTA] [Entity:ALPHA]",
                                               "[ALPHA BRAVO CHARLIE DELTA] []"};
    EXPECT_EQ(steps, expected);
    DestroyArray(given);
}

// A class without a name offers no item; the items after it still name their own class.
TEST_F(ObjectChoice, AnUnnamedClassBetweenTwoNamedOnesShiftsNoChoice) {
    PointerList* objects = nullptr;
    std::vector<std::string> steps;
    Run(&objects, {kEntityClass, kNamelessClass, kPersonClass}, false, false, [&](HWND dialog) {
        steps.push_back(std::to_string(SendDlgItemMessage(dialog, IDC_CHOICE_CLASS, CB_GETCOUNT, 0, 0)));
        // Three classes give two items, so item 1 is Person even though the second entry of the
        // array is the nameless class.
        ChooseClass(dialog, 1);
        steps.push_back(Lists(dialog));
        // Takes in only the class being shown: the result is ANN, without any entity.
        automation::PressButton(dialog, IDC_CHOICE_ADD_ALL);
        automation::PressButton(dialog, IDOK);
    });
    const std::vector<std::string> expected = {"2", "[ANN] []"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Codes(objects), "ANN");
    DestroyArray(objects);
}

}  // namespace
}  // namespace tq::test
