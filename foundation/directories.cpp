/*
 * Wraps the platform's file calls into steps the program can use directly, asking the user or
 * showing an error box where a decision or failure calls for it. CopyDirectoryTree walks folders
 * recursively and hands the files to CopyFileContents, while SaveTextFile and LoadTextFile ask for
 * a missing path through the file dialog and convert between UTF-8 and the program's single-byte
 * text. Remembered folders live in the INI file. The process's current directory is shared state
 * that EnsureDirectory and RestoreLastDirectory change, so relative paths mean something else
 * after them.
 */
#include "foundation/directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/file_dialogs.h"
#include "foundation/files/file_io.h"
#include "foundation/ini_profile.h"
#include "foundation/message_boxes.h"
#include "foundation/template_variables.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_replace.h"
#include "platform/kernel/text.h"
#include "platform/user/cursor.h"
#include "platform/user/message_box.h"
#include "resources/files_ids.h"

namespace {

constexpr DWORD kCopyChunk = 32767;

// Refuses an overlong path instead of cutting it short, so no caller ends up working on a
// different file. The longest path accepted has kPathChars - 1 characters; buffer must hold
// kPathChars, since the terminator is copied too.
bool CopyPath(const char* path, char* buffer) {
    if (!path)
        return false;
    std::size_t n = std::strlen(path);
    if (n >= static_cast<std::size_t>(tq::kPathChars))
        return false;
    std::memcpy(buffer, path, n + 1);
    return true;
}

// A text file holds UTF-8, as the program and desktop editors write it; one that is not
// UTF-8 was written single-byte, as the program once wrote its texts, and stays as it is.
// The program's text is never longer than its UTF-8, so it takes the same block.
void TextFromUtf8InPlace(char* text) {
    std::string_view bytes(text);
    // Plain ASCII is valid UTF-8 as well and comes out of the conversion unchanged.
    if (!tq::IsValidUtf8(bytes))
        return;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);  // the mark some editors put first
    const std::string ansi = tq::Utf8ToAnsi(bytes);
    // The converted text is a string of its own, so the block that bytes still points into can be
    // overwritten.
    std::memcpy(text, ansi.c_str(), ansi.size() + 1);
}

