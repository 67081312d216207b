/*
 * Writes a dictionary model out to a model file. ExtractModelFile handles what surrounds the
 * writing: the overwrite question, the stream, the prefetched long texts, the tracking of
 * extracted objects and the clean-up. The engine supplies the sections, and WriteModelFileSections
 * is the common walk that writes headers, object steps and sub-models in order. The first step
 * that fails ends the walk, and the stream is then abandoned instead of closed.
 */
#include "repository/model_file_extraction.h"

#include <optional>

#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/directories.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "repository/extracted_objects.h"
#include "repository/graphic_sections.h"
#include "repository/model_file_sections.h"
#include "repository/submodel_sections.h"
#include "resources/repository_ids.h"

namespace tq {

namespace {

// The steps run from left to right and stop at the first failure. The sub-model flag set by the
// first is handed to the graphic sections, so they cannot go before it.
int WriteAll(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
             const ModelFileExtraction& engine) {
    int hasSubmodels = 0;
    return engine.writeSections(hwnd, run, file, model, &hasSubmodels) &&
           (engine.afterObjects == nullptr || engine.afterObjects(hwnd, run, file, model)) &&
           ExtractGraphicSections(hwnd, run, file, model, &hasSubmodels);
}

}  // namespace

int WriteModelFileSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model,
                           const ModelFileWriting& writing, int* hasSubmodels) {
    if (hasSubmodels != nullptr) {
        *hasSubmodels = 0;
    }
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    // Called on its own, the walk checks its references itself.
    std::optional<ExtractedObjectsScope> objects;
    // The scope exists only when the walk checks references, and it lives until the function
    // returns, so it covers each section written below.
    if (writing.checksReferences && !objects.emplace(hwnd, run->modelId).ok()) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    if (!writing.writeFileHeader(hwnd, file, user ? user->NAME : "") ||
        !writing.writeModel(hwnd, run, file, model)) {
        return 0;
    }
    AnnounceRunModel(hwnd, run, model);
    for (const ModelFileWriteStep& step : writing.steps) {
        AppendMessageIdToMessagesWindow(hwnd, step.line);
        if (!step.write(hwnd, run, file, model)) {
            return 0;
        }
    }
    // Comes after the object steps, when the objects they cover have been through the walk, and
    // before the sub-model sections.
    if (writing.checksReferences && !WarnObjectsWithoutClassRow(hwnd)) {
        return 0;
    }
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_SECTION_SUBMODELS);
    int withSubmodels = 0;
    if (!WriteSubModelSection(hwnd, run, file, model, &withSubmodels)) {
        return 0;
    }
    if (hasSubmodels != nullptr) {
        *hasSubmodels = withSubmodels;
    }
    // Sub-objects are written only if the sub-model section reported sub-models; otherwise the
    // file has neither the section nor its message.
    if (withSubmodels) {
        AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_SECTION_SUBOBJECTS);
        if (!WriteSubObjectSection(hwnd, run, file, model)) {
            return 0;
        }
    }
    // A failed read of the model's objects would have let a reference through unchecked.
    return !objects || objects->ok() ? 1 : 0;
}

int ExtractModelFile(HWND hwnd, RunContext* run, int noQuestion, const ModelFileExtraction& engine,
                     ModelFileHeader* model) {
    if (run == nullptr || model == nullptr || !engine.isOwnType(run->modelType)) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    if (!noQuestion && !ConfirmOverwrite(hwnd, path)) {
        return 0;
    }
    // Written beside the old file: a failed extraction leaves that one as it was.
    FileStream* file = OpenFileStream(hwnd, path, kFileCreate);
    if (file == nullptr) {
        return 0;
    }
    WaitCursor wait;
    model->id = run->modelId;
    int done = 0;
    {
        // The model's long texts in two statements, not a round trip or two per text.
        const ModelTextsPrefetch texts(hwnd, run->modelId);
        // What the file holds, so that no row names an object it does not.
        std::optional<ExtractedObjectsScope> objects;
        // An engine that does not check references needs no scope and counts as tracked; otherwise
        // a scope that fails to load prevents any writing.
        const bool tracked = !engine.checksReferences || objects.emplace(hwnd, run->modelId).ok();
        done =
            texts.ok() && tracked && WriteAll(hwnd, run, file, model, engine) && (!objects || objects->ok());
    }
    // Runs on success and failure alike, once the block above has destroyed the prefetched texts
    // and the object scope.
    RollbackTransaction(hwnd);
    engine.freeTexts(model);
    if (!done) {
        AbandonFileStream(file);
        return 0;
    }
    // The result is 1 only if closing the stream also works, so a failure at that last point is
    // not reported as a finished extraction.
    return CloseFileStream(file) ? 1 : 0;
}

}  // namespace tq
