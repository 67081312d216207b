// The graph editor test host: what a program embedding the editor does, headless. It starts
// the library, registers QelGraphEdt with its own menu, accelerators and caption templates,
// sets hooks that record their calls, and opens CreateGraphWindow(0) with a model and a
// graph. Tests drive it as a user would: tools chosen through slot 28, device-pixel mouse
// input to the view with Shift, Ctrl or Escape held, keys, and popups answered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/diagram_library.h"
#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"
#include "diagram/graph_editor.h"
#include "diagram/graph_editor_tools.h"
#include "diagram/groups.h"
#include "diagram/object_classes.h"
#include "diagram/qel_view.h"
#include "foundation/menu_cache.h"
#include "foundation/template_variables.h"
#include "platform/gdi/png.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/diagram/graph_editor_host_ids.h"

namespace tq::test {

// The hooks' calls, one line each.
inline std::vector<std::string>& HookCalls() {
    static std::vector<std::string> calls;
    return calls;
}

inline SymbolInstance* HostPointTool(GraphWindowDocument*, ViewPort*, SymbolInstance*, DynArray* points,
                                     LONG parameter) {
    const POINT p = *static_cast<POINT*>(GetArrayElement(points, 0));
    HookCalls().push_back("point tool " + std::to_string(parameter));
    const LogRect r{p.x - 500, p.y - 500, p.x + 500, p.y + 500};
    return CreateEllipseSymbol(&r);
}

inline void HostCustomTool(GraphWindowDocument* document, ViewPort*, SymbolInstance*,
                           SymbolInstance* symbol) {
    HookCalls().push_back("custom tool " + std::to_string(document->currentTool) +
                          (symbol ? " on a symbol" : ""));
}

inline void HostAfterMove(GraphWindowDocument*, ViewPort*, SymbolInstance*, SymbolInstance*, LONG dx,
                          LONG dy) {
    HookCalls().push_back("moved " + std::to_string(dx) + "," + std::to_string(dy));
}

// The shape of each popup shown: its item count, then the counts of its sub-menus 7 and 16.
inline std::vector<std::vector<int>>& PopupShapes() {
    static std::vector<std::vector<int>> shapes;
    return shapes;
}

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
            document->model->graph = nullptr;
            UnloadDiagramModel(document->model);
            FreeDiagramModel(document->model);
            document->model = nullptr;
        }
        if (document->header.menu != nullptr && GetMenu(window) == document->header.menu)
            SetMenu(window, nullptr);
        ReleaseCachedMenu(document->header.menu);
        return 0;
    }
    static void HostClassInit(HWND window) {
        InitGraphEdtHandlerTable(window);
        WindowHandlerTable* table = GetClassHandlerTable(window);
        table->create = HostCreate;
        table->destroy = HostDestroy;
        table->initMenuPopup = HostInitMenuPopup;
        EditorHookTable* hooks = reinterpret_cast<EditorHookTable*>(table->classState);
        hooks->pointToolCreator = HostPointTool;
        hooks->customTool = HostCustomTool;
        hooks->afterMove = HostAfterMove;
    }

    void OpenHost() {
        ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
        ObjectClassRecord r;
        InitObjectClassRecord(&r);
        r.classId = 1;
        ASSERT_EQ(RegisterObjectClass(&r), 1);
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
        view = document->viewData;
        viewWindow = document->viewWindow;
        ASSERT_NE(view, nullptr);
        UpdateWindow(window);
        HookCalls().clear();
        PopupShapes().clear();
        automation::PumpMessages();
    }
    void CloseHost() {
        if (IsWindow(window))
            DestroyWindow(window);
        StopDiagramLibrary(nullptr);
        tq::ResetDiagramLibraryState();
        tq::ResetGraphEditorState();
        tq::ResetGraphEditorToolState();
        FreeVariables();
        HookCalls().clear();
    }

    // The tool box's report of a tool chosen.
    void PickTool(LONG commandId, LONG parameter = 0, bool ctrl = false) {
        WindowHandlerTable* table = GetClassHandlerTable(window);
        HandlerEvent event;
        InitWindowEventRecord(&event, table, document, window, 0, 0, 0);
        event.tool.commandId = commandId;
        event.tool.commandFlag = commandId & 0x8000;
        event.tool.parameter = parameter;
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
        TransformPointToDevice(&device, &device, &view->viewPort.toLogical);
        return device;
    }
    void Mouse(UINT message, POINT device) {
        ASSERT_TRUE(automation::MouseButton(viewWindow, device.x, device.y, message));
        automation::PumpMessages();
    }
    // A press, moves in steps to the end, and a release there, in device pixels.
    void Drag(POINT from, POINT to, int steps = 3) {
        Mouse(WM_LBUTTONDOWN, from);
        for (int i = 1; i <= steps; ++i)
            Mouse(WM_MOUSEMOVE, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        Mouse(WM_LBUTTONUP, to);
    }
    void Click(POINT at) {
        Mouse(WM_LBUTTONDOWN, at);
        Mouse(WM_LBUTTONUP, at);
    }

    std::vector<SymbolInstance*> Children() const {
        std::vector<SymbolInstance*> out;
        PointerList* list = &reinterpret_cast<GroupSymbol*>(document->graph)->children;
        for (LONG i = 0; i < list->count; ++i)
            out.push_back(static_cast<SymbolInstance*>(GetPointerAt(list, i)));
        return out;
    }
    SymbolInstance* Add(SymbolInstance* symbol) {
        AddGroupChild(document->graph, symbol);
        return symbol;
    }
    DWORD PixelAt(LONG x, LONG y) const {
        const POINT p = Device(x, y);
        HDC dc = GetDC(viewWindow);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(viewWindow, dc);
        return c & 0xFFFFFF;
    }
    bool SavePng(const std::string& path) const { return gdi::SaveWindowPng(window, path); }

    HWND window = nullptr;
    HWND viewWindow = nullptr;
    GraphWindowDocument* document = nullptr;
    ViewData* view = nullptr;
    DiagramModel* model = nullptr;
};

class GraphEditorHost : public ::testing::Test, public GraphEditorHostWindow {
protected:
    void SetUp() override {
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        OpenHost();
    }
    void TearDown() override {
        automation::ResetKeyboard();
        CloseHost();
        automation::Reset();
        automation::SetFailureHandler(nullptr);
    }
};

}  // namespace tq::test
