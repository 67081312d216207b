#include "cdm/cdm_consolidation_run.h"

#include <cstring>
#include <memory>
#include <optional>

#include "cdm/cdm_model.h"
#include "cdm/cdm_section_readers.h"
#include "cdm/class_compare_rows.h"
#include "dictionary_db/cursor.h"
#include "foundation/application.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages_window.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "repository/generic_objects.h"
#include "repository/graphic_sections.h"
#include "repository/id_maps.h"
#include "repository/model_access.h"
#include "repository/object_designation.h"
#include "repository/projects.h"
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "repository/selection_set.h"
#include "repository/submodel_sections.h"
#include "resources/cdm_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

using SectionFn = int (*)(HWND, RunContext*, FileStream*, CdmModelRecord*);

struct SectionEntry {
    const char* tag;
    UINT line;
    SectionFn read;
};

const SectionEntry kSections[] = {
    {"QELDOMN", IDS_CDM_SECTION_DOMAINS, ReadCdmDomainSection},
    {"QELINFO", IDS_CDM_SECTION_DATA_ITEMS, ReadCdmDataItemSection},
    {"QELENTT", IDS_CDM_SECTION_ENTITIES, ReadCdmEntitySection},
    {"QELASSC", IDS_CDM_SECTION_ASSOCIATIONS, ReadCdmAssociationSection},
    {"QELLINK", IDS_CDM_SECTION_LINKS, ReadCdmLinkSection},
    {"QELRLSH", IDS_CDM_SECTION_RELATIONS, ReadCdmRelationshipSection},
    {"QELPENT", IDS_CDM_SECTION_ENTITY_PROPERTIES, ReadCdmEntityPropertySection},
    {"QELPASS", IDS_CDM_SECTION_ASSOCIATION_PROPERTIES, ReadCdmAssociationPropertySection},
    {"QELINHR", IDS_CDM_SECTION_INHERITANCES, ReadCdmInheritanceSection},
    {"QELLINH", IDS_CDM_SECTION_INHERITANCE_LINKS, ReadCdmInheritanceLinkSection},
    {"QELRULE", IDS_CDM_SECTION_RULES, ReadCdmRuleSection},
    {"QELSUBM", IDS_RUN_SECTION_SUBMODELS, ReadSubModelSection},
    {"QELSUBO", IDS_RUN_SECTION_SUBOBJECTS, ReadSubObjectSection},
};

const SectionEntry* FindSection(const char* tag) {
    for (const SectionEntry& e : kSections) {
        if (std::strcmp(e.tag, tag) == 0) {
            return &e;
        }
    }
    return nullptr;
}

// The graphic sections (fonts, pens, brushes, display properties, symbols, sub-model
// groups) that follow the objects.
int ConsolidateGraphicSectionsStep(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    return ConsolidateGraphicSections(hwnd, run, file, model);
}

