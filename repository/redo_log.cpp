/*
 * Carries a model's redo entries between the dictionary and a section of the model file. Writing
 * lists the model's rows through a cursor and turns them into table rows. Reading checks a table
 * row, translates its sub-model through the run's id map and hands it to ConsolidateRedoRow, which
 * inserts, updates, deletes or passes over it. The cursor functions share one static row buffer
 * and an error flag, so one list is read at a time, and the flag must be looked at once the
 * fetches have ended.
 */
#include "repository/redo_log.h"

#include <cstring>
#include <memory>
#include <string>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/sequences.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "repository/db_statement.h"
#include "repository/extracted_objects.h"
#include "repository/id_maps.h"
#include "repository/model_file_sections.h"
#include "repository/section_cells.h"
#include "resources/repository_ids.h"

namespace {

using tq::Statement;

// Writer and reader both go by this name; a file whose section is called otherwise is read as
// having no redo entries.
constexpr const char* kSection = "QELREDO";

// The row exists while a list is open, and FetchModelRedo takes a null row as a sign that none is.
struct RedoLogState {
    std::unique_ptr<RedoRecord> row;  // what the model's cursor fetches into
    bool endedInError = false;        // the last list ended at an error, not at its end
};
RedoLogState& State() {
    static RedoLogState state;
    return state;
}

// The texts of a record cut to their columns, bound while a statement runs.
struct RedoTexts {
    // Copies are bound instead of the record's own texts, which stay uncut. The object must live
    // until the statement has run.
    explicit RedoTexts(const RedoRecord& r) {
        CopyStringN(operation, r.operation, 20);
        CopyStringN(parameter1, r.parameter1, 240);
        CopyStringN(parameter2, r.parameter2, 240);
    }
    char operation[21];
    char parameter1[241];
    char parameter2[241];
};

// 1 with *found when the row is there, 0 on an error.
int RedoRowExists(HWND hwnd, LONG redoId, LONG modelId, bool* found) {
    Statement find(hwnd, IDS_SQL_REDO_EXISTS);
    // Both ids must match, so a row with the same id in another model counts as missing.
    std::int32_t id = redoId, model = modelId, one = 0;
    DbCursor c = find.get();
    if (!(find && BindParamLong(c, 1, &id) && BindParamLong(c, 2, &model) && ExecuteCursor(hwnd, c) &&
          BindColumnLong(c, 1, &one))) {
        return 0;
    }
    *found = FetchCursor(hwnd, c);
    // Status 1 is the plain end of the rows, so "not there" is a valid answer and *found tells the
    // two apart.
    return *found || GetLastDbStatus() == 1 ? 1 : 0;
}

// The status goes out as 0, without change marks: when such a row is read back into an existing
// model, ConsolidateRedoRow leaves the dictionary as it is.
void FillRow(TableRecord* row, const RedoRecord& r) {
    ResetRecordCells(row);
    SetRecordCellInt(row, kRedoStatus, 0);
    SetRecordCellLong(row, kRedoId, r.id);
    SetRecordCellFromText(row, kRedoOperation, r.operation);
    SetRecordCellLong(row, kRedoModel, r.model);
    SetRecordCellLong(row, kRedoSubmodel, r.submodel);
    SetRecordCellInt(row, kRedoClass, r.classValue);
    SetRecordCellFromText(row, kRedoParameter1, r.parameter1);
    SetRecordCellFromText(row, kRedoParameter2, r.parameter2);
}

// The class is narrowed to 16 bits here, so SectionRowFits must have passed the row before.
RedoRecord RecordFromRow(const TableRecord* row) {
    RedoRecord r{};
    r.status = tq::SectionCellLong(row, kRedoStatus);
    r.id = tq::SectionCellLong(row, kRedoId);
    tq::SectionCellText(row, kRedoOperation, r.operation);
    r.model = tq::SectionCellLong(row, kRedoModel);
    r.submodel = tq::SectionCellLong(row, kRedoSubmodel);
    r.classValue = static_cast<std::int16_t>(tq::SectionCellLong(row, kRedoClass));
    tq::SectionCellText(row, kRedoParameter1, r.parameter1);
    tq::SectionCellText(row, kRedoParameter2, r.parameter2);
    return r;
}

// The dictionary sub-model of a row's sub-model number: false when the row is to be passed
// over (unknown to the run, skipped or deleted in it).
bool TranslateSubmodel(const ModelFileHeader* model, std::int32_t* submodel) {
    // 0 names no sub-model, so there is nothing to translate.
    if (*submodel == 0) {
        return true;
    }
    // Sub-models stand in the id map with their numbers raised by the offset, which is added for
    // the search and taken off the result. Number 5 is looked up as 5 + offset, and an entry with
    // dictId 42 + offset gives 42.
    const IdMapEntry* entry = FindIdMappingByFileNumber(*submodel + kSubmodelIdOffset, model->classId);
    if (entry == nullptr || entry->status == OBJECT_STATUS_SKIPPED ||
        entry->status == OBJECT_STATUS_DELETED) {
        return false;
    }
    *submodel = static_cast<std::int32_t>(entry->dictId - kSubmodelIdOffset);
    return true;
}

}  // namespace