bool IsExistingDirectory(const char* path) {
    DWORD attributes = GetFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so a missing path
    // has to be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The last character is kept even when it is a slash, so that the root survives: "/a//" becomes
// "/a", "//" becomes "/", and a null path becomes an empty string.
std::string WithoutTrailingSlashes(const char* path) {
    std::string text = path ? path : "";
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Where a folder really is, whatever names or links lead to it.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    // Tells a real id from the empty one. Two unknown ids compare equal, so a match means
    // something only when this is set.
    bool known = false;
    bool operator==(const FolderId&) const = default;
};

FolderId IdOf(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link and the folder it points to give the same id.
    if (::stat(tq::AnsiPathToNative(path).c_str(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
}

// The destination's own location when it lies inside the source (the source is one of
// its real ancestors), so the walk can leave it out; unknown otherwise. Ancestors are
// followed through ".." from the destination itself, so no path text or link can hide it.
FolderId DestinationInside(const std::string& destination, const FolderId& source) {
    const FolderId own = IdOf(destination);
    std::string up = destination;
    // With destination /a/b/c and source /a, the walk visits c, then b, then a, which matches, and
    // the id of c is returned. A destination equal to the source matches in the first round. An
    // unknown source never matches, because each id compared here is known.
    for (FolderId at = own; at.known;) {
        if (at == source)
            return own;
        up += "/..";
        const FolderId parent = IdOf(up);
        if (parent == at)
            break;  // the root is its own parent
        at = parent;
    }
    return {};
}

// Copies one level and calls itself for subfolders, adding up the files copied. A file that fails
// is not counted and does not stop the rest. The guard is passed down unchanged, since the
// destination may lie at any depth of the source.
int CopyTree(const std::string& destination, const std::string& source, const FolderId& guard) {
    CreateDirectory(destination.c_str(), nullptr);  // an existing one is fine
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((source + "/*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    std::vector<WIN32_FIND_DATA> entries;
    do {
        // The whole listing is taken before anything is copied, so entries made by the copying
        // cannot turn up in it, and no search handle stays open during the recursion.
        entries.push_back(data);
    } while (FindNextFile(find, &data));
    FindClose(find);
    int copied = 0;
    for (const auto& entry : entries) {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;  // links are not followed
        std::string from = source + "/" + name;
        std::string to = destination + "/" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A destination inside the source is not copied into itself.
            if (guard.known && IdOf(from) == guard)
                continue;
            copied += CopyTree(to, from, guard);
        } else if (CopyFileContents(to.c_str(), from.c_str())) {
            ++copied;
        }
    }
    return copied;
}

}  // namespace

void SaveLastDirectory(const char* path, const char* iniKey) {
    if (!path || !*path || !iniKey)
        return;
    char directory[tq::kPathChars];
    SplitPath(path, nullptr, directory, nullptr);
    // A path without a folder part leaves the folder remembered earlier in place.
    if (*directory)
        WriteAppIniString(iniKey, directory);
}

void RestoreLastDirectory(const char* iniKey) {
    if (!iniKey)
        return;
    char directory[tq::kPathChars];
    // With nothing stored under the key, the current directory stays as it is. A stored folder
    // that can no longer be entered is passed over without a message.
    if (GetAppIniString(iniKey, directory, sizeof(directory), "") && *directory)
        ChangeDirectory(directory);
}

// Returns 1 only when the folder has become the current one. With ask at 0 a missing folder is
// created without a question; error boxes are shown either way.
int EnsureDirectory(HWND owner, const char* directory, int ask) {
    if (!directory || !*directory)
        return 0;
    // Set before the boxes below, so that their texts can name the folder.
    SetVariable("@DIRNAME", VAR_TEXT, directory);
    if (ChangeDirectory(directory))
        return 1;
    std::string name = WithoutTrailingSlashes(directory);
    // Something of that name exists but could not be entered, such as a plain file, so creating a
    // folder there cannot work.
    if (GetFileAttributes(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ShowErrorBox(owner, IDS_DIRECTORY_INVALID_NAME);
        return 0;
    }
    if (ask && ShowConfirmBox(owner, IDS_DIRECTORY_CREATE_QUESTION, MB_YESNO) != IDYES)
        return 0;
    if (!MakeDirectory(name.c_str())) {
        ShowErrorBox(owner, IDS_DIRECTORY_CANT_CREATE);
        return 0;
    }
    if (ChangeDirectory(directory))
        return 1;
    ShowErrorBox(owner, IDS_DIRECTORY_INVALID_NAME);
    return 0;
}

int RemoveDirectoryPath(const char* path) {
    // RemoveDirectory takes only an empty folder; one with contents stays and gives 0.
    return path && *path && RemoveDirectory(path) ? 1 : 0;
}

int MakeTempFileName(char* out, const char* prefix) {
    if (!out)
        return 0;
    // Emptied first, so that a caller who overlooks the result finds no stale name.
    out[0] = '\0';
    char folder[MAX_PATH];
    char name[MAX_PATH];
    DWORD n = GetTempPath(sizeof(folder), folder);
    // The 0 makes GetTempFileName choose a unique number and create the file, which reserves the
    // name.
    if (n == 0 || n >= sizeof(folder) || !GetTempFileName(folder, prefix ? prefix : "", 0, name))
        return 0;
    if (std::strlen(name) >= static_cast<std::size_t>(tq::kPathChars)) {
        // The file already exists by now, so a name too long to hand back must not leave it
        // behind.
        DeleteFile(name);
        return 0;
    }
    std::strcpy(out, name);
    return 1;
}

namespace tq {

int MakeTempFileNameWithExtension(char* out, const char* prefix, const char* extension) {
    if (!out)
        return 0;
    out[0] = '\0';
    char folder[MAX_PATH];
    DWORD n = GetTempPath(sizeof(folder), folder);
    if (n == 0 || n >= sizeof(folder))
        return 0;
    // Only three characters of the prefix are used, as with GetTempFileName: "report" becomes
    // "rep".
    std::string start = std::string(prefix ? prefix : "").substr(0, 3);
    std::string suffix = extension && *extension ? std::string(".") + extension : std::string();
    // A slash in either part would point into another folder, so "a/b" becomes "a_b".
    for (std::string* part : {&start, &suffix})
        for (char& c : *part)
            if (c == '/')
                c = '_';
    std::string name;
    const int fd = CreateNamedScratchFile(AnsiPathToNative(folder), AnsiPathToNative(start),
                                          AnsiPathToNative(suffix), name);
    if (fd < 0)
        return 0;
    ::close(fd);
    // The native name is kept for unlink, while the caller gets the form that the program's own
    // file calls take.
    std::string shown = NativePathToAnsi(name);
    if (shown.size() >= static_cast<std::size_t>(kPathChars)) {
        ::unlink(name.c_str());
        return 0;
    }
    std::memcpy(out, shown.c_str(), shown.size() + 1);
    return 1;
}

}  // namespace tq

int FileExists(HWND owner, const char* path) {
    char local[tq::kPathChars];
    // CheckFileName works on the local copy, and the attributes are then asked for that same copy.
    if (!CopyPath(path, local) || !CheckFileName(owner, local, nullptr))
        return 0;
    DWORD attributes = GetFileAttributes(local);
    // A folder of that name gives 0, since only files count.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns 1 when the write may go ahead, which includes the case that nothing exists at the path
// and no question is needed.
int ConfirmOverwrite(HWND owner, const char* path) {
    if (!path || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return 1;
    SetVariable("@FILENAME", VAR_TEXT, path);
    return ShowConfirmBox(owner, IDS_FILE_REPLACE_QUESTION, MB_YESNO) != IDNO;
}

int ConfirmAndDeleteFile(HWND owner, const char* path, int ask) {
    if (!path || !*path)
        return 0;
    if (ask) {
        SetVariable("@FILENAME", VAR_TEXT, path);
        if (ShowConfirmBox(owner, IDS_FILE_DELETE_QUESTION, MB_YESNO) == IDNO)
            return 0;
    }
    return DeleteFile(path) ? 1 : 0;
}

int RenameFileReplacing(const char* oldPath, const char* newPath) {
    if (!oldPath || !*oldPath || !newPath || !*newPath)
        return 0;
    // The flags let an existing file at newPath be replaced and allow a move to another volume,
    // which is done as a copy and a delete.
    return MoveFileEx(oldPath, newPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) ? 1 : 0;
}

int CopyFileContents(const char* destination, const char* source) {
    char from[tq::kPathChars], to[tq::kPathChars];
    if (!CopyPath(source, from) || !CopyPath(destination, to))
        return 0;
    // The source is opened first, so a missing one is noticed before the destination is touched.
    HANDLE in = OpenFileHandle(nullptr, from, kFileRead);
    if (!in)
        return 0;
    HANDLE out = OpenFileHandle(nullptr, to, kFileCreate);
    if (!out) {
        CloseFileHandle(in);
        return 0;
    }
    std::vector<char> buffer(kCopyChunk);
    bool ok = true;
    for (;;) {
        DWORD done = 0;
        if (!ReadFile(in, buffer.data(), kCopyChunk, &done, nullptr)) {
            ok = false;  // a copy cut short is no copy
            break;
        }
        // A successful read of no bytes is the end of the file. A source of 70000 bytes is read as
        // 32767, 32767 and 4466 bytes, followed by this empty read.
        if (done == 0)
            break;
        if (!WriteFileBytes(out, buffer.data(), done)) {
            ShowErrorBox(nullptr, IDS_FILE_CANT_WRITE);
            ok = false;
            break;
        }
    }
    CloseFileHandle(in);
    // A failed copy leaves the destination as it was before.
    if (!CloseFileHandle(out))
        ok = false;
    return ok ? 1 : 0;
}

int AppendFileContents(const char* destination, const char* source) {
    char from[tq::kPathChars], to[tq::kPathChars];
    if (!CopyPath(source, from) || !CopyPath(destination, to))
        return 0;
    HANDLE in = OpenFileHandle(nullptr, from, kFileRead);
    if (!in)
        return 0;
    // Opened as an existing file: appending does not create a missing destination.
    HANDLE out = OpenFileHandle(nullptr, to, kFileWriteExisting);
    if (!out) {
        CloseFileHandle(in);
        return 0;
    }
    // One seek both places the handle for appending and gives the length to return to if a write
    // fails. A negative result means the seek failed; then nothing is written or cut.
    const LONG oldEnd = SeekFileHandle(out, 0, FILE_END);
    // Only the bytes the source had at the start: appending a file to itself ends.
    DWORD left = GetFileHandleSize(in);
    std::vector<char> buffer(kCopyChunk);
    bool ok = oldEnd >= 0;
    while (ok && left > 0) {
        // For 40000 bytes the first round reads 32767 and leaves 7233; the second reads those, and
        // being shorter than a chunk, ends the loop.
        DWORD done = ReadFileBytes(in, buffer.data(), left < kCopyChunk ? left : kCopyChunk);
        if (done && !WriteFileBytes(out, buffer.data(), done)) {
            ShowErrorBox(nullptr, IDS_FILE_CANT_WRITE);
            ok = false;
            break;
        }
        if (done < kCopyChunk)
            break;
        left -= done;
    }
    if (!ok && oldEnd >= 0) {
        SeekFileHandle(out, oldEnd, FILE_BEGIN);
        SetEndOfFile(out);
    }
    CloseFileHandle(in);
    CloseFileHandle(out);
    return ok ? 1 : 0;
}

// Returns 0 both when the arguments are refused and when the tree held no file that could be
// copied.
int CopyDirectoryTree(const char* destination, const char* source) {
    if (!destination || !*destination || !source || !*source)
        return 0;
    std::string to = WithoutTrailingSlashes(destination);
    std::string from = WithoutTrailingSlashes(source);
    if (!IsExistingDirectory(from.c_str()))
        return 0;
    CreateDirectory(to.c_str(), nullptr);  // an existing one is fine; it must exist to be found
    // The destination's place is looked up once, before the walk, and handed down as the guard.
    return CopyTree(to, from, DestinationInside(to, IdOf(from)));
}

int SaveTextFile(HWND owner, char* text, const char* path) {
    char local[tq::kPathChars] = {};
    if (!path || !*path) {
        if (!RunFileDialog(owner, IDS_CHOOSE_FILE_TO_SAVE, "*.txt|*.txt|*.*|*.*|", local))
            return 0;
    } else if (!CopyPath(path, local)) {
        return 0;
    }
    // Asked for paths from the dialog and from the caller alike, before kFileCreate opens the
    // file.
    if (!ConfirmOverwrite(owner, local))
        return 0;
    FileStream* stream = OpenFileStream(owner, local, kFileCreate);
    if (!stream)
        return 0;
    // The wait cursor stays until the mouse next moves.
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (!WriteWrappedText(text, stream, tq::kToUtf8, 0)) {
        // Gives the stream up instead of closing it normally, so that half a text is not treated
        // as a finished file.
        tq::AbandonFileStream(stream);
        return 0;
    }
    // Closing can fail too, so its result decides whether the text counts as saved.
    return CloseFileStream(stream);
}

char* LoadTextFile(HWND owner, const char* path) {
    char local[tq::kPathChars] = {};
    if (!path || !*path) {
        if (!RunFileDialog(owner, IDS_CHOOSE_FILE_TO_LOAD, "*.txt|*.txt|*.*|*.*|", local))
            return nullptr;
    } else if (!CopyPath(path, local)) {
        return nullptr;
    }
    FileStream* stream = OpenFileStream(owner, local, kFileRead);
    if (!stream)
        return nullptr;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    char* text = ReadTextToEnd(stream, 0);
    // The stream is closed whether or not the text could be read.
    CloseFileStream(stream);
    if (text)
        TextFromUtf8InPlace(text);
    return text;
}
