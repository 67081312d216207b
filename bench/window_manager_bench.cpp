// The window manager's hot paths: posting and dispatching through the queue, and
// building and tearing down window trees (which must stay linear in their size).
#include <benchmark/benchmark.h>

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

void BM_CreateAndDestroyChildren(benchmark::State& state) {
    const auto n = state.range(0);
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
}
BENCHMARK(BM_CreateAndDestroyChildren)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace

BENCHMARK_MAIN();
