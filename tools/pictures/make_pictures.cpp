// Draws the program's resource pictures with the drawing layer and writes them as 4-bit BMP
// files in the classic 16-colour palette, and the title as a placeable metafile.
//
//   tq_make_pictures <folder> [preview.png]     (folder: normally resources/pictures)
//
// The preview shows every picture four times enlarged, read back from the files written.
// The pictures are kept in the repository; run this only when a drawing here changes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace {

// The 16 colours, by their usual names.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kMaroon = RGB(128, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kOlive = RGB(128, 128, 0);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kPurple = RGB(128, 0, 128);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kLime = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kFuchsia = RGB(255, 0, 255);
constexpr COLORREF kAqua = RGB(0, 255, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// RGB leaves the top byte at zero, so this value cannot equal any colour made with it, white
// (0x00FFFFFF) included. Box, Poly and Oval compare against it to leave out the fill or the edge;
// Pix, Fill and Line make no such test and must be given a real colour.
constexpr COLORREF kNone = 0xFFFFFFFF;

// Pixel-exact drawing on a bitmap; every coordinate pair is inclusive.
class Painter {
public:
    // The painter owns a memory DC and a 32-bit bitmap, so drawing happens in full colour and the
    // reduction to 16 colours waits until Bmp4. The background is filled at once because a bitmap
    // created without bits has no defined content.
    Painter(int w, int h, COLORREF background) : width_(w), height_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(w, h, 1, 32, nullptr);
        // The bitmap that the DC came with is kept, since both Bmp4 and the destructor have to put
        // it back before they can use or delete ours.
        old_ = SelectObject(dc_, bitmap_);
        Fill(0, 0, w - 1, h - 1, background);
    }
    ~Painter() {
        // The order matters: GDI does not delete a bitmap properly while it is selected into a DC,
        // so it is swapped out first, and the DC goes last.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would hold the same handles, and both destructors would delete them.
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void Pix(int x, int y, COLORREF c) { SetPixel(dc_, x, y, c); }
    void Fill(int x0, int y0, int x1, int y1, COLORREF c) {
        // FillRect leaves out the right and bottom edges of its rectangle, so one is added to keep
        // the coordinates inclusive: Fill(3, 3, 4, 11) paints two columns and nine rows.
        RECT r{x0, y0, x1 + 1, y1 + 1};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c) {
        HPEN p = CreatePen(PS_SOLID, 1, c);
        HGDIOBJ o = SelectObject(dc_, p);
        MoveToEx(dc_, x0, y0, nullptr);
        LineTo(dc_, x1, y1);
        SelectObject(dc_, o);
        DeleteObject(p);
        // LineTo stops one pixel short of its end point. Setting that pixel here makes the line
        // inclusive, and makes a line whose two ends coincide show as one dot instead of nothing.
        Pix(x1, y1, c);
    }
    // The fill covers the whole box and the edge is then drawn over its outermost pixels, so the
    // visible inside is one pixel smaller on each side. With kNone as edge the fill keeps the full
    // area.
    void Box(int x0, int y0, int x1, int y1, COLORREF fill, COLORREF edge) {
        if (fill != kNone)
            Fill(x0, y0, x1, y1, fill);
        if (edge == kNone)
            return;
        Line(x0, y0, x1, y0, edge);
        Line(x1, y0, x1, y1, edge);
        Line(x1, y1, x0, y1, edge);
        Line(x0, y1, x0, y0, edge);
    }
    void Poly(std::initializer_list<POINT> pts, COLORREF fill, COLORREF edge) {
        std::vector<POINT> v(pts);
        // A missing edge or fill is given to GDI as a stock object that draws nothing, because
        // Polygon uses whatever pen and brush the DC holds. Without it, the DC's default pen or
        // brush would show.
        HPEN p = edge == kNone ? static_cast<HPEN>(GetStockObject(NULL_PEN)) : CreatePen(PS_SOLID, 1, edge);
        HBRUSH b = fill == kNone ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(fill);
        HGDIOBJ op = SelectObject(dc_, p);
        HGDIOBJ ob = SelectObject(dc_, b);
        Polygon(dc_, v.data(), static_cast<int>(v.size()));
        // The old pen and brush return to the DC before ours are deleted. Only objects created
        // here are deleted, which is why the tests below repeat the kNone conditions used when
        // choosing them.
        SelectObject(dc_, op);
        SelectObject(dc_, ob);
        if (edge != kNone)
            DeleteObject(p);
        if (fill != kNone)
            DeleteObject(b);
    }
    void Oval(int x0, int y0, int x1, int y1, COLORREF fill, COLORREF edge) {
        HPEN p = edge == kNone ? static_cast<HPEN>(GetStockObject(NULL_PEN)) : CreatePen(PS_SOLID, 1, edge);
        HBRUSH b = fill == kNone ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(fill);
        HGDIOBJ op = SelectObject(dc_, p);
        HGDIOBJ ob = SelectObject(dc_, b);
        // Ellipse takes a bounding rectangle whose right and bottom edges lie outside the figure,
        // so one is added to let the oval reach x1 and y1.
        Ellipse(dc_, x0, y0, x1 + 1, y1 + 1);
        SelectObject(dc_, op);
        SelectObject(dc_, ob);
        if (edge != kNone)
            DeleteObject(p);
        if (fill != kNone)
            DeleteObject(b);
    }

    // The picture as a BMP file of 4 bits a pixel in the default 16-colour table.
    std::vector<BYTE> Bmp4() {
        // BMP rows are padded to a multiple of four bytes. A width of 26 needs 104 bits; (104 +
        // 31) / 32 gives 4 double words, so 16 bytes a row. A width of 16 gives exactly 8.
        const DWORD stride = ((static_cast<DWORD>(width_) * 4 + 31) / 32) * 4;
        const DWORD image = stride * static_cast<DWORD>(height_);
        // One block holds header, colour table and pixels in file order. For a 16 x 15 button that
        // is 40 + 64 + 120 = 224 bytes.
        const DWORD dibSize = sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) + image;
        std::vector<BYTE> dib(dibSize);
        auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = width_;
        // A positive height asks for rows stored from the bottom up, the usual order of a BMP
        // file.
        info->bmiHeader.biHeight = height_;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 4;
        info->bmiHeader.biCompression = BI_RGB;
        info->bmiHeader.biSizeImage = image;
        // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out for the
        // call. It is selected again before the result is tested, so that the early return also
        // leaves the painter fit for more drawing and for its destructor.
        SelectObject(dc_, old_);
        const int lines =
            GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_),
                      dib.data() + sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD), info, DIB_RGB_COLORS);
        old_ = SelectObject(dc_, bitmap_);
        // An incomplete conversion is reported as an empty vector, which Save turns into a
        // failure.
        if (lines != height_)
            return {};
        // Zero means that the colour table has its full size, 16 entries at 4 bits. That agrees
        // with the pixel offset below, whatever GetDIBits left in these fields.
        info->bmiHeader.biClrUsed = 0;
        info->bmiHeader.biClrImportant = 0;
        BITMAPFILEHEADER fh{};
        fh.bfType = TQ_BMP_TYPE;
        // The file header takes 14 bytes on disk, and everything in `dib` follows it unchanged.
        // The pixels therefore start at 14 + 40 + 64 = 118.
        fh.bfSize = 14 + dibSize;
        fh.bfOffBits = 14 + sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD);
        std::vector<BYTE> out(14);
        std::memcpy(out.data(), &fh, 14);
        out.insert(out.end(), dib.begin(), dib.end());
        return out;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    // Not owned: it belongs to the DC and is only held so that it can be selected back.
    HGDIOBJ old_;
};

