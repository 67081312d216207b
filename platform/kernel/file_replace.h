// Replacing a file: the one way the program puts new content in place of a file.
//
// The new content goes to a temporary file beside the target and takes the target's name
// in one step, only once it is complete and on disk, so at every moment the name holds
// either the whole old file or the whole new one. A failure at any step leaves the old file
// as it was and removes the temporary. A replaced file keeps its permissions; a new file
// gets the caller's mode trimmed by the umask, as any file the user makes. A link is
// followed: the file it leads to is replaced and the link stays.
//
// The temporary has no name where the file system allows it, so a killed writer leaves
// nothing behind; it is named only for the moment of the rename over an existing file, or
// throughout where the file system refuses unnamed files. A named temporary carries its
// maker's process id: the next replacement in that folder removes it once that process is
// gone and no writer holds it.
//
// Paths here are native (the file system's bytes).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tq {

struct ReplaceOptions {
    // Permissions of a file that did not exist before, trimmed by the umask.
    mode_t newFileMode = 0666;
    // Give the file exactly newFileMode, also when it replaces one (a copy takes its
    // source's mode, a private file 0600).
    bool forceMode = false;
    // Fail with ERROR_FILE_EXISTS when the target exists by the time the content is ready.
    bool refuseExisting = false;
};

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // An unfinished replacement is abandoned.
    ~FileReplacement();

    // Starts replacing `path`. False (GetLastError set) when the target is a folder or
    // another kind of non-file, is read-only or not writable by the user, or no
    // temporary can be made beside it.
    bool Begin(const std::string& path, const ReplaceOptions& options = {});
    // Appends to the temporary; a failed write makes Commit fail.
    bool Write(const void* data, std::size_t size);
    // For writers that keep their own descriptor (a dup) or open the temporary by its path
    // (a /proc/self/fd path while it has no name); whatever they write must be flushed and
    // closed before Commit.
    int Descriptor() const { return fd_; }
    const std::string& TemporaryPath() const { return temp_; }
    // The file that will be replaced: the target, or the file a link to it leads to.
    const std::string& TargetPath() const { return target_; }
    bool Active() const { return fd_ >= 0; }
    // Records a failure of the caller's own writes, so Commit refuses.
    void MarkFailed() { failed_ = true; }

    // Flushes the temporary to disk, puts it in the target's place and flushes the folder.
    // False (GetLastError set) on any failure: the temporary is gone and the target is as
    // it was.
    bool Commit();
    // Drops the temporary; the target stays as it was.
    void Abandon();

private:
    int fd_ = -1;
    std::string target_;
    std::string temp_;
    ReplaceOptions options_;
    mode_t mode_ = 0600;
    bool setMode_ = false;  // mode_ is given at the end; else the creation's mode stays
    bool named_ = false;    // the temporary has a name in the folder
    bool failed_ = false;

    bool PutInPlace();
};

// The whole new content at once.
bool ReplaceFileContents(const std::string& path, std::string_view content,
                         const ReplaceOptions& options = {});

// A new private file (mode 0600, read and write) for scratch work reached only through its
// descriptor: it has no name in `folder`, so nothing of it outlives the process, even a
// killed one. Where the file system refuses unnamed files it is made under a new name that
// begins with `prefix`, and the name goes at once. -1 (errno set) when none can be made.
int OpenScratchFile(const std::string& folder, std::string_view prefix);
// A new private file (mode 0600, read and write) of `folder` for scratch work that must keep
// its name while it is used, as a file another program opens: `prefix`, this process's id,
// '-', six random characters and `suffix`, made exclusively; `path` receives the name. Such
// files left there by a process that is gone (killed before it removed its own) are removed
// first. -1 (errno set) when none can be made.
int CreateNamedScratchFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                           std::string& path);

}  // namespace tq

namespace tq::test_hooks {

// The steps of a replacement, in order.
enum class ReplaceStep { kNone, kCreate, kWrite, kSync, kRename };

// While set, every file replacement fails at that step as a cut-off write would: creating
// the temporary, writing the content, flushing it to disk, or renaming it over the target.
void FailFileReplacementAt(ReplaceStep step);
// While set, temporaries and scratch files are named files, as on a file system without
// unnamed ones.
void UseNamedTemporaries(bool named);

}  // namespace tq::test_hooks
