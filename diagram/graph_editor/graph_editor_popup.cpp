/*
 * Opens the context menu on a right click, scrolls the view from the keyboard, names symbols in
 * the status bar and ends selections. A right click comes in two halves: the press, handled with
 * the editor's tools, clears the selection and sets GESTURE_RIGHT_SELECT; the release here
 * hit-tests, selects the symbol and shows a menu that a hook may trim or refuse. Moves with the
 * right button down feed the status text through the same kind of hit test. The state shared
 * between these steps lives in the document: gesture code, current tool, current symbol and
 * temporary group flag.
 */
#include "diagram/graph_editor/graph_editor_popup.h"

#include <string>

#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/title_block.h"
#include "foundation/frame_bars.h"
#include "foundation/menu_cache.h"
#include "foundation/status_bar.h"

namespace {

constexpr size_t kLabelLimit = 163;  // the label buffer of 164 characters

// Only events the inner view handed on are the editor's.
GraphWindowDocument* HandedOn(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || event == nullptr || !event->forwarded || document->viewData == nullptr)
        return nullptr;
    return document;
}

// Both ends are included. It runs from the highest position down, because each deletion shifts the
// items after it and would spoil an upward count.
void DeleteItems(HMENU menu, int from, int to) {
    for (int position = to; position >= from; --position)
        DeleteMenu(menu, position, MF_BYPOSITION);
}

bool IsLineClass(DWORD classId) {
    return classId == SYMBOL_CLASS_LINE || classId == SYMBOL_CLASS_POLYLINE || classId == SYMBOL_CLASS_LINK;
}

}  // namespace

int TrimGraphPopupMenu(GraphWindowDocument*, HMENU popup, SymbolInstance* symbol) {
    if (popup == nullptr || symbol == nullptr)
        return 0;
    const bool text = (symbol->kind & SYMBOL_KIND_TEXT) != 0;
    const bool closed = (symbol->kind & SYMBOL_KIND_CLOSED) != 0;
    const bool link = (symbol->kind & SYMBOL_KIND_LINK) != 0;
    const bool line = IsLineClass(symbol->classId);
    // Positions go downwards, so that each names an item of the menu as it was loaded.
    if (HMENU arrange = GetSubMenu(popup, 16)) {
        // For a closed symbol the original items 3 and 6 onwards remain; 4 and 5 go before 0 to 2
        // so that their positions still hold. For others 0 to 2 remain, and links keep 4 to 6 as
        // well.
        if (closed) {
            DeleteItems(arrange, 4, 5);
            DeleteItems(arrange, 0, 2);
        } else {
            if (!link)
                DeleteItems(arrange, 4, 6);
            DeleteMenu(arrange, 3, MF_BYPOSITION);
        }
    }
    // This has to follow the lookup of submenu 16: once items 10 to 13 are gone, that submenu
    // stands at position 12.
    if (!text)
        DeleteItems(popup, 10, 13);
    // Position 7 still holds here, since only items after it have been deleted so far.
    if (HMENU lines = GetSubMenu(popup, 7)) {
        if (!line && !link)
            DeleteItems(lines, 12, 14);
        if (!line)
            DeleteItems(lines, 6, 11);
    }
    if (!closed)
        DeleteItems(popup, 4, 5);
    if (!text || symbol->classId == SYMBOL_CLASS_TITLE_BLOCK)
        DeleteMenu(popup, 2, MF_BYPOSITION);
    return 1;
}

LRESULT GraphEdtOnRightButtonUp(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = HandedOn(window, event);
    // The release counts only if the press was made with the selection tool and no tracking was
    // running, since that is when GraphEdtOnRightButtonDown sets this code.
    if (document == nullptr || document->gestureCode != GESTURE_RIGHT_SELECT)
        return 1;
    ViewData* view = document->viewData;
    ViewPort* port = &view->viewPort;
    POINT point{event->button.logicalX, event->button.logicalY};
    SHORT handle = -1, part = -1;
    SymbolInstance* symbol = HitTestGroup(port, document->graph, &point, &handle, &part, 1);
    // Over empty ground the menu needs Ctrl. The hook then receives a null symbol, and
    // TrimGraphPopupMenu answers that with 0, which means no popup.
    if (symbol == nullptr && !event->button.controlDown)
        return 1;
    // The press has already cleared the selection, so the menu's commands apply to the symbol
    // under the pointer.
    if (symbol != nullptr)
        SelectSymbol(port, symbol);
    // TrackPopupMenu takes screen coordinates. The offset of 6 pixels puts the menu's top left
    // corner above and left of the pointer, so the pointer starts inside it.
    POINT screen{event->button.x, event->button.y};
    ClientToScreen(event->window, &screen);
    screen.x -= 6;
    screen.y -= 6;
    HMENU menu = LoadCachedMenu("GedPopup");
    if (menu == nullptr)
        return 1;
    HMENU popup = GetSubMenu(menu, 0);
    EditorHookTable* hooks = GetEditorHooks(window);
    if (hooks != nullptr && hooks->popupTrimming != nullptr &&
        !hooks->popupTrimming(document, popup, symbol)) {
        ReleaseCachedMenu(menu);
        return 1;
    }
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, window, nullptr);
    // The trimming changed this copy: the next popup loads the resource afresh.
    ReleaseCachedMenu(menu);
    return 1;
}