// --- shared shapes -----------------------------------------------------------------------

// A sheet of paper with a folded corner.
void Page(Painter& p, int x0, int y0, int x1, int y1, int fold) {
    // The outline cuts the top right corner diagonally and the two lines below close the flap.
    // Page(p, 3, 0, 12, 14, 3) cuts from (9, 0) to (12, 3), and the flap's inner corner falls on
    // (9, 3).
    p.Poly({{x0, y0}, {x1 - fold, y0}, {x1, y0 + fold}, {x1, y1}, {x0, y1}}, kWhite, kBlack);
    p.Line(x1 - fold, y0, x1 - fold, y0 + fold, kBlack);
    p.Line(x1 - fold, y0 + fold, x1, y0 + fold, kBlack);
}

// Draws horizontal rules from y0 on, with y1 included when the step lands on it: 4 to 8 by 2 gives
// rows 4, 6 and 8. The step must be positive or the loop would not end.
void TextLines(Painter& p, int x0, int x1, int y0, int y1, int step, COLORREF c) {
    for (int y = y0; y <= y1; y += step)
        p.Line(x0, y, x1, y, c);
}

// A folder: back with its tab, then the front tilted open.
void OpenFolder(Painter& p, int x0, int y0, int x1, int y1) {
    const int h = y1 - y0;
    // The sizes follow from the box. For (0, 3, 15, 13) the tab is 5 wide and the front starts at
    // row 6, a third of the way down.
    const int tab = (x1 - x0) / 3;
    p.Poly({{x0, y0 + 1},
            {x0 + 1, y0},
            {x0 + tab, y0},
            {x0 + tab + 1, y0 + 1},
            {x1 - 2, y0 + 1},
            {x1 - 2, y1},
            {x0, y1}},
           kOlive, kBlack);
    const int top = y0 + h / 3;
    // The front comes second so that it covers the lower part of the back. Its top edge is shifted
    // two pixels to the right of its bottom edge, which gives the tilt.
    p.Poly({{x0 + 2, top}, {x1, top}, {x1 - 2, y1}, {x0, y1}}, kYellow, kBlack);
}

// A database cylinder: body, bands and top.
void Cylinder(Painter& p, int x0, int y0, int x1, int y1, COLORREF body, COLORREF top) {
    // Height of the ellipses at top and bottom, never under 3 so that a low cylinder still shows a
    // curve. Rows 3 to 21 give 18 / 4 = 4.
    const int eh = std::max(3, (y1 - y0) / 4);
    p.Oval(x0, y1 - eh, x1, y1, body, kBlack);
    // This hides the upper arc of the bottom ellipse, leaving only its lower rim. The side lines
    // and the top ellipse must come afterwards, or the body would paint over part of the top's
    // outline.
    p.Fill(x0 + 1, y0 + eh / 2, x1 - 1, y1 - eh / 2, body);
    p.Line(x0, y0 + eh / 2, x0, y1 - eh / 2, kBlack);
    p.Line(x1, y0 + eh / 2, x1, y1 - eh / 2, kBlack);
    p.Oval(x0, y0, x1, y0 + eh, top, kBlack);
}

