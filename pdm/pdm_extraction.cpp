#include "pdm/pdm_extraction.h"

#include <strings.h>

#include "cdm/class_section_writer.h"
#include "dictionary_db/cursor.h"
#include "dictionary_db/users_login.h"
#include "foundation/application.h"
#include "foundation/build_switches.h"
#include "foundation/directories.h"
#include "foundation/memory_block.h"
#include "foundation/messages_window.h"
#include "foundation/string_resources.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "pdm/four_gl_sections.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_cursors.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/extended_attribute_sections.h"
#include "repository/graphic_sections.h"
#include "repository/redo_log.h"
#include "repository/section_cells.h"
#include "repository/submodel_sections.h"
#include "resources/pdm_ids.h"
#include "resources/pdm_run_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// Columns of the physical QELMODL, in layout order.
enum PdmModelColumn {
    kPmStatus,
    kPmOid,
    kPmModl,
    kPmName,
    kPmCode,
    kPmLabel,
    kPmDescription,
    kPmNote,
    kPmOptions,
    kPmDbms,
    kPmFile,
    kPmHead,
    kPmFoot,
    kPmProjectId,
    kPmProjectName,
    kPmProjectCode,
    kPmUser,
    kPmVersion,
    kPmCreated,
    kPmModified,
    kPmExtracted,
    kPmAccess,
    kPmNumr,
};

const ClassSectionWriter kDomains{kPdmDomainDescription, true, Numbering::None};
const ClassSectionWriter kTables{kPdmTableDescription, true, Numbering::Running};
const ClassSectionWriter kColumns{kPdmColumnDescription, true, Numbering::Stored};
const ClassSectionWriter kReferences{kPdmReferenceDescription, true, Numbering::Running};
const ClassSectionWriter kColumnCouples{kPdmColumnCoupleDescription, true, Numbering::None};
// Its column couple row carries the couple's own id, which only its own fetch hands back.
const ClassSectionWriter kReferenceCouples{kPdmReferenceCoupleDescription, true, Numbering::Stored,
                                           FetchPdmReferenceCouple};
const ClassSectionWriter kIndexes{kPdmIndexDescription, true, Numbering::Running};
const ClassSectionWriter kIndexColumns{kPdmIndexColumnDescription, true, Numbering::Stored};
const ClassSectionWriter kAlternateKeys{kPdmAlternateKeyDescription, true, Numbering::Stored};
const ClassSectionWriter kKeyColumns{kPdmKeyColumnDescription, true, Numbering::Stored};
const ClassSectionWriter kTriggers{kPdmTriggerDescription, true, Numbering::None};
const ClassSectionWriter kProcedures{kPdmProcedureDescription, true, Numbering::Running};
const ClassSectionWriter kViews{kPdmViewDescription, true, Numbering::Running};
const ClassSectionWriter kRules{kPdmRuleDescription, true, Numbering::Running};
const ClassSectionWriter kTablespaces{kPdmTablespaceDescription, true, Numbering::Running};
const ClassSectionWriter kStorages{kPdmStorageDescription, true, Numbering::Running};

using WriterFn = int (*)(HWND, RunContext*, FileStream*, PdmModelRecord*);
struct SectionStep {
    UINT line;  // the Messages line before the section
    WriterFn write;
};
const SectionStep kSteps[] = {
    {IDS_PDM_SECTION_DOMAINS, WritePdmDomainSection},
    {IDS_PDM_SECTION_TABLES, WritePdmTableSection},
    {IDS_PDM_SECTION_COLUMNS, WritePdmColumnSection},
    {IDS_PDM_SECTION_REFERENCES, WritePdmReferenceSection},
    {IDS_PDM_SECTION_COLUMN_COUPLES, WritePdmColumnCoupleSection},
    {IDS_PDM_SECTION_REFERENCE_COUPLES, WritePdmReferenceCoupleSection},
    {IDS_PDM_SECTION_INDEXES, WritePdmIndexSection},
    {IDS_PDM_SECTION_INDEX_COLUMNS, WritePdmIndexColumnSection},
    {IDS_PDM_SECTION_ALTERNATE_KEYS, WritePdmAlternateKeySection},
    {IDS_PDM_SECTION_KEY_COLUMNS, WritePdmKeyColumnSection},
    {IDS_PDM_SECTION_TRIGGERS, WritePdmTriggerSection},
    {IDS_PDM_SECTION_PROCEDURES, WritePdmProcedureSection},
    {IDS_PDM_SECTION_VIEWS, WritePdmViewSection},
    {IDS_PDM_SECTION_RULES, WritePdmRuleSection},
    {IDS_PDM_SECTION_TABLESPACES, WritePdmTablespaceSection},
    {IDS_PDM_SECTION_STORAGES, WritePdmStorageSection},
};

