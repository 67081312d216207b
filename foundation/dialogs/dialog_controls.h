// Operations on the controls of a dialog, each addressed by (dialog, control id): class
// tests, texts and numbers, required fields, case, enabling and showing, global texts,
// and the numeric field validators that report through the field error box.
#pragma once

#include "foundation/memory_block.h"
#include "platform/win_types.h"

// FieldCheckFlags of the validators.
using FieldCheckFlags = WORD;
#define FCF_NEGATIVE 0x0001  // values below 0 allowed
#define FCF_MIN 0x0002       // checks the minimum
#define FCF_MAX 0x0004       // checks the maximum
#define FCF_RANGE 0x0008     // checks minimum..maximum (FCF_EQUAL alone when they are equal)
#define FCF_EQUAL 0x0010     // the value must equal the minimum
#define FCF_REQUIRED 0x0020  // an empty field is refused

// The navigation buttons of list dialogs.
#define IDC_LIST_NEXT 20024
#define IDC_LIST_PREV 20025
#define IDC_LIST_FIRST 20026
#define IDC_LIST_LAST 20027
#define IDC_LIST_UP 20028
#define IDC_LIST_DOWN 20029

int IsDlgItemOfClass(HWND dialog, int id, LPCSTR className);
int IsEditItem(HWND dialog, int id);
int IsListBoxItem(HWND dialog, int id);
int IsComboBoxItem(HWND dialog, int id);
int IsCheckButton(HWND dialog, int id);
int IsNonPushButton(HWND dialog, int id);

// count -1 reads the whole text; the buffer holds count + 1 bytes.
int GetDlgText(HWND dialog, int id, LPSTR buffer, int count);
void SetDlgText(HWND dialog, int id, LPCSTR text);
void CopyDlgText(HWND dialog, int targetId, int sourceId);
void SetDlgChar(HWND dialog, int id, char ch);
void SetDlgLong(HWND dialog, int id, LONG value);
void SetDlgFloat(HWND dialog, int id, float value);
int GetDlgChar(HWND dialog, int id, char* ch);
int CheckFieldNotEmpty(HWND dialog, int id, int showMessage);
int UpperCaseField(HWND dialog, int id);
int LowerCaseField(HWND dialog, int id);
int SetDlgTextFromGlobal(HWND dialog, int id, GlobalTextHandle handle);
int GetDlgTextToGlobal(HWND dialog, int id, GlobalTextHandle* handle);
int PostDlgCommand(HWND dialog, int id, WORD code);
LRESULT SendDlgCommand(HWND dialog, int id, WORD code);

void EnableDlgItem(HWND dialog, int id);
void DisableDlgItem(HWND dialog, int id);
void HideDlgItem(HWND dialog, int id);
void ShowDlgItemRange(HWND dialog, int firstId, int lastId, int show, int enable);

int ValidateIntField(HWND dialog, int id, FieldCheckFlags flags, LONG minimum, LONG maximum);
int ValidateLongField(HWND dialog, int id, FieldCheckFlags flags, LONG minimum, LONG maximum);
int ValidateFloatField(HWND dialog, int id, FieldCheckFlags flags, float minimum, float maximum);
int ReadIntField(HWND dialog, int id, LONG* value, LONG defaultValue);
int ReadLongField(HWND dialog, int id, LONG* value, LONG defaultValue);
int ReadFloatField(HWND dialog, int id, float* value, float defaultValue);