// An entity box of a conceptual diagram: header band and attribute lines.
void Entity(Painter& p, int x0, int y0, int x1, int y1, COLORREF header) {
    p.Box(x0, y0, x1, y1, kWhite, kBlack);
    // The header takes a third of the height, but at least 2 so that one coloured row remains
    // between border and rule. Entity(p, 1, 1, 11, 10, ...) has a band of 3: rows 2 and 3 are
    // coloured and the rule is at row 4.
    const int band = std::max(2, (y1 - y0) / 3);
    p.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + band - 1, header);
    p.Line(x0, y0 + band, x1, y0 + band, kBlack);
    // The lines end unevenly, like names of different length, because the row number shortens them
    // by 0 to 2 pixels. In the example above, row 6 ends at column 9 and row 8 at column 7.
    for (int y = y0 + band + 2; y < y1 - 1; y += 2)
        p.Line(x0 + 2, y, x1 - 2 - (y % 3), y, kGray);
}

// A table of a physical model: header and a grid of rows and columns.
void Table(Painter& p, int x0, int y0, int x1, int y1, COLORREF header) {
    p.Box(x0, y0, x1, y1, kWhite, kBlack);
    const int band = std::max(2, (y1 - y0) / 4);
    p.Fill(x0 + 1, y0 + 1, x1 - 1, y0 + band - 1, header);
    p.Line(x0, y0 + band, x1, y0 + band, kBlack);
    // The column rule stands two fifths across, so the first column is the narrower one. For
    // columns 1 to 12 it is 1 + 22 / 5 = 5.
    const int mid = x0 + (x1 - x0) * 2 / 5;
    p.Line(mid, y0 + band, mid, y1, kGray);
    // Rows begin three below the header rule and stop short of the bottom border. They are drawn
    // after the column rule, so silver wins where the two cross.
    for (int y = y0 + band + 3; y < y1; y += 3)
        p.Line(x0 + 1, y, x1 - 1, y, kSilver);
}

// Triangles pointing left, right, up or down inside the box.
void ArrowLeft(Painter& p, int x0, int y0, int x1, int y1, COLORREF c) {
    // Edge and fill have the same colour, so the outline pixels count as part of the triangle and
    // it fills its box. The tip is at the integer middle: rows 3 to 11 put it on 7.
    p.Poly({{x1, y0}, {x1, y1}, {x0, (y0 + y1) / 2}}, c, c);
}
void ArrowRight(Painter& p, int x0, int y0, int x1, int y1, COLORREF c) {
    p.Poly({{x0, y0}, {x0, y1}, {x1, (y0 + y1) / 2}}, c, c);
}
void ArrowUp(Painter& p, int x0, int y0, int x1, int y1, COLORREF c) {
    // With an even number of columns there is no exact middle and the division rounds down:
    // columns 3 to 12 put the tip on 7.
    p.Poly({{x0, y1}, {x1, y1}, {(x0 + x1) / 2, y0}}, c, c);
}
void ArrowDown(Painter& p, int x0, int y0, int x1, int y1, COLORREF c) {
    p.Poly({{x0, y0}, {x1, y0}, {(x0 + x1) / 2, y1}}, c, c);
}

// A fat arrow pointing right, for transfers.
void BlockArrowRight(Painter& p, int x0, int y0, int x1, int y1, COLORREF c) {
    const int cy = (y0 + y1) / 2;
    // The head is about as long as half its height, and the shaft reaches a quarter of the height
    // to each side of the centre. The box (0, 6, 13, 16) gives centre row 11, head length 6 and a
    // shaft from row 9 to 13. A box no wider than the head would leave no shaft.
    const int head = (y1 - y0) / 2 + 1;
    const int shaft = std::max(1, (y1 - y0) / 4);
    p.Poly({{x0, cy - shaft},
            {x1 - head, cy - shaft},
            {x1 - head, y0},
            {x1, cy},
            {x1 - head, y1},
            {x1 - head, cy + shaft},
            {x0, cy + shaft}},
           c, kBlack);
}

// A question mark drawn with thick strokes.
void Question(Painter& p, int x0, int y0, int s, COLORREF c) {
    // s is the stroke size; the mark is 4s wide and 7s high.
    p.Fill(x0 + s, y0, x0 + 3 * s - 1, y0 + s - 1, c);
    // The left and right ends of the hook, one stroke below its top bar; the next square steps
    // back towards the middle.
    p.Fill(x0, y0 + s, x0 + s - 1, y0 + 2 * s - 1, c);
    p.Fill(x0 + 3 * s, y0 + s, x0 + 4 * s - 1, y0 + 2 * s - 1, c);
    p.Fill(x0 + 2 * s, y0 + 2 * s, x0 + 3 * s - 1, y0 + 3 * s - 1, c);
    // Stem and dot are moved half a stroke so that they sit in the middle of the four-stroke
    // width: with s = 2 they take columns 3 and 4 of 0 to 7. The halving is in integers, so an odd
    // s is centred only roughly.
    p.Fill(x0 + s + s / 2, y0 + 3 * s, x0 + 2 * s + s / 2 - 1, y0 + 4 * s, c);
    p.Fill(x0 + s + s / 2, y0 + 5 * s, x0 + 2 * s + s / 2 - 1, y0 + 6 * s - 1, c);
}

// The letter A with a bar, in strokes.
void LetterA(Painter& p, int x0, int y0, int x1, int y1, COLORREF c) {
    const int cx = (x0 + x1) / 2;
    // Each leg is drawn twice, one pixel apart, to make it two pixels thick.
    p.Line(x0, y1, cx, y0, c);
    p.Line(x0 + 1, y1, cx + 1, y0, c);
    p.Line(cx, y0, x1 - 1, y1, c);
    p.Line(cx + 1, y0, x1, y1, c);
    // The bar lies two thirds down and starts and ends at the legs' inner sides. For the box (3,
    // 0, 12, 10) the middle is column 7 and the bar runs from 6 to 10 on row 6.
    const int bar = y0 + (y1 - y0) * 2 / 3;
    p.Line(x0 + (cx - x0) / 2 + 1, bar, x1 - (x1 - cx) / 2, bar, c);
}

