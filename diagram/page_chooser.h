// The page chooser `QelSelPage`: a reduced picture of what is printed with its page grid,
// where a left click picks or drops a page and a right click inverts every page. A page
// shows its mark exactly when it is chosen; marks are drawn by inversion.
#pragma once

#include "diagram/views/view_data.h"
#include "foundation/log_rect.h"

struct SymbolInstance;

struct SelPageWindowData {
    WindowDataHeader header;
    HWND window;
    HWND viewWindow;
    ViewData* viewData;
    SymbolInstance* graph;
    LogRect* pagesRect;
    LogRect* pageRect;
    INT rows;
    INT columns;
    INT pageCount;
    INT selectedOnly;
    INT colourMode;
    INT allPagesMode;
    INT* pageFlags;  // owned by the chooser
};

int RegisterSelPageClass(HINSTANCE instance);
HWND CreateSelPage(HWND parent, int x, int y, int cx, int cy);
SelPageWindowData* GetSelPageData(HWND chooser);
int SetUpSelPage(HWND chooser, HWND diagramWindow, SymbolInstance* graph, LogRect* pagesRect,
                 LogRect* pageRect, int rows, int columns, int selectedOnly);
int SelectAllSelPages(HWND chooser);
int SetSelPageSelectedMode(HWND chooser);
int SetSelPageColorMode(HWND chooser, int colour);
// Copies the pageCount flags and returns how many are set.
int GetSelPageFlags(HWND chooser, INT* flags);
int GetSelPagePageRect(LogRect* rect, SelPageWindowData* data, int n);
int ToggleSelPageFlag(SelPageWindowData* data, int n);
int DrawSelPageMark(SelPageWindowData* data, ViewPort* viewPort, int n);
