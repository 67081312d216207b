// What every graph editor command works on, gathered once by the command handler: the
// window, its document, view, view port and graph, and whether the command's menu item was
// checked when it arrived. The commands' files share it; no caller outside them needs it.
#pragma once

#include <vector>
#include "diagram/graph_editor.h"

#include "diagram/qel_view.h"

struct GraphCommand {
    HWND window;
    GraphWindowDocument* document;
    ViewData* view;
    ViewPort* port;
    SymbolInstance* graph;
    LONG id;
    LONG checked;
};

namespace tq {

// Holds the view's device context for a scope.
class ViewDCHold {
public:
    explicit ViewDCHold(ViewData* view) : view_(view) { AcquireViewDC(view_); }
    ~ViewDCHold() { ReleaseViewDC(view_); }
    ViewDCHold(const ViewDCHold&) = delete;
    ViewDCHold& operator=(const ViewDCHold&) = delete;

private:
    ViewData* view_;
};

// The selected direct children of the graph, in graph order.
std::vector<SymbolInstance*> SelectedChildren(SymbolInstance* graph);
// The first selected child met from the top of the graph down, or none.
SymbolInstance* TopMostSelectedChild(SymbolInstance* graph);
// The check mark of the command's item flipped in the window's menu.
void ToggleCommandCheck(const GraphCommand& command);

// Each returns 1 when it knew the id (and did its work), else 0.
int RunArrangementCommand(const GraphCommand& command);
int RunFormatCommand(const GraphCommand& command);
int RunViewCommand(const GraphCommand& command);

}  // namespace tq
