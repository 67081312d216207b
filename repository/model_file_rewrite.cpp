#include "repository/model_file_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>

#include "foundation/file_io.h"
#include "foundation/message_boxes.h"
#include "foundation/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/kernel/file.h"
#include "repository/run_drivers.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

test_hooks::RewriteStep g_failAt = test_hooks::RewriteStep::kNone;
std::function<void(test_hooks::RewriteStep)> g_onStep;

bool Failing(test_hooks::RewriteStep step) {
    if (g_onStep) {
        g_onStep(step);
    }
    return g_failAt == step;
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A new private file of the folder, or empty.
std::string NewTemporary(const std::string& folder, const char* prefix) {
    char name[kPathChars] = {};
    if (folder.size() + 16 >= sizeof name || GetTempFileName(folder.c_str(), prefix, 0, name) == 0) {
        return {};
    }
    return name;
}

void Remove(const std::string& path) {
    if (!path.empty()) {
        ::unlink(AnsiPathToNative(path).c_str());
    }
}

// The bytes of `from` into the new file `to`, flushed to the disk.
bool CopyWhole(const std::string& from, const std::string& to) {
    const int in = ::open(AnsiPathToNative(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    const int out = ::open(AnsiPathToNative(to).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0;
    char buffer[32767];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        ok = n > 0 && ::write(out, buffer, static_cast<std::size_t>(n)) == n;
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    if (out >= 0) {
        ok = ::close(out) == 0 && ok;
    }
    return ok;
}

// The current file under the backup's name: linked where the file system allows it,
// else copied; an older backup is replaced in one step, so a backup is always whole.
bool MakeBackup(const std::string& path, const std::string& backup) {
    const std::string staged = NewTemporary(Folder(backup), "BAK");
    if (staged.empty()) {
        return false;
    }
    const std::string nativeStaged = AnsiPathToNative(staged);
    ::unlink(nativeStaged.c_str());
    bool ok = ::link(AnsiPathToNative(path).c_str(), nativeStaged.c_str()) == 0;
    if (!ok) {
        const int fd = ::open(nativeStaged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ok = fd >= 0 && ::close(fd) == 0 && CopyWhole(path, staged);
    }
    ok = ok && !Failing(test_hooks::RewriteStep::kBackup) &&
         ::rename(nativeStaged.c_str(), AnsiPathToNative(backup).c_str()) == 0;
    if (!ok) {
        ::unlink(nativeStaged.c_str());
    }
    return ok;
}

// The new file takes the model file's permissions, then its name.
bool ReplaceModelFile(const std::string& fresh, const std::string& path) {
    struct stat old {};
    const std::string nativePath = AnsiPathToNative(path);
    const std::string nativeFresh = AnsiPathToNative(fresh);
    if (::stat(nativePath.c_str(), &old) == 0) {
        ::chmod(nativeFresh.c_str(), old.st_mode & 07777);
    }
    return !Failing(test_hooks::RewriteStep::kRename) &&
           ::rename(nativeFresh.c_str(), nativePath.c_str()) == 0;
}

int NotUpdated(HWND window, const std::string& path, const std::string& temporary) {
    Remove(temporary);
    SetVariable("@FILENAME", VAR_TEXT, path.c_str());
    ShowErrorBox(window, IDS_RUN_FILE_NOT_UPDATED);
    return 0;
}

}  // namespace

std::string ModelFileBackupPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const bool isBackup = hasExtension && strcasecmp(path.c_str() + dot + 1, "cns") == 0;
    return stem + (isBackup ? ".cn1" : ".cns");
}

namespace test_hooks {
void FailModelFileRewriteAt(RewriteStep step) {
    g_failAt = step;
}
void OnModelFileRewriteStep(std::function<void(RewriteStep)> hook) {
    g_onStep = std::move(hook);
}
}  // namespace test_hooks

}  // namespace tq

using namespace tq;

int ReextractModelFile(HWND window, RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    const std::string path = run->filePath;
    const std::string temporary =
        Failing(test_hooks::RewriteStep::kTemporary) ? std::string() : NewTemporary(Folder(path), "UPD");
    if (temporary.empty()) {
        return NotUpdated(window, path, temporary);
    }
    RunContext extraction;
    InitExtractionContext(&extraction);
    extraction.fromDde = run->fromDde;
    extraction.callerWindow = run->callerWindow;
    CopyStringN(extraction.modelType, run->modelType, 3);
    extraction.projectId = run->projectId;
    CopyStringN(extraction.projectName, run->projectName, 30);
    CopyStringN(extraction.projectCode, run->projectCode, 30);
    extraction.modelId = run->modelId;
    CopyStringN(extraction.modelName, run->modelName, 30);
    CopyStringN(extraction.modelCode, run->modelCode, 30);
    CopyStringN(extraction.filePath, temporary.c_str(), kPathChars - 1);

    AppendToMessagesWindow(window, "");
    SetVariable("@FILENAME", VAR_TEXT, path.c_str());
    AppendMessageIdToMessagesWindow(window, IDS_RUN_UPDATING_FILE);
    AppendToMessagesWindow(window, "");
    if (!RunExtractionEngine(window, &extraction, 0, 1) || Failing(test_hooks::RewriteStep::kExtraction)) {
        Remove(temporary);
        ShowErrorBox(window, IDS_RUN_EXTRACTION_FAILED);
        return 0;
    }
    if (!MakeBackup(path, ModelFileBackupPath(path)) || !ReplaceModelFile(temporary, path)) {
        return NotUpdated(window, path, temporary);
    }
    return 1;
}
