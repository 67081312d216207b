// A whole graph at the size of a large diagram: 5,000 rectangles with 2,000 links between
// neighbours, drawn through the graph's own drawing beside a plain Cairo drawing of the same
// rectangles and lines, and a HitTestGroup that misses every symbol beside a plain loop over
// the same rectangles. Both ratios are printed at the end of the run.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "diagram/groups.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/views/view_drawing.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/object_pool.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSymbols = 5000, kLinks = 2000, kColumns = 100;

struct Surface {
    // Members are built in the order they stand, so the bitmap is in the DC before anything can
    // draw; a fresh memory DC holds only a 1 by 1 bitmap. old keeps that first bitmap for the
    // destructor.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Surface() {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // before the DC and the bitmap are deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

struct Graph {
    // Declared first, so the DC exists when the constructor body hands it to the view and outlives
    // the destructor body.
    Surface surface;
    ViewPort* view = nullptr;
    SymbolInstance* graph = nullptr;
    std::vector<SymbolInstance*> shapes;
    std::vector<SymbolInstance*> links;

    Graph() {
        // Pools, tables and symbol classes are set up before the first view or symbol is created.
        InitObjectPools();
        InitPenTable();
        InitBrushTable();
        InitFontTables();
        InitViewPortModule();
        StartSymbolClasses();
        view = CreateViewPort(nullptr, nullptr);
        view->context.dc = surface.dc;
        SetLogRect(&view->deviceRect, 0, kHeight - 1, kWidth - 1, 0);
        // The window is 76800 by 57600 units over 1024 by 768 pixels, 75 units to a pixel. Logical
        // y grows upward and device y downward, so the low logical edge, -28800, is paired with
        // device row 767.
        SetLogRect(&view->logicalWindow, -kWidth * 75 / 2, -kHeight * 75 / 2, kWidth * 75 / 2,
                   kHeight * 75 / 2);
        // Comes after both rectangles are set; PlainGraph later reads toDevice to place its own
        // shapes.
        RebuildViewMatrices(view);
        graph = CreateGraph(0);
        for (int i = 0; i < kSymbols; ++i) {
            // Columns are 760 apart and rows 1100, so shapes of 600 by 800 leave gaps of 160 and
            // 300. Symbol 123 is in column 23 of row 1, at x = -38400 + 17480 = -20920 and y =
            // -28800 + 1100 = -27700. The last shape ends at 37440, 25900, so the whole grid is
            // inside the window.
            const LONG x = -kWidth * 75 / 2 + (i % kColumns) * 760,
                       y = -kHeight * 75 / 2 + (i / kColumns) * 1100;
            const LogRect r{x, y + 800, x + 600, y};
            SymbolInstance* s = CreateRectangleSymbol(&r);
            AddGroupChild(graph, s);
            shapes.push_back(s);
        }
        // Each link joins a shape to its right-hand neighbour, centre to centre.
        for (int i = 0; static_cast<int>(links.size()) < kLinks; ++i) {
            // The last column has no neighbour on its right; i + 1 would be the first shape of the
            // next row. A row therefore gives 99 links, and the loop counts links, not shapes: 20
            // rows give 1980 and the last 20 come from row 20, ending at i = 2019.
            if (i % kColumns == kColumns - 1)
                continue;
            SymbolInstance* a = shapes[static_cast<std::size_t>(i)];
            SymbolInstance* b = shapes[static_cast<std::size_t>(i) + 1];
            POINT path[2];
            GetLogRectCentre(&path[0], &a->rect);
            GetLogRectCentre(&path[1], &b->rect);
            SymbolInstance* link = CreateLinkSymbol(a, b, path, 2);
            InsertLinkIntoGroup(graph, link);
            links.push_back(link);
        }
    }
    ~Graph() {
        // The DC belongs to surface, so it is taken out of the view before the view is deleted;
        // surface deletes it after this body.
        view->context.dc = nullptr;
        DeleteViewPort(view);
    }

    void Draw() {
        // Each pass starts from white, as the plain drawing does, so both sides pay for clearing
        // the whole picture.
        PatBlt(surface.dc, 0, 0, kWidth, kHeight, WHITENESS);
        DrawSymbolZoomed(view, graph);
    }
};

// Built on the first call and shared by the benchmarks and the closing ratios.
Graph& TheGraph() {
    static Graph graph;
    return graph;
}

// The same rectangles and link lines in device pixels, drawn with Cairo alone.
struct PlainGraph {
    std::vector<LogRect> rects, lines;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);

    PlainGraph() {
        Graph& g = TheGraph();
        for (SymbolInstance* s : g.shapes) {
            LogRect device;
            // Done once here, so Draw times Cairo alone and no coordinate work. The flip of y may
            // swap the corners, which is why Draw takes minimums and absolute differences.
            TransformRectToDevice(&device, &s->rect, &g.view->toDevice);
            rects.push_back(device);
        }
        for (SymbolInstance* link : g.links) {
            const POINT* p = PointArrayPoints(&AsPointListSymbol(link)->points);
            // The two ends of the link travel as the corners of a rectangle, so the same transform
            // serves for lines.
            LogRect device{p[0].x, p[0].y, p[1].x, p[1].y};
            TransformRectToDevice(&device, &device, &g.view->toDevice);
            lines.push_back(device);
        }
    }
    ~PlainGraph() { cairo_surface_destroy(surface); }

