// The definitions, values and attached-objects dialogs, and the value choosers, driven as a
// user drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagram/exa_files.h"
#include "diagram/ext_attributes/ext_constants_dialog.h"
#include "diagram/ext_attributes/ext_definitions_dialog.h"
#include "diagram/ext_attributes/ext_values_dialog.h"
#include "foundation/dialogs/dialog_controls.h"
#include "foundation/list_controls.h"
#include "foundation/records/record_lists.h"
#include "resources/extended_attributes_ids.h"
#include "tests/diagram/ext_attribute_dialog_fixture.h"

namespace tq::test {
namespace {

// Grid columns of the definitions dialog.
constexpr int kName = 0, kType = 1;
// Class ids under which SetUp registers the Column and Domain types. A definition of the one is
// expected to follow a rename or deletion of its namesake in the other.
constexpr DWORD kColumns = 35, kDomains = 41;

// The text a message box is recognised by and the button that answers it.
struct Answer {
    const char* text;
    int button;
};

// Runs each dialog from start to end inside one call. The Run functions are modal, so a test hands
// its steps over as a callback, which is registered first and called once the dialog is open. The
// steps must end with a button that closes the dialog, or the call does not return. The tests
// expect 1 after an accepted OK and 0 after Cancel.
class ExtAttributeDialogsTest : public ExtAttributeDialogFixture {
public:
    void SetUp() override {
        ExtAttributeDialogFixture::SetUp();
        AddObjectType(set_, kColumns, "Column", 0, 0);
        AddObjectType(set_, kDomains, "Domain", 0, 0);
    }
    // A filter of 0 leaves the class combo box free to change; a class id fixes the dialog to that
    // class.
    int Definitions(DWORD filter, std::function<void(HWND)> steps) {
        automation::OnDialogOpen(IDD_EXA_DEFINITIONS, [steps](HWND dialog) { steps(dialog); });
        return RunAttributeDefinitionsDialog(nullptr, set_, filter);
    }
    // A null object leaves the choice to the object combo box, while a given one fixes it. The
    // filter works as in Definitions.
    int Values(DWORD filter, ModelObjectHead* object, std::function<void(HWND)> steps) {
        automation::OnDialogOpen(IDD_EXA_VALUES, [steps](HWND dialog) { steps(dialog); });
        return RunAttributeValuesDialog(nullptr, set_, filter, object);
    }
    static void NewDefinition(HWND dialog, const std::string& name, const std::string& type) {
        Press(dialog, IDC_EXA_NEW);
        // Asks the grid where the new row is instead of assuming a place. The index is used for
        // both cells, so typing the name must not move the row.
        const LONG row = CurrentRow(dialog);
        TypeIntoCell(dialog, kName, row, name);
        TypeIntoCell(dialog, kType, row, type);
    }
    // A choice in a combo box, as the user's click makes it.
    static void Choose(HWND dialog, int comboId, int index) {
        SendDlgItemMessage(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL changes the selection without notifying the parent, so the notification a
        // real click would cause is sent by hand. Without it the dialog would go on working with
        // the previous choice.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, comboId)));
        automation::PumpMessages();
    }
    AttributeDefinition* Stored(DWORD classId, const char* name, const char* type, const char* def) {
        AttributeDefinition* d = Definition(classId, name, type, def);
        // State 0 stands for a definition already saved, so a later EXT_ATTRIBUTE_CHANGED can only
        // come from the dialog under test.
        d->state = 0;
        return d;
    }
    std::string Value(GraphicObject* object, const char* name = "Owner") {
        // Room for 80 characters and the terminator. An object without a stored value yields the
        // default of the definition, so a result such as "nobody" does not prove that a value
        // exists.
        char text[81];
        GetAttributeValueText(set_, text, kEntityClass, name, object, 0);
        return text;
    }
    // Call it before running the dialog: the boxes come up inside the modal call, when the test
    // itself can no longer act.
    void Expect(const std::vector<Answer>& answers) {
        for (const Answer& a : answers)
            automation::AnswerMessageBox(a.text, a.button);
    }
    void ExpectAllAnswered() {
        // An answer still pending means that an expected box did not appear. Clearing afterwards
        // keeps it from answering a box of a later dialog in the same test.
        EXPECT_TRUE(automation::PendingAnswers().empty());
        automation::ClearAnswers();
    }
};

TEST_F(ExtAttributeDialogsTest, DefinitionNamesAreUniqueWithinAClassWhateverTheirCase) {
    Stored(kEntityClass, "Owner", "(Text)", "");
    // The first box refuses OK because "OWNER" and the stored "Owner" differ in case alone; the
    // second confirms the Cancel that follows.
    Expect({{"An extended attribute \"OWNER\" already exists", IDOK}, {"cancel all the changes", IDYES}});
    EXPECT_EQ(Definitions(kEntityClass,
                          [](HWND d) {
                              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 102))) << "a class filter fixes it";
                              NewDefinition(d, "OWNER", "(Text)");
                              Press(d, IDOK);
                              // The refused OK must leave the dialog open; the steps then need
                              // Cancel to get out of the modal call.
                              EXPECT_TRUE(IsWindow(d));
                              Press(d, IDCANCEL);
                          }),
              0);
    EXPECT_EQ(set_->definitions.count, 1) << "Cancel leaves no new definition";
    ExpectAllAnswered();
    // The same name under another class is no duplicate, so here OK goes through and no box is
    // expected.
    EXPECT_EQ(Definitions(kRelationshipClass,
                          [](HWND d) {
                              NewDefinition(d, "OWNER", "(Text)");
                              Press(d, IDOK);
                          }),
              1);
    EXPECT_NE(FindAttributeDefinition(set_, kRelationshipClass, "OWNER"), nullptr);
}

