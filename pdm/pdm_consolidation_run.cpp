#include "pdm/pdm_consolidation_run.h"

#include <cstring>
#include <optional>

#include "cdm/class_compare_rows.h"
#include "dictionary_db/cursor.h"
#include "foundation/application.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "pdm/four_gl_sections.h"
#include "pdm/pdm_model.h"
#include "pdm/pdm_section_layouts.h"
#include "pdm/pdm_section_readers.h"
#include "repository/extended_attribute_sections.h"
#include "repository/generic_objects.h"
#include "repository/graphic_sections.h"
#include "repository/id_maps.h"
#include "repository/model_access.h"
#include "repository/object_designation.h"
#include "repository/projects.h"
#include "repository/redo_log.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/section_cells.h"
#include "repository/selection_set.h"
#include "repository/submodel_sections.h"
#include "resources/pdm_run_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// Column indexes of the physical QELMODL layout.
enum PdmModelSectionColumn {
    kPmodStatus,
    kPmodOid,
    kPmodModl,
    kPmodName,
    kPmodCode,
    kPmodLabel,
    kPmodDescription,
    kPmodNote,
    kPmodOptions,
    kPmodDbms,
    kPmodFile,
    kPmodHeader,
    kPmodFooter,
    kPmodProjectId,
    kPmodProjectName,
    kPmodProjectCode,
    kPmodUser,
    kPmodVersion,
    kPmodCreated,
    kPmodModified,
    kPmodExtracted,
    kPmodAccess,
    kPmodNumr,
};

struct SectionEntry {
    const char* tag;
    UINT line;
    int (*read)(HWND, RunContext*, FileStream*, PdmModelRecord*);
};

int ReadColumnCouples(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord*) {
    return ReadPdmColumnCoupleSection(hwnd, run, file);
}
int ReadSubModels(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSubModelSection(hwnd, run, file, model);
}
int ReadSubObjects(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadSubObjectSection(hwnd, run, file, model);
}

const SectionEntry kSections[] = {
    {"QELDOMN", IDS_PDM_SECTION_DOMAINS, ReadPdmDomainSection},
    {"QELTABL", IDS_PDM_SECTION_TABLES, ReadPdmTableSection},
    {"QELCOLN", IDS_PDM_SECTION_COLUMNS, ReadPdmColumnSection},
    {"QELREFR", IDS_PDM_SECTION_REFERENCES, ReadPdmReferenceSection},
    {"QELCCOL", IDS_PDM_SECTION_COLUMN_COUPLES, ReadColumnCouples},
    {"QELCREF", IDS_PDM_SECTION_REFERENCE_COUPLES, ReadPdmReferenceCoupleSection},
    {"QELINDX", IDS_PDM_SECTION_INDEXES, ReadPdmIndexSection},
    {"QELCIDX", IDS_PDM_SECTION_INDEX_COLUMNS, ReadPdmIndexColumnSection},
    {"QELAKEY", IDS_PDM_SECTION_ALTERNATE_KEYS, ReadPdmAlternateKeySection},
    {"QELCKEY", IDS_PDM_SECTION_KEY_COLUMNS, ReadPdmKeyColumnSection},
    {"QELTRGR", IDS_PDM_SECTION_TRIGGERS, ReadPdmTriggerSection},
    {"QELPROC", IDS_PDM_SECTION_PROCEDURES, ReadPdmProcedureSection},
    {"QELVIEW", IDS_PDM_SECTION_VIEWS, ReadPdmViewSection},
    {"QELRULE", IDS_PDM_SECTION_RULES, ReadPdmRuleSection},
    {"QELTSPC", IDS_PDM_SECTION_TABLESPACES, ReadPdmTablespaceSection},
    {"QELSTOR", IDS_PDM_SECTION_STORAGES, ReadPdmStorageSection},
    {"QELSUBM", IDS_RUN_SECTION_SUBMODELS, ReadSubModels},
    {"QELSUBO", IDS_RUN_SECTION_SUBOBJECTS, ReadSubObjects},
};

const SectionEntry* FindSection(const char* tag) {
    for (const SectionEntry& e : kSections) {
        if (std::strcmp(e.tag, tag) == 0) {
            return &e;
        }
    }
    return nullptr;
}

void FreeText(HGLOBAL* text) {
    if (*text != nullptr) {
        FreeGlobalHandle(*text);
        *text = nullptr;
    }
}

