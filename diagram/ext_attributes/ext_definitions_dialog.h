// The attribute definitions dialog (211): the definitions of one object type at a time in a
// grid, with the default value typed, picked among the constants of the type or produced by
// a chooser. Definitions of the column and domain classes (35, 41) are twins: renaming or
// deleting one carries over to the same-named one of the other class.
#pragma once

#include "diagram/ext_attributes/ext_attributes.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"

// 1 after OK, 0 after Cancel or without a set; the class filter fixes the object type.
int RunAttributeDefinitionsDialog(HWND owner, ExtendedAttributeSet* set, DWORD classFilter);
INT_PTR CALLBACK AttributeDefinitionsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int ValidateDefinitionRow(HWND dialog, int gridId, int rowIndex);
void OnDefinitionRowLoaded(HWND dialog, int gridId, int rowIndex);
int StoreDefaultValueToRow(HWND dialog, int gridId, int rowIndex);
void UpdateDefinitionButtons(HWND dialog, int on);
void ShowDefaultValueControl(HWND dialog);
void RefillDefaultValueCombo(HWND dialog);
void SyncDefaultValueFields(HWND dialog);
int FillDefinitionGrid(HWND dialog, ExtendedAttributeSet* set);
int ApplyDefinitionRows(HWND dialog, ExtendedAttributeSet* set);
int ApplyDeletedDefinitionRows(RecordTable* table, ExtendedAttributeSet* set);
int DiscardNewDefinitionRows(HWND dialog, ExtendedAttributeSet* set);
