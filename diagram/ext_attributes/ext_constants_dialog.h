// The constants dialog (210): every constant of a set in one grid, name, type, value and,
// for the initiated (Ctrl held while it opens), the reserved flag. Renaming, retyping or
// deleting a constant carries over to the defaults and values that name it. The constant
// picker (213) puts the name of a constant of a type into a value field.
#pragma once

#include "diagram/ext_attributes/ext_attributes.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"

// 1 after OK, 0 after Cancel or without a set.
int RunConstantsDialog(HWND owner, ExtendedAttributeSet* set);
INT_PTR CALLBACK ConstantsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int ValidateConstantRow(HWND dialog, int gridId, int rowIndex);
int IsConstantDuplicated(HWND dialog, const void* ownRecord, const char* name, const char* type);
void UpdateConstantButtons(HWND dialog, int on);
int ApplyConstantRows(HWND dialog, ExtendedAttributeSet* set);
int ApplyDeletedConstantRows(RecordTable* table, ExtendedAttributeSet* set);
int DiscardNewConstantRows(HWND dialog, ExtendedAttributeSet* set);
// A default or value that names the constant takes its value (the constant goes away).
int ReplaceConstantReferences(ExtendedAttributeSet* set, ExtConstant* constant);
// A default or value naming the constant follows its new name, or takes its old value when
// the new type is no longer the definition's.
int RenameConstantReferences(ExtendedAttributeSet* set, ExtConstant* constant, const char* newName,
                             const char* newType, const char* newValue);

// The picker over the constants of the type in typeFieldId (of value in valueFieldId when
// filtering); the name picked goes into valueFieldId. The dialog's result.
INT_PTR PickConstantForField(HWND dialog, int typeFieldId, int valueFieldId, ExtendedAttributeSet* set,
                             int filterByValue);
INT_PTR CALLBACK ConstantPickDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int FillConstantPickList(HWND dialog, ExtendedAttributeSet* set);
