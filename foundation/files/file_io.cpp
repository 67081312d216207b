// File names, raw handles, text streams and whole files in one place, since every reader and
// writer of model files goes through the same path checks and the same OEM line rules.
// Sections follow a file's life: names and paths, folders, opening and closing, lines, whole
// files. Files opened to be written are replaced only when closed whole, so a failed write
// leaves the old file as it was.

#include "foundation/files/file_io.h"
#include "foundation/files/stream_size.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_replace.h"
#include "platform/kernel/global_copy.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"
#include "resources/files_ids.h"

namespace {

// Whether a file opened in create mode is replaced rather than written in place: a new
// name, or a regular file (also through a link). Devices and pipes are written directly.
bool IsReplaced(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

}  // namespace

struct FileStream {
    FILE* file = nullptr;
    bool binary = false;
    bool ended = false;   // Ctrl-Z met in a text stream
    bool failed = false;  // a write failed: the file being replaced is kept
    enum class Last { None, Read, Write } last = Last::None;
    // The byte position, kept as characters pass so that readers can note where each line
    // starts without asking the C stream (which asks the kernel) every time; -1 when a
    // failed write left it unknown.
    long position = 0;
    // Bytes read ahead from the file and not yet taken: a line is looked through where it
    // lies instead of one character at a time through the C stream.
    std::unique_ptr<char[]> ahead;
    std::size_t aheadNext = 0;
    std::size_t aheadEnd = 0;
    tq::StreamNote note{};
    tq::FileReplacement replacement;
    tq::HeldFileReplacement* held = nullptr;  // written into a held replacement
};

namespace tq {

// The one held replacement, while it lives; streams reach it only through here, so that one
// closed after its end touches nothing.
struct HeldFileAccess {
    static HeldFileReplacement*& Current() {
        static HeldFileReplacement* current = nullptr;
        return current;
    }
    // The held replacement of this path, not yet written, or null.
    static HeldFileReplacement* For(const std::string& native) {
        HeldFileReplacement* held = Current();
        return held && !held->written_ && held->replacement_.Active() && held->native_ == native ? held
                                                                                                 : nullptr;
    }
    static int Descriptor(HeldFileReplacement* held) { return held->replacement_.Descriptor(); }
    // The end of a stream that wrote into `held`: whole, or given up.
    static void Ended(HeldFileReplacement* held, bool whole) {
        if (held != Current())
            return;
        if (whole)
            held->written_ = true;
        else
            held->replacement_.Abandon();
    }
};

HeldFileReplacement::~HeldFileReplacement() {
    if (HeldFileAccess::Current() == this)
        HeldFileAccess::Current() = nullptr;
}

bool HeldFileReplacement::Begin(const char* path) {
    if (!path || (HeldFileAccess::Current() && HeldFileAccess::Current() != this)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    native_ = AnsiPathToNative(path);
    written_ = false;
    if (!replacement_.Begin(native_))
        return false;
    HeldFileAccess::Current() = this;
    return true;
}

bool HeldFileReplacement::Commit() {
    if (!written_) {
        replacement_.Abandon();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    written_ = false;
    return replacement_.Commit();
}

}  // namespace tq

namespace {

constexpr int kMaxLineChars = 252;
constexpr int kWrapChars = 240;
constexpr int kHexDigitsPerLine = 240;
constexpr int kCtrlZ = 26;

// Used on the one UI thread only.
struct FileIoState {
    long markedPosition = 0;  // for the table reader, one for the whole program
};

FileIoState& State() {
    static FileIoState state;
    return state;
}

// Files opened in create mode through OpenFileHandle, until they are closed.
std::unordered_map<HANDLE, tq::FileReplacement>& PendingHandles() {
    static std::unordered_map<HANDLE, tq::FileReplacement> pending;
    return pending;
}

void ShowFileError(HWND owner, const char* path, UINT id) {
    SetVariable("@FILENAME", VAR_TEXT, path ? path : "");
    ShowErrorBox(owner, id);
}

bool Fits(const std::string& text) {
    return text.size() < static_cast<std::size_t>(tq::kPathChars);
}

bool CopyOut(char* out, const std::string& text) {
    if (!out)
        return false;
    if (!Fits(text)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

std::string CurrentDirectory() {
    char buffer[tq::kPathChars];
    DWORD n = GetCurrentDirectory(sizeof(buffer), buffer);
    return n > 0 && n < sizeof(buffer) ? std::string(buffer, n) : std::string();
}

// The file name: everything after the last '/'.
std::size_t NameStart(std::string_view path) {
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the dot that starts the extension of a file name, npos when it has none.
// A leading dot belongs to the name (".profile" has no extension).
std::size_t ExtensionDot(std::string_view name) {
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::string_view::npos;
    if (name.find_first_not_of('.') > dot)
        return std::string_view::npos;
    return dot;
}

constexpr std::size_t kAheadBytes = 64 * 1024;

// Forgets the bytes read ahead; the C stream stands after them.
void DropAhead(FileStream* stream) {
    stream->aheadNext = stream->aheadEnd = 0;
}

// C streams need a seek between reading and writing; callers of a read-write stream may
// switch freely. Writing starts where reading stopped, not after what was read ahead.
void Switch(FileStream* stream, FileStream::Last to) {
    if (stream->last != to && stream->last != FileStream::Last::None) {
        const auto unread = static_cast<long>(stream->aheadEnd - stream->aheadNext);
        std::fseek(stream->file, -unread, SEEK_CUR);
        DropAhead(stream);
    }
    stream->last = to;
}

// False at the end of the file (or on an error, which reads as the end).
bool FillAhead(FileStream* stream) {
    if (stream->aheadNext < stream->aheadEnd)
        return true;
    if (!stream->ahead) {
        stream->ahead.reset(new (std::nothrow) char[kAheadBytes]);
        if (!stream->ahead)
            return false;
    }
    stream->aheadNext = 0;
    stream->aheadEnd = std::fread(stream->ahead.get(), 1, kAheadBytes, stream->file);
    return stream->aheadEnd > 0;
}

int GetByte(FileStream* stream) {
    if (!FillAhead(stream))
        return EOF;
    const auto c = static_cast<unsigned char>(stream->ahead[stream->aheadNext++]);
    if (stream->position >= 0)
        ++stream->position;
    return c;
}

// Only ever the byte just taken.
void UngetByte(FileStream* stream, int) {
    --stream->aheadNext;
    if (stream->position > 0)
        --stream->position;
}

// Takes `count` bytes read ahead.
void TakeAhead(FileStream* stream, std::size_t count) {
    stream->aheadNext += count;
    if (stream->position >= 0)
        stream->position += static_cast<long>(count);
}

int NextChar(FileStream* stream) {
    if (stream->ended)
        return EOF;
    Switch(stream, FileStream::Last::Read);
    int c = GetByte(stream);
    if (c == EOF || stream->binary)
        return c;
    if (c == kCtrlZ) {
        stream->ended = true;
        return EOF;
    }
    if (c == '\r') {
        int next = GetByte(stream);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            UngetByte(stream, next);
    }
    return c;
}

bool IsTrailingJunk(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

bool WriteRaw(FileStream* stream, const char* bytes, std::size_t count) {
    Switch(stream, FileStream::Last::Write);
    if (count && std::fwrite(bytes, 1, count, stream->file) != count) {
        stream->failed = true;
        stream->position = -1;
        return false;
    }
    if (stream->position >= 0)
        stream->position += static_cast<long>(count);
    return true;
}

int FailWrite(FileStream* stream) {
    if (stream)
        stream->failed = true;
    ShowErrorBox(nullptr, IDS_FILE_CANT_WRITE);
    return 0;
}

HGLOBAL GlobalCopy(const void* bytes, std::size_t count, std::size_t extraZeros) {
    if (count + extraZeros == 0)
        return nullptr;
    HGLOBAL handle = tq::GlobalAllocCopy(bytes, count, extraZeros);
    if (!handle)
        ShowOutOfMemoryBox();
    return handle;
}

bool IsWrapBreak(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '.' || c == '!' || c == '?' || c == ':';
}

// Copies a caller's path into a buffer of the file layer; a path that does not fit is a bad name.
bool LocalPath(HWND owner, const char* path, char* buffer) {
    if (!path)
        return false;
    std::size_t n = std::strlen(path);
    if (n >= static_cast<std::size_t>(tq::kPathChars)) {
        if (owner)
            ShowFileError(owner, path, IDS_FILE_INVALID_NAME);
        return false;
    }
    std::memcpy(buffer, path, n + 1);
    return true;
}

}  // namespace

// ---- Names and paths ------------------------------------------------------------------

int CheckFileName(HWND owner, char* path, const char* defaultExtension) {
    if (NormalizeFileName(path, defaultExtension))
        return 1;
    if (owner)
        ShowFileError(owner, path, IDS_FILE_INVALID_NAME);
    return 0;
}

int NormalizeFileName(char* path, const char* defaultExtension) {
    if (!path || !*path || std::strpbrk(path, "?*"))
        return 0;
    char full[tq::kPathChars];
    if (!QualifyPath(full, path))
        return 0;
    std::string text = full;
    std::size_t start = NameStart(text);
    std::string name = text.substr(start);
    if (name.find_first_not_of('.') == std::string::npos)
        return 0;  // no name, or only dots
    std::string stripped = name.substr(0, name.find_last_not_of('.') + 1);
    if (ExtensionDot(stripped) == std::string::npos && defaultExtension && *defaultExtension)
        name = stripped + "." + defaultExtension;
    text = text.substr(0, start) + name;
    return CopyOut(path, text) ? 1 : 0;
}

int SplitPath(const char* path, char* drive, char* directory, char* fileName) {
    if (drive)
        *drive = 0;
    char full[tq::kPathChars];
    std::string text;
    if (path && QualifyPath(full, path))
        text = full;
    else if (path)
        text = path;
    std::size_t start = NameStart(text);
    if (directory)
        CopyOut(directory, text.substr(0, start));
    if (fileName)
        CopyOut(fileName, text.substr(start));
    return 1;
}

int BuildPath(char* out, char, const char* directory, const char* fileName) {
    if (!out)
        return 0;
    std::string dir = directory ? directory : "";
    std::string text;
    if (dir.empty() || dir[0] != '/') {
        text = CurrentDirectory();
        if (text.empty() || text.back() != '/')
            text += '/';
    }
    text += dir;
    if (fileName && *fileName && !text.empty() && text.back() != '/')
        text += '/';
    if (fileName)
        text += fileName;
    return CopyOut(out, text) ? 1 : 0;
}

int QualifyPath(char* out, const char* path) {
    if (!out || !path)
        return 0;
    char buffer[tq::kPathChars];
    DWORD n = *path ? GetFullPathName(path, sizeof(buffer), buffer, nullptr) : 0;
    if (n == 0 || n >= sizeof(buffer)) {
        CopyOut(out, path);
        return 0;
    }
    std::memcpy(out, buffer, n + 1);
    return 1;
}

int JoinPath(char* out, const char* directory, const char* fileName) {
    if (!out)
        return 0;
    std::string dir = directory ? directory : "";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::string text = dir;
    if (!dir.empty() && dir != "/")
        text += '/';
    text += fileName ? fileName : "";
    return CopyOut(out, text) ? 1 : 0;
}

char GetPathDrive(const char*) {
    return 0;
}

int GetPathDriveDir(char* out, const char* path) {
    if (!out)
        return 0;
    return SplitPath(path, nullptr, out, nullptr);
}

int GetPathFileName(char* out, const char* path) {
    if (!out)
        return 0;
    std::string_view text = path ? path : "";
    return CopyOut(out, std::string(text.substr(NameStart(text)))) ? 1 : 0;
}

int GetFileExtension(char* out, const char* path) {
    if (!out)
        return 0;
    out[0] = '\0';
    if (!path)
        return 0;
    std::string_view name = std::string_view(path).substr(NameStart(path));
    std::size_t dot = ExtensionDot(name);
    if (dot == std::string_view::npos)
        return 0;
    std::string_view extension = name.substr(dot + 1, 3);
    std::memcpy(out, extension.data(), extension.size());
    out[extension.size()] = '\0';
    return 1;
}

int HasFileExtension(const char* path, const char* extension) {
    if (!path)
        return 0;
    std::string_view name = std::string_view(path).substr(NameStart(path));
    std::size_t dot = ExtensionDot(name);
    if (!extension || !*extension)
        return dot != std::string_view::npos;
    if (dot == std::string_view::npos)
        return 0;
    std::string_view own = name.substr(dot + 1);
    std::string_view wanted = extension;
    if (own.size() != wanted.size())
        return 0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(own[i]) != fold(wanted[i]))
            return 0;
    }
    return 1;
}

int ReplaceFileExtension(char* path, const char* extension) {
    if (!path || !*path)
        return 0;
    std::string text = path;
    std::size_t start = NameStart(text);
    std::size_t dot = ExtensionDot(std::string_view(text).substr(start));
    if (dot != std::string::npos)
        text.erase(start + dot);
    if (extension && *extension)
        text += std::string(".") + extension;
    if (!Fits(text))
        return 0;
    return CopyOut(path, text) ? 1 : 0;
}

void RemoveTrailingBackslash(char* path) {
    if (!path)
        return;
    std::size_t n = std::strlen(path);
    if (n > 1 && path[n - 1] == '/')
        path[n - 1] = '\0';
}

// ---- Directories ----------------------------------------------------------------------

char* GetCurrentDirUpper(char* out) {
    if (!out)
        return nullptr;
    std::string dir = CurrentDirectory();
    if (dir.empty() || !CopyOut(out, dir)) {
        out[0] = '\0';
        return nullptr;
    }
    return out;
}

char GetCurrentDriveLetter() {
    return 0;
}

int SetCurrentDrive(char letter) {
    return letter == 0 ? 1 : 0;
}

char* GetDriveCurrentDir(char letter, char* out) {
    if (!out || letter != 0) {
        if (out)
            out[0] = '\0';
        return nullptr;
    }
    return GetCurrentDirUpper(out);
}

int ChangeDirectory(const char* path) {
    char buffer[tq::kPathChars];
    if (!path || !*path || !LocalPath(nullptr, path, buffer))
        return 0;
    RemoveTrailingBackslash(buffer);
    return SetCurrentDirectory(buffer) ? 1 : 0;
}

int MakeDirectory(const char* path) {
    return path && *path && CreateDirectory(path, nullptr) ? 1 : 0;
}

// ---- Opening and closing --------------------------------------------------------------

FileStream* OpenFileStream(HWND owner, char* path, int mode) {
    if (!path)
        return nullptr;
    const int base = mode & ~kFileBinary;
    if (base != kFileCreate && base != kFileRead && base != kFileReadWrite && base != kFileWriteExisting)
        return nullptr;
    if (!CheckFileName(owner, path, nullptr))
        return nullptr;
    auto stream = std::make_unique<FileStream>();
    stream->binary = mode & kFileBinary;
    std::string native = tq::AnsiPathToNative(path);
    if (base == kFileCreate && (stream->held = tq::HeldFileAccess::For(native)) != nullptr) {
        const int fd = ::fcntl(tq::HeldFileAccess::Descriptor(stream->held), F_DUPFD_CLOEXEC, 0);
        stream->file = fd >= 0 ? ::fdopen(fd, "wb+") : nullptr;
        if (fd >= 0 && !stream->file)
            ::close(fd);
    } else if (base == kFileCreate && IsReplaced(native)) {
        if (stream->replacement.Begin(native)) {
            // The stream has a descriptor of its own; the replacement keeps its one to commit.
            const int fd = ::fcntl(stream->replacement.Descriptor(), F_DUPFD_CLOEXEC, 0);
            stream->file = fd >= 0 ? ::fdopen(fd, "wb+") : nullptr;
            if (fd >= 0 && !stream->file)
                ::close(fd);
            if (!stream->file)
                stream->replacement.Abandon();
        }
    } else if (base == kFileCreate) {
        stream->file = _fsopen(path, "wb+", _SH_DENYNO);
    } else {
        stream->file = _fsopen(path, base == kFileRead ? "rb" : "rb+", _SH_DENYNO);
    }
    // Only a regular file is a model file or a text: a FIFO's reads wait for a writer and a
    // device's never end.
    struct stat info {};
    if (stream->file && (::fstat(fileno(stream->file), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::fclose(stream->file);
        stream->file = nullptr;
    }
    if (!stream->file) {
        ShowFileError(owner, path, IDS_FILE_CANT_OPEN);
        return nullptr;
    }
    return stream.release();
}

int CloseFileStream(FileStream* stream) {
    if (!stream)
        return 0;
    bool ok = std::fflush(stream->file) == 0 && !std::ferror(stream->file) && !stream->failed;
    if (std::fclose(stream->file) != 0)
        ok = false;
    if (stream->replacement.Active())
        ok = ok ? stream->replacement.Commit() : (stream->replacement.Abandon(), false);
    if (stream->held)
        tq::HeldFileAccess::Ended(stream->held, ok);
    const bool wasFailed = stream->failed;
    delete stream;
    // A failure already reported line by line is not reported twice.
    if (!ok && !wasFailed)
        ShowErrorBox(nullptr, IDS_FILE_CANT_WRITE);
    return ok ? 1 : 0;
}

namespace tq {

StreamNote* GetStreamNote(FileStream* stream) {
    return stream ? &stream->note : nullptr;
}

void AbandonFileStream(FileStream* stream) {
    if (!stream)
        return;
    std::fclose(stream->file);
    if (stream->replacement.Active())
        stream->replacement.Abandon();
    if (stream->held)
        HeldFileAccess::Ended(stream->held, false);
    delete stream;
}

FileStream* CreateTempFileStream(const char* prefix) {
    char folder[MAX_PATH];
    const DWORD n = GetTempPath(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder)
        return nullptr;
    std::string start = std::string(prefix ? prefix : "").substr(0, 3);
    for (char& c : start) {
        if (c == '/')
            c = '_';
    }
    const int fd = OpenScratchFile(AnsiPathToNative(folder), AnsiPathToNative(start));
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "wb+");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    auto stream = std::make_unique<FileStream>();
    stream->file = file;
    stream->binary = true;
    return stream.release();
}

int WriteStreamBytes(FileStream* stream, const void* bytes, DWORD count) {
    if (!stream || (!bytes && count))
        return 0;
    return WriteRaw(stream, static_cast<const char*>(bytes), count) ? 1 : FailWrite(stream);
}

HGLOBAL ReadStreamContents(FileStream* stream, DWORD* size) {
    if (size)
        *size = 0;
    if (!stream || stream->failed || std::fflush(stream->file) != 0 || !SetStreamPosition(stream, 0))
        return nullptr;
    std::string bytes;
    std::vector<char> buffer(kAheadBytes);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), stream->file)) > 0;)
        bytes.append(buffer.data(), got);
    if (std::ferror(stream->file) || bytes.size() >= 0x7FFFFFFFu ||
        !SetStreamPosition(stream, static_cast<long>(bytes.size())))
        return nullptr;
    HGLOBAL contents = GlobalCopy(bytes.data(), bytes.size(), 1);
    if (contents && size)
        *size = static_cast<DWORD>(bytes.size());
    return contents;
}

int IsStreamAtEnd(FileStream* stream) {
    if (!stream || stream->ended)
        return 1;
    Switch(stream, FileStream::Last::Read);
    // Asked before nearly every line: the next byte is looked at where it lies.
    if (!FillAhead(stream))
        return 1;
    if (stream->ahead[stream->aheadNext] == kCtrlZ && !stream->binary) {
        TakeAhead(stream, 1);
        stream->ended = true;
        return 1;
    }
    return 0;
}

int IsLastLineEnded(FileStream* stream) {
    if (!stream || !stream->file)
        return 1;
    // Its own descriptor's view of the file: the stream's position and what it read ahead
    // stay as they are.
    const long size = GetStreamFileSize(stream);
    if (size <= 0)
        return 1;
    char tail[2] = {};
    const off_t from = size >= 2 ? size - 2 : 0;
    const ssize_t got = pread(fileno(stream->file), tail, static_cast<std::size_t>(size - from), from);
    if (got <= 0)
        return 1;
    const char last = tail[got - 1];
    if (stream->binary || last == kCtrlZ)
        return 1;
    return got == 2 && tail[0] == '\r' && last == '\n' ? 1 : 0;
}

}  // namespace tq

HANDLE OpenFileHandle(HWND owner, char* path, int mode) {
    if (!path)
        return nullptr;
    const int base = mode & ~kFileBinary;
    if (base != kFileCreate && base != kFileRead && base != kFileReadWrite && base != kFileWriteExisting)
        return nullptr;
    if (!CheckFileName(owner, path, nullptr))
        return nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (base == kFileCreate && IsReplaced(tq::AnsiPathToNative(path))) {
        tq::FileReplacement replacement;
        if (replacement.Begin(tq::AnsiPathToNative(path))) {
            std::string temp = tq::NativePathToAnsi(replacement.TemporaryPath());
            file = CreateFile(temp.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0,
                              nullptr);
            if (file == INVALID_HANDLE_VALUE)
                replacement.Abandon();
            else
                PendingHandles().emplace(file, std::move(replacement));
        }
    } else if (base == kFileCreate) {
        file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        DWORD access = base == kFileRead            ? GENERIC_READ
                       : base == kFileWriteExisting ? GENERIC_WRITE
                                                    : GENERIC_READ | GENERIC_WRITE;
        file = CreateFile(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        ShowFileError(owner, path, IDS_FILE_CANT_OPEN);
        return nullptr;
    }
    return file;
}

int CloseFileHandle(HANDLE file) {
    if (!file)
        return 0;
    auto it = PendingHandles().find(file);
    if (it == PendingHandles().end())
        return CloseHandle(file) ? 1 : 0;
    tq::FileReplacement replacement = std::move(it->second);
    PendingHandles().erase(it);
    if (!CloseHandle(file))
        return 0;  // the replacement, dropped here, leaves the old file
    return replacement.Commit() ? 1 : 0;
}

int FlushFileHandle(HANDLE file) {
    return file && FlushFileBuffers(file) ? 1 : 0;
}

DWORD GetFileHandleSize(HANDLE file) {
    if (!file)
        return 0;
    DWORD size = GetFileSize(file, nullptr);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

LONG SeekFileHandle(HANDLE file, LONG offset, int origin) {
    if (!file)
        return -1;
    DWORD position = SetFilePointer(file, offset, nullptr, static_cast<DWORD>(origin));
    return position == INVALID_SET_FILE_POINTER || position > static_cast<DWORD>(LONG_MAX)
               ? -1
               : static_cast<LONG>(position);
}

DWORD ReadFileBytes(HANDLE file, void* buffer, DWORD count) {
    DWORD done = 0;
    if (!file || !buffer || !ReadFile(file, buffer, count, &done, nullptr))
        return 0;
    return done;
}

int WriteFileBytes(HANDLE file, const void* buffer, DWORD count) {
    if (!file || file == INVALID_HANDLE_VALUE || !buffer || count == 0)
        return 0;
    DWORD done = 0;
    if (WriteFile(file, buffer, count, &done, nullptr) && done == count)
        return 1;
    auto it = PendingHandles().find(file);
    if (it != PendingHandles().end())
        it->second.MarkFailed();
    return 0;
}

namespace tq {

long GetStreamFileSize(FileStream* stream) {
    if (!stream || !stream->file)
        return -1;
    const int fd = fileno(stream->file);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<long>(info.st_size);
}

}  // namespace tq

long GetStreamPosition(FileStream* stream) {
    if (!stream)
        return 0;
    if (stream->position >= 0)
        return stream->position;
    long position = std::ftell(stream->file);
    return position < 0 ? 0 : position;
}

int SetStreamPosition(FileStream* stream, long position) {
    if (!stream)
        return 0;
    stream->ended = false;
    stream->last = FileStream::Last::None;
    DropAhead(stream);
    std::clearerr(stream->file);
    const bool ok = std::fseek(stream->file, position, SEEK_SET) == 0;
    stream->position = ok ? position : -1;
    return ok ? 1 : 0;
}

long MarkStreamPosition(FileStream* stream) {
    State().markedPosition = GetStreamPosition(stream);
    return State().markedPosition;
}

int RestoreStreamPosition(FileStream* stream) {
    return SetStreamPosition(stream, State().markedPosition);
}

// ---- Lines ------------------------------------------------------------------------------

int WriteTextLine(const char* text, FileStream* stream, int toOem, int addLineEnd) {
    if (!stream)
        return 0;
    char line[kMaxLineChars + 1];
    std::size_t n = text ? strnlen(text, kMaxLineChars) : 0;
    if (n)
        std::memcpy(line, text, n);
    line[n] = '\0';
    std::string utf8;
    const char* bytes = line;
    if (toOem == tq::kToUtf8 && n) {
        utf8 = tq::AnsiToUtf8(std::string_view(line, n));
        bytes = utf8.data();
        n = utf8.size();
    } else if (toOem && n) {
        CharToOemBuff(line, line, static_cast<DWORD>(n));
    }
    if (!WriteRaw(stream, bytes, n) || (addLineEnd && !WriteRaw(stream, "\r\n", 2)))
        return FailWrite(stream);
    return 1;
}

int WriteCharLine(char character, FileStream* stream, int toOem, int addLineEnd) {
    const char text[2] = {character, '\0'};
    return WriteTextLine(text, stream, toOem, addLineEnd);
}

int WriteNumberLine(LONG value, FileStream* stream, int addLineEnd) {
    char text[16];
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(value));
    return WriteTextLine(text, stream, 0, addLineEnd);
}

int WriteCtrlZ(FileStream* stream) {
    if (!stream)
        return 0;
    const char z = kCtrlZ;
    return WriteRaw(stream, &z, 1) ? 1 : FailWrite(stream);
}

int WriteWrappedText(char* text, FileStream* stream, int toOem, int marks) {
    if (!stream)
        return 0;
    if (!text)
        return WriteTextLine("", stream, toOem, 1);
    std::size_t length = std::strlen(text);
    while (length && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '\\'))
        --length;
    text[length] = '\0';
    if (!length)
        return WriteTextLine("", stream, toOem, 1);

    char line[kWrapChars + 3];
    std::size_t used = 0;
    std::size_t lastBreak = 0;  // position in the line of the last break character, 0 for none
    auto emit = [&](const char* mark) {
        line[used] = '\0';
        if (marks)
            std::strcat(line, mark);
        int ok = WriteTextLine(line, stream, toOem, 1);
        used = 0;
        lastBreak = 0;
        return ok;
    };
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) {
            // A lone LF ends a line too, so that texts from Linux keep their line breaks.
            if (!emit("\\"))
                return 0;
            continue;
        }
        if (c == '\n')
            continue;
        if (used == kWrapChars) {
            if (lastBreak > 0) {
                // Cut before the last break character; it begins the next line.
                std::size_t keep = lastBreak;
                std::string rest(line + keep, used - keep);
                used = keep;
                if (!emit("\\\\"))
                    return 0;
                std::memcpy(line, rest.data(), rest.size());
                used = rest.size();
                for (std::size_t k = 1; k < used; ++k)
                    if (IsWrapBreak(line[k]))
                        lastBreak = k;
            } else if (!emit("\\\\")) {
                return 0;
            }
        }
        if (IsWrapBreak(c) && used > 0)
            lastBreak = used;
        line[used++] = c;
    }
    return emit("");
}

