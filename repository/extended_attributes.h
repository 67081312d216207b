// The constants, extended attributes and their values of a model in the dictionary
// (tables CNST, EXAT and EXAV): lookups, writes and the lists of a model's rows.
#pragma once

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "platform/win_types.h"

// status: in, the file row's marks (1 new, 2 modified, 4 deleted); out, 0 unchanged,
// 1 created, 2 updated, 4 deleted, 8 skipped.
struct ConstantRecord {
    std::int32_t id;
    char name[31];
    char type[21];
    char value[81];
    std::int16_t reserved;
    std::int32_t status;
};

struct ExtAttributeRecord {
    std::int32_t id;
    std::int32_t classId;  // the class of the objects it applies to
    char name[31];
    char type[21];
    char label[81];
    char value[81];  // the default value
    std::int16_t reserved;
    std::int32_t status;
};

// The attribute and the object (the model itself for a model's value) travel beside it.
struct ExtAttributeValueRecord {
    std::int32_t id;
    char value[81];
    std::int32_t status;
};

// Deletes them all, in that order, with "Deleting the extended attributes" in the status
// bar; 1 when every deletion ran, 0 at the first that failed.
int DeleteModelExtAttributes(HWND hwnd, LONG modelId);

// Existence tests within the model: 1 when the model holds the row, 0 when it does not (another
// model's row included) or on an error.
int ConstantExists(HWND hwnd, LONG modelId, LONG id);
int ExtAttributeExists(HWND hwnd, LONG modelId, LONG id);
int ExtAttributeValueExists(HWND hwnd, LONG modelId, LONG id);

// Lookups by key within the model: 1 with the row's id and value, 1 with id 0 and an
// empty value when there is none, 0 with the same on an error. value holds 81 bytes.
// While a look-up scope lives they are answered from the model's rows, read once, but for
// rows the run has since written.
int FindConstantByKey(HWND hwnd, LONG modelId, const char* name, const char* type, LONG* id, char* value);
int FindExtAttributeByKey(HWND hwnd, LONG modelId, LONG classId, const char* name, LONG* id, char* value);
// Values are keyed by attribute and object alone.
int FindExtAttributeValueByKey(HWND hwnd, LONG modelId, LONG attributeId, LONG objectId, LONG* id,
                               char* value);

// Inserts draw a new id into the record (kept there even when the insert fails); inserts
// and updates stamp the time and the acting user.
int InsertConstant(HWND hwnd, LONG modelId, ConstantRecord* record);
int UpdateConstant(HWND hwnd, const ConstantRecord* record);
int DeleteConstant(HWND hwnd, LONG id);
int InsertExtAttribute(HWND hwnd, LONG modelId, ExtAttributeRecord* record);
int UpdateExtAttribute(HWND hwnd, const ExtAttributeRecord* record);
// With its values.
int DeleteExtAttribute(HWND hwnd, LONG id);
int DeleteValuesOfExtAttribute(HWND hwnd, LONG attributeId);
int InsertExtAttributeValue(HWND hwnd, LONG modelId, ExtAttributeValueRecord* record, LONG attributeId,
                            LONG objectId);
int UpdateExtAttributeValue(HWND hwnd, const ExtAttributeValueRecord* record, LONG attributeId,
                            LONG objectId);
int DeleteExtAttributeValue(HWND hwnd, LONG id);

// The model's rows by id, or the one row of the id given (0: all). Each kind has one row
// buffer: one list of a kind at a time. The fetch that finds no more rows closes the
// cursor itself; a failed open returns 0 with nothing left open.
DbCursor OpenConstantCursor(HWND hwnd, LONG modelId, LONG constantId);
int FetchConstant(HWND hwnd, DbCursor cursor, ConstantRecord* record);
void CloseConstantCursor(HWND hwnd, DbCursor cursor);
DbCursor OpenExtAttributeCursor(HWND hwnd, LONG modelId, LONG attributeId);
int FetchExtAttribute(HWND hwnd, DbCursor cursor, ExtAttributeRecord* record);
void CloseExtAttributeCursor(HWND hwnd, DbCursor cursor);
DbCursor OpenExtAttributeValueCursor(HWND hwnd, LONG modelId, LONG valueId);
int FetchExtAttributeValue(HWND hwnd, DbCursor cursor, ExtAttributeValueRecord* record, LONG* attributeId,
                           LONG* objectId);
void CloseExtAttributeValueCursor(HWND hwnd, DbCursor cursor);

namespace tq {

// The existence tests of a run over the model: a row of the model's rows, read once while a
// look-up scope lives (model_lookups.h), exists unless the run has since deleted it; any
// other id is asked of the dictionary as above.
int ConstantOfModelExists(HWND hwnd, LONG modelId, LONG id);
int ExtAttributeOfModelExists(HWND hwnd, LONG modelId, LONG id);
int ExtAttributeValueOfModelExists(HWND hwnd, LONG modelId, LONG id);

// True when the last list of a kind ended at an error rather than at its last row.
bool ExtAttributeListEndedInError();

}  // namespace tq
