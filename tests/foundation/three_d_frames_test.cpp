/*
 * Draws button faces, 3-D frames, pen styles and wrapped text, then reads single pixels back to
 * check them. SceneProc paints a fixed scene from the object g_scene points to, so a test sets
 * that pointer before it creates the window and clears it after destroying it. The coordinates in
 * the tests follow from the scene's own arithmetic, so the two must change together. The other
 * tests draw into a memory bitmap or look at the brush. The 3-D mode is global state, which the
 * fixture sets before each test and resets after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/brush_pen_tables.h"
#include "foundation/context_text.h"
#include "foundation/drawing_context.h"
#include "foundation/font_table.h"
#include "foundation/three_d_frames.h"
#include "foundation/three_d_look.h"
#include "platform/windows.h"
#include "tests/support/test_env.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
const char* const kWrapped = "Models kept safe, shared and fast to move between projects";

// Two 16 x 15 images side by side: face grey with a blue top-left pixel and a red block.
HBITMAP MakeStrip() {
    // The bitmap's pixels are 0xRRGGBB, so 0x0000FF is blue here. A COLORREF has red in the low
    // byte, which is why the tests compare with kBlue.
    std::vector<std::uint32_t> bits(32 * 15, 0xC0C0C0);
    for (int image = 0; image < 2; ++image) {
        bits[image * 16] = 0x0000FF;
        for (int y = 4; y < 11; ++y)
            for (int x = 4; x < 12; ++x)
                bits[y * 32 + image * 16 + x] = 0xFF0000;
    }
    return CreateBitmap(32, 15, 1, 32, bits.data());
}

// The fixture data of one test. Without fonts the scene leaves out the text blocks, as in the
// button test.
struct Scene {
    HBITMAP strip = nullptr;
    std::vector<HFONT> fonts;
    int textTop = 200;
};

// The window procedure has no parameter for test data, so it finds the scene here. It must be set
// as long as the window can be painted.
Scene* g_scene = nullptr;

LRESULT CALLBACK SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const UINT states[] = {2, 3, 4, 10, 13, 2 | 8, 16};
    // Button i starts at x = 10 + 30 * i, so states 3, 4 and 10 are at 40, 70 and 100. The pixel
    // checks count from these corners.
    for (int i = 0; i < 7; ++i)
        DrawButtonFace(dc, 10 + i * 30, 10, 24, 22, g_scene->strip, 16, 15, 0, states[i]);
    DrawButtonFace(dc, 230, 10, 50, 46, g_scene->strip, 16, 15, 1, 2);  // large: a second edge

    DrawingContext* ctx = CreateDrawingContext(hwnd, dc);
    // Style n is drawn at y = 70 + 8 * n: style 1 at 78, style 3 at 94 and style 7 at 126, the
    // rows checked later.
    for (int style = 1; style <= 7; ++style) {
        // Pen colours are given as 0xRRGGBB: 0x0000FF reads back as kBlue and 0x800000 as RGB(128,
        // 0, 0).
        HPEN pen = AcquirePen(style, style == 1 ? 0x0000FF : 0x800000, style == 1 ? 3 : 1);
        SelectContextPen(ctx, pen);
        const POINT from{10, 70 + style * 8};
        const POINT to{200, 70 + style * 8};
        DrawContextLine(ctx, &from, &to);
        // Another pen is selected first, so that the one being released is no longer in use by the
        // context.
        SelectContextPen(ctx, AcquirePen(1, 0, 0));
        ReleasePen(pen);
    }
    int y = g_scene->textTop;
    for (HFONT font : g_scene->fonts) {
        SelectContextFont(ctx, font);
        int h = 0;
        // Measures the text wrapped at 180 pixels. The height sets both the rectangle and the
        // start of the next block, h + 6 further down, and the picture test repeats that sum to
        // find the blocks.
        LayoutContextText(ctx, nullptr, kWrapped, 180, nullptr, &h);
        RECT r{10, y, 190, y + h};
        SetContextTextColor(ctx, 0x000080);
        DrawContextTextLines(ctx, &r, kWrapped, -1, CTX_TEXT_WORDWRAP);
        RestoreContextFont(ctx);
        y += h + 6;
    }
    // The context is finished with before EndPaint takes back the device context it draws on.
    DetachDrawingContext(ctx);
    FreeDrawingContext(ctx);
    EndPaint(hwnd, &ps);
    return 0;
}

class ThreeDFrames : public ::testing::Test {
protected:
    void SetUp() override {
        tq::gdi::InstallPaintHooks();
        ASSERT_EQ(InitFontTables(), 1);
        // Each test starts in 3-D mode, whatever mode the one before switched to.
        Set3DToolsMode(1);
    }
    void TearDown() override {
        Set3DToolsMode(0);
        Delete3DTools();
        FreeButtonFaceDrawing();
        FreeFontTables();
        FreeBrushTable();
        FreePenTable();
    }
};

// A borderless popup has its client area at its top-left corner, so scene and child coordinates
// need no offset. The result of RegisterClass is ignored; a failure would show as a null window.
HWND MakeWindow(const char* cls, WNDPROC proc, int w, int h) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    return CreateWindow(cls, "Drawing", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                        nullptr);
}

}  // namespace

TEST_F(ThreeDFrames, ButtonFacesPlaceTheirImageByState) {
    Scene scene;
    scene.strip = MakeStrip();
    g_scene = &scene;
    HWND top = MakeWindow("DrawButtonScene", SceneProc, 300, 200);
    ASSERT_NE(top, nullptr);
    // Paints at once, so that the pixels are there to be read.
    UpdateWindow(top);
    HDC dc = GetDC(top);
    // Up: inner 22 x 20, dx 3, dy 1, so the image's first pixel lands at (x + 4, y + 2).
    EXPECT_EQ(GetPixel(dc, 14, 12), kBlue);
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);  // corners untouched (window colour)
    EXPECT_EQ(GetPixel(dc, 11, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 11, 11), kWhite);   // light top-left edge
    EXPECT_EQ(GetPixel(dc, 32, 30), kShadow);  // shadow bottom-right edge
    // Pressed: one pixel right and down, with the shadow on the top and left.
    EXPECT_EQ(GetPixel(dc, 45, 13), kBlue);
    // The second button starts at x = 40. Its image would begin at (44, 12) when up and is found
    // at (45, 13) when pressed.
    EXPECT_EQ(GetPixel(dc, 41, 11), kShadow);
    // Disabled: no image copied, its dark parts embossed in shadow grey.
    EXPECT_NE(GetPixel(dc, 74, 12), kBlue);
    // With the image at (74, 12), the red block covers x 78 to 85 and y 16 to 22. This point lies
    // inside it, and the next one, (86, 23), just beyond its bottom-right corner, where the light
    // edge shows.
    EXPECT_EQ(GetPixel(dc, 80, 18), kShadow);
    EXPECT_EQ(GetPixel(dc, 86, 23), kWhite);  // the embossed light edge
    // State 10: the image shadowed, with the face around it dithered in white.
    EXPECT_EQ(GetPixel(dc, 104, 12), kShadow);
    // Counts white in 16 pixels of a single row. A lower bound leaves the exact dither pattern
    // open.
    int white = 0;
    for (int x = 102; x < 118; ++x)
        white += GetPixel(dc, x, 26) == kWhite ? 1 : 0;
    EXPECT_GE(white, 5);
    // The large button gets a second light edge.
    EXPECT_EQ(GetPixel(dc, 232, 20), kWhite);
    // Two pixels in from the button's left side at 230; the first light edge is at 231.
    EXPECT_EQ(GetPixel(dc, 232, 20 + 1), kWhite);
    ReleaseDC(top, dc);
    EXPECT_EQ(DrawButtonFace(nullptr, 0, 0, 24, 22, scene.strip, 16, 15, 0, 2), 0);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(DrawButtonFace(screen, 0, 0, 24, 22, nullptr, 16, 15, 0, 2), 0);
    EXPECT_EQ(DrawButtonFace(screen, 0, 0, 0, 0, scene.strip, 16, 15, 0, 2), 0);  // nothing to draw in
    ReleaseDC(nullptr, screen);
    // The window goes first, so that no paint can reach the bitmap or the scene after they are
    // gone.
    DestroyWindow(top);
    DeleteObject(scene.strip);
    g_scene = nullptr;
}

TEST_F(ThreeDFrames, APictureOfFramesButtonsPenStylesAndWrappedText) {
    Scene scene;
    scene.strip = MakeStrip();
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        FontDescriptor d{};
        std::snprintf(d.face, sizeof d.face, "%s", face);
        d.size = 10;
        d.style = face[0] == 'T' ? FONT_STYLE_ITALIC : 0;
        scene.fonts.push_back(AcquireFont(&d));
        // Holds a reference for as long as the scene may draw with the font; the ReleaseFont loop
        // at the end gives it back.
        AddFontReference(scene.fonts.back());
    }
    g_scene = &scene;
    ASSERT_EQ(RegisterFrameClass(nullptr), 1);
    ASSERT_EQ(RegisterFrameClass(nullptr), 1);  // once is enough
    HWND top = MakeWindow("DrawFrameScene", SceneProc, 480, 400);
    ASSERT_NE(top, nullptr);
    SetWindowText(top, "Drawing");
    // The frames start at x = 300, clear of the scene's text and lines, which end before 200.
    HWND etched =
        CreateFrameWindow(nullptr, top, WS_VISIBLE | FRAME_KIND_FRAME | LOOK_ETCHED, 300, 80, 160, 60);
    HWND raised = CreateFrameWindow(nullptr, top, WS_VISIBLE | FRAME_KIND_FILLED_FRAME | LOOK_RAISED, 300,
                                    150, 160, 40);
    HWND group =
        CreateFrameWindow(nullptr, top, WS_VISIBLE | FRAME_KIND_GROUP_BOX | LOOK_ETCHED, 300, 200, 160, 80);
    SetWindowText(group, "Options");
    HWND line =
        CreateFrameWindow(nullptr, top, WS_VISIBLE | FRAME_KIND_TOP_LINE | LOOK_ETCHED, 300, 300, 160, 10);
    ASSERT_NE(etched, nullptr);
    EXPECT_FALSE(IsWindowEnabled(etched));
    EnableWindow(etched, TRUE);
    EXPECT_FALSE(IsWindowEnabled(etched));  // a frame never takes input
    // An unfilled frame is transparent so that the window beneath shows through; the filled one
    // paints its own inside and does not need that.
    EXPECT_NE(GetWindowLong(etched, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    EXPECT_EQ(GetWindowLong(raised, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
    // The parent paints first and the frames after it, because they draw on top of its background.
    UpdateWindow(top);
    for (HWND child : {etched, raised, group, line})
        UpdateWindow(child);

    const std::string png = tq::test::MakeScratchDir() + "/frames.png";
    ASSERT_TRUE(tq::gdi::SaveWindowPng(top, png));
    // If the variable is set, a copy of the picture is kept at that path for viewing.
    if (const char* keep = std::getenv("TQ_DRAWING_PNG"))
        tq::gdi::SaveWindowPng(top, keep);

    HDC dc = GetDC(top);
    // Etched: shadow rectangle, light one a pixel right and down.
    EXPECT_EQ(GetPixel(dc, 300, 80), kShadow);
    EXPECT_EQ(GetPixel(dc, 301, 81), kWhite);
    EXPECT_EQ(GetPixel(dc, 380, 80), kShadow);
    EXPECT_EQ(GetPixel(dc, 380, 110), kWhite);  // inside stays the window's
    // Raised and filled: light top-left, dark bottom-right, face inside.
    EXPECT_EQ(GetPixel(dc, 350, 150), kWhite);
    // The frame is 40 high from y = 150, so its last row is 189.
    EXPECT_EQ(GetPixel(dc, 350, 189), kShadow);
    EXPECT_EQ(GetPixel(dc, 350, 170), kGrey);
    // Group box: face band at the top, the caption in it, the frame below the caption's top.
    const int by = HIWORD(GetDialogBaseUnits());
    EXPECT_EQ(GetPixel(dc, 455, 201), kGrey);
    // The frame starts three eighths of the base unit height below the top. Five rows further down
    // the point is on its left side, clear of the corner.
    EXPECT_EQ(GetPixel(dc, 300, 200 + 3 * by / 8 + 5), kShadow);
    // Top line: shadow then light.
    EXPECT_EQ(GetPixel(dc, 380, 300), kShadow);
    EXPECT_EQ(GetPixel(dc, 380, 301), kWhite);
    // The solid 3-pixel blue pen and the dotted ones.
    EXPECT_EQ(GetPixel(dc, 100, 78), kBlue);
    // Of the 190 pixels in the row a solid line would darken all and an empty one none; dots must
    // fall clearly between.
    int dark = 0;
    for (int x = 10; x < 200; ++x)
        dark += GetPixel(dc, x, 94) == RGB(128, 0, 0) ? 1 : 0;  // style 3: dots
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 170);
    for (int x = 10; x < 200; ++x)
        ASSERT_EQ(GetPixel(dc, x, 126), kWhite) << x;  // style 7 draws nothing

    // The wrapped text blocks stack by their measured heights.
    DrawingContext* ctx = CreateDrawingContext(top, dc);
    int y = scene.textTop;
    for (HFONT font : scene.fonts) {
        int h = 0, lineHeight = 0;
        LayoutContextText(ctx, font, kWrapped, 180, nullptr, &h);
        GetContextTextMetrics(ctx, font, nullptr, &lineHeight, nullptr, nullptr, nullptr);
        EXPECT_GE(h, 2 * lineHeight);  // it wraps
        // Looks through the block row by row and stops at the first pixel that is not white. The
        // first such row is the ink's top and the last one its bottom.
        int inkTop = -1, inkBottom = -1;
        for (int row = y; row < y + h; ++row) {
            for (int x = 10; x < 190; ++x) {
                if (GetPixel(dc, x, row) != kWhite) {
                    if (inkTop < 0)
                        inkTop = row;
                    inkBottom = row;
                    break;
                }
            }
        }
        EXPECT_GE(inkTop, y);
        // Ink must begin in the upper half of the first line, so a block drawn too low fails.
        EXPECT_LE(inkTop, y + lineHeight / 2);
        EXPECT_GT(inkBottom, y + h - lineHeight);  // the last line is drawn
        // Looks to the right of the limit, stopping short of the frames at 300.
        for (int x = 190; x < 290; ++x)
            ASSERT_EQ(GetPixel(dc, x, y + 2), kWhite) << x;  // within the limit
        y += h + 6;
    }
    FreeDrawingContext(ctx);
    ReleaseDC(top, dc);
    DestroyWindow(top);
    for (HFONT font : scene.fonts)
        ReleaseFont(font);
    DeleteObject(scene.strip);
    g_scene = nullptr;
}

TEST_F(ThreeDFrames, LooksTableInBothModes) {
    struct Case {
        int mode;
        int look;
        COLORREF topLeft;      // (0, 0)
        COLORREF innerCorner;  // (1, 1)
        COLORREF bottomRight;  // (w - 1, h - 1)
    };
    // Green is the fill beneath, so green in this table means that the frame left that pixel
    // alone. Etched and bumped looks are two pixels deep and colour the inner corner. In mode 0 a
    // sunken frame is a plain black one.
    const Case cases[] = {
        {1, LOOK_ETCHED, kShadow, kWhite, kWhite},
        {1, LOOK_BUMPED, kWhite, kShadow, kShadow},
        {1, LOOK_SUNKEN, kShadow, RGB(0, 255, 0), kWhite},
        {1, LOOK_RAISED, kWhite, RGB(0, 255, 0), kShadow},
        {1, LOOK_FLAT, RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)},
        {1, LOOK_ETCHED | LOOK_BLACK_DARK, RGB(0, 0, 0), kWhite, kWhite},
        {1, LOOK_NONE, RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
        {0, LOOK_SUNKEN, RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)},
        {0, LOOK_NONE, RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
        {1, 4096 + 2048, RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)},  // unknown: flat black
    };
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(30, 20, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    for (const Case& c : cases) {
        Set3DToolsMode(c.mode);
        // Filled afresh for each case, so that nothing of the previous frame remains.
        FillRectWithColor(mem, 0, 0, 30, 20, RGB(0, 255, 0));
        const RECT r{0, 0, 30, 20};
        Draw3DFrame(nullptr, mem, &r, c.look);
        EXPECT_EQ(GetPixel(mem, 0, 0), c.topLeft) << c.mode << " " << c.look;
        EXPECT_EQ(GetPixel(mem, 1, 1), c.innerCorner) << c.mode << " " << c.look;
        EXPECT_EQ(GetPixel(mem, 29, 19), c.bottomRight) << c.mode << " " << c.look;
    }
    Set3DToolsMode(1);
    // The frame is drawn around the rectangle, which grows by a pixel on each side: left goes from
    // 5 to 4. Right and bottom are exclusive, so the light edges fall on column 10 and row 10.
    RECT sunken{5, 5, 10, 10};
    FillRectWithColor(mem, 0, 0, 30, 20, RGB(0, 255, 0));
    EXPECT_EQ(DrawSunkenRectFrame(mem, &sunken), 1);
    EXPECT_EQ(sunken.left, 4);
    EXPECT_EQ(GetPixel(mem, 4, 4), kShadow);
    EXPECT_EQ(GetPixel(mem, 7, 10), kWhite);
    EXPECT_EQ(GetPixel(mem, 10, 7), kWhite);
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
}

// The dialog look draws with the frames' own face brush and pens: starting it puts those
// tools in the look's mode, and switching the look flat switches every 3-D drawing with it.
TEST_F(ThreeDFrames, TheDialogLookSharesTheFramesToolsAndSetsTheirMode) {
    // Starts from the other mode, so that the 1 read below must come from Start3DLook.
    Set3DToolsMode(0);
    ASSERT_EQ(Start3DLook(), 1);
    EXPECT_EQ(Get3DToolsMode(), 1);

    HDC mem = CreateCompatibleDC(nullptr);
    LRESULT brush = 0;
    // For this message the first parameter is the device context, and the brush comes back as the
    // message result. True means that the filter has dealt with the message.
    ASSERT_TRUE(DialogPreFilter(nullptr, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(mem), 0, &brush));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetFaceBrush3D());
    LOGBRUSH lb{};
    GetObject(GetFaceBrush3D(), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));

    Set3DLook(0);
    EXPECT_EQ(Get3DToolsMode(), 0);
    // The brush is fetched again after the switch, since both its handle and its colour may have
    // changed with the mode.
    GetObject(GetFaceBrush3D(), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_WINDOW));
    EXPECT_FALSE(DialogPreFilter(nullptr, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(mem), 0, &brush));

    // Switching back must restore both the mode and the filter's answer, so the flat look is not a
    // one-way step.
    Set3DLook(1);
    EXPECT_EQ(Get3DToolsMode(), 1);
    ASSERT_TRUE(DialogPreFilter(nullptr, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(mem), 0, &brush));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetFaceBrush3D());
    Stop3DLook();
    DeleteDC(mem);
}
