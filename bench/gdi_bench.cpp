// Drawing costs on a window-sized bitmap: what a repaint of a diagram or a list spends.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

// Times single GDI operations on an off-screen 32-bit bitmap. Each case builds its surface and
// selects its drawing objects before the timed loop, so only the drawing or measuring calls are
// timed. Fonts and brushes made by a case are deselected and deleted before the surface goes out
// of scope and releases its own DC and bitmap.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Surface(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        // A bitmap created without initial bits has undefined contents, so it is painted white
        // first.
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Surface() {
        // A bitmap can't be deleted properly while selected, so the previous one goes back before
        // the DC and bitmap are deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void BM_TextOutLine(benchmark::State& state) {
    Surface s(800, 600);
    // A negative height asks for a character height of 13 units rather than a cell height.
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(s.dc, font);
    const char* line = "CUSTOMER_ORDER  Customer order  char(30)  not null";
    const int n = static_cast<int>(std::strlen(line));
    for (auto _ : state) {
        for (int y = 0; y < 600; y += 16)
            TextOut(s.dc, 4, y, line, n);
    }
    // y runs from 0 to 592 in steps of 16, which makes 38 lines per pass.
    state.SetItemsProcessed(state.iterations() * 38);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
BENCHMARK(BM_TextOutLine);

void BM_MeasureText(benchmark::State& state) {
    Surface s(8, 8);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(s.dc, font);
    SIZE size;
    for (auto _ : state) {
        GetTextExtentPoint32(s.dc, "Customer order number", 21, &size);
        benchmark::DoNotOptimize(size);
    }
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
BENCHMARK(BM_MeasureText);

void BM_SymbolBoxes(benchmark::State& state) {
    Surface s(800, 600);
    HBRUSH fill = CreateSolidBrush(RGB(255, 255, 192));
    SelectObject(s.dc, fill);
    for (auto _ : state) {
        // Eight columns by five rows; the last box, i = 39, spans 665,440 to 755,540 and stays
        // inside the bitmap.
        for (int i = 0; i < 40; ++i)
            Rectangle(s.dc, (i % 8) * 95, (i / 8) * 110, (i % 8) * 95 + 90, (i / 8) * 110 + 100);
    }
    state.SetItemsProcessed(state.iterations() * 40);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(fill);
}
BENCHMARK(BM_SymbolBoxes);

void BM_XorRubberBand(benchmark::State& state) {
    Surface s(800, 600);
    // R2_NOT inverts the pixels under the outline whatever the pen colour, so every second pass
    // restores them.
    SetROP2(s.dc, R2_NOT);
    SelectObject(s.dc, GetStockObject(NULL_BRUSH));
    for (auto _ : state)
        Rectangle(s.dc, 50, 50, 650, 450);
}
BENCHMARK(BM_XorRubberBand);

void BM_BlitWindow(benchmark::State& state) {
    Surface a(800, 600), b(800, 600);
    for (auto _ : state)
        BitBlt(b.dc, 0, 0, 800, 600, a.dc, 0, 0, SRCCOPY);
}
BENCHMARK(BM_BlitWindow);

}  // namespace

BENCHMARK_MAIN();
