// The graph editor test host: what a program embedding the editor does, headless. It starts
// the library, registers QelGraphEdt with its own menu, accelerators and caption templates,
// registers a mergeable object-symbol class and a link class, sets hooks that record their calls, and opens
// CreateGraphWindow(0) with a model and a graph. Tests drive it as a user would: tools chosen through slot
// 28, device-pixel mouse input to the view with Shift, Ctrl or Escape held, keys, and popups answered.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagram/arrow_symbols.h"
#include "diagram/diagram_library.h"
#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"
#include "diagram/graph_editor.h"
#include "diagram/graph_editor/graph_editor_tools.h"
#include "diagram/groups.h"
#include "diagram/merged_chains.h"
#include "diagram/object_classes.h"
#include "diagram/picture_symbols.h"
#include "diagram/point_lists.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/table_symbols.h"
#include "diagram/text_symbol.h"
#include "diagram/title_block.h"
#include "foundation/menu_cache.h"
#include "foundation/template_variables.h"
#include "platform/gdi/png.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/diagram/graph_editor_host_ids.h"
#include "tests/platform/gdi_canvas.h"

namespace tq::test {

// The hooks' calls, one line each.
inline std::vector<std::string>& HookCalls() {
    // One list shared by the whole test program, since a static in an inline function is a single
    // object across translation units. Hooks append to it as they run, and OpenHost and CloseHost
    // clear it, so a test reads only its own calls in the order they were made.
    static std::vector<std::string> calls;
    return calls;
}

// The point tool's symbol is an ellipse 1000 units wide and high, centred on the point: a press at
// (2000, 3000) gives the rectangle 1500, 2500 to 2500, 3500. The tool's parameter only goes into
// the record.
inline SymbolInstance* HostPointTool(GraphWindowDocument*, ViewPort*, SymbolInstance*, DynArray* points,
                                     LONG parameter) {
    // Just the first point is used, so the list must hold at least one. It is copied out before
    // anything else happens.
    const POINT p = *static_cast<POINT*>(GetArrayElement(points, 0));
    HookCalls().push_back("point tool " + std::to_string(parameter));
    const LogRect r{p.x - 500, p.y - 500, p.x + 500, p.y + 500};
    return CreateEllipseSymbol(&r);
}

// The tool id is read from the document, not passed in. The symbol may be null, and the suffix
// tells a test which of the two cases it got.
inline void HostCustomTool(GraphWindowDocument* document, ViewPort*, SymbolInstance*,
                           SymbolInstance* symbol) {
    HookCalls().push_back("custom tool " + std::to_string(document->currentTool) +
                          (symbol ? " on a symbol" : ""));
}

// The distance is written without a space, so a move by 500 and -250 is recorded as "moved
// 500,-250".
inline void HostAfterMove(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance*, LONG dx,
                          LONG dy) {
    HookCalls().push_back("moved " + std::to_string(dx) + "," + std::to_string(dy));
}

// Returns a reference so that a test can write RelinkAnswer() = 0 and have HostRelinkCheck answer
// 0 from then on. CloseHost puts it back to 1, so one test's answer does not leak into the next.
inline int& RelinkAnswer() {
    static int answer = 1;
    return answer;
}

// The host's own symbol classes: object symbols that merge into chains, and the links
// between them that application link tool 32844 makes.
constexpr DWORD kHostMergeableClass = 40;
constexpr DWORD kHostLinkClass = 48;

inline int HostLinkStart(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance*, LONG parameter) {
    HookCalls().push_back("link start " + std::to_string(parameter));
    return 1;
}

// Two ends are the same symbol when their pointers are equal. The answer is 1 in either case, so a
// link from a symbol to itself is told apart by the recorded text alone.
inline int HostLinkCheck(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance* source,
                         SymbolInstance* target, LONG) {
    HookCalls().push_back(source == target ? "link check to itself" : "link check");
    return 1;
}

// The link gets the host's own class instead of the built-in one, so RegisterHostSymbolClasses
// must have run before a link tool is used.
inline SymbolInstance* HostLinkCreator(GraphWindowDocument*, ViewPort*, SymbolInstance*,
                                       SymbolInstance* source, SymbolInstance* target, const POINT* points,
                                       int count, LONG) {
    HookCalls().push_back("link made of " + std::to_string(count) + " points");
    return CreateLinkOfClass(kHostLinkClass, source, target, points, count);
}

// The call is recorded before the answer is fetched, so a refused relink leaves a line too, naming
// the end concerned.
inline int HostRelinkCheck(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance*, SymbolInstance*,
                           const POINT*, int first) {
    HookCalls().push_back(first ? "relink first end" : "relink last end");
    return RelinkAnswer();
}

inline void HostDoubleClick(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance* symbol) {
    HookCalls().push_back(symbol != nullptr ? "double click on class " + std::to_string(symbol->classId)
                                            : "double click on nothing");
}

inline void HostAfterResize(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance* symbol,
                            const Matrix2x3*) {
    HookCalls().push_back("resized class " + std::to_string(symbol->classId));
}

// A call for column 1 with 250 applied at its right edge is recorded as "column 1 right 250".
inline void HostAfterColumnResize(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance*,
                                  LONG column, LONG applied, int rightEdge) {
    HookCalls().push_back("column " + std::to_string(column) + (rightEdge ? " right " : " left ") +
                          std::to_string(applied));
}

// What the application's window creator does: a new editor window, a child of `parent` or
// top-level without one, with an empty model and graph.
inline HWND CreateEmptyEditorWindow(HWND parent) {
    HWND window = CreateGraphWindow(parent);
    // The document is made by HostCreate while the window is being created, so it can be fetched
    // straight away. Null here means the window has no document, and the caller gets null back.
    GraphWindowDocument* document = GetGraphEdtData(window);
    if (document == nullptr)
        return nullptr;
    MoveWindow(window, 0, 0, 480, 360, TRUE);
    ShowWindow(window, SW_SHOW);
    // The model goes in before the graph, the same order as in OpenHost. HostDestroy frees
    // whatever model and graph the document holds, so the caller does not.
    AttachModelToWindow(document, CreateDiagramModel(0, 0, 1));
    AttachGraphToWindow(document, CreateGraph(0));
    return window;
}

// The library must be started first, because the second class is built from the registered link
// class. The ASSERT macros return from the function on failure, which is why it has to return
// void.
inline void RegisterHostSymbolClasses() {
    SymbolClassRecord mergeable;
    // Defaults come first, because they would overwrite fields set earlier. The lines below then
    // change just what makes this class differ.
    InitSymbolClassDefaults(&mergeable);
    mergeable.classId = kHostMergeableClass;
    std::strncpy(mergeable.name, "Entity", sizeof mergeable.name - 1);
    mergeable.instanceSize = sizeof(MergedSymbol);
    mergeable.canMerge = 1;
    mergeable.canCopy = 1;
    mergeable.ops.CopyConstruct = ShapeCopyConstruct;
    ASSERT_EQ(RegisterSymbolClass(&mergeable), 1);
    const SymbolClassRecord* link = FindSymbolClassRecord(SYMBOL_CLASS_LINK);
    ASSERT_NE(link, nullptr);
    // A copy by value: the new class keeps the built-in link's size, flags and operations, while
    // the registered record itself stays unchanged when the id and name are replaced.
    SymbolClassRecord relationship = *link;
    relationship.classId = kHostLinkClass;
    // strncpy fills the rest of its count with zeros, so nothing of the copied name shows after
    // the new one.
    std::strncpy(relationship.name, "Relationship", sizeof relationship.name - 1);
    ASSERT_EQ(RegisterSymbolClass(&relationship), 1);
}

// The shape of each popup shown: its item count, then the counts of its sub-menus 7 and 16.
inline std::vector<std::vector<int>>& PopupShapes() {
    static std::vector<std::vector<int>> shapes;
    return shapes;
}

// For this message wParam carries the menu about to open. A popup of 20 items whose position 7
// opens 3 items and whose position 16 opens nothing is recorded as {20, 3, -1}. Positions count
// from zero.
inline LRESULT HostInitMenuPopup(HWND, HandlerEvent* event) {
    HMENU menu = reinterpret_cast<HMENU>(event->wParam);
    std::vector<int> shape{GetMenuItemCount(menu)};
    for (int position : {7, 16}) {
        HMENU sub = GetSubMenu(menu, position);
        shape.push_back(sub != nullptr ? GetMenuItemCount(sub) : -1);
    }
    PopupShapes().push_back(shape);
    return 1;
}

// The host's window and its driving, for a test fixture to open and close.
class GraphEditorHostWindow {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;

