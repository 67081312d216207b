#include "diagram/diagram_clipboard.h"

int CopySelectionToClipboard(HWND, GraphWindowDocument*, int) {
    return 0;
}
int PasteClipboardAsSymbol(HWND, GraphWindowDocument*) {
    return 0;
}
int HasClipboardDataOfFormats(HWND, UINT) {
    return 0;
}
namespace tq {
void ResetDiagramClipboardState() {}
}  // namespace tq
