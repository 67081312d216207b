// A generated physical model (tables with columns, keys, indexes and
// references) consolidated into an empty dictionary, then the same model with a
// tenth of its tables changed compared with it. Beside it, in the same run, the
// floor: every object of the model read back with plain ODBC calls, a prepared
// lookup by id per object and one statement per dictionary table. The ratio is
// the comparison's cost over that floor; it should stay within 3 and hold from
// 2,000 tables to 20,000. On SQLite and, when the test services started one, on
// PostgreSQL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_data_sources.h"
#include "cdm/cdm_classes.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "foundation/messages_window.h"
#include "pdm/pdm_classes.h"
#include "pdm/pdm_consolidation_run.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "repository/selection_set.h"
#include "tests/pdm/pdm_file_builder.h"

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

RunContext Request(const std::string& path, int mode, LONG modelId) {
    RunContext run{};
    InitRunContext(&run);
    CopyStringN(run.modelType, "PDM", 3);
    CopyStringN(run.projectName, "Sales", 30);
    CopyStringN(run.projectCode, "SAL", 30);
    CopyStringN(run.modelName, "Generated GEN", 30);
    CopyStringN(run.modelCode, "GEN", 30);
    CopyStringN(run.filePath, path.c_str(), tq::kPathChars - 1);
    run.mode = mode;
    run.modelId = modelId;
    return run;
}

// The floor: each object of the model looked up by id in its class's table,
// through one prepared statement per table. The number of objects read, or -1.
long PlainLookups(LONG modelId, double* seconds) {
    static const std::pair<std::int32_t, const char*> kTables[] = {
        {41,
         "SELECT DTTP,MLEN,HVAL,DVAL FROM MPDDOMN,OBJT WHERE DOMN=OBJT AND "
         "OBJT=:1"},
        {34,
         "SELECT NAME,CODE,LABL,NBRC,OPTT FROM MPDTABL,OBJT WHERE TABL=OBJT "
         "AND OBJT=:1"},
        {35,
         "SELECT NAME,CODE,TABL,DOMN,DTTP,HVAL,NUMR FROM MPDCOLN,OBJT WHERE "
         "COLN=OBJT AND OBJT=:1"},
        {36,
         "SELECT NAME,CODE,SRCE,TRGT,URUL,DRUL FROM MPDREFR,OBJT WHERE "
         "REFR=OBJT AND OBJT=:1"},
        {38,
         "SELECT REFR,SRCE,TRGT,NUMR FROM MPDCREF,OBJT WHERE CREF=OBJT AND "
         "OBJT=:1"},
        {39,
         "SELECT CODE,TABL,PRIM,UNIQ FROM MPDINDX,OBJT WHERE INDX=OBJT AND "
         "OBJT=:1"},
        {40, "SELECT INDX,COLN,ASCD FROM MPDCIDX,OBJT WHERE CIDX=OBJT AND OBJT=:1"},
        {42, "SELECT NAME,CODE,TABL FROM MPDAKEY,OBJT WHERE AKEY=OBJT AND OBJT=:1"},
        {43, "SELECT AKEY,COLN FROM MPDCKEY,OBJT WHERE CKEY=OBJT AND OBJT=:1"},
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> objects;  // class, id
    const auto start = Clock::now();
    DbCursor list = AllocateCursor(nullptr);
    std::int32_t model = modelId, id = 0, clss = 0;
    bool ok = PrepareCursorText(list, "SELECT OBJT,CLSS FROM OBJT WHERE MODL=:1") &&
              BindParamLong(list, 1, &model) && ExecuteCursor(nullptr, list) &&
              BindColumnLong(list, 1, &id) && BindColumnLong(list, 2, &clss);
    while (ok && FetchCursor(nullptr, list)) {
        objects.emplace_back(clss, id);
    }
    FreeCursor(list);
    long read = 0;
    char text[256];
    for (const auto& [classId, sql] : kTables) {
        DbCursor c = AllocateCursor(nullptr);
        std::int32_t key = 0;
        ok = ok && PrepareCursorText(c, sql);
        for (const auto& [objectClass, objectId] : objects) {
            if (ok && objectClass == classId) {
                key = objectId;
                // Closing the statement for the next id also unbinds it, so each lookup
                // binds again, as any reader of one row at a time would.
                ok = BindParamLong(c, 1, &key) && BindColumnString(c, 1, text, sizeof text) &&
                     ExecuteCursor(nullptr, c) && FetchCursor(nullptr, c);
                DbCursorSlot* slot = GetCursorSlot(c);
                ok = ok && slot->driver->CloseStmt(slot);
                read += ok ? 1 : 0;
            }
        }
        FreeCursor(c);
    }
    RollbackTransaction(nullptr);
    *seconds = Seconds(start, Clock::now());
    return ok ? read : -1;
}

void CompareWithDictionary(benchmark::State& state, Backend backend) {
    const int tables = static_cast<int>(state.range(0));
    const tq::bench::ScratchDir dir;
    const std::string source = dir.File("model.pdm"), changed = dir.File("changed.pdm");
    InitDatabaseDrivers(nullptr);
    RegisterCdmClasses(nullptr);
    RegisterPdmClasses(nullptr);
    for (auto _ : state) {
        if (!tq::test::GeneratePdmModelFile(source, tables) ||
            !tq::test::GeneratePdmModelFile(changed, tables, true) || !NewDictionary(backend)) {
            state.SkipWithError("no file or no dictionary");
            break;
        }
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext first = Request(source, kRunModeConsolidate, 0);
        bool ok = ConsolidatePdmModelFile(nullptr, &first) == 1;
        ClearMessagesWindow();
        RunContext compare = Request(changed, kRunModeCompare, first.modelId);
        const auto start = Clock::now();
        ok = ok && ConsolidatePdmModelFile(nullptr, &compare) == 1;
        const auto end = Clock::now();
        double plain = 0;
        const long objects = ok ? PlainLookups(first.modelId, &plain) : -1;
        tq::DiscardDictionaryConnection(nullptr);
        FreeConsolidationSelection();
        ClearMessagesWindow();
        if (!ok || objects <= 0) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(Seconds(start, end));
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["compare_us_per_table"] = Seconds(start, end) * 1e6 / tables;
        state.counters["plain_us_per_object"] = plain * 1e6 / static_cast<double>(objects);
        state.counters["compare_over_plain_reads"] = Seconds(start, end) / plain;
    }
    TermDatabaseDrivers(nullptr);
}

#define TQ_PDM_COMPARE_BENCH(backend)                                   \
    BENCHMARK_CAPTURE(CompareWithDictionary, backend, Backend::backend) \
        ->Arg(2000)                                                     \
        ->Arg(20000)                                                    \
        ->Iterations(1)                                                 \
        ->UseManualTime()                                               \
        ->Unit(benchmark::kMillisecond)

TQ_PDM_COMPARE_BENCH(SQLite);
TQ_PDM_COMPARE_BENCH(PostgreSQL);

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}
