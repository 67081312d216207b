// The model objects behind the rows of a dialog's list: undoing the objects a dialog made
// when the user cancels, carrying out the rows deleted when the user accepts, and editing
// the current row's object's description and annotation.
#pragma once

#include "diagram/diagram_model.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"

// The objects of new rows, deleted ones included: a sub-model only drops them from its own
// list (they stay in the root); otherwise, and without a model, they are freed. 0 without
// a table.
int DiscardNewListObjects(HWND dialog, int listId, DiagramModel* model);
int FreeNewListObjects(HWND dialog, int listId);
// The deleted rows' objects leave the model (a sub-model: its own list and graph; a root
// or no model: freed), then the deleted rows go. 0 without a table or deleted rows.
int ApplyDeletedListRows(RecordTable* table, DiagramModel* model);
int IsObjectInDeletedRows(const RecordTable* table, const void* object);

// The current row's object's text edited under the caption, the row's cell of the column
// standing for its name. 0 without a table or a current object. A mark column (0: none)
// follows whether the object has an annotation.
int EditListObjectDescription(HWND dialog, int listId, int column, UINT captionId);
int EditListObjectAnnotation(HWND dialog, int listId, int column, int markColumn, UINT captionId);
