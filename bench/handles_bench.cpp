// What a handle costs: every drawing call finds its DC and objects by handle, and every
// memory block of the program is a moveable block found by handle. Both must stay flat
// however many handles are live.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"

namespace {

// Selecting pens in turn while `live` other objects exist.
void BM_SelectObjectAmongLiveObjects(benchmark::State& state) {
    std::vector<HGDIOBJ> others;
    for (int i = 0; i < state.range(0); ++i)
        others.push_back(CreateSolidBrush(RGB(i & 0xFF, 0, 0)));
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN a = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN b = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, a);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SelectObject(dc, b));
        benchmark::DoNotOptimize(SelectObject(dc, a));
    }
    state.SetItemsProcessed(state.iterations() * 2);
    SelectObject(dc, old);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(dc);
    for (HGDIOBJ o : others)
        DeleteObject(o);
}
BENCHMARK(BM_SelectObjectAmongLiveObjects)->Arg(0)->Arg(10000)->Arg(100000);

// A block allocated, locked, found again from its pointer and freed, as the program's
// memory blocks are, while `live` others exist.
void BM_MemoryBlockLifeAmongLiveBlocks(benchmark::State& state) {
    std::vector<HGLOBAL> others;
    for (int i = 0; i < state.range(0); ++i)
        others.push_back(GlobalAlloc(GHND, 32));
    for (auto _ : state) {
        HGLOBAL h = GlobalAlloc(GHND, 32);
        void* p = GlobalLock(h);
        benchmark::DoNotOptimize(GlobalHandle(p));
        GlobalUnlock(h);
        GlobalFree(h);
    }
    state.SetItemsProcessed(state.iterations());
    for (HGLOBAL h : others)
        GlobalFree(h);
}
BENCHMARK(BM_MemoryBlockLifeAmongLiveBlocks)->Arg(0)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
