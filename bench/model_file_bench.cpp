// Reading and writing whole model files against the disk's own pace: generated model files
// of about 1, 10 and 100 MB (or the sizes given as arguments, in MB), physical and conceptual,
// each twice: documented as some users document their models (a description of a few hundred
// characters on every object, notes, rules), and with the short values most users' files hold
// (names and codes of a few characters, most other texts empty), so every size has the same
// shape. Each is read as a model reader reads it, every row kept in memory, and written out
// again from those rows. Each reading is measured against a plain loop that reads the same
// file's lines and keeps their bytes, as the reading keeps its rows, run just before it from
// the same page cache, and a writing against a plain copy of the file's bytes; the
// peak memory of the reading is set against the file's size (the program's own code is mapped
// in before, as it is in a program that opens a model). The figures are medians of several
// such pairs. The goals: a first reading within 3x its line loop, its peak within 2x the file.
//
// Beside the first reading of a fresh process, the benchmark gives the reading again in a
// process whose memory is already there (the reader's own work), and the floor of touching as
// much fresh memory as the reading keeps: where fresh pages are dear (virtual machines), that
// floor is most of a first reading, and of the plain loop too.
//
//   bench_model_file_bench [MB ...]
//   bench_model_file_bench --profile MB    only the reading, in this process, for a profiler
//   bench_model_file_bench --generate MB FILE [cdm] [short]   writes a generated physical (or
//                                conceptual) model file there, documented (or of short values)
//   bench_model_file_bench --read FILE [N]   only the reading of that file (N times), for a profiler
//
// Every measurement runs in a child process of its own, so that the peak memory of one does
// not hide the next. With TQ_BENCH_ONCE the default is one pair at 1 MB, without the pauses.
// A model that cannot be generated, read or written byte for byte ends the program with 1.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/once.h"
#include "foundation/files/file_io.h"
#include "tests/support/model_file_samples.h"

namespace {

using Clock = std::chrono::steady_clock;
using tq::bench::Median;

constexpr double kReadGoal = 3;  // a first reading against the line loop run beside it
constexpr double kPeakGoal = 2;  // its peak memory against the file's size

std::string gFolder;

FileStream* Open(const std::string& path, int mode) {
    char buffer[tq::kPathChars];
    std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
    return OpenFileStream(nullptr, buffer, mode);
}

long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<long>(in.tellg());
}

// The resident memory of this process, in kB: now, and at its peak since ResetPeak.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Maps in the pages of the program and its libraries that are not yet mapped: a forked child
// finds its code unmapped, and the pages it faults back in are the program's, not what its
// work keeps. A program opening a model has its code in memory already.
void MapProgramIn() {
    std::ifstream in("/proc/self/maps");
    std::string line;
    while (std::getline(in, line)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &pathAt) < 3 ||
            perms[0] != 'r' || pathAt <= 0 || line[static_cast<std::size_t>(pathAt)] != '/')
            continue;
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_READ);
    }
}

struct Result {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system: what the work cost, whatever else the machine ran
    long peakKb = 0;        // above what the process held before
    int ok = 0;             // what the work answered
};

// Runs `prepare` untimed, then `work` timed, in a child process; the child reports its time
// and peak through a pipe.
template <typename Prepare, typename Work>
Result InChild(Prepare prepare, Work work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Result r;
        if (prepare()) {
            MapProgramIn();
            ResetPeak();
            const long before = StatusKb("VmRSS:");
            const auto start = Clock::now();
            const double cpuStart = tq::bench::ProcessorSeconds();
            r.ok = work();
            r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            r.cpuSeconds = tq::bench::ProcessorSeconds() - cpuStart;
            r.peakKb = StatusKb("VmHWM:") - before;
        }
        ssize_t written = ::write(fds[1], &r, sizeof r);
        ::_exit(written == sizeof r ? 0 : 1);
    }
    ::close(fds[1]);
    Result r;
    if (::read(fds[0], &r, sizeof r) != sizeof r)
        r = {};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return r;
}

template <typename Work>
Result InChild(Work work) {
    return InChild([] { return 1; }, work);
}

// What the plain loop keeps, until the process ends, as a reading keeps its model.
char* gKeptLines = nullptr;
std::size_t gKeptBytes = 0;

void DropKeptLines() {
    if (gKeptLines)
        ::munmap(gKeptLines, gKeptBytes);
    gKeptLines = nullptr;
}

