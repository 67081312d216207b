/*
 * Answers Windows' system calls from POSIX sources: environment variables and the password
 * database for the settings folder, clock_gettime for the times, /proc/self/exe for the program's
 * path. Text goes into buffers the caller owns, and a short buffer is reported through the result.
 * The name and path functions also record the reason in a last-error value kept per thread, while
 * the folder functions report by the returned length alone.
 */
#include "platform/kernel/system.h"

#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

// Successful calls here do not clear it, so it means something only right after a call has
// reported failure.
thread_local DWORD g_lastError = 0;

// Windows' convention for a string into a caller's buffer: the length copied, or the size
// needed (NUL included) when it does not fit.
UINT CopyOut(std::string_view text, LPSTR buffer, UINT size) {
    // Text is never cut: when it does not fit, nothing is written. For "abc" a buffer of 4 gets
    // the text and the result 3; a buffer of 3 gets the result 4.
    if (buffer == nullptr || text.size() + 1 > size) {
        return static_cast<UINT>(text.size() + 1);
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return static_cast<UINT>(text.size());
}

// tm counts years from 1900 and months from 0: tm_year 99 and tm_mon 0 become 1999 and 1.
// Nanoseconds are cut, not rounded, so the milliseconds stay within 999.
void FillSystemTime(const struct tm& t, long nanoseconds, LPSYSTEMTIME out) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

}  // namespace

namespace tq {

// Worked out anew at each call, so a changed environment takes effect at once. The path is
// returned even when the folder could not be made.
std::string SettingsDir() {
    std::string dir;
    if (const char* home = std::getenv("TQ_HOME"); home != nullptr && *home != 0) {
        dir = home;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        dir = std::string(xdg) + "/tquorvane";
    } else {
        const char* userHome = std::getenv("HOME");
        if (userHome == nullptr || *userHome == 0) {
            const passwd* pw = getpwuid(geteuid());
            userHome = pw != nullptr ? pw->pw_dir : "/tmp";
        }
        dir = std::string(userHome) + "/.config/tquorvane";
    }
    // Trailing slashes go so that a caller can append "/name"; a lone "/" stays.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        // The error_code overload keeps a failed creation from throwing. The mode is set only when
        // stat found no folder; an existing one keeps its own.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        chmod(dir.c_str(), 0700);
    }
    return dir;
}

}  // namespace tq

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    return CopyOut(tq::SettingsDir(), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    return GetWindowsDirectory(buffer, size);
}

DWORD GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; the DWORD
    // difference of two ticks is still right across one wrap.
    return static_cast<DWORD>(ms);
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (time == nullptr) {
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t {};
    localtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, time);
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (time == nullptr) {
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t {};
    gmtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, time);
}

DWORD GetVersion() {
    // High word: the build number with the top bit clear, which marks the NT family.
    constexpr DWORD kBuild = 1381;
    return (kBuild << 16) | (0u << 8) | 4u;
}

DWORD GetLastError() {
    return g_lastError;
}

void SetLastError(DWORD error) {
    g_lastError = error;
}

BOOL GetComputerName(LPSTR buffer, LPDWORD size) {
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = {};
    // One byte is held back, so the zeroed array ends the name even if it was cut.
    if (gethostname(host, sizeof host - 1) != 0) {
        std::strcpy(host, "localhost");
    }
    std::string_view name(host);
    // "host.example.org" becomes "host"; without a dot the whole name stays.
    name = name.substr(0, name.find('.'));
    if (buffer == nullptr || name.size() + 1 > *size) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *size = CopyOut(name, buffer, *size);
    return TRUE;
}

BOOL GetUserName(LPSTR buffer, LPDWORD size) {
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    passwd pw{};
    passwd* found = nullptr;
    char scratch[4096];
    // A missing entry gives 0 with found null, hence both tests. The entry's strings lie in
    // scratch, so the name is copied out.
    if (getpwuid_r(geteuid(), &pw, scratch, sizeof scratch, &found) == 0 && found != nullptr) {
        name = found->pw_name;
    } else if (const char* user = std::getenv("USER"); user != nullptr) {
        name = user;
    }
    if (buffer == nullptr || name.size() + 1 > *size) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    CopyOut(name, buffer, *size);
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

DWORD GetModuleFileName(HMODULE /*module*/, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    char path[MAX_PATH];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        buffer[0] = 0;
        return 0;
    }
    // Windows truncates to the buffer and says so through the last error.
    const auto len = static_cast<DWORD>(n);
    // A path of 20 characters and a size of 10 give 9 characters, a NUL and the result 10.
    if (len + 1 > size) {
        std::memcpy(buffer, path, size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path, len);
    buffer[len] = 0;
    return len;
}

void Sleep(DWORD milliseconds) {
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in ts, so the next round sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
