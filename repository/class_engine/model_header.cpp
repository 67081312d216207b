/*
 * Carries a model's own header record between the model file, the dictionary and the compare
 * tables. The section reader and writer each take over the layout they are given and handle a
 * single row, addressed by the same column constants. The dictionary side joins a model's row with
 * its project's names and supplies the insert and update callbacks for consolidation. Ownership of
 * the two long texts, description and annotation, matters throughout: reading a section moves them
 * from the row into the model, while writing only lends them to the row. A last function runs a
 * list of SQL steps to empty a model's tables.
 */
#include "repository/class_engine/model_header.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "dictionary_db/cursor.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/status_bar.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_compare_columns.h"
#include "repository/class_engine/class_section_writer.h"
#include "repository/class_table_cells.h"
#include "repository/extracted_objects.h"
#include "repository/model_access.h"
#include "repository/model_file_sections.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/section_cells.h"
#include "repository/section_layouts.h"
#include "resources/repository_ids.h"

namespace tq {

// A null file fails in the same way as a wrong table name; the error box appears only when
// showError is set.
int CheckModelFileHeader(HWND hwnd, FileStream* file, int showError) {
    char name[TABLE_NAME_CHARS + 1];
    if (file != nullptr && NextTableName(file, name) && std::strcmp(name, "QELHEAD") == 0) {
        return 1;
    }
    if (showError) {
        ShowErrorBox(hwnd, IDS_UNKNOWN_FILE_FORMAT);
    }
    return 0;
}

int ReadModelHeaderSection(HWND hwnd, FileStream* file, const char* tag, RecordTable* layoutTable,
                           DWORD classId, ModelFileHeader* model, TimeValue* extracted) {
    // Takes ownership of the caller's layout before any check, so it is released on every return,
    // the early ones included. The caller must not use it afterwards.
    RecordTablePtr layout(layoutTable);
    if (file == nullptr || model == nullptr) {
        return 0;
    }
    if (!layout || !ReadTableColumns(file, tag, layout.get())) {
        return 0;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row || !ReadTableRow(file, tag, row.get())) {
        return 0;
    }
    // A model row with a value that does not fit cannot stand for the model.
    if (IsTableRowRefused(row.get())) {
        // No handle has moved to the model yet, so the row's blocks are freed here and the model
        // is left as it was.
        FreeTableRowBlocks(row.get());
        return 0;
    }
    WarnCutSectionValues(hwnd, tag, std::to_string(SectionCellLong(row.get(), kModlOid)), row.get());
    // The old texts are freed before the reset below, which would lose their handles. The submodel
    // list is not part of the row, so its pointer is saved and put back.
    FreeModelFileTexts(model);
    PointerList* submodels = model->submodels;
    *model = ModelFileHeader{};
    model->submodels = submodels;
    model->classId = classId;
    model->status = static_cast<DWORD>(SectionCellLong(row.get(), kModlStatus));
    // The file's number (OID) and the model's id (MODL) come from separate columns and are kept
    // apart, though the writer here gives both the same value.
    model->fileNumber = SectionCellLong(row.get(), kModlOid);
    model->id = SectionCellLong(row.get(), kModlModl);
    SectionCellText(row.get(), kModlName, model->name);
    SectionCellText(row.get(), kModlCode, model->code);
    SectionCellText(row.get(), kModlLabel, model->label);
    model->description = GetRecordCellHandle(row.get(), kModlDescription);
    model->annotation = GetRecordCellHandle(row.get(), kModlNote);
    // The model now owns both handles. With the cells emptied, freeing the row's blocks further
    // down leaves these texts alone.
    SetRecordCellHandle(row.get(), kModlDescription, nullptr);
    SetRecordCellHandle(row.get(), kModlNote, nullptr);
    model->projectId = SectionCellLong(row.get(), kModlProjectId);
    SectionCellText(row.get(), kModlProjectName, model->projectName);
    SectionCellText(row.get(), kModlProjectCode, model->projectCode);
    SectionCellText(row.get(), kModlUser, model->author);
    SectionCellText(row.get(), kModlVersion, model->version);
    model->creationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlCreated));
    model->modificationDate = static_cast<TimeValue>(SectionCellLong(row.get(), kModlModified));
    // The extraction date is not part of the model record and goes only to a caller that asks for
    // it.
    if (extracted != nullptr) {
        *extracted = static_cast<TimeValue>(SectionCellLong(row.get(), kModlExtracted));
    }
    // A layout without NUMR reads it as 0.
    model->numr = SectionCellLong(row.get(), kModlNumr);
    FreeTableRowBlocks(row.get());
    // The rest of the table is not the model's.
    while (ReadTableRow(file, tag, row.get())) {
        FreeTableRowBlocks(row.get());
    }
    return 1;
}