void FreeHeaderTexts(PdmModelRecord* model) {
    for (HGLOBAL* text :
         {&model->description, &model->annotation, &model->OPTS, &model->HEAD, &model->FOOT}) {
        FreeText(text);
    }
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

HGLOBAL TakeText(TableRecord* row, int column) {
    HGLOBAL text = GetRecordCellHandle(row, column);
    SetRecordCellHandle(row, column, nullptr);
    return text;
}

// Every step stops at the first table it does not expect, so a table out of its place ends
// the reading there; the user learns which.
void WarnTablesLeftUnread(HWND hwnd, FileStream* file) {
    char name[TABLE_NAME_CHARS + 1];
    if (NextTableName(file, name)) {
        SetText("@TABLENAME", name);
        AppendMessageIdToMessagesWindow(hwnd, IDS_PDM_TABLES_LEFT_UNREAD);
    }
}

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

int RunSteps(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model, RunResources* resources) {
    if (run->mode == kRunModeReplace && !CheckModelAccess(hwnd, run, kPdmModelClass, DeletePdmModel)) {
        return 0;
    }
    if (!CreateConsolidationIdMap()) {
        return 0;
    }
    resources->MapsCreated();
    StartConsolidationRun(hwnd, 0);
    // A comparison changes nothing, so what it shows of the dictionary is read ahead.
    std::optional<ComparisonReadAhead> readAhead;
    if (run->mode == kRunModeCompare) {
        readAhead.emplace();
    }
    if (!ReadPdmModelFileSections(hwnd, run, file, model)) {
        return 0;
    }
    if (run->mode == kRunModeCompare && run->listMissing && !ReportObjectsMissingFromFile(hwnd, run, model)) {
        return 0;
    }
    if (IsOperationCancelled()) {
        return 0;
    }
    // The sections only a physical file carries, each up to the first table not its own.
    if (!ConsolidateExtendedAttributeSections(hwnd, run, file, model) ||
        !ConsolidateFourGlSections(hwnd, run, file, model) || !ReadRedoSection(hwnd, run, file, model)) {
        return 0;
    }
    if (run->mode != kRunModeSimulate && run->mode != kRunModeCompare) {
        if (!ConsolidateGraphicSections(hwnd, run, file, model)) {
            return 0;
        }
        WarnTablesLeftUnread(hwnd, file);
    }
    return IsOperationCancelled() ? 0 : 1;
}

}  // namespace

int ConsolidatePdmModelFile(HWND hwnd, RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    FileStream* file = OpenFileStream(hwnd, path, kFileRead);
    if (file == nullptr) {
        return 0;
    }
    PdmModelRecord model{};
    int result = 0;
    {
        RunResources resources(file, SetWaitCursor());
        const bool wentThrough = RunSteps(hwnd, run, file, &model, &resources) != 0;
        if (!wentThrough) {
            RollbackTransaction(hwnd);
        } else if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare) {
            RollbackTransaction(hwnd);
            result = 1;
        } else if (run->options.Confirmation && !AskCommitConsolidation(hwnd)) {
            RollbackTransaction(hwnd);
        } else {
            result = CommitTransaction(hwnd) ? 1 : 0;
            if (!result) {
                RollbackTransaction(hwnd);
            }
        }
    }
    FreeHeaderTexts(&model);
    if (result) {
        CopyStringN(run->projectName, model.projectName, 30);
        CopyStringN(run->projectCode, model.projectCode, 30);
        CopyStringN(run->modelName, model.name, 30);
        CopyStringN(run->modelCode, model.code, 30);
    }
    return result;
}

int CheckPdmFileHeader(HWND hwnd, FileStream* file) {
    char name[TABLE_NAME_CHARS + 1];
    if (file != nullptr && NextTableName(file, name) && std::strcmp(name, "QELHEAD") == 0) {
        return 1;
    }
    ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
    return 0;
}

int ReadPdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    if (!CheckPdmFileHeader(hwnd, file)) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    if (!NextTableName(file, name)) {
        return 0;
    }
    // No object may be consolidated before the model header.
    if (std::strcmp(name, "QELMODL") != 0) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
        return 0;
    }
    TimeValue extracted = 0;
    if (!ReadPdmModelSection(hwnd, file, model, &extracted)) {
        return 0;
    }
    run->referenceDate = extracted != 0 ? extracted : GetCurrentTimeValue();
    if (!ConsolidatePdmModelSection(hwnd, run, model)) {
        return 0;
    }
    SetText("@MODLTYPE", run->modelType);
    SetText("@MODLNAME", model->name);
    SetText("@MODLCODE", model->code);
    SetText("@PROJNAME", model->projectName);
    SetText("@PROJCODE", model->projectCode);
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_MODEL_LINE);
    if (!BuildSubmodelObjectSelection(hwnd, run, file)) {
        return 0;
    }
    while (NextTableName(file, name)) {
        const SectionEntry* section = FindSection(name);
        if (section == nullptr) {
            RewindToTable(file);
            return 1;
        }
        AppendMessageIdToMessagesWindow(hwnd, section->line);
        if (!section->read(hwnd, run, file, model)) {
            return 0;
        }
    }
    // The end of the file; one cut inside a table is a damaged file.
    if (IsTableFileCut(file)) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
        return 0;
    }
    return 1;
}