// The plain loop: every line of the file read and kept, its bytes one after another in fresh
// memory of the file's size taken in the cheapest form the system gives (as TouchMemory takes
// it). A reading keeps every row, so it fills at least that much fresh memory, which on a
// virtual machine costs more than reading the lines: a loop that kept nothing set the reading
// against a floor without that cost.
int ReadLines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    const long size = FileSize(path);
    if (!f || size <= 0) {
        if (f)
            std::fclose(f);
        return 0;
    }
    DropKeptLines();
    gKeptBytes = static_cast<std::size_t>(size);
    void* area = ::mmap(nullptr, gKeptBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        std::fclose(f);
        return 0;
    }
    ::madvise(area, gKeptBytes, MADV_HUGEPAGE);
    gKeptLines = static_cast<char*>(area);
    char* line = nullptr;
    size_t capacity = 0;
    std::size_t kept = 0;
    ssize_t n = 0;
    while ((n = ::getline(&line, &capacity, f)) > 0 && kept + static_cast<std::size_t>(n) <= gKeptBytes) {
        std::memcpy(gKeptLines + kept, line, static_cast<std::size_t>(n));
        kept += static_cast<std::size_t>(n);
    }
    std::free(line);
    std::fclose(f);
    return kept == gKeptBytes;
}

int CopyBytes(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!in || !out)
        return 0;
    std::vector<char> buffer(1 << 16);
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        std::fwrite(buffer.data(), 1, n, out);
    std::fclose(in);
    std::fflush(out);
    ::fsync(fileno(out));
    return std::fclose(out) == 0;
}

int ReadModelInto(const std::string& path, tq::samples::ReadModel& model) {
    FileStream* in = Open(path, kFileRead);
    if (!in)
        return 0;
    int ok = tq::samples::ReadModelFile(in, model);
    CloseFileStream(in);
    return ok;
}

// A read model and the memory it let go.
int ReadAndFreeModel(const std::string& path) {
    tq::samples::ReadModel model;
    return ReadModelInto(path, model);
}

// The reading alone: the model is kept, as a reader keeps it, until the child process ends.
int ReadModel(const std::string& path) {
    auto* model = new tq::samples::ReadModel;
    return ReadModelInto(path, *model);
}

// The model, read beforehand by the child, written out; the reading is not timed.
tq::samples::ReadModel* gReadModel = nullptr;

int WriteModel(const std::string& copy) {
    FileStream* out = Open(copy, kFileCreate);
    int ok = out && tq::samples::WriteReadModel(out, *gReadModel);
    return out && CloseFileStream(out) && ok;
}

// What the memory of a read model costs before anything is read into it: as many fresh bytes
// as the reading's peak, in the cheapest form the system gives (large pages, each page touched
// once).
int TouchMemory(long kilobytes) {
    const std::size_t bytes = static_cast<std::size_t>(std::max(kilobytes, 1L)) * 1000;
    void* area = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return 0;
    ::madvise(area, bytes, MADV_HUGEPAGE);
    for (std::size_t i = 0; i < bytes; i += 4096)
        static_cast<volatile char*>(area)[i] = 1;
    ::munmap(area, bytes);
    return 1;
}

// Long enough for freed memory to be handed back (a virtual machine reports free pages to its
// host after about two seconds).
void Settle() {
    if (!tq::bench::Once())
        ::usleep(3000000);
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(x), {}) ==
           std::string(std::istreambuf_iterator<char>(y), {});
}

using tq::samples::Content;

int Generate(const std::string& path, bool physical, int objects, Content content) {
    FileStream* out = Open(path, kFileCreate);
    return out && tq::samples::WriteModelFile(out, physical, objects, 0, content) && CloseFileStream(out);
}

// As many objects as make a file of about that size: what a sample's objects take, scaled.
int ObjectsFor(int megabytes, bool physical, Content content) {
    const std::string path = gFolder + "/sample";
    constexpr int kSample = 2000;
    const long bytes = Generate(path, physical, kSample, content) ? FileSize(path) : 0;
    std::remove(path.c_str());
    return bytes > 0 ? static_cast<int>(megabytes * 1e6 * kSample / static_cast<double>(bytes)) : 0;
}

