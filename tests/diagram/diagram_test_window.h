// A plain top-level window showing one graph of one model through a view port: the smallest
// host for symbols that read the model of the window they are drawn in. It stands where the
// graph editor window will, tied to its model through the view bindings, and is read back
// as a PNG.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "diagram/diagram_model.h"
#include "diagram/graph_calls.h"
#include "diagram/group_symbol.h"
#include "diagram/view_drawing.h"
#include "platform/gdi/png.h"
#include "platform/user/window_dc.h"
#include "platform/windows.h"

namespace tq::test {

class DiagramTestWindow {
public:
    // 75 logical units to the pixel at 100 %, the logical origin in the middle.
    DiagramTestWindow(DiagramModel* model, int width, int height) : width_(width), height_(height) {
        static const bool registered = [] {
            gdi::InstallPaintHooks();
            WNDCLASS wc{};
            wc.lpfnWndProc = Proc;
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = "TqDiagramTestWindow";
            return RegisterClass(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        hwnd = CreateWindow("TqDiagramTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                            nullptr, nullptr, nullptr);
        SetProp(hwnd, "TqDiagramTestWindow", this);
        view = CreateViewPort(hwnd, nullptr);
        SetLogRect(&view->deviceRect, 0, height - 1, width - 1, 0);
        SetLogRect(&view->logicalWindow, -width * 75 / 2, -height * 75 / 2, width * 75 / 2, height * 75 / 2);
        RebuildViewMatrices(view);
        graph = CreateSymbol(SYMBOL_CLASS_GRAPH, nullptr);
        graph->kind |= SYMBOL_KIND_CHILDREN;
        InitPointerList(&AsGroupSymbol(graph)->children, 0, 200);
        BindGraphView({Document(), view, model, graph, 0, 0});
    }
    ~DiagramTestWindow() {
        UnbindGraphView(view);
        PointerList* children = &AsGroupSymbol(graph)->children;
        for (LONG i = 0; i < children->count; ++i)
            DeleteSymbol(static_cast<SymbolInstance*>(GetPointerAt(children, i)));
        DestroyArray(children);
        FreeSymbolRecord(graph);
        RemoveProp(hwnd, "TqDiagramTestWindow");
        DestroyWindow(hwnd);
        DeleteViewPort(view);
    }
    DiagramTestWindow(const DiagramTestWindow&) = delete;
    DiagramTestWindow& operator=(const DiagramTestWindow&) = delete;

    // The window's document, as the graph editor will hand it to symbol classes.
    GraphWindowDocument* Document() { return reinterpret_cast<GraphWindowDocument*>(this); }

    void Add(SymbolInstance* symbol) {
        AppendPointer(&AsGroupSymbol(graph)->children, symbol);
        symbol->parent = graph;
    }
    void Repaint() {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    POINT Device(LONG x, LONG y) const {
        POINT p{x, y};
        TransformPointToDevice(&p, &p, &view->toDevice);
        return p;
    }
    // The pixel at a logical point, as 0x00RRGGBB.
    DWORD Pixel(LONG x, LONG y) const {
        const POINT p = Device(x, y);
        HDC dc = GetDC(hwnd);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(hwnd, dc);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // The pixels of a logical area, row by row.
    std::string Pixels(const LogRect& area) const {
        POINT a = Device(area.x1, area.y1), b = Device(area.x2, area.y2);
        std::string bits;
        HDC dc = GetDC(hwnd);
        for (LONG y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
            for (LONG x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                bits.append(reinterpret_cast<const char*>(&c), sizeof c);
            }
        }
        ReleaseDC(hwnd, dc);
        return bits;
    }
    bool SavePng(const std::string& path) const { return gdi::SaveWindowPng(hwnd, path); }

    HWND hwnd = nullptr;
    ViewPort* view = nullptr;
    SymbolInstance* graph = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<DiagramTestWindow*>(GetProp(hwnd, "TqDiagramTestWindow"));
        if (msg != WM_PAINT || self == nullptr)
            return DefWindowProc(hwnd, msg, wParam, lParam);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        DrawingContext paint{};
        paint.dc = ps.hdc;
        AttachViewContext(self->view, &paint);
        PointerList* children = &AsGroupSymbol(self->graph)->children;
        for (LONG i = 0; i < children->count; ++i)
            DrawSymbolZoomed(self->view, static_cast<SymbolInstance*>(GetPointerAt(children, i)));
        DetachViewDC(self->view);
        EndPaint(hwnd, &ps);
        return 0;
    }
    int width_;
    int height_;
};

}  // namespace tq::test
