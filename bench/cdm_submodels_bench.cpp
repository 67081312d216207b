// Sub-models added to a model in one run, as a user who splits a large model into many views
// does: a small conceptual model made and extracted, then its file with `count` new sub-models,
// each with a member and a diagram of two symbols, consolidated over it. The figure is the run's
// time for each sub-model it adds (over the time of the same run without them), which should
// hold from 400 sub-models to 4,000, within 1.5x:
// each size is measured several times, in a random order among the other cases, and the run ends
// by printing, for each database, the medians' figure. On SQLite and, when the test services
// started one, on PostgreSQL.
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
#include "cdm/cdm_classes.h"
#include "cdm/cdm_consolidation_run.h"
#include "cdm/cdm_extraction.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "platform/user/automation.h"
#include "repository/selection_set.h"
#include "tests/cdm/cdm_file_builder.h"
#include "tests/support/model_file_tables.h"

namespace {

using tq::bench::Backend;
using Clock = std::chrono::steady_clock;
constexpr const char* kAdminPassword = "bench Sesame 42";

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

// A consolidation of the file into the model Orders (ORD) of the project Sales.
RunContext Request(const std::string& path, LONG modelId) {
    RunContext run{};
    InitRunContext(&run);
    CopyStringN(run.modelType, "CDM", 3);
    CopyStringN(run.projectName, "Sales", 30);
    CopyStringN(run.projectCode, "SAL", 30);
    CopyStringN(run.modelName, "Orders", 30);
    CopyStringN(run.modelCode, "ORD", 30);
    CopyStringN(run.filePath, path.c_str(), tq::kPathChars - 1);
    run.modelId = modelId;
    return run;
}

// The extracted file with `count` new sub-models, numbered past every number of the file: each
// holds the first entity, and its diagram a box for it and a note.
bool AddSubmodels(const std::string& extracted, const std::string& path, int count) {
    using tq::test::ModelFileTables;
    ModelFileTables file(extracted);
    const tq::test::FileTable* entities = file.Find("QELENTT");
    if (!file.ok() || entities == nullptr || entities->rows.empty() || file.Find("QELSUBO") == nullptr) {
        return false;
    }
    const std::string entity = ModelFileTables::Get(*entities, entities->rows.front(), "OID");
    const std::string model =
        ModelFileTables::Get(*file.Find("QELMODL"), file.Rows("QELMODL").front(), "OID");
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(90000000 + i), code = "AREA_" + std::to_string(i);
        if (file.Add("QELSUBM", {{"@", "1"},
                                 {"OID", n},
                                 {"SUBM", n},
                                 {"MODL", model},
                                 {"NAME", "Area " + std::to_string(i)},
                                 {"CODE", code},
                                 {"LABL", "The area " + code},
                                 {"PNAM", "Sales"},
                                 {"PCOD", "SAL"},
                                 {"VERS", "1"},
                                 {"NUMR", std::to_string(i + 2)}}) == nullptr ||
            file.Add("QELSUBO", {{"@", "1"},
                                 {"OID", entity},
                                 {"SUBO", entity},
                                 {"MODL", model},
                                 {"SUBM", n},
                                 {"NUMR", std::to_string(i + 2)}}) == nullptr ||
            file.Add("QELSUBG", {{"@", "1"}, {"SUBG", n}, {"SUBM", n}, {"SGID", "0"}}) == nullptr) {
            return false;
        }
        for (int s = 1; s <= 2; ++s) {
            if (file.Add("QELSUBS", {{"@", "1"},
                                     {"SID", std::to_string(s)},
                                     {"TSYM", s == 1 ? "1" : "20"},
                                     {"NUMR", std::to_string(s)},
                                     {"RCX1", std::to_string(s * 3000)},
                                     {"RCY1", "0"},
                                     {"RCX2", std::to_string(s * 3000 + 2000)},
                                     {"RCY2", "1000"},
                                     {"TEXT", s == 1 ? "" : "Note on " + code},
                                     {"GRPH", n},
                                     {"OID", s == 1 ? entity : "0"}}) == nullptr) {
                return false;
            }
        }
    }
    return file.Save(path);
}

// Microseconds a sub-model of every repetition, by database and number of sub-models.
std::map<std::pair<Backend, int>, std::vector<double>>& PerSubmodel() {
    static std::map<std::pair<Backend, int>, std::vector<double>> figures;
    return figures;
}