int DeleteModelRedo(HWND hwnd, LONG modelId) {
    return tq::RunStatementsForId(hwnd, {IDS_SQL_REDO_DELETE_MODEL}, modelId);
}

int DeleteSubmodelRedo(HWND hwnd, LONG modelId, LONG submodelId) {
    Statement remove(hwnd, IDS_SQL_REDO_DELETE_SUBMODEL);
    std::int32_t model = modelId, submodel = submodelId;
    DbCursor c = remove.get();
    return remove && BindParamLong(c, 1, &model) && BindParamLong(c, 2, &submodel) && ExecuteCursor(hwnd, c);
}

// Draws a new id from the sequence and overwrites the one the record brought, so a row from a file
// does not keep its file id. Callers that still need the old number must save it first.
int InsertRedoRow(HWND hwnd, RedoRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    std::int32_t id = NextSequenceId(hwnd, "OBJT");
    if (id == 0) {
        return 0;
    }
    record->id = id;
    Statement insert(hwnd, IDS_SQL_REDO_INSERT);
    RedoTexts texts(*record);
    std::int32_t model = record->model, submodel = record->submodel;
    std::int16_t cls = record->classValue;
    DbCursor c = insert.get();
    return insert && BindParamLong(c, 1, &id) && BindParamLong(c, 2, &model) &&
           BindParamLong(c, 3, &submodel) && BindParamText(c, 4, texts.operation) &&
           BindParamShort(c, 5, &cls) && BindParamText(c, 6, texts.parameter1) &&
           BindParamText(c, 7, texts.parameter2) && ExecuteCursor(hwnd, c);
}

// Updates by id, and inserts the row under a new id when there was none to update. The model is
// not among the values written by the update.
int UpdateRedoRow(HWND hwnd, RedoRecord* record) {
    if (record == nullptr) {
        return 0;
    }
    std::int32_t changed = 0;
    {
        // The block ends the update statement before InsertRedoRow opens its own.
        Statement update(hwnd, IDS_SQL_REDO_UPDATE);
        RedoTexts texts(*record);
        std::int32_t submodel = record->submodel, id = record->id;
        std::int16_t cls = record->classValue;
        DbCursor c = update.get();
        if (!(update && BindParamLong(c, 1, &submodel) && BindParamText(c, 2, texts.operation) &&
              BindParamShort(c, 3, &cls) && BindParamText(c, 4, texts.parameter1) &&
              BindParamText(c, 5, texts.parameter2) && BindParamLong(c, 6, &id) && ExecuteCursor(hwnd, c))) {
            return 0;
        }
        changed = GetCursorRowCount(hwnd, c);
    }
    // A count of 0 means that the row went after RedoRowExists had seen it; its content is then
    // stored as a new row.
    return changed == 1 ? 1 : InsertRedoRow(hwnd, record);
}

// A delete that fails stops the run: going on would commit the run with the row still there
// while reporting it deleted.
int DeleteRedoRow(HWND hwnd, LONG redoId) {
    return tq::RunStatementsForId(hwnd, {IDS_SQL_REDO_DELETE}, redoId);
}

DbCursor OpenModelRedoCursor(HWND hwnd, LONG modelId) {
    // This frees the buffer of the list before, into which its cursor would still fetch, so that
    // list must have ended or been closed.
    State().row = std::make_unique<RedoRecord>();
    State().endedInError = false;
    RedoRecord& r = *State().row;
    r.model = modelId;  // the parameter stays bound until the execute
    DbCursor c = OpenStatementCursor(hwnd, IDS_SQL_REDO_LIST_MODEL);
    // r.model first carries the parameter and then receives column 2; the execute lies between the
    // two uses.
    if (c != 0 && BindParamLong(c, 1, &r.model) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, &r.id) &&
        BindColumnLong(c, 2, &r.model) && BindColumnLong(c, 3, &r.submodel) &&
        BindColumnString(c, 4, r.operation, sizeof r.operation) && BindColumnShort(c, 5, &r.classValue) &&
        BindColumnString(c, 6, r.parameter1, sizeof r.parameter1) &&
        BindColumnString(c, 7, r.parameter2, sizeof r.parameter2)) {
        return c;
    }
    // Also drops the buffer, and accepts the 0 of a cursor that did not open.
    CloseModelRedoCursor(hwnd, c);
    return 0;
}