TEST_F(ExtAttributeDialogsTest, SwitchingTheClassAppliesFirstAndAFailingRowKeepsIt) {
    Expect({{"Name must be entered", IDOK}, {"cancel all the changes", IDYES}});
    EXPECT_EQ(Definitions(0,
                          [](HWND d) {
                              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 102)));
                              EXPECT_EQ(ComboGetCurSel(d, 102), 0);
                              NewDefinition(d, "Author", "(Text)");
                              // Moves from the model class at index 0 to the entity class at index
                              // 1. This applies the row just typed, which is why "Author" is later
                              // found although the dialog ends with Cancel.
                              Choose(d, 102, 1);
                              EXPECT_EQ(Rows(d), 0) << "the entity class has none";
                              Press(d, IDC_EXA_NEW);
                              // Fills in the type but no name, which makes the row invalid. The
                              // next switch tries to apply it, brings up "Name must be entered"
                              // and puts the combo box back from 2 to 1.
                              TypeIntoCell(d, kType, CurrentRow(d), "(Integer)");
                              Choose(d, 102, 2);
                              EXPECT_EQ(ComboGetCurSel(d, 102), 1)
                                  << "the row without a name keeps the class";
                              Press(d, IDCANCEL);
                          }),
              0);
    ExpectAllAnswered();
    AttributeDefinition* author = FindAttributeDefinition(set_, kModelClass, "Author");
    ASSERT_NE(author, nullptr) << "applied when the class was switched";
    EXPECT_STREQ(author->type, "(Text)");
    // Just "Author" remains: Cancel dropped the nameless row but did not take back what the class
    // switch had applied.
    EXPECT_EQ(set_->definitions.count, 1);
}

