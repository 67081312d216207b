// Speed of the text conversions at the display and database edges, and of the collation
// that sorted lists and record tables run on.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/kernel/text.h"

namespace {

// Repeats the sample and cuts it to exactly the size asked for. The text has one byte per
// character, so the cut cannot split one.
std::string MixedAnsi(size_t size) {
    const std::string piece = "CUSTOMER_NAME Soci\xE9t\xE9 G\xE9n\xE9rale \x80 100, na\xEFve caf\xE9; ";
    std::string out;
    while (out.size() < size) {
        out += piece;
    }
    out.resize(size);
    return out;
}

void AnsiToUtf8(benchmark::State& state) {
    const std::string text = MixedAnsi(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tq::AnsiToUtf8(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnsiToUtf8)->Arg(64)->Arg(1 << 20);

void Utf8ToAnsi(benchmark::State& state) {
    // Accented letters grow to two bytes in UTF-8, so the input is longer than the argument; the
    // rate below therefore counts text.size().
    const std::string text = tq::AnsiToUtf8(MixedAnsi(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tq::Utf8ToAnsi(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(Utf8ToAnsi)->Arg(64)->Arg(1 << 20);

void CompareNamesNoCase(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        // The multiplier scatters the numbers, 0, 919, 838 and so on, without repeats, and the
        // endings alternate between an accented capital form and a plain lower-case one.
        names.push_back("CUSTOMER_" + std::to_string(i * 7919 % 1000) + (i % 2 ? "_\xC9TAT" : "_etat"));
    }
    size_t i = 0;
    for (auto _ : state) {
        const std::string& a = names[i % names.size()];
        // Wraps round, so the last name is compared with the first.
        const std::string& b = names[(i + 1) % names.size()];
        benchmark::DoNotOptimize(lstrcmpi(a.c_str(), b.c_str()));
        ++i;
    }
}
BENCHMARK(CompareNamesNoCase);

}  // namespace

BENCHMARK_MAIN();
