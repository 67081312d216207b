// INI files: parsing into lines with their meaning, the edit a write asks for as a pure
// function over those lines, and a durable replacement of the file. A folder lock is held
// while a file is read, changed and replaced, so two writers never lose each other's change;
// the Windows-named functions at the end only translate arguments.

#include "platform/kernel/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/file_replace.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && tq::ToUpperAnsi(a[i]) != tq::ToUpperAnsi(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of an INI file as it stands, with what it means.
struct Line {
    enum Kind { kBlank, kComment, kSection, kEntry };
    std::string_view text;  // without its line end
    std::string_view end;   // "\r\n", "\n", "\r" or "" for a last line without one
    Kind kind = kBlank;
    std::string_view name;   // section name, or key
    std::string_view value;  // trimmed, quotes kept
};

Line ClassifyLine(std::string_view text, std::string_view end) {
    Line line;
    line.text = text;
    line.end = end;
    const std::string_view t = Trim(text);
    if (t.empty()) {
        line.kind = Line::kBlank;
    } else if (t[0] == ';') {
        line.kind = Line::kComment;
    } else if (t[0] == '[') {
        line.kind = Line::kSection;
        const size_t close = t.find(']');
        line.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else {
        line.kind = Line::kEntry;
        const size_t eq = t.find('=');
        line.name = Trim(t.substr(0, eq));
        line.value = eq == std::string_view::npos ? std::string_view() : Trim(t.substr(eq + 1));
    }
    return line;
}

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        const size_t stop = content.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            lines.push_back(ClassifyLine(content.substr(pos), {}));
            break;
        }
        const size_t endLen =
            (content[stop] == '\r' && stop + 1 < content.size() && content[stop + 1] == '\n') ? 2 : 1;
        lines.push_back(ClassifyLine(content.substr(pos, stop - pos), content.substr(stop, endLen)));
        pos = stop + endLen;
    }
    return lines;
}

std::string_view StripQuotes(std::string_view v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

std::string SettingsPath(std::string_view name) {
    const std::string dir = tq::SettingsDir();
    std::string exact = dir + "/" + std::string(name);
    if (access(exact.c_str(), F_OK) == 0) {
        return exact;
    }
    // Windows names are not case-sensitive: a hand-made "win.ini" still serves "WIN.INI".
    if (DIR* d = opendir(dir.c_str())) {
        std::string match;
        while (const dirent* e = readdir(d)) {
            if (SameName(e->d_name, name)) {
                match = dir + "/" + e->d_name;
                break;
            }
        }
        closedir(d);
        if (!match.empty()) {
            return match;
        }
    }
    return exact;
}

std::string ResolvePath(LPCSTR file) {
    if (file == nullptr || *file == 0) {
        return SettingsPath("WIN.INI");
    }
    if (std::strchr(file, '/') != nullptr) {
        return file;
    }
    return SettingsPath(file);
}

// Far beyond any settings file the program writes; a file past it is no settings file.
constexpr off_t kMaxProfileBytes = off_t{4} << 20;

// A settings path that is no settings file is told once, however often it is asked for.
void TellNotASettingsFile(const std::string& path, const char* why) {
    static std::mutex lock;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> hold(lock);
    if (told.insert(path).second) {
        std::fprintf(stderr,
                     "tqdict: the settings file %s %s: its settings are not read, the defaults hold\n",
                     path.c_str(), why);
    }
}

// The whole file; a missing file reads as empty. False when it exists and cannot be read, and
// when it is not a regular file of settings' size (a FIFO would hang the reader, a device
// never end): it then reads as empty, so the defaults hold, and is never replaced.
bool ReadWhole(const std::string& path, std::string& out) {
    out.clear();
    // Without O_NONBLOCK a FIFO's open waits for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes) {
        close(fd);
        TellNotASettingsFile(path, !S_ISREG(st.st_mode) ? "is not a regular file" : "is too large");
        return false;
    }
    char chunk[16384];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            close(fd);
            return n == 0;
        }
        out.append(chunk, static_cast<size_t>(n));
        // A file that grows while it is read stops at the bound too.
        if (out.size() > static_cast<size_t>(kMaxProfileBytes)) {
            close(fd);
            out.clear();
            TellNotASettingsFile(path, "is too large");
            return false;
        }
    }
}

