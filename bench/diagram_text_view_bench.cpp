// Appending log lines to the text view in follow mode against appending the same lines to
// a plain growing buffer. The ratio counter must stay flat as the text grows: each append
// costs what the new line costs, never what the whole text costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "diagram/text_view/text_view.h"
#include "diagram/text_view/text_view_window.h"
#include "platform/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> LogLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        lines.push_back("Table CUSTOMER_" + std::to_string(i) + "\tconsolidated into the dictionary\r\n");
    return lines;
}

// The plain buffer's time, the best of a few runs into one buffer kept between them: a
// single run of a few microseconds, or one that meets the allocator growing the heap, is
// mostly noise and would swing the ratio.
double PlainSeconds(const std::vector<std::string>& lines) {
    double best = 0;
    std::string plain;
    for (int run = 0; run < 5; ++run) {
        plain.clear();
        const auto t0 = Clock::now();
        for (const std::string& line : lines)
            plain += line;
        benchmark::DoNotOptimize(plain.data());
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void FollowAppend(benchmark::State& state) {
    static const bool registered = tq::RegisterTextViewClass();
    if (!registered) {
        state.SkipWithError("text view class not registered");
        return;
    }
    const std::vector<std::string> lines = LogLines(static_cast<int>(state.range(0)));
    double viewSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        HWND parent = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        HWND view = CreateWindow(tq::kTextViewClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0,
                                 0, 500, 300, parent, nullptr, nullptr, nullptr);
        const auto t0 = Clock::now();
        for (const std::string& line : lines)
            tq::AppendTextAndScroll(view, line.c_str(), true);
        const auto t1 = Clock::now();
        viewSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += PlainSeconds(lines);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        DestroyWindow(parent);
    }
    state.counters["ratio"] = plainSeconds > 0 ? viewSeconds / plainSeconds : 0;
    state.counters["ns_per_line"] = benchmark::Counter(
        viewSeconds * 1e9 / static_cast<double>(state.range(0)), benchmark::Counter::kAvgIterations);
    state.counters["plain_ns_per_line"] = benchmark::Counter(
        plainSeconds * 1e9 / static_cast<double>(state.range(0)), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FollowAppend)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