int WriteWrappedTextHandle(HGLOBAL text, FileStream* stream, int toOem, int marks) {
    if (!stream)
        return 0;
    if (!text)
        return WriteTextLine("", stream, toOem, 1);
    auto* p = static_cast<char*>(GlobalLock(text));
    if (!p)
        return 0;
    std::size_t length = strnlen(p, GlobalSize(text));
    std::size_t trimmed = length;
    while (trimmed && (p[trimmed - 1] == '\r' || p[trimmed - 1] == '\n' || p[trimmed - 1] == '\\'))
        --trimmed;
    if (trimmed < length)
        p[trimmed] = '\0';
    std::string copy(p, trimmed);
    GlobalUnlock(text);
    return WriteWrappedText(copy.data(), stream, toOem, marks);
}

int WriteHexLines(FileStream* stream, const void* bytes, DWORD count, int marks) {
    if (!stream)
        return 0;
    if (!count)
        return 1;
    if (!bytes)
        return 0;
    static const char kDigits[] = "0123456789abcdef";
    const auto* data = static_cast<const unsigned char*>(bytes);
    char line[kHexDigitsPerLine + 2];
    std::size_t used = 0;
    for (DWORD i = 0; i < count; ++i) {
        line[used++] = kDigits[data[i] >> 4];
        line[used++] = kDigits[data[i] & 15];
        const bool last = i + 1 == count;
        if (used == kHexDigitsPerLine || last) {
            if (marks && !last)
                line[used++] = '\\';
            line[used] = '\0';
            if (!WriteTextLine(line, stream, 0, marks))
                return 0;
            used = 0;
        }
    }
    return 1;
}

