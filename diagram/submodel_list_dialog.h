// The List of Sub-Models dialog (205): the sub-models of a root model in a grid, created,
// renamed, described, deleted and opened there. Its steps are public for the field form of
// the list, which edits one sub-model through separate fields beside the list.
#pragma once

#include "diagram/diagram_model.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"

// 1 after OK or Open, 0 after Cancel or without a model. When the row of the given model
// itself was deleted, that model goes only after the dialog has closed.
INT_PTR RunSubModelListDialog(HWND owner, DiagramModel* model);
INT_PTR CALLBACK SubModelGridDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// GRID_ROW_VALID, or the column to correct after its message. A valid row without a
// sub-model gets a new one.
int ValidateSubModelRow(HWND dialog, int gridId, int row, DiagramModel* root);
void OnSubModelRowLoaded(HWND dialog, int gridId, int row, DiagramModel* root);
void UpdateSubModelButtons(HWND dialog, BOOL on);
void ShowSubModelDates(HWND dialog, int listId);
void ShowCurrentSubModelDates(HWND dialog, int listId);
void FillSubModelRow(HWND dialog, DiagramModel* subModel, TableRecord* row);
// The rows' texts into their sub-models; deleted rows' sub-models deleted (the window's own
// one after the dialog).
BOOL ApplySubModelRows(HWND dialog, DiagramModel* root);
// Cancel: the sub-models the dialog created are deleted again.
BOOL DiscardNewSubModels(HWND dialog, DiagramModel* root);

BOOL CheckSubModelFields(HWND dialog, DiagramModel* root, BOOL isNew);
void ReadSubModelFields(HWND dialog, DiagramModel* subModel);
BOOL AddSubModelFromFields(HWND dialog, DiagramModel* root);
BOOL UpdateSubModelFromFields(HWND dialog, DiagramModel* root);
// Asks before deleting a sub-model known to the dictionary; 0 when the user says No.
BOOL DeleteSubModelRow(HWND dialog);

namespace tq {
void ResetSubModelListState();
}  // namespace tq