TEST_F(ExtAttributeDialogsTest, ColumnAndDomainDefinitionsAreRenamedAndDeletedTogether) {
    Stored(kColumns, "Len", "(Integer)", "10");
    Stored(kDomains, "Len", "(Integer)", "10");
    // Has no namesake among the columns, so it shows that deletion reaches the matching domain
    // definition and not the whole class.
    Stored(kDomains, "Other", "(Text)", "");
    EXPECT_EQ(Definitions(kColumns,
                          [](HWND d) {
                              TypeIntoCell(d, kName, RowOf(d, "Len"), "Length");
                              Press(d, IDOK);
                          }),
              1);
    AttributeDefinition* twin = FindAttributeDefinition(set_, kDomains, "Length");
    ASSERT_NE(twin, nullptr);
    // Stored set the state to 0 and the test edited the column alone, so this mark shows that the
    // rename was carried over to the domain as a change to be saved.
    EXPECT_EQ(twin->state, EXT_ATTRIBUTE_CHANGED);
    EXPECT_TRUE(IsDiagramModified(Root()));

    EXPECT_EQ(Definitions(kColumns,
                          [](HWND d) {
                              // Delete works on the current row, so the row is clicked first. It
                              // is looked up under the new name, left by the first run of the
                              // dialog.
                              ClickCell(d, kName, RowOf(d, "Length"));
                              Press(d, IDC_EXA_DELETE);
                              Press(d, IDOK);
                          }),
              1);
    EXPECT_EQ(FindAttributeDefinition(set_, kColumns, "Length"), nullptr);
    EXPECT_EQ(FindAttributeDefinition(set_, kDomains, "Length"), nullptr);
    EXPECT_NE(FindAttributeDefinition(set_, kDomains, "Other"), nullptr);
}

TEST_F(ExtAttributeDialogsTest, CancelDropsDefinitionsAddedAndAlsoThoseAddedAndDeleted) {
    // Clears the modified mark that building the model may have left, so that the check at the end
    // speaks for the dialog alone.
    Root()->status = 0;
    Expect({{"cancel all the changes", IDYES}});
    EXPECT_EQ(Definitions(kEntityClass,
                          [](HWND d) {
                              NewDefinition(d, "One", "(Text)");
                              NewDefinition(d, "Two", "(Text)");
                              // "One" is deleted before it was ever applied, "Two" is still in the
                              // grid when Cancel comes. Both must be gone: the first must not
                              // survive as a deletion mark, the second not as a new definition.
                              ClickCell(d, kName, RowOf(d, "One"));
                              Press(d, IDC_EXA_DELETE);
                              Press(d, IDCANCEL);
                          }),
              0);
    ExpectAllAnswered();
    EXPECT_EQ(set_->definitions.count, 0);
    EXPECT_FALSE(IsDiagramModified(Root()));
}

TEST_F(ExtAttributeDialogsTest, AReservedDefinitionKeepsItsTypeWithoutCtrl) {
    // Stored hands back the definition it made, so the mark is set on the record before the dialog
    // reads it.
    Stored(kEntityClass, "Owner", "(Text)", "")->reserved = 1;
    Expect({{"is reserved: its type cannot be changed", IDOK}, {"cancel all the changes", IDYES}});
    EXPECT_EQ(Definitions(kEntityClass,
                          [](HWND d) {
                              // The type is typed into row 0, the sole definition of the class.
                              // The grid takes the text; the refusal comes when OK tries to apply
                              // it.
                              TypeIntoCell(d, kType, 0, "(Integer)");
                              Press(d, IDOK);
                              EXPECT_TRUE(IsWindow(d));
                              Press(d, IDCANCEL);
                          }),
              0);
    ExpectAllAnswered();
    EXPECT_STREQ(FindAttributeDefinition(set_, kEntityClass, "Owner")->type, "(Text)");
}

