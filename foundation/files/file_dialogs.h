// The open/save file dialog and the folder chooser of the program, on the common file
// dialog, with their hook procedures and the one-shot help context and hook.
#pragma once

#include "platform/commdlg/commdlg.h"
#include "platform/windows.h"

// filter: pairs separated by its own last character ("*.txt|*.txt|*.*|*.*|"); path: in,
// a suggested name (its folder becomes the current one); out, the chosen file, or empty.
// Buffers hold tq::kPathChars characters.
int RunFileDialog(HWND owner, UINT titleId, const char* filter, char* path);
// directory: in, the folder to start in; out, the folder chosen, or empty.
int ChooseDirectory(HWND owner, UINT titleId, char* directory);
void SetFileDialogHelp(DWORD helpContext);
void SetNextFileDialogHook(LPOFNHOOKPROC hook);
UINT_PTR CALLBACK FileDialogHookProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK DirectoryDialogHookProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// Shows a help topic; the application installs the one that opens its help.
using HelpTopicHandler = int (*)(HWND window, DWORD helpContext);
void SetFileDialogHelpHandler(HelpTopicHandler handler);

// The extension a file-type description gives ("Model files (*.cdm)" gives "cdm", "*.txt"
// gives "txt"); empty when it names none.
std::string ExtensionOfFileType(const std::string& description);

}  // namespace tq
