// The leading fields of a view window's data: those the editing code reaches through a
// graph window document. The view window appends the rest when it comes.
#pragma once

#include "diagram/view_port.h"
#include "foundation/window_framework.h"

struct SymbolInstance;

struct ViewData {
    WindowDataHeader header;
    HWND window;
    ViewPort viewPort;  // drawing target of everything shown
    SymbolInstance* graph;
};
