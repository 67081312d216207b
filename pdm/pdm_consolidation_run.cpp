/*
 * Drives the consolidation of a whole physical model file by handing two constant structures to
 * the generic run: one holds the hooks of the run, the other the tables of the file and their
 * readers. The public entry point starts the run with an empty model record; the run calls back to
 * read the sections, and the section reader in turn checks the file header, reads and consolidates
 * the model row, and works through the object tables. All steps share one file stream that moves
 * forward, so each must leave it at the start of the next table. The model record is shared as
 * well, and its long texts are owned by it until they are freed.
 */
#include "pdm/pdm_consolidation_run.h"

#include <cstring>
#include <string>

#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/messages/messages_window.h"
#include "foundation/tabular_file.h"
#include "foundation/template_variables.h"
#include "pdm/four_gl_sections.h"
#include "pdm/pdm_class_descriptions.h"
#include "pdm/pdm_matching.h"
#include "pdm/pdm_model.h"
#include "pdm/pdm_section_layouts.h"
#include "pdm/pdm_section_readers.h"
#include "repository/class_engine/class_compare_rows.h"
#include "repository/extended_attribute_sections.h"
#include "repository/model_access.h"
#include "repository/model_file_run.h"
#include "repository/model_file_sections.h"
#include "repository/redo_log.h"
#include "repository/section_cells.h"
#include "repository/submodel_sections.h"
#include "resources/pdm_ids.h"
#include "resources/pdm_run_ids.h"
#include "resources/repository_ids.h"

using namespace tq;

namespace {

// Column indexes of the physical QELMODL layout.
enum PdmModelSectionColumn {
    // These are positions in the layout built by BuildPdmModelSectionLayout, counted from 0 to 22.
    // Each entry holds its place even if nothing below reads it: without kPmodAccess, kPmodNumr
    // would be 21 and point at the wrong cell.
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

// The physical readers take the physical record the run always passes.
template <int (*Read)(HWND, RunContext*, FileStream*, PdmModelRecord*)>
int ForPdm(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    // The reader is a template argument, so each use yields a plain function with the signature
    // the section list wants, without a wrapper written per class.
    return Read(hwnd, run, file, static_cast<PdmModelRecord*>(model));
}

// This reader takes no model, so it cannot go through ForPdm and the argument is dropped here.
int ReadColumnCouples(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader*) {
    return ReadPdmColumnCoupleSection(hwnd, run, file);
}

// Tables are expected in this order, and objects come before those that refer to them: domains and
// tables before columns, columns before reference couples, indexes before their columns. A new
// section has to be placed after everything its rows name as a parent.
const ModelFileSection kSections[] = {
    {"QELDOMN", IDS_PDM_SECTION_DOMAINS, ForPdm<ReadPdmDomainSection>},
    {"QELTABL", IDS_PDM_SECTION_TABLES, ForPdm<ReadPdmTableSection>},
    {"QELCOLN", IDS_PDM_SECTION_COLUMNS, ForPdm<ReadPdmColumnSection>},
    {"QELREFR", IDS_PDM_SECTION_REFERENCES, ForPdm<ReadPdmReferenceSection>},
    {"QELCCOL", IDS_PDM_SECTION_COLUMN_COUPLES, ReadColumnCouples},
    {"QELCREF", IDS_PDM_SECTION_REFERENCE_COUPLES, ForPdm<ReadPdmReferenceCoupleSection>},
    {"QELINDX", IDS_PDM_SECTION_INDEXES, ForPdm<ReadPdmIndexSection>},
    {"QELCIDX", IDS_PDM_SECTION_INDEX_COLUMNS, ForPdm<ReadPdmIndexColumnSection>},
    {"QELAKEY", IDS_PDM_SECTION_ALTERNATE_KEYS, ForPdm<ReadPdmAlternateKeySection>},
    {"QELCKEY", IDS_PDM_SECTION_KEY_COLUMNS, ForPdm<ReadPdmKeyColumnSection>},
    {"QELTRGR", IDS_PDM_SECTION_TRIGGERS, ForPdm<ReadPdmTriggerSection>},
    {"QELPROC", IDS_PDM_SECTION_PROCEDURES, ForPdm<ReadPdmProcedureSection>},
    {"QELVIEW", IDS_PDM_SECTION_VIEWS, ForPdm<ReadPdmViewSection>},
    {"QELRULE", IDS_PDM_SECTION_RULES, ForPdm<ReadPdmRuleSection>},
    {"QELTSPC", IDS_PDM_SECTION_TABLESPACES, ForPdm<ReadPdmTablespaceSection>},
    {"QELSTOR", IDS_PDM_SECTION_STORAGES, ForPdm<ReadPdmStorageSection>},
    {"QELSUBM", IDS_RUN_SECTION_SUBMODELS, ReadSubModelSection},
    {"QELSUBO", IDS_RUN_SECTION_SUBOBJECTS, ReadSubObjectSection},
};

// The writers give every file its sub-models' table, even empty: a file without it was cut.
const char* const kSubmodelTableOnly[] = {"QELSUBM"};

// The two lambdas turn the generic header back into the physical record. That holds because
// ConsolidatePdmModelFile creates the record as a PdmModelRecord.
const ModelFileLayout kLayout = {
    .modelTable = "QELMODL",
    .checkFileHeader = CheckPdmFileHeader,
    .readModel =
        [](HWND hwnd, RunContext*, FileStream* file, ModelFileHeader* model, TimeValue* extracted) {
            return ReadPdmModelSection(hwnd, file, static_cast<PdmModelRecord*>(model), extracted);
        },
    .consolidateModel =
        [](HWND hwnd, RunContext* run, ModelFileHeader* model) {
            return ConsolidatePdmModelSection(hwnd, run, static_cast<PdmModelRecord*>(model));
        },
    .sections = kSections,
    .requiredTables = kSubmodelTableOnly,
    .noteKeyRows = NotePdmSectionKeyRows,
};

// A null value is stored as an empty text.
void SetText(const char* name, const char* value) {
    SetVariable(name, VAR_TEXT, value ? value : "");
}

// Moves a long text out of the row. Clearing the cell is what makes the caller the owner:
// FreeTableRowBlocks would otherwise free a text the model still holds.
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
        // The variable is set before the message is added, so that its text can name the table. At
        // the end of the file there is no next table and nothing is reported.
        SetText("@TABLENAME", name);
        AppendMessageIdToMessagesWindow(hwnd, IDS_PDM_TABLES_LEFT_UNREAD);
    }
}

