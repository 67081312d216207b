/*
 * Writes one physical model into a model file by describing it to shared engines: one writer
 * constant per class gives its numbering and parents, kSteps sets the order of the sections, and
 * kExtraction supplies the callbacks for the whole run. ExtractPdmModelFile starts the shared
 * extraction, which comes back here for the sections and then for the tables only a physical file
 * has. The file header and the QELMODL row are filled in by hand. A single PdmModelRecord serves
 * the whole run: WritePdmModelSection loads it, and its texts stay allocated until the run frees
 * them.
 */
#include "pdm/pdm_extraction.h"

#include <strings.h>

#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "foundation/tabular_file.h"
#include "pdm/four_gl_sections.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_cursors.h"
#include "pdm/pdm_model.h"
#include "pdm/pdm_records.h"
#include "pdm/pdm_section_layouts.h"
#include "repository/class_engine/class_section_writer.h"
#include "repository/extended_attribute_sections.h"
#include "repository/extracted_objects.h"
#include "repository/model_file_extraction.h"
#include "repository/redo_log.h"
#include "repository/section_cells.h"
#include "resources/pdm_ids.h"
#include "resources/pdm_run_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// Columns of the physical QELMODL, in layout order.
enum PdmModelColumn {
    // The values are cell positions, from 0 here to 22 for kPmNumr, and must keep step with
    // BuildPdmModelSectionLayout. An entry added or moved on one side only would put values under
    // the wrong columns.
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

// Numbering::Stored goes to the classes whose cursors sort by NUMR within a parent: columns,
// reference couples, index columns, alternate keys and key columns. The others take a running
// number or none.
const ClassSectionWriter kDomains{kPdmDomainDescription, true, Numbering::None};
const ClassSectionWriter kTables{kPdmTableDescription, true, Numbering::Running};
// The parent classes stand in the order of the ids the fetch returns: the table first, then the
// domain, which a column may lack.
const ClassSectionWriter kColumns{
    kPdmColumnDescription, true, Numbering::Stored, nullptr, {kPdmTableClass, kPdmDomainClass}, 2u, 2u};
// Both parents are tables, so position alone tells them apart: first the parent table, then the
// child.
const ClassSectionWriter kReferences{
    kPdmReferenceDescription, true, Numbering::Running, nullptr, {kPdmTableClass, kPdmTableClass}};
const ClassSectionWriter kColumnCouples{
    kPdmColumnCoupleDescription, true, Numbering::None, nullptr, {kPdmColumnClass, kPdmColumnClass}};
// Its column couple row carries the couple's own id, which only its own fetch hands back.
const ClassSectionWriter kReferenceCouples{kPdmReferenceCoupleDescription,
                                           true,
                                           Numbering::Stored,
                                           FetchPdmReferenceCouple,
                                           {kPdmReferenceClass, kPdmColumnCoupleClass}};
const ClassSectionWriter kIndexes{kPdmIndexDescription, true, Numbering::Running, nullptr, {kPdmTableClass}};
const ClassSectionWriter kIndexColumns{
    kPdmIndexColumnDescription, true, Numbering::Stored, nullptr, {kPdmIndexClass, kPdmColumnClass}};
const ClassSectionWriter kAlternateKeys{
    kPdmAlternateKeyDescription, true, Numbering::Stored, nullptr, {kPdmTableClass}};
const ClassSectionWriter kKeyColumns{
    kPdmKeyColumnDescription, true, Numbering::Stored, nullptr, {kPdmAlternateKeyClass, kPdmColumnClass}};
// A trigger of the model itself has no table; one whose table is gone is no trigger of the model.
const ClassSectionWriter kTriggers{kPdmTriggerDescription, true, Numbering::None, nullptr,
                                   {kPdmTableClass},       1u};
const ClassSectionWriter kProcedures{kPdmProcedureDescription, true, Numbering::Running};
// Views have no parents; the empty list and the two zeros are there to reach the last member, the
// record's LOBJ handle.
const ClassSectionWriter kViews{kPdmViewDescription,           true, Numbering::Running, nullptr, {}, 0, 0,
                                TQ_HANDLE(PdmViewRecord, LOBJ)};
const ClassSectionWriter kRules{kPdmRuleDescription,           true, Numbering::Running, nullptr, {}, 0, 0,
                                TQ_HANDLE(PdmRuleRecord, LOBJ)};
const ClassSectionWriter kTablespaces{kPdmTablespaceDescription, true, Numbering::Running};
const ClassSectionWriter kStorages{kPdmStorageDescription, true, Numbering::Running};

// The physical writers take the physical record the extraction always passes.
template <int (*Write)(HWND, RunContext*, FileStream*, PdmModelRecord*)>
int ForPdm(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    // The cast is not checked at run time, so a model passed through here must really be a
    // PdmModelRecord. Each writer given as template argument yields a plain function with the
    // signature the step table needs.
    return Write(hwnd, run, file, static_cast<PdmModelRecord*>(model));
}

// Parents come before the rows that name them: tables before columns, columns before column
// couples, and those before reference couples. Matching skips a column whose table the run has not
// read, so a child section moved ahead of its parents could lose its rows on consolidation.
const ModelFileWriteStep kSteps[] = {
    {IDS_PDM_SECTION_DOMAINS, ForPdm<WritePdmDomainSection>},
    {IDS_PDM_SECTION_TABLES, ForPdm<WritePdmTableSection>},
    {IDS_PDM_SECTION_COLUMNS, ForPdm<WritePdmColumnSection>},
    {IDS_PDM_SECTION_REFERENCES, ForPdm<WritePdmReferenceSection>},
    {IDS_PDM_SECTION_COLUMN_COUPLES, ForPdm<WritePdmColumnCoupleSection>},
    {IDS_PDM_SECTION_REFERENCE_COUPLES, ForPdm<WritePdmReferenceCoupleSection>},
    {IDS_PDM_SECTION_INDEXES, ForPdm<WritePdmIndexSection>},
    {IDS_PDM_SECTION_INDEX_COLUMNS, ForPdm<WritePdmIndexColumnSection>},
    {IDS_PDM_SECTION_ALTERNATE_KEYS, ForPdm<WritePdmAlternateKeySection>},
    {IDS_PDM_SECTION_KEY_COLUMNS, ForPdm<WritePdmKeyColumnSection>},
    {IDS_PDM_SECTION_TRIGGERS, ForPdm<WritePdmTriggerSection>},
    {IDS_PDM_SECTION_PROCEDURES, ForPdm<WritePdmProcedureSection>},
    {IDS_PDM_SECTION_VIEWS, ForPdm<WritePdmViewSection>},
    {IDS_PDM_SECTION_RULES, ForPdm<WritePdmRuleSection>},
    {IDS_PDM_SECTION_TABLESPACES, ForPdm<WritePdmTablespaceSection>},
    {IDS_PDM_SECTION_STORAGES, ForPdm<WritePdmStorageSection>},
};

// The file header writer goes in without ForPdm because it takes no model record.
const ModelFileWriting kWriting = {
    .writeFileHeader = WritePdmFileHeader,
    .writeModel = ForPdm<WritePdmModelSection>,
    .steps = kSteps,
    .checksReferences = true,
};

// Whole names are compared without regard to case: "pdm" and "Mpd" pass, "PDMX" and a null type do
// not.
bool IsPdmType(const char* type) {
    return type != nullptr && (strcasecmp(type, "PDM") == 0 || strcasecmp(type, "MPD") == 0);
}

// The tables only a physical file carries.
int WritePhysicalSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    // With the switch off, the extended attributes are passed over and count as done; with it on,
    // their failure ends the chain. The order must stay as it is, since the reading steps expect
    // the extended attributes, then the 4GL sections, then the redo log.
    return (!IsBuildSwitchExtAttrSectionsOn() ||
            ExtractExtendedAttributeSections(hwnd, run->modelId, file, model)) &&
           WriteFourGlSections(hwnd, run, file, model) && WriteRedoSection(hwnd, run, file, model);
}

