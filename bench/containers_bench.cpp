// Lists, pools, hash tables and template expansion on the sizes a consolidation meets.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

#include "foundation/dyn_array.h"
#include "foundation/hash_table.h"
#include "foundation/memory_block.h"
#include "foundation/object_pool.h"
#include "foundation/template_expansion.h"
#include "foundation/template_variables.h"

namespace {

void BM_AppendToArray(benchmark::State& state) {
    const int step = static_cast<int>(state.range(1));
    for (auto _ : state) {
        DynArray* a = CreateArray(sizeof(int), 0, step);
        for (int i = 0; i < state.range(0); ++i)
            AppendArrayElement(a, &i);
        benchmark::DoNotOptimize(a->storage);
        DestroyArray(a);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendToArray)->Args({10000, 0})->Args({10000, 50})->Args({100000, 1000});

// Objects of one pool made and freed by the thousand, as a model's objects are: the cost per
// object should not grow with the number of blocks already full.
void BM_AllocPooledObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ObjectPool* pool = FindOrCreateObjectPool(2051, 48, 100);
    std::vector<DWORD> handles(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(AllocPooledObject(pool, &handles[i]));
        for (DWORD h : handles)
            FreePooledObject(h);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AllocPooledObjects)->Arg(1000)->Arg(10000)->Arg(100000);

// Objects freed here and there among n live ones and made again, as a consolidation replaces
// objects of a loaded model: two at a time, one early and one late, so each new object's handle
// and slot lie far apart. The cost per object should not grow with n.
void BM_PooledObjectChurn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ObjectPool* pool = FindOrCreateObjectPool(2052, 48, 100);
    std::vector<DWORD> handles(n);
    for (int i = 0; i < n; ++i)
        AllocPooledObject(pool, &handles[i]);
    constexpr int kRounds = 1000;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            const int early = r % (n / 2), late = n - 1 - early;
            FreePooledObject(handles[early]);
            FreePooledObject(handles[late]);
            benchmark::DoNotOptimize(AllocPooledObject(pool, &handles[early]));
            benchmark::DoNotOptimize(AllocPooledObject(pool, &handles[late]));
        }
    }
    for (DWORD h : handles)
        FreePooledObject(h);
    state.SetItemsProcessed(state.iterations() * kRounds * 2);
}
BENCHMARK(BM_PooledObjectChurn)->Arg(1000)->Arg(100000);

void BM_PooledObjectsAndLoadMap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ObjectPool* pool = FindOrCreateObjectPool(2048, 48, 100);
    std::vector<DWORD> handles(n);
    for (auto _ : state) {
        CreateLoadIdMaps();
        for (int i = 0; i < n; ++i)
            PutLoadIdObject1(i + 1, AllocPooledObject(pool, &handles[i]));
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(GetLoadIdObject1(i + 1));
        for (DWORD h : handles)
            FreePooledObject(h);
        FreeLoadIdMaps();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PooledObjectsAndLoadMap)->Arg(1000)->Arg(10000)->Arg(100000);

// The load id map alone: every object of a file registered, then each looked up, with the
// objects made beforehand so that only the map's cost per item is measured.
void BM_LoadIdMap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ObjectPool* pool = FindOrCreateObjectPool(2050, 48, 1000);
    std::vector<DWORD> handles(n);
    std::vector<void*> objects(n);
    for (int i = 0; i < n; ++i)
        objects[i] = AllocPooledObject(pool, &handles[i]);
    for (auto _ : state) {
        CreateLoadIdMaps();
        for (int i = 0; i < n; ++i)
            PutLoadIdObject12(i + 1, i + 22000001, objects[i]);
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(GetLoadIdObject1(i + 1));
        FreeLoadIdMaps();
    }
    for (DWORD h : handles)
        FreePooledObject(h);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadIdMap)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ExpandTemplate(benchmark::State& state) {
    SetVariable("@OBJTNAME", VAR_TEXT, "Customer order line");
    SetVariable("@FILENAME", VAR_TEXT, "/home/user/models/sales.cdm");
    const char* text = "The %@OBJTNAME% of %.'30J:@FILENAME% was changed in the dictionary; 100%% sure ?";
    for (auto _ : state)
        FreeBlock(ExpandTemplate(text));
}
BENCHMARK(BM_ExpandTemplate);

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the allocator, as in a program that has loaded a file of that
    // size before: what is measured is the structures, not the kernel handing out fresh pages,
    // which costs the same per byte whatever holds them.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
