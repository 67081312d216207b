#include "repository/model_file_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>

#include "foundation/files/file_io.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "platform/kernel/file.h"
#include "repository/run_drivers.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

struct RewriteHooks {
    test_hooks::RewriteStep failAt = test_hooks::RewriteStep::kNone;
    std::function<void(test_hooks::RewriteStep)> onStep;
};

RewriteHooks& Hooks() {
    static RewriteHooks hooks;
    return hooks;
}

bool Failing(test_hooks::RewriteStep step) {
    if (Hooks().onStep) {
        Hooks().onStep(step);
    }
    return Hooks().failAt == step;
}

// The current file under the backup's name, an older backup deleted first: a hard link
// where the file system allows one, else a copy put in place only when whole. Killed half
// way, the backup is absent or complete.
bool MakeBackup(const std::string& path, const std::string& backup) {
    const std::string nativeBackup = AnsiPathToNative(backup);
    if (::unlink(nativeBackup.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    if (Failing(test_hooks::RewriteStep::kBackup)) {
        return false;
    }
    return ::link(AnsiPathToNative(path).c_str(), nativeBackup.c_str()) == 0 ||
           CopyFile(path.c_str(), backup.c_str(), TRUE) != FALSE;
}

int NotUpdated(HWND window, const std::string& path) {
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
    Hooks().failAt = step;
}
void OnModelFileRewriteStep(std::function<void(RewriteStep)> hook) {
    Hooks().onStep = std::move(hook);
}
}  // namespace test_hooks

}  // namespace tq

using namespace tq;

int ReextractModelFile(HWND window, RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    const std::string path = run->filePath;
    // The new file is written without a name beside the old one and takes its place only
    // after the backup: a failure or a kill at any step leaves no temporary behind.
    HeldFileReplacement fresh;
    if (!fresh.Begin(path.c_str()) || Failing(test_hooks::RewriteStep::kTemporary)) {
        return NotUpdated(window, path);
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
    CopyStringN(extraction.filePath, path.c_str(), kPathChars - 1);

    AppendToMessagesWindow(window, "");
    SetVariable("@FILENAME", VAR_TEXT, path.c_str());
    AppendMessageIdToMessagesWindow(window, IDS_RUN_UPDATING_FILE);
    AppendToMessagesWindow(window, "");
    if (!RunExtractionEngine(window, &extraction, 0, 1) || Failing(test_hooks::RewriteStep::kExtraction) ||
        !fresh.Written()) {
        ShowErrorBox(window, IDS_RUN_EXTRACTION_FAILED);
        return 0;
    }
    if (!MakeBackup(path, ModelFileBackupPath(path)) || Failing(test_hooks::RewriteStep::kRename) ||
        !fresh.Commit()) {
        return NotUpdated(window, path);
    }
    return 1;
}
