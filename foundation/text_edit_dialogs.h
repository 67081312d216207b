// Long texts of the repository (descriptions, annotations and other texts) edited in this
// program's editing dialogs, or, where the user chose so, in the user's own text editor
// (external_editor.h); and the read-only text preview.
//
// The text is a global text handle; on a change the handle may be another one, or null when
// the text was emptied.
#pragma once

#include "foundation/memory_block.h"
#include "platform/windows.h"

// 1 when the text was taken back, else 0 (also for a null pointer). The caption string id
// (0: the template's caption) is expanded with the template variables.
int EditDescription(HWND parent, GlobalTextHandle* text, UINT captionId);
int EditAnnotation(HWND parent, GlobalTextHandle* text, UINT captionId);
int EditText(HWND parent, GlobalTextHandle* text, UINT captionId);
// Always the small dialog, with the template's caption.
int EditShortText(HWND parent, GlobalTextHandle* text);
// The text in a read-only dialog in the script font.
INT_PTR ShowTextPreview(HWND parent, UINT captionId, LPCSTR text);

INT_PTR CALLBACK TextEditDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PreviewDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace tq {

// Forgets the parameters of the last editing dialog.
void ResetTextEditState();

}  // namespace tq