    void Draw() {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_width(cr, 1);
        for (const LogRect& r : rects) {
            const double x = std::min(r.x1, r.x2), y = std::min(r.y1, r.y2);
            // The half pixel puts a line of width 1 on pixel centres, where it covers one row or
            // column instead of blurring over two.
            cairo_rectangle(cr, x + 0.5, y + 0.5, std::abs(r.x2 - r.x1), std::abs(r.y2 - r.y1));
            cairo_set_source_rgb(cr, 1, 1, 1);
            // Keeps the path, so the outline below strokes the same rectangle without building it
            // again.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_stroke(cr);
        }
        // The source is still the red of the last rectangle, so the lines need no colour of their
        // own.
        for (const LogRect& l : lines) {
            cairo_move_to(cr, l.x1 + 0.5, l.y1 + 0.5);
            cairo_line_to(cr, l.x2 + 0.5, l.y2 + 0.5);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
};

PlainGraph& ThePlainGraph() {
    static PlainGraph plain;
    return plain;
}

// A point between the rows: no symbol or link lies there.
const POINT kMiss{-kWidth * 75 / 2 + 700, -kHeight * 75 / 2 + 950};

SymbolInstance* HitTheGraph() {
    Graph& g = TheGraph();
    // The call needs somewhere to put these two, but only the returned symbol matters here.
    SHORT handle = 0, part = 0;
    return HitTestGroup(g.view, g.graph, &kMiss, &handle, &part, 0);
}

// The least a hit test over the same symbols must do: one look at every rectangle.
int HitPlainRects() {
    const std::vector<SymbolInstance*>& shapes = TheGraph().shapes;
    // Runs from the last shape added to the first; testing before the decrement lets the unsigned
    // index stop at 0 without wrapping.
    for (std::size_t i = shapes.size(); i-- > 0;) {
        const LogRect& r = shapes[i]->rect;
        // kMiss.x is -37700, between column 0, which ends at -37800, and column 1, which starts at
        // -37640. The x tests alone reject each rectangle, so the loop runs to its end and gives
        // -1.
        if (kMiss.x >= std::min(r.x1, r.x2) && kMiss.x <= std::max(r.x1, r.x2) &&
            kMiss.y >= std::min(r.y1, r.y2) && kMiss.y <= std::max(r.y1, r.y2))
            return static_cast<int>(i);
    }
    return -1;
}

void BM_DrawGraph(benchmark::State& state) {
    Graph& g = TheGraph();
    for (auto _ : state)
        g.Draw();
    state.SetItemsProcessed(state.iterations() * (kSymbols + kLinks));
}
BENCHMARK(BM_DrawGraph)->Unit(benchmark::kMillisecond);

void BM_PlainCairoSameGraph(benchmark::State& state) {
    // Fetched ahead of the loop so that converting the shapes stays out of the measured time.
    PlainGraph& p = ThePlainGraph();
    for (auto _ : state)
        p.Draw();
    state.SetItemsProcessed(state.iterations() * (kSymbols + kLinks));
}
BENCHMARK(BM_PlainCairoSameGraph)->Unit(benchmark::kMillisecond);

void BM_HitTestGroupMissingEverything(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(HitTheGraph());
    state.SetItemsProcessed(state.iterations() * (kSymbols + kLinks));
}
BENCHMARK(BM_HitTestGroupMissingEverything)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOverSameRects(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(HitPlainRects());
    // Links are not looked at here, so an item is a rectangle: 5000 a pass against 7000 in the
    // group's hit test. Compare times, not item rates.
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_PlainLoopOverSameRects)->Unit(benchmark::kMicrosecond);

template <typename F>
double BestMilliseconds(F&& work, int repeats) {
    // Larger than any real reading, so the first batch replaces it. The least of five batches is
    // kept, each divided by its calls: 20 calls in 3 ms count as 0.15 ms.
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < repeats; ++k)
            work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / repeats);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter kept the benchmarks from building the graph, the first of the five readings pays
    // for it and the minimum passes it over.
    const double drawn = BestMilliseconds([] { TheGraph().Draw(); }, 1);
    const double plain = BestMilliseconds([] { ThePlainGraph().Draw(); }, 1);
    std::printf("graph drawing %.2f ms, plain Cairo %.2f ms for %d symbols and %d links: ratio %.2f\n", drawn,
                plain, kSymbols, kLinks, drawn / plain);
    // A hit test is short, so 20 calls share one reading to outweigh the cost and resolution of
    // the clock.
    const double hit = BestMilliseconds([] { benchmark::DoNotOptimize(HitTheGraph()); }, 20);
    const double loop = BestMilliseconds([] { benchmark::DoNotOptimize(HitPlainRects()); }, 20);
    std::printf("HitTestGroup missing all %.3f ms, plain loop %.3f ms: ratio %.2f\n", hit, loop, hit / loop);
    return 0;
}
