// Appending lines at the end of a multi-line edit, as the Messages window does: each
// append must cost what the new text costs, not what the whole text costs. The edit is kept
// and emptied between passes, as the Messages window keeps its log's edit from one run to
// the next. A new edit's first pass also takes fresh pages from the system for each larger
// buffer its text outgrows; on a virtual or loaded machine that swings far more than the
// appends, so it is measured apart and not held to the goal. At the end the run prints the
// processor time a line costs at 100,000 lines over 1,000, the medians of several passes: at
// most 1.5x (the text outgrowing the processor's caches, never the whole text on each append).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace {

std::vector<std::string> LogLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        lines.push_back("Table CUSTOMER_" + std::to_string(i) + " consolidated into the dictionary\r\n");
    }
    return lines;
}

HWND NewEdit() {
    tq::RegisterStandardControls();
    return CreateWindow("Edit", "", WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0,
                        0, 500, 300, nullptr, nullptr, nullptr, nullptr);
}

void Append(HWND edit, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const auto end = static_cast<WPARAM>(GetWindowTextLength(edit));
        SendMessage(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
        SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    }
    benchmark::DoNotOptimize(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
}

// A new edit each pass: its first growth, fresh memory included. First, so that no case before
// it has left the heap grown.
void AppendLinesToANewEdit(benchmark::State& state) {
    const std::vector<std::string> lines = LogLines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        HWND edit = NewEdit();
        Append(edit, lines);
        DestroyWindow(edit);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendLinesToANewEdit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Processor seconds a line of each pass, by size.
std::map<long, std::vector<double>> g_perLine;

void AppendLines(benchmark::State& state) {
    const std::vector<std::string> lines = LogLines(static_cast<int>(state.range(0)));
    HWND edit = NewEdit();
    Append(edit, lines);  // the edit's buffers grow once, as a log's do in its first run
    for (auto _ : state) {
        SetWindowText(edit, "");
        const double start = tq::bench::ProcessorSeconds();
        Append(edit, lines);
        const double seconds = tq::bench::ProcessorSeconds() - start;
        g_perLine[state.range(0)].push_back(seconds / static_cast<double>(lines.size()));
        state.SetIterationTime(seconds);
    }
    DestroyWindow(edit);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendLines)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReportGrowth() {
    constexpr double kGrowth = 1.5;
    const auto small = g_perLine.find(1000), large = g_perLine.find(100000);
    if (small == g_perLine.end() || large == g_perLine.end()) {
        return;
    }
    const double a = tq::bench::Median(small->second), b = tq::bench::Median(large->second);
    std::printf(
        "processor time a line appended to a kept edit, medians of %zu and %zu passes: %.0f ns at 1,000 "
        "lines, "
        "%.0f ns at 100,000: %.2fx; goal at most %.1fx: %s\n",
        small->second.size(), large->second.size(), a * 1e9, b * 1e9, b / a, kGrowth,
        b <= kGrowth * a ? "within the goal" : "OUTSIDE THE GOAL");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ReportGrowth();
    benchmark::Shutdown();
    return 0;
}
