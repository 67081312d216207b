// The cost of the conceptual classes' dictionary rows as a consolidation and an extraction
// meet them: entity rows, and domain rows each with a long text, inserted in one
// transaction through the statement cache; then every entity of the model read back
// through its class cursor. On 10,000 and 50,000 rows, on SQLite and, when the test
// services started one, on PostgreSQL. The cost per row should hold from one size to the
// other, within 1.15x: each size is measured several times, and the run ends by printing, for
// each database, the medians' figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_data_sources.h"
#include "bench/measure.h"
#include "bench/once.h"
#include "cdm/cdm_cursors.h"
#include "cdm/cdm_records.h"
#include "cdm/cdm_rows.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"

namespace {

using tq::bench::Backend;
constexpr LONG kModel = 100;

bool NewDictionary(Backend backend) {
    tq::bench::Source source = tq::bench::NewSource(backend);
    if (source.name.empty() || !OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                                         source.password.c_str())) {
        return false;
    }
    WriteAppIniInt("DictPasswordCost", 10);
    return InstallDictionary(nullptr, FALSE, "bench Sesame 42") && CommitTransaction(nullptr);
}

// The OBJT rows the cursor joins, written with one prepared statement.
bool InsertHeads(int rows, std::int32_t first) {
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t id = 0, model = kModel, clss = 4;
    char code[31] = "";
    bool ok = PrepareCursorText(c, "INSERT INTO OBJT(OBJT,CLSS,NAME,CODE,MODL) VALUES (:1,:2,:3,:4,:5)") &&
              BindParamLong(c, 1, &id) && BindParamLong(c, 2, &clss) && BindParamString(c, 3, code, 30) &&
              BindParamString(c, 4, code, 30) && BindParamLong(c, 5, &model);
    for (int i = 0; ok && i < rows; ++i) {
        id = first + i;
        std::snprintf(code, sizeof code, "ENTITY_%d", i);
        ok = ExecuteCursor(nullptr, c);
    }
    FreeCursor(c);
    return ok;
}

// Microseconds a row, written and read, of every repetition, by database and number of rows.
struct RowCost {
    double write = 0, read = 0;
};
std::map<std::pair<Backend, int>, std::vector<RowCost>>& PerRow() {
    static std::map<std::pair<Backend, int>, std::vector<RowCost>> perRow;
    return perRow;
}

void WriteAndRead(benchmark::State& state, Backend backend) {
    const int rows = static_cast<int>(state.range(0));
    InitDatabaseDrivers(nullptr);
    for (auto _ : state) {
        if (!NewDictionary(backend)) {
            state.SkipWithError("no dictionary");
            break;
        }
        const std::int32_t first = 1000;
        bool ok = InsertHeads(rows, first) && CommitTransaction(nullptr);
        auto start = std::chrono::steady_clock::now();
        CdmEntityRecord entity{};
        CopyStringN(entity.LABL, "Label of the entity", 80);
        CdmDomainRecord domain{};
        CopyStringN(domain.domain.DTTP, "VA30", 30);
        domain.domain.VALS = CopyTextToGlobalHandle("A\r\nB\r\nC");
        for (int i = 0; ok && i < rows; ++i) {
            entity.header.id = first + i;
            entity.NBRC = i;
            domain.header.id = first + rows + i;
            ok =
                InsertCdmEntityRow(nullptr, &entity) && InsertCdmDomainRow(nullptr, kModel, &domain, 0, 0, 0);
        }
        ok = CommitTransaction(nullptr) && ok;
        auto written = std::chrono::steady_clock::now();
        DbCursor c = ok ? OpenCdmEntityCursor(nullptr, kModel, 0) : 0;
        int read = 0;
        CdmEntityRecord row{};
        while (c != 0 && FetchCdmEntity(nullptr, c, &row.header, nullptr, nullptr, nullptr)) {
            ++read;
        }
        CloseCdmEntityCursor(nullptr, c);
        auto end = std::chrono::steady_clock::now();
        FreeGlobalHandle(domain.domain.VALS);
        tq::DiscardDictionaryConnection(nullptr);
        if (!ok || read != rows) {
            state.SkipWithError("write or read failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const RowCost cost{std::chrono::duration<double, std::micro>(written - start).count() / (2.0 * rows),
                           std::chrono::duration<double, std::micro>(end - written).count() / rows};
        PerRow()[{backend, rows}].push_back(cost);
        state.counters["write_us_per_row"] = cost.write;
        state.counters["read_us_per_row"] = cost.read;
    }
    TermDatabaseDrivers(nullptr);
}

#define TQ_CDM_BENCH(backend)                                  \
    BENCHMARK_CAPTURE(WriteAndRead, backend, Backend::backend) \
        ->Arg(10000)                                           \
        ->Arg(50000)                                           \
        ->Iterations(1)                                        \
        ->Repetitions(tq::bench::Times(5))                     \
        ->DisplayAggregatesOnly(true)                          \
        ->UseManualTime()                                      \
        ->Unit(benchmark::kMillisecond)

TQ_CDM_BENCH(SQLite);

// 50,000 rows against 10,000, for each database measured at both sizes: the medians of the
// repetitions.
void ReportGrowth() {
    for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
        const auto small = PerRow().find({backend, 10000}), large = PerRow().find({backend, 50000});
        if (small == PerRow().end() || large == PerRow().end()) {
            continue;
        }
        const auto median = [](const std::vector<RowCost>& costs, double RowCost::*figure) {
            return tq::bench::MedianOf(costs, [&](const RowCost& c) { return c.*figure; });
        };
        const double writeA = median(small->second, &RowCost::write),
                     readA = median(small->second, &RowCost::read);
        const double writeB = median(large->second, &RowCost::write),
                     readB = median(large->second, &RowCost::read);
        const double total = (writeB + readB) / (writeA + readA);
        std::printf(
            "%s: a row at 50,000 over one at 10,000, medians of %zu and %zu runs: %.2fx (write %.2fx, read "
            "%.2fx), goal at most 1.15x; %s\n",
            tq::bench::BackendName(backend), small->second.size(), large->second.size(), total,
            writeB / writeA, readB / readA, total <= 1.15 ? "within the goal" : "OUTSIDE THE GOAL");
    }
}

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    if (tq::bench::WithPostgreSQLCases()) {
        TQ_CDM_BENCH(PostgreSQL);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ReportGrowth();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}
