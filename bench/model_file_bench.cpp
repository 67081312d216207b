// Reading and writing whole model files against the disk's own pace: generated model files
// of about 1, 10 and 100 MB (or the sizes given as arguments, in MB) are read as a model
// reader reads them, every row kept in memory, and written out again from those rows. Each
// is measured against a plain loop that reads the same file's lines, and a plain copy of
// its bytes, in the same run; the peak memory of the reading is set against the file's size.
//
//   bench_model_file_bench [MB ...]
//   bench_model_file_bench --profile MB    only the reading, in this process, for a profiler
//   bench_model_file_bench --generate MB FILE   writes a generated model file there
//   bench_model_file_bench --read FILE [N]   only the reading of that file (N times), for a profiler
//
// Every measurement runs in a child process of its own, so that the peak memory of one does
// not hide the next.
#include <sys/resource.h>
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

#include "foundation/file_io.h"
#include "tests/support/model_file_samples.h"

namespace {

using Clock = std::chrono::steady_clock;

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

struct Result {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system: what the work cost, whatever else the machine ran
    long peakKb = 0;        // above what the process held before
    int ok = 0;
};

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `work` in a child process; the child reports its time and peak through a pipe.
template <typename Work>
Result InChild(Work work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ResetPeak();
        const long before = StatusKb("VmRSS:");
        auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        Result r;
        r.ok = work();
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.cpuSeconds = CpuSeconds() - cpuStart;
        r.peakKb = StatusKb("VmHWM:") - before;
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

// The best of a few runs: the disk cache and the machine's other work only slow runs down.
template <typename Work>
Result Best(Work work, int runs) {
    Result best;
    for (int i = 0; i < runs; ++i) {
        Result r = InChild(work);
        if (!r.ok)
            return r;
        if (i == 0 || r.seconds < best.seconds)
            best.seconds = r.seconds;
        if (i == 0 || r.cpuSeconds < best.cpuSeconds)
            best.cpuSeconds = r.cpuSeconds;
        if (r.peakKb > best.peakKb)
            best.peakKb = r.peakKb;
        best.ok = 1;
    }
    return best;
}

// The plain loop: every line of the file read into a buffer, nothing else.
int ReadLines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    char* line = nullptr;
    size_t capacity = 0;
    long lines = 0;
    while (::getline(&line, &capacity, f) > 0)
        ++lines;
    std::free(line);
    std::fclose(f);
    return lines > 0;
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

int ReadModel(const std::string& path) {
    tq::samples::ReadModel model;
    return ReadModelInto(path, model);
}

int ReadAndWriteModel(const std::string& path, const std::string& copy, double* writeSeconds) {
    tq::samples::ReadModel model;
    if (!ReadModelInto(path, model))
        return 0;
    auto start = Clock::now();
    FileStream* out = Open(copy, kFileCreate);
    int ok = out && tq::samples::WriteReadModel(out, model);
    ok = out && CloseFileStream(out) && ok;
    *writeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
}

// What the memory of a read model costs before anything is read into it: the same amount,
// in pieces of a row's or a text's size, asked for and touched once. Where fresh pages are
// dear (virtual machines), this floor is most of the reading.
int TouchMemory(long kilobytes) {
    std::vector<void*> pieces;
    const long bytes = kilobytes * 1000;
    for (long done = 0; done < bytes; done += 384) {
        void* p = std::calloc(384, 1);
        if (!p)
            return 0;
        static_cast<char*>(p)[0] = 1;
        pieces.push_back(p);
    }
    for (void* p : pieces)
        std::free(p);
    return 1;
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(x), {}) ==
           std::string(std::istreambuf_iterator<char>(y), {});
}

// About 1 kB of file per object.
void Measure(int megabytes) {
    const std::string path = gFolder + "/model.pdm";
    const std::string copy = gFolder + "/copy.pdm";
    FileStream* out = Open(path, kFileCreate);
    const int objects = megabytes * 1000;
    if (!out || !tq::samples::WriteModelFile(out, true, objects) || !CloseFileStream(out)) {
        std::printf("%4d MB: the model file could not be generated\n", megabytes);
        return;
    }
    const long size = FileSize(path);
    const int runs = megabytes >= 100 ? 1 : 3;
    Result lines = Best([&] { return ReadLines(path); }, runs);
    Result read = Best([&] { return ReadModel(path); }, runs);
    Result copied = Best([&] { return CopyBytes(path, copy); }, runs);
    Result touched = Best([&] { return TouchMemory(read.peakKb); }, runs);
    // Writing is timed inside the child, after the reading that gives it its rows.
    double best_write = 0;
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            double seconds = -1;
            if (!ReadAndWriteModel(path, copy, &seconds))
                seconds = -1;
            ssize_t n = ::write(fds[1], &seconds, sizeof seconds);
            ::_exit(n == sizeof seconds ? 0 : 1);
        }
        ::close(fds[1]);
        double seconds = -1;
        if (::read(fds[0], &seconds, sizeof seconds) != sizeof seconds)
            seconds = -1;
        ::close(fds[0]);
        ::waitpid(pid, nullptr, 0);
        if (seconds > 0 && (best_write == 0 || seconds < best_write))
            best_write = seconds;
    }
    const bool same = SameBytes(path, copy);
    std::printf(
        "%6.1f MB %7d objects | lines %7.3f s | read %7.3f s = %5.2fx lines (cpu %5.2fx), %5.2fx above the "
        "floor of touching its memory (%.3f s) | peak %7.1f MB = %4.2fx file | copy %7.3f s | write %7.3f s "
        "= "
        "%5.2fx copy | %s\n",
        size / 1e6, objects, lines.seconds, read.seconds, read.seconds / lines.seconds,
        read.cpuSeconds / std::max(lines.cpuSeconds, 1e-3), (read.seconds - touched.seconds) / lines.seconds,
        touched.seconds, read.peakKb / 1e3, read.peakKb * 1e3 / static_cast<double>(size), copied.seconds,
        best_write, best_write / copied.seconds, read.ok && same ? "written byte for byte" : "FAILED");
    std::remove(path.c_str());
    std::remove(copy.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/tqbench.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    gFolder = folder;
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        ::rmdir(folder);
        FileStream* out = Open(argv[3], kFileCreate);
        return out && tq::samples::WriteModelFile(out, true, std::atoi(argv[2]) * 1000) &&
                       CloseFileStream(out)
                   ? 0
                   : 1;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--read") == 0) {
        // Reads after the first find their memory already there: they show the reading alone.
        ::rmdir(folder);
        int ok = 1;
        for (int i = 0; ok && i < (argc == 4 ? std::atoi(argv[3]) : 1); ++i) {
            auto start = Clock::now();
            ok = ReadModel(argv[2]);
            std::printf("read in %.3f s\n", std::chrono::duration<double>(Clock::now() - start).count());
        }
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--profile") == 0) {
        const std::string path = gFolder + "/model.pdm";
        FileStream* out = Open(path, kFileCreate);
        const bool made =
            out && tq::samples::WriteModelFile(out, true, std::atoi(argv[2]) * 1000) && CloseFileStream(out);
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
    if (sizes.empty())
        sizes = {1, 10, 100};
    for (int megabytes : sizes) {
        if (megabytes > 0)
            Measure(megabytes);
    }
    ::rmdir(folder);
    return 0;
}