// Writes a complete section of one row and takes over the layout as the reader does. Gives 1 only
// when the opening, the row and the end are all written.
int WriteModelHeaderSection(FileStream* file, const char* tag, RecordTable* layoutTable,
                            const ModelFileHeader* model, TimeValue extracted) {
    RecordTablePtr layout(layoutTable);
    // A null layout gives a null row, so the one test below covers both.
    TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    if (!row || !BeginSection(file, tag, layout.get())) {
        return 0;
    }
    TableRecord* r = row.get();
    ResetRecordCells(r);
    // The state is written as 0 whatever model->status holds.
    SetRecordCellInt(r, kModlStatus, 0);
    // Both columns get the dictionary id, so a header read back has the same fileNumber and id.
    SetRecordCellLong(r, kModlOid, model->id);
    SetRecordCellLong(r, kModlModl, model->id);
    SetRecordCellFromText(r, kModlName, model->name);
    SetRecordCellFromText(r, kModlCode, model->code);
    SetRecordCellFromText(r, kModlLabel, model->label);
    SetRecordCellHandle(r, kModlDescription, model->description);
    SetRecordCellHandle(r, kModlNote, model->annotation);
    SetRecordCellLong(r, kModlProjectId, model->projectId);
    SetRecordCellFromText(r, kModlProjectName, model->projectName);
    SetRecordCellFromText(r, kModlProjectCode, model->projectCode);
    SetRecordCellFromText(r, kModlUser, model->author);
    SetRecordCellFromText(r, kModlVersion, model->version);
    SetRecordCellLong(r, kModlCreated, static_cast<LONG>(model->creationDate));
    SetRecordCellLong(r, kModlModified, static_cast<LONG>(model->modificationDate));
    SetRecordCellLong(r, kModlExtracted, static_cast<LONG>(extracted));
    SetRecordCellInt(r, kModlAccess, 0);
    // A layout without NUMR has no such cell to set.
    SetRecordCellLong(r, kModlNumr, 0);
    // The handles stay the model's.
    const int written = WriteTableRow(file, r);
    // Reported while the cells still hold the values that were refused, before the handles are
    // taken out.
    if (!written) {
        ReportUnwritableSectionRow(nullptr, r, tag);
    }
    const int done = written && WriteEndTable(file, tag);
    // Done after a failed write too, which is why that case does not return early: the row is
    // destroyed on return and must no longer hold the model's handles.
    SetRecordCellHandle(r, kModlDescription, nullptr);
    SetRecordCellHandle(r, kModlNote, nullptr);
    return done;
}

// Has the general object signature that consolidation expects. The cast is unchecked, so the
// object must really be a ModelFileHeader; null gives FALSE.
BOOL InsertModelHeaderRow(HWND hwnd, ObjectHeader* model) {
    return model ? InsertModel(hwnd, static_cast<ModelFileHeader*>(model)) : FALSE;
}

BOOL UpdateModelHeaderRow(HWND hwnd, ObjectHeader* model) {
    return model ? UpdateModel(hwnd, static_cast<ModelFileHeader*>(model), TRUE) : FALSE;
}

int ConsolidateModelHeader(HWND hwnd, RunContext* run, ModelFileHeader* model) {
    return ConsolidateModelFileHeader(hwnd, run, model, InsertModelHeaderRow, UpdateModelHeaderRow);
}

