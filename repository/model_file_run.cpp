#include "repository/model_file_run.h"

#include <optional>
#include <string>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "foundation/application.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/dictionary_write_lock.h"
#include "repository/generic_objects.h"
#include "repository/graphic_sections.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/model_lookups.h"
#include "repository/object_designation.h"
#include "repository/run_deletions.h"
#include "repository/run_keys.h"
#include "repository/run_memberships.h"
#include "repository/run_object_rows.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/selection_set.h"
#include "resources/repository_ids.h"

namespace tq {

namespace {

// Everything the run holds, released on every way out.
class RunResources {
public:
    RunResources(FileStream* file, HCURSOR cursor) : file_(file), cursor_(cursor) {}
    ~RunResources() {
        FreeConsolidationSelection();
        if (maps_) {
            DestroyConsolidationIdMap();
        }
        CloseFileStream(file_);
        RestoreCursor(cursor_);
    }
    RunResources(const RunResources&) = delete;
    RunResources& operator=(const RunResources&) = delete;
    void MapsCreated() { maps_ = true; }

private:
    FileStream* file_;
    HCURSOR cursor_;
    bool maps_ = false;
};

bool ChangesNothing(const RunContext* run) {
    return run->mode == kRunModeSimulate || run->mode == kRunModeCompare;
}

int RunSteps(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model, const ModelFileRun& engine,
             RunResources* resources) {
    if (!ChangesNothing(run) && !TakeDictionaryWriteLock(hwnd)) {
        return 0;
    }
    if (run->mode == kRunModeReplace && !CheckModelAccess(hwnd, run, engine.modelClass, engine.deleteModel)) {
        return 0;
    }
    if (!CreateConsolidationIdMap()) {
        return 0;
    }
    resources->MapsCreated();
    StartConsolidationRun(hwnd, 0);
    // A comparison changes nothing, so what it shows of the dictionary is read ahead.
    std::shared_ptr<void> readAhead;
    if (run->mode == kRunModeCompare && engine.holdForComparison != nullptr) {
        readAhead = engine.holdForComparison();
    }
    // A run names each object it writes in the Messages window: its class's words once.
    const DesignationScope designations;
    // A run that writes asks for its matching look-ups a class at a time, and for its
    // objects' rows, their texts and its memberships a model at a time.
    std::optional<RunObjectRowsScope> objectRows;
    std::optional<RunTextsScope> texts;
    std::optional<RunMembershipsScope> memberships;
    std::optional<ModelLookupScope> lookups;
    std::optional<RunDeletionsScope> deletions;
    std::optional<RunKeysScope> keys;
    if (run->mode != kRunModeCompare) {
        keys.emplace();
        // Matched by key (as the model's header, read later, may say), the run compares rows:
        // their stamps are read only if asked for.
        objectRows.emplace([run] { return run->subMode == kRunSubModeMatchedByKey; });
        texts.emplace();
        memberships.emplace();
        lookups.emplace(ModelLookupScope::RunWrites::Yes);
        deletions.emplace();
    }
    if (!engine.readSections(hwnd, run, file, model)) {
        return 0;
    }
    // What the objects the run deleted still take, once every row that may name another is read.
    if (deletions &&
        !(FinishRunDeletions(hwnd) && DropDeletedObjectsFromLists(hwnd, run, model->id, engine.objectLists) &&
          FinishRunMemberships(hwnd))) {
        return 0;
    }
    if (run->mode == kRunModeCompare && run->listMissing && !ReportObjectsMissingFromFile(hwnd, run, model)) {
        return 0;
    }
    if (IsOperationCancelled()) {
        return 0;
    }
    if (engine.afterObjects != nullptr && !engine.afterObjects(hwnd, run, file, model)) {
        return 0;
    }
    if (!ChangesNothing(run)) {
        if (!ConsolidateGraphicSections(hwnd, run, file, model)) {
            return 0;
        }
        if (engine.afterGraphics != nullptr) {
            engine.afterGraphics(hwnd, file);
        }
    }
    return IsOperationCancelled() ? 0 : 1;
}

// A run that stops says where it stood in its file, so that the row (or the table) whose step
// failed is known even where nothing else said why: a statement that found no row, say.
void ReportRunStop(HWND hwnd, FileStream* file) {
    const StreamNote* note = GetStreamNote(file);
    if (note == nullptr || note->table.empty()) {
        return;
    }
    SetVariable("@TABLENAME", VAR_TEXT, note->table.c_str());
    SetVariable("@ROWNUMBER", VAR_TEXT, std::to_string(note->rows).c_str());
    AppendMessageIdToMessagesWindow(hwnd, note->rows > 0 ? IDS_RUN_STOPPED_AT_ROW : IDS_RUN_STOPPED_AT_TABLE);
}

// Rolls back whatever did not go all the way; 1 when committed or, for a run that changes
// nothing, ran to its end.
int EndTransaction(HWND hwnd, const RunContext* run, bool wentThrough) {
    if (!wentThrough) {
        RollbackTransaction(hwnd);
        return 0;
    }
    if (ChangesNothing(run)) {
        RollbackTransaction(hwnd);
        return 1;
    }
    if (run->options.Confirmation && !AskCommitConsolidation(hwnd)) {
        RollbackTransaction(hwnd);
        return 0;
    }
    if (!CommitTransaction(hwnd)) {
        RollbackTransaction(hwnd);
        return 0;
    }
    return 1;
}

// A run that filled a model's tables leaves a PostgreSQL server without statistics of their
// rows until its own analysis comes round, a minute or more later: a comparison or extraction
// of the model meanwhile hashes all of the model's objects once for each class. A run that
// added this many objects has the statistics gathered once it committed, in a transaction of
// their own that waits on no other session (a table being analysed is passed over). A server
// that refuses (an older one, a login that does not own the tables) only plans worse.
constexpr long kObjectsWorthStatistics = 1000;

void GatherPlannerStatistics(HWND hwnd, UINT sql) {
    const std::uint32_t display = SetDbErrorDisplayMode(0);
    if (ExecuteSqlById(hwnd, sql)) {
        CommitTransaction(hwnd);
    } else {
        RollbackTransaction(hwnd);
    }
    SetDbErrorDisplayMode(display);
}

}  // namespace

int RunModelFileConsolidation(HWND hwnd, RunContext* run, const ModelFileRun& engine,
                              ModelFileHeader* model) {
    if (run == nullptr || model == nullptr) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    FileStream* file = OpenFileStream(hwnd, path, kFileRead);
    if (file == nullptr) {
        return 0;
    }
    int result = 0;
    const long objectsBefore = InsertedObjectCount();
    {
        RunResources resources(file, SetWaitCursor());
        // A file whose last line was cut is damaged: the user learns it before any question.
        if (!IsLastLineEnded(file)) {
            NoteTableFileDamage(file, FileDamage::kLastLineCut);
        }
        bool wentThrough = !IsTableFileCut(file) && RunSteps(hwnd, run, file, model, engine, &resources) != 0;
        // Whichever step met it, and whether or not that step stopped the run, a table cut
        // short or a line that is not the format's makes the whole file damaged: nothing of
        // it is kept, and the user is told.
        if (IsTableFileCut(file)) {
            ShowDamagedModelFileBox(hwnd, file);
            wentThrough = false;
        } else if (!wentThrough && !IsOperationCancelled()) {
            ReportRunStop(hwnd, file);
        }
        result = EndTransaction(hwnd, run, wentThrough);
    }
    if (result && !ChangesNothing(run) && engine.statisticsSql != 0 && DbTakesConcurrentWriters() &&
        InsertedObjectCount() - objectsBefore >= kObjectsWorthStatistics) {
        GatherPlannerStatistics(hwnd, engine.statisticsSql);
    }
    engine.freeTexts(model);
    if (result) {
        CopyStringN(run->projectName, model->projectName, 30);
        CopyStringN(run->projectCode, model->projectCode, 30);
        CopyStringN(run->modelName, model->name, 30);
        CopyStringN(run->modelCode, model->code, 30);
    }
    return result;
}

}  // namespace tq
