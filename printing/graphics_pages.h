// Graphics pages: the diagram of a graph editor window printed into the report, as one
// picture or as one picture per printed page of the diagram. The diagram editor lives above
// this library, so it hands over the operations these pages need when it starts.
#pragma once

#include "foundation/log_rect.h"
#include "printing/report_model.h"

struct GraphWindowDocument;
struct SymbolInstance;
struct ViewData;
struct ViewPort;

// True with nothing done on text pages and for a graph without children.
bool AddGraphicsPages(HWND graphWindow, SymbolInstance* graph, LPCSTR headerTemplate, LPCSTR footerTemplate);

namespace tq {

// What the graphics pages ask of the diagram editor.
struct GraphPageOperations {
    // The window's document, or none for a window that is no graph editor.
    GraphWindowDocument* (*getGraphEdtData)(HWND window);
    ViewData* (*getViewData)(GraphWindowDocument* document);
    ViewPort* (*getViewPort)(GraphWindowDocument* document);
    LONG (*countGraphChildren)(SymbolInstance* graph);
    // A picture the caller owns, or none when nothing is drawn.
    HGLOBAL(*makeSelectionPicture)
    (ViewPort* view, SymbolInstance* graph, int selectedOnly, const LogRect* clip);
    int (*snapRectToPages)(LogRect* out, ViewData* view, const POINT* point);
    int (*getPagesBounds)(LogRect* out, LONG* rows, LONG* columns, const LogRect* page, SymbolInstance* graph,
                          int selectedOnly);
    int (*getPageRect)(LogRect* out, const LogRect* origin, const LogRect* page, LONG row, LONG column);
};

// Installed by the diagram editor at its start and taken back (none) when it stops; without
// them every graph window counts as none.
void SetGraphPageOperations(const GraphPageOperations* operations);

}  // namespace tq