// Three bars and a guide line, for the alignment buttons.
enum class Align { Left, HCentre, Right, Top, VCentre, Bottom };
void Alignment(Painter& p, Align a) {
    // True when the bars lie flat and are lined up along x; otherwise they stand upright and are
    // lined up along y.
    const bool horizontal = a == Align::Left || a == Align::HCentre || a == Align::Right;
    // The lengths differ so that the common edge or centre is visible; equal bars would look the
    // same for every alignment of a direction.
    const int lens[3] = {10, 6, 8};
    for (int i = 0; i < 3; ++i) {
        const int len = lens[i];
        if (horizontal) {
            // Bars are three pixels thick at a pitch of four, which leaves one pixel between them:
            // rows 2 to 4, 6 to 8 and 10 to 12.
            const int y = 2 + i * 4;
            // Left starts every bar at 3, and Right ends every bar at 12. HCentre puts half of
            // each bar on either side of column 7: 2 to 12, 4 to 10 and 3 to 11.
            int x0 = a == Align::Left ? 3 : a == Align::Right ? 12 - len : 7 - len / 2;
            p.Box(x0, y, x0 + len, y + 2, kWhite, kNavy);
        } else {
            const int x = 2 + i * 4;
            // The same scheme on the shorter axis: Top starts at 2 and Bottom ends at 11, since a
            // button has only 15 rows.
            int y0 = a == Align::Top ? 2 : a == Align::Bottom ? 11 - len : 6 - len / 2;
            p.Box(x, y0, x + 2, y0 + len, kWhite, kNavy);
        }
    }
    // The guide comes after the bars because the centred ones cross them and must stay visible;
    // the edge guides stand clear of the bars.
    switch (a) {
        case Align::Left:
            p.Line(1, 0, 1, 14, kRed);
            break;
        case Align::Right:
            p.Line(14, 0, 14, 14, kRed);
            break;
        case Align::HCentre:
            p.Line(7, 0, 7, 14, kRed);
            break;
        case Align::Top:
            p.Line(0, 0, 15, 0, kRed);
            break;
        case Align::Bottom:
            p.Line(0, 13, 15, 13, kRed);
            break;
        case Align::VCentre:
            p.Line(0, 7, 15, 7, kRed);
            break;
    }
}

// --- the pictures ------------------------------------------------------------------------

struct Picture {
    // Also the source of the file name, so two entries whose names differ only in case would write
    // to the same file.
    const char* name;  // resource name; the file is its lower-case form
    int width, height;
    // Called by main on a fresh painter of the size above, so the coordinates run from 0 to width
    // - 1 and height - 1.
    std::function<void(Painter&)> draw;
};