TEST_F(ExtAttributeDialogsTest, ValuesEqualToTheDefaultAreNeverStored) {
    Stored(kEntityClass, "Owner", "(Text)", "nobody");
    Stored(kEntityClass, "Size", "(Integer)", "0");
    // Cleared here so that the first run can prove that OK without an edit leaves the model
    // unmodified.
    Root()->status = 0;
    // An object without values: every row shows the default, OK keeps nothing.
    EXPECT_EQ(Values(kEntityClass, customer_,
                     [](HWND d) {
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 102)));
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 103))) << "a fixed object";
                         // There is a row for each of the two definitions although the customer
                         // has no value for either.
                         EXPECT_EQ(Rows(d), 2);
                         Press(d, IDOK);
                     }),
              1);
    // Checks for the record itself: reading the value as text would give "nobody" whether or not
    // one had been stored.
    EXPECT_EQ(FindAttributeValueOfObject(FindAttributeDefinition(set_, kEntityClass, "Owner"), customer_),
              nullptr);
    EXPECT_FALSE(IsDiagramModified(Root()));

    // A value typed is stored; typed back to the default it goes again.
    EXPECT_EQ(Values(kEntityClass, customer_,
                     [](HWND d) {
                         // The click makes the row current; field 111, set next, edits the value
                         // of that row.
                         ClickCell(d, kName, RowOf(d, "Owner"));
                         automation::SetField(d, 111, "Ann");
                         Press(d, IDOK);
                     }),
              1);
    EXPECT_EQ(Value(customer_), "Ann");
    EXPECT_TRUE(IsDiagramModified(Root()));
    AttributeValue* ann =
        FindAttributeValueOfObject(FindAttributeDefinition(set_, kEntityClass, "Owner"), customer_);
    ASSERT_NE(ann, nullptr);
    // The state decides what becomes of the value when it is dropped. With state 0 it is expected
    // to stay in the list as a deletion mark, and that is also why the pointer can still be read
    // after the second run.
    ann->state = 0;  // as if saved
    EXPECT_EQ(Values(kEntityClass, customer_,
                     [](HWND d) {
                         ClickCell(d, kName, RowOf(d, "Owner"));
                         // This button puts the default back into the current row, here "nobody"
                         // in place of "Ann".
                         Press(d, 113);
                         Press(d, IDOK);
                     }),
              1);
    EXPECT_EQ(Value(customer_), "nobody");
    EXPECT_EQ(ann->state, EXT_ATTRIBUTE_DELETED) << "a stored value stays as a deletion mark";
}

TEST_F(ExtAttributeDialogsTest, AClassOfTheModelOffersTheModelAlone) {
    Stored(kModelClass, "Author", "(Text)", "");
    // Named before the dialog opens, since the object combo box is expected to show this name as
    // its single entry.
    std::strcpy(Root()->name, "Sales");
    EXPECT_EQ(Values(kModelClass, nullptr,
                     [](HWND d) {
                         EXPECT_EQ(SendDlgItemMessage(d, 103, CB_GETCOUNT, 0, 0), 1);
                         char text[64];
                         ComboGetSelText(d, 103, text, 63);
                         EXPECT_STREQ(text, "Sales");
                         ClickCell(d, kName, 0);
                         automation::SetField(d, 111, "Ann");
                         Press(d, IDOK);
                     }),
              1);
    char text[81];
    // The value belongs to the root object itself, the one object that the model class offers.
    GetAttributeValueText(set_, text, kModelClass, "Author", Root(), 0);
    EXPECT_STREQ(text, "Ann");
}

TEST_F(ExtAttributeDialogsTest, ChangingTheObjectAppliesTheEditsOfThePreviousOne) {
    Stored(kEntityClass, "Owner", "(Text)", "nobody");
    EXPECT_EQ(Values(0, nullptr,
                     [](HWND d) {
                         Choose(d, 102, 1);
                         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 103)));
                         // The first object is chosen as soon as the class is, so the edit below
                         // goes to Customer without a choice of its own.
                         EXPECT_EQ(ComboGetCurSel(d, 103), 0);
                         ClickCell(d, kName, 0);
                         automation::SetField(d, 111, "Ann");
                         // Going to the second object applies "Ann" to Customer. The Cancel
                         // further down brings up no question and does not undo it.
                         Choose(d, 103, 1);
                         EXPECT_EQ(Shown(d, 0, 0), "Owner");
                         Press(d, IDCANCEL);
                     }),
              0);
    // Objects are sorted by name: Customer first.
    EXPECT_EQ(Value(customer_), "Ann");
    EXPECT_EQ(Value(order_), "nobody");
    // One value record, that of Customer; Order reads as "nobody" from the default and has none of
    // its own.
    EXPECT_EQ(FindAttributeDefinition(set_, kEntityClass, "Owner")->values.count, 1);
}

