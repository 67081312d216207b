// Printing a graph, or its selected symbols, over as many sheets as it needs, after the
// " Print Graphics " dialog has chosen copies, pages, order, marks and colour.
#pragma once

#include "foundation/log_rect.h"
#include "platform/win_types.h"

struct SymbolInstance;
struct ViewPort;

// One print run's choices.
struct DiagramPrintOptions {
    INT copies;
    INT allPages;
    INT sorted;
    INT reversed;
    INT frame;
    INT cornerMarks;
    INT colour;
    INT pageCount;
    INT* pageFlags;  // pageCount flags, page n chosen when element n-1 is non-zero
};

// 1 when the pages were printed; 0 on a missing argument, a cancelled dialog or no page
// chosen, no printer, a job that cannot start, or a cancelled or failed job.
int PrintDiagram(HWND window, const char* title, SymbolInstance* graph, float pageScale, int selectedOnly);

int RunPrintGraphicsDialog(HWND window, DiagramPrintOptions* options, SymbolInstance* graph,
                           LogRect* pagesRect, LogRect* pageRect, int rows, int columns, int selectedOnly);
int PrintDiagramPages(HWND window, ViewPort* viewPort, DiagramPrintOptions* options, SymbolInstance* graph,
                      const LogRect* pagesRect, const LogRect* pageRect, int rows, int columns,
                      float pageScale, int selectedOnly);
int PrintPageBands(HWND window, ViewPort* viewPort, DiagramPrintOptions* options, SymbolInstance* graph,
                   const LogRect* page, float pageScale, int selectedOnly);
void ClipToPrintableArea(LogRect* rect, const LogRect* area, float pageScale);
int DrawPageFrame(ViewPort* viewPort, const LogRect* area, float pageScale);
int DrawPageCornerMarks(ViewPort* viewPort, const LogRect* area, float pageScale);
int DrawGraphInArea(HWND window, ViewPort* viewPort, SymbolInstance* graph, const LogRect* clip,
                    int selectedOnly);
