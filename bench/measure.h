// What the benchmarks measure with beside the wall clock: this process's processor time, and
// medians of repeated samples. On a machine that runs other work, one sample holds nothing: a
// sample slowed by the others moves a median less than it moves a mean or a last one.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace tq::bench {

// User and system time of this process, in seconds: what the work cost, whatever else the
// machine ran. A server's own work (PostgreSQL's) is not in it.
inline double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A figure of this process's memory from /proc/self/status, in bytes: "VmRSS:" what it holds
// now, "VmHWM:" the most it held since it started or since ResetPeakMemory. 0 where unknown.
inline long MemoryFigure(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return 0;
    }
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, n) == 0) {
            std::sscanf(line + n, "%ld", &kb);
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}

// Starts a new peak at what the process holds now, so that the peak of one run of several in
// a process can be read: PeakMemoryBytes() after it, less ResidentBytes() before it. Memory
// the process freed goes back to the system first, or a run would fill it unseen.
inline void ResetPeakMemory() {
    ::malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
inline long ResidentBytes() {
    return MemoryFigure("VmRSS:");
}
inline long PeakMemoryBytes() {
    return MemoryFigure("VmHWM:");
}

inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of one figure of each sample: pick(sample).
template <typename Sample, typename Pick>
double MedianOf(const std::vector<Sample>& samples, Pick pick) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const Sample& sample : samples) {
        values.push_back(static_cast<double>(pick(sample)));
    }
    return Median(std::move(values));
}

// The command line for benchmark::Initialize with the repetitions of every case run in a
// random order among the other cases' (unless the command line says otherwise): other work
// that comes and goes on the machine then falls on every size alike, not on the one measured
// while it lasted. The last element is a null, as in argv.
inline std::vector<char*> InterleavedArguments(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(std::next(args.begin(), argc > 0 ? 1 : 0), interleave);
    args.push_back(nullptr);
    return args;
}

}  // namespace tq::bench
