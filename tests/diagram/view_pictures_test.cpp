/*
 * Checks that drawing recorded from a view port can be played back, that recording leaves the view
 * as it was, and that picture and bitmap sizes come out right. The fixture builds a view port
 * without a window and lends it the DC of an off-screen canvas. Recording follows a fixed order:
 * begin, set the frame, draw, end. In between the view draws into another DC, and ending hands
 * back a global handle which the test must delete. The same Draw routine serves the direct and the
 * recorded picture, so their pixels can be compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diagram/views/view_pictures.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/colors.h"
#include "foundation/display_metrics.h"
#include "foundation/font_table.h"
#include "platform/windows.h"
#include "tests/platform/gdi_canvas.h"

namespace {

using tq::test::Canvas;

// A view port drawing into a memory DC of 201 x 101 pixels, logical origin in the middle.
class ViewPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitFontTables(), 1);
        view = CreateViewPort(nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        view->context.dc = canvas.dc;
        const float dpi = GetContextDpiX(&view->context);
        // The numbers in these tests rest on 96 dpi: 7200 logical units to the inch over 96 pixels
        // makes 75 units a pixel.
        ASSERT_FLOAT_EQ(dpi, 96.0f);
        SetLogRect(&view->deviceRect, 0, 100, 200, 0);               // y upward: top and bottom exchanged
        // Both ends count, so -7537 to 7537 is 15075 units, or 201 times 75, and -3787 to 3787 is
        // 7575, or 101 times 75.
        SetLogRect(&view->logicalWindow, -7537, -3787, 7537, 3787);  // 201 x 101 pixels of 75 units
        ASSERT_EQ(RebuildViewMatrices(view), 1);
    }
    void TearDown() override {
        // The DC belongs to the canvas, so it is taken out of the view port before that is
        // deleted.
        view->context.dc = nullptr;
        DeleteViewPort(view);
        tq::ResetDisplaySettings();
        FreeFontTables();
        FreeBrushTable();
        FreePenTable();
    }

    // The whole device area as a logical rectangle.
    LogRect WholeView() const {
        // Corners are inclusive: 0 to 200 and 0 to 100 cover the 201 x 101 pixels.
        LogRect device{0, 0, 200, 100}, logical;
        TransformRectToDevice(&logical, &device, &view->toLogical);
        return logical;
    }

    // Takes its DC and matrix from the view port at the time of the call, so it draws to the
    // canvas or into a recording without knowing which.
    static void Draw(ViewPort* v) {
        SelectContextPen(&v->context, AcquirePen(1, 0x000080, 2));
        SelectContextBrush(&v->context, AcquireBrush(1, 0xFFFF00, 0));
        for (LogRect logical : {LogRect{-6000, 3000, 0, -2000}, LogRect{1000, 2500, 6500, -3000}}) {
            LogRect d;
            // Logical y runs upward, so the larger y comes first and lands on top. Corner (-6000,
            // 3000) is 80 pixels left of the middle and 40 above it, near device (20, 10).
            TransformRectToDevice(&d, &logical, &v->toDevice);
            RECT r{d.x1, d.y1, d.x2, d.y2};
            DrawContextRectangle(&v->context, &r);
        }
        LogRect e{-2000, 1500, 2500, -1500}, d;
        TransformRectToDevice(&d, &e, &v->toDevice);
        RECT r{d.x1, d.y1, d.x2, d.y2};
        DrawContextEllipse(&v->context, &r);
    }

    Canvas canvas{201, 101};
    ViewPort* view = nullptr;
};

TEST_F(ViewPictures, RecordedDrawingPlaysBackPixelForPixel) {
    SetExportColorFlag(1);  // pictures keep their colours
    Draw(view);
    // Read before recording starts; this is the reference for the playback.
    const std::vector<COLORREF> direct = canvas.Pixels();
    const Matrix2x3 before = view->toDevice;

    ASSERT_EQ(BeginPictureRecording(view, nullptr), 1);
    EXPECT_NE(view->context.dc, canvas.dc);
    // Computed after the recording has begun, so it uses the matrices the view has while
    // recording.
    const LogRect frame = WholeView();
    SetPictureFrame(view, &frame);
    Draw(view);
    HGLOBAL picture = EndPictureRecording(view);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(view->context.dc, canvas.dc) << "the view's own context is back";
    EXPECT_EQ(std::memcmp(&view->toDevice, &before, sizeof before), 0);

    // A canvas of its own, so the match cannot come from pixels left by the direct drawing.
    Canvas played(201, 101);
    view->context.dc = played.dc;
    PlayPictureInView(view, picture, &frame);
    EXPECT_EQ(played.Pixels(), direct);
    // The second canvas goes away at the end of this test while the view port lives on until
    // TearDown, so the view gets its first DC back.
    view->context.dc = canvas.dc;
    DeletePicture(picture);
}

TEST_F(ViewPictures, ZoomedViewRecordsAtFullSizeAndGetsItsZoomBack) {
    // A zoom of 3200 is full size and smaller numbers enlarge: 3200 / 1600 gives the context zoom
    // of 2 checked below.
    view->zoom = 1600.0f;
    ApplyViewZoomToContext(view);
    ASSERT_EQ(view->context.zoom, 2.0f);
    RebuildViewMatrices(view);
    // The matrix is rebuilt before this copy, so the copy holds the zoomed state that must return
    // after recording.
    const Matrix2x3 zoomed = view->toDevice;

    ASSERT_EQ(BeginPictureRecording(view, nullptr), 1);
    EXPECT_EQ(view->zoom, 3200.0f);
    EXPECT_EQ(view->context.zoom, 1.0f);
    EXPECT_EQ(view->context.metafile, 1u);
    const LogRect frame = WholeView();
    SetPictureFrame(view, &frame);
    Draw(view);
    HGLOBAL picture = EndPictureRecording(view);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(view->zoom, 1600.0f);
    EXPECT_EQ(view->context.zoom, 2.0f);
    EXPECT_EQ(view->context.metafile, 0u);
    EXPECT_EQ(std::memcmp(&view->toDevice, &zoomed, sizeof zoomed), 0);
    DeletePicture(picture);
}

TEST_F(ViewPictures, PictureExtentsComeFromTheFrame) {
    struct Case {
        LogRect frame;
        LONG x, y;
    };
    // Extents are in hundredths of a millimetre: 0 to 7199 is 7200 units, one inch, hence 2540.
    // The second case swaps the corners and must give the same result.
    const Case cases[] = {
        {{0, 0, 7199, 3599}, 2540, 1270},
        {{7199, 3599, 0, 0}, 2540, 1270},
        // 35278 x 17639 before the larger is kept to 32000.
        {{0, 0, 99999, 49999}, 31999, 15999},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(BeginPictureRecording(view, nullptr), 1);
        SetPictureFrame(view, &c.frame);
        Draw(view);
        HGLOBAL picture = EndPictureRecording(view);
        ASSERT_NE(picture, nullptr);
        auto* p = static_cast<PictureRecord*>(GlobalLock(picture));
        EXPECT_EQ(p->xExt, c.x);
        EXPECT_EQ(p->yExt, c.y);
        GlobalUnlock(picture);
        // Starts as a single point; the call sets the extent from the picture.
        LogRect size{100, 100, 100, 100};
        ASSERT_EQ(GetPictureSizeRect(picture, &size), 1);
        // The capped picture comes back smaller than its frame: 31999 / 2540 * 7200 is about
        // 90,700 units against 100,000, hence the wide tolerance. The others may differ only by
        // rounding.
        EXPECT_NEAR(GetLogRectWidth(&size), GetLogRectWidth(&c.frame), c.x == 31999 ? 10000 : 2);
        DeletePicture(picture);
    }
}

TEST_F(ViewPictures, OnlyOneRecordingAtATime) {
    ViewPort* other = CreateViewPort(nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(BeginPictureRecording(nullptr, nullptr), 0);
    EXPECT_EQ(EndPictureRecording(view), nullptr) << "nothing under way";
    ASSERT_EQ(BeginPictureRecording(view, nullptr), 1);
    // A recording under way blocks a new one on another view port as well as on the same one.
    EXPECT_EQ(BeginPictureRecording(other, nullptr), 0);
    EXPECT_EQ(BeginPictureRecording(view, nullptr), 0);
    // Ending through the wrong view port returns null and leaves the recording running, since the
    // next call still gets the picture.
    EXPECT_EQ(EndPictureRecording(other), nullptr);
    HGLOBAL picture = EndPictureRecording(view);
    EXPECT_NE(picture, nullptr);
    EXPECT_EQ(view->context.dc, canvas.dc);
    EXPECT_EQ(EndPictureRecording(view), nullptr);
    DeletePicture(picture);
    DeleteViewPort(other);
}

TEST_F(ViewPictures, BitmapKeepsItsLogicalSizeAtEveryZoom) {
    // No bits are passed because only the size of the bitmap matters here.
    HBITMAP bitmap = CreateBitmap(48, 24, 1, 32, nullptr);
    for (float zoom : {3200.0f, 1600.0f, 6400.0f, 800.0f}) {
        view->zoom = zoom;
        RebuildViewMatrices(view);
        // The empty rectangle supplies the centre, (1000, 1000); the call spreads the bitmap's
        // size around it. It is set afresh for each zoom.
        LogRect r{1000, 1000, 1000, 1000};
        ASSERT_EQ(GetBitmapDeviceSize(view, bitmap, &r), 1);
        // 48 x 24 pixels of 75 units at 100 %, about the same centre (within the rounding
        // of the zoomed visible area).
        EXPECT_NEAR(GetLogRectWidth(&r), 3600, 2) << zoom;
        EXPECT_NEAR(GetLogRectHeight(&r), 1800, 2) << zoom;
        POINT centre;
        GetLogRectCentre(&centre, &r);
        EXPECT_NEAR(centre.x, 1000, 1) << zoom;
        EXPECT_NEAR(centre.y, 1000, 1) << zoom;
    }
    LogRect r{};
    EXPECT_EQ(GetBitmapDeviceSize(view, nullptr, &r), 0);
    EXPECT_EQ(GetBitmapDeviceSize(nullptr, bitmap, &r), 0);
    DeleteObject(bitmap);
}

}  // namespace