// Copies the shared buffer into the caller's record, which may then be changed freely. The result
// 0 covers both the end and an error, and either way the cursor is already closed.
int FetchModelRedo(HWND hwnd, DbCursor cursor, LONG, RedoRecord* record) {
    if (cursor == 0 || record == nullptr || !State().row) {
        return 0;
    }
    if (!FetchCursor(hwnd, cursor)) {
        // Taken before the cursor closes, since a later database call may set another status.
        // Closing leaves the flag alone, so it can be read after the loop.
        State().endedInError = GetLastDbStatus() != 1;
        CloseModelRedoCursor(hwnd, cursor);
        return 0;
    }
    *record = *State().row;
    record->status = 0;
    return 1;
}

void CloseModelRedoCursor(HWND, DbCursor cursor) {
    if (cursor != 0) {
        CloseCursor(cursor);
    }
    // Released after the cursor, whose columns are bound to it.
    State().row.reset();
}

// Turns the file's change marks and the state of the dictionary into one outcome, stores it in the
// record's status and carries it out. The record's model and sub-model must already be dictionary
// ids.
int ConsolidateRedoRow(HWND hwnd, RunContext* run, ModelFileHeader* model, RedoRecord* record) {
    if (run == nullptr || model == nullptr || record == nullptr) {
        return 0;
    }
    // Dry runs write nothing, and a run matched by key takes over no redo rows; skipping counts as
    // success.
    if (run->mode == kRunModeSimulate || run->mode == kRunModeCompare ||
        run->subMode == kRunSubModeMatchedByKey) {
        record->status = OBJECT_STATUS_SKIPPED;
        return 1;
    }
    std::int32_t marks = record->status & 0x7;
    // In these runs a row counts as new whatever its marks, and the deleted mark alone is kept. A
    // row marked modified and deleted becomes created and deleted, and is skipped below.
    if (run->mode == kRunModeCreate || run->mode == kRunModeReplace || run->subMode == kRunSubModeNewModel) {
        marks = (marks & OBJECT_STATUS_DELETED) ? OBJECT_STATUS_DELETED | OBJECT_STATUS_CREATED
                                                : OBJECT_STATUS_CREATED;
    }
    std::int32_t outcome = 0;
    if ((marks & OBJECT_STATUS_CREATED) != 0) {
        // Created and deleted again in the file: nothing of it belongs in the dictionary.
        outcome = (marks & OBJECT_STATUS_DELETED) ? OBJECT_STATUS_SKIPPED : OBJECT_STATUS_CREATED;
    } else if ((marks & (OBJECT_STATUS_MODIFIED | OBJECT_STATUS_DELETED)) != 0) {
        bool found = false;
        // The file's mark may not fit this dictionary. A modified row that is missing here is
        // created instead, and a deleted row that is missing is skipped.
        if (!RedoRowExists(hwnd, record->id, record->model, &found)) {
            return 0;
        }
        const bool deleted = (marks & OBJECT_STATUS_DELETED) != 0;
        outcome = found ? (deleted ? OBJECT_STATUS_DELETED : OBJECT_STATUS_MODIFIED)
                        : (deleted ? OBJECT_STATUS_SKIPPED : OBJECT_STATUS_CREATED);
    }
    // ReadRedoSection reads this afterwards to learn whether the values were stored. A row without
    // marks ends with 0 and takes the default branch.
    record->status = outcome;
    switch (outcome) {
        case OBJECT_STATUS_CREATED:
            return InsertRedoRow(hwnd, record);
        case OBJECT_STATUS_MODIFIED:
            return UpdateRedoRow(hwnd, record);
        case OBJECT_STATUS_DELETED:
            return DeleteRedoRow(hwnd, record->id);
        default:
            return 1;
    }
}

