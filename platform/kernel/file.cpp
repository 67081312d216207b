// Files, directories, searches and temporary files over Linux paths. Program paths are
// Windows-1252 and are turned into native names once, at the top of each call; file and
// search handles come from the one handle space, so a stale or foreign handle is refused.
// Open files are listed for the sharing checks, and copies are written beside their target
// and renamed into place, so a failed copy never leaves a half-written file.

#include "platform/kernel/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/file_replace.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif

namespace {

// State behind one file handle. It has no destructor that closes fd, so whoever takes it out of
// the table, or fails to put it in, must close the descriptor.
struct OpenFile {
    int fd = -1;
    // The GENERIC_ bits the caller asked for, not the mode the descriptor was opened with. The two
    // can differ: a truncating open is O_RDWR even when only reading was requested, and an open
    // with no access bits is O_RDONLY. The access checks use this field.
    DWORD access = 0;
    DWORD share = 0;
    // Device and inode together identify the file itself, so two openings under different
    // spellings or through links are still compared with each other in SharingAllows.
    dev_t device = 0;
    ino_t inode = 0;
    bool deleteOnClose = false;
    std::string path;  // native, for delete-on-close
};

// State behind one search handle. A wildcard search holds an open directory stream in dir; an
// exact-name search leaves it null. The stream is not closed by destruction, so every path that
// drops the state closes it by hand.
struct FindState {
    DIR* dir = nullptr;
    std::string folder;   // native, with a trailing '/'
    std::string pattern;  // native last name, wildcards in it
    bool single = false;  // an exact name: one answer, already given
};

// File and search handles come from the one handle space, so neither is ever taken for
// the other or for a window; the open files are also listed here for the sharing checks.
class OpenHandles {
public:
    // Registers the file and lists it under one lock, so a sharing check sees either both or
    // neither. On failure the record is freed but its descriptor stays open and no error is set
    // here: CreateFile does both.
    HANDLE AddFile(std::unique_ptr<OpenFile> file) {
        std::shared_ptr<OpenFile> shared(std::move(file));
        std::lock_guard lock(mutex_);
        std::uintptr_t h = kFiles.Add(shared);
        if (h == 0)
            return INVALID_HANDLE_VALUE;
        open_.push_back(shared.get());
        return reinterpret_cast<HANDLE>(h);
    }
    HANDLE AddFind(std::unique_ptr<FindState> find) {
        // Remembered before the move, because `find` is empty afterwards. When the table refuses
        // the entry, the stream must still be closed, and this is the last place that knows it.
        // Unlike AddFile, this sets the error itself.
        DIR* dir = find->dir;
        std::uintptr_t h = kFinds.Add(std::shared_ptr<FindState>(std::move(find)));
        if (h == 0) {
            if (dir)
                ::closedir(dir);
            SetLastError(ERROR_TOO_MANY_OPEN_FILES);
            return INVALID_HANDLE_VALUE;
        }
        return reinterpret_cast<HANDLE>(h);
    }
    // Hands out a plain pointer without ownership and without taking mutex_. It must not be kept
    // past the call that asked for it, since CloseHandle takes the record out of the table.
    OpenFile* File(HANDLE h) { return kFiles.Get(h); }
    FindState* Find(HANDLE h) { return kFinds.Get(h); }
    // Removes the handle and its listing in one locked step. The erase relies on each live file
    // handle being in open_, which AddFile ensures; were one missing, find would return end() and
    // erasing that is undefined.
    std::shared_ptr<OpenFile> TakeFile(HANDLE h) {
        std::lock_guard lock(mutex_);
        std::shared_ptr<OpenFile> file = kFiles.Remove(h);
        if (file)
            open_.erase(std::find(open_.begin(), open_.end(), file.get()));
        return file;
    }
    std::shared_ptr<FindState> TakeFind(HANDLE h) { return kFinds.Remove(h); }

