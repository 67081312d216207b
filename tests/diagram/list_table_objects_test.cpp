// The model objects behind a dialog's rows: undone when the user cancels, deleted when the
// user accepts, and their texts edited from the current row.
#include "diagram/list_table_objects.h"

#include <gtest/gtest.h>

#include "foundation/list_controls.h"
#include "resources/diagram_ids.h"
#include "resources/text_editing_ids.h"
#include "tests/diagram/list_objects_fixture.h"

namespace tq::test {
namespace {

// Make gives objects that count as new and Stored gives ones that do not, which decides whether a
// deletion frees the object or only marks it.
class ListTableObjects : public ListObjectsFixture {
protected:
    // Stored objects are not new: deleting them leaves a mark for the dictionary.
    GraphicObject* Stored(const char* name) {
        // The name doubles as the code, so Stored("Kept") has the code "Kept", unlike the
        // upper-case codes passed to Make.
        GraphicObject* object = Make(kEntityClass, name, name);
        object->status &= ~MODEL_OBJECT_NEW;
        return object;
    }
    // The flag on the row is separate from MODEL_OBJECT_NEW on the object, and setting one leaves
    // the other alone. Rows are found by number, so call this before deleting any.
    static void MarkRowsNew(RecordTable* t, std::initializer_list<int> rows) {
        for (int i : rows)
            GetTableRow(t, i)->flags |= RECORD_NEW;
    }
    // The lookup takes a bare address and gives -1 when it is absent, so a test can ask about an
    // object that has already been freed.
    bool InRoot(const void* object) { return IndexOfPointer(&Root()->objects, object) >= 0; }
    bool InSub(const void* object) { return IndexOfPointer(&Sub()->objects, object) >= 0; }
};

TEST_F(ListTableObjects, CancellingFreesTheNewObjectsOfARootModel) {
    GraphicObject* kept = Stored("Kept");
    GraphicObject* fresh = Make(kEntityClass, "Fresh", "FRESH");
    GraphicObject* dropped = Make(kEntityClass, "Dropped", "DROPPED");
    Attach({kept, fresh, dropped});
    MarkRowsNew(table, {1, 2});
    // The row moves to the deleted rows, out of the live ones. Discarding has to visit both sets,
    // or the object of this row would stay in the root.
    DeleteTableRow(table, 2);  // a new row deleted again still made its object

    // The result is 1 although two objects are freed: it tells that the list had a table to work
    // on and is no count.
    EXPECT_EQ(DiscardNewListObjects(dialog, kList, Root()), 1);
    EXPECT_TRUE(InRoot(kept));
    EXPECT_FALSE(InRoot(fresh));
    EXPECT_FALSE(InRoot(dropped));
    // Clearing the pointer is what lets the second call below pass over this row instead of
    // freeing the same object again.
    EXPECT_EQ(GetTableRow(table, 1)->object, nullptr) << "no row keeps a freed object";
    EXPECT_EQ(DiscardNewListObjects(dialog, kList, Root()), 1) << "a second time frees nothing twice";
    EXPECT_EQ(DiscardNewListObjects(dialog, 999, Root()), 0);
    EXPECT_EQ(FreeNewListObjects(nullptr, kList), 0);
}

TEST_F(ListTableObjects, CancellingInASubModelOnlyTakesTheNewObjectsOutOfIt) {
    GraphicObject* member = Stored("Member");
    GraphicObject* added = Make(kEntityClass, "Added", "ADDED");
    // Membership in the sub-model is added by hand, since the objects themselves live in the root
    // model.
    for (GraphicObject* o : {member, added})
        AddObjectToSubModel(Sub(), o);
    Attach({member, added});
    MarkRowsNew(table, {1});

    EXPECT_EQ(DiscardNewListObjects(dialog, kList, Sub()), 1);
    EXPECT_TRUE(InSub(member));
    EXPECT_FALSE(InSub(added));
    EXPECT_TRUE(InRoot(added)) << "the root keeps it";
    // The object is still alive in the root, so the row keeps its pointer, and the next call needs
    // that pointer to find what to free.
    EXPECT_EQ(GetTableRow(table, 1)->object, added);

    // Without a model the new objects are freed.
    EXPECT_EQ(FreeNewListObjects(dialog, kList), 1);
    // This time the object leaves the root too, where the earlier call with the sub-model only
    // ended its membership.
    EXPECT_FALSE(InRoot(added));
}

TEST_F(ListTableObjects, AcceptingDeletesTheDeletedRowsObjectsAndClearsThem) {
    GraphicObject* stored = Stored("Stored");
    GraphicObject* fresh = Make(kEntityClass, "Fresh", "FRESH");
    GraphicObject* kept = Stored("Kept");
    Attach({stored, fresh, kept});
    EXPECT_EQ(ApplyDeletedListRows(table, Root()), 0) << "no deleted rows";
    // Going from the higher index down keeps index 0 meaning the stored object, whether or not
    // later rows move up after a deletion.
    DeleteTableRow(table, 1);
    DeleteTableRow(table, 0);
    EXPECT_EQ(IsObjectInDeletedRows(table, stored), 1);
    EXPECT_EQ(IsObjectInDeletedRows(table, kept), 0);

    // Both deleted rows are handled in one call, and the 1 again means that there was something to
    // do, not how many.
    EXPECT_EQ(ApplyDeletedListRows(table, Root()), 1);
    EXPECT_EQ(CountDeletedRows(table), 0);
    // The row is forgotten even though its object still exists as a mark, so applying again would
    // not meet the same object twice.
    EXPECT_EQ(IsObjectInDeletedRows(table, stored), 0);
    EXPECT_FALSE(InRoot(fresh)) << "a new object goes at once";
    EXPECT_TRUE(InRoot(stored));
    EXPECT_TRUE(stored->status & MODEL_OBJECT_DELETED) << "a stored one stays as a deletion mark";
    EXPECT_FALSE(kept->status & MODEL_OBJECT_DELETED);
    EXPECT_EQ(ApplyDeletedListRows(nullptr, Root()), 0);
    EXPECT_EQ(IsObjectInDeletedRows(nullptr, kept), 0);
}

TEST_F(ListTableObjects, AcceptingInASubModelTakesTheObjectsOutOfItOnly) {
    GraphicObject* member = Stored("Member");
    GraphicObject* other = Stored("Other");
    AddObjectToSubModel(Sub(), member);
    Attach({member, other});
    DeleteTableRow(table, 1);
    DeleteTableRow(table, 0);

    // Passing the sub-model instead of the root changes the outcome for the same kind of row: a
    // stored member loses its membership but gets no deletion mark.
    EXPECT_EQ(ApplyDeletedListRows(table, Sub()), 1);
    EXPECT_EQ(CountDeletedRows(table), 0);
    EXPECT_FALSE(InSub(member));
    EXPECT_TRUE(InRoot(member));
    EXPECT_FALSE(member->status & MODEL_OBJECT_DELETED);
    EXPECT_FALSE(other->status & MODEL_OBJECT_DELETED) << "no member of the sub-model: left alone";
}

TEST_F(ListTableObjects, AnAnnotationEditedFromTheListKeepsItsMarkInStep) {
    GraphicObject* order = Make(kEntityClass, "Order", "ORDER");
    GraphicObject* client = Make(kEntityClass, "Client", "CLIENT");
    Attach({order, client});
    // Only the cell changes, not the name in the object, so the caption checked below shows that
    // the editor's title is built from the row.
    SetRecordCellFromText(GetTableRow(table, 1), kNameColumn, "Client as typed");
    ListBoxSetCurSel(dialog, kList, 1);
    // The steps share one object and each starts from what the previous one left. Cancel leaves no
    // annotation, the next two set and replace it, the empty text removes it, and the last sets it
    // again without touching the mark.
    const struct {
        const char* typed;
        int button;
        int markColumn;
        bool marked;
    } steps[] = {
        {"Pays late", IDCANCEL, kMarkColumn, false},
        {"Pays late", IDC_TEXT_OK, kMarkColumn, true},
        {"Pays on time", IDC_TEXT_OK, kMarkColumn, true},
        {"", IDC_TEXT_OK, kMarkColumn, false},
        {"Again", IDC_TEXT_OK, 0, false},  // no mark column: no cell changes
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        std::string caption;
        // The handler must be in place before the edit call, because that call returns only after
        // the editor has been closed by the button pressed here.
        automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND editor) {
            caption = Caption(editor);
            automation::SetField(editor, IDC_TEXT_EDIT, s.typed);
            automation::PressButton(editor, s.button);
        });
        // The result is 1 for the cancelled step as well, so it says that an editor was shown and
        // not that the text changed.
        EXPECT_EQ(
            EditListObjectAnnotation(dialog, kList, kNameColumn, s.markColumn, IDS_OBJECT_ANNOTATION_CAPTION),
            1);
        EXPECT_EQ(caption, " Annotation of the Entity : Client as typed ");
        // Starting from -1 makes a read that stores nothing count as marked, which fails the steps
        // that expect no mark.
        int marked = -1;
        TestRecordCellBool(GetTableRow(table, 1), kMarkColumn, &marked);
        EXPECT_EQ(marked != 0, s.marked);
    }
    // The last step left an annotation behind while the cell still says unmarked, which is the
    // effect of passing 0 as the mark column.
    EXPECT_NE(client->annotation, nullptr);
    EXPECT_EQ(order->annotation, nullptr);
    char name[40];
    // Column 0 is the name column, so a 0 taken literally as the mark column would have
    // overwritten this text. The limit of 39 leaves one byte of the buffer spare.
    FormatTableCell(table, 1, kNameColumn, name, 39);
    EXPECT_STREQ(name, "Client as typed");

    std::string described;
    automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND editor) {
        described = Caption(editor);
        automation::SetField(editor, IDC_TEXT_EDIT, "Buys");
        automation::PressButton(editor, IDC_TEXT_OK);
    });
    // The title takes its text from whichever column is passed: with the code column it reads
    // CLIENT, not the name typed into the row.
    EXPECT_EQ(EditListObjectDescription(dialog, kList, kCodeColumn, IDS_OBJECT_DESCRIPTION_CAPTION), 1);
    EXPECT_EQ(described, " Description of the Entity : CLIENT ");
    EXPECT_NE(client->description, nullptr);

    // No current row, or no table: nothing to edit.
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Sending -1 with LB_SETCURSEL clears the selection, so there is no row to take an object from
    // and no editor opens.
    EXPECT_EQ(EditListObjectDescription(dialog, kList, kNameColumn, IDS_OBJECT_DESCRIPTION_CAPTION), 0);
    EXPECT_EQ(EditListObjectAnnotation(dialog, 999, kNameColumn, kMarkColumn, IDS_OBJECT_ANNOTATION_CAPTION),
              0);
}

}  // namespace
}  // namespace tq::test
