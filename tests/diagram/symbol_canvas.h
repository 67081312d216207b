// Symbols drawn on a 600 x 400 white bitmap through a view port whose logical origin is the
// bitmap's centre, 75 logical units to the pixel at 100 %.
#pragma once

#include <vector>

#include "diagram/views/view_drawing.h"
#include "tests/diagram/symbol_fixture.h"
#include "tests/platform/gdi_canvas.h"

namespace tq::test {

class SymbolCanvasFixture : public SymbolFixture {
protected:
    void SetUp() override {
        SymbolFixture::SetUp();
        view = CreateViewPort(nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        view->context.dc = canvas.dc;
        SetLogRect(&view->deviceRect, 0, 399, 599, 0);
        SetLogRect(&view->logicalWindow, -22500, -15000, 22500, 15000);
        RebuildViewMatrices(view);
    }
    void TearDown() override {
        view->context.dc = nullptr;
        DeleteViewPort(view);
        SymbolFixture::TearDown();
    }

    void Zoom(float zoom) {
        view->zoom = zoom;
        RebuildViewMatrices(view);
        ApplyViewZoomToContext(view);
    }
    void Clear() { PatBlt(canvas.dc, 0, 0, canvas.width, canvas.height, WHITENESS); }

    POINT Device(LONG x, LONG y) const {
        POINT p{x, y};
        TransformPointToDevice(&p, &p, &view->toDevice);
        return p;
    }
    // 0x00RRGGBB of the pixel under a logical point.
    DWORD ColorAt(LONG x, LONG y) const {
        const POINT p = Device(x, y);
        const COLORREF c = canvas.At(p.x, p.y);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }

    Canvas canvas{600, 400};
    ViewPort* view = nullptr;
};

}  // namespace tq::test