int ReadTextLine(FileStream* stream, char* buffer, int max, int fromOem) {
    if (!stream || !buffer || max == 0)
        return 0;
    if (max < 0 || max > 1024)
        max = 1024;
    int n = 0;
    while (n < max - 1) {
        int c = NextChar(stream);
        if (c == EOF)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    while (n > 0 && IsTrailingJunk(buffer[n - 1]))
        --n;
    buffer[n] = '\0';
    if (fromOem && n)
        OemToCharBuff(buffer, buffer, static_cast<DWORD>(n));
    return n;
}

namespace {

// What ReadWholeLine has seen of a line so far, fed a run of its characters at a time.
struct WholeLine {
    char* buffer;
    int max;
    int kept = 0;
    long length = 0;      // characters of the whole line, its line end left out
    long trimmedEnd = 0;  // the line's length once trailing blanks and controls are gone
    int run = 0;          // backslashes ending what was fed
    int marks = 0;        // backslashes ending the line up to trimmedEnd (at most 2)
    bool strayEnd = false;
    bool unended = false;
    bool nul = false;
    bool high = false;  // a byte above ASCII was fed: only then has an OEM line anything to convert

    // The stream ended in the line: in a text stream a line of any character is cut there.
    void EndedUnended(const FileStream* stream) {
        if (!stream->binary && length > 0) {
            unended = true;
            strayEnd = true;
        }
    }

    // The run was already looked through for NUL and bytes above ASCII.
    void Feed(const char* text, std::size_t n) {
        if (n == 0)
            return;
        const std::size_t room = static_cast<std::size_t>(max - 1 - kept);
        const std::size_t copied = std::min(n, room);
        std::memcpy(buffer + kept, text, copied);
        kept += static_cast<int>(copied);
        long last = static_cast<long>(n) - 1;
        while (last >= 0 && IsTrailingJunk(text[last]))
            --last;
        if (last >= 0) {
            long before = last;
            while (before >= 0 && text[before] == '\\')
                --before;
            const long backslashes = last - before + (before < 0 ? run : 0);
            marks = static_cast<int>(std::min<long>(backslashes, 2));
            trimmedEnd = length + last + 1;
        }
        long before = static_cast<long>(n) - 1;
        while (before >= 0 && text[before] == '\\')
            --before;
        const long trailing = static_cast<long>(n) - 1 - before;
        run = static_cast<int>(std::min<long>(before < 0 ? run + trailing : trailing, 2));
        length += static_cast<long>(n);
    }
};

// The first control character (below a blank) in [p, end), or end: the line ends, CR, NUL and
// Ctrl-Z are all controls, so a line's plain text is passed over 16 bytes at a time, in one
// pass. `high` gathers the bytes passed, for their top bits.
const char* FindControl(const char* p, const char* end, unsigned& high) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(0x1F);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto tops = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const auto controls =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, blank), bytes)));
        if (controls) {
            const int at = std::countr_zero(controls);
            high |= tops & ((1u << at) - 1);
            return p + at;
        }
        high |= tops;
    }
