#include "diagram/tool_box.h"

int RegisterToolBoxClass(HINSTANCE) {
    return 0;
}
void InitToolBoxHandlers(HWND) {}
HWND CreateToolBox(HWND, ToolBoxCreateRecord*) {
    return nullptr;
}
SIZE GetToolBoxWindowSize(const ToolBoxCreateRecord*) {
    return SIZE{0, 0};
}
int ShowToolBox(HWND, int) {
    return 0;
}
int SelectToolByCommand(HWND, LONG) {
    return 0;
}
void ReselectCurrentTool(HWND) {}
int SwapCurrentAndPreviousTool(HWND) {
    return 0;
}
LONG GetCurrentToolCommand(HWND) {
    return -1;
}
LONG GetCurrentToolFlag(HWND) {
    return -1;
}