// After the definitions dialog (button 116) every object type can be chosen again, the
// first one included.
TEST_F(ExtAttributeDialogsTest, EveryTypeCanBeChosenAfterTheDefinitionsDialog) {
    Stored(kEntityClass, "Owner", "(Text)", "nobody");
    EXPECT_EQ(Values(0, nullptr,
                     [](HWND d) {
                         // A reference, not a copy, so each later read sees the type the dialog
                         // holds at that moment.
                         const ExtendedAttributeDialogState& s = tq::ExtAttributeDialogState();
                         Choose(d, 102, 0);
                         const DWORD first = s.currentObjectType;
                         Choose(d, 102, 1);
                         const DWORD second = s.currentObjectType;
                         ASSERT_NE(first, second);
                         // Registered from inside the values dialog, because pressing 116 opens
                         // the definitions dialog modally and comes back only when that has
                         // closed.
                         automation::OnDialogOpen(IDD_EXA_DEFINITIONS, [](HWND defs) { Press(defs, IDOK); });
                         Press(d, 116);
                         // The held type and the combo box are checked as a pair: if they parted
                         // after the nested dialog, choosing the first entry could look like no
                         // change and be ignored.
                         EXPECT_EQ(s.currentObjectType, second);
                         EXPECT_EQ(ComboGetCurSel(d, 102), 1);
                         Choose(d, 102, 0);
                         EXPECT_EQ(s.currentObjectType, first) << "the first type is chosen";
                         Press(d, IDCANCEL);
                     }),
              0);
}

TEST_F(ExtAttributeDialogsTest, AttachedObjectsListsLiveObjectsOnly) {
    AttributeDefinition* owner = Stored(kEntityClass, "Owner", "(Text)", "nobody");
    SetAttributeValueText(set_, "Ann", kEntityClass, "Owner", customer_, 0);
    SetAttributeValueText(set_, "Bob", kEntityClass, "Owner", order_, 0);
    // Both objects get a value first and one is then marked deleted, so its value still exists and
    // the list has to leave it out by the state of the object.
    MarkObjectDeleted(order_);
    std::vector<std::string> rows;
    // Capturing the vector by reference works because the handler runs within the modal call,
    // while the vector is still in scope.
    automation::OnDialogOpen(IDD_EXA_ATTACHED_OBJECTS, [&rows](HWND d) {
        const RecordTable* table = tq::GetListControlTable(d, 105);
        for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
            char object[64];
            char value[81];
            FormatRecordCell(GetTableRow(table, i), 1, object, 63);
            FormatRecordCell(GetTableRow(table, i), 2, value, 80);
            rows.push_back(std::string(object) + "=" + value);
        }
        Press(d, 107);  // by code
        // Fetched again after the switch to codes, so that the check does not depend on the
        // earlier pointer still being valid.
        table = tq::GetListControlTable(d, 105);
        char object[64];
        FormatRecordCell(GetTableRow(table, 0), 1, object, 63);
        rows.push_back(object);
        Press(d, IDOK);
    });
    EXPECT_EQ(RunAttachedObjectsDialog(nullptr, set_, owner), 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"Customer=Ann", "CUST"}));
    // A null definition gives 0. No steps are registered for this call, so it is expected to
    // return without opening the dialog.
    EXPECT_EQ(RunAttachedObjectsDialog(nullptr, set_, nullptr), 0);
}