    // Creates the document as the window's own data and starts it with the host's menu and
    // accelerators. It answers 0 if either step fails, and the caption ids are set only once both
    // have succeeded.
    static LRESULT HostCreate(HWND window, HandlerEvent*) {
        auto* document =
            static_cast<GraphWindowDocument*>(AllocWindowData(window, sizeof(GraphWindowDocument)));
        if (document == nullptr ||
            !InitGraphWindowDocument(0, document, window, IDR_HOST_MENU, IDR_HOST_ACCELERATORS))
            return 0;
        document->modelCaptionId = IDS_HOST_MODEL_CAPTION;
        document->untitledModelCaptionId = IDS_HOST_UNTITLED_MODEL;
        document->subModelCaptionId = IDS_HOST_SUBMODEL_CAPTION;
        document->untitledSubModelCaptionId = IDS_HOST_UNTITLED_SUBMODEL;
        return 1;
    }
    // Takes the document apart from the outside in: undo record, graph, model, then menu. The undo
    // record goes while the graph and model still exist, and each freed pointer is nulled so later
    // readers of the document find nothing there.
    static LRESULT HostDestroy(HWND window, HandlerEvent*) {
        GraphWindowDocument* document = GetGraphEdtData(window);
        if (document == nullptr)
            return 0;
        ClearUndoRecord(&document->undo);
        if (document->graph != nullptr) {
            tq::FreeGraphWithSymbols(document->graph);
            document->graph = nullptr;
        }
        if (document->model != nullptr) {
            // The graph has just been freed, so the model's pointer to it is dropped before the
            // model is handed to the unload and free calls.
            document->model->graph = nullptr;
            UnloadDiagramModel(document->model);
            FreeDiagramModel(document->model);
            document->model = nullptr;
        }
        // Windows destroys a menu that is still attached when its window is destroyed. This one
        // belongs to the menu cache, so it is detached first and then given back through
        // ReleaseCachedMenu.
        if (document->header.menu != nullptr && GetMenu(window) == document->header.menu)
            SetMenu(window, nullptr);
        ReleaseCachedMenu(document->header.menu);
        return 0;
    }
    // The library fills the table with its editor handlers first, and the host then replaces three
    // of them. Reversing the order would lose the host's entries. Since destroy is replaced,
    // HostDestroy has to do the freeing itself.
    static void HostClassInit(HWND window) {
        InitGraphEdtHandlerTable(window);
        WindowHandlerTable* table = GetClassHandlerTable(window);
        table->create = HostCreate;
        table->destroy = HostDestroy;
        table->initMenuPopup = HostInitMenuPopup;
        // The class state is read as the hook table, so this must come after the table has been
        // initialised above.
        EditorHookTable* hooks = reinterpret_cast<EditorHookTable*>(table->classState);
        hooks->pointToolCreator = HostPointTool;
        hooks->customTool = HostCustomTool;
        hooks->afterMove = HostAfterMove;
        hooks->linkStartCheck = HostLinkStart;
        hooks->linkCheck = HostLinkCheck;
        hooks->linkCreator = HostLinkCreator;
        hooks->relinkCheck = HostRelinkCheck;
        hooks->doubleClick = HostDoubleClick;
        hooks->afterResize = HostAfterResize;
        hooks->afterColumnResize = HostAfterColumnResize;
    }

