// Objects of a diagram model at the size of a large model: 5,000 objects created with their
// default names and codes, each then made unique within the model (a scan of the model per
// object, as the editor does after every creation), beside the same checks against hash
// sets of the texts taken so far. The ratio of the two is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "diagram/diagram_model.h"
#include "diagram/model_names.h"
#include "foundation/object_pool.h"
#include "foundation/string_utils.h"

namespace {

constexpr int kObjects = 5000;
constexpr DWORD kModelClass = 1, kEntityClass = 4;

void Start() {
    static const bool started = [] {
        InitObjectPools();
        StartObjectClassRegistry();
        for (DWORD id : {kModelClass, kEntityClass}) {
            ObjectClassRecord r;
            InitObjectClassRecord(&r);
            r.classId = id;
            r.perBlock = 500;
            RegisterObjectClass(&r);
        }
        return true;
    }();
    (void)started;
}

// The model's way: every object is checked against the whole model.
int CreateUniqueInModel() {
    DiagramModel* model = CreateDiagramModel(0, 0, kModelClass);
    int changed = 0;
    for (int i = 0; i < kObjects; ++i) {
        GraphicObject* object = CreateModelObject(model, kEntityClass);
        changed += MakeObjectNameAndCodeUnique(model, object, 1);
    }
    UnloadDiagramModel(model);
    FreeDiagramModel(model);
    return changed;
}

// The same texts checked in hash sets: codes exactly, names folded.
int CreateUniqueInHashSets() {
    std::unordered_set<std::string> codes, names;
    codes.reserve(kObjects);
    names.reserve(kObjects);
    int changed = 0;
    for (int i = 1; i <= kObjects; ++i) {
        std::string code = "_" + std::to_string(i);
        char name[31];
        CopyStringN(name, code.c_str(), 30);
        UpperCaseFolded(name);
        changed += codes.contains(code) || names.contains(name) ? 1 : 0;
        codes.insert(code);
        names.insert(name);
    }
    return changed;
}

void BM_CreateObjectsMadeUniqueInModel(benchmark::State& state) {
    Start();
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateUniqueInModel());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CreateObjectsMadeUniqueInModel)->Unit(benchmark::kMillisecond);

void BM_SameChecksInHashSets(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CreateUniqueInHashSets());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SameChecksInHashSets)->Unit(benchmark::kMillisecond);

template <typename F>
double BestMilliseconds(F&& run) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run());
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
    Start();
    const double model = BestMilliseconds(CreateUniqueInModel);
    const double hashed = BestMilliseconds(CreateUniqueInHashSets);
    std::printf("%d objects made unique in the model %.2f ms, in hash sets %.2f ms: ratio %.1f\n", kObjects,
                model, hashed, model / hashed);
    return 0;
}
