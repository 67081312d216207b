// A generated physical model (tables with columns, keys, indexes and references)
// consolidated into an empty dictionary, then the same model with every table changed (its
// label, its NAME column's name, comment and type, its reference's delete rule) compared
// with it, and then consolidated over it. Beside the comparison, in the same run, its strict
// floor: the changed file's lines read by a plain loop (not the program's reader), and every
// row the comparison shows read with one plain statement per table (each class table, the
// objects' rows and the long texts), as a reader that asks nothing per object and joins
// nothing would. Both are timed on the wall clock and in processor time, this process's and,
// on PostgreSQL, the server's: a statement the server runs badly costs the server, and each
// size's line gives the server's part of both apart, to tell its work from this process's. The
// comparison should stay within 2x of that floor at both sizes; at the end the run sets 20,000
// tables against 2,000 for the comparison, its floor and the consolidation over the earlier
// version: the comparison should grow at most 11x for the 10x. Each size is measured three times, in a
// random order among the other cases, and the lines give the medians, of each repetition's ratio too. The
// consolidation's wall time moves with the machine's load, so beside it the run gives its processor time
// and the statements it sent a table: a consolidation asks the dictionary a fixed number of questions an
// object, whatever the size of the model. On SQLite and, when the test services started one, on
// PostgreSQL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_data_sources.h"
#include "bench/measure.h"
#include "bench/once.h"
#include "bench/server_processor.h"
#include "cdm/cdm_classes.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/odbc_api.h"
#include "dictionary_db/schema_install.h"
#include "dictionary_db/users_login.h"
#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "foundation/messages/messages_window.h"
#include "pdm/pdm_classes.h"
#include "pdm/pdm_consolidation_run.h"
#include "platform/user/automation.h"
#include "platform/user/dialog_automation.h"
#include "platform/windows.h"
#include "repository/section_layouts.h"
#include "repository/selection_set.h"
#include "resources/pdm_ids.h"
#include "resources/repository_ids.h"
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

// The changed file's lines read with a plain loop, nothing else: the least any reading of it
// costs. Whether it was read, or -1.
long ReadLines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return -1;
    }
    char* line = nullptr;
    std::size_t capacity = 0;
    long lines = 0;
    while (::getline(&line, &capacity, f) > 0) {
        ++lines;
    }
    std::free(line);
    std::fclose(f);
    return lines;
}

// Every row a comparison shows, read with one plain statement per table: each class table a
// comparison reads, the objects' rows and the model's long texts, all of one model here. The
// least a reader that asks nothing per object reads. The rows read, or -1.
long ReadRowsPerTable() {
    static const char* const kTables[] = {
        "MPDDOMN", "MPDTABL", "MPDCOLN", "MPDREFR", "MPDCREF", "MPDINDX", "MPDCIDX", "MPDAKEY", "MPDCKEY",
        "MPDTRGR", "MPDPRCD", "MPDVIWS", "MPDRULE", "MPDTSPC", "MPDSTOR", "OBJT",    "BLBJ",    "TXTS",
    };
    long read = 0;
    for (const char* table : kTables) {
        DbCursor c = AllocateCursor(nullptr);
        bool ok = ExecuteSqlTextOnCursor(nullptr, c, (std::string("SELECT * FROM ") + table).c_str());
        // Every column into a buffer of its own, as its kind reads: a number as a number, a
        // text into room for its longest value (a text segment's too).
        const int columns = ok ? GetResultColumnCount(c) : 0;
        const auto n = static_cast<std::size_t>(columns);
        std::vector<std::int32_t> longs(n);
        std::vector<std::int16_t> shorts(n);
        std::vector<DbTimestamp> stamps(n);
        std::vector<std::vector<char>> texts(n);
        for (int i = 0; ok && i < columns; ++i) {
            const auto at = static_cast<std::size_t>(i);
            long length = 0;
            int kind = 0;
            char name[129] = "";
            DescribeResultColumn(c, i + 1, &kind, &length, nullptr, nullptr, name, sizeof name);
            switch (kind) {
                case DbKindLong:
                    ok = BindColumnLong(c, i + 1, &longs[at]);
                    break;
                case DbKindShort:
                    ok = BindColumnShort(c, i + 1, &shorts[at]);
                    break;
                case DbKindTimestamp:
                    ok = BindColumnTimestamp(c, i + 1, &stamps[at]);
                    break;
                default:
                    texts[at].assign(
                        static_cast<std::size_t>(length > 0 && length < 32768 ? length : 32768) * 2 + 1,
                        '\0');
                    ok = BindColumnString(c, i + 1, texts[at].data(), static_cast<long>(texts[at].size()));
            }
        }
        while (ok && FetchCursor(nullptr, c)) {
            ++read;
        }
        ok = ok && GetLastDbStatus() == 1;
        FreeCursor(c);
        if (!ok) {
            return -1;
        }
    }
    RollbackTransaction(nullptr);
    return read;
}

