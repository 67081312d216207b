// The window manager's hot paths: posting and dispatching through the queue, and
// building and tearing down window trees, which stay linear in their size: a child takes a
// slot of the handle table and joins the end of its parent's list, and a tree is freed from
// its last child up. At the end the run prints the cost per child at 64 and at 4,096
// children; the larger tree's per-child cost should stay within 1.5x of the smaller's (what
// its memory outgrowing the processor's caches costs, not a log factor).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "platform/user/user.h"

namespace {

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static long count = 0;
    if (msg == WM_USER) {
        benchmark::DoNotOptimize(++count);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* RegisterBenchClass() {
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "BenchWindow";
        RegisterClass(&wc);
        return "BenchWindow";
    }();
    return name;
}

void BM_PostAndDispatch(benchmark::State& state) {
    HWND h =
        CreateWindow(RegisterBenchClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const auto n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0);
        }
        MSG msg{};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    DestroyWindow(h);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1000)->Arg(100000);

// Nanoseconds per child, by number of children: the last measurement of each size.
std::map<int64_t, double>& PerChild() {
    static std::map<int64_t, double> perChild;
    return perChild;
}

void BM_CreateAndDestroyChildren(benchmark::State& state) {
    const auto n = state.range(0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        HWND parent = CreateWindow(RegisterBenchClass(), "", WS_POPUP, 0, 0, 500, 500, nullptr, nullptr,
                                   nullptr, nullptr);
        for (int64_t i = 0; i < n; ++i) {
            CreateWindow(RegisterBenchClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(i + 1)), nullptr, nullptr);
        }
        DestroyWindow(parent);
    }
    state.SetComplexityN(n);
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) {
        PerChild()[n] = ns / static_cast<double>(state.iterations() * n);
    }
}
BENCHMARK(BM_CreateAndDestroyChildren)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

// The smallest tree against the largest measured.
void ReportGrowth() {
    if (PerChild().size() < 2) {
        return;
    }
    const auto& [small, a] = *PerChild().begin();
    const auto& [large, b] = *PerChild().rbegin();
    std::printf(
        "children: %.0f ns a child at %lld, %.0f ns at %lld: %.2fx a child for %lldx the children, "
        "goal at most 1.5x (linear); %s\n",
        a, static_cast<long long>(small), b, static_cast<long long>(large), b / a,
        static_cast<long long>(large / small), b / a <= 1.5 ? "within the goal" : "OUTSIDE THE GOAL");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ReportGrowth();
    benchmark::Shutdown();
    return 0;
}
