// Operations on the list boxes and combo boxes of dialogs, each addressed by (dialog,
// control id): item texts, the selection, multiple selections and the navigation buttons
// of list dialogs. Count and selection also accept the list-view grid in place of a list
// box. Indexes are 0-based; -1 means no selection.
#pragma once

#include "platform/win_types.h"

void ListBoxAddString(HWND dialog, int id, LPCSTR text);
void ListBoxInsertString(HWND dialog, int id, int index, LPCSTR text);
// The buffer holds maxLength + 1 bytes.
int ListBoxGetItemText(HWND dialog, int id, int index, LPSTR buffer, int maxLength);
int ListBoxReplaceString(HWND dialog, int id, int index, LPCSTR text);
// Leaves redrawing off, for a batch of replacements.
int ListBoxReplaceStringNoRedraw(HWND dialog, int id, int index, LPCSTR text);
int ListBoxReplaceSelText(HWND dialog, int id, LPCSTR text);
int ListBoxGetCount(HWND dialog, int id);
int ListBoxGetCurSel(HWND dialog, int id);
int ListBoxSetCurSel(HWND dialog, int id, int index);
int ListBoxSelectPrefix(HWND dialog, int id, LPCSTR text);
int ListBoxContainsText(HWND dialog, int id, LPCSTR text, int maxLength);
int ListBoxGetSelCount(HWND dialog, int id);
// A new block (AllocBlock) of the selected indexes, which the caller frees; 0 when none.
LONG* ListBoxGetSelItems(HWND dialog, int id);
int ListBoxGetSelText(HWND dialog, int id, LPSTR buffer, int maxLength);
void UpdateMoveButtons(HWND dialog, int listId);
int MoveListSelection(HWND dialog, int listId, int commandId);

void ComboAddString(HWND dialog, int id, LPCSTR text);
void ComboInsertString(HWND dialog, int id, int index, LPCSTR text);
int ComboGetItemText(HWND dialog, int id, int index, LPSTR buffer, int maxLength);
int ComboGetCurSel(HWND dialog, int id);
int ComboSetCurSel(HWND dialog, int id, int index);
int ComboContainsText(HWND dialog, int id, LPCSTR text, int maxLength);
int ComboSelectExact(HWND dialog, int id, LPCSTR text, int maxLength);
int ComboGetSelText(HWND dialog, int id, LPSTR buffer, int maxLength);