bool Measure(int megabytes, bool physical, Content content) {
    const std::string path = gFolder + (physical ? "/model.pdm" : "/model.cdm");
    const std::string copy = gFolder + "/copy";
    // Generated in children of their own: a reading forked from a process that made a model
    // would inherit its memory and pay to copy the pages it writes again, which no program
    // opening a model pays.
    const int objects = InChild([&] { return ObjectsFor(megabytes, physical, content); }).ok;
    if (!objects || !InChild([&] { return Generate(path, physical, objects, content); }).ok) {
        std::printf("%4d MB: the model file could not be generated\n", megabytes);
        return false;
    }
    const long size = FileSize(path);
    const int runs = tq::bench::Once() ? 1 : megabytes >= 100 ? 3 : 5;
    // Both loops then find the file in the page cache, as a user's file just saved would be.
    ReadLines(path);
    DropKeptLines();
    std::vector<double> lines, lineCpu, read, readCpu, readRatio, cpuRatio, warm, warmRatio, touched, copied,
        written, writeRatio;
    long peakKb = 0;
    bool ok = true;
    for (int i = 0; ok && i < runs; ++i) {
        // The reading and the floor each start once the memory that earlier children let go is
        // back with the system, as it is when a user opens a model: where a virtual machine
        // hands freed pages back to its host, memory just freed is far cheaper than fresh.
        const Result l = InChild([&] { return ReadLines(path); });
        Settle();
        const Result r = InChild([&] { return ReadModel(path); });
        const Result l2 = InChild([&] { return ReadLines(path); });
        Settle();
        const Result t = InChild([&] { return TouchMemory(r.peakKb); });
        const Result w = InChild([&] { return ReadAndFreeModel(path); }, [&] { return ReadModel(path); });
        const Result c = InChild([&] { return CopyBytes(path, copy); });
        tq::samples::ReadModel model;
        gReadModel = &model;
        const Result x =
            InChild([&] { return ReadModelInto(path, model); }, [&] { return WriteModel(copy); });
        ok = l.ok && r.ok && l2.ok && w.ok && t.ok && c.ok && x.ok && SameBytes(path, copy);
        // Each reading against the line loop run next to it.
        const double floor = std::min(l.seconds, l2.seconds);
        lines.push_back(floor);
        read.push_back(r.seconds);
        readRatio.push_back(r.seconds / floor);
        cpuRatio.push_back(r.cpuSeconds / std::max(std::min(l.cpuSeconds, l2.cpuSeconds), 1e-3));
        warm.push_back(w.seconds);
        warmRatio.push_back(w.seconds / floor);
        touched.push_back(t.seconds);
        copied.push_back(c.seconds);
        written.push_back(x.seconds);
        writeRatio.push_back(x.seconds / c.seconds);
        peakKb = std::max(peakKb, r.peakKb);
    }
    std::printf(
        "%s %-9s %6.1f MB %7d objects | lines %7.3f s | read %7.3f s = %5.2fx lines (cpu %5.2fx) | again in "
        "a "
        "warm "
        "process %7.3f s = %5.2fx | as much fresh memory alone %7.3f s = %5.2fx | peak %7.1f MB = %4.2fx "
        "file | copy "
        "%7.3f s | write %7.3f s = %5.2fx copy | %s | goals: peak at most %.0fx the file, read within %.0fx "
        "the lines: %s\n",
        physical ? "PDM" : "CDM", content == Content::kShort ? "short" : "described", size / 1e6, objects,
        Median(lines), Median(read), Median(readRatio), Median(cpuRatio), Median(warm), Median(warmRatio),
        Median(touched), Median(touched) / Median(lines), peakKb / 1e3,
        peakKb * 1e3 / static_cast<double>(size), Median(copied), Median(written), Median(writeRatio),
        ok ? "written byte for byte" : "FAILED", kPeakGoal, kReadGoal,
        peakKb * 1e3 <= kPeakGoal * static_cast<double>(size) && Median(readRatio) <= kReadGoal
            ? "within"
            : "OUTSIDE THE GOALS");
    std::fflush(stdout);
    std::remove(path.c_str());
    std::remove(copy.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/tqbench.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    gFolder = folder;
    if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "--generate") == 0) {
        auto given = [&](const char* word) {
            return (argc > 4 && !std::strcmp(argv[4], word)) || (argc > 5 && !std::strcmp(argv[5], word));
        };
        const bool physical = !given("cdm");
        const Content content = given("short") ? Content::kShort : Content::kDocumented;
        const int objects = ObjectsFor(std::atoi(argv[2]), physical, content);
        ::rmdir(folder);
        return objects && Generate(argv[3], physical, objects, content) ? 0 : 1;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--read") == 0) {
        // Reads after the first find their memory already there: they show the reading alone.
        ::rmdir(folder);
        int ok = 1;
        for (int i = 0; ok && i < (argc == 4 ? std::atoi(argv[3]) : 1); ++i) {
            auto start = Clock::now();
            ok = ReadAndFreeModel(argv[2]);
            std::printf("read in %.3f s\n", std::chrono::duration<double>(Clock::now() - start).count());
        }
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--profile") == 0) {
        const std::string path = gFolder + "/model.pdm";
        const int objects = ObjectsFor(std::atoi(argv[2]), true, Content::kDocumented);
        const bool made = objects && Generate(path, true, objects, Content::kDocumented);
        auto start = Clock::now();
        const int ok = made && ReadModel(path);
        std::printf("read in %.3f s\n", std::chrono::duration<double>(Clock::now() - start).count());
        std::remove(path.c_str());
        ::rmdir(folder);
        return ok ? 0 : 1;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty() && tq::bench::Once())
        sizes = {1};
    if (sizes.empty())
        sizes = {1, 10, 100};
    bool ok = true;
    for (int megabytes : sizes) {
        for (Content content : {Content::kDocumented, Content::kShort}) {
            for (bool physical : {true, false}) {
                if (megabytes > 0)
                    ok = Measure(megabytes, physical, content) && ok;
            }
        }
    }
    ::rmdir(folder);
    return ok ? 0 : 1;
}
