// Rewriting a consolidated model file from the dictionary, so that it carries the ids and
// the extraction date of what was just stored. The new file is extracted beside the old
// one, without a name; the old one is kept as a backup (same name with the extension "cns",
// or "cn1" for a file that already has "cns", an older backup replaced); then the new file
// takes the model file's name and permissions. Whatever step fails, or wherever the program
// is killed, the model file is left whole, old or new, the backup is absent or complete, and
// no temporary file stays behind.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"
#include "repository/run_context.h"

// 1 when the file was rewritten; else 0 after 6058 (the extraction failed) or 6059.
int ReextractModelFile(HWND window, RunContext* run);

namespace tq {

// The backup's name for a model file.
std::string ModelFileBackupPath(const std::string& path);

namespace test_hooks {

// The steps of a rewrite, in order; while set, the rewrite fails at that step.
enum class RewriteStep { kNone, kTemporary, kExtraction, kBackup, kRename };
void FailModelFileRewriteAt(RewriteStep step);
// Called as each step is reached (the extraction step once the new file is written).
void OnModelFileRewriteStep(std::function<void(RewriteStep)> hook);

}  // namespace test_hooks
}  // namespace tq