long Count(const char* sql) {
    DbCursor c = AllocateCursor(nullptr);
    std::int32_t n = -1;
    const bool ok = PrepareCursorText(c, sql) && ExecuteCursor(nullptr, c) && BindColumnLong(c, 1, &n) &&
                    FetchCursor(nullptr, c);
    FreeCursor(c);
    return ok ? n : -1;
}

void AddManySubmodels(benchmark::State& state, Backend backend) {
    const int count = static_cast<int>(state.range(0));
    const tq::bench::ScratchDir dir;
    const std::string source = dir.File("model.cdm"), extracted = dir.File("extracted.cdm"),
                      areas = dir.File("areas.cdm");
    InitDatabaseDrivers(nullptr);
    RegisterCdmClasses(nullptr);
    for (auto _ : state) {
        if (!tq::test::GenerateCdmModelFile(source, 20) || !NewDictionary(backend)) {
            state.SkipWithError("no file or no dictionary");
            break;
        }
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext made = Request(source, 0);
        bool ok = ConsolidateCdmModelFile(nullptr, &made) == 1;
        RunContext out{};
        InitExtractionContext(&out);
        CopyStringN(out.modelType, "CDM", 3);
        out.modelId = made.modelId;
        CopyStringN(out.filePath, extracted.c_str(), tq::kPathChars - 1);
        ok = ok && ExtractCdmModelFile(nullptr, &out, 1) == 1 && AddSubmodels(extracted, areas, count);
        FreeConsolidationSelection();
        ClearMessagesWindow();
        RollbackTransaction(nullptr);

        // What the run costs without them, then with them.
        double seconds[2] = {};
        for (int with = 0; with < 2; ++with) {
            RunContext run = Request(with ? areas : extracted, made.modelId);
            const auto start = Clock::now();
            ok = ok && ConsolidateCdmModelFile(nullptr, &run) == 1;
            seconds[with] = std::chrono::duration<double>(Clock::now() - start).count();
            FreeConsolidationSelection();
            ClearMessagesWindow();
        }
        tq::automation::ClearAnswers();
        // The model's own sub-model and every one added, each with its diagram.
        ok = ok && Count("SELECT COUNT(*) FROM SUBM WHERE GRPH<>0") == count + 1;
        RollbackTransaction(nullptr);
        tq::DiscardDictionaryConnection(nullptr);
        if (!ok) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(seconds[1]);
        const double each = (seconds[1] - seconds[0]) * 1e6 / count;
        PerSubmodel()[{backend, count}].push_back(each);
        state.counters["us_per_submodel"] = each;
    }
    TermDatabaseDrivers(nullptr);
}

#define TQ_SUBMODELS_BENCH(backend)                                \
    BENCHMARK_CAPTURE(AddManySubmodels, backend, Backend::backend) \
        ->Arg(400)                                                 \
        ->Arg(4000)                                                \
        ->Iterations(1)                                            \
        ->Repetitions(tq::bench::Times(3))                         \
        ->DisplayAggregatesOnly(true)                              \
        ->UseManualTime()                                          \
        ->Unit(benchmark::kMillisecond)

TQ_SUBMODELS_BENCH(SQLite);

// 4,000 sub-models against 400, for each database measured at both sizes: the medians of the
// repetitions.
void ReportGrowth() {
    for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
        const auto small = PerSubmodel().find({backend, 400}), large = PerSubmodel().find({backend, 4000});
        if (small == PerSubmodel().end() || large == PerSubmodel().end()) {
            continue;
        }
        const double a = tq::bench::Median(small->second), b = tq::bench::Median(large->second);
        std::printf(
            "%s: a sub-model added among 4,000 over one among 400, medians of %zu and %zu runs: %.0f us "
            "over %.0f us, %.2fx, goal at most 1.5x; %s\n",
            tq::bench::BackendName(backend), small->second.size(), large->second.size(), b, a, b / a,
            b / a <= 1.5 ? "within the goal" : "OUTSIDE THE GOAL");
    }
}

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    if (tq::bench::WithPostgreSQLCases()) {
        TQ_SUBMODELS_BENCH(PostgreSQL);
    }
    std::vector<char*> args = tq::bench::InterleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    ReportGrowth();
    benchmark::Shutdown();
    tq::bench::DropDatabases();
    return 0;
}
