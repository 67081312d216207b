/*
 * Checks the drawing side of a view port: borrowing device contexts, invalidating, rounded lines,
 * handle marks, text layout and point lists. Views sit on a 720 by 480 window, on a printer's
 * information context, or on a metafile whose records are decoded into short strings, so that the
 * drawing calls themselves can be compared. There are 7200 logical units to the inch, with the
 * origin in the middle of the window and y pointing up. At the starting zoom a pixel is 75 units
 * on the window and 24 on the printer, and most expected numbers follow from that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagram/views/view_drawing.h"
#include "diagram/views/view_text.h"
#include "foundation/context_text.h"
#include "foundation/display_metrics.h"
#include "foundation/font_table.h"
#include "platform/windows.h"

namespace {

HWND MakeWindow(int width, int height) {
    // A static initialiser runs once per process, which matters because registering the same class
    // name a second time would fail. The window is a bare popup, so its client area is the full
    // width and height.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ViewDrawingTestWindow";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindow("ViewDrawingTestWindow", "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                        nullptr);
}

struct ViewOnWindow {
    // Members are initialised in the order they are declared, so the window exists when the view
    // port is made on it. The destructor goes the other way round.
    HWND window = MakeWindow(720, 480);
    ViewPort* view = CreateViewPort(window, nullptr);
    ~ViewOnWindow() {
        DeleteViewPort(view);
        DestroyWindow(window);
    }
};

// A view port on a printer's information context (300 pixels per inch).
struct ViewOnPrinter {
    HDC ic = CreateIC(TQ_PDF_DRIVER, nullptr, nullptr, nullptr);
    ViewPort* view = CreateViewPort(nullptr, nullptr);
    ViewOnPrinter() {
        // The view port is made without a window and then given the printer's context by hand. The
        // origin is set after that, when the context is in place.
        view->context.dc = ic;
        view->context.printer = 1;
        view->context.screen = 0;
        SetViewOrigin(view, nullptr);
    }
    ~ViewOnPrinter() {
        // The context was created here and is deleted here, so it is taken out of the view port
        // before that is deleted.
        view->context.dc = nullptr;
        DeleteViewPort(view);
        DeleteDC(ic);
    }
};

// The matrices and the context both depend on the zoom, so writing the field alone would leave
// them at the old value. Doubling the number doubles the magnification.
void SetZoom(ViewPort* view, float zoom) {
    view->zoom = zoom;
    RebuildViewMatrices(view);
    ApplyViewZoomToContext(view);
}

TEST(ViewDrawing, APaintsContextIsLentAndGivenBack) {
    ViewOnWindow w;
    ASSERT_EQ(w.view->context.dc, nullptr);
    DrawingContext noDc{};
    EXPECT_EQ(AttachViewContext(w.view, &noDc), 0);
    HDC memory = CreateCompatibleDC(nullptr);
    DrawingContext paint{};
    paint.dc = memory;
    ASSERT_EQ(AttachViewContext(w.view, &paint), 1);
    EXPECT_EQ(w.view->context.dc, memory);
    EXPECT_EQ(w.view->context.ownsDc, 0u) << "lent, not owned";
    EXPECT_EQ(EnsureViewDC(w.view), 1);
    EXPECT_EQ(w.view->context.dc, memory) << "a context it has is kept";
    // Detaching a lent context only drops it: the memory context stays the test's to delete, which
    // happens further down.
    ASSERT_EQ(DetachViewDC(w.view), 1);
    EXPECT_EQ(w.view->context.dc, nullptr);
    // With nothing attached, the view port now has to fetch a context from its window, and the
    // owned flag records that it must release it.
    ASSERT_EQ(EnsureViewDC(w.view), 1);
    EXPECT_NE(w.view->context.dc, nullptr);
    EXPECT_EQ(w.view->context.ownsDc, 1u) << "the window's own";
    DetachViewDC(w.view);
    EXPECT_EQ(w.view->context.dc, nullptr);
    DeleteDC(memory);
    EXPECT_EQ(AttachViewContext(nullptr, &paint), 0);
    EXPECT_EQ(EnsureViewDC(nullptr), 0);
}

TEST(ViewDrawing, InvalidatesAReversedRectangleOrderedAndGrown) {
    ViewOnWindow w;
    ASSERT_NE(w.view, nullptr);
    ShowWindow(w.window, SW_SHOW);
    // Showing the window marks it for painting; clearing that leaves an update rectangle that
    // comes from the call under test alone.
    ValidateRect(w.window, nullptr);
    const LogRect reversed{7200, -3600, -7200, 3600};  // two inches by one, about the centre
    InvalidateViewRect(w.view, &reversed);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(w.window, &update, FALSE));
    // 7200 units are 96 pixels, so about the centre (360, 240) the rectangle spans 264 to 456 and
    // 192 to 288. Grown by 2 pixels on each side, it gives the numbers below.
    EXPECT_EQ(update.left, 262);
    EXPECT_EQ(update.top, 190);
    EXPECT_EQ(update.right, 458);
    EXPECT_EQ(update.bottom, 290);
    // Null arguments: nothing is compared, the calls just have to return.
    InvalidateViewRect(w.view, nullptr);
    InvalidateViewRect(nullptr, &reversed);
}

// The calls a drawing makes, read back from a metafile: M and L for pen moves and lines,
// A for arcs (bounds, start, end), all in device pixels.
class RecordedView : public ::testing::Test {
protected:
    void SetUp() override {
        view = CreateViewPort(nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        view->context.dc = CreateMetaFile(nullptr);
        view->context.metafile = 1;
        // One pixel per unit, device y = 10000 - logical y.
        SetLogRect(&view->deviceRect, 0, 10000, 10000, 0);
        SetLogRect(&view->logicalWindow, 0, 0, 10000, 10000);
        RebuildViewMatrices(view);
    }
    void TearDown() override {
        // Calls() closes the metafile and clears the context, so this closes just one that was
        // never read back.
        if (view->context.dc != nullptr)
            DeleteMetaFile(CloseMetaFile(view->context.dc));
        view->context.dc = nullptr;
        DeleteViewPort(view);
    }

    // Closes the recording and walks through its bytes, so a test must create a new metafile
    // before it draws again.
    std::vector<std::string> Calls() {
        HMETAFILE mf = CloseMetaFile(view->context.dc);
        view->context.dc = nullptr;
        // The first call, without a buffer, gives the size; the second fills the bytes.
        std::vector<BYTE> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
        GetMetaFileBitsEx(mf, static_cast<UINT>(bytes.size()), bytes.data());
        DeleteMetaFile(mf);
        std::vector<std::string> out;
        // Skips the 18-byte header. Each record then holds its size in 16-bit words, a function
        // number and its parameters.
        std::size_t at = 18;
        while (at + 6 <= bytes.size()) {
            DWORD words;
            WORD function;
            std::memcpy(&words, &bytes[at], 4);
            std::memcpy(&function, &bytes[at + 4], 2);
            auto param = [&](int i) {
                SHORT v;
                std::memcpy(&v, &bytes[at + 6 + 2 * i], 2);
                return std::to_string(v);
            };
            if (function == META_MOVETO || function == META_LINETO) {
                out.push_back(std::string(function == META_MOVETO ? "M " : "L ") + param(1) + "," + param(0));
            } else if (function == META_ARC) {
                out.push_back("A " + param(7) + "," + param(6) + "," + param(5) + "," + param(4) + " " +
                              param(3) + "," + param(2) + " " + param(1) + "," + param(0));
            }
            // A record of zero words would leave the position unchanged and the loop would never
            // end.
            if (words == 0 || function == META_EOF)
                break;
            at += static_cast<std::size_t>(words) * 2;
        }
        return out;
    }

    ViewPort* view = nullptr;
};

// The radius is half the shorter segment, at most 600; below 300 the corner stays sharp. Segments
// of 1000 and 2000 give 500: the line stops at device (0, 9500), the arc leads to (500, 9000), and
// the next line starts there. An arc runs counter-clockwise, so for the turn to the right its
// start and end are given the other way round than for the turn to the left.
TEST_F(RecordedView, RoundedPolylineRoundsOnlyRightAnglesWithRoomForTheCorner) {
    struct Case {
        const char* what;
        std::vector<POINT> points;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"collinear", {{0, 0}, {0, 1000}, {0, 2000}}, {"M 0,10000", "L 0,9000", "M 0,9000", "L 0,8000"}},
        {"a half-segment under 300 keeps the corner sharp",
         {{0, 0}, {0, 500}, {3000, 500}},
         {"M 0,10000", "L 0,9500", "M 0,9500", "L 3000,9500"}},
        // Radius 500; the context nudges an end that lies on the start radial by one pixel.
        {"1000 and 2000",
         {{0, 0}, {0, 1000}, {2000, 1000}},
         {"M 0,10000", "L 0,9500", "A 0,9000,1000,10000 500,9000 0,9501", "M 500,9000", "L 2000,9000"}},
        {"capped at 600",
         {{0, 0}, {0, 5000}, {5000, 5000}},
         {"M 0,10000", "L 0,5600", "A 0,5000,1200,6200 600,5000 0,5601", "M 600,5000", "L 5000,5000"}},
        {"turning the other way",
         {{0, 0}, {0, 1000}, {-2000, 1000}},
         {"M 0,10000", "L 0,9500", "A 0,9000,-1000,10000 0,9500 -501,9000", "M -500,9000", "L -2000,9000"}},
        {"oblique passes through its vertex",
         {{0, 0}, {1000, 1000}, {1000, 3000}},
         {"M 0,10000", "L 1000,9000", "M 1000,9000", "L 1000,7000"}},
        {"two points", {{0, 0}, {3000, 3000}}, {"M 0,10000", "L 3000,7000"}},
    };
    for (const Case& c : cases) {
        // Every round but the first comes here without a context, because Calls() closed the last
        // one.
        if (view->context.dc == nullptr)
            view->context.dc = CreateMetaFile(nullptr);
        DrawViewRoundedPolyline(view, c.points.data(), static_cast<int>(c.points.size()));
        EXPECT_EQ(Calls(), c.calls) << c.what;
    }
    view->context.dc = CreateMetaFile(nullptr);
    const POINT one{0, 0};
    // No points, a null list and a null view must each record nothing at all.
    DrawViewRoundedPolyline(view, &one, 0);
    DrawViewRoundedPolyline(view, nullptr, 3);
    DrawViewRoundedPolyline(nullptr, &one, 1);
    EXPECT_TRUE(Calls().empty());
}

TEST(ViewDrawing, HandleMarksAreKeptPerZoomAndResolution) {
    ViewOnWindow screen;
    ViewOnPrinter printer;
    ASSERT_FLOAT_EQ(GetContextDpiX(&printer.view->context), 300.0f);
    struct Case {
        ViewPort* view;
        LONG width;  // 6 pixels, edges included
    };
    // Interleaved, so that a cache keyed by the zoom alone would hand one view's marks to the other.
    const Case cases[] = {{screen.view, 451}, {printer.view, 145}, {screen.view, 451}, {printer.view, 145}};
    for (const Case& c : cases) {
        LogRect mark;
        // Without a point the mark is centred on the origin. The width is 6 pixels plus 1: 6 * 75
        // + 1 = 451 on the window and 6 * 24 + 1 = 145 on the printer.
        ASSERT_EQ(GetViewHandleMarkRect(c.view, &mark, nullptr), 1);
        EXPECT_EQ(GetLogRectWidth(&mark), c.width);
        POINT centre;
        GetLogRectCentre(&centre, &mark);
        EXPECT_EQ(centre.x, 0);
        const POINT at{5000, -700};
        GetViewHandleMarkRect(c.view, &mark, &at);
        GetLogRectCentre(&centre, &mark);
        EXPECT_EQ(centre.x, 5000);
        EXPECT_EQ(centre.y, -700);
    }
    SetZoom(screen.view, 1600);
    LogRect mark;
    GetViewHandleMarkRect(screen.view, &mark, nullptr);
    // At twice the magnification a pixel is 37.5 units, and 6 * 37.5 + 1 = 226.
    EXPECT_EQ(GetLogRectWidth(&mark), 226) << "twice the magnification, half the units";
    EXPECT_EQ(GetViewHandleMarkRect(nullptr, &mark, nullptr), 0);
}

TEST(ViewDrawing, LaidOutTextKeepsItsSizeAtEveryZoomOnTheScreenOnly) {
    // The font tables must exist before the default font is asked for. The inner blocks make both
    // views end before the tables are freed.
    ASSERT_EQ(InitFontTables(), 1);
    HFONT font = GetDefaultTextFont();
    ASSERT_NE(font, nullptr);
    {
        ViewOnWindow w;
        ASSERT_EQ(EnsureViewDC(w.view), 1);
        LONG width = 0, height = 0;
        SetZoom(w.view, 3200);
        ASSERT_EQ(LayoutViewText(w.view, font, "Dictionnaire", &width, &height), 1);
        ASSERT_GT(width, 0);
        // A quarter of and four times the zoom of the first layout. The text must take the same
        // logical size within 4 units.
        for (float zoom : {800.0f, 12800.0f}) {
            SetZoom(w.view, zoom);
            LONG zw = 0, zh = 0;
            ASSERT_EQ(LayoutViewText(w.view, font, "Dictionnaire", &zw, &zh), 1);
            EXPECT_NEAR(zw, width, 4) << zoom;
            EXPECT_NEAR(zh, height, 4) << zoom;
        }
        EXPECT_EQ(LayoutViewText(w.view, font, nullptr, &width, &height), 0);
        DetachViewDC(w.view);
    }
    {
        ViewOnPrinter p;
        SetZoom(p.view, 1600);
        LONG width = 0, height = 0;
        ASSERT_EQ(LayoutViewText(p.view, font, "Dictionnaire", &width, &height), 1);
        int dw = 0, dh = 0;
        ASSERT_EQ(GetContextUnzoomedTextExtent(&p.view->context, font, "Dictionnaire", &dw, &dh), 1);
        POINT measured{dw, dh};
        // The expected size is the unzoomed extent in device pixels, turned into logical units in
        // place by the view's own matrix.
        TransformVectorRounded(&measured, &measured, &p.view->toLogical);
        EXPECT_EQ(width, measured.x) << "a printer view is measured as it prints, not corrected";
        EXPECT_EQ(height, measured.y);
    }
    FreeFontTables();
}

TEST(ViewDrawing, PointListsShareOneGrowingBuffer) {
    ASSERT_EQ(InitViewPortModule(), 1);
    ViewOnWindow w;
    const POINT square[] = {{-7200, -7200}, {7200, -7200}, {7200, 7200}, {-7200, 7200}};
    // The result belongs to the module and is not freed here. The next call writes into the same
    // buffer, so it has to be read first.
    POINT* first = TransformPointsToDevice(w.view, square, 4);
    ASSERT_NE(first, nullptr);
    // 360 - 96 = 264 across; down, logical -7200 lies below the centre, so it is 240 + 96 = 336.
    EXPECT_EQ(first[0].x, 264);
    EXPECT_EQ(first[0].y, 336);
    EXPECT_EQ(TransformPointsToDevice(w.view, square, 2), first) << "a shorter list reuses the buffer";
    EXPECT_EQ(TransformPointsToDevice(w.view, square, 0), nullptr);
    ASSERT_EQ(EnsureViewDC(w.view), 1);
    const POINT inside{100, 100}, outside{9000, 0};
    EXPECT_EQ(IsPointInViewPolygon(w.view, square, 4, &inside), 1);
    EXPECT_EQ(IsPointInViewPolygon(w.view, square, 4, &outside), 0);
    DetachViewDC(w.view);
    FreeViewPortModule();
}

}  // namespace
