// The List of Objects dialogs run as a user meets them, answered through automation: what
// they list, how they sort, and what OK, a double click and Cancel hand back.
#include "diagram/object_list_dialogs.h"

#include <gtest/gtest.h>

#include "foundation/dialogs/dialog_params.h"
#include "resources/diagram_ids.h"
#include "tests/diagram/object_list_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class ObjectListDialogs : public ObjectListFixture {
protected:
    // What the dialog showed when it opened.
    struct Shown {
        // The rows use the "number:name:code" form of Rows.
        std::string caption, rows;
        bool byName = false, byCode = false;
        // It stays -1 until a dialog has been read, so a dialog that never opened cannot pass for
        // one with its first row selected.
        int selected = -1;
    };
    // Sets the answer before the dialog is run, because the run call returns only once the dialog
    // has closed. Everything is read before the button is pressed, as the press ends the dialog.
    // The callback keeps the pointer, so the Shown object must outlive the run.
    void Expect(int templateId, Shown* shown, int button) {
        automation::OnDialogOpen(templateId, [shown, button](HWND dialog) {
            shown->caption = Caption(dialog);
            shown->rows = Rows(dialog, IDC_OBJECT_LIST);
            shown->byName = IsDlgButtonChecked(dialog, IDC_SORT_BY_NAME) == BST_CHECKED;
            shown->byCode = IsDlgButtonChecked(dialog, IDC_SORT_BY_CODE) == BST_CHECKED;
            shown->selected = ListBoxGetCurSel(dialog, IDC_OBJECT_LIST);
            automation::PressButton(dialog, button);
        });
    }
};

TEST_F(ObjectListDialogs, ListsTheLiveObjectsOfTheClassOutsideTheExclusionList) {
    // The codes sort opposite to the names: Client comes before Order by name, but A_ORD before
    // Z_CLI by code. The row order therefore tells which key was used.
    GraphicObject* order = Make(kEntityClass, "Order", "A_ORD");
    Make(kEntityClass, "Article", "ART", true);
    GraphicObject* line = Make(kEntityClass, "Line", "LIN");
    GraphicObject* client = Make(kEntityClass, "Client", "Z_CLI");
    Make(kPropertyClass, "Weight", "WEIGHT");
    PointerList* excluded = CreatePointerList(2, 2);
    AppendPointer(excluded, line);

    Shown shown;
    Expect(IDD_OBJECT_LIST, &shown, IDOK);
    // Five objects exist, but Article is deleted, Line is excluded and Weight has another class,
    // so two rows remain. Without a given list the model's own objects are taken.
    EXPECT_EQ(RunClassObjectListDialog(nullptr, Root(), kEntityClass, 0, 0, nullptr, excluded), 1);
    EXPECT_EQ(shown.caption, " List of Entities ");
    EXPECT_EQ(shown.rows, "1:Client:Z_CLI 2:Order:A_ORD");
    EXPECT_TRUE(shown.byName);
    EXPECT_FALSE(shown.byCode);
    EXPECT_EQ(shown.selected, 0);
    // OK with nothing else touched hands back the first row, here Client. A single choice comes
    // back through the dialog parameter and leaves the selected list null.
    EXPECT_EQ(GetDialogParam(), reinterpret_cast<LONG_PTR>(client));
    EXPECT_EQ(GetSelectedObjectList(), nullptr);

    // A given list replaces the model's objects; its deleted objects still stay out.
    PointerList* given = CreatePointerList(2, 2);
    AppendPointer(given, order);
    AppendPointer(given, Make(kEntityClass, "Gone", "GONE", true));
    Expect(IDD_OBJECT_LIST, &shown, IDOK);
    EXPECT_EQ(
        RunClassObjectListDialog(nullptr, Root(), kEntityClass, IDS_LIST_OF_SUBMODELS, 0, given, nullptr), 1);
    // A string id replaces the caption built from the class; the 0 passed earlier gave the class
    // caption.
    EXPECT_EQ(shown.caption, "List of Sub-Models");
    EXPECT_EQ(shown.rows, "1:Order:A_ORD");
    EXPECT_EQ(GetDialogParam(), reinterpret_cast<LONG_PTR>(order));
    // Both lists still belong to the test after the dialogs have used them.
    DestroyArray(given);
    DestroyArray(excluded);
}