// Copies a value into a caller's buffer with Windows' truncation.
DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const size_t n = std::min<size_t>(value.size(), size - 1);
    if (n != 0) {
        std::memcpy(buffer, value.data(), n);
    }
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Copies a NUL-separated list (each item with its NUL) and the closing NUL.
DWORD CopyList(std::string_view list, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        if (list.empty()) {
            buffer[1] = 0;
        }
        return static_cast<DWORD>(list.empty() ? 0 : list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// Calls visit(line) for each line of the first section named `section` until it returns false.
template <typename Visit>
bool ForEachInSection(std::string_view content, std::string_view section, Visit visit) {
    section = Trim(section);
    bool inSection = false;
    bool found = false;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t stop = content.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            stop = content.size();
        }
        const Line line = ClassifyLine(content.substr(pos, stop - pos), {});
        pos = stop + 1;
        if (line.kind == Line::kSection) {
            if (inSection) {
                break;
            }
            inSection = SameName(line.name, section);
            found = found || inSection;
        } else if (inSection && !visit(line)) {
            break;
        }
    }
    return found;
}

// The first value of the key in the first section of that name, quotes stripped.
bool FindValue(std::string_view content, std::string_view section, std::string_view key,
               std::string_view& value) {
    bool found = false;
    key = Trim(key);
    ForEachInSection(content, section, [&](const Line& l) {
        if (l.kind == Line::kEntry && SameName(l.name, key)) {
            found = true;
            value = StripQuotes(l.value);
            return false;
        }
        return true;
    });
    return found;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// A key that would read back as something else: a line break or "=" splits it, and a
// leading "[" or ";" turns its line into a section header or a comment.
bool IsBadKey(std::string_view key) {
    key = Trim(key);
    return key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos || key[0] == '[' ||
           key[0] == ';';
}

// What a write asks for, applied to the lines of the file.
struct Edit {
    std::string_view section;
    bool deleteSection = false;
    bool replaceSection = false;  // with `entries`
    std::vector<std::string> entries;
    std::string_view key;
    const char* value = nullptr;  // null deletes the key
};

std::string ApplyEdit(std::string_view content, const Edit& edit) {
    std::vector<Line> lines = SplitLines(content);
    const std::string_view eol =
        (content.empty() || content.find("\r\n") != std::string_view::npos) ? "\r\n" : "\n";
    std::string out;
    out.reserve(content.size() + 64);
    // A last line without a line end gets one only when something follows it.
    auto endOpenLine = [&] {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
            out.append(eol);
        }
    };
    auto emit = [&](std::string_view text, std::string_view end) {
        endOpenLine();
        out.append(text);
        out.append(end.empty() ? eol : end);
    };
    auto copyLine = [&](const Line& l) {
        endOpenLine();
        out.append(l.text);
        out.append(l.end);
    };

    bool firstSectionSeen = false;
    bool done = edit.deleteSection || (!edit.replaceSection && edit.value == nullptr);
    size_t i = 0;
    while (i < lines.size()) {
        const Line& line = lines[i];
        if (line.kind != Line::kSection || !SameName(line.name, edit.section)) {
            copyLine(line);
            ++i;
            continue;
        }
        // A section of that name: its body runs to the next section header.
        size_t bodyEnd = i + 1;
        while (bodyEnd < lines.size() && lines[bodyEnd].kind != Line::kSection) {
            ++bodyEnd;
        }
        const bool first = !firstSectionSeen;
        firstSectionSeen = true;
        if (edit.deleteSection) {
            i = bodyEnd;
            continue;
        }
        emit(line.text, line.end);
        if (edit.replaceSection) {
            if (first) {
                for (const std::string& e : edit.entries) {
                    emit(e, {});
                }
                done = true;
            }
            // Blank lines that separate it from the next section stay.
            size_t keep = bodyEnd;
            while (keep > i + 1 && lines[keep - 1].kind == Line::kBlank) {
                --keep;
            }
            for (size_t j = first ? keep : i + 1; j < bodyEnd; ++j) {
                copyLine(lines[j]);
            }
            i = bodyEnd;
            continue;
        }
        // Last line of the body that is not blank: a new key goes after it.
        size_t lastFilled = i;
        for (size_t j = i + 1; j < bodyEnd; ++j) {
            if (lines[j].kind != Line::kBlank) {
                lastFilled = j;
            }
        }
        for (size_t j = i + 1; j < bodyEnd; ++j) {
            const Line& l = lines[j];
            const bool match = l.kind == Line::kEntry && SameName(l.name, edit.key);
            if (match && edit.value == nullptr) {
                continue;  // every occurrence goes, so that no later one shows through
            }
            if (match && first && !done) {
                emit(std::string(edit.key) + "=" + edit.value, l.end);
                done = true;
            } else {
                copyLine(l);
            }
            if (j == lastFilled && first && !done) {
                emit(std::string(edit.key) + "=" + edit.value, {});
                done = true;
            }
        }
        if (first && !done) {  // the section had nothing but blank lines
            emit(std::string(edit.key) + "=" + edit.value, {});
            done = true;
        }
        i = bodyEnd;
    }
    if (!done) {
        if (!out.empty()) {
            endOpenLine();
            if (!lines.empty() && lines.back().kind != Line::kBlank) {
                out.append(eol);
            }
        }
        emit("[" + std::string(edit.section) + "]", {});
        if (edit.replaceSection) {
            for (const std::string& e : edit.entries) {
                emit(e, {});
            }
        } else {
            emit(std::string(edit.key) + "=" + edit.value, {});
        }
    }
    return out;
}