    // Each step relies on those before it: library, object class, symbol classes, window class,
    // window, model, graph. A failed ASSERT leaves at that point, with the later members still
    // null.
    void OpenHost() {
        ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
        ObjectClassRecord r;
        InitObjectClassRecord(&r);
        r.classId = 1;
        ASSERT_EQ(RegisterObjectClass(&r), 1);
        RegisterHostSymbolClasses();
        ASSERT_EQ(RegisterWindowClass(GRAPH_EDITOR_CLASS, nullptr, 0, HostClassInit), 1);
        window = CreateGraphWindow(nullptr);
        ASSERT_NE(window, nullptr);
        document = GetGraphEdtData(window);
        ASSERT_NE(document, nullptr);
        MoveWindow(window, 0, 0, kWidth, kHeight, TRUE);
        ShowWindow(window, SW_SHOW);
        model = CreateDiagramModel(0, 0, 1);
        ASSERT_EQ(AttachModelToWindow(document, model), 1);
        ASSERT_EQ(AttachGraphToWindow(document, CreateGraph(0)), 1);
        // The view is fetched after the graph is attached, and the check below stops the set-up if
        // there is none by then.
        view = document->viewData;
        viewWindow = document->viewWindow;
        ASSERT_NE(view, nullptr);
        UpdateWindow(window);
        // Drops what the set-up recorded. The pump below comes after this, so a hook or popup it
        // triggers stays in the lists.
        HookCalls().clear();
        PopupShapes().clear();
        automation::PumpMessages();
    }
    // The window goes before the library stops, because HostDestroy still calls library functions.
    // A test may have closed the window itself, hence the IsWindow check.
    void CloseHost() {
        if (IsWindow(window))
            DestroyWindow(window);
        StopDiagramLibrary(nullptr);
        tq::ResetDiagramLibraryState();
        tq::ResetGraphEditorState();
        tq::ResetGraphEditorToolState();
        FreeVariables();
        HookCalls().clear();
        RelinkAnswer() = 1;
    }

