#include "dataflow/dataflow_consolidation_run.h"

#include <cstring>
#include <optional>

#include "cdm/cdm_consolidation_run.h"
#include "cdm/class_compare_rows.h"
#include "dataflow/dataflow_rows.h"
#include "dataflow/dataflow_section_layouts.h"
#include "dataflow/dataflow_section_readers.h"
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
#include "repository/run_progress.h"
#include "repository/run_questions.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "repository/selection_set.h"
#include "repository/submodel_sections.h"
#include "resources/dataflow_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

using SectionFn = int (*)(HWND, RunContext*, FileStream*, DfdModelRecord*);

struct SectionEntry {
    const char* tag;
    UINT line;
    SectionFn read;
};

const SectionEntry kSections[] = {
    {"DFDPRCS", IDS_DFD_SECTION_PROCESSES, ReadDfdPrcsSection},
    {"DFDENTT", IDS_DFD_SECTION_ENTITIES, ReadDfdEnttSection},
    {"DFDSTOR", IDS_DFD_SECTION_STORES, ReadDfdStorSection},
    {"DFDSPMG", IDS_DFD_SECTION_SPMGS, ReadDfdSpmgSection},
    {"DFDDOMN", IDS_DFD_SECTION_DOMAINS, ReadDfdDomnSection},
    {"DFDINFO", IDS_DFD_SECTION_INFOS, ReadDfdInfoSection},
    {"DFDFLOW", IDS_DFD_SECTION_FLOWS, ReadDfdFlowSection},
    {"DFDOFFP", IDS_DFD_SECTION_OFFPS, ReadDfdOffpSection},
    {"DFDDFDI", IDS_DFD_SECTION_FLOW_INFOS, ReadDfdDfdiSection},
    {"DFDDSDI", IDS_DFD_SECTION_STORE_INFOS, ReadDfdDsdiSection},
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

void FreeHeaderTexts(ObjectHeader* header) {
    for (HGLOBAL* text : {&header->description, &header->annotation}) {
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
    RunResources(FileStream* stream, HCURSOR cursor) : stream_(stream), cursor_(cursor) {}
    ~RunResources() {
        FreeConsolidationSelection();
        if (maps_) {
            DestroyConsolidationIdMap();
        }
        CloseFileStream(stream_);
        RestoreCursor(cursor_);
    }
    RunResources(const RunResources&) = delete;
    RunResources& operator=(const RunResources&) = delete;
    void MapsCreated() { maps_ = true; }

private:
    FileStream* stream_;
    HCURSOR cursor_;
    bool maps_ = false;
};

int RunSteps(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header,
             RunResources* resources) {
    if (run->mode == kRunModeReplace && !CheckModelAccess(hwnd, run, kDfdModelClass, PurgeDfdModel)) {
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
    if (!ReadDataFlowModelFile(hwnd, run, stream, header)) {
        return 0;
    }
    if (run->mode == kRunModeCompare && run->listMissing &&
        !ReportObjectsMissingFromFile(hwnd, run, header)) {
        return 0;
    }
    if (IsOperationCancelled()) {
        return 0;
    }
    if (run->mode != kRunModeSimulate && run->mode != kRunModeCompare &&
        !ConsolidateGraphicSections(hwnd, run, stream, header)) {
        return 0;
    }
    return IsOperationCancelled() ? 0 : 1;
}

}  // namespace

int ConsolidateDataFlowModelFile(HWND hwnd, RunContext* run) {
    if (run == nullptr) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    FileStream* stream = OpenFileStream(hwnd, path, kFileRead);
    if (stream == nullptr) {
        return 0;
    }
    DfdModelRecord header{};
    int result = 0;
    {
        RunResources resources(stream, SetWaitCursor());
        const bool wentThrough = RunSteps(hwnd, run, stream, &header, &resources) != 0;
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
    FreeHeaderTexts(&header);
    if (result) {
        CopyStringN(run->projectName, header.projectName, 30);
        CopyStringN(run->projectCode, header.projectCode, 30);
        CopyStringN(run->modelName, header.name, 30);
        CopyStringN(run->modelCode, header.code, 30);
    }
    return result;
}

int ReadDataFlowModelFile(HWND hwnd, RunContext* run, FileStream* stream, DfdModelRecord* header) {
    if (run == nullptr || stream == nullptr || header == nullptr) {
        return 0;
    }
    if (!CheckDfdFileHeader(hwnd, stream, 1)) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    if (!NextTableName(stream, name)) {
        return 0;
    }
    // No object may be consolidated before the model header.
    if (std::strcmp(name, "DFDMODL") != 0) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
        return 0;
    }
    run->referenceDate = 0;
    TimeValue extracted = 0;
    if (!ReadDfdModelHeader(hwnd, stream, header, &extracted)) {
        return 0;
    }
    run->referenceDate = extracted != 0 ? extracted : GetCurrentTimeValue();
    if (!ConsolidateDfdModelHeader(hwnd, run, header)) {
        return 0;
    }
    SetText("@MODLTYPE", run->modelType);
    SetText("@MODLNAME", header->name);
    SetText("@MODLCODE", header->code);
    SetText("@PROJNAME", header->projectName);
    SetText("@PROJCODE", header->projectCode);
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_MODEL_LINE);
    if (!BuildSubmodelObjectSelection(hwnd, run, stream)) {
        return 0;
    }
    while (NextTableName(stream, name)) {
        const SectionEntry* section = FindSection(name);
        if (section == nullptr) {
            RewindToTable(stream);
            return 1;
        }
        AppendMessageIdToMessagesWindow(hwnd, section->line);
        if (!section->read(hwnd, run, stream, header)) {
            return 0;
        }
    }
    // The end of the file; one cut inside a table is a damaged file.
    if (IsTableFileCut(stream)) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
        return 0;
    }
    return 1;
}