LRESULT GraphEdtOnMouseMove(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = HandedOn(window, event);
    if (document != nullptr && event->move.rightDown) {
        const POINT point{event->move.logicalX, event->move.logicalY};
        ShowStatusTextAtPoint(document, &point);
    }
    return 1;
}

LRESULT GraphEdtOnKeyDown(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || event == nullptr || document->viewWindow == nullptr)
        return 1;
    // One row turns a key into the scroll message that a click on the scroll bar would send. Home
    // and End page sideways, while the page keys page vertically.
    struct KeyScroll {
        WORD key;
        UINT message;
        WPARAM code;
    };
    static constexpr KeyScroll kKeys[] = {
        {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},   {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
        {VK_END, WM_HSCROLL, SB_PAGEDOWN},   {VK_HOME, WM_HSCROLL, SB_PAGEUP},
        {VK_LEFT, WM_HSCROLL, SB_LINEUP},    {VK_UP, WM_VSCROLL, SB_LINEUP},
        {VK_RIGHT, WM_HSCROLL, SB_LINEDOWN}, {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
    };
    for (const KeyScroll& k : kKeys) {
        if (k.key == event->key.key) {
            PostMessage(document->viewWindow, k.message, k.code, 0);
            break;
        }
    }
    return 1;
}

void ShowSymbolStatusText(GraphWindowDocument* document, SymbolInstance* symbol) {
    if (document == nullptr || document->currentTool != TOOL_SELECT)
        return;
    if (symbol == nullptr) {
        SetStatusBarText(GetStatusBarWindow(), "", 0);
        return;
    }
    std::string label;
    // A symbol without a label leaves the bar's text as it was; only a null symbol clears it.
    if (!GetSymbolLabel(symbol, &label))
        return;
    if (label.size() > kLabelLimit)
        label.resize(kLabelLimit);
    SetStatusBarText(GetStatusBarWindow(), label.c_str(), 0);
}

void ShowStatusTextAtPoint(GraphWindowDocument* document, const POINT* point) {
    if (document == nullptr || point == nullptr || document->currentTool != TOOL_SELECT ||
        document->viewData == nullptr)
        return;
    // The bar is checked first so that no hit test is spent on each mouse move while it is hidden.
    BOOL shown = FALSE;
    if (GetFrameStatusBar(&shown) == nullptr || !shown)
        return;
    SHORT handle = -1, part = -1;
    SymbolInstance* symbol =
        HitTestGroup(&document->viewData->viewPort, document->graph, point, &handle, &part, 1);
    ShowSymbolStatusText(document, symbol);
}

void ClearTemporarySelection(GraphWindowDocument* document, ViewData* view, ViewPort* port,
                             SymbolInstance* graph) {
    if (document == nullptr)
        return;
    if (graph != nullptr && (graph->display & SYMBOL_SELECTED) != 0)
        UnselectSymbol(port, graph);
    // The graph itself is exempt: it stays the current symbol, and the temporary group flag cannot
    // lead to its deletion here.
    if (document->currentSymbol != nullptr && document->currentSymbol != graph) {
        // Unselecting comes before the deletion because it still needs the symbol. A temporary
        // group exists only for the selection, so it is deleted with it; an ordinary symbol is
        // just let go.
        UnselectSymbol(port, document->currentSymbol);
        if (document->temporaryGroupFlag)
            DeleteGroupSymbol(document->currentSymbol);
        document->currentSymbol = nullptr;
    }
    document->temporaryGroupFlag = 0;
    if (view != nullptr)
        view->trackedSymbol = nullptr;
    SetStatusBarText(GetStatusBarWindow(), "", 0);
}

void ClearSelection(GraphWindowDocument* document, ViewData* view, ViewPort* port, SymbolInstance* graph) {
    // The temporary group goes first, then the children of the graph that are selected in their
    // own right.
    ClearTemporarySelection(document, view, port, graph);
    if (graph != nullptr)
        ApplyOperationToObjects(graph, port, FILTER_SELECTED, OPERATION_UNSELECT, 0, nullptr);
}