TEST_F(ExtAttributeDialogsTest, ChoosersSetValuesAndTranslateToConstantNames) {
    Stored(kEntityClass, "Fill", "(Colour)", "");
    Stored(kEntityClass, "Doc", "(File)", "");
    std::string chosen;
    // Runs the values dialog once for one attribute: selects its row, queues the answer for the
    // chooser, presses the chooser button 114 and returns the text then in the field. The answer
    // must be queued before the press, as the chooser opens inside it.
    auto choose = [this](const char* name, std::function<void()> answer, bool shift) {
        std::string got;
        Values(kEntityClass, customer_, [&](HWND d) {
            ClickCell(d, kName, RowOf(d, name));
            answer();
            // Shift is down just for the press, so the OK that follows is not affected by it.
            automation::SetKeyDown(VK_SHIFT, shift);
            Press(d, 114);
            automation::SetKeyDown(VK_SHIFT, false);
            char text[81];
            // The value stands in one of two controls, and the enabled one is the one in use for
            // the current row.
            GetDlgItemText(d, IsWindowEnabled(GetDlgItem(d, 111)) ? 111 : 112, text, sizeof text);
            got = text;
            Press(d, IDOK);
        });
        // With Shift held no chooser opens and the queued colour is left over. Without this call
        // the next chooser would take RGB(9, 9, 9) as its answer.
        automation::ClearCommonDialogAnswers();
        return got;
    };
    chosen = choose(
        "Fill", [] { automation::AnswerNextColorDialog(RGB(0, 0, 128)); }, false);
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ(Value(customer_, "Fill"), chosen);
    // Gives the constant the very text the colour chooser produced, so that choosing the same
    // colour again can be translated to "Navy".
    Constant("Navy", "(Colour)", chosen.c_str());
    // The stored value is now a constant's value: leaving the row offers the constant once;
    // the second time the row already holds the constant's name.
    Expect({{"is the value of a constant", IDNO}});
    EXPECT_EQ(choose(
                  "Fill", [] { automation::AnswerNextColorDialog(RGB(0, 0, 128)); }, false),
              "Navy")
        << "translate puts the constant's name";
    EXPECT_EQ(choose(
                  "Fill", [] { automation::AnswerNextColorDialog(RGB(9, 9, 9)); }, true),
              "Navy")
        << "Shift: no chooser";
    const std::string path = MakeScratchDir() + "/doc.txt";
    WriteFile(path, "x");
    // The field is read with room for 80 characters, so a longer scratch path is compared by its
    // first 80.
    EXPECT_EQ(choose(
                  "Doc", [path] { automation::AnswerNextFileDialog(path); }, false),
              path.substr(0, 80));
}

TEST_F(ExtAttributeDialogsTest, ObjectsAreShownByNameOrCodeAndLinksWithTheirFirstEnd) {
    const AttributeObjectType* links = FindObjectType(set_, kRelationshipClass);
    const AttributeObjectType* entities = FindObjectType(set_, kEntityClass);
    // Has a code but no name, to show that display by name falls back to the code.
    GraphicObject* nameless = Named(CreateModelObject(Root(), kEntityClass), "", "AAA");
    struct Case {
        int byName;
        const AttributeObjectType* type;
        const GraphicObject* object;
        const char* shown;
    };
    const Case cases[] = {
        {1, links, places_, "Customer.Places"}, {0, links, places_, "CUST.PLC"},
        {1, entities, places_, "Places"},       {1, entities, nameless, "AAA"},
        {0, entities, customer_, "CUST"},
    };
    // The form follows the type passed in, not the object: places_ gives "Customer.Places" as a
    // link but plain "Places" when formatted with the entity type.
    for (const Case& c : cases) {
        SetExaDispNameOption(c.byName);
        char text[64];
        FormatAttributeObjectName(text, c.type, c.object);
        EXPECT_STREQ(text, c.shown);
    }
    // Sorted by what is shown: by code, "AAA" comes first; by name, the nameless one sorts by its code too.
    PointerList* list = CreatePointerList(4, 4);
    // Added in the reverse of the expected order, so a sort that did nothing would fail the
    // checks.
    for (GraphicObject* o : {order_, customer_, nameless})
        AppendPointer(list, o);
    SetExaDispNameOption(0);
    SortObjectsByDisplayName(list, entities);
    EXPECT_EQ(GetPointerAt(list, 0), nameless);
    EXPECT_EQ(GetPointerAt(list, 1), customer_);
    SetExaDispNameOption(1);
    SortObjectsByDisplayName(list, entities);
    // By name the keys are "AAA", taken from the code, then "Customer", then the name of the
    // order, so the nameless object stays first.
    EXPECT_EQ(GetPointerAt(list, 0), nameless);
    EXPECT_EQ(GetPointerAt(list, 1), customer_);
    EXPECT_EQ(GetPointerAt(list, 2), order_);
    DestroyArray(list);
}

