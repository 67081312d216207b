// Appending lines at the end of a multi-line edit, as the Messages window does: each
// append must cost what the new text costs, not what the whole text costs.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/user/controls/edit.h"
#include "platform/user/controls/standard_controls.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"

namespace {

void AppendLines(benchmark::State& state) {
    tq::RegisterStandardControls();
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        HWND edit =
            CreateWindow("Edit", "", WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0,
                         0, 500, 300, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < lines; ++i) {
            const std::string line =
                "Table CUSTOMER_" + std::to_string(i) + " consolidated into the dictionary\r\n";
            const auto end = static_cast<WPARAM>(GetWindowTextLength(edit));
            SendMessage(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
            SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
        }
        benchmark::DoNotOptimize(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
        DestroyWindow(edit);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(AppendLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
