// Reading sub-models and their members out of the dictionary for a model file, and the
// comparison rows of the sub-model class, filled from the dictionary or from a file's
// sub-model.
#pragma once

#include "dictionary_db/cursor.h"
#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/run_context.h"

// The model's sub-models by id, or only the one given (0: all). One row buffer serves the
// cursor: one list at a time. Each fetch replaces the record's texts by the row's; at the
// end it closes the cursor itself.
DbCursor OpenSubmodelsForExtraction(HWND hwnd, LONG modelId, LONG submodelId);
int FetchSubmodelForExtraction(HWND hwnd, DbCursor cursor, SubmodelRecord* record);
void CloseSubmodelsForExtraction(HWND hwnd, DbCursor cursor);

// The model's memberships by sub-model and order.
DbCursor OpenModelMembershipCursor(HWND hwnd, LONG modelId);
int FetchModelMembership(HWND hwnd, DbCursor cursor, LONG* submodelId, LONG* objectId);
void CloseModelMembershipCursor(HWND hwnd, DbCursor cursor);

// The comparison slots of the sub-model class. The caller destroys the table; the texts of
// a row from the dictionary are the caller's to free, those from a record stay the record's.
RecordTable* DescribeSubmodelComparisonColumns();
BOOL LoadSubmodelComparisonRowFromDictionary(HWND hwnd, TableRecord* row, LONG modelId, LONG submodelId);
BOOL LoadSubmodelComparisonRowFromObject(HWND hwnd, TableRecord* row, ObjectHeader* submodel, LONG p1,
                                         LONG p2, LONG p3);

namespace tq {

// Whether the last list of sub-models or members ended at a database error rather than at
// its last row: a section written from it would be incomplete.
bool ExtractionListEndedInError();

}  // namespace tq