// The font chooser starts from the value read for the type, and the type takes its part of
// the font chosen.
TEST_F(ExtAttributeDialogsTest, FontChoosersReadAndWriteTheirPartOfTheFont) {
    // Static so that the chooser below can write to it without capturing anything. It holds the
    // font offered in the latest run.
    static FontDescriptor offered;
    tq::SetExaFontChooser([](HWND, const FontDescriptor* font) -> INT_PTR {
        offered = *font;
        FontDescriptor chosen{};
        std::strcpy(chosen.face, "Courier New");
        chosen.size = 10;
        // The parser is given a writable buffer; the temporary string lives until the end of this
        // statement, which is long enough for the call.
        chosen.style = ParseFontStyleLetters(std::string("B").data());
        // The result is passed on through the last chosen font, and the return value 1 reports
        // that the user accepted it.
        SetLastChosenFont(chosen);
        return 1;
    });
    struct Case {
        const char* type;
        const char* before;
        const char* offeredFace;
        LONG offeredSize;
        const char* after;
    };
    char letters[16] = "";
    // Formats the parsed style back into letters, so the expected text follows the program's own
    // spelling instead of assuming it is "B".
    FormatFontStyleLetters(letters, ParseFontStyleLetters(std::string("B").data()));
    const std::string description = std::string("Courier New,10,") + letters;
    // Each type reads its own part and takes defaults for the rest: "Verdana" is offered at size
    // 8, "14pt" as Arial at 14. Of the chosen Courier New, 10, bold, the name type then keeps
    // "Courier New" and the size type "10".
    const Case cases[] = {
        {"(Font)", "Times,12", nullptr, 12, description.c_str()},
        {"(Font name)", "Verdana", "Verdana", 8, "Courier New"},
        {"(Font size)", "14pt", "Arial", 14, "10"},
        {"(Font style)", "", "Arial", 8, letters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Empties the set so that each case can define "Face" anew with its own type and find it
        // in row 0.
        ClearExtendedAttributes(set_);
        Stored(kEntityClass, "Face", c.type, c.before);
        std::string got;
        const int wysiwyg = GetWysiwygFlag();
        Values(kEntityClass, customer_, [&got](HWND d) {
            ClickCell(d, kName, 0);
            Press(d, 114);
            char text[81];
            GetDlgItemText(d, 111, text, sizeof text);
            got = text;
            Press(d, IDOK);
        });
        if (c.offeredFace != nullptr) {
            EXPECT_STREQ(offered.face, c.offeredFace);
        } else {
            // A face the system lacks is read as the font table's choice for it.
            char face[36];
            LONG size = 0;
            DWORD style = 0;
            // Works out the expected face with the program's own parser, since what replaces
            // "Times" depends on the fonts installed.
            ParseFontDescriptor(face, &size, &style, c.before, 0);
            EXPECT_STREQ(offered.face, face);
        }
        EXPECT_EQ(offered.size, c.offeredSize);
        EXPECT_EQ(got, c.after);
        EXPECT_EQ(GetWysiwygFlag(), wysiwyg) << "restored after the chooser";
    }
}

TEST_F(ExtAttributeDialogsTest, ThePickerPutsTheNameOfAConstantOfTheType) {
    Stored(kEntityClass, "Fill", "Shade", "");
    Constant("Red", "Shade", "255,0,0");
    Constant("Blue", "Shade", "0,0,255");
    // Has the same value as "Red" but another type, so it would show up if the picker went by
    // value alone.
    Constant("Other", "Size", "255,0,0");
    std::vector<std::string> listed;
    auto pick = [&](HWND d) {
        const RecordTable* table = tq::GetListControlTable(d, 102);
        // Cleared on each run: after the second one an empty list proves that the picker did open,
        // as otherwise "Blue" and "Red" would still be there.
        listed.clear();
        for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
            char name[31];
            FormatRecordCell(GetTableRow(table, i), 1, name, 30);
            listed.push_back(name);
        }
        Press(d, IDOK);
    };
    Values(kEntityClass, customer_, [&](HWND d) {
        ClickCell(d, kName, 0);
        const int field = IsWindowEnabled(GetDlgItem(d, 111)) ? 111 : 112;
        automation::OnDialogOpen(IDD_EXA_PICK_CONSTANT, pick);
        // Called directly from within the values dialog, which supplies the field to fill. The
        // last argument 0 lists all constants of the type, 1 just those with the field's present
        // value. OK without a selection takes the first row, "Blue".
        EXPECT_EQ(PickConstantForField(d, 109, field, set_, 0), 1);
        EXPECT_EQ(listed, (std::vector<std::string>{"Blue", "Red"})) << "sorted by name, of the type only";
        char text[81];
        GetDlgItemText(d, field, text, sizeof text);
        EXPECT_STREQ(text, "Blue");
        // Filtered by a value no constant has: nothing to pick, the field unchanged.
        SetDlgItemText(d, field, "1,2,3");
        automation::OnDialogOpen(IDD_EXA_PICK_CONSTANT, pick);
        EXPECT_EQ(PickConstantForField(d, 109, field, set_, 1), 0);
        EXPECT_TRUE(listed.empty());
        GetDlgItemText(d, field, text, sizeof text);
        EXPECT_STREQ(text, "1,2,3");
        Press(d, IDCANCEL);
    });
    automation::ClearAnswers();
}