#endif
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20)
            return p;
        high |= c >> 7;
    }
    return end;
}

// Reads the rest of the current line, its end taken: LF, CR LF, and in a text stream Ctrl-Z
// (which ends the stream too). A lone CR is a character of the line.
void ReadLineInto(FileStream* stream, WholeLine& line) {
    bool pendingCr = false;  // a text stream's CR at the end of what was read ahead
    while (FillAhead(stream)) {
        const char* begin = stream->ahead.get() + stream->aheadNext;
        const char* end = stream->ahead.get() + stream->aheadEnd;
        if (pendingCr) {
            pendingCr = false;
            if (*begin == '\n') {
                TakeAhead(stream, 1);
                return;
            }
            line.Feed("\r", 1);
            line.strayEnd = true;
        }
        // One pass to the line's end: LF, or in a text stream Ctrl-Z.
        const char* newline = nullptr;
        const char* firstCr = nullptr;
        unsigned high = 0;
        bool nul = false;
        const char* p = begin;
        for (; (p = FindControl(p, end, high)) != end; ++p) {
            if (*p == '\n') {
                newline = p;
                break;
            }
            if (*p == kCtrlZ && !stream->binary)
                break;
            nul = nul || *p == '\0';
            if (*p == '\r' && !firstCr)
                firstCr = p;
        }
        line.nul = line.nul || nul;
        line.high = line.high || high != 0;
        if (p != end && !newline) {
            line.Feed(begin, static_cast<std::size_t>(p - begin));
            TakeAhead(stream, static_cast<std::size_t>(p - begin) + 1);
            stream->ended = true;
            line.EndedUnended(stream);
            return;
        }
        const char* stop = p;
        std::size_t content = static_cast<std::size_t>(stop - begin);
        bool crBeforeLf = false;
        if (!stream->binary && content > 0 && stop[-1] == '\r') {
            // Before LF it belongs to the line end; at the end of what was read ahead the
            // next byte decides.
            --content;
            pendingCr = newline == nullptr;
            crBeforeLf = newline != nullptr;
        }
        // Only CR LF ends a line of the format; the readers of tables refuse any other end.
        if (!stream->binary && ((newline && !crBeforeLf) || (firstCr && firstCr < begin + content)))
            line.strayEnd = true;
        line.Feed(begin, content);
        TakeAhead(stream, static_cast<std::size_t>(stop - begin) + (newline ? 1 : 0));
        if (newline)
            return;
    }
    if (pendingCr) {
        line.Feed("\r", 1);
        line.strayEnd = true;
    }
    line.EndedUnended(stream);
}