    // The tool box's report of a tool chosen.
    void PickTool(LONG commandId, LONG parameter = 0, bool ctrl = false) {
        // Calls the class's toolSelected handler directly with a filled event, so the choice takes
        // effect before PickTool returns and no message is queued.
        WindowHandlerTable* table = GetClassHandlerTable(window);
        HandlerEvent event;
        InitWindowEventRecord(&event, table, document, window, 0, 0, 0);
        event.tool.commandId = commandId;
        // Keeps bit 15 of the id: link tool 32844 is 0x804C and gives 0x8000, while an id below
        // 32768 gives 0.
        event.tool.commandFlag = commandId & 0x8000;
        event.tool.parameter = parameter;
        // 0x8000 is the bit GetKeyState sets for a key that is held down.
        event.tool.ctrlDown = ctrl ? 0x8000 : 0;
        table->toolSelected(window, &event);
    }

    // The view's device pixel of a logical point.
    POINT Device(LONG x, LONG y) const {
        POINT p{x, y};
        TransformPointToDevice(&p, &p, &view->viewPort.toDevice);
        return p;
    }
    POINT Logical(POINT device) const {
        // The point was passed by value, so converting it in place leaves the caller's copy alone.
        TransformPointToDevice(&device, &device, &view->viewPort.toLogical);
        return device;
    }
    void Mouse(UINT message, POINT device) {
        // Messages are pumped after every event, so the view has dealt with one before the next is
        // sent.
        ASSERT_TRUE(automation::MouseButton(viewWindow, device.x, device.y, message));
        automation::PumpMessages();
    }
    // A press, moves in steps to the end, and a release there, in device pixels.
    void Drag(POINT from, POINT to, int steps = 3) {
        Mouse(WM_LBUTTONDOWN, from);
        // Multiplying before dividing makes the last move land exactly on the end point. From (10,
        // 10) to (40, 70) in 3 steps the moves go to (20, 30), (30, 50) and (40, 70). With 0 steps
        // there is no move at all.
        for (int i = 1; i <= steps; ++i)
            Mouse(WM_MOUSEMOVE, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        Mouse(WM_LBUTTONUP, to);
    }
    void Click(POINT at) {
        Mouse(WM_LBUTTONDOWN, at);
        Mouse(WM_LBUTTONUP, at);
    }

    // A snapshot in list order: symbols added later do not appear in it, and the pointers still
    // belong to the graph.
    std::vector<SymbolInstance*> Children() const {
        std::vector<SymbolInstance*> out;
        PointerList* list = &reinterpret_cast<GroupSymbol*>(document->graph)->children;
        for (LONG i = 0; i < list->count; ++i)
            out.push_back(static_cast<SymbolInstance*>(GetPointerAt(list, i)));
        return out;
    }
    // Hands the symbol to the graph, which HostDestroy frees together with its symbols, and
    // returns it so that creation and adding fit in one expression.
    SymbolInstance* Add(SymbolInstance* symbol) {
        AddGroupChild(document->graph, symbol);
        return symbol;
    }
    // One symbol of every built-in kind, in a grid of cells 6000 wide and 5000 high, with
    // the cells' logical rectangles: rectangle, ellipse, rounded rectangle, text; line,
    // polyline, polygon, bitmap; link with its arrow, table, group, title block.
    std::vector<LogRect> AddEveryBuiltInShape() {
        // Logical y grows upwards, so a cell's top is its larger y. The first cell is -15500, 4000
        // to -9500, 9000. Neighbours are 2500 apart across and 1500 apart down, which leaves empty
        // space for clicks between shapes.
        std::vector<LogRect> cells;
        for (LONG top : {9000, 2500, -4000})
            for (LONG left : {-15500, -7000, 1500, 10000})
                cells.push_back(LogRect{left, top - 5000, left + 6000, top});
        Add(CreateRectangleSymbol(&cells[0]));
        Add(CreateEllipseSymbol(&cells[1]));
        Add(CreateOvalSymbol(&cells[2], 1500, 1500));
        Add(CreateTextSymbol(&cells[3], "Customer order", nullptr, TEXT_FLAGS_CENTERED));
        const LogRect& l = cells[4];
        const POINT a{l.x1, l.y1}, b{l.x2, l.y2};
        Add(CreateLineSymbol(&a, &b));
        const LogRect& p = cells[5];
        // A peak: in this cell the points are (-7000, -2500), (-4000, 2500) and (-1000, -2500).
        // The polygon below points the other way, with its flat side at the top.
        const POINT poly[] = {{p.x1, p.y1}, {(p.x1 + p.x2) / 2, p.y2}, {p.x2, p.y1}};
        Add(CreatePolylineSymbol(poly, 3));
        const LogRect& g = cells[6];
        const POINT gon[] = {{g.x1, g.y2}, {g.x2, g.y2}, {(g.x1 + g.x2) / 2, g.y1}};
        Add(CreatePolygonSymbol(gon, 3));
        Add(CreateBitmapSymbol(&cells[7], SolidBitmap(8, 8, RGB(255, 0, 0)), nullptr));
        const LogRect& k = cells[8];
        // Two boxes 2000 wide stand at the cell's sides, leaving 2000 between them for the link,
        // which runs level from (-13500, -6500) to (-11500, -6500). This cell yields three
        // symbols, so from here on a cell's index no longer matches the order of adding.
        const LogRect from{k.x1, k.y1 + 1500, k.x1 + 2000, k.y2 - 1500};
        const LogRect to{k.x2 - 2000, k.y1 + 1500, k.x2, k.y2 - 1500};
        SymbolInstance* source = Add(CreateRectangleSymbol(&from));
        SymbolInstance* target = Add(CreateRectangleSymbol(&to));
        const POINT ends[] = {{from.x2, (from.y1 + from.y2) / 2}, {to.x1, (to.y1 + to.y2) / 2}};
        SymbolInstance* link = CreateLinkSymbol(source, target, ends, 2);
        SetLinkEndArrow(link, 0);
        // The link goes in through InsertLinkIntoGroup instead of Add, after both of its end
        // symbols are in the graph.
        InsertLinkIntoGroup(document->graph, link);
        SymbolInstance* table = CreateTableSymbol(&view->viewPort, &cells[9], 0, 0, nullptr);
        // Two columns of 3000 fill the cell's width of 6000.
        AppendTableColumn(table, "Code", 3000);
        AppendTableColumn(table, "Name", 3000);
        Add(table);
        const LogRect& q = cells[10];
        SymbolInstance* group = CreateGroupSymbol();
        // Two ellipses 2500 wide leave a gap of 1000 in the middle, so a test can aim inside the
        // group's bounds without hitting a member.
        const LogRect left{q.x1, q.y1, q.x1 + 2500, q.y2}, right{q.x2 - 2500, q.y1, q.x2, q.y2};
        AddGroupChild(group, CreateEllipseSymbol(&left));
        AddGroupChild(group, CreateEllipseSymbol(&right));
        Add(group);
        Add(CreateTitleBlockSymbol(document, &cells[11]));
        return cells;
    }

    // Takes a logical point and reads what is on the view's window at its device pixel. The result
    // has COLORREF order, with red in the lowest byte, so pure red is 0x0000FF.
    DWORD PixelAt(LONG x, LONG y) const {
        const POINT p = Device(x, y);
        HDC dc = GetDC(viewWindow);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(viewWindow, dc);
        return c & 0xFFFFFF;
    }
    bool SavePng(const std::string& path) const { return gdi::SaveWindowPng(window, path); }

    // OpenHost fills these. The document, view and model pointers are shortcuts to what the window
    // holds, not owners, so they must not be used once the window is destroyed.
    HWND window = nullptr;
    HWND viewWindow = nullptr;
    GraphWindowDocument* document = nullptr;
    ViewData* view = nullptr;
    DiagramModel* model = nullptr;
};

// Gives every test a freshly opened host and closes it afterwards. Problems reported by the
// automation layer become test failures; the handler is set before the host opens so that trouble
// during opening is reported too.
class GraphEditorHost : public ::testing::Test, public GraphEditorHostWindow {
protected:
    void SetUp() override {
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        OpenHost();
    }
    // Held keys are released first so that no Shift or Ctrl from the test is still down while the
    // window closes. The failure handler is removed last, so problems during closing still count
    // against the test.
    void TearDown() override {
        automation::ResetKeyboard();
        CloseHost();
        automation::Reset();
        automation::SetFailureHandler(nullptr);
    }
};

}  // namespace tq::test
