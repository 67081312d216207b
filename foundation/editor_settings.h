// Which editor edits descriptions and annotations (this program's dialog, or the user's own
// text editor) and which one edits script files: settings of the program's INI section, read
// once per process and rewritten only by Define Text Editor.
#pragma once

#include <string>

#include "platform/windows.h"

struct EditorSettings {
    bool useTextEditor = false;  // "UseTextEditor"
    std::string textEditorName;  // "TextEditorName"
    std::string textEditorExe;   // "TextEditorExe": a program, or a command line
    std::string fileEditorName;  // "FileEditorName"
    std::string fileEditorExe;   // "FileEditorExe"
};

// Reads the settings at the first call; later calls do nothing. 1.
int LoadEditorSettings();
// Strings 20404 and 20424 ("Notepad", "notepad.exe"); true when found.
bool GetDefaultEditorName(LPSTR buffer, int size);
bool GetDefaultEditorExe(LPSTR buffer, int size);
// The two defaults into a dialog's name and command items. 1.
int SetDefaultEditorFields(HWND dialog, int nameItem, int commandItem);

namespace tq {

// The settings in memory (loaded first when needed).
EditorSettings& CurrentEditorSettings();
// Writes the settings in memory to the INI.
void SaveEditorSettings();
// Forgets the settings read, so that the next use reads the INI again.
void ResetEditorSettingsState();

}  // namespace tq