// ReadWholeLine of a line of `n` characters at `text`, none of them a control character, ended
// by CR LF: its only trailing junk is blanks.
[[gnu::always_inline]] inline int TakeSimpleLine(FileStream* stream, const char* text, long n, bool high,
                                                 char* buffer, int max, int fromOem, tq::LineEnd* end) {
    long last = n - 1;
    while (last >= 0 && text[last] == ' ')
        --last;
    long before = last;
    while (before >= 0 && text[before] == '\\')
        --before;
    const int marks = static_cast<int>(std::min<long>(last - before, 2));
    const long trimmedEnd = last + 1;
    int kept = static_cast<int>(std::min<long>(n, max - 1));
    std::memcpy(buffer, text, static_cast<std::size_t>(kept));
    TakeAhead(stream, static_cast<std::size_t>(n) + 2);
    if (end) {
        // Field by field: a whole new one is cleared first, which costs more than the line.
        end->cut = n > kept;
        end->marks = marks;
        end->marksKept = static_cast<int>(std::clamp<long>(kept - (trimmedEnd - marks), 0, marks));
        end->markLast = marks > 0 && trimmedEnd == n;
        end->length = n;
        end->strayEnd = false;
        end->unended = false;
        end->nul = false;
    }
    while (kept > 0 && buffer[kept - 1] == ' ')
        --kept;
    buffer[kept] = '\0';
    if (fromOem && kept && high)
        OemToCharBuff(buffer, buffer, static_cast<DWORD>(kept));
    return kept;
}