// Holds the folder's lock while a file of it is read, changed and replaced, so that two
// programs writing settings at once do not lose each other's changes.
class FolderLock {
public:
    explicit FolderLock(const std::string& path) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) {
            close(fd_);  // releases the lock
        }
    }

private:
    int fd_ = -1;
};

BOOL WriteEdit(LPCSTR file, const Edit& edit) {
    const std::string path = ResolvePath(file);
    const FolderLock lock(path);
    std::string content;
    if (!ReadWhole(path, content)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::string updated = ApplyEdit(content, edit);
    if (updated == content) {
        return TRUE;
    }
    return tq::ReplaceFileContents(path, updated) ? TRUE : FALSE;
}

std::string_view DefaultText(LPCSTR defaultValue) {
    std::string_view d = defaultValue == nullptr ? std::string_view() : defaultValue;
    while (!d.empty() && d.back() == ' ') {
        d.remove_suffix(1);
    }
    return d;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (section == nullptr) {
        return GetPrivateProfileSectionNames(buffer, size, file);
    }
    std::string content;
    ReadWhole(ResolvePath(file), content);
    if (key == nullptr) {
        std::string list;
        ForEachInSection(content, section, [&](const Line& l) {
            if (l.kind == Line::kEntry && !l.name.empty()) {
                list.append(l.name);
                list += '\0';
            }
            return true;
        });
        return CopyList(list, buffer, size);
    }
    std::string_view value;
    const bool found = FindValue(content, section, key, value);
    return CopyValue(found ? value : DefaultText(defaultValue), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
    if (section == nullptr || key == nullptr) {
        return static_cast<UINT>(defaultValue);
    }
    std::string content;
    ReadWhole(ResolvePath(file), content);
    std::string_view value;
    if (!FindValue(content, section, key, value)) {
        return static_cast<UINT>(defaultValue);
    }
    size_t i = 0;
    const bool negative = !value.empty() && value[0] == '-';
    if (!value.empty() && (value[0] == '-' || value[0] == '+')) {
        ++i;
    }
    long long v = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        v = std::min<long long>(v * 10 + (value[i] - '0'), static_cast<long long>(UINT_MAX));
    }
    return static_cast<UINT>(negative ? -v : v);
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::string content;
    ReadWhole(ResolvePath(file), content);
    std::string list;
    if (section != nullptr) {
        ForEachInSection(content, section, [&](const Line& l) {
            if (l.kind == Line::kEntry) {
                list.append(l.name);
                if (l.text.find('=') != std::string_view::npos) {
                    list += '=';
                    list.append(l.value);
                }
                list += '\0';
            }
            return true;
        });
    }
    return CopyList(list, buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::string content;
    ReadWhole(ResolvePath(file), content);
    std::string list;
    for (const Line& l : SplitLines(content)) {
        if (l.kind == Line::kSection) {
            list.append(l.name);
            list += '\0';
        }
    }
    return CopyList(list, buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (section == nullptr || HasLineBreak(section) || std::strchr(section, ']') != nullptr ||
        (key != nullptr && IsBadKey(key)) || (value != nullptr && HasLineBreak(value))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Edit edit;
    edit.section = Trim(section);
    if (key == nullptr) {
        edit.deleteSection = true;
    } else {
        edit.key = Trim(key);
        edit.value = value;
    }
    return WriteEdit(file, edit);
}

BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR lines, LPCSTR file) {
    if (section == nullptr || HasLineBreak(section) || std::strchr(section, ']') != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Edit edit;
    edit.section = Trim(section);
    if (lines == nullptr) {
        edit.deleteSection = true;
    } else {
        edit.replaceSection = true;
        for (const char* p = lines; *p != 0; p += std::strlen(p) + 1) {
            if (HasLineBreak(p)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            edit.entries.emplace_back(p);
        }
    }
    return WriteEdit(file, edit);
}

namespace {

// A machine without a printer entry still prints: WIN.INI answers the PDF printer of the
// drawing layer as its default and as an installed device. A DEVICE key that is present,
// even empty, is the user's word and hides it.
constexpr std::string_view kPdfDevice = "PDF";
constexpr std::string_view kPdfDeviceLine = "PDF,PDF,PDF:";
constexpr std::string_view kPdfDevicesValue = "PDF,PDF:";

bool NamesDefaultPrinter(std::string_view content) {
    std::string_view value;
    return FindValue(content, "windows", "device", value);
}

}  // namespace

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0 || section == nullptr) {
        return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
    }
    std::string content;
    ReadWhole(ResolvePath("WIN.INI"), content);
    if (NamesDefaultPrinter(content)) {
        return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
    }
    if (SameName(Trim(section), "windows") && key != nullptr && SameName(Trim(key), "device")) {
        return CopyValue(kPdfDeviceLine, buffer, size);
    }
    if (SameName(Trim(section), "devices")) {
        std::string_view value;
        const bool listed = FindValue(content, "devices", kPdfDevice, value);
        if (key == nullptr && !listed) {
            std::string list(kPdfDevice);
            list += '\0';
            ForEachInSection(content, "devices", [&](const Line& l) {
                if (l.kind == Line::kEntry && !l.name.empty()) {
                    list.append(l.name);
                    list += '\0';
                }
                return true;
            });
            return CopyList(list, buffer, size);
        }
        if (key != nullptr && !listed && SameName(Trim(key), kPdfDevice)) {
            return CopyValue(kPdfDevicesValue, buffer, size);
        }
    }
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

namespace tq::test_hooks {

void FailProfileWritesBeforeReplace(bool fail) {
    FailFileReplacementAt(fail ? ReplaceStep::kRename : ReplaceStep::kNone);
}

}  // namespace tq::test_hooks
