// The maps of a consolidation run beside the standard containers doing the same work, in
// one run: 100,000 AddIdMapping calls and the look-ups by file number and by dictionary id
// against std::map, and 100,000 selection tests against std::unordered_set. Prints each
// time and the ratio to its standard counterpart.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <unordered_set>
#include <vector>

#include "bench/once.h"
#include "foundation/object_header.h"
#include "repository/class_registry.h"
#include "repository/id_maps.h"
#include "repository/run_context.h"
#include "repository/selection_set.h"

namespace {

// Each of the four comparisons works on this many entries or objects, so the printed times can be
// set beside one another.
constexpr int kCount = 100000;
constexpr int kRounds = 5;

// The best of a few rounds, in milliseconds.
template <typename Work>
double BestMs(Work work) {
    // Starts above any real time, so the first round always replaces it.
    double best = 1e300;
    for (int round = 0; round < tq::bench::Times(kRounds); ++round) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// A store to a volatile must be carried out, so the compiler cannot drop the loops whose sums end
// here.
volatile std::int64_t g_sink;

// The ratio is ours over standard: 3 ms against 6 ms prints 0.50, and a value above 1 means the
// standard container was faster.
void Report(const char* what, double ours, double standard) {
    std::printf("%-34s %9.2f ms   standard %9.2f ms   ratio %5.2f\n", what, ours, standard, ours / standard);
}

}  // namespace

int main() {
    // File numbers arrive in file order; dictionary ids in no particular order.
    std::vector<std::int64_t> files(kCount), ids(kCount);
    // File numbers run from 1 to 100,000 and ids from 500,000 to 599,999, so neither range holds a
    // duplicate.
    std::iota(files.begin(), files.end(), 1);
    std::iota(ids.begin(), ids.end(), 500000);
    // The fixed seed repeats the same shuffle from run to run.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    // A shuffled list of the indexes 0 to 99,999: the look-ups hit each entry once, in an order
    // unrelated to insertion.
    std::vector<int> probe(kCount);
    std::iota(probe.begin(), probe.end(), 0);
    std::shuffle(probe.begin(), probe.end(), std::mt19937(11));

    double add = BestMs([&] {
        // Empties the map before each round, inside the timed work as the two clear() calls are on
        // the standard side. The last round's entries stay for the look-ups below.
        DestroyConsolidationIdMap();
        for (int i = 0; i < kCount; ++i) {
            AddIdMapping(1, 4, "Name", "CODE", files[i], ids[i], ids[i], 0, 0, 0);
        }
    });
    std::map<std::int64_t, IdMapEntry> byFile;
    // Points into the nodes of byFile, which a std::map does not move on insertion, so the
    // pointers hold until byFile is cleared.
    std::map<std::int64_t, IdMapEntry*> byId;
    double addStd = BestMs([&] {
        byFile.clear();
        byId.clear();
        for (int i = 0; i < kCount; ++i) {
            IdMapEntry e{};
            e.status = 1;
            e.classId = 4;
            std::strcpy(e.name, "Name");
            std::strcpy(e.code, "CODE");
            e.fileNumber = files[i];
            e.fileDictId = e.dictId = ids[i];
            auto [at, added] = byFile.emplace(files[i], e);
            byId.emplace(ids[i], &at->second);
        }
    });
    Report("AddIdMapping", add, addStd);

    double byFileMs = BestMs([&] {
        std::int64_t sum = 0;
        for (int i : probe) {
            // The result is used without a null test, which relies on the last add round having
            // stored each file number under class 4.
            sum += FindIdMappingByFileNumber(files[i], 4)->dictId;
        }
        g_sink = sum;
    });
    double byFileStd = BestMs([&] {
        std::int64_t sum = 0;
        for (int i : probe) {
            sum += byFile.find(files[i])->second.dictId;
        }
        g_sink = sum;
    });
    Report("look-up by file number", byFileMs, byFileStd);

    double byIdMs = BestMs([&] {
        std::int64_t sum = 0;
        for (int i : probe) {
            sum += FindIdMappingByDictId(ids[i], 4)->fileNumber;
        }
        g_sink = sum;
    });
    double byIdStd = BestMs([&] {
        std::int64_t sum = 0;
        for (int i : probe) {
            sum += byId.find(ids[i])->second->fileNumber;
        }
        g_sink = sum;
    });
    Report("look-up by dictionary id", byIdMs, byIdStd);
    DestroyConsolidationIdMap();

    // Selection: every other object of a filtered class is chosen.
    ClassRecord entity;
    InitClassRecord(&entity);
    // The class id and the selection flag are set after the initialisation and before the record
    // is registered.
    entity.classId = 4;
    entity.obeysSelection = 1;
    RegisterClassRecord(&entity);
    RunContext run;
    InitRunContext(&run);
    EnsureSelectionSet(nullptr);
    std::unordered_set<LONG> chosen;
    // Chooses the even numbers 2 to 200,000, while the objects below are numbered 1 to 100,000:
    // 50,000 tests succeed, 50,000 fail, and the upper half of the set is never asked for.
    for (LONG n = 2; n <= 2 * kCount; n += 2) {
        AddToSelection(n);
        chosen.insert(n);
    }
    std::vector<ObjectHeader> objects(kCount);
    for (int i = 0; i < kCount; ++i) {
        objects[i].classId = 4;
        objects[i].fileNumber = probe[i] + 1;
    }
    double selected = BestMs([&] {
        std::int64_t passed = 0;
        for (const ObjectHeader& o : objects) {
            passed += IsObjectSelected(nullptr, &run, &o);
        }
        g_sink = passed;
    });
    double selectedStd = BestMs([&] {
        std::int64_t passed = 0;
        for (const ObjectHeader& o : objects) {
            passed += chosen.contains(o.fileNumber);
        }
        g_sink = passed;
    });
    Report("IsObjectSelected", selected, selectedStd);
    FreeConsolidationSelection();
    FreeClassRegistry();
    return 0;
}
