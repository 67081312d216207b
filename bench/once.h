// TQ_BENCH_ONCE, set where the test suite runs each benchmark at its smallest size, asks for
// one pass: the run proves that the benchmark works and measures nothing.
#pragma once

#include <cstdlib>
#include <cstring>

namespace tq::bench {

inline bool Once() {
    const char* value = std::getenv("TQ_BENCH_ONCE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// `times` for a measurement, 1 for a run that only proves the benchmark works.
inline int Times(int times) {
    return Once() ? 1 : times;
}

}  // namespace tq::bench