// The tables after the objects that the extraction always writes (the others only when the
// model has rows for them): a file without them may have been cut.
const char* const kPhysicalTablesAlwaysWritten[] = {"QELCNST", "QELEXAT", "QELEXAV"};

// The sections only a physical file carries, each up to the first table not its own.
int ReadPhysicalSections(HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
    // The three steps run in the order of their tables, and the first failure keeps the later ones
    // from reading.
    if (!(ConsolidateExtendedAttributeSections(hwnd, run, file, model) &&
          ConsolidateFourGlSections(hwnd, run, file, model) && ReadRedoSection(hwnd, run, file, model))) {
        return 0;
    }
    // Missing tables lead to a warning only, and only with the build switch on; the result is 1
    // either way.
    if (IsBuildSwitchExtAttrSectionsOn()) {
        WarnTablesMissing(hwnd, file, kPhysicalTablesAlwaysWritten);
    }
    return 1;
}

// A view names the tables and views it is built on, a rule the objects it applies to.
const StoredObjectList kObjectLists[] = {
    {kPdmViewClass, IDS_SQL_PDM_VIEW_LISTS, IDS_SQL_PDM_VIEW_LIST_UPDATE},
    {kPdmRuleClass, IDS_SQL_PDM_RULE_LISTS, IDS_SQL_PDM_RULE_LIST_UPDATE},
};

// Sets what is particular to physical models in the generic run. The extended attribute, 4GL and
// redo sections are read after the objects, and the check for unread tables comes after the
// graphics, when nothing else is left to claim them.
const ModelFileRun kRun = {
    .modelClass = kPdmModelClass,
    .deleteModel = DeletePdmModel,
    .readSections =
        [](HWND hwnd, RunContext* run, FileStream* file, ModelFileHeader* model) {
            return ReadPdmModelFileSections(hwnd, run, file, static_cast<PdmModelRecord*>(model));
        },
    .holdForComparison =
        [] { return HoldComparisonReadAhead(FindPdmClassDescription, PdmClassReadLookups()); },
    .afterObjects = ReadPhysicalSections,
    .afterGraphics = WarnTablesLeftUnread,
    .freeTexts = FreePdmModelTexts,
    .objectLists = kObjectLists,
    .statisticsSql = IDS_SQL_PDM_ANALYZE,
};

}  // namespace

