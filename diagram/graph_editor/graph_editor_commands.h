// The command handler of the graph editor window: every menu, accelerator and popup command
// with ids 21021 to 21343, the check and grey states of the window's menus, and the refresh
// of a window (and its related windows) after options change. Unknown ids are accepted and
// do nothing, so an application may post its own ids to the window.
#pragma once

#include <vector>

#include "diagram/graph_editor.h"

// 0 only when the window has no document, or the document or its owning document no view.
LRESULT GraphEdtOnCommand(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnInitMenuPopup(HWND window, HandlerEvent* event);
// 0 for a null menu or document.
int UpdateGraphEditorMenu(HWND window, HMENU menu, GraphWindowDocument* document);
// Enables or greys the commands that need a selection (cut, copy, delete, duplicate, one
// more symbol, export).
void EnableSelectionCommands(HMENU menu, int anySelected);
// fit: every symbol is fitted to its contents first; then the page grid and a repaint.
void RefreshGraphWindow(GraphWindowDocument* document, int fit);
// related: also the owning document's window and those of the related graphs.
int RefreshRelatedGraphWindows(GraphWindowDocument* document, int fit, int related);

namespace tq {
// The live graphs related to the graph's root (the root's sub-model graphs), taken before
// any of them is worked on, so that work which walks the family itself cannot lose the walk.
std::vector<SymbolInstance*> RelatedGraphs(SymbolInstance* graph);
}  // namespace tq