// A second consolidation over the model updates every object the file marks: the user
// answers Yes to all.
void AnswerYesToAll() {
    tq::automation::OnDialogOpen(
        IDD_CONFIRM_WITH_ALL, [](HWND dialog) { tq::automation::PressButton(dialog, IDC_CONFIRM_YES_ALL); });
    tq::automation::OnDialogOpen(IDD_UPDATE_WITH_ALL, [](HWND dialog) {
        tq::automation::ClickControl(dialog, IDC_UPDATE_EVERY);
        tq::automation::PressButton(dialog, IDOK);
    });
}

struct Figures {
    double compare = 0, floor = 0, consolidate = 0, consolidateProcessor = 0, consolidateStatements = 0,
           compareProcessor = 0, floorProcessor = 0;
    // The server's part of each processor time (0 on SQLite).
    double compareServer = 0, floorServer = 0;
    // This repetition's comparison over its floor, in wall time and in processor time.
    double ratio = 0, processorRatio = 0;
};
// Every repetition's figures, by backend and size.
std::map<std::pair<Backend, int>, std::vector<Figures>> g_figures;

// The median of each figure over the repetitions: a repetition slowed by other work on the
// machine moves it less than it moves a mean, or a last one.
Figures Medians(const std::vector<Figures>& runs) {
    auto median = [&](double Figures::*field) {
        return tq::bench::MedianOf(runs, [&](const Figures& f) { return f.*field; });
    };
    return {median(&Figures::compare),
            median(&Figures::floor),
            median(&Figures::consolidate),
            median(&Figures::consolidateProcessor),
            median(&Figures::consolidateStatements),
            median(&Figures::compareProcessor),
            median(&Figures::floorProcessor),
            median(&Figures::ratio),
            median(&Figures::processorRatio),
            median(&Figures::compareServer),
            median(&Figures::floorServer)};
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
            !tq::test::GeneratePdmModelFile(changed, tables, true, "GEN", 1000, 1) ||
            !NewDictionary(backend)) {
            state.SkipWithError("no file or no dictionary");
            break;
        }
        tq::automation::AnswerMessageBox("create the project", IDYES);
        RunContext first = Request(source, kRunModeConsolidate, 0);
        bool ok = ConsolidatePdmModelFile(nullptr, &first) == 1;
        ClearMessagesWindow();
        // The floor, then the comparison, from the same page cache and dictionary, each in the
        // processor time of this process and of the server together.
        const long server = tq::bench::ServerProcess(backend);
        const auto processorNow = [server] {
            return tq::bench::ProcessorSeconds() + tq::bench::ProcessSeconds(server);
        };
        double processor = processorNow();
        double serverProcessor = tq::bench::ProcessSeconds(server);
        auto start = Clock::now();
        ok = ok && ReadLines(changed) > 0;
        const long rows = ok ? ReadRowsPerTable() : -1;
        const double floor = Seconds(start, Clock::now());
        const double floorProcessor = processorNow() - processor;
        const double floorServer = tq::bench::ProcessSeconds(server) - serverProcessor;
        RunContext compare = Request(changed, kRunModeCompare, first.modelId);
        processor = processorNow();
        serverProcessor = tq::bench::ProcessSeconds(server);
        start = Clock::now();
        ok = ok && rows > 0 && ConsolidatePdmModelFile(nullptr, &compare) == 1;
        const double comparison = Seconds(start, Clock::now());
        const double comparisonProcessor = processorNow() - processor;
        const double comparisonServer = tq::bench::ProcessSeconds(server) - serverProcessor;
        ClearMessagesWindow();
        FreeConsolidationSelection();
        AnswerYesToAll();
        RunContext over = Request(changed, kRunModeConsolidate, first.modelId);
        const long executed = tq::odbc::ExecutionCount();
        processor = tq::bench::ProcessorSeconds();
        start = Clock::now();
        ok = ok && ConsolidatePdmModelFile(nullptr, &over) == 1;
        const double consolidation = Seconds(start, Clock::now());
        const double consolidationProcessor = tq::bench::ProcessorSeconds() - processor;
        const double statements = static_cast<double>(tq::odbc::ExecutionCount() - executed) / tables;
        tq::automation::ClearAnswers();
        tq::DiscardDictionaryConnection(nullptr);
        FreeConsolidationSelection();
        ClearMessagesWindow();
        if (!ok) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(comparison);
        g_figures[{backend, tables}].push_back({comparison, floor, consolidation, consolidationProcessor,
                                                statements, comparisonProcessor, floorProcessor,
                                                comparison / floor, comparisonProcessor / floorProcessor,
                                                comparisonServer, floorServer});
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["compare_us_per_table"] = comparison * 1e6 / tables;
        state.counters["floor_us_per_table"] = floor * 1e6 / tables;
        state.counters["compare_over_floor"] = comparison / floor;
        state.counters["compare_over_floor_cpu"] = comparisonProcessor / floorProcessor;
        state.counters["consolidate_over_us_per_table"] = consolidation * 1e6 / tables;
        state.counters["consolidate_over_cpu_us_per_table"] = consolidationProcessor * 1e6 / tables;
        state.counters["consolidate_over_statements_per_table"] = statements;
    }
    TermDatabaseDrivers(nullptr);
}

