// A started diagram library and one QelView filling a plain top-level window, with an
// owner window of a framework class that records what the view hands on. Headless: the
// windows paint into off-screen surfaces read back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/diagram_library.h"
#include "diagram/qel_view.h"
#include "foundation/font_table.h"
#include "foundation/window_framework.h"
#include "platform/windows.h"

namespace tq::test {

// What the owner's slots saw, one entry a call.
struct OwnerCall {
    // Number the handler was instantiated with, not a value read from the event.
    int slot;
    HWND window;  // the window the event names
    LONG_PTR forwarded;
    bool hasSource;
    POINT device;
    POINT logical;
};

// The static sits in an inline function, so the files that include this header share one vector.
// It outlives each test, which is why the fixture empties it.
inline std::vector<OwnerCall>& OwnerCalls() {
    static std::vector<OwnerCall> calls;
    return calls;
}

// Handlers are plain function pointers with no argument for the slot, so the number is compiled in
// and each slot gets a function of its own.
template <int Slot>
LRESULT RecordOwnerCall(HWND, HandlerEvent* e) {
    // Both points start at zero and stay so for slots outside 10 to 20, such as 6 (paint) and 25
    // (key down).
    OwnerCall call{Slot, e->window, e->forwarded, e->sourceEvent != nullptr, {}, {}};
    // The slot decides which part of the event is read: e->move for 19 and 20, e->button for 10 to
    // 18.
    if (Slot == 19 || Slot == 20) {
        call.device = {e->move.x, e->move.y};
        call.logical = {e->move.logicalX, e->move.logicalY};
    } else if (Slot >= 10 && Slot <= 18) {
        call.device = {e->button.x, e->button.y};
        call.logical = {e->button.logicalX, e->button.logicalY};
    }
    OwnerCalls().push_back(call);
    return 1;
}

// Returns 1 once the window data is allocated and 0 when the allocation fails.
inline LRESULT CreateOwnerData(HWND window, HandlerEvent*) {
    return AllocWindowData(window, sizeof(WindowDataHeader)) != nullptr ? 1 : 0;
}

inline void InitRecordingOwner(HWND window) {
    WindowHandlerTable* t = CreateClassHandlerTable(window);
    t->create = CreateOwnerData;
    t->paint = RecordOwnerCall<6>;
    t->lButtonDown = RecordOwnerCall<10>;
    t->lButtonUp = RecordOwnerCall<13>;
    t->rButtonDown = RecordOwnerCall<12>;
    t->mouseMove = RecordOwnerCall<19>;
    t->mouseDrag = RecordOwnerCall<20>;
    t->keyDown = RecordOwnerCall<25>;
}

class ViewHost : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override {
        // The library is started before the class is registered and a window created. A failed
        // ASSERT leaves SetUp at once, so the pointers after it stay null.
        ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
        ASSERT_EQ(RegisterWindowClass("TqViewOwner", nullptr, 0, InitRecordingOwner), 1);
        owner = CreateWindow("TqViewOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        window = CreateViewWindow(owner, 0, 0, kWidth, kHeight, VIEW_HSCROLL | VIEW_VSCROLL);
        ASSERT_NE(window, nullptr);
        view = GetViewData(window);
        ASSERT_NE(view, nullptr);
        // Drops what was recorded while the windows were being created, so a test sees only its
        // own events.
        OwnerCalls().clear();
    }
    void TearDown() override {
        // Destroying the owner takes the view's window with it, so both are gone before the
        // library stops.
        DestroyWindow(owner);
        StopDiagramLibrary(nullptr);
        tq::ResetDiagramLibraryState();
        OwnerCalls().clear();
    }

    void Send(UINT message, WPARAM wParam, int x, int y) {
        // The casts keep the low 16 bits, so a negative coordinate does not spill into the other
        // half: -1 travels as 0xFFFF.
        SendMessage(window, message, wParam, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    POINT Logical(int x, int y) const {
        POINT p{x, y};
        // The matrix sets the direction, not the function's name: with toLogical the same call
        // turns device into logical units. Source and target are the same point.
        TransformPointToDevice(&p, &p, &view->viewPort.toLogical);
        return p;
    }
    POINT Device(LONG x, LONG y) const {
        POINT p{x, y};
        TransformPointToDevice(&p, &p, &view->viewPort.toDevice);
        return p;
    }
    // The view's client pixels, row by row.
    std::string Pixels() const {
        std::string bits;
        RECT client{};
        GetClientRect(window, &client);
        HDC dc = GetDC(window);
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                // Appends the raw bytes of the COLORREF, four a pixel, so comparing two strings
                // compares each pixel exactly.
                bits.append(reinterpret_cast<const char*>(&c), sizeof c);
            }
        }
        ReleaseDC(window, dc);
        return bits;
    }
    void Repaint() {
        InvalidateRect(window, nullptr, TRUE);
        // InvalidateRect only marks the area; UpdateWindow has it painted before returning, so
        // Pixels can be read straight afterwards.
        UpdateWindow(window);
    }

    HWND owner = nullptr;
    HWND window = nullptr;
    // Fetched from the window in SetUp; the fixture never frees it.
    ViewData* view = nullptr;
};

}  // namespace tq::test