// ReadWholeLine of any other line: one cut, unended, ended otherwise than in CR LF, holding a
// control character, or lying across the end of what was read ahead.
[[gnu::noinline]] int ReadOtherLine(FileStream* stream, char* buffer, int max, int fromOem,
                                    tq::LineEnd* end) {
    tq::LineEnd seen{};
    if (!stream || !buffer || max <= 0) {
        if (end)
            *end = seen;
        return 0;
    }
    WholeLine line{buffer, max};
    if (!stream->ended) {
        Switch(stream, FileStream::Last::Read);
        ReadLineInto(stream, line);
    }
    int kept = line.kept;
    seen.cut = line.length > kept;
    seen.marks = line.marks;
    seen.markLast = line.marks > 0 && line.trimmedEnd == line.length;
    seen.length = line.length;
    seen.strayEnd = line.strayEnd;
    seen.unended = line.unended;
    seen.nul = line.nul;
    const long markStart = line.trimmedEnd - seen.marks;
    seen.marksKept = static_cast<int>(std::clamp<long>(kept - markStart, 0, seen.marks));
    while (kept > 0 && IsTrailingJunk(buffer[kept - 1]))
        --kept;
    buffer[kept] = '\0';
    if (fromOem && kept && line.high)
        OemToCharBuff(buffer, buffer, static_cast<DWORD>(kept));
    if (end)
        *end = seen;
    return kept;
}