// Reads the model, then its project for the name and code that the header also carries. On success
// the caller owns the description and annotation; on 0 it has no text to free.
int ReadModelHeaderRow(HWND hwnd, LONG modelId, ModelFileHeader* model) {
    if (model == nullptr || !ReadModel(hwnd, modelId, model, 1)) {
        return 0;
    }
    ProjectRecord project{};
    if (!ReadProject(hwnd, model->projectId, &project, 0)) {
        // The model was read but its project was not: its texts are released and nulled here,
        // since the caller sees only a failure.
        FreeGlobalHandle(model->description);
        FreeGlobalHandle(model->annotation);
        model->description = nullptr;
        model->annotation = nullptr;
        return 0;
    }
    CopyStringN(model->projectName, project.name, 30);
    CopyStringN(model->projectCode, project.code, 30);
    return 1;
}

namespace {

// The header is not a plain layout, so its cells are set by name.
const CompareColumn kModelColumns[] = {compare::kName,
                                       compare::kCode,
                                       {IDS_COLUMN_LABEL, Show::Text, 80},
                                       compare::kDesc,
                                       compare::kNote,
                                       {IDS_COLUMN_USER, Show::Text, 30},
                                       {IDS_COLUMN_VERSION, Show::Text, 8}};

// The cell numbers follow the order of kModelColumns, so a column added or moved there must be
// changed here too. Cells 3 and 4 take the model's handles, not copies of the texts.
void FillModel(TableRecord* row, const ModelFileHeader& m) {
    SetRecordCellFromText(row, 0, m.name);
    SetRecordCellFromText(row, 1, m.code);
    SetRecordCellFromText(row, 2, m.label);
    tq::SetRecordCellHandle(row, 3, m.description);
    tq::SetRecordCellHandle(row, 4, m.annotation);
    SetRecordCellFromText(row, 5, m.author);
    SetRecordCellFromText(row, 6, m.version);
}

}  // namespace

RecordTable* DescribeModelHeaderCompareColumns() {
    return DescribeCompareColumns(kModelColumns);
}

BOOL ModelHeaderCompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG /*objectId*/) {
    if (row == nullptr || modelId == 0) {
        return FALSE;
    }
    ModelFileHeader model{};
    if (!ReadModelHeaderRow(hwnd, modelId, &model)) {
        return FALSE;
    }
    // The local model's texts are not freed here: cells 3 and 4 carry their handles to the caller
    // in the row.
    FillModel(row, model);
    return TRUE;
}

BOOL ModelHeaderCompareRowFromObject(HWND, TableRecord* row, ObjectHeader* object, LONG, LONG, LONG) {
    if (row == nullptr || object == nullptr) {
        return FALSE;
    }
    // Here the object keeps its texts as well, so row and object share two handles, which must be
    // freed through only one of them.
    FillModel(row, *static_cast<const ModelFileHeader*>(object));
    return TRUE;
}

// Runs the steps in the order given, with one cursor and the model id as parameter 1 of each. It
// stops at the first failure and undoes nothing itself, so the steps before it have already run.
int EmptyModelTables(HWND hwnd, LONG modelId, std::span<const ModelEmptyingStep> steps) {
    DbCursor cursor = AllocateCursor(hwnd);
    if (cursor == 0) {
        return 0;
    }
    // Bound by address, so this copy has to outlive each execution; it is declared outside the
    // loop for that.
    std::int32_t id = modelId;
    HWND bar = GetStatusBarWindow();
    for (const ModelEmptyingStep& step : steps) {
        // Set before the statement runs, so the bar names the step in progress.
        SetStatusBarTextById(bar, step.status, FALSE);
        if (!PrepareCursorById(cursor, step.sql) || !BindParamLong(cursor, 1, &id) ||
            !ExecuteCursor(hwnd, cursor)) {
            CloseCursor(cursor);
            return 0;
        }
    }
    CloseCursor(cursor);
    return 1;
}

}  // namespace tq
