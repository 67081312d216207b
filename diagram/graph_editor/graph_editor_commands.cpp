/*
 * Carries a menu command from the window to the code that does the work, and redraws editor
 * windows when something they share has changed. The handler gathers window, document, view, port
 * and graph into one value and offers it to the command families in turn until one accepts the id.
 * The file, edit and help family is handled here, with the selection helpers that the other
 * families share. Refreshing can start from one window and spread to its owning document and the
 * graphs related to that one.
 */
#include "diagram/graph_editor/graph_editor_commands.h"

#include <string>

#include "diagram/diagram_clipboard.h"
#include "diagram/diagram_printing.h"
#include "diagram/graph_editor/graph_editor_command_context.h"
#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/groups.h"
#include "diagram/picture_exchange.h"
#include "diagram/selection_copies.h"
#include "diagram/symbols/symbol_deletion.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/text_symbol.h"
#include "diagram/views/view_page_grid.h"
#include "foundation/application.h"
#include "foundation/font_table.h"
#include "foundation/help_commands.h"
#include "foundation/mdi_frame.h"
#include "foundation/memory_block.h"
#include "foundation/menu_items.h"
#include "foundation/string_utils.h"
#include "foundation/text_edit_dialogs.h"
#include "printing/print_jobs.h"

namespace {

constexpr int kPrintTitleChars = 30;

void PrintGraph(const GraphCommand& c, int selectedOnly) {
    // GetWindowText counts the terminator, so the title holds at most 29 characters of the
    // window's text.
    char title[kPrintTitleChars + 1] = {};
    GetWindowText(c.window, title, kPrintTitleChars);
    NormalizeBlanks(title);
    PrintDiagram(c.window, title, c.graph, c.view->pageScale, selectedOnly);
}

void Undo(const GraphCommand& c) {
    tq::ViewDCHold dc(c.view);
    // The temporary selection is cleared before the undo changes symbols that it may still hold.
    ClearTemporarySelection(c.document, c.view, c.port, c.graph);
    UndoLastChange(&c.document->undo, c.port, 1);
}

void SelectAll(const GraphCommand& c) {
    tq::ViewDCHold dc(c.view);
    ApplyOperationToObjects(c.graph, c.port, FILTER_ALL, OPERATION_SELECT, 0, nullptr);
}

// The short text of the only selected symbol with text, edited in place.
void EditSelectedText(const GraphCommand& c) {
    SymbolInstance* symbol = GetOnlySelectedChild(c.graph);
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (symbol == nullptr || (symbol->kind & SYMBOL_KIND_TEXT) == 0 || block == nullptr)
        return;
    const std::string before = block->text != nullptr ? block->text : "";
    // The dialog works on a copy in global memory. One zeroed byte beyond the text ends the
    // string: "abc" takes 4 bytes, of which 3 are copied.
    GlobalTextHandle text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, before.size() + 1);
    if (text == nullptr)
        return;
    if (auto* p = static_cast<char*>(GlobalLock(text))) {
        before.copy(p, before.size());
        GlobalUnlock(text);
    }
    // The dialog gets the address of the handle, so from here on the handle may be another one or
    // null, and it is read afresh.
    if (EditShortText(c.window, &text)) {
        const char* p = text != nullptr ? static_cast<const char*>(GlobalLock(text)) : nullptr;
        const std::string after = p != nullptr ? p : "";
        if (p != nullptr)
            GlobalUnlock(text);
        // Confirming without a change leaves the symbol untouched and undrawn.
        if (after != before) {
            SetTextSymbolText(symbol, after.c_str());
            // A block without a font takes the default one, and takes it before fitting or
            // drawing. The added reference accounts for the block's use of that shared font.
            if (block->font == nullptr) {
                block->font = GetDefaultTextFont();
                AddFontReference(block->font);
            }
            tq::ViewDCHold dc(c.view);
            if (c.document->autoAdjust)
                FitSymbol(c.port, symbol, 1);
            else
                DrawSymbolIfVisible(c.port, symbol);
        }
    }
    // Runs after cancelling as well as after confirming, and frees whichever handle is held by
    // then.
    if (text != nullptr)
        GlobalFree(text);
}