int ReadPdmModelSection(HWND /*hwnd*/, FileStream* file, PdmModelRecord* model, TimeValue* extracted) {
    if (file == nullptr || model == nullptr) {
        return 0;
    }
    RecordTablePtr layout(BuildPdmModelSectionLayout());
    if (!layout || !ReadTableColumns(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row || !ReadTableRow(file, "QELMODL", row.get())) {
        return 0;
    }
    FreeHeaderTexts(model);
    PointerList* submodels = model->submodels;
    *model = PdmModelRecord{};
    model->submodels = submodels;
    model->classId = kPdmModelClass;
    TableRecord* r = row.get();
    model->status = static_cast<DWORD>(SectionCellLong(r, kPmodStatus));
    model->fileNumber = SectionCellLong(r, kPmodOid);
    model->id = SectionCellLong(r, kPmodModl);
    SectionCellText(r, kPmodName, model->name);
    SectionCellText(r, kPmodCode, model->code);
    SectionCellText(r, kPmodLabel, model->label);
    model->description = TakeText(r, kPmodDescription);
    model->annotation = TakeText(r, kPmodNote);
    model->OPTS = TakeText(r, kPmodOptions);
    SectionCellText(r, kPmodDbms, model->DBMS);
    SectionCellText(r, kPmodFile, model->FILE);
    model->HEAD = TakeText(r, kPmodHeader);
    model->FOOT = TakeText(r, kPmodFooter);
    model->projectId = SectionCellLong(r, kPmodProjectId);
    SectionCellText(r, kPmodProjectName, model->projectName);
    SectionCellText(r, kPmodProjectCode, model->projectCode);
    SectionCellText(r, kPmodUser, model->author);
    SectionCellText(r, kPmodVersion, model->version);
    model->creationDate = static_cast<TimeValue>(SectionCellLong(r, kPmodCreated));
    model->modificationDate = static_cast<TimeValue>(SectionCellLong(r, kPmodModified));
    if (extracted != nullptr) {
        *extracted = static_cast<TimeValue>(SectionCellLong(r, kPmodExtracted));
    }
    model->numr = SectionCellLong(r, kPmodNumr);
    FreeTableRowBlocks(r);
    // The rest of the table is not the model's.
    while (ReadTableRow(file, "QELMODL", r)) {
        FreeTableRowBlocks(r);
    }
    return 1;
}

int ConsolidatePdmModelSection(HWND hwnd, RunContext* run, PdmModelRecord* model) {
    const int result = ConsolidatePdmModelHeader(hwnd, run, model);
    if (model != nullptr) {
        FreeHeaderTexts(model);
    }
    return result;
}

int ConsolidatePdmModelHeader(HWND hwnd, RunContext* run, PdmModelRecord* model) {
    if (run == nullptr || model == nullptr) {
        return 0;
    }
    ProjectRecord project{};
    CopyStringN(project.name, run->projectName, 30);
    CopyStringN(project.code, run->projectCode, 30);
    project.id = run->projectId;
    if (!MatchProjectForConsolidation(hwnd, run, &project)) {
        FreeText(&project.description);
        FreeText(&project.annotation);
        return 0;
    }
    CopyStringN(run->projectName, project.name, 30);
    CopyStringN(run->projectCode, project.code, 30);
    CopyStringN(model->projectName, project.name, 30);
    CopyStringN(model->projectCode, project.code, 30);
    run->projectId = project.id;
    model->projectId = project.id;
    char owner[31];
    CopyStringN(owner, project.owner, 30);
    FreeText(&project.description);
    FreeText(&project.annotation);

    CopyStringN(model->name, run->modelName, 30);
    CopyStringN(model->code, run->modelCode, 30);
    model->id = run->modelId;
    model->fileNumber = run->modelId;
    if (!MatchModelForConsolidation(hwnd, run, model, 0)) {
        return 0;
    }
    run->modelId = model->id;
    if (!CheckSubModelRights(hwnd, run, model, owner)) {
        return 0;
    }
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare) {
        return 1;
    }
    switch (model->status) {
        case kModelCreated: {
            const int done = InsertPdmModel(hwnd, model);
            run->modelId = model->id;
            return done;
        }
        case kModelUpdated:
            return UpdatePdmModel(hwnd, model);
        default:
            return 1;
    }
}