// The caller owns the table returned, or gets null on failure. Writer and reader both build theirs
// here, so their columns agree.
RecordTable* BuildRedoSectionLayout() {
    struct Column {
        const char* name;
        int type;
        int width;
    };
    // The order must follow the kRedo... column constants, by which FillRow and RecordFromRow
    // address the cells. The text widths equal the limits in RedoTexts.
    static const Column kColumns[] = {
        {"@", CELL_INT, 5},     {"REDO", CELL_LONG, 8}, {"OPER", CELL_TEXT, 20},  {"MODL", CELL_LONG, 8},
        {"SUBM", CELL_LONG, 8}, {"OBJT", CELL_INT, 5},  {"PRM1", CELL_TEXT, 240}, {"PRM2", CELL_TEXT, 240},
    };
    // Catches a column added on one side alone, but not two columns that changed places.
    static_assert(sizeof kColumns / sizeof kColumns[0] == kRedoColumnCount);
    ColumnDef defs[kRedoColumnCount] = {};
    for (int i = 0; i < kRedoColumnCount; ++i) {
        if (!InitColumnDefEntry(defs, i, kColumns[i].name, kColumns[i].type, kColumns[i].width)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs, kRedoColumnCount);
}

int WriteRedoSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    tq::RecordTablePtr layout(BuildRedoSectionLayout());
    tq::TableRecordPtr row(layout ? NewTableRecord(layout.get()) : nullptr);
    // Without a layout the row is null too, so one test covers both failures.
    if (!row) {
        return 0;
    }
    DbCursor c = OpenModelRedoCursor(hwnd, model->id);
    if (c == 0) {
        return 0;
    }
    bool begun = false;
    RedoRecord r{};
    while (FetchModelRedo(hwnd, c, 0, &r)) {
        // The heading waits for the first row, so a model without redo entries leaves no section
        // in the file and still succeeds.
        if (!begun && !(WriteBeginTable(stream, kSection) && WriteTableColumns(stream, layout.get()) &&
                        WriteBeginData(stream, kSection))) {
            CloseModelRedoCursor(hwnd, c);
            return 0;
        }
        begun = true;
        FillRow(row.get(), r);
        if (!WriteTableRow(stream, row.get())) {
            tq::ReportUnwritableSectionRow(hwnd, row.get(), kSection);
            // Needed on early exits; at the end of the list the fetch has closed the cursor
            // itself.
            CloseModelRedoCursor(hwnd, c);
            return 0;
        }
    }
    // The fetch loop ended at the last row or at an error: only the former is a section.
    if (State().endedInError) {
        return 0;
    }
    return begun ? WriteEndTable(stream, kSection) : 1;
}

// The section is optional: at the end of the tables, or at a table of another name, it returns 1
// without reading anything.
int ReadRedoSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model) {
    if (run == nullptr || stream == nullptr || model == nullptr) {
        return 0;
    }
    char name[TABLE_NAME_CHARS + 1];
    if (!NextTableName(stream, name)) {
        return 1;
    }
    if (std::strcmp(name, kSection) != 0) {
        // The name has been consumed, so the stream goes back for the reader of that other table.
        RewindToTable(stream);
        return 1;
    }
    tq::RecordTablePtr layout(BuildRedoSectionLayout());
    if (!layout || !ReadTableColumns(stream, kSection, layout.get())) {
        return 0;
    }
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    tq::RowRead read;
    while ((read = tq::ReadTableRowChecked(stream, kSection, row.get())) == tq::RowRead::kRow) {
        // A value read wrapped would send the row to another sub-model, or none.
        if (!tq::SectionRowFits(row.get(), {kRedoStatus, kRedoClass})) {
            // The user is warned and the row passed over; one bad row does not stop the run.
            tq::WarnSectionRow(hwnd, IDS_SECTION_ROW_DOES_NOT_FIT, kSection,
                               tq::SectionRowNumber(row.get(), kRedoId));
            continue;
        }
        RedoRecord r = RecordFromRow(row.get());
        // The model number in the file is replaced by the dictionary's, which RedoRowExists and
        // InsertRedoRow work with.
        r.model = model->id;
        if (!TranslateSubmodel(model, &r.submodel)) {
            continue;
        }
        if (!ConsolidateRedoRow(hwnd, run, model, &r)) {
            return 0;
        }
        // Only a row the run stores keeps its values.
        if (r.status == OBJECT_STATUS_CREATED || r.status == OBJECT_STATUS_MODIFIED) {
            // The number comes from the cell, not from r.id, which InsertRedoRow has replaced for
            // a created row.
            tq::WarnCutSectionValues(hwnd, kSection, std::to_string(tq::SectionCellLong(row.get(), kRedoId)),
                                     row.get());
        }
    }
    // Any other way out of the loop is a read error and stops the run, even though earlier rows
    // have been handled.
    return read == tq::RowRead::kEndOfTable ? 1 : 0;
}

namespace tq {

// Frees the row buffer and clears the error flag; a cursor still open would fetch into freed
// memory, so close it first.
void ResetRedoLogState() {
    State() = RedoLogState{};
}

}  // namespace tq
