// Texts edited in the user's own text editor: the text goes to a private temporary file
// under a marker line, the editor is started on it (an argument list, never a shell), a small
// dialog waits while the editor's process runs, and the file is read back and checked whole.
// The file is UTF-8 with LF line ends, as editors of this system expect; it is removed in
// every case. An editor that hands the file to an already running copy and returns at once
// cannot be followed: it must be set to wait until the file is closed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/editor_settings.h"
#include "foundation/memory_block.h"
#include "platform/windows.h"

#define EDITOR_MARKER "$KVR$EDIT_TEXT$TEMP_FILE$"

// 1 when the text came back changed (the handle may be another one, or null for an emptied
// text); 0 when the editor is not in use, could not start, changed nothing, or the file came
// back unreadable (message 22156, the text untouched).
int EditWithExternalEditor(HWND parent, GlobalTextHandle* text);
// The wait dialog 20023: starts the editor on the file being edited and ends with 1 when
// the editor's process has ended, 0 when it could not start.
int RunEditorWaitDialog(HWND parent);
INT_PTR CALLBACK EditorWaitDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The script-file editor on a file; true when it was started (or found running).
bool OpenFileInEditor(HWND window, LPCSTR path);

namespace tq {

// The largest edited file read back.
inline constexpr std::size_t kMaxEditedFileBytes = 8u << 20;

// The bytes of the file for a program text (Windows-1252, CR LF): the marker line, then the
// text as UTF-8 with LF, verbatim.
std::string EditorFileFromText(std::string_view ansiText);
// The program text of a file's bytes; nothing when the file is over the size limit, holds a
// NUL or lost its marker line. A file that is not valid UTF-8 is taken as Windows-1252;
// characters outside Windows-1252 become '?'.
std::optional<std::string> TextFromEditorFile(std::string_view bytes);

}  // namespace tq
