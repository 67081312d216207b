// Graphics pages of a report, drawn by the diagram editor's operations.

#include "printing/graphics_pages.h"

#include "foundation/template_variables.h"
#include "printing/report_contents.h"
#include "printing/report_layout.h"
#include "printing/report_pictures.h"

namespace {

// Null until SetGraphPageOperations is called; AddGraphicsPages then fails unless the output kind
// lets it return early.
const tq::GraphPageOperations* g_operations = nullptr;

// The pictures go onto their pages one after another; the first failure stops them.
bool AddPicture(HGLOBAL picture) {
    // No picture counts as success, so the remaining pages still follow.
    if (picture == nullptr)
        return true;
    ReportPicture block{};
    return AddPicturePage(&block, picture);
}

// Goes through the page grid row by row: 2 rows of 3 columns give up to six pictures, the fourth
// from row 2, column 1. Only a failing AddPicture makes it return false.
bool AddPagePictures(const tq::GraphPageOperations& ops, GraphWindowDocument* document,
                     SymbolInstance* graph) {
    ViewPort* port = ops.getViewPort(document);
    LogRect page{}, bounds{};
    const POINT origin{0, 0};
    LONG rows = 0, columns = 0;
    // The snapped page is an input to getPagesBounds, so the order matters. If either call fails,
    // no picture is added and the report carries on.
    if (!ops.snapRectToPages(&page, ops.getViewData(document), &origin) ||
        !ops.getPagesBounds(&bounds, &rows, &columns, &page, graph, 0))
        return true;
    for (LONG row = 1; row <= rows; ++row) {
        for (LONG column = 1; column <= columns; ++column) {
            LogRect clip{};
            // A cell without a rectangle is skipped before any picture is made for it.
            if (ops.getPageRect(&clip, &bounds, &page, row, column) &&
                !AddPicture(ops.makeSelectionPicture(port, graph, 0, &clip)))
                return false;
        }
    }
    return true;
}

}  // namespace

bool AddGraphicsPages(HWND graphWindow, SymbolInstance* graph, LPCSTR headerTemplate, LPCSTR footerTemplate) {
    // Tested before the graph, so this output kind succeeds even with a null graph.
    if (GetReportOutputKind() == 2)
        return true;
    if (graph == nullptr)
        return false;
    const tq::GraphPageOperations* ops = g_operations;
    // Leaving before NewReportPage keeps a childless graph from starting a page.
    if (ops != nullptr && ops->countGraphChildren(graph) == 0)
        return true;
    GraphWindowDocument* document = ops != nullptr ? ops->getGraphEdtData(graphWindow) : nullptr;
    if (document == nullptr)
        return false;
    if (!NewReportPage() || !StartReportSection(GetPageBreakFlag()))
        return false;
    // Set ahead of AddContentsEntry, whose text names both variables.
    SetVariable("RPTTYPE", VAR_TEXT, "Graphics");
    SetVariable("RPTITEM", VAR_TEXT, "");
    SetPageHeader(headerTemplate);
    SetPageFooter(footerTemplate);
    AddContentsEntry("%RPTTYPE% %RPTITEM%", 1);
    // A null clip takes the place of the page rectangle, and the page grid is not consulted.
    if (tq::ReportOpts().onePicturePerGraph)
        return AddPicture(ops->makeSelectionPicture(ops->getViewPort(document), graph, 0, nullptr));
    return AddPagePictures(*ops, document, graph);
}

namespace tq {

// Only the pointer is kept, so the table must outlive its use here.
void SetGraphPageOperations(const GraphPageOperations* operations) {
    g_operations = operations;
}

}  // namespace tq