// Builds the list that main draws and saves. Its order is also the order of the pictures in the
// preview. The helper lambdas only fix the size of a group and append to `v`.
std::vector<Picture> Pictures() {
    std::vector<Picture> v;
    // Buttons of the standard tool bar, of the dialogs and of the list navigation: 16 x 15.
    auto btn = [&](const char* name, std::function<void(Painter&)> f) {
        v.push_back({name, 16, 15, std::move(f)});
    };
    btn("BTN_NEW", [](Painter& p) { Page(p, 3, 0, 12, 14, 3); });
    btn("BTN_OPEN", [](Painter& p) { OpenFolder(p, 0, 3, 15, 13); });
    btn("BTN_FILE", [](Painter& p) {
        OpenFolder(p, 0, 2, 15, 11);
        for (int x : {4, 7, 10})
            p.Fill(x, 13, x + 1, 14, kBlack);
    });
    btn("BTN_SAVE", [](Painter& p) {
        p.Box(1, 0, 14, 14, kNavy, kBlack);
        p.Box(4, 1, 11, 6, kWhite, kNone);
        p.Line(5, 2, 10, 2, kGray);
        p.Line(5, 4, 10, 4, kGray);
        p.Box(4, 9, 11, 14, kSilver, kNone);
        p.Fill(8, 10, 9, 13, kNavy);
    });
    btn("BTN_PRINT", [](Painter& p) {
        p.Box(4, 0, 11, 6, kWhite, kBlack);
        p.Box(0, 6, 15, 12, kSilver, kBlack);
        p.Line(1, 7, 14, 7, kWhite);
        p.Fill(12, 9, 13, 9, kLime);
        p.Box(3, 10, 12, 14, kWhite, kBlack);
        p.Line(5, 12, 10, 12, kGray);
    });
    btn("BTN_CUT", [](Painter& p) {
        p.Line(4, 0, 9, 9, kBlack);
        p.Line(11, 0, 6, 9, kBlack);
        // The crossing of the blades is touched up after both lines are drawn. Silver is the
        // background that main hands to each painter, so this pixel looks like a gap.
        p.Pix(7, 5, kSilver);
        p.Pix(8, 5, kBlack);
        p.Oval(1, 9, 6, 14, kNone, kNavy);
        p.Oval(9, 9, 14, 14, kNone, kNavy);
    });
    btn("BTN_COPY", [](Painter& p) {
        Page(p, 0, 0, 8, 10, 2);
        TextLines(p, 2, 6, 4, 8, 2, kGray);
        // The second sheet is drawn after the first one's text so that it hides whatever lies
        // beneath it.
        Page(p, 6, 4, 15, 14, 2);
        TextLines(p, 8, 13, 8, 12, 2, kGray);
    });
    btn("BTN_PASTE", [](Painter& p) {
        p.Box(1, 2, 11, 14, kOlive, kBlack);
        p.Box(4, 0, 8, 3, kSilver, kBlack);
        Page(p, 6, 5, 15, 14, 2);
        TextLines(p, 8, 13, 9, 12, 3, kGray);
    });
    btn("BTN_UNDO", [](Painter& p) {
        // A hooked arrow coming back to the left.
        p.Line(5, 5, 11, 5, kNavy);
        p.Line(5, 6, 11, 6, kNavy);
        p.Line(12, 6, 13, 8, kNavy);
        p.Line(11, 7, 12, 9, kNavy);
        p.Line(13, 9, 13, 11, kNavy);
        p.Line(12, 10, 12, 12, kNavy);
        p.Line(12, 12, 9, 13, kNavy);
        p.Line(11, 12, 8, 12, kNavy);
        ArrowLeft(p, 1, 2, 5, 9, kNavy);
    });
    btn("BTN_PENCLR", [](Painter& p) {
        p.Poly({{9, 1}, {12, 4}, {5, 11}, {2, 12}, {3, 9}}, kYellow, kBlack);
        p.Line(3, 10, 4, 11, kBlack);
        p.Fill(0, 13, 15, 14, kRed);
    });
    btn("BTN_BRSCLR", [](Painter& p) {
        p.Poly({{3, 5}, {8, 0}, {13, 5}, {8, 10}}, kSilver, kBlack);
        // Paint in the lower half of the bucket: it has no edge of its own and goes over the
        // silver fill.
        p.Poly({{4, 6}, {12, 6}, {8, 10}}, kTeal, kNone);
        p.Line(13, 5, 14, 9, kTeal);
        p.Fill(0, 12, 15, 14, kTeal);
    });
    btn("BTN_TXTCLR", [](Painter& p) {
        LetterA(p, 3, 0, 12, 10, kBlack);
        p.Fill(0, 12, 15, 14, kBlue);
    });
    btn("BTN_FONT", [](Painter& p) {
        LetterA(p, 0, 2, 9, 14, kNavy);
        LetterA(p, 9, 7, 15, 14, kMaroon);
    });
    btn("BTN_ADJTXT", [](Painter& p) {
        p.Box(1, 2, 14, 12, kWhite, kBlack);
        TextLines(p, 3, 12, 4, 10, 2, kNavy);
        p.Line(0, 0, 3, 0, kRed);
        p.Line(0, 0, 0, 3, kRed);
        p.Line(12, 14, 15, 14, kRed);
        p.Line(15, 11, 15, 14, kRed);
    });
    btn("BTN_SHADOW", [](Painter& p) {
        // The shadow lies three pixels right and down and is drawn first. The sheet then covers
        // all but the strips at columns 13 to 15 and rows 12 to 14.
        p.Fill(4, 4, 15, 14, kGray);
        p.Box(1, 1, 12, 11, kWhite, kBlack);
    });
    btn("BTN_ALIGNL", [](Painter& p) { Alignment(p, Align::Left); });
    btn("BTN_ALIGNHC", [](Painter& p) { Alignment(p, Align::HCentre); });
    btn("BTN_ALIGNR", [](Painter& p) { Alignment(p, Align::Right); });
    btn("BTN_ALIGNT", [](Painter& p) { Alignment(p, Align::Top); });
    btn("BTN_ALIGNVC", [](Painter& p) { Alignment(p, Align::VCentre); });
    btn("BTN_ALIGNB", [](Painter& p) { Alignment(p, Align::Bottom); });
    btn("BTN_GLOBALV", [](Painter& p) {
        // The whole diagram in view: a sheet with arrows to its four corners.
        p.Box(3, 3, 12, 11, kWhite, kBlack);
        p.Box(5, 5, 7, 7, kAqua, kTeal);
        p.Box(8, 7, 10, 9, kAqua, kTeal);
        struct Corner {
            // The signs point from a corner into the picture, so one pair of lines serves all
            // four: {15, 14, -1, -1} draws to (13, 14) and to (15, 12).
            int x, y, dx, dy;
        };
        for (const Corner& c :
             {Corner{0, 0, 1, 1}, Corner{15, 0, -1, 1}, Corner{0, 14, 1, -1}, Corner{15, 14, -1, -1}}) {
            p.Line(c.x, c.y, c.x + 2 * c.dx, c.y, kRed);
            p.Line(c.x, c.y, c.x, c.y + 2 * c.dy, kRed);
        }
    });
    btn("BTN_CURRPAGE", [](Painter& p) {
        Page(p, 3, 0, 12, 14, 3);
        p.Box(5, 5, 10, 11, kYellow, kRed);
    });
    btn("BTN_USEDPAGE", [](Painter& p) {
        for (int i = 0; i < 4; ++i) {
            // The remainder gives the column and the quotient the row. Boxes are 7 pixels wide at
            // a pitch of 7, so they touch without overlapping. The last one, i = 3 at (8, 7),
            // stays white as the page not in use.
            const int x = 1 + (i % 2) * 7, y = 0 + (i / 2) * 7;
            p.Box(x, y, x + 6, y + 6, i == 3 ? kWhite : kAqua, kBlack);
        }
    });
    btn("BTN_HELP", [](Painter& p) {
        p.Oval(1, 0, 14, 13, kYellow, kBlack);
        Question(p, 4, 1, 2, kNavy);
    });
    btn("BTN_FIRST", [](Painter& p) {
        p.Fill(3, 3, 4, 11, kBlack);
        ArrowLeft(p, 5, 3, 11, 11, kBlack);
    });
    btn("BTN_PREV", [](Painter& p) { ArrowLeft(p, 5, 3, 10, 11, kBlack); });
    btn("BTN_NEXT", [](Painter& p) { ArrowRight(p, 5, 3, 10, 11, kBlack); });
    btn("BTN_LAST", [](Painter& p) {
        ArrowRight(p, 4, 3, 10, 11, kBlack);
        p.Fill(11, 3, 12, 11, kBlack);
    });
    btn("BTN_UP", [](Painter& p) { ArrowUp(p, 3, 4, 12, 9, kBlack); });
    btn("BTN_DOWN", [](Painter& p) { ArrowDown(p, 3, 5, 12, 10, kBlack); });

    // The main window's tool bar, drawn at 26 x 24.
    auto tool = [&](const char* name, std::function<void(Painter&)> f) {
        v.push_back({name, 26, 24, std::move(f)});
    };
    tool("BMP_NEW", [](Painter& p) {
        Page(p, 5, 1, 19, 22, 5);
        TextLines(p, 8, 16, 10, 19, 3, kGray);
        // A spark for something new.
        p.Line(21, 2, 21, 8, kYellow);
        p.Line(18, 5, 24, 5, kYellow);
        p.Line(19, 3, 23, 7, kOlive);
        p.Line(23, 3, 19, 7, kOlive);
        p.Pix(21, 5, kWhite);
    });
    tool("BMP_OPEN", [](Painter& p) { OpenFolder(p, 1, 4, 24, 21); });
    tool("BMP_RUN", [](Painter& p) {
        // Only run: a start triangle, no file involved.
        p.Oval(2, 1, 23, 22, kWhite, kBlack);
        p.Poly({{9, 6}, {9, 17}, {18, 11}}, kGreen, kBlack);
    });
    tool("BMP_QECD", [](Painter& p) {
        Entity(p, 1, 1, 11, 10, kTeal);
        Entity(p, 13, 13, 24, 22, kTeal);
        p.Line(6, 11, 6, 17, kBlack);
        // The link turns and stops at column 12, just before the second box; the two strokes that
        // follow run back from that point as an open arrowhead.
        p.Line(6, 17, 12, 17, kBlack);
        p.Line(12, 17, 10, 15, kBlack);
        p.Line(12, 17, 10, 19, kBlack);
    });
    tool("BMP_QEPD", [](Painter& p) {
        Table(p, 1, 1, 12, 13, kMaroon);
        Table(p, 13, 10, 24, 22, kMaroon);
        p.Line(12, 7, 18, 7, kBlack);
        p.Line(18, 7, 18, 9, kBlack);
    });
    tool("BMP_QECC", [](Painter& p) {
        // Processes: two rounded process boxes and a flow.
        p.Oval(1, 2, 12, 11, kAqua, kBlack);
        p.Oval(13, 12, 24, 21, kAqua, kBlack);
        p.Line(7, 12, 7, 16, kBlack);
        p.Line(7, 16, 12, 16, kBlack);
        ArrowRight(p, 10, 14, 12, 18, kBlack);
    });
    tool("BMP_QECT", [](Painter& p) {
        // Flow of tasks: three boxes in a row, linked.
        for (int i = 0; i < 3; ++i)
            p.Box(1 + i * 9, 8, 6 + i * 9, 15, kLime, kBlack);
        // The boxes end at columns 6 and 15 and the next ones begin at 10 and 19, so these two
        // lines fill the three-pixel gaps exactly.
        p.Line(7, 11, 9, 11, kBlack);
        p.Line(16, 11, 18, 11, kBlack);
    });
    tool("BMP_QEOT", [](Painter& p) {
        // An organisation: a tree of three boxes.
        p.Box(9, 1, 16, 7, kFuchsia, kBlack);
        p.Line(12, 8, 12, 11, kBlack);
        p.Line(5, 11, 20, 11, kBlack);
        p.Line(5, 11, 5, 14, kBlack);
        p.Line(20, 11, 20, 14, kBlack);
        p.Box(1, 15, 9, 21, kPurple, kBlack);
        p.Box(16, 15, 24, 21, kPurple, kBlack);
    });
    tool("BMP_IMP", [](Painter& p) {
        // Into the dictionary.
        Cylinder(p, 12, 3, 24, 21, kAqua, kTeal);
        // Drawn after the cylinder because its tip reaches column 13, over the cylinder's left
        // edge at 12.
        BlockArrowRight(p, 0, 6, 13, 16, kLime);
    });
    tool("BMP_EXP", [](Painter& p) {
        // Out of the dictionary.
        Cylinder(p, 1, 3, 13, 21, kAqua, kTeal);
        BlockArrowRight(p, 12, 6, 25, 16, kRed);
    });
    tool("BMP_HELP", [](Painter& p) {
        p.Oval(1, 0, 24, 23, kYellow, kBlack);
        Question(p, 8, 4, 2, kNavy);
    });

    // The program's own picture and the model types of the comparison dialogs.
    v.push_back({"BMP_DICT", 48, 48, [](Painter& p) {
                     Cylinder(p, 6, 4, 35, 43, kAqua, kTeal);
                     for (int y : {17, 28})
                         p.Oval(6, y - 4, 35, y + 3, kNone, kTeal);
                     p.Fill(7, 17, 34, 17, kAqua);
                     // An open book before it: the dictionary.
                     p.Poly({{22, 30}, {33, 27}, {33, 44}, {22, 46}}, kWhite, kBlack);
                     p.Poly({{33, 27}, {44, 30}, {44, 46}, {33, 44}}, kWhite, kBlack);
                     // Four lines of text on each page, mirrored at the spine: those on the left
                     // rise by two pixels towards it and those on the right fall away from it.
                     for (int k = 0; k < 4; ++k) {
                         p.Line(24, 33 + 3 * k, 31, 31 + 3 * k, kNavy);
                         p.Line(35, 31 + 3 * k, 42, 33 + 3 * k, kNavy);
                     }
                     // The spine goes last, since both pages have drawn their black edge along the
                     // same column.
                     p.Line(33, 27, 33, 44, kMaroon);
                 }});
    v.push_back({"BMP_ACDM", 32, 32, [](Painter& p) {
                     Entity(p, 1, 2, 14, 14, kTeal);
                     Entity(p, 17, 17, 30, 29, kTeal);
                     p.Line(8, 15, 8, 23, kBlack);
                     p.Line(8, 23, 16, 23, kBlack);
                     p.Line(16, 23, 13, 20, kBlack);
                     p.Line(16, 23, 13, 26, kBlack);
                 }});
    v.push_back({"BMP_APDM", 32, 32, [](Painter& p) {
                     Table(p, 1, 2, 15, 17, kMaroon);
                     Table(p, 16, 13, 30, 29, kMaroon);
                     p.Line(15, 9, 23, 9, kBlack);
                     p.Line(23, 9, 23, 12, kBlack);
                 }});

    // A small tool set for the tool box of the graph editor's test host: 25 x 25.
    auto toolBox = [&](const char* name, std::function<void(Painter&)> f) {
        v.push_back({name, 25, 25, std::move(f)});
    };
    toolBox("TOOL_SELECT", [](Painter& p) {
        p.Poly({{8, 4}, {8, 19}, {12, 15}, {15, 21}, {17, 20}, {14, 14}, {19, 14}}, kWhite, kBlack);
    });
    toolBox("TOOL_RECT", [](Painter& p) { p.Box(4, 6, 20, 18, kWhite, kBlack); });
    toolBox("TOOL_ELLIPSE", [](Painter& p) { p.Oval(3, 6, 21, 18, kWhite, kBlack); });
    toolBox("TOOL_TEXT", [](Painter& p) { LetterA(p, 6, 4, 18, 20, kNavy); });
    toolBox("TOOL_LINK", [](Painter& p) {
        p.Box(2, 2, 9, 8, kYellow, kBlack);
        p.Box(15, 16, 22, 22, kYellow, kBlack);
        p.Line(6, 9, 6, 19, kRed);
        p.Line(6, 19, 14, 19, kRed);
    });
    return v;
}

