/*
 * Answers the editor's command, menu and refresh calls with fixed results; only
 * UpdateGraphEditorMenu looks at its arguments, returning 1 when menu and document are both given.
 */
#include "diagram/graph_editor_commands.h"

LRESULT GraphEdtOnCommand(HWND, HandlerEvent*) {
    return 1;
}
LRESULT GraphEdtOnInitMenuPopup(HWND, HandlerEvent*) {
    return 1;
}
int UpdateGraphEditorMenu(HWND, HMENU menu, GraphWindowDocument* document) {
    return menu != nullptr && document != nullptr ? 1 : 0;
}
void EnableSelectionCommands(HMENU, int) {}
void RefreshGraphWindow(GraphWindowDocument*, int) {}
int RefreshRelatedGraphWindows(GraphWindowDocument*, int, int) {
    return 1;
}
