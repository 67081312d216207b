// A graph drawn through a view port on a 600 x 400 bitmap (75 logical units a pixel, the
// logical origin at its centre), with helpers that build the usual symbols.
#pragma once

#include <vector>

#include "diagram/group_operations.h"
#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_attributes.h"
#include "foundation/hash_table.h"
#include "tests/diagram/symbol_fixture.h"
#include "tests/platform/gdi_canvas.h"

namespace tq::test {

// Every test gets a bitmap, view port and graph of its own. Symbols put into the graph are deleted
// by TearDown; a symbol left outside it has to be freed by the test.
class GraphFixture : public SymbolFixture {
protected:
    void SetUp() override {
        SymbolFixture::SetUp();
        tq::ResetGroupMoveState();
        tq::ResetPointListState();
        ASSERT_EQ(CreateLoadIdMap3(), 1);
        view = CreateViewPort(nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        view->context.dc = canvas.dc;
        // Device y 399 is paired with logical -15000, so logical y grows upwards. The scale is
        // 45000 / 600 = 30000 / 400 = 75 units a pixel. The matrices are rebuilt after both
        // rectangles are set, as they depend on both.
        SetLogRect(&view->deviceRect, 0, 399, 599, 0);
        SetLogRect(&view->logicalWindow, -22500, -15000, 22500, 15000);
        RebuildViewMatrices(view);
        graph = CreateGraph(0);
        ASSERT_NE(graph, nullptr);
    }
    void TearDown() override {
        if (graph != nullptr) {
            // The children go first, because freeing a graph does not free them.
            DeleteGroupChildren(graph);
            FreeGraph(graph);
        }
        // The device context belongs to the canvas, so the view port lets go of it before it is
        // deleted.
        view->context.dc = nullptr;
        DeleteViewPort(view);
        FreeLoadIdMap3();
        SymbolFixture::TearDown();
    }

    SymbolInstance* Rect(LONG x1, LONG y1, LONG x2, LONG y2, SymbolInstance* into = nullptr) {
        const LogRect r{x1, y1, x2, y2};
        SymbolInstance* s = CreateRectangleSymbol(&r);
        AddGroupChild(into != nullptr ? into : graph, s);
        return s;
    }

    // A link from centre to centre, inserted among the links of the group.
    SymbolInstance* Link(SymbolInstance* a, SymbolInstance* b, SymbolInstance* into = nullptr) {
        POINT pa, pb;
        GetLogRectCentre(&pa, &a->rect);
        GetLogRectCentre(&pb, &b->rect);
        const POINT path[] = {pa, pb};
        SymbolInstance* link = CreateLinkSymbol(a, b, path, 2);
        InsertLinkIntoGroup(into != nullptr ? into : graph, link);
        return link;
    }

    // Returns a copy, so a path taken before a move can be compared with the one after it. A list
    // without points gives an empty vector.
    static std::vector<POINT> Points(SymbolInstance* s) {
        const PointListSymbol* list = AsPointListSymbol(s);
        const POINT* p = PointArrayPoints(&list->points);
        return p != nullptr ? std::vector<POINT>(p, p + list->points.count) : std::vector<POINT>{};
    }

    static LogRect Bounds(SymbolInstance* s) {
        LogRect r;
        GetSymbolBounds(s, &r);
        return r;
    }

    Canvas canvas{600, 400};
    ViewPort* view = nullptr;
    SymbolInstance* graph = nullptr;
};

// POINT is declared outside this namespace, so tests elsewhere need a using declaration to reach
// this operator.
inline bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

inline bool operator==(const LogRect& a, const LogRect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace tq::test
