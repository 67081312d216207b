// A generated conceptual model of every class consolidated into an empty dictionary and
// extracted back, beside the same number of OBJT rows inserted with one plain prepared
// statement in one transaction and read back, in the same run. The ratios are the run's
// cost over that floor of one row per object; they should hold from 10,000 objects to
// 100,000. On SQLite and, when the test services started one, on PostgreSQL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_data_sources.h"
#include "cdm/cdm_classes.h"
#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/selection_set.h"
#include "tests/cdm/cdm_file_builder.h"

namespace {

using tq::bench::Backend;
using Clock = std::chrono::steady_clock;
constexpr const char* kAdminPassword = "bench Sesame 42";

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

bool NewDictionary(Backend backend) {
    tq::bench::Source source = tq::bench::NewSource(backend);
    if (source.name.empty() || !OpenDictionaryConnection(nullptr, source.name.c_str(), source.user.c_str(),
                                                         source.password.c_str())) {
        return false;
    }
    WriteAppIniInt("DictPasswordCost", 10);
    return InstallDictionary(nullptr, FALSE, kAdminPassword) && CommitTransaction(nullptr) &&
           CheckDictionaryLogin(nullptr, "ADMIN", kAdminPassword, FALSE, FALSE) == 0;
}

// The floor: `rows` OBJT rows in one transaction with one prepared statement, then read.
bool PlainRows(int rows, double* write, double* read) {
    const auto start = Clock::now();
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t id = 0, model = 1, clss = 4;
    char code[31] = "";
    bool ok = PrepareCursorText(c, "INSERT INTO OBJT(OBJT,CLSS,NAME,CODE,MODL) VALUES (:1,:2,:3,:4,:5)") &&
              BindParamLong(c, 1, &id) && BindParamLong(c, 2, &clss) && BindParamString(c, 3, code, 30) &&
              BindParamString(c, 4, code, 30) && BindParamLong(c, 5, &model);
    for (int i = 0; ok && i < rows; ++i) {
        id = 500000000 + i;
        std::snprintf(code, sizeof code, "PLAIN_%d", i);
        ok = ExecuteCursor(nullptr, c);
    }
    FreeCursor(c);
    ok = ok && CommitTransaction(nullptr);
    const auto written = Clock::now();
    c = AllocateCursor(nullptr);
    int seen = 0;
    ok = ok &&
         ExecuteSqlTextOnCursor(nullptr, c, "SELECT OBJT,NAME,CODE FROM OBJT WHERE MODL=1 ORDER BY OBJT") &&
         BindColumnLong(c, 1, &id) && BindColumnString(c, 2, code, sizeof code);
    while (ok && FetchCursor(nullptr, c)) {
        ++seen;
    }
    FreeCursor(c);
    RollbackTransaction(nullptr);
    *write = Seconds(start, written);
    *read = Seconds(written, Clock::now());
    return ok && seen == rows;
}

void ConsolidateAndExtract(benchmark::State& state, Backend backend) {
    const int entities = static_cast<int>(state.range(0));
    const tq::bench::ScratchDir dir;
    const std::string source = dir.File("model.cdm"), extracted = dir.File("extracted.cdm");
    InitDatabaseDrivers(nullptr);
    RegisterCdmClasses(nullptr);
    for (auto _ : state) {
        if (!tq::test::GenerateCdmModelFile(source, entities) || !NewDictionary(backend)) {
            state.SkipWithError("no file or no dictionary");
            break;
        }
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext run{};
        InitRunContext(&run);
        CopyStringN(run.modelType, "CDM", 3);
        CopyStringN(run.projectName, "Sales", 30);
        CopyStringN(run.projectCode, "SAL", 30);
        CopyStringN(run.modelName, "Orders", 30);
        CopyStringN(run.modelCode, "ORD", 30);
        CopyStringN(run.filePath, source.c_str(), tq::kPathChars - 1);
        const auto start = Clock::now();
        bool ok = ConsolidateCdmModelFile(nullptr, &run) == 1;
        const auto consolidated = Clock::now();
        RunContext out{};
        InitExtractionContext(&out);
        CopyStringN(out.modelType, "CDM", 3);
        out.modelId = run.modelId;
        CopyStringN(out.filePath, extracted.c_str(), tq::kPathChars - 1);
        ok = ok && ExtractCdmModelFile(nullptr, &out, 1) == 1;
        const auto end = Clock::now();
        const long objects = ok ? [] {
            DbCursor c = AllocateCursor(nullptr);
            std::int32_t n = 0;
            ExecuteSqlTextOnCursor(nullptr, c, "SELECT COUNT(*) FROM OBJT");
            BindColumnLong(c, 1, &n);
            FetchCursor(nullptr, c);
            FreeCursor(c);
            return static_cast<long>(n);
        }()
                                : 0;
        double plainWrite = 0, plainRead = 0;
        ok = ok && PlainRows(static_cast<int>(objects), &plainWrite, &plainRead);
        tq::DiscardDictionaryConnection(nullptr);
        FreeConsolidationSelection();
        if (!ok) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(Seconds(start, end));
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["consolidation_us_per_object"] = Seconds(start, consolidated) * 1e6 / objects;
        state.counters["extraction_us_per_object"] = Seconds(consolidated, end) * 1e6 / objects;
        state.counters["consolidation_over_plain_inserts"] = Seconds(start, consolidated) / plainWrite;
        state.counters["extraction_over_plain_reads"] = Seconds(consolidated, end) / plainRead;
    }
    TermDatabaseDrivers(nullptr);
}

#define TQ_CDM_RUN_BENCH(backend)                                       \
    BENCHMARK_CAPTURE(ConsolidateAndExtract, backend, Backend::backend) \
        ->Arg(1000)                                                     \
        ->Arg(10000)                                                    \
        ->Iterations(1)                                                 \
        ->UseManualTime()                                               \
        ->Unit(benchmark::kMillisecond)

TQ_CDM_RUN_BENCH(SQLite);
TQ_CDM_RUN_BENCH(PostgreSQL);

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}
