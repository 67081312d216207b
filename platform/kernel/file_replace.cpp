#include "platform/kernel/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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
#include <random>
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

// Temporaries are a mark, the writer's process id, '-', six random characters and a suffix:
// a leftover of a killed writer is told from a live writer's by its maker.
struct Naming {
    std::string_view mark;
    std::string_view suffix;
};
constexpr Naming kReplacementNaming{".tq-", ""};
constexpr std::size_t kRandomChars = 6;

std::string TemporaryName(const Naming& naming = kReplacementNaming) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string name = std::string(naming.mark) + std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < kRandomChars; ++i)
        name += kChars[pick(random)];
    return name + std::string(naming.suffix);
}

// The process that made a temporary of this name, or 0 when the name is not one of ours.
pid_t MakerOf(std::string_view name, const Naming& naming) {
    if (naming.mark.empty() || !name.starts_with(naming.mark) || !name.ends_with(naming.suffix))
        return 0;
    name.remove_prefix(naming.mark.size());
    name.remove_suffix(naming.suffix.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 10 || name.size() != dash + 1 + kRandomChars)
        return 0;
    long long pid = 0;
    for (const char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Whether the process is certainly gone; this process, or one of another user, counts as alive.
bool ProcessGone(pid_t pid) {
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporaries that killed writers left in the folder: ours by name and owner,
// their maker gone and no writer holding them (a process of another pid namespace sharing
// the folder still holds its lock).
void RemoveLeftovers(const std::string& folder, const Naming& naming = kReplacementNaming) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t maker = MakerOf(entry->d_name, naming);
        if (maker == 0 || !ProcessGone(maker))
            continue;
        const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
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

std::atomic<bool> g_namedOnly{false};

// A file without a name in the folder; -1 with EOPNOTSUPP where the file system (or a kernel
// that predates them) refuses unnamed files.
int OpenUnnamed(const std::string& folder, mode_t mode, int flags) {
    if (g_namedOnly.load(std::memory_order_relaxed)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC | flags, mode);
    if (fd < 0 && (errno == EISDIR || errno == EINVAL))
        errno = EOPNOTSUPP;
    return fd;
}

// Opens the temporary: a file without a name in the folder where the file system makes one
// (nothing of it is left when the writer is killed), else a named one, created exclusively.
// `named` receives the name, empty for an unnamed file.
int OpenTemporary(const std::string& folder, mode_t mode, std::string& named) {
    named.clear();
    // Linked into place later through /proc/self/fd.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = OpenUnnamed(folder, mode, 0);
        if (fd >= 0 || errno != EOPNOTSUPP)
            return fd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/" + TemporaryName();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            named = path;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the unnamed file of `fd` the name `to`; fails with EEXIST when the name is taken.
int LinkUnnamed(int fd, const std::string& to) {
    return ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
}

// A name for the unnamed file of `fd` in the folder, for the moment before it takes the
// target's place; empty (errno set) when none can be given.
std::string NameUnnamed(int fd, const std::string& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + "/" + TemporaryName();
        if (LinkUnnamed(fd, path) == 0)
            return path;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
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
      setMode_(other.setMode_),
      named_(other.named_),
      failed_(other.failed_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Abandon();
        fd_ = std::exchange(other.fd_, -1);
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        options_ = other.options_;
        mode_ = other.mode_;
        setMode_ = other.setMode_;
        named_ = other.named_;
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
    // A new file is created with its mode, which the umask trims as for any file the user
    // makes; one given its mode at the end is private until then.
    mode_t createMode = 0600;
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
        setMode_ = true;
    } else {
        mode_ = options.newFileMode;
        setMode_ = options.forceMode;
        if (!setMode_)
            createMode = options.newFileMode;
    }
    const std::string folder = FolderOf(target_);
    RemoveLeftovers(folder);
    std::string named;
    const int fd = CutOffAt(ReplaceStep::kCreate) ? -1 : OpenTemporary(folder, createMode, named);
    if (fd < 0) {
        const int error = errno;
        SetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
        return false;
    }
    // Held until the end, so that no other process takes the temporary for a leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    named_ = !named.empty();
    temp_ = named_ ? named : DescriptorPath(fd);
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
    else if (setMode_ && ::fchmod(fd_, mode_) != 0)
        error = errno;
    else if (CutOffAt(ReplaceStep::kSync) || ::fsync(fd_) != 0)
        error = errno;
    else if (CutOffAt(ReplaceStep::kRename) || !PutInPlace())
        error = errno;
    if (error != 0) {
        Abandon();
        SetLastError(error == EEXIST && options_.refuseExisting ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
        return false;
    }
    // The new name is only durable once the folder is on disk too.
    SyncFolder(FolderOf(target_));
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    named_ = false;
    return true;
}

bool FileReplacement::PutInPlace() {
    if (!named_) {
        // Where the target is free the file takes its name at once, without a name of its own
        // on the way; no-replace needs nothing more.
        if (LinkUnnamed(fd_, target_) == 0)
            return true;
        if (errno != EEXIST || options_.refuseExisting)
            return false;
        // A rename alone replaces a file in one step, and it needs a name to rename: the file
        // has one only for that moment.
        const std::string named = NameUnnamed(fd_, FolderOf(target_));
        if (named.empty())
            return false;
        temp_ = named;
        named_ = true;
    }
    return (options_.refuseExisting ? RenameNoReplace(temp_, target_)
                                    : ::rename(temp_.c_str(), target_.c_str())) == 0;
}

void FileReplacement::Abandon() {
    if (fd_ < 0)
        return;
    if (named_)
        ::unlink(temp_.c_str());
    ::close(fd_);
    fd_ = -1;
    temp_.clear();
    named_ = false;
}

int OpenScratchFile(const std::string& folder, std::string_view prefix) {
    // Never to be linked anywhere.
    int fd = OpenUnnamed(folder, 0600, O_EXCL);
    if (fd >= 0 || errno != EOPNOTSUPP)
        return fd;
    constexpr std::string_view kSuffix = ".tmp";
    std::string name = folder;
    if (name.empty() || name.back() != '/')
        name += '/';
    name += std::string(prefix) + "XXXXXX" + std::string(kSuffix);
    // Exclusive creation: a name taken by anything, a link included, is never opened.
    fd = ::mkostemps(name.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

int CreateNamedScratchFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                           std::string& path) {
    path.clear();
    const Naming naming{prefix, suffix};
    RemoveLeftovers(folder, naming);
    const std::string start = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = start + TemporaryName(naming);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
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

void UseNamedTemporaries(bool named) {
    g_namedOnly.store(named, std::memory_order_relaxed);
}

}  // namespace tq::test_hooks
