// Start and stop of the diagram library, once per process by the program that embeds the
// editor: the tables, classes and registries every diagram window needs. A start that
// fails stops at the failing step with 0 and leaves the earlier steps done.
#pragma once

#include "platform/windows.h"

// 1 at once when the library is already started.
int StartDiagramLibrary(HINSTANCE instance);
// Always runs the whole stop; a later start runs every step again.
int StopDiagramLibrary(HINSTANCE instance);
int StartDiagramEditorComponents(HINSTANCE instance);
int StopDiagramEditorComponents(HINSTANCE instance);
int IsDiagramLibraryStarted();

namespace tq {
// Forgets the started flag without stopping anything (between tests).
void ResetDiagramLibraryState();
}  // namespace tq