TEST_F(ObjectListDialogs, CodeResortsTheListAndIsRememberedForTheNextOne) {
    Make(kEntityClass, "Order", "A_ORD");
    Make(kEntityClass, "Client", "Z_CLI");
    std::string resorted;
    automation::OnDialogOpen(IDD_OBJECT_LIST, [&](HWND dialog) {
        automation::PressButton(dialog, IDC_SORT_BY_CODE);
        // The rows are read between the two presses, while the dialog is still open and already
        // sorted by code.
        resorted = Rows(dialog, IDC_OBJECT_LIST);
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(ShowClassObjectList(nullptr, Root(), kEntityClass), 0);
    EXPECT_EQ(resorted, "1:Order:A_ORD 2:Client:Z_CLI");
    EXPECT_EQ(GetDialogParam(), 0) << "Cancel hands back no object";
    // The sort choice is saved although the dialog was cancelled; Cancel only drops the chosen
    // object.
    EXPECT_NE(ReadFile(SettingsDir() + "/TQBLV.INI").find("DlgSortName=no"), std::string::npos);

    Shown shown;
    // No sort button is pressed this time, so the order by code can only come from the remembered
    // choice.
    Expect(IDD_OBJECT_LIST, &shown, IDCANCEL);
    ShowClassObjectList(nullptr, Root(), kEntityClass);
    EXPECT_EQ(shown.rows, "1:Order:A_ORD 2:Client:Z_CLI");
    EXPECT_TRUE(shown.byCode);
    EXPECT_FALSE(shown.byName);
}

TEST_F(ObjectListDialogs, ADoubleClickChoosesTheObjectUnderIt) {
    Make(kEntityClass, "Client", "CLI");
    GraphicObject* order = Make(kEntityClass, "Order", "ORD");
    automation::OnDialogOpen(IDD_OBJECT_LIST, [](HWND dialog) {
        // A row is taken as 8 dialog units high, and MapDialogRect turns that into pixels. One and
        // a half rows down is the middle of the second row: with 13 pixels a row, y is 13 + 6 =
        // 19, between 13 and 26. Sorted by name, that row is Order.
        RECT row{0, 0, 8, 8};
        MapDialogRect(dialog, &row);
        automation::DoubleClick(GetDlgItem(dialog, IDC_OBJECT_LIST), 20, row.bottom + row.bottom / 2);
    });
    // No button is pressed, so the double click alone must close the dialog with the same result
    // as OK.
    EXPECT_EQ(ShowClassObjectList(nullptr, Root(), kEntityClass), 1);
    EXPECT_EQ(GetDialogParam(), reinterpret_cast<LONG_PTR>(order));
}

TEST_F(ObjectListDialogs, SeveralChoicesComeBackInListOrderUntilTheNextDialog) {
    Make(kEntityClass, "Delta", "D");
    Make(kEntityClass, "Alpha", "A");
    Make(kEntityClass, "Charlie", "C");
    Make(kEntityClass, "Bravo", "B");
    automation::OnDialogOpen(IDD_OBJECT_LIST_MULTI, [](HWND dialog) {
        // The first row starts selected, so it is cleared here; otherwise Alpha would come back
        // with the others.
        SendDlgItemMessage(dialog, IDC_OBJECT_LIST, LB_SETSEL, FALSE, 0);
        // Rows are Alpha 0, Bravo 1, Charlie 2, Delta 3. They are selected as 3, 1, 2 but come
        // back as Bravo Charlie Delta, so the row order counts and not the order of selection.
        for (int i : {3, 1, 2})
            SendDlgItemMessage(dialog, IDC_OBJECT_LIST, LB_SETSEL, TRUE, i);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(RunClassObjectListDialog(nullptr, Root(), kEntityClass, 0, 1, nullptr, nullptr), 1);
    EXPECT_EQ(Names(GetSelectedObjectList()), "Bravo Charlie Delta");

    // The next dialog forgets it, whatever its answer.
    Shown shown;
    Expect(IDD_OBJECT_LIST_MULTI, &shown, IDCANCEL);
    EXPECT_EQ(RunClassObjectListDialog(nullptr, Root(), kEntityClass, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(shown.selected, 0) << "the first row starts selected";
    // The three names chosen before are gone even though this dialog was cancelled.
    EXPECT_EQ(GetSelectedObjectList(), nullptr);

    automation::OnDialogOpen(IDD_OBJECT_LIST_MULTI,
                             [](HWND dialog) { automation::PressButton(dialog, IDOK); });
    RunClassObjectListDialog(nullptr, Root(), kEntityClass, 0, 1, nullptr, nullptr);
    // OK without any selecting returns the row that starts selected.
    EXPECT_EQ(Names(GetSelectedObjectList()), "Alpha");
    FreeSelectedObjectList();
    // Freeing must also reset the pointer, or later callers would be handed a list that no longer
    // exists.
    EXPECT_EQ(GetSelectedObjectList(), nullptr);
}

TEST_F(ObjectListDialogs, MoreObjectsForAListLeaveItsRowsOut) {
    Make(kEntityClass, "Order", "ORD");
    GraphicObject* client = Make(kEntityClass, "Client", "CLI");
    Make(kEntityClass, "Line", "LIN");
    std::string offered;
    automation::OnDialogOpen(IDD_OBJECT_LIST, [&](HWND host) {
        RecordTable* table = tq::GetListControlTable(host, IDC_OBJECT_LIST);
        DeleteTableRow(table, 1);  // Line stays in the host's deleted rows: offered again
        // The second dialog opens from inside the first one's callback, so its own answer has to
        // be set here, before the pick call that runs it.
        automation::OnDialogOpen(IDD_OBJECT_LIST_MULTI, [&](HWND dialog) {
            offered = Rows(dialog, IDC_OBJECT_LIST);
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(PickMoreObjectsForList(host, Root(), kEntityClass, 0, IDC_OBJECT_LIST), 0);
        automation::PressButton(host, IDCANCEL);
    });
    ShowClassObjectList(nullptr, Root(), kEntityClass);
    EXPECT_EQ(offered, "1:Line:LIN");
    (void)client;
    // Without a host window there is no list to add to, and the call returns 0.
    EXPECT_EQ(PickMoreObjectsForList(nullptr, Root(), kEntityClass, 0, IDC_OBJECT_LIST), 0);
}

TEST_F(ObjectListDialogs, TheSubModelListShowsTheGivenEntriesThenTheLiveSubModels) {
    DiagramModel* sales = Sub();
    SetObjectName(sales, "Sales");
    SetObjectCode(sales, "SALES");
    DiagramModel* gone = CreateDiagramModel(0, 0, kModelClass);
    SetObjectName(gone, "Archive");
    AddSubModelToRoot(Root(), gone);
    // The deleted sub-model stays attached to the root and only carries the flag, so the listing
    // itself has to leave it out.
    gone->status |= MODEL_OBJECT_DELETED;
    DiagramModel* stock = CreateDiagramModel(0, 0, kModelClass);
    SetObjectName(stock, "Stock");
    SetObjectCode(stock, "STOCK");
    AddSubModelToRoot(Root(), stock);
    SetObjectName(Root(), "Whole model");
    SetObjectCode(Root(), "ALL");
    PointerList* given = CreatePointerList(1, 1);
    // The root serves as an extra entry that is not a sub-model, which shows that given entries
    // are added to the sub-models and do not replace them.
    AppendPointer(given, Root());

    Shown shown;
    automation::OnDialogOpen(IDD_OBJECT_LIST, [&](HWND dialog) {
        shown.caption = Caption(dialog);
        shown.rows = Rows(dialog, IDC_OBJECT_LIST);
        ListBoxSetCurSel(dialog, IDC_OBJECT_LIST, 1);
        automation::PressButton(dialog, IDOK);
    });
    // The call starts from a sub-model, yet that sub-model and its sibling Stock are both listed.
    EXPECT_EQ(RunObjectListDialog(nullptr, Sub(), 0, 0, given, nullptr), 1);
    EXPECT_EQ(shown.caption, "List of Sub-Models");
    // The given root comes third because the rows are sorted by name. Row 1, selected above, is
    // therefore Stock.
    EXPECT_EQ(shown.rows, "1:Sales:SALES 2:Stock:STOCK 3:Whole model:ALL");
    EXPECT_EQ(GetDialogParam(), reinterpret_cast<LONG_PTR>(stock));

    automation::OnDialogOpen(IDD_OBJECT_LIST_MULTI, [&](HWND dialog) {
        shown.caption = Caption(dialog);
        shown.rows = Rows(dialog, IDC_OBJECT_LIST);
        automation::PressButton(dialog, IDOK);
    });
    // The plural caption takes its text from the message variables, so the caller must set them
    // before the dialog runs.
    SetPluralMessageVariable(kEntityClass);
    EXPECT_EQ(ShowObjectListDialog(nullptr, Root(), IDS_LIST_OF_PLURAL, 1), 1);
    EXPECT_EQ(shown.caption, " List of Entities ") << "the caller's variables, no class of its own";
    EXPECT_EQ(shown.rows, "1:Sales:SALES 2:Stock:STOCK");
    EXPECT_EQ(Names(GetSelectedObjectList()), "Sales");
    DestroyArray(given);
}

TEST_F(ObjectListDialogs, TheChildListShowsTheClassObjectsLinkedToTheParent) {
    GraphicObject* customer = Make(kEntityClass, "Customer", "CUST");
    GraphicObject* order = Make(kEntityClass, "Order", "ORD");
    GraphicObject* line = Make(kEntityClass, "Line", "LIN");
    GraphicObject* places = CreateLinkObject(Root(), kRelationshipClass, customer, order);
    SetObjectName(places, "places");
    SetObjectCode(places, "PLACES");
    // This link runs the other way round from the one above, so the child list has to accept the
    // parent at either end.
    GraphicObject* pays = CreateLinkObject(Root(), kRelationshipClass, order, customer);
    SetObjectName(pays, "pays");
    SetObjectCode(pays, "PAYS");
    GraphicObject* holds = CreateLinkObject(Root(), kRelationshipClass, order, line);
    // Being in the parent's link list is not enough: this link joins Order and Line, so only a
    // check of its ends keeps it out.
    AddLinkToObject(customer, holds);  // in the customer's list, but refers to others
    GraphicObject* dropped = CreateLinkObject(Root(), kRelationshipClass, customer, line);
    dropped->status |= MODEL_OBJECT_DELETED;

    Shown shown;
    Expect(IDD_OBJECT_LIST, &shown, IDOK);
    EXPECT_EQ(RunChildObjectListDialog(nullptr, Root(), kRelationshipClass, customer), 1);
    EXPECT_EQ(shown.caption, " List of Relationships of the Entity : Customer ");
    EXPECT_EQ(shown.rows, "1:pays:PAYS 2:places:PLACES");
    EXPECT_EQ(GetDialogParam(), reinterpret_cast<LONG_PTR>(pays));
    // The entry added by hand is taken out again, so the customer no longer lists a link that does
    // not end on it.
    RemoveLinkFromObject(customer, holds);
}

TEST_F(ObjectListDialogs, NothingToListShowsNothing) {
    Make(kEntityClass, "Order", "ORD");
    // The parameter is cleared so that no choice from an earlier dialog is left in it.
    SetDialogParam(0);
    // No model, no class or no parent each return 0 without opening a dialog, and the check on the
    // prompts below confirms that nothing was shown.
    EXPECT_EQ(RunClassObjectListDialog(nullptr, nullptr, kEntityClass, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(RunClassObjectListDialog(nullptr, Root(), 0, 0, 1, nullptr, nullptr), 0);
    EXPECT_EQ(RunChildObjectListDialog(nullptr, Root(), kRelationshipClass, nullptr), 0);
    EXPECT_EQ(ShowObjectListDialog(nullptr, nullptr, 0, 0), 0);
    EXPECT_TRUE(automation::Prompts().empty());

    // An empty list still opens; OK then hands back no object.
    Shown shown;
    Expect(IDD_OBJECT_LIST, &shown, IDOK);
    // The result is 1 for OK even though nothing could be chosen, so a caller has to look at the
    // dialog parameter as well as the result.
    EXPECT_EQ(ShowClassObjectList(nullptr, Root(), kPropertyClass), 1);
    EXPECT_EQ(shown.rows, "");
    EXPECT_EQ(GetDialogParam(), 0);
}

}  // namespace
}  // namespace tq::test
