// The processor time of the PostgreSQL server process that serves the dictionary connection,
// for ratios of client and server time together: a statement the server runs badly (a join
// over every row of a model, a sort that spills) costs the server, not this process, and would
// not show in this process's time alone. Read from /proc, so only for a server on this machine
// run by this user (as tools/test-services.sh starts it); 0 where it cannot be read, and for
// SQLite, whose work is this process's own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_data_sources.h"
#include "dictionary_db/cursor.h"

namespace tq::bench {

// The server process of the current dictionary connection, 0 when there is none to read.
inline long ServerProcess(Backend backend) {
    if (backend != Backend::PostgreSQL) {
        return 0;
    }
    std::int32_t pid = 0;
    DbCursor c = AllocateCursor(nullptr);
    const bool ok = c != 0 && ExecuteSqlTextOnCursor(nullptr, c, "SELECT pg_backend_pid()") &&
                    BindColumnLong(c, 1, &pid) && FetchCursor(nullptr, c);
    if (c != 0) {
        FreeCursor(c);
    }
    return ok ? pid : 0;
}

// User and system time of the process, in seconds; 0 when it cannot be read.
inline double ProcessSeconds(long pid) {
    if (pid <= 0) {
        return 0;
    }
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) {
        return 0;
    }
    char line[1024] = "";
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The fields after the command's name, which ends at the last ')': utime and stime are the
    // 12th and 13th of them.
    const std::string text = read ? line : "";
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) {
        return 0;
    }
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(text.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2) {
        return 0;
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace tq::bench