void FreeHeaderTexts(ObjectHeader* model) {
    for (HGLOBAL* text : {&model->description, &model->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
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

int RunSteps(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model, RunResources* resources) {
    if (run->mode == kRunModeReplace && !CheckModelAccess(hwnd, run, kCdmModelClass, DeleteCdmModel)) {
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
    if (!ReadCdmModelFileSections(hwnd, run, file, model)) {
        return 0;
    }
    if (run->mode == kRunModeCompare && run->listMissing && !ReportObjectsMissingFromFile(hwnd, run, model)) {
        return 0;
    }
    if (IsOperationCancelled()) {
        return 0;
    }
    if (run->mode != kRunModeSimulate && run->mode != kRunModeCompare &&
        !ConsolidateGraphicSectionsStep(hwnd, run, file, model)) {
        return 0;
    }
    return IsOperationCancelled() ? 0 : 1;
}

}  // namespace

int ConsolidateCdmModelFile(HWND hwnd, RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    FileStream* file = OpenFileStream(hwnd, path, kFileRead);
    if (file == nullptr) {
        return 0;
    }
    CdmModelRecord model{};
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

int CheckCdmFileHeader(HWND hwnd, FileStream* file, int showError) {
    char name[TABLE_NAME_CHARS + 1];
    if (file != nullptr && NextTableName(file, name) && std::strcmp(name, "QELHEAD") == 0) {
        return 1;
    }
    if (showError) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
    }
    return 0;
}

int ReadCdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, CdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    if (!CheckCdmFileHeader(hwnd, file, 1)) {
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
    if (!ReadCdmModelSection(hwnd, file, model, &extracted)) {
        return 0;
    }
    run->referenceDate = extracted != 0 ? extracted : GetCurrentTimeValue();
    if (!ConsolidateCdmModelSection(hwnd, run, model)) {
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

int ReadCdmModelSection(HWND /*hwnd*/, FileStream* file, CdmModelRecord* model, TimeValue* extracted) {
    if (file == nullptr || model == nullptr) {
        return 0;
    }
    RecordTablePtr layout(BuildModelSectionLayout());
    if (!layout || !ReadTableColumns(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row || !ReadTableRow(file, "QELMODL", row.get())) {
        return 0;
    }
    FreeHeaderTexts(model);
    PointerList* submodels = model->submodels;
    *model = CdmModelRecord{};
    model->submodels = submodels;
    model->classId = kCdmModelClass;
    model->status = static_cast<DWORD>(SectionCellLong(row.get(), kModlStatus));
    model->fileNumber = SectionCellLong(row.get(), kModlOid);
    model->id = SectionCellLong(row.get(), kModlModl);
    SectionCellText(row.get(), kModlName, model->name);
    SectionCellText(row.get(), kModlCode, model->code);
    SectionCellText(row.get(), kModlLabel, model->label);
    model->description = GetRecordCellHandle(row.get(), kModlDescription);
    model->annotation = GetRecordCellHandle(row.get(), kModlNote);
    SetRecordCellHandle(row.get(), kModlDescription, nullptr);
    SetRecordCellHandle(row.get(), kModlNote, nullptr);
    model->projectId = SectionCellLong(row.get(), kModlProjectId);
    SectionCellText(row.get(), kModlProjectName, model->projectName);
    SectionCellText(row.get(), kModlProjectCode, model->projectCode);
    SectionCellText(row.get(), kModlUser, model->author);
    SectionCellText(row.get(), kModlVersion, model->version);
    model->creationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlCreated));
    model->modificationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlModified));
    if (extracted != nullptr) {
        *extracted = static_cast<TimeValue>(SectionCellLong(row.get(), kModlExtracted));
    }
    model->numr = SectionCellLong(row.get(), kModlNumr);
    FreeTableRowBlocks(row.get());
    // The rest of the table is not the model's.
    while (ReadTableRow(file, "QELMODL", row.get())) {
        FreeTableRowBlocks(row.get());
    }
    return 1;
}

int ConsolidateCdmModelSection(HWND hwnd, RunContext* run, CdmModelRecord* model) {
    const int result = ConsolidateCdmModelHeader(hwnd, run, model);
    if (model != nullptr) {
        FreeHeaderTexts(model);
    }
    return result;
}

int ConsolidateCdmModelHeader(HWND hwnd, RunContext* run, CdmModelRecord* model) {
    if (run == nullptr || model == nullptr) {
        return 0;
    }
    ProjectRecord project{};
    CopyStringN(project.name, run->projectName, 30);
    CopyStringN(project.code, run->projectCode, 30);
    project.id = run->projectId;
    if (!MatchProjectForConsolidation(hwnd, run, &project)) {
        FreeHeaderTexts(&project);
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
    FreeHeaderTexts(&project);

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
            const int done = InsertCdmModel(hwnd, model);
            run->modelId = model->id;
            return done;
        }
        case kModelUpdated:
            return UpdateCdmModel(hwnd, model);
        default:
            return 1;
    }
}
