// Diagram repaints and link routing at the size of a large diagram: 5,000 symbols drawn
// through DrawSymbolZoomed on a window-sized bitmap beside a plain Cairo drawing of the same
// shapes, and 5,000 links routed. The ratio of the two drawings is printed at the end.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "diagram/link_routing.h"
#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/views/view_drawing.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/object_pool.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSymbols = 5000;

// Owns a 32-bit bitmap selected into a memory context. The members are initialised in this order
// because old needs the other two. The destructor puts the old bitmap back first, since GDI does
// not delete a bitmap that is still selected.
struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Surface() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// The diagram: rectangles, ellipses, ovals and lines on a grid filling the view.
struct Diagram {
    Surface surface;
    ViewPort* view = nullptr;
    std::vector<SymbolInstance*> symbols;

    Diagram() {
        InitObjectPools();
        InitPenTable();
        InitBrushTable();
        InitFontTables();
        InitViewPortModule();
        StartSymbolClasses();
        view = CreateViewPort(nullptr, nullptr);
        view->context.dc = surface.dc;
        SetLogRect(&view->deviceRect, 0, kHeight - 1, kWidth - 1, 0);
        // The window is 1024 x 75 = 76,800 logical units wide, from -38,400 to 38,400, and 57,600
        // high, so 75 units make one pixel.
        SetLogRect(&view->logicalWindow, -kWidth * 75 / 2, -kHeight * 75 / 2, kWidth * 75 / 2,
                   kHeight * 75 / 2);
        RebuildViewMatrices(view);
        const int columns = 100;
        for (int i = 0; i < kSymbols; ++i) {
            // Symbols of 600 x 800 units, about 8 x 11 pixels, stand 760 apart in 100 columns and
            // 1,100 apart in 50 rows. The last, i = 4999, starts at x = -38,400 + 99 x 760 =
            // 36,840 and ends at 37,440, still inside the window.
            const LONG x = -kWidth * 75 / 2 + (i % columns) * 760,
                       y = -kHeight * 75 / 2 + (i / columns) * 1100;
            const LogRect r{x, y + 800, x + 600, y};
            SymbolInstance* s = nullptr;
            // PlainShapes uses the same i % 4 as its kind, so the cases here and in its Draw must
            // keep the same order.
            switch (i % 4) {
                case 0:
                    s = CreateRectangleSymbol(&r);
                    break;
                case 1:
                    s = CreateEllipseSymbol(&r);
                    break;
                case 2:
                    s = CreateOvalSymbol(&r, 200, 200);
                    break;
                default: {
                    const POINT a{x, y}, b{x + 600, y + 800};
                    s = CreateLineSymbol(&a, &b);
                }
            }
            symbols.push_back(s);
        }
    }
    ~Diagram() {
        // The context belongs to surface, which is destroyed after this body, so the view lets go
        // of it before being deleted.
        view->context.dc = nullptr;
        DeleteViewPort(view);
    }

    void Draw() {
        PatBlt(surface.dc, 0, 0, kWidth, kHeight, WHITENESS);
        for (SymbolInstance* s : symbols)
            DrawSymbolZoomed(view, s);
    }
};

// Built at the first call and then shared; BM_DrawSymbolZoomed fetches it before its timed loop,
// which keeps the set-up out of the figure.
Diagram& TheDiagram() {
    static Diagram diagram;
    return diagram;
}

