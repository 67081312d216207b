// The cost of the physical classes' dictionary rows as a consolidation meets them: column
// rows, each with a long text, inserted in one transaction through the statement cache,
// twenty to a table; then every table deleted, its columns going through its cascade. On
// 10,000 and 50,000 columns, on SQLite and, when the test services started one, on
// PostgreSQL. The cost per column should hold from one size to the other, within 1.15x (the
// dictionary's indexes grow a level deeper, nothing more): each size is measured several times,
// and the run ends by printing, for each database, the medians' figure.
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
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_rows.h"

namespace {

using tq::bench::Backend;
constexpr LONG kModel = 100;
constexpr int kColumnsPerTable = 20;

bool NewDictionary(Backend backend) {
    tq::bench::Source source = tq::bench::NewSource(backend);
    if (source.name.empty() || !OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                                         source.password.c_str())) {
        return false;
    }
    WriteAppIniInt("DictPasswordCost", 10);
    return InstallDictionary(nullptr, FALSE, "bench Sesame 42") && CommitTransaction(nullptr);
}

// The OBJT rows the cascade deletes with the columns, written with one prepared statement.
bool InsertHeads(int rows, std::int32_t first, std::int32_t classId) {
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t id = 0, model = kModel, clss = classId;
    char code[31] = "";
    bool ok = PrepareCursorText(c, "INSERT INTO OBJT(OBJT,CLSS,NAME,CODE,MODL) VALUES (:1,:2,:3,:4,:5)") &&
              BindParamLong(c, 1, &id) && BindParamLong(c, 2, &clss) && BindParamString(c, 3, code, 30) &&
              BindParamString(c, 4, code, 30) && BindParamLong(c, 5, &model);
    for (int i = 0; ok && i < rows; ++i) {
        id = first + i;
        std::snprintf(code, sizeof code, "OBJ_%d", i);
        ok = ExecuteCursor(nullptr, c);
    }
    FreeCursor(c);
    return ok;
}

// Microseconds a column, written and cascaded, of each repetition, by database and number of
// columns.
struct ColumnCost {
    double write = 0, cascade = 0;
};
std::map<std::pair<Backend, int>, std::vector<ColumnCost>>& PerColumn() {
    static std::map<std::pair<Backend, int>, std::vector<ColumnCost>> perColumn;
    return perColumn;
}

void WriteAndCascade(benchmark::State& state, Backend backend) {
    const int rows = static_cast<int>(state.range(0));
    const int tables = rows / kColumnsPerTable;
    InitDatabaseDrivers(nullptr);
    for (auto _ : state) {
        if (!NewDictionary(backend)) {
            state.SkipWithError("no dictionary");
            break;
        }
        const std::int32_t firstTable = 1000;
        const std::int32_t firstColumn = firstTable + tables;
        bool ok = InsertHeads(tables, firstTable, kPdmTableClass) &&
                  InsertHeads(rows, firstColumn, kPdmColumnClass) && CommitTransaction(nullptr);
        auto start = std::chrono::steady_clock::now();
        PdmTableRecord table{};
        CopyStringN(table.LABL, "Label of the table", 80);
        for (int t = 0; ok && t < tables; ++t) {
            table.header.id = firstTable + t;
            ok = InsertPdmTableRow(nullptr, kModel, &table, 0, 0);
        }
        PdmColumnRecord column{};
        CopyStringN(column.DTTP, "VA30", 30);
        CopyStringN(column.COBJ, "SOURCE_ITEM", 30);
        column.VALS = CopyTextToGlobalHandle("A\r\nB\r\nC");
        for (int i = 0; ok && i < rows; ++i) {
            column.header.id = firstColumn + i;
            column.SOID = i;
            ok = InsertPdmColumnRow(nullptr, kModel, &column, firstTable + i / kColumnsPerTable, 0, 0, 0, 0);
        }
        ok = CommitTransaction(nullptr) && ok;
        auto written = std::chrono::steady_clock::now();
        for (int t = 0; ok && t < tables; ++t) {
            ok = DeletePdmTableRow(nullptr, firstTable + t);
        }
        ok = CommitTransaction(nullptr) && ok;
        auto end = std::chrono::steady_clock::now();
        FreeGlobalHandle(column.VALS);
        tq::DiscardDictionaryConnection(nullptr);
        if (!ok) {
            state.SkipWithError("write or delete failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.counters["write_us_per_column"] =
            std::chrono::duration<double, std::micro>(written - start).count() / rows;
        state.counters["cascade_us_per_column"] =
            std::chrono::duration<double, std::micro>(end - written).count() / rows;
        PerColumn()[{backend, rows}].push_back(
            {std::chrono::duration<double, std::micro>(written - start).count() / rows,
             std::chrono::duration<double, std::micro>(end - written).count() / rows});
    }
    TermDatabaseDrivers(nullptr);
}

#define TQ_PDM_BENCH(backend)                                     \
    BENCHMARK_CAPTURE(WriteAndCascade, backend, Backend::backend) \
        ->Arg(10000)                                              \
        ->Arg(50000)                                              \
        ->Iterations(1)                                           \
        ->Repetitions(tq::bench::Times(5))                        \
        ->DisplayAggregatesOnly(true)                             \
        ->UseManualTime()                                         \
        ->Unit(benchmark::kMillisecond)

TQ_PDM_BENCH(SQLite);

// 50,000 columns against 10,000, for each database measured at both sizes: the medians of the
// repetitions.
void ReportGrowth() {
    for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
        const auto small = PerColumn().find({backend, 10000}), large = PerColumn().find({backend, 50000});
        if (small == PerColumn().end() || large == PerColumn().end()) {
            continue;
        }
        const auto median = [](const std::vector<ColumnCost>& costs, double ColumnCost::*figure) {
            return tq::bench::MedianOf(costs, [&](const ColumnCost& c) { return c.*figure; });
        };
        const double writeA = median(small->second, &ColumnCost::write);
        const double cascadeA = median(small->second, &ColumnCost::cascade);
        const double writeB = median(large->second, &ColumnCost::write);
        const double cascadeB = median(large->second, &ColumnCost::cascade);
        const double total = (writeB + cascadeB) / (writeA + cascadeA);
        std::printf(
            "%s: a column at 50,000 over one at 10,000, medians of %zu and %zu runs: %.2fx (write %.2fx, "
            "cascade %.2fx), goal at most 1.15x; %s\n",
            tq::bench::BackendName(backend), small->second.size(), large->second.size(), total,
            writeB / writeA, cascadeB / cascadeA, total <= 1.15 ? "within the goal" : "OUTSIDE THE GOAL");
    }
}

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    if (tq::bench::WithPostgreSQLCases()) {
        TQ_PDM_BENCH(PostgreSQL);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ReportGrowth();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}
