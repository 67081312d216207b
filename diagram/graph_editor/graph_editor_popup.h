// The graph editor's context menu "GedPopup" on a right click with the selection tool,
// its keys that scroll the view, the status-bar text naming the symbol under the pointer,
// and the two operations that end a selection.
#pragma once

#include "diagram/graph_editor.h"

LRESULT GraphEdtOnRightButtonUp(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnMouseMove(HWND window, HandlerEvent* event);
LRESULT GraphEdtOnKeyDown(HWND window, HandlerEvent* event);
// Deletes by position the items that do not apply to the symbol; 0 (no popup) without one.
int TrimGraphPopupMenu(GraphWindowDocument* document, HMENU popup, SymbolInstance* symbol);
void ShowSymbolStatusText(GraphWindowDocument* document, SymbolInstance* symbol);
void ShowStatusTextAtPoint(GraphWindowDocument* document, const POINT* point);
void ClearTemporarySelection(GraphWindowDocument* document, ViewData* view, ViewPort* port,
                             SymbolInstance* graph);
void ClearSelection(GraphWindowDocument* document, ViewData* view, ViewPort* port, SymbolInstance* graph);