// Nearly every line of a text stream lies whole in what was read ahead and holds no control
// character before its CR LF: it is looked through once and taken at once, in a call that sets
// up nothing the other lines need. -1, with nothing read, for any other line.
[[gnu::always_inline]] inline int ReadSimpleLine(FileStream* stream, char* buffer, int max, int fromOem,
                                                 tq::LineEnd* end) {
    if (!stream || !buffer || max <= 0 || stream->ended)
        return -1;
    Switch(stream, FileStream::Last::Read);
    if (stream->binary || !FillAhead(stream))
        return -1;
    const char* begin = stream->ahead.get() + stream->aheadNext;
    const char* stop = stream->ahead.get() + stream->aheadEnd;
    unsigned high = 0;
    const char* p = FindControl(begin, stop, high);
    if (stop - p < 2 || p[0] != '\r' || p[1] != '\n')
        return -1;
    return TakeSimpleLine(stream, begin, p - begin, high != 0, buffer, max, fromOem, end);
}

}  // namespace

namespace tq {

int ReadWholeLine(FileStream* stream, char* buffer, int max, int fromOem, LineEnd* end) {
    const int kept = ReadSimpleLine(stream, buffer, max, fromOem, end);
    return kept >= 0 ? kept : ReadOtherLine(stream, buffer, max, fromOem, end);
}

int ReadWholeLineUnlessAtEnd(FileStream* stream, char* buffer, int max, int fromOem, LineEnd* end) {
    // A line taken whole from what was read ahead was there: the stream was not at its end (a
    // Ctrl-Z would have been a control character before the line's CR LF).
    const int kept = ReadSimpleLine(stream, buffer, max, fromOem, end);
    if (kept >= 0)
        return kept;
    return IsStreamAtEnd(stream) ? -1 : ReadOtherLine(stream, buffer, max, fromOem, end);
}

bool TakeEmptyLine(FileStream* stream) {
    if (!stream || stream->ended)
        return false;
    Switch(stream, FileStream::Last::Read);
    if (stream->binary || !FillAhead(stream) || stream->aheadEnd - stream->aheadNext < 2)
        return false;
    const char* next = stream->ahead.get() + stream->aheadNext;
    if (next[0] != '\r' || next[1] != '\n')
        return false;
    TakeAhead(stream, 2);
    return true;
}

}  // namespace tq