bool IsPdmType(const char* type) {
    return type != nullptr && (strcasecmp(type, "PDM") == 0 || strcasecmp(type, "MPD") == 0);
}

void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

void FreeModelTexts(PdmModelRecord* model) {
    for (HGLOBAL* text :
         {&model->description, &model->annotation, &model->OPTS, &model->HEAD, &model->FOOT}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

int WriteExtendedAttributes(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return !IsBuildSwitchExtAttrSectionsOn() ||
           ExtractExtendedAttributeSections(hwnd, run->modelId, file, model);
}

}  // namespace

int WritePdmFileHeader(HWND /*hwnd*/, FileStream* file, const char* userName) {
    if (file == nullptr) {
        return 0;
    }
    LPSTR product = LoadStringCopy(IDS_PDM_FILE_PRODUCT);
    if (product == nullptr) {
        return 0;
    }
    const int done = WriteHeaderTable(file, product, "4.0.0", userName ? userName : "");
    FreeBlock(product);
    return done;
}

int WritePdmModelSection(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    if (run == nullptr || file == nullptr || model == nullptr ||
        !ReadPdmModelRow(hwnd, run->modelId, model)) {
        return 0;
    }
    // The entry point routes by the type the caller gave; a conceptual model is not one.
    if (model->classId != kPdmModelClass) {
        return 0;
    }
    RecordTablePtr layout(BuildPdmModelSectionLayout());
    TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecord* r = row.get();
    ResetRecordCells(r);
    SetRecordCellInt(r, kPmStatus, 0);
    SetRecordCellLong(r, kPmOid, model->id);
    SetRecordCellLong(r, kPmModl, model->id);
    SetRecordCellFromText(r, kPmName, model->name);
    SetRecordCellFromText(r, kPmCode, model->code);
    SetRecordCellFromText(r, kPmLabel, model->label);
    SetRecordCellHandle(r, kPmDescription, model->description);
    SetRecordCellHandle(r, kPmNote, model->annotation);
    SetRecordCellHandle(r, kPmOptions, model->OPTS);
    SetRecordCellFromText(r, kPmDbms, model->DBMS);
    SetRecordCellFromText(r, kPmFile, model->FILE);
    SetRecordCellHandle(r, kPmHead, model->HEAD);
    SetRecordCellHandle(r, kPmFoot, model->FOOT);
    SetRecordCellLong(r, kPmProjectId, model->projectId);
    SetRecordCellFromText(r, kPmProjectName, model->projectName);
    SetRecordCellFromText(r, kPmProjectCode, model->projectCode);
    SetRecordCellFromText(r, kPmUser, model->author);
    SetRecordCellFromText(r, kPmVersion, model->version);
    SetRecordCellLong(r, kPmCreated, static_cast<LONG>(model->creationDate));
    SetRecordCellLong(r, kPmModified, static_cast<LONG>(model->modificationDate));
    SetRecordCellLong(r, kPmExtracted, static_cast<LONG>(GetCurrentTimeValue()));
    SetRecordCellInt(r, kPmAccess, 0);
    SetRecordCellLong(r, kPmNumr, 0);
    const int done = WriteTableRow(file, r) && WriteEndTable(file, "QELMODL");
    // The handles stay the record's.
    for (int column : {kPmDescription, kPmNote, kPmOptions, kPmHead, kPmFoot}) {
        SetRecordCellHandle(r, column, nullptr);
    }
    return done;
}

int WritePdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model,
                              int* hasSubmodels) {
    if (hasSubmodels != nullptr) {
        *hasSubmodels = 0;
    }
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const UserRecord* user = GetActingDictionaryUser();
    if (!WritePdmFileHeader(hwnd, file, user ? user->NAME : "") ||
        !WritePdmModelSection(hwnd, run, file, model)) {
        return 0;
    }
    SetText("@MODLTYPE", run->modelType);
    SetText("@MODLNAME", model->name);
    SetText("@MODLCODE", model->code);
    SetText("@PROJNAME", model->projectName);
    SetText("@PROJCODE", model->projectCode);
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_MODEL_LINE);
    for (const SectionStep& step : kSteps) {
        AppendMessageIdToMessagesWindow(hwnd, step.line);
        if (!step.write(hwnd, run, file, model)) {
            return 0;
        }
    }
    AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_SECTION_SUBMODELS);
    int withSubmodels = 0;
    if (!WriteSubModelSection(hwnd, run, file, model, &withSubmodels)) {
        return 0;
    }
    if (hasSubmodels != nullptr) {
        *hasSubmodels = withSubmodels;
    }
    if (withSubmodels) {
        AppendMessageIdToMessagesWindow(hwnd, IDS_RUN_SECTION_SUBOBJECTS);
        return WriteSubObjectSection(hwnd, run, file, model);
    }
    return 1;
}