const ModelFileExtraction kExtraction = {
    .isOwnType = IsPdmType,
    .writeSections =
        [](HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model, int* hasSubmodels) {
            // ForPdm does not fit here, as this writer takes hasSubmodels as a fifth argument.
            return WritePdmModelFileSections(hwnd, run, file, static_cast<PdmModelRecord*>(model),
                                             hasSubmodels);
        },
    .afterObjects = WritePhysicalSections,
    .freeTexts = FreePdmModelTexts,
    .checksReferences = true,
};

}  // namespace

int WritePdmFileHeader(HWND /*hwnd*/, FileStream* file, const char* userName) {
    if (file == nullptr) {
        return 0;
    }
    LPSTR product = LoadStringCopy(IDS_PDM_FILE_PRODUCT);
    if (product == nullptr) {
        return 0;
    }
    // A null user name is written as an empty text. The product string is a copy owned here, so it
    // is freed whether or not the table was written.
    const int done = WriteHeaderTable(file, product, "4.0.0", userName ? userName : "");
    FreeBlock(product);
    return done;
}

// Once the row is read, the texts stay in the record even when a later step gives 0, so the caller
// must free them after a failure too.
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
    // Declared after the layout so that it is destroyed first, while the layout it was built on
    // still exists. A layout that could not be built leaves the row null, and the one test below
    // covers both.
    TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecord* r = row.get();
    ResetRecordCells(r);
    SetRecordCellInt(r, kPmStatus, 0);
    // The row describes the model itself, so its own id and its model id are the same number.
    SetRecordCellLong(r, kPmOid, model->id);
    SetRecordCellLong(r, kPmModl, model->id);
    SetRecordCellFromText(r, kPmName, model->name);
    SetRecordCellFromText(r, kPmCode, model->code);
    SetRecordCellFromText(r, kPmLabel, model->label);
    // Handle cells borrow the record's global handle instead of copying the text, which is why
    // they are emptied before the row is destroyed.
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
    // This is the moment of writing, not a date from the dictionary; a later consolidation takes
    // it as its reference date.
    SetRecordCellLong(r, kPmExtracted, static_cast<LONG>(GetCurrentTimeValue()));
    SetRecordCellInt(r, kPmAccess, 0);
    SetRecordCellLong(r, kPmNumr, 0);
    const int written = WriteTableRow(file, r);
    if (!written) {
        ReportUnwritableSectionRow(hwnd, r, "QELMODL");
    }
    // A failed row leaves the table without its end mark and the result 0, but control still
    // reaches the loop below, so the borrowed handles are released on both paths.
    const int done = written && WriteEndTable(file, "QELMODL");
    // The handles stay the record's.
    for (int column : {kPmDescription, kPmNote, kPmOptions, kPmHead, kPmFoot}) {
        // The list must name every cell filled by SetRecordCellHandle above; one left out could
        // have its text freed with the row while the record still holds it.
        SetRecordCellHandle(r, column, nullptr);
    }
    return done;
}

int WritePdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model,
                              int* hasSubmodels) {
    return WriteModelFileSections(hwnd, run, file, model, kWriting, hasSubmodels);
}

int ExtractPdmModelFile(HWND hwnd, RunContext* run, int noQuestion) {
    // Zeroed so that no text handle holds a stray value if the run ends before the model row is
    // read.
    PdmModelRecord model{};
    return ExtractModelFile(hwnd, run, noQuestion, kExtraction, &model);
}

#define TQ_PDM_SECTION_WRITER(Word, writer)                                                            \
    int WritePdm##Word##Section(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) { \
        return WriteClassSection(writer, hwnd, run, file, model);                                      \
    }

// A new class needs a line here, a writer constant, a declaration in the header and a step in
// kSteps; without the step its section is never written.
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