int ConsolidatePdmModelFile(HWND hwnd, RunContext* run) {
    // Zeroed, so the first FreePdmModelTexts finds no stray handles. It lives on the stack for the
    // whole run, and the hooks must not keep pointers to it afterwards.
    PdmModelRecord model{};
    return RunModelFileConsolidation(hwnd, run, kRun, &model);
}

int CheckPdmFileHeader(HWND hwnd, FileStream* file) {
    char name[TABLE_NAME_CHARS + 1];
    // The name must match exactly, case included. A null file, an empty one and one that starts
    // with another table all end in the same message, so a caller that gets 0 need not show its
    // own.
    if (file != nullptr && NextTableName(file, name) && std::strcmp(name, "QELHEAD") == 0) {
        return 1;
    }
    ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
    return 0;
}

std::span<const tq::ModelFileSection> PdmModelFileSections() {
    // A view of the constant array itself, valid for the life of the program.
    return kSections;
}

int ReadPdmModelFileSections(HWND hwnd, RunContext* run, FileStream* file, PdmModelRecord* model) {
    return ReadModelFileSections(hwnd, run, file, model, kLayout);
}

int ReadPdmModelSection(HWND hwnd, FileStream* file, PdmModelRecord* model, TimeValue* extracted) {
    if (file == nullptr || model == nullptr) {
        return 0;
    }
    // Declared before the row that is built on it, so the row is destroyed first.
    RecordTablePtr layout(BuildPdmModelSectionLayout());
    if (!layout || !ReadTableColumns(file, "QELMODL", layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row || !ReadTableRow(file, "QELMODL", row.get())) {
        return 0;
    }
    // A model row with a value that does not fit cannot stand for the model.
    if (IsTableRowRefused(row.get())) {
        FreeTableRowBlocks(row.get());
        return 0;
    }
    // Warned about while the row still has all its cells, since the texts are moved out further
    // down. The row is identified by its number in the file.
    WarnCutSectionValues(hwnd, "QELMODL", std::to_string(SectionCellLong(row.get(), kPmodOid)), row.get());
    // Texts from an earlier read are freed before the record is reset, or their handles would be
    // lost.
    FreePdmModelTexts(model);
    // The list of sub-models is the one thing carried over the reset.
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
    // Short texts are written into the record's own arrays, while long ones are taken over as
    // handles and must be freed with the model.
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
    // The extraction date is returned apart from the model and may be left out by passing null.
    if (extracted != nullptr) {
        *extracted = static_cast<TimeValue>(SectionCellLong(r, kPmodExtracted));
    }
    model->numr = SectionCellLong(r, kPmodNumr);
    // Frees what is left in the row; the texts taken above are out of it by now.
    FreeTableRowBlocks(r);
    // The rest of the table is not the model's.
    while (ReadTableRow(file, "QELMODL", r)) {
        // The same row is reused, so its blocks are freed after each read. Reading to the end also
        // brings the stream to the next table, where the first object section starts.
        FreeTableRowBlocks(r);
    }
    return 1;
}

int ConsolidatePdmModelSection(HWND hwnd, RunContext* run, PdmModelRecord* model) {
    // The result is kept until the texts are freed, which happens on failure too. After this call
    // the model's description, note, options and scripts must not be used.
    const int result = ConsolidatePdmModelHeader(hwnd, run, model);
    if (model != nullptr) {
        FreePdmModelTexts(model);
    }
    return result;
}

int ConsolidatePdmModelHeader(HWND hwnd, RunContext* run, PdmModelRecord* model) {
    // Inserting and updating are passed as callbacks, so the generic layer decides which of them
    // applies. The texts are left to the caller, unlike in ConsolidatePdmModelSection.
    return ConsolidateModelFileHeader(hwnd, run, model, InsertPdmModel, UpdatePdmModel);
}
