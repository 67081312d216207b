// The redo log of a physical model: the operations the modelling program recorded on it,
// stored here without being interpreted. In the dictionary they are rows of REDO; in a
// model file the section QELREDO, whose "OBJT" column carries the row's class value and is
// never translated as an object number.
#pragma once

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "foundation/files/file_io.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

struct RedoRecord {
    std::int32_t status;  // as read: bits 1 created, 2 modified, 4 deleted; then the outcome
    std::int32_t id;
    char operation[21];
    std::int32_t model;
    std::int32_t submodel;  // 0 for none
    std::int16_t classValue;
    char parameter1[241];
    char parameter2[241];
};

// Column indexes of QELREDO.
enum RedoSectionColumn {
    kRedoStatus,
    kRedoId,
    kRedoOperation,
    kRedoModel,
    kRedoSubmodel,
    kRedoClass,
    kRedoParameter1,
    kRedoParameter2,
    kRedoColumnCount
};

int DeleteModelRedo(HWND hwnd, LONG modelId);
int DeleteSubmodelRedo(HWND hwnd, LONG modelId, LONG submodelId);
// Draws a new id into the record and inserts it.
int InsertRedoRow(HWND hwnd, RedoRecord* record);
// A row that is no longer there (no row changed) is inserted instead, with a new id.
int UpdateRedoRow(HWND hwnd, RedoRecord* record);
// The result of the DELETE: a delete that fails stops the run.
int DeleteRedoRow(HWND hwnd, LONG redoId);

// The model's rows by id. One row buffer serves the cursor: one list at a time. At the end
// the fetch closes the cursor itself.
DbCursor OpenModelRedoCursor(HWND hwnd, LONG modelId);
int FetchModelRedo(HWND hwnd, DbCursor cursor, LONG ignored, RedoRecord* record);
void CloseModelRedoCursor(HWND hwnd, DbCursor cursor);

// Stores one row read from a model file as its mark and the run decide; status becomes
// the outcome (0 kept, 1 inserted, 2 updated, 4 deleted, 8 passed over).
int ConsolidateRedoRow(HWND hwnd, RunContext* run, ModelFileHeader* model, RedoRecord* record);

// Writes the section of the model's rows; a model without rows gets no section.
int WriteRedoSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
// Reads the section when it is the next one, else puts that section back; rows of a
// sub-model skipped or deleted in this run, or unknown to it, are passed over.
int ReadRedoSection(HWND hwnd, RunContext* run, FileStream* stream, ModelFileHeader* model);
RecordTable* BuildRedoSectionLayout();

namespace tq {

void ResetRedoLogState();

}  // namespace tq