HGLOBAL ReadWrappedText(FileStream* stream, int fromOem) {
    if (!stream)
        return nullptr;
    std::string text;
    // A line longer than this is cut and its rest passed over; its marks are read at its real
    // end, so the rest is never taken for the next value and the text goes on, or ends, where
    // the writer meant.
    char line[256];
    while (!tq::IsStreamAtEnd(stream)) {
        tq::LineEnd end{};
        const int n = tq::ReadWholeLine(stream, line, sizeof line, fromOem, &end) - end.marksKept;
        text.append(line, static_cast<std::size_t>(n));
        if (end.marks == 0)
            break;
        if (end.marks == 1)
            text += "\r\n";
    }
    if (text.empty())
        return nullptr;
    return GlobalCopy(text.data(), text.size(), 1);
}

char* ReadTextToEnd(FileStream* stream, int fromOem) {
    if (!stream)
        return nullptr;
    std::string text;
    std::string line;
    bool first = true;
    while (!tq::IsStreamAtEnd(stream)) {
        line.clear();
        for (int c; (c = NextChar(stream)) != EOF;) {
            if (c == '\n')
                break;
            line += static_cast<char>(c);
        }
        while (!line.empty() && IsTrailingJunk(line.back()))
            line.pop_back();
        if (fromOem && !line.empty())
            OemToCharBuff(line.data(), line.data(), static_cast<DWORD>(line.size()));
        if (!first)
            text += "\r\n";
        text += line;
        first = false;
    }
    auto* block = static_cast<char*>(AllocBlock(text.size() + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// The longest hexadecimal line kept whole; what a line holds past it is passed over.
constexpr int kHexLineChars = 64 * 1024;

HGLOBAL ReadHexBlock(FileStream* stream) {
    if (!stream)
        return nullptr;
    std::vector<unsigned char> bytes;
    // Our writer breaks runs of digits at 240, but another tool's lines may be longer: they
    // are read whole, and their continuation mark is looked for at their real end, so that
    // the rest of a long line is never taken for the value after the block.
    std::vector<char> buffer(kHexLineChars);
    char* line = buffer.data();
    while (!tq::IsStreamAtEnd(stream)) {
        tq::LineEnd end{};
        int n = tq::ReadWholeLine(stream, line, kHexLineChars, 0, &end);
        const bool more = end.marks > 0;
        if (end.marksKept > 0)
            --n;
        int i = 0;
        for (; i + 1 < n; i += 2)
            bytes.push_back(static_cast<unsigned char>(tq::HexDigitValue(line[i], 0) << 4 |
                                                       tq::HexDigitValue(line[i + 1], 0)));
        if (i < n)
            bytes.push_back(static_cast<unsigned char>(tq::HexDigitValue(line[i], 0)));
        if (!more)
            break;
    }
    if (bytes.empty())
        return nullptr;
    return GlobalCopy(bytes.data(), bytes.size(), 0);
}

// ---- Whole files ----------------------------------------------------------------------

void* ReadWholeFile(HWND owner, const char* path, DWORD* size) {
    if (size)
        *size = 0;
    char local[tq::kPathChars];
    if (!LocalPath(owner, path, local))
        return nullptr;
    HANDLE file = OpenFileHandle(owner, local, kFileRead);
    if (!file)
        return nullptr;
    DWORD high = 0;
    DWORD bytes = GetFileSize(file, &high);
    void* block = nullptr;
    // A file too large for one block is refused like an allocation failure.
    if (bytes != INVALID_FILE_SIZE && bytes != 0 && high == 0 && bytes < 0x7FFFFFFFu) {
        block = AllocBlock(static_cast<SIZE_T>(bytes) + 1);
        if (block && ReadFileBytes(file, block, bytes) != bytes) {
            FreeBlock(block);
            block = nullptr;
        }
    } else if (high != 0 || (bytes >= 0x7FFFFFFFu && bytes != INVALID_FILE_SIZE)) {
        ShowOutOfMemoryBox();
    }
    CloseFileHandle(file);
    if (block && size)
        *size = bytes;
    return block;
}

int WriteWholeFile(HWND owner, const char* path, const void* buffer, DWORD size) {
    char local[tq::kPathChars];
    if (!LocalPath(owner, path, local) || (!buffer && size))
        return 0;
    HANDLE file = OpenFileHandle(owner, local, kFileCreate);
    if (!file)
        return 0;
    if (size && !WriteFileBytes(file, buffer, size)) {
        CloseFileHandle(file);  // drops the new content; the old file stays
        ShowErrorBox(owner, IDS_FILE_CANT_WRITE);
        return 0;
    }
    if (!CloseFileHandle(file)) {
        ShowErrorBox(owner, IDS_FILE_CANT_WRITE);
        return 0;
    }
    return 1;
}