int ReadDfdModelHeader(HWND /*hwnd*/, FileStream* stream, DfdModelRecord* header, TimeValue* extracted) {
    if (stream == nullptr || header == nullptr) {
        return 0;
    }
    RecordTablePtr layout(BuildDfdModlLayout());
    if (!layout || !ReadTableColumns(stream, "DFDMODL", layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row || !ReadTableRow(stream, "DFDMODL", row.get())) {
        return 0;
    }
    FreeHeaderTexts(header);
    PointerList* submodels = header->submodels;
    *header = DfdModelRecord{};
    header->submodels = submodels;
    header->classId = kDfdModelClass;
    header->status = static_cast<DWORD>(SectionCellLong(row.get(), kModlStatus));
    header->fileNumber = SectionCellLong(row.get(), kModlOid);
    header->id = SectionCellLong(row.get(), kModlModl);
    SectionCellText(row.get(), kModlName, header->name);
    SectionCellText(row.get(), kModlCode, header->code);
    SectionCellText(row.get(), kModlLabel, header->label);
    header->description = GetRecordCellHandle(row.get(), kModlDescription);
    header->annotation = GetRecordCellHandle(row.get(), kModlNote);
    SetRecordCellHandle(row.get(), kModlDescription, nullptr);
    SetRecordCellHandle(row.get(), kModlNote, nullptr);
    header->projectId = SectionCellLong(row.get(), kModlProjectId);
    SectionCellText(row.get(), kModlProjectName, header->projectName);
    SectionCellText(row.get(), kModlProjectCode, header->projectCode);
    SectionCellText(row.get(), kModlUser, header->author);
    SectionCellText(row.get(), kModlVersion, header->version);
    header->creationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlCreated));
    header->modificationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlModified));
    if (extracted != nullptr) {
        *extracted = static_cast<TimeValue>(SectionCellLong(row.get(), kModlExtracted));
    }
    FreeTableRowBlocks(row.get());
    // The rest of the table is not the model's.
    while (ReadTableRow(stream, "DFDMODL", row.get())) {
        FreeTableRowBlocks(row.get());
    }
    return 1;
}

int ConsolidateDfdModelHeader(HWND hwnd, RunContext* run, DfdModelRecord* header) {
    const int result = MatchDfdModelHeader(hwnd, run, header);
    if (header != nullptr) {
        FreeHeaderTexts(header);
    }
    return result;
}

// A model row is the same whatever the model's type: the conceptual engine's matching
// serves, with the header's class deciding which models it looks among.
int MatchDfdModelHeader(HWND hwnd, RunContext* run, DfdModelRecord* header) {
    return ConsolidateCdmModelHeader(hwnd, run, header);
}
