// Writing a run's lines to the Messages window: 10,000 appends to a fresh log, and appends
// to a log that is full and must give up its oldest lines.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/messages/messages_window.h"

namespace {

void AppendToMessages(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ClearMessagesWindow();
        for (int i = 0; i < lines; ++i) {
            const std::string line =
                "Table CUSTOMER_" + std::to_string(i) + " consolidated into the dictionary";
            AppendToMessagesWindow(nullptr, line.c_str());
        }
        CloseMessagesWindow(false);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(AppendToMessages)->Arg(10000)->Unit(benchmark::kMillisecond);

void AppendToAFullLog(benchmark::State& state) {
    tq::SetMessagesCapacity(64 * 1024);
    for (auto _ : state) {
        ClearMessagesWindow();
        for (int i = 0; i < 10000; ++i) {
            const std::string line = "SQL warning " + std::to_string(i) + ": string data, right truncated";
            AppendToMessagesWindow(nullptr, line.c_str());
        }
        CloseMessagesWindow(false);
    }
    tq::SetMessagesCapacity(4u * 1024u * 1024u);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(AppendToAFullLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
