// Loading the library registers the grid's window class; unloading unregisters it. The
// loader runs these two as the library's entry and exit, as it would a DLL's.
#include "listview/grid.h"

namespace {

__attribute__((constructor)) void RegisterGridClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = tq::datatbl::GridWindowProc;
    wc.cbWndExtra = 4;  // the grid's state
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = TQ_DATATBL_CLASS;
    RegisterClass(&wc);
}

__attribute__((destructor)) void UnregisterGridClass() {
    UnregisterClass(TQ_DATATBL_CLASS, nullptr);
}

}  // namespace
