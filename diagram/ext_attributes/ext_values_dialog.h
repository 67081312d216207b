// The attribute values dialog (212): for one object, one row per definition of its class,
// each value typed, picked among the constants of the type, produced by a chooser or reset
// to the default; values equal to the default are not kept. The attached-objects dialog
// (215) lists the objects holding a value of one definition.
#pragma once

#include "diagram/ext_attributes/ext_attributes.h"
#include "platform/windows.h"

// 1 after OK, 0 after Cancel or without a set. A class filter fixes the object type, a
// fixed object the object.
int RunAttributeValuesDialog(HWND owner, ExtendedAttributeSet* set, DWORD classFilter,
                             ModelObjectHead* fixedObject);
INT_PTR CALLBACK AttributeValuesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int FillValueGrid(HWND dialog, ExtendedAttributeSet* set);
int ValidateValueRow(HWND dialog, int gridId, int rowIndex);
void OnValueRowLoaded(HWND dialog, int gridId, int rowIndex);
int StoreValueToRow(HWND dialog, int gridId, int rowIndex);
void UpdateValueButtons(HWND dialog, int on);
void ShowValueControl(HWND dialog);
void RefillValueCombo(HWND dialog);
void SyncValueFields(HWND dialog);
int ApplyValueRows(HWND dialog, ExtendedAttributeSet* set);
int DiscardDefaultValueRows(HWND dialog, ExtendedAttributeSet* set);

// 1; 0 without a set or definition.
int RunAttachedObjectsDialog(HWND owner, ExtendedAttributeSet* set, AttributeDefinition* definition);
INT_PTR CALLBACK AttachedObjectsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int FillAttachedObjectList(HWND dialog, ExtendedAttributeSet* set, AttributeDefinition* definition);