// The same shapes in device pixels, drawn with Cairo alone.
struct PlainShapes {
    struct Shape {
        int kind;
        double x1, y1, x2, y2;
    };
    std::vector<Shape> shapes;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);

    PlainShapes() {
        Diagram& d = TheDiagram();
        for (int i = 0; i < kSymbols; ++i) {
            LogRect device;
            TransformRectToDevice(&device, &d.symbols[static_cast<std::size_t>(i)]->rect, &d.view->toDevice);
            shapes.push_back(
                Shape{i % 4, double(device.x1), double(device.y1), double(device.x2), double(device.y2)});
        }
    }
    ~PlainShapes() { cairo_surface_destroy(surface); }

    void Draw() {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_width(cr, 1);
        for (const Shape& s : shapes) {
            // The corners may come in either order after the transform: y1 = 30 and y2 = 19 give y
            // = 19 and h = 11.
            const double x = std::min(s.x1, s.x2), y = std::min(s.y1, s.y2);
            const double w = std::abs(s.x2 - s.x1), h = std::abs(s.y2 - s.y1);
            switch (s.kind) {
                case 0:
                    // Half a pixel puts the one-pixel outline on pixel centres; on whole
                    // coordinates it would be smeared over two rows or columns.
                    cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
                    break;
                case 1:
                    // A unit circle stretched to the rectangle. The restore comes before the
                    // stroke so that the pen is not stretched too; the path survives it. A width
                    // or height of 0 would put the context into an error state.
                    cairo_save(cr);
                    cairo_translate(cr, x + w / 2, y + h / 2);
                    cairo_scale(cr, w / 2, h / 2);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                    cairo_restore(cr);
                    break;
                case 2: {
                    // Close to the 200 units given to CreateOvalSymbol: 200 / 75 = 2.67 pixels.
                    const double r = 2.7;
                    cairo_new_sub_path(cr);
                    // cairo_arc joins its start to the current point with a line, so the four
                    // corner arcs bring three sides with them and closing the path adds the top
                    // one.
                    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
                    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
                    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
                    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
                    cairo_close_path(cr);
                    break;
                }
                default:
                    cairo_move_to(cr, s.x1 + 0.5, s.y1 + 0.5);
                    cairo_line_to(cr, s.x2 + 0.5, s.y2 + 0.5);
                    cairo_set_source_rgb(cr, 1, 0, 0);
                    cairo_stroke(cr);
                    // A line has no inside, so it skips the fill and the outline below the switch.
                    continue;
            }
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
};

PlainShapes& ThePlainShapes() {
    static PlainShapes shapes;
    return shapes;
}

void BM_DrawSymbolZoomed(benchmark::State& state) {
    Diagram& d = TheDiagram();
    for (auto _ : state)
        d.Draw();
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_DrawSymbolZoomed)->Unit(benchmark::kMillisecond);

void BM_PlainCairoSameShapes(benchmark::State& state) {
    PlainShapes& p = ThePlainShapes();
    for (auto _ : state)
        p.Draw();
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_PlainCairoSameShapes)->Unit(benchmark::kMillisecond);

// Links between symbols in a row, each with a slanted two-point path to route.
void BM_RouteLinks(benchmark::State& state) {
    std::vector<PointArray> paths(kSymbols);
    // Link i runs from ends[i] to ends[i + 1], hence one rectangle more than links.
    std::vector<LogRect> ends(kSymbols + 1);
    for (int i = 0; i <= kSymbols; ++i)
        ends[static_cast<std::size_t>(i)] =
            LogRect{i * 5000, (i % 7) * 900, i * 5000 + 2000, (i % 7) * 900 + 1500};
    for (auto _ : state) {
        // RouteLinkPath gets the path to change in place, so the two-point paths are made anew,
        // untimed, for each iteration.
        state.PauseTiming();
        for (int i = 0; i < kSymbols; ++i) {
            PointArray& a = paths[static_cast<std::size_t>(i)];
            ClearArray(&a);
            InitPointArray(&a, 4, 0);
            const LogRect& s = ends[static_cast<std::size_t>(i)];
            const LogRect& t = ends[static_cast<std::size_t>(i) + 1];
            // Neighbours are 3,000 units apart and step through seven heights. Link 1 leaves at
            // (7000, 1650) and enters at (10000, 2550 + 50) = (10000, 2600), so it is slanted.
            const POINT from{s.x2, (s.y1 + s.y2) / 2}, to{t.x1, (t.y1 + t.y2) / 2 + 50 * (i % 5)};
            AppendArrayElement(&a, &from);
            AppendArrayElement(&a, &to);
        }
        state.ResumeTiming();
        for (int i = 0; i < kSymbols; ++i)
            RouteLinkPath(&paths[static_cast<std::size_t>(i)], 1, 0, 0, 0, &ends[static_cast<std::size_t>(i)],
                          &ends[static_cast<std::size_t>(i) + 1]);
    }
    for (PointArray& a : paths)
        ClearArray(&a);
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_RouteLinks)->Unit(benchmark::kMillisecond);

// The smallest of five runs is the one least disturbed by other work. It also drops the cost of
// building the shared objects, which falls in the first run if no benchmark has used them yet.
template <typename F>
double BestMilliseconds(F&& draw) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Measured apart from the benchmarks, so the ratio is printed whichever of them ran; 2.00
    // means DrawSymbolZoomed takes twice as long as Cairo.
    const double ours = BestMilliseconds([] { TheDiagram().Draw(); });
    const double plain = BestMilliseconds([] { ThePlainShapes().Draw(); });
    std::printf("DrawSymbolZoomed %.2f ms, plain Cairo %.2f ms for %d symbols: ratio %.2f\n", ours, plain,
                kSymbols, ours / plain);
    return 0;
}