// Each size's comparison over its floor, the median of its repetitions' ratios; then 20,000
// tables against 2,000, for each backend measured at both sizes: the medians of each size's
// repetitions.
void ReportGrowth() {
    for (const auto& [key, runs] : g_figures) {
        const Figures m = Medians(runs);
        std::printf(
            "%s, %d tables: comparison over its floor, median of %zu repetitions: %.2f, in processor time "
            "(this process and the server) %.2f; processor seconds of the comparison %.3f (server %.3f), of "
            "the floor %.3f (server %.3f)\n",
            tq::bench::BackendName(key.first), key.second, runs.size(), m.ratio, m.processorRatio,
            m.compareProcessor, m.compareServer, m.floorProcessor, m.floorServer);
    }
    for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
        const auto small = g_figures.find({backend, 2000}), large = g_figures.find({backend, 20000});
        if (small == g_figures.end() || large == g_figures.end()) {
            continue;
        }
        const Figures a = Medians(small->second);
        const Figures b = Medians(large->second);
        const double growth = b.compare / a.compare;
        const bool within = a.compare / a.floor <= 2 && b.compare / b.floor <= 2 && growth <= 11;
        std::printf(
            "%s: comparison over its floor %.2f (2,000 tables) %.2f (20,000), goal at most 2; 20,000 over "
            "2,000: comparison %.1fx, goal at most 11x (floor %.1fx); %s\n",
            tq::bench::BackendName(backend), a.compare / a.floor, b.compare / b.floor, growth,
            b.floor / a.floor, within ? "within the goals" : "OUTSIDE THE GOALS");
        // Processor time moves less with other work on the machine; on PostgreSQL the server's
        // own is in it where it can be read.
        std::printf(
            "%s: in processor time, comparison over its floor %.2f (2,000) %.2f (20,000); 20,000 over 2,000: "
            "comparison %.1fx, floor %.1fx\n",
            tq::bench::BackendName(backend), a.compareProcessor / a.floorProcessor,
            b.compareProcessor / b.floorProcessor, b.compareProcessor / a.compareProcessor,
            b.floorProcessor / a.floorProcessor);
        std::printf(
            "%s: consolidation over the earlier version, 20,000 over 2,000: %.1fx (processor time %.1fx; "
            "%.1f and %.1f statements a table)\n",
            tq::bench::BackendName(backend), b.consolidate / a.consolidate,
            b.consolidateProcessor / a.consolidateProcessor, a.consolidateStatements,
            b.consolidateStatements);
    }
}

#define TQ_PDM_COMPARE_BENCH(backend)                                   \
    BENCHMARK_CAPTURE(CompareWithDictionary, backend, Backend::backend) \
        ->Arg(2000)                                                     \
        ->Arg(20000)                                                    \
        ->Iterations(1)                                                 \
        ->Repetitions(tq::bench::Times(3))                              \
        ->UseManualTime()                                               \
        ->Unit(benchmark::kMillisecond)

TQ_PDM_COMPARE_BENCH(SQLite);

}  // namespace

int main(int argc, char** argv) {
    tq::bench::InitOdbcSetup();
    if (tq::bench::WithPostgreSQLCases()) {
        TQ_PDM_COMPARE_BENCH(PostgreSQL);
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
