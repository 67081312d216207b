// Extended-attribute definition files (.exa): the constants and definitions of a set in
// the tabular text format, QELCNST then QELEXAT and one Ctrl-Z, carried between models.
// The folder last used is kept under "ExaPath" and every file dialog opens there.
#pragma once

#include "diagram/ext_attributes/ext_attributes.h"
#include "platform/windows.h"

// Merges the file into the set; 1 also when the user cancelled a replacement question
// (what was merged before stays). 0 after error 26759 when the file cannot be opened or
// holds no QELCNST table.
int MergeDefinitionFile(HWND window, ExtendedAttributeSet* set, const char* path, int withValues, int ask,
                        int replace);
// Asks for a file and merges it, asking before replacing; 26724 tells it was loaded.
int LoadDefinitionFileByDialog(HWND window, ExtendedAttributeSet* set);
// Asks for a file and writes the set's constants and definitions into it. The file is
// replaced only when the whole of it was written: a failure leaves the old one.
int SaveDefinitionFileByDialog(HWND window, ExtendedAttributeSet* set);
// Merges the default file of the set's prefix, when the options say to use one; 1 when
// there is none to merge.
int LoadDefaultDefinitionFile(HWND window, ExtendedAttributeSet* set, int replace);

// The default definition file dialog (214) for the set's key prefix: its path and whether
// it is used. 0 after Cancel; after a change, offers to load the file now (26729).
INT_PTR RunDefinitionFileDialog(HWND window, ExtendedAttributeSet* set);
INT_PTR CALLBACK DefinitionFileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// The file dialogs' filter.
const char* DefinitionFileFilter();
// Writes the set into path as a definition file; 0 (the old file kept) on any failure.
int WriteDefinitionFile(HWND window, ExtendedAttributeSet* set, const char* path);

}  // namespace tq
