/*
 * Carries the outcome of an edited list over to the model objects behind its rows. Discarding
 * undoes additions: it looks at live and deleted rows but touches only objects of rows marked new.
 * Applying carries out deletions, whatever the row's mark, and then empties the deleted rows. Both
 * take an object out of a sub-model but free it otherwise. The two editing functions work on the
 * object of the list's current row.
 */
#include "diagram/list_table_objects.h"

#include "diagram/object_names.h"
#include "diagram/object_symbols.h"
#include "foundation/records/record_lists.h"

namespace {

constexpr int kCellChars = 30;

void DiscardObject(TableRecord* row, DiagramModel* model) {
    auto* object = static_cast<GraphicObject*>(row->object);
    // An object whose row is not marked new existed before the editing and has to survive a
    // discard.
    if (object == nullptr || (row->flags & RECORD_NEW) == 0)
        return;
    if (IsSubModelDiagram(model)) {
        RemoveObjectFromDiagram(model, object, 1);
        return;
    }
    FreeModelObject(object);
    row->object = nullptr;  // the row must not reach a freed object
}

// A sub-model keeps the object in the root: it only leaves the sub-model's list and graph.
// An object that is no member of the sub-model is left alone.
void DeleteRowObject(GraphicObject* object, DiagramModel* model) {
    if (object == nullptr)
        return;
    if (IsSubModelDiagram(model)) {
        // Membership has to be tested before the removal, which ends it.
        if (IsObjectInOwnList(model, object)) {
            RemoveObjectFromDiagram(model, object, 1);
            RemoveObjectSymbolsFromSubModel(object, model);
        }
        return;
    }
    FreeModelObject(object);
}

template <typename Edit>
int EditCurrentObject(HWND dialog, int listId, int column, Edit edit) {
    TableRecord* row = GetCurrentListRecord(dialog, listId);
    if (tq::GetListControlTable(dialog, listId) == nullptr || row == nullptr || row->object == nullptr)
        return 0;
    char name[kCellChars + 1] = "";
    // The name is only handed on to the editor; it starts as an empty string in case the cell
    // gives no text.
    FormatRecordCell(row, column, name, kCellChars);
    return edit(static_cast<ModelObjectHead*>(row->object), name, row);
}

}  // namespace

int DiscardNewListObjects(HWND dialog, int listId, DiagramModel* model) {
    RecordTable* table = tq::GetListControlTable(dialog, listId);
    if (table == nullptr)
        return 0;
    for (int i = 0; i < CountTableRows(table); ++i)
        DiscardObject(GetTableRow(table, i), model);
    // A row added and then deleted in the same dialog is found here, and its new object has to go
    // as well.
    for (int i = 0; i < CountDeletedRows(table); ++i)
        DiscardObject(GetDeletedRow(table, i), model);
    return 1;
}

int FreeNewListObjects(HWND dialog, int listId) {
    // Without a model there is no sub-model to take the objects from, so they are freed.
    return DiscardNewListObjects(dialog, listId, nullptr);
}

int ApplyDeletedListRows(RecordTable* table, DiagramModel* model) {
    // 0 also means that nothing was deleted, so 1 tells the caller that deletions were carried
    // out.
    if (table == nullptr || CountDeletedRows(table) == 0)
        return 0;
    for (int i = 0; i < CountDeletedRows(table); ++i)
        DeleteRowObject(static_cast<GraphicObject*>(GetDeletedRow(table, i)->object), model);
    // Cleared only after the loop, which reads the objects from these rows; a second call then
    // finds none and cannot reach freed objects.
    ClearDeletedRows(table);
    return 1;
}

int IsObjectInDeletedRows(const RecordTable* table, const void* object) {
    if (table == nullptr)
        return 0;
    // Objects are compared by address, so a null object matches a deleted row that has none.
    for (int i = 0; i < CountDeletedRows(table); ++i)
        if (GetDeletedRow(table, i)->object == object)
            return 1;
    return 0;
}

int EditListObjectDescription(HWND dialog, int listId, int column, UINT captionId) {
    return EditCurrentObject(dialog, listId, column,
                             [&](ModelObjectHead* object, const char* name, TableRecord*) {
                                 return EditObjectDescription(dialog, object, captionId, name);
                             });
}

int EditListObjectAnnotation(HWND dialog, int listId, int column, int markColumn, UINT captionId) {
    return EditCurrentObject(dialog, listId, column,
                             [&](ModelObjectHead* object, const char* name, TableRecord* row) {
                                 // Noted before the editor opens, because the mark depends on the
                                 // change and not on the editor's result. Adding a first
                                 // annotation turns false into true and sets the mark to 1;
                                 // rewording an existing one leaves the row alone. A markColumn of
                                 // 0 means that there is no mark.
                                 const bool had = object->annotation != nullptr;
                                 const int result = EditObjectAnnotation(dialog, object, captionId, name);
                                 const bool has = object->annotation != nullptr;
                                 if (markColumn != 0 && had != has) {
                                     SetRecordCellBool(row, markColumn, has ? 1 : 0);
                                     RedrawCurrentListRow(dialog, listId);
                                 }
                                 return result;
                             });
}
