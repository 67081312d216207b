// The Name and Code dialog (203): edits the rules that names and codes follow. Both rule
// sets share one place in the dialog; the Name and Code radio buttons switch between them.
// The stored rules change, and the INI is written, only at OK.
#pragma once

#include "foundation/name_code_rules.h"
#include "platform/windows.h"

INT_PTR CALLBACK NameCodeDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int RunNameCodeDialog(HWND parent);

// offset: 0 for the name set of controls, 10 for the code set.
void ShowRuleControls(HWND dialog, int offset);
void LoadRulesIntoDialog(HWND dialog, const NameCodeRules* rules, int offset);
void ReadRulesFromDialog(HWND dialog, NameCodeRules* rules, int offset);
// 1 when the field holds a well-formed character list, else "Invalid value." on it.
int CheckCharListField(HWND dialog, int fieldId);
