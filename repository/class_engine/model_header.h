// The model row that every kind of model keeps in the same shape (the file's model header
// against the dictionary's MODL row and its project), and the emptying of a model's class
// tables before its shared rows go. The conceptual and data-flow models use it whole; the
// physical model, whose header carries more, uses the emptying.
#pragma once

#include <span>

#include "foundation/date_time.h"
#include "foundation/files/file_io.h"
#include "foundation/object_header.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

namespace tq {

// 1 when the next table is QELHEAD; else 0, with "Unknown file format !" when asked.
int CheckModelFileHeader(HWND hwnd, FileStream* file, int showError);

// The one row of the model table (tag, read with the given layout, which the function
// destroys) into the header, which then owns its texts and takes the class; *extracted gets
// EDAT (0 when empty). The header's sub-model list is kept. The rest of the table is read
// past. A value longer than its column is kept cut, with its warning line.
int ReadModelHeaderSection(HWND hwnd, FileStream* file, const char* tag, RecordTable* layout, DWORD classId,
                           ModelFileHeader* model, TimeValue* extracted);

// The model table of an extracted file (tag, written with the given layout, which the
// function destroys): the dictionary's ids as the file's numbers, no state bit, EDAT the
// time of the extraction.
int WriteModelHeaderSection(FileStream* file, const char* tag, RecordTable* layout,
                            const ModelFileHeader* model, TimeValue extracted);

// The class's dbCreate and dbUpdate: the model's MODL row with its texts (a new id on
// insert; on update the author becomes the owner's).
BOOL InsertModelHeaderRow(HWND hwnd, ObjectHeader* model);
BOOL UpdateModelHeaderRow(HWND hwnd, ObjectHeader* model);
// Project and model matched, rights checked, and (unless simulating or comparing) the
// model row written.
int ConsolidateModelHeader(HWND hwnd, RunContext* run, ModelFileHeader* model);

// The model's row with its texts, and its project's name and code. On failure the record
// holds no text.
int ReadModelHeaderRow(HWND hwnd, LONG modelId, ModelFileHeader* model);

// The comparison row of a model: name, code, label, texts, author and version.
RecordTable* DescribeModelHeaderCompareColumns();
BOOL ModelHeaderCompareRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG objectId);
BOOL ModelHeaderCompareRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* object, LONG p1, LONG p2,
                                     LONG p3);

// One statement that deletes a class table's rows of a model, with the status-bar text
// shown while it runs.
struct ModelEmptyingStep {
    UINT status;
    UINT sql;
};
// Runs the steps in order, each bound to the model id; 0 at the first failure (the
// caller rolls back). The last step's status text is left on the bar.
int EmptyModelTables(HWND hwnd, LONG modelId, std::span<const ModelEmptyingStep> steps);

}  // namespace tq
