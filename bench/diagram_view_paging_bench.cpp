// Paging through a large diagram in a view window: 5,000 rectangles, the view scrolled a page
// down at a time and repainted, beside a plain Cairo drawing of the rectangles of the same
// pages. The ratio of the two is printed at the end of the run.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "diagram/diagram_library.h"
#include "diagram/groups.h"
#include "diagram/qel_view.h"
#include "platform/windows.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kSymbols = 5000, kColumns = 50, kPages = 10;

struct PagedView {
    HWND parent = nullptr;
    HWND window = nullptr;
    ViewData* view = nullptr;
    // Kept in logical units, because PlainPages places them anew for every page.
    std::vector<LogRect> rects;

    PagedView() {
        // The library is started before any view window or symbol is created.
        StartDiagramLibrary(nullptr);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TqPagingBench";
        RegisterClass(&wc);
        parent = CreateWindow("TqPagingBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
        window = CreateViewWindow(parent, 0, 0, kWidth, kHeight, VIEW_HSCROLL | VIEW_VSCROLL);
        view = GetViewData(window);
        // The plain drawing has no grid, so the view must not spend time on one.
        view->showGrid = 0;
        SymbolInstance* graph = CreateGraph(0);
        // Rows downward from the top of the scroll range, a page of rows after another.
        for (int i = 0; i < kSymbols; ++i) {
            // Here y is the top edge and rows go down by 1100. Symbol 123 is in column 23 of row
            // 2, at x = -18000 + 17480 = -520 and y = 350000 - 2200 = 347800. With 100 rows the
            // lowest edge is at 350000 - 108900 - 800 = 240300.
            const LONG x = -18000 + (i % kColumns) * 760, y = 350000 - (i / kColumns) * 1100;
            const LogRect r{x, y - 800, x + 600, y};
            AddGroupChild(graph, CreateRectangleSymbol(&r));
            rects.push_back(r);
        }
        // Set once the group is complete, so filling it involves no drawing in the view.
        view->graph = graph;
    }

    void Top() {
        const POINT top{0, 350000 - 15000};
        ScrollViewTo(view, &top);
        // Paints what the scroll left invalid before returning, so that work is not carried into
        // the first page step.
        UpdateWindow(window);
    }

    void PageThrough() {
        // Every pass starts from the same place; without this a second pass would go on from where
        // the first one stopped.
        Top();
        for (int i = 0; i < kPages; ++i) {
            SendMessage(window, WM_VSCROLL, SB_PAGEDOWN, 0);
            // Forces a paint for each page. Left to the message queue, the invalid areas of
            // several steps could merge into a single paint and the pages would not be measured
            // one by one.
            UpdateWindow(window);
        }
    }
};

PagedView& TheView() {
    static PagedView view;
    return view;
}

// The rectangles of the same pages in device pixels, drawn with Cairo alone.
struct PlainPages {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    ~PlainPages() { cairo_surface_destroy(surface); }

    void PageThrough() {
        PagedView& v = TheView();
        // Puts the real view back at the top so that its matrix describes the starting position.
        // PagedView::PageThrough begins with the same call, so both timings contain it.
        v.Top();
        // A copy, taken once; later pages are reached by adding a shift, not by scrolling the
        // view.
        const Matrix2x3 start = v.view->viewPort.toDevice;
        // Counts from 1 because the view scrolls before it paints: its first page is already one
        // step below the top.
        for (int page = 1; page <= kPages; ++page) {
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_rgb(cr, 1, 1, 1);
            // The surface is reused, so the previous page has to be painted over.
            cairo_paint(cr);
            cairo_set_line_width(cr, 1);
            // A page step is 200 positions, 20000 logical units downward.
            const double shift = start.d * 20000.0 * page;
            for (const LogRect& r : v.rects) {
                LogRect d;
                TransformRectToDevice(&d, &r, &start);
                // The edges are sorted first, as the transform may turn them over, then moved by
                // whole pages. With a d of -0.02, page 2 gives a shift of -800 pixels, which moves
                // the rows up.
                const double y1 = std::min(d.y1, d.y2) + shift, y2 = std::max(d.y1, d.y2) + shift;
                // Drops only what lies wholly above or below the page; a rectangle cut by an edge
                // is still drawn and clipped by Cairo.
                if (y2 < 0 || y1 > kHeight)
                    continue;
                cairo_rectangle(cr, std::min(d.x1, d.x2) + 0.5, y1 + 0.5, std::abs(d.x2 - d.x1), y2 - y1);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0, 0, 1);
                cairo_stroke(cr);
            }
            cairo_destroy(cr);
            cairo_surface_flush(surface);
        }
    }
};

PlainPages& ThePlainPages() {
    static PlainPages plain;
    return plain;
}

void BM_PageThroughView(benchmark::State& state) {
    for (auto _ : state)
        TheView().PageThrough();
    // Items are pages here and in the plain case, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_PageThroughView)->Unit(benchmark::kMillisecond);

void BM_PlainCairoSamePages(benchmark::State& state) {
    for (auto _ : state)
        ThePlainPages().PageThrough();
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_PlainCairoSamePages)->Unit(benchmark::kMillisecond);

template <typename F>
double BestMilliseconds(F&& work) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        // Keeping the least of five also passes over a first run that had to build the view.
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double paged = BestMilliseconds([] { TheView().PageThrough(); });
    const double plain = BestMilliseconds([] { ThePlainPages().PageThrough(); });
    std::printf("paging %d pages of %d symbols %.2f ms, plain Cairo %.2f ms: ratio %.2f\n", kPages, kSymbols,
                paged, plain, paged / plain);
    return 0;
}