int ExtractPdmModelFile(HWND hwnd, RunContext* run, int noQuestion) {
    if (run == nullptr || !IsPdmType(run->modelType)) {
        return 0;
    }
    char path[kPathChars];
    CopyStringN(path, run->filePath, kPathChars - 1);
    if (!noQuestion && !ConfirmOverwrite(hwnd, path)) {
        return 0;
    }
    // Written beside the old file, which it replaces only when closed complete.
    FileStream* file = OpenFileStream(hwnd, path, kFileCreate);
    if (file == nullptr) {
        return 0;
    }
    WaitCursor wait;
    PdmModelRecord model{};
    model.id = run->modelId;
    int hasSubmodels = 0;
    const int done = WritePdmModelFileSections(hwnd, run, file, &model, &hasSubmodels) &&
                     WriteExtendedAttributes(hwnd, run, file, &model) &&
                     WriteFourGlSections(hwnd, run, file, &model) &&
                     WriteRedoSection(hwnd, run, file, &model) &&
                     ExtractGraphicSections(hwnd, run, file, &model, &hasSubmodels);
    RollbackTransaction(hwnd);
    FreeModelTexts(&model);
    if (!done) {
        AbandonFileStream(file);
        return 0;
    }
    return CloseFileStream(file) ? 1 : 0;
}

#define TQ_PDM_SECTION_WRITER(Word, writer)                                                            \
    int WritePdm##Word##Section(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) { \
        return WriteClassSection(writer, hwnd, run, file, model);                                      \
    }

TQ_PDM_SECTION_WRITER(Domain, kDomains)
TQ_PDM_SECTION_WRITER(Table, kTables)
TQ_PDM_SECTION_WRITER(Column, kColumns)
TQ_PDM_SECTION_WRITER(Reference, kReferences)
TQ_PDM_SECTION_WRITER(ColumnCouple, kColumnCouples)
TQ_PDM_SECTION_WRITER(ReferenceCouple, kReferenceCouples)
TQ_PDM_SECTION_WRITER(Index, kIndexes)
TQ_PDM_SECTION_WRITER(IndexColumn, kIndexColumns)
TQ_PDM_SECTION_WRITER(AlternateKey, kAlternateKeys)
TQ_PDM_SECTION_WRITER(KeyColumn, kKeyColumns)
TQ_PDM_SECTION_WRITER(Trigger, kTriggers)
TQ_PDM_SECTION_WRITER(Procedure, kProcedures)
TQ_PDM_SECTION_WRITER(View, kViews)
TQ_PDM_SECTION_WRITER(Rule, kRules)
TQ_PDM_SECTION_WRITER(Tablespace, kTablespaces)
TQ_PDM_SECTION_WRITER(Storage, kStorages)

#undef TQ_PDM_SECTION_WRITER
