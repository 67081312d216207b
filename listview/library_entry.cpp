// Loading the library registers the grid's window class; unloading unregisters it.
#include "listview/grid.h"

namespace {

struct ClassRegistration {
    ClassRegistration() {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = tq::datatbl::GridWindowProc;
        wc.cbWndExtra = 4;  // the grid's state
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = TQ_DATATBL_CLASS;
        RegisterClass(&wc);
    }
    ~ClassRegistration() { UnregisterClass(TQ_DATATBL_CLASS, nullptr); }
};

const ClassRegistration registration;

}  // namespace