TEST_F(ExtAttributeDialogsTest, TheDefaultFileIsCheckedKeptPerPrefixAndLoadedOnRequest) {
    const std::string dir = MakeScratchDir();
    const std::string good = dir + "/default.exa";
    // A separate set serves just to write a definition file with one constant. It is freed before
    // the dialog runs, so finding "Red" in set_ later proves that it came from the file.
    ExtendedAttributeSet* source = CreateExtendedAttributeSet();
    ExtConstant* red = CreateConstant(source);
    std::strcpy(red->name, "Red");
    std::strcpy(red->type, "Shade");
    ASSERT_EQ(tq::WriteDefinitionFile(nullptr, source, good.c_str()), 1);
    FreeExtendedAttributeSet(source);
    const std::string bad = dir + "/other.txt";
    WriteFile(bad, "no tables here\r\n");

    auto run = [this](const std::string& path, bool use, std::function<void(HWND)> more = nullptr) {
        // Captures by copy, so the handler holds its own path, check box state and extra steps.
        automation::OnDialogOpen(IDD_EXA_DEFAULT_FILE, [=](HWND d) {
            automation::SetField(d, 101, path);
            CheckDlgButton(d, 103, use ? BST_CHECKED : BST_UNCHECKED);
            if (more)
                more(d);
            Press(d, IDOK);
        });
        return RunDefinitionFileDialog(nullptr, set_);
    };
    Expect({{"holds no extended attribute definitions", IDOK}});
    automation::OnDialogOpen(IDD_EXA_DEFAULT_FILE, [&](HWND d) {
        automation::SetField(d, 101, bad);
        // OK checks the file before accepting it: the box appears, the dialog stays open, and
        // Cancel then makes the call return 0.
        Press(d, IDOK);
        EXPECT_TRUE(IsWindow(d)) << "a file without constants is refused";
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(RunDefinitionFileDialog(nullptr, set_), 0);
    ExpectAllAnswered();

    Root()->status = 0;
    // Two boxes in turn: the offer to load the file at once, answered with Yes, and the report
    // that it was loaded.
    Expect({{"load the default extended attributes file now", IDYES}, {"have been loaded", IDOK}});
    EXPECT_EQ(run(good, true), 1);
    ExpectAllAnswered();
    EXPECT_NE(FindConstant(set_, "Red", "Shade"), nullptr);
    EXPECT_TRUE(IsDiagramModified(Root()));
    // Accepting also stores the path and the use flag, under the prefix "CDM"; the flag for "PDM"
    // has to stay 0.
    EXPECT_STREQ(GetExaDefFileOption("CDM"), good.c_str());
    EXPECT_EQ(GetExaUseDefFileOption("CDM"), 1);
    EXPECT_EQ(GetExaUseDefFileOption("PDM"), 0) << "kept per prefix";

    // An empty path turns the use off whatever the box shows.
    EXPECT_EQ(run("", true), 0);
    EXPECT_EQ(GetExaUseDefFileOption("CDM"), 0);
    EXPECT_STREQ(GetExaDefFileOption("CDM"), "");
}

}  // namespace
}  // namespace tq::test