// File, edit and help commands; 0 for an id of another family.
int RunFileEditCommand(const GraphCommand& c) {
    UndoRecord* undo = &c.document->undo;
    switch (c.id) {
        case 21021:
            CreateGraphWindow(GetMdiFrameWindow());
            return 1;
        case 21025:
            // Posted, not sent, so that this handler finishes with the document before the window
            // starts to close.
            PostMessage(c.window, WM_CLOSE, 0, 0);
            return 1;
        case 21030:
        case 21031:
            PrintGraph(c, c.id == 21031 ? 1 : 0);
            return 1;
        case 21032:
            if (ChoosePrinter(c.window) == IDOK)
                RefreshRelatedGraphWindows(c.document, 0, 1);
            return 1;
        case 21038:
            PostMessage(GetMdiFrameWindow(), WM_CLOSE, 0, 0);
            return 1;
        case 21061:
            Undo(c);
            return 1;
        case 21062:
        case 21063:
            CommitUndoRecords(undo);
            CopySelectionToClipboard(c.window, c.document, c.id == 21062 ? 1 : 0);
            return 1;
        case 21064:
            CommitUndoRecords(undo);
            PasteClipboardAsSymbol(c.window, c.document);
            return 1;
        case 21065:
            CommitUndoRecords(undo);
            DeleteSelectedSymbols(c.window, c.document, 1, 1, 1);
            return 1;
        case 21066:
            CommitUndoRecords(undo);
            DuplicateSelection(c.window, c.document);
            return 1;
        case 21067:
            CommitUndoRecords(undo);
            AddSymbolsForSelectedObjects(c.window, c.document);
            return 1;
        case 21068:
            SelectAll(c);
            return 1;
        case 21069:
            EditSelectedText(c);
            return 1;
        case 21070:
            ImportPicture(c.window, c.document);
            return 1;
        case 21071:
            ExportSelectionPicture(c.window, c.document);
            return 1;
        case 21072:
            tq::ToggleCommandCheck(c);
            // The mark was read before it was toggled: a checked item becomes unchecked and sets
            // 0, an unchecked one sets 1, so flag and mark agree.
            SetViewExportColorFlag(c.checked ? 0 : 1);
            return 1;
        case 21341:
        case 21342:
        case 21343:
            RunHelpCommand(c.window, c.id);
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// Looks at direct children alone, so a selected symbol inside a group is not found. The result is
// a separate list, which lets callers reorder the graph while walking it; a symbol that is no
// group gives an empty one.
std::vector<SymbolInstance*> tq::SelectedChildren(SymbolInstance* graph) {
    std::vector<SymbolInstance*> out;
    GroupSymbol* group = AsGroupSymbol(graph);
    if (group == nullptr)
        return out;
    for (LONG i = 0; i < group->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&group->children, i));
        if (child != nullptr && (child->display & SYMBOL_SELECTED) != 0)
            out.push_back(child);
    }
    return out;
}

SymbolInstance* tq::TopMostSelectedChild(SymbolInstance* graph) {
    GroupSymbol* group = AsGroupSymbol(graph);
    if (group == nullptr)
        return nullptr;
    // Later children lie on top, so the walk starts at the end.
    for (LONG i = group->children.count - 1; i >= 0; --i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&group->children, i));
        if (child != nullptr && (child->display & SYMBOL_SELECTED) != 0)
            return child;
    }
    return nullptr;
}

void tq::ToggleCommandCheck(const GraphCommand& command) {
    ToggleMenuItemCheck(GetWindowMenuOrFrameMenu(command.window), static_cast<UINT>(command.id));
}

// Returns 0 when the window or its owning document has no view, and 1 otherwise, even for an id
// that no family knows. A null event counts as id 0, unchecked.
LRESULT GraphEdtOnCommand(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr || document->viewData == nullptr)
        return 0;
    GraphWindowDocument* owning = GetOwningDocument(document);
    if (owning == nullptr || owning->viewData == nullptr)
        return 0;
    // The port points into the view's own data, so the gathered value is good just for this one
    // command.
    GraphCommand c{window,
                   document,
                   document->viewData,
                   &document->viewData->viewPort,
                   document->graph,
                   event != nullptr ? event->command.id : 0,
                   event != nullptr ? event->command.checked : 0};
    // Every command needs the graph; without one the command is still accepted.
    if (c.graph == nullptr)
        return 1;
    // Evaluation stops at the first family that returns 1, so an id claimed by two families would
    // reach the earlier one alone.
    if (!RunFileEditCommand(c) && !tq::RunArrangementCommand(c) && !tq::RunFormatCommand(c))
        tq::RunViewCommand(c);
    return 1;
}

// With fit, symbols are resized first, because the page grid computed next should reflect their
// new extent; the redraw comes last.
void RefreshGraphWindow(GraphWindowDocument* document, int fit) {
    if (document == nullptr || document->viewData == nullptr)
        return;
    ViewData* view = document->viewData;
    if (fit && document->graph != nullptr) {
        // The inner scope gives the device context back before the grid is computed and the view
        // invalidated.
        tq::ViewDCHold dc(view);
        ApplyOperationToObjects(document->graph, &view->viewPort, FILTER_ALL, OPERATION_FIT, 0, nullptr);
    }
    ComputePageGrid(view);
    InvalidateView(view);
}

int RefreshRelatedGraphWindows(GraphWindowDocument* document, int fit, int related) {
    if (document == nullptr)
        return 0;
    RefreshGraphWindow(document, fit);
    // Without an owning document there is no family to follow, and refreshing this window still
    // counts as success.
    if (!related || document->owningDocument == nullptr)
        return 1;
    GraphWindowDocument* owning = document->owningDocument;
    if (owning != document)
        RefreshGraphWindow(owning, fit);
    // RelatedGraphs leaves out the owning graph, refreshed above, and the test below leaves out
    // the starting document. A graph that no window shows is skipped.
    for (SymbolInstance* other : tq::RelatedGraphs(owning->graph)) {
        GraphWindowDocument* each = AsGraphSymbol(other)->windowDocument;
        if (each != nullptr && each != document)
            RefreshGraphWindow(each, fit);
    }
    return 1;
}

// Collects the graphs into a list before anyone acts on them. The walk keeps its position in a
// cursor reached through the graph, so a second walk started during a refresh could otherwise
// disturb the first.
std::vector<SymbolInstance*> tq::RelatedGraphs(SymbolInstance* graph) {
    std::vector<SymbolInstance*> out;
    if (graph == nullptr)
        return out;
    ResetRelatedGraphCursor(graph);
    while (SymbolInstance* other = NextRelatedGraph(graph)) {
        if (AsGraphSymbol(other) != nullptr && other != graph)
            out.push_back(other);
    }
    return out;
}
