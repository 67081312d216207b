#include "platform/kernel/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/kernel/file.h"
#include "platform/kernel/system.h"

namespace {

using tq::test_hooks::ReplaceStep;

std::atomic<ReplaceStep> g_failAt{ReplaceStep::kNone};

// True when the fault hook cuts the replacement off at this step.
bool CutOffAt(ReplaceStep step) {
    if (g_failAt.load(std::memory_order_relaxed) != step)
        return false;
    errno = EIO;
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".tq-" and a hash of the target's name: short whatever the name's length, and the same
// for every temporary of one file, so its leftovers can be recognised.
std::string TemporaryPrefix(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, ".tq-%08x-", hash);
    return prefix;
}
constexpr std::size_t kRandomChars = 6;  // mkstemp's "XXXXXX"

// When this process started, in seconds since the epoch (boot time plus the start tick);
// the moment it was first asked when the kernel does not say.
std::time_t ProcessStart() {
    static const std::time_t start = [] {
        const std::time_t now = std::time(nullptr);
        std::ifstream self("/proc/self/stat");
        std::string line;
        if (!std::getline(self, line))
            return now;
        // The command name may hold blanks and parentheses: fields are counted after its ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            return now;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long ticks = 0;
        for (int i = 3; i <= 22 && fields >> field; ++i)
            if (i == 22)
                ticks = std::strtoull(field.c_str(), nullptr, 10);
        std::ifstream stat("/proc/stat");
        long long boot = 0;
        for (std::string key; stat >> key;) {
            if (key == "btime") {
                stat >> boot;
                break;
            }
        }
        const long hz = ::sysconf(_SC_CLK_TCK);
        if (boot <= 0 || ticks == 0 || hz <= 0)
            return now;
        return static_cast<std::time_t>(boot +
                                        static_cast<long long>(ticks / static_cast<unsigned long long>(hz)));
    }();
    return start;
}

// Removes temporaries of this file that a killed write left behind: ours by name and
// owner, last written before this process started (with a margin for the start time's
// coarse clock), and not locked by a writer that is still alive.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    const std::time_t before = ProcessStart() - 2;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kRandomChars || !name.starts_with(prefix))
            continue;
        const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_mtime < before && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            // Still the file that was checked, not one put there since.
            if (::fstatat(dfd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
                now.st_ino == st.st_ino)
                ::unlinkat(dfd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames without replacing: fails with EEXIST when the target has appeared meanwhile.
int RenameNoReplace(const std::string& from, const std::string& to) {
    int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without no-replace renames: a hard link refuses an existing name.
        rc = ::link(from.c_str(), to.c_str());
        if (rc == 0)
            ::unlink(from.c_str());
    }
    return rc;
}

}  // namespace

namespace tq {

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      options_(other.options_),
      mode_(other.mode_),
      failed_(other.failed_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Abandon();
        fd_ = std::exchange(other.fd_, -1);
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        options_ = other.options_;
        mode_ = other.mode_;
        failed_ = other.failed_;
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    Abandon();
}

bool FileReplacement::Begin(const std::string& path, const ReplaceOptions& options) {
    Abandon();
    options_ = options;
    failed_ = false;
    target_ = path;
    struct stat st {};
    char resolved[PATH_MAX];
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved))
        target_ = resolved;  // the file the link leads to is replaced, the link stays
    if (::stat(target_.c_str(), &st) == 0) {
        if (options.refuseExisting) {
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
        // Only a file the user may write is replaced: never a folder, a device, or a
        // read-only file (the rename alone would get round its protection).
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR) || ::access(target_.c_str(), W_OK) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        mode_ = options.forceMode ? options.newFileMode : (st.st_mode & 07777);
    } else {
        mode_ = options.newFileMode;
    }
    const std::string folder = FolderOf(target_);
    const std::string prefix = TemporaryPrefix(NameOf(target_));
    RemoveLeftovers(folder, prefix);
    temp_ = folder + "/" + prefix + std::string(kRandomChars, 'X');
    const int fd = CutOffAt(ReplaceStep::kCreate) ? -1 : ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        temp_.clear();
        SetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
        return false;
    }
    // Held until the end, so that no other process takes the temporary for a leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    return true;
}

bool FileReplacement::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_)
        return false;
    if (CutOffAt(ReplaceStep::kWrite)) {
        failed_ = true;
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd_, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            failed_ = true;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool FileReplacement::Commit() {
    if (fd_ < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    int error = 0;
    if (failed_ || CutOffAt(ReplaceStep::kWrite))
        error = failed_ ? ENOSPC : errno;
    else if (::fchmod(fd_, mode_) != 0)
        error = errno;
    else if (CutOffAt(ReplaceStep::kSync) || ::fsync(fd_) != 0)
        error = errno;
    else if (CutOffAt(ReplaceStep::kRename) ||
             (options_.refuseExisting ? RenameNoReplace(temp_, target_)
                                      : ::rename(temp_.c_str(), target_.c_str())) != 0)
        error = errno;
    if (error != 0) {
        Abandon();
        SetLastError(error == EEXIST && options_.refuseExisting ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
        return false;
    }
    // The rename is only durable once the folder is on disk too.
    SyncFolder(FolderOf(target_));
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    return true;
}

void FileReplacement::Abandon() {
    if (fd_ < 0)
        return;
    ::unlink(temp_.c_str());
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
}

bool ReplaceFileContents(const std::string& path, std::string_view content, const ReplaceOptions& options) {
    FileReplacement replacement;
    if (!replacement.Begin(path, options))
        return false;
    if (!replacement.Write(content.data(), content.size())) {
        const int error = errno;
        replacement.Abandon();
        SetLastError(ErrorFromErrno(error));
        return false;
    }
    return replacement.Commit();
}

}  // namespace tq

namespace tq::test_hooks {

void FailFileReplacementAt(ReplaceStep step) {
    g_failAt.store(step, std::memory_order_relaxed);
}

}  // namespace tq::test_hooks