// --- the title ---------------------------------------------------------------------------

// Units of the title drawing; the placeable header gives them 720 to the inch.
constexpr int kTitleWidth = 2002;
// At 96 pixels to the inch the title measures 2002 * 96 / 720 = 266.9 by 975 * 96 / 720 = 130
// pixels, which is the size Preview uses.
constexpr int kTitleHeight = 975;

// Issues the drawing calls that TitleWmf records. It sets only the window, in title units; the
// viewport and mapping mode are left to whoever plays the metafile, so the title can be scaled to
// any size.
void DrawTitle(HDC dc) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, kTitleWidth, kTitleHeight, nullptr);
    // Without this each text would paint its background box, and the second copy of the name would
    // wipe out the first.
    SetBkMode(dc, TRANSPARENT);

    HPEN none = static_cast<HPEN>(GetStockObject(NULL_PEN));
    // Rectangle outlines its figure with the current pen; the empty pen leaves plain bands.
    HGDIOBJ oldPen = SelectObject(dc, none);
    // A navy band with a teal stripe under the name.
    HBRUSH navy = CreateSolidBrush(kNavy);
    HGDIOBJ oldBrush = SelectObject(dc, navy);
    Rectangle(dc, 0, 40, kTitleWidth, 120);
    HBRUSH teal = CreateSolidBrush(kTeal);
    SelectObject(dc, teal);
    Rectangle(dc, 0, 560, kTitleWidth, 600);
    // The DC lets go of the teal brush before both are deleted. The navy one was already released
    // when teal was selected.
    SelectObject(dc, oldBrush);
    DeleteObject(teal);
    DeleteObject(navy);
    SelectObject(dc, oldPen);

    // A negative height asks for the height of the characters themselves, without the internal
    // leading. The argument after the weight turns italics on.
    HFONT name = CreateFont(-330, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ oldFont = SelectObject(dc, name);
    // The coordinates of TextOut now mean the middle of the text and its baseline, so the name
    // stands on 500, above the stripe that begins at 560.
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetTextColor(dc, kGray);
    // A gray copy 18 units right and down serves as shadow, and the navy copy then goes over it.
    // TextOut is told the length, so the 10 has to change together with the text.
    TextOut(dc, kTitleWidth / 2 + 18, 500 + 18, "T-Quorvane", 10);
    SetTextColor(dc, kNavy);
    TextOut(dc, kTitleWidth / 2, 500, "T-Quorvane", 10);
    HFONT sub = CreateFont(-210, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    // This also releases the first font; `oldFont` still holds the DC's own one, which must be
    // back before either font is deleted.
    SelectObject(dc, sub);
    SetTextColor(dc, kMaroon);
    TextOut(dc, kTitleWidth / 2, 860, "Dictionary", 10);
    SelectObject(dc, oldFont);
    DeleteObject(sub);
    DeleteObject(name);
}

// Records the title in memory and returns the file's bytes, placeable header first. Any failure to
// record gives an empty vector, which Save reports like an empty bitmap.
std::vector<BYTE> TitleWmf() {
    HDC mdc = CreateMetaFile(nullptr);
    if (!mdc)
        return {};
    DrawTitle(mdc);
    // Closing ends the recording and uses up the metafile DC; from here on only the metafile
    // handle is valid, and it must be deleted.
    HMETAFILE mf = CloseMetaFile(mdc);
    if (!mf)
        return {};
    std::vector<BYTE> out(tq::gdi::kPlaceableHeaderSize);
    tq::gdi::PlaceableHeader h;
    h.right = kTitleWidth;
    h.bottom = kTitleHeight;
    h.unitsPerInch = 720;
    tq::gdi::BuildPlaceableHeader(h, out.data());
    // The first call, without a buffer, only asks for the size. The address for the second is
    // taken after the resize, which may have moved the bytes.
    const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    out.resize(out.size() + size);
    GetMetaFileBitsEx(mf, size, out.data() + tq::gdi::kPlaceableHeaderSize);
    DeleteMetaFile(mf);
    return out;
}

// Reads a whole file. One that cannot be opened comes back empty, just like an empty file, so
// callers test the size.
std::vector<BYTE> Load(const std::string& path) {
    std::vector<BYTE> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    BYTE buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// Every written picture on one sheet, bitmaps enlarged four times, the title at 266 x 130.
bool Preview(const std::vector<std::string>& bmps, const std::string& title, const std::string& out) {
    // A cell holds the largest picture, 48 pixels enlarged to 192, plus a margin of 4 on each
    // side: 200. A larger picture would run into its neighbours.
    constexpr int kScale = 4, kCell = 48 * kScale + 8, kColumns = 8;
    // Rounded up, so that a last row that is only partly filled still gets its space: 9 pictures
    // give 16 / 8 = 2 rows. The 150 pixels added to the height hold the title.
    const int rows = static_cast<int>((bmps.size() + kColumns - 1) / kColumns);
    const int width = kColumns * kCell, height = rows * kCell + 150;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    for (std::size_t i = 0; i < bmps.size(); ++i) {
        const std::vector<BYTE> file = Load(bmps[i]);
        if (file.size() < 14 + sizeof(BITMAPINFOHEADER))
            return false;
        const std::vector<BYTE> dib(file.begin() + 14, file.end());  // aligned for the header
        const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
        const int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
        // Counts on the full table of 16 colours between header and pixels, as Bmp4 writes it; a
        // file with a shorter table would be read from the wrong place.
        const BYTE* bits = dib.data() + info->bmiHeader.biSize + 16 * sizeof(RGBQUAD);
        // Cells fill from left to right, then downwards: picture 10 goes to column 2 of row 1, at
        // x = 404 and y = 204.
        const int x = static_cast<int>(i % kColumns) * kCell + 4,
                  y = static_cast<int>(i / kColumns) * kCell + 4;
        StretchDIBits(dc, x, y, w * kScale, h * kScale, 0, 0, w, h, bits, info, DIB_RGB_COLORS, SRCCOPY);
    }
    const std::vector<BYTE> wmf = Load(title);
    if (wmf.size() <= tq::gdi::kPlaceableHeaderSize)
        return false;
    // The placeable header is an addition in front of the standard metafile that GDI does not
    // accept, so it is skipped.
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(wmf.size() - tq::gdi::kPlaceableHeaderSize),
                                     wmf.data() + tq::gdi::kPlaceableHeaderSize);
    if (!mf)
        return false;
    // Saving the DC confines the mapping set here, and whatever the metafile's own records change,
    // to the playback.
    const int saved = SaveDC(dc);
    // The mode must be set before the viewport extent, which is ignored in the default mode. The
    // window that is stretched into this viewport comes from the records made by DrawTitle.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, 4, rows * kCell + 10, nullptr);
    SetViewportExtEx(dc, 266, 130, nullptr);
    PlayMetaFile(dc, mf);
    RestoreDC(dc, saved);
    DeleteMetaFile(mf);
    // The bitmap is taken out of the DC before it is handed on for saving, and so before it is
    // deleted too.
    SelectObject(dc, old);
    const bool ok = tq::gdi::SaveBitmapPng(bmp, out);
    DeleteObject(bmp);
    DeleteDC(dc);
    return ok;
}

bool Save(const std::string& path, const std::vector<BYTE>& bytes) {
    // Empty bytes mean that building the picture failed. Testing this before opening keeps an
    // existing file from being cut to nothing.
    if (bytes.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // as well, because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// Changes only A to Z, independent of the locale: BTN_NEW becomes btn_new, and digits and
// underscores stay.
std::string Lower(const char* s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return r;
}

}  // namespace

// Returns 2 for a wrong call, 1 if anything could not be written and 0 otherwise. The folder must
// exist, since opening a file for writing does not create it.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> [preview.png]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int failures = 0;
    std::vector<std::string> written;
    for (const Picture& pic : Pictures()) {
        // Pixels that a drawing leaves alone keep this colour, so it shows around every shape.
        const COLORREF face = kSilver;
        Painter p(pic.width, pic.height, face);
        pic.draw(p);
        const std::string path = folder + "/" + Lower(pic.name) + ".bmp";
        // A failure is counted and the loop goes on, so one run names every file that could not be
        // written.
        if (!Save(path, p.Bmp4())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
        written.push_back(path);
    }
    const std::string title = folder + "/wmf_title.wmf";
    if (!Save(title, TitleWmf())) {
        std::fprintf(stderr, "cannot write %s\n", title.c_str());
        ++failures;
    }
    // The preview reads the files back, so it is attempted only when all of them were written;
    // otherwise it could show an older file or stop at one that is absent.
    if (failures == 0 && argc == 3 && !Preview(written, title, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