    // Whether a new opening with this access and sharing may coexist with the open ones.
    bool SharingAllows(dev_t device, ino_t inode, DWORD access, DWORD share) {
        std::lock_guard lock(mutex_);
        for (const OpenFile* f : open_) {
            if (f->device != device || f->inode != inode)
                continue;
            if ((access & GENERIC_READ) && !(f->share & FILE_SHARE_READ))
                return false;
            if ((access & GENERIC_WRITE) && !(f->share & FILE_SHARE_WRITE))
                return false;
            if ((f->access & GENERIC_READ) && !(share & FILE_SHARE_READ))
                return false;
            if ((f->access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE))
                return false;
        }
        return true;
    }

private:
    // The tables are constants that only say which kind of handle they deal with, so they carry no
    // changing state of their own; what changes in this class is open_.
    static constexpr tq::kernel::HandleTable<OpenFile> kFiles{tq::kernel::HandleKind::File};
    static constexpr tq::kernel::HandleTable<FindState> kFinds{tq::kernel::HandleKind::FileSearch};
    // Guards open_. It is not held across the open in CreateFile, only within single calls of this
    // class.
    std::mutex mutex_;
    std::vector<OpenFile*> open_;
};

OpenHandles& Handles() {
    static OpenHandles table;
    return table;
}

void SetErrnoError(int error) {
    SetLastError(tq::ErrorFromErrno(error));
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

std::string Native(LPCSTR path) {
    // A null path becomes an empty one here. Callers that must tell null from empty test the
    // pointer before converting.
    return tq::AnsiPathToNative(path ? std::string_view(path) : std::string_view());
}

// Copies a result into a caller's buffer by the Windows convention: the length on
// success, the size needed (terminator included) when it does not fit.
DWORD AnswerText(const std::string& text, DWORD size, LPSTR buffer) {
    if (!buffer || text.size() + 1 > size)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// Works on the text alone: "a" gives ".", "/a" gives "/", and "/x/a" gives "/x". The first two
// cases keep the result usable as a folder, where plain cutting would leave it empty.
std::string ParentOf(const std::string& native) {
    auto slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
}

// Follows links, so a link to a folder counts as a folder. Any failure of stat, a missing name or
// a denied one, answers false.
bool IsDirectory(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means "file not found" when the folder exists and "path not found" otherwise.
void SetNotFoundError(const std::string& native) {
    SetLastError(IsDirectory(ParentOf(native)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

// errno must be passed in as it was right after the failing call, because SetNotFoundError makes a
// stat of its own that may change it.
void SetOpenError(int error, const std::string& native) {
    if (error == ENOENT)
        SetNotFoundError(native);
    else
        SetErrnoError(error);
}

FILETIME ToFileTime(const timespec& t) {
    // 100-nanosecond intervals since 1601-01-01.
    constexpr std::uint64_t kEpochDifference = 11644473600ULL;
    // Seconds are shifted to the 1601 epoch before scaling, so the Unix epoch itself gives
    // 11644473600 * 10000000 = 116444736000000000. Nanoseconds are divided by 100, which drops
    // what is finer than one interval. The 64-bit value is then split into low and high halves.
    std::uint64_t value = (static_cast<std::uint64_t>(t.tv_sec) + kEpochDifference) * 10000000ULL +
                          static_cast<std::uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Expects `st` from lstat, or links would never be seen as such. `native` is needed only to look
// through a link at its target. Example: a folder ".cfg" with mode 0755 gives DIRECTORY and
// HIDDEN; a file "a.txt" with mode 0644 collects no bits and so gives NORMAL, which stands alone.
DWORD AttributesOf(const std::string& native, std::string_view name, const struct stat& st) {
    DWORD attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (IsDirectory(native))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISDIR(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    // A link's own mode says nothing about whether its target can be written, so links are left
    // out. Only the owner's write bit counts, whoever is asking.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // The entries "." and ".." begin with a dot too but are not hidden: the length test rules out
    // the first and the comparison the second.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string LastName(const std::string& native) {
    auto slash = native.find_last_of('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// `folder` is empty or ends in '/', so joining is plain concatenation. lstat describes a link as
// the link, not its target. On a failed lstat `data` is untouched and errno still holds the
// reason, which FindFirstFile uses.
bool FillFindData(const std::string& folder, const std::string& name, LPWIN32_FIND_DATA data) {
    std::string full = folder + name;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0)
        return false;
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = AttributesOf(full, name, st);
    // Linux's st_ctim is the last change of the inode, not its creation, so this time moves when
    // permissions or links change.
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    auto size = static_cast<std::uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    std::string shown = tq::NativePathToAnsi(name);
    // The array must also hold the terminator, so a name exactly as long as the array is refused
    // rather than cut short: a shortened name would not open the file.
    if (shown.size() >= sizeof(data->cFileName))
        return false;
    std::memcpy(data->cFileName, shown.c_str(), shown.size() + 1);
    return true;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' any run, '?' one character, letters without regard to case; linear backtracking on
// the last star only.
bool GlobMatch(std::string_view pattern, std::string_view name) {
    // starP is the last star seen and starN the name position where its run currently ends. On a
    // mismatch the star swallows one more character and matching resumes after it. Pattern "*ab"
    // on "aab": 'a' matches, 'b' fails against the second 'a', the star takes the first 'a', and
    // then "ab" matches.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, each matching an
    // empty run.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// "*.*" finds everything, even names without a dot, which GlobMatch alone would refuse. In the
// same way "readme.*" on "readme" fails at first, then has its last two characters cut off and is
// tried as "readme".
bool PatternMatches(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*")
        return true;
    if (GlobMatch(pattern, name))
        return true;
    // As on Windows, "name.*" also finds "name" without any extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// Continues from where the stream stands, so successive calls give successive entries in whatever
// order the directory yields them. An entry whose data cannot be filled, for instance because it
// was deleted after being read, is skipped instead of ending the search.
bool NextMatch(FindState& state, LPWIN32_FIND_DATA data) {
    while (dirent* entry = ::readdir(state.dir)) {
        if (!PatternMatches(state.pattern, entry->d_name))
            continue;
        if (FillFindData(state.folder, entry->d_name, data))
            return true;
    }
    return false;
}

// Writes a copy of `from` beside `to` and puts it in place when complete, with the
// source's permissions; with `noReplace` an existing target makes it fail with
// ERROR_FILE_EXISTS.
bool CopyBesideAndRename(const std::string& from, const std::string& to, bool noReplace) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetOpenError(errno, from);
        return false;
    }
    struct stat st {};
    // Opening a folder with O_RDONLY succeeds on Linux, so a folder as source must be turned away
    // here and not by the open.
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The mode is taken from the source, set-id and sticky bits included (07777), and
    // refuseExisting carries the caller's wish down to the replacement.
    tq::ReplaceOptions options;
    options.newFileMode = st.st_mode & 07777;
    options.forceMode = true;
    options.refuseExisting = noReplace;
    tq::FileReplacement copy;
    if (!copy.Begin(to, options)) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    int error = 0;
    for (;;) {
        // A read may return fewer bytes than asked, so the loop goes on until 0, the end of the
        // file. A read interrupted by a signal is repeated; any other failure is kept in `error`
        // so that the clean-up below happens in one place.
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        if (!copy.Write(buffer.data(), static_cast<std::size_t>(got))) {
            error = errno ? errno : ENOSPC;
            break;
        }
    }
    ::close(in);
    // Nothing has been put in place yet at this point: abandoning gives up the new copy. The error
    // is set after Abandon, so that nothing done there can replace it.
    if (error != 0) {
        copy.Abandon();
        SetErrnoError(error);
        return false;
    }
    return copy.Commit();
}

}  // namespace

namespace tq {

// Text that is already valid UTF-8 passes unchanged, so native names can be handed in as well.
// Example: "caf" followed by the byte E9 is not valid UTF-8, so it is converted and ends in C3 A9.
std::string AnsiPathToNative(std::string_view path) {
    if (IsAscii(path) || tq::IsValidUtf8(path))
        return std::string(path);
    return AnsiToUtf8(path);
}

std::string NativePathToAnsi(std::string_view path) {
    if (IsAscii(path) || !tq::IsValidUtf8(path))
        return std::string(path);
    // The conversion is kept only if AnsiPathToNative leads back to the same bytes. It may not
    // even when 1252 has all the characters: the native bytes C3 83 C2 A9 become C3 A9, which is
    // itself valid UTF-8 and would be taken as another name, so the original bytes are returned.
    std::string ansi = Utf8ToAnsi(path);
    // Names that 1252 cannot carry stay in their own bytes, which still open the file.
    if (AnsiPathToNative(ansi) != path)
        return std::string(path);
    return ansi;
}

// Maps by code alone. ENOENT cannot say here whether the file or its folder is missing, so callers
// that have the path go through SetOpenError instead. Likewise EEXIST gives ERROR_ALREADY_EXISTS,
// and calls that answer ERROR_FILE_EXISTS set that themselves. Codes not listed, such as ESPIPE,
// become ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ELOOP:
            return ERROR_INVALID_NAME;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Opens without waiting for anything: a FIFO's open waits for its other end, and a device's
// may wait too. The descriptor blocks as usual afterwards.
static int OpenWithoutWaiting(const std::string& native, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // O_NONBLOCK was needed only for the open. Left on, reads and writes on pipes or devices
        // could fail with EAGAIN, which the transfer loops would report as an error.
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            // close may overwrite errno, and callers read it after this returns -1.
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

}  // namespace tq

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD creation,
                  DWORD flagsAndAttributes, HANDLE) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The file is opened first and emptied only after all checks have passed, so O_TRUNC is never
    // used: a refused call must not have destroyed the contents. `truncates` remembers the wish
    // until then.
    const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
    int flags = O_CLOEXEC;
    bool truncates = false;
    switch (creation) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT;
            truncates = true;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        // The caller must ask for writing here, while CREATE_ALWAYS is accepted without it.
        case TRUNCATE_EXISTING:
            if (!write) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            truncates = true;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // Truncation happens after the sharing check, so it needs write access of its own.
    flags |= (read && write) || truncates ? O_RDWR : write ? O_WRONLY : O_RDONLY;

    std::string native = Native(name);
    // Looked up before opening for two reasons: the sharing check needs the file's identity, and
    // the final ERROR_ALREADY_EXISTS needs to know whether the file was there before O_CREAT could
    // make it. Folders are exempt from the sharing check.
    struct stat before {};
    const bool existed = ::stat(native.c_str(), &before) == 0;
    if (existed && !S_ISDIR(before.st_mode) &&
        !Handles().SharingAllows(before.st_dev, before.st_ino, access, share)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // The mode applies only to a file created by this call, and is narrowed by the umask. With
    // 0444 the descriptor returned is still writable if asked for; the mode restrains later
    // openings.
    mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = tq::OpenWithoutWaiting(native, flags, mode);
    if (fd < 0) {
        // Among the creation modes only CREATE_NEW uses O_EXCL. Its failure is reported as
        // ERROR_FILE_EXISTS, where the general mapping would say ERROR_ALREADY_EXISTS.
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetOpenError(errno, native);
        return INVALID_HANDLE_VALUE;
    }
    // Asked again from the descriptor, because `before` is empty for a file just created. These
    // values identify the opening in later sharing checks.
    struct stat st {};
    ::fstat(fd, &st);
    if (S_ISDIR(st.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Only regular files have contents to cut; a device or FIFO opened with CREATE_ALWAYS skips
    // this instead of failing.
    if (truncates && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        int error = errno;
        ::close(fd);
        SetErrnoError(error);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<OpenFile>();
    file->fd = fd;
    file->access = access;
    file->share = share;
    file->device = st.st_dev;
    file->inode = st.st_ino;
    file->deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    file->path = native;
    HANDLE handle = Handles().AddFile(std::move(file));
    if (handle == INVALID_HANDLE_VALUE) {
        ::close(fd);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return handle;
    }
    // The last error carries information on success too: with CREATE_ALWAYS or OPEN_ALWAYS it
    // tells the caller that the file was already there. Otherwise it is cleared, so no older error
    // is mistaken for that answer.
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                   : ERROR_SUCCESS);
    return handle;
}

// A live handle opened for `access` (0: for anything). Sets the error and answers null
// when the call must fail.
static OpenFile* FileWithAccess(HANDLE handle, DWORD access) {
    OpenFile* file = Handles().File(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Compares with what was requested at opening, so a handle opened for reading with
    // CREATE_ALWAYS cannot write although its descriptor could. One shared bit is enough to pass.
    if (access && !(file->access & access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// The checks that open every transfer: a live handle opened for this access and a buffer
// for a non-empty count. Sets the error and answers null when the call must fail.
static OpenFile* FileForTransfer(HANDLE handle, DWORD access, LPCVOID buffer, DWORD count, LPDWORD done) {
    // The count is cleared before any check, so a caller that looks only at it sees 0 after a
    // refused call. A null buffer is accepted when `count` is 0.
    if (done)
        *done = 0;
    OpenFile* file = FileWithAccess(handle, access);
    if (!file)
        return nullptr;
    if (!buffer && count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return file;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
    OpenFile* file = FileForTransfer(handle, GENERIC_READ, buffer, count, done);
    if (!file)
        return FALSE;
    DWORD total = 0;
    while (total < count) {
        // Keeps reading until `count` bytes have arrived, since one read may give fewer. The end
        // of the file is no error: asking for 100 bytes with 40 left gives TRUE and 40, and the
        // next call gives TRUE and 0. If a later read fails, the bytes already placed in the
        // buffer are still reported.
        ssize_t got = ::read(file->fd, static_cast<char*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (done)
                *done = total;
            SetErrnoError(errno);
            return FALSE;
        }
        if (got == 0)
            break;
        total += static_cast<DWORD>(got);
    }
    if (done)
        *done = total;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED) {
    OpenFile* file = FileForTransfer(handle, GENERIC_WRITE, buffer, count, done);
    if (!file)
        return FALSE;
    DWORD total = 0;
    while (total < count) {
        ssize_t put = ::write(file->fd, static_cast<const char*>(buffer) + total, count - total);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that accepts nothing without an error is reported as a full disk; going round
        // again could loop for ever. The count tells how much had been written before the failure.
        if (put <= 0) {
            if (done)
                *done = total;
            SetErrnoError(put < 0 ? errno : ENOSPC);
            return FALSE;
        }
        total += static_cast<DWORD>(put);
    }
    if (done)
        *done = total;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    OpenFile* file = FileWithAccess(handle, 0);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // With a high part the two halves form one signed 64-bit distance: high -1 and low -10 give
    // -10. The casts through DWORD keep the low half's sign from spreading into the high one.
    // Without a high part the 32-bit distance is itself signed.
    std::int64_t move = distanceHigh
                            ? static_cast<std::int64_t>(
                                  (static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                  static_cast<DWORD>(distance))
                            : static_cast<std::int64_t>(distance);
    off_t base;
    switch (method) {
        case FILE_BEGIN:
            base = 0;
            break;
        case FILE_CURRENT:
            base = ::lseek(file->fd, 0, SEEK_CUR);
            break;
        case FILE_END: {
            // Measured, not sought: a refused move leaves the position where it was.
            struct stat st {};
            base = ::fstat(file->fd, &st) == 0 ? st.st_size : -1;
            break;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        SetErrnoError(errno);
        return INVALID_SET_FILE_POINTER;
    }
    // Both ends are checked before adding: moving -10 from position 5 would land before the start,
    // and a large positive move could overflow the signed sum, which is undefined. The overflow
    // test subtracts instead of adding for that reason.
    if ((move < 0 && base + move < 0) || (move > 0 && base > INT64_MAX - move)) {
        SetLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = base + move;
    // Without a high part the result must fit in 32 bits and differ from 0xFFFFFFFF, which is the
    // failure value, so 0xFFFFFFFE is the furthest position allowed.
    if (!distanceHigh && target > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(file->fd, target, SEEK_SET) < 0) {
        SetErrnoError(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(target >> 32);
    // With a high part, a low half of 0xFFFFFFFF can be a true position. The cleared error lets
    // the caller tell it from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
    OpenFile* file = Handles().File(handle);
    struct stat st {};
    if (!file || ::fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    // A caller that passes no high part gets only the low 32 bits. As in SetFilePointer, the error
    // is cleared because a low half equal to INVALID_FILE_SIZE may be genuine.
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE handle) {
    OpenFile* file = FileWithAccess(handle, GENERIC_WRITE);
    if (!file)
        return FALSE;
    // The file ends at the current position afterwards, whether that cuts it or makes it longer;
    // bytes added by lengthening read as zero. The position itself does not move.
    off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd, position) != 0) {
        SetErrnoError(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    OpenFile* file = FileWithAccess(handle, GENERIC_WRITE);
    if (!file)
        return FALSE;
    if (::fsync(file->fd) != 0) {
        SetErrnoError(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    // Taking the record out first makes the handle invalid even if closing then fails, so a second
    // CloseHandle is refused. Search handles belong to another table and are refused here too.
    std::shared_ptr<OpenFile> file = Handles().TakeFile(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (file->deleteOnClose)
        ::unlink(file->path.c_str());
    // On Linux the descriptor is released even when close reports EINTR. That counts as success,
    // and repeating the call could close a descriptor another thread has just been given.
    if (::close(file->fd) != 0 && errno != EINTR) {
        SetErrnoError(errno);
        return FALSE;
    }
    return TRUE;
}

// The sharing argument is ignored, and streams opened here are not listed in OpenHandles, so
// CreateFile's sharing checks do not see them.
FILE* _fsopen(const char* name, const char* mode, int) {
    if (!name || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string own;
    // 't' and 'e' are dropped: text mode has no meaning here, and O_CLOEXEC is set in any case.
    // The letters left choose the flags and go to fdopen, so "rt+" becomes "r+" and opens O_RDWR.
    for (const char* m = mode; *m; ++m)
        if (*m != 't' && *m != 'e')
            own += *m;
    const bool update = own.find('+') != std::string::npos;
    int flags = O_CLOEXEC;  // never inherited by programs we start
    switch (own.empty() ? '\0' : own[0]) {
        case 'r':
            flags |= update ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            // fdopen does not create or empty a file, so everything the mode promises must already
            // be in the open flags.
            flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    if (own.find('x') != std::string::npos)
        flags |= O_EXCL;
    const int fd = tq::OpenWithoutWaiting(Native(name), flags, 0666);
    FILE* stream = fd >= 0 ? ::fdopen(fd, own.c_str()) : nullptr;
    if (!stream) {
        // Saved before close can change it. Both error channels are filled, errno last, so that
        // callers of either style find the reason.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        SetErrnoError(error);
        errno = error;
    }
    return stream;
}

DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (filePart)
        *filePart = nullptr;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    // Purely textual apart from getcwd: the file need not exist. With "/home/u" as the current
    // folder, "a/../b/." becomes the parts home, u, b and then "/home/u/b/".
    std::string native = Native(name);
    std::string full;
    if (native[0] != '/') {
        char cwd[MAX_PATH];
        if (!::getcwd(cwd, sizeof(cwd))) {
            SetErrnoError(errno);
            return 0;
        }
        full = cwd;
        full += '/';
    }
    full += native;
    // Fold "." and ".." by name, as Windows does, without following links.
    std::vector<std::string_view> parts;
    // The parts are views into `full`, which must therefore stay unchanged until `result` has been
    // built.
    std::string_view rest(full);
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root has nothing to remove and is ignored, so a path can never climb
            // above "/".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (auto part : parts) {
        result += '/';
        result += part;
    }
    // Folding loses the trailing slash or dots that show a folder was meant, so the original text
    // is asked. The slash put back also makes `filePart` stay null, as there is no file name to
    // point at.
    const bool endsInFolder = native.back() == '/' || native.ends_with("/.") || native.ends_with("/..") ||
                              native == "." || native == "..";
    if (result.empty() || endsInFolder)
        result += '/';
    result = tq::NativePathToAnsi(result);
    DWORD answer = AnswerText(result, size, buffer);
    // AnswerText gives a value below `size` only if the text fits. A null buffer needs its own
    // test, because the size needed may well be smaller than the `size` passed.
    if (answer >= size || !buffer) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return answer;
    }
    if (filePart && result.back() != '/')
        *filePart = buffer + result.find_last_of('/') + 1;
    return answer;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
    char cwd[MAX_PATH];
    if (!::getcwd(cwd, sizeof(cwd))) {
        SetErrnoError(errno);
        return 0;
    }
    return AnswerText(tq::NativePathToAnsi(cwd), size, buffer);
}

BOOL SetCurrentDirectory(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = Native(path);
    // The current folder belongs to the whole process, so this changes what relative paths mean
    // for all threads in every call here.
    if (::chdir(native.c_str()) != 0) {
        if (errno == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else
            SetOpenError(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(Native(path).c_str(), 0777) != 0) {
        // For mkdir, ENOENT means a missing parent, never the new folder itself, so it is always
        // "path not found".
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : tq::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string native = Native(path);
    if (::rmdir(native.c_str()) != 0) {
        // Both codes are allowed for a folder that still has entries, and they must give the same
        // answer.
        if (errno == ENOTEMPTY || errno == EEXIST)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else if (errno == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else
            SetOpenError(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string native = Native(name);
    struct stat st {};
    // lstat and not stat: a link is deleted as a link, even one to a folder, and a link whose
    // target is gone can still be removed.
    if (::lstat(native.c_str(), &st) != 0) {
        SetOpenError(errno, native);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(native.c_str()) != 0) {
        SetOpenError(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) {
    return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!from || !*from || !to || !*to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = Native(from), target = Native(to);
    struct stat st {};
    // lstat makes a link move as itself. Once this has succeeded, the source is known to exist,
    // which the error handling at the end relies on.
    if (::lstat(source.c_str(), &st) != 0) {
        SetOpenError(errno, source);
        return FALSE;
    }
    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    int rc;
    if (replace) {
        // A folder is never replaced. rename alone would let a folder take the place of an empty
        // one.
        if (IsDirectory(target)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        rc = ::rename(source.c_str(), target.c_str());
    } else {
        // RENAME_NOREPLACE makes the test for an existing target and the move one step. A file
        // system or kernel without it answers EINVAL or ENOSYS. Then link serves for regular
        // files, since it too fails with EEXIST on an existing target; folders cannot be
        // hard-linked, so they are looked up and renamed.
        rc = ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            if (S_ISREG(st.st_mode)) {
                rc = ::link(source.c_str(), target.c_str());
                if (rc == 0)
                    ::unlink(source.c_str());
            } else {
                struct stat existing {};
                if (::lstat(target.c_str(), &existing) == 0) {
                    errno = EEXIST;
                    rc = -1;
                } else {
                    rc = ::rename(source.c_str(), target.c_str());
                }
            }
        }
    }
    if (rc == 0)
        return TRUE;
    // Renaming cannot cross file systems, so the file is copied and the source removed only once
    // the copy is in place. Folders and links are not copied this way and end as
    // ERROR_NOT_SAME_DEVICE.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
        if (!CopyBesideAndRename(source, target, !replace)) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        ::unlink(source.c_str());
        return TRUE;
    }
    // errno still belongs to the failed move here. Since the source was found above, ENOENT points
    // to the target's folder, which is why `target` is the path examined.
    if (errno == EEXIST || errno == ENOTEMPTY)
        SetLastError(ERROR_ALREADY_EXISTS);
    else if (errno == ENOENT)
        SetNotFoundError(target);
    else
        SetErrnoError(errno);
    return FALSE;
}

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    if (!from || !*from || !to || !*to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = Native(from), target = Native(to);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // A folder or a read-only file is never replaced.
        if (S_ISDIR(existing.st_mode) || !(existing.st_mode & S_IWUSR)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // failIfExists is passed on although it was tested above, so that a target appearing while the
    // copy is being written is refused as well.
    return CopyBesideAndRename(source, target, failIfExists) ? TRUE : FALSE;
}

DWORD GetFileAttributes(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string native = Native(name);
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
        SetOpenError(errno, native);
        return INVALID_FILE_ATTRIBUTES;
    }
    // A path ending in '/' has an empty last name and is never reported as hidden, even for a
    // folder whose name starts with a dot.
    return AttributesOf(native, LastName(native), st);
}

BOOL SetFileAttributes(LPCSTR name, DWORD attributes) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = Native(name);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        SetOpenError(errno, native);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode))
        return TRUE;  // Windows ignores read-only on folders too
    // Only the read-only attribute has an effect. Setting it turns 0664 into 0444; clearing it
    // gives back just the owner's bit, so the result is 0644 and not the original 0664.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IWUSR;
    if (::chmod(native.c_str(), mode) != 0) {
        SetErrnoError(errno);
        return FALSE;
    }
    return TRUE;
}

HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string native = Native(pattern);
    auto state = std::make_unique<FindState>();
    auto slash = native.find_last_of('/');
    state->folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    state->pattern = slash == std::string::npos ? native : native.substr(slash + 1);
    if (state->pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Without wildcards no directory is read: the one name is looked up directly, so letter case
    // must match, unlike in a wildcard search. The answer is given now, and FindNextFile then
    // reports the end.
    if (state->pattern.find_first_of("*?") == std::string::npos) {
        state->single = true;
        if (!FillFindData(state->folder, state->pattern, data)) {
            SetOpenError(errno, native);
            return INVALID_HANDLE_VALUE;
        }
        return Handles().AddFind(std::move(state));
    }
    // opendir needs a name, but state->folder stays empty so that FillFindData joins it to each
    // entry without a prefix.
    std::string folder = state->folder.empty() ? std::string(".") : state->folder;
    state->dir = ::opendir(folder.c_str());
    if (!state->dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : tq::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // The first match is fetched before a handle exists, so a search that finds nothing closes its
    // stream here and leaves nothing for the caller to close.
    if (!NextMatch(*state, data)) {
        ::closedir(state->dir);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return Handles().AddFind(std::move(state));
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data) {
    FindState* state = Handles().Find(find);
    if (!state || !data) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // `single` is tested first because such a search has no directory stream, and NextMatch would
    // hand a null one to readdir.
    if (state->single || !NextMatch(*state, data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    std::shared_ptr<FindState> state = Handles().TakeFind(find);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (state->dir)
        ::closedir(state->dir);
    return TRUE;
}

DWORD GetTempPath(DWORD size, LPSTR buffer) {
    std::string folder;
    // TMPDIR counts only if it names an existing folder; otherwise "/tmp" is used without being
    // checked.
    if (const char* env = std::getenv("TMPDIR"); env && *env && IsDirectory(env))
        folder = env;
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return AnswerText(tq::NativePathToAnsi(folder), size, buffer);
}

UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT, LPSTR tempFileName) {
    if (!path || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = Native(path);
    if (folder.empty())
        folder = ".";
    if (!IsDirectory(folder)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    if (folder.back() != '/')
        folder += '/';
    // At most three bytes of the prefix are used, and a '/' in it becomes '_', since it would
    // otherwise name a different folder.
    std::string start = Native(prefix ? std::string(prefix).substr(0, 3).c_str() : "");
    for (char& c : start)
        if (c == '/')
            c = '_';
    std::string name = folder + start + "XXXXXX.tmp";
    if (name.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // The 4 is the length of ".tmp", which tells where the six X's end. The call fills them in
    // within `name` itself and creates the file, which is left in place empty so that the name
    // stays taken.
    int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        SetErrnoError(errno);
        return 0;
    }
    ::close(fd);
    std::string shown = tq::NativePathToAnsi(name);
    if (shown.size() >= MAX_PATH) {
        ::unlink(name.c_str());
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    std::memcpy(tempFileName, shown.c_str(), shown.size() + 1);
    UINT number = 0;
    // Ten from the end are the six generated characters followed by ".tmp": in
    // "/tmp/abcXXXXXX.tmp", 18 long, they start at 8. The last line maps their hash to 1 to 65535,
    // because 0 means failure.
    for (char c : name.substr(name.size() - 10, 6))
        number = number * 31 + static_cast<unsigned char>(c);
    return number % 0xFFFF + 1;
}

DWORD GetShortPathName(LPCSTR longPath, LPSTR shortPath, DWORD size) {
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name(longPath);
    // The path is answered unchanged, with no short form made and no check that it exists. When
    // both pointers are the same the text is already in place, so only the length is worked out,
    // by the same rule as AnswerText.
    if (shortPath == longPath)
        return size > name.size() ? static_cast<DWORD>(name.size()) : static_cast<DWORD>(name.size() + 1);
    return AnswerText(name, size, shortPath);
}
