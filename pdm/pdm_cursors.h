// The dictionary cursors of the physical model's classes: each reads a model's objects of
// its class (or one object, given its id) with their long texts, and hands back the ids of
// their parents. Open, fetch until 0, close. Several cursors, also of one class, may be
// open at once; a fetch that returns 0 has closed its cursor (GetLastDbStatus: 1 the end of
// the rows, -1 an error), and closing again does nothing.
//
// Rows arrive by dictionary id, except: columns by table then NUMR, reference couples by
// reference then NUMR, indexes by table then id, index columns by index then NUMR,
// alternate keys by table then NUMR, key columns by key then NUMR, triggers by table then
// type (the model's own triggers, table 0, first).
//
// Parent ids: column 1 the table, 2 the domain (optional); reference 1 the parent table,
// 2 the child table (optional); column couple 1 the parent column, 2 the child column;
// reference couple 1 the reference, 2 its own id, which names its column couple; index and
// alternate key 1 the table; index column 1 the index, 2 the column; key column 1 the key,
// 2 the column; trigger 1 the table (0 for the model's). A missing pointer for a required
// parent (reference couple, index column, key column, trigger) makes the fetch give 0 and
// leaves the cursor open.
//
// The column couple lives in its reference couple's row: it is read under that couple's id
// and class.
#pragma once

#include "dictionary_db/db_types.h"
#include "foundation/object_header.h"
#include "pdm/pdm_records.h"
#include "platform/win_types.h"

#define TQ_PDM_CURSOR(stem)                                                                              \
    DbCursor OpenPdm##stem##Cursor(HWND hwnd, LONG modelId, LONG objectId);                              \
    BOOL FetchPdm##stem(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3); \
    void ClosePdm##stem##Cursor(HWND hwnd, DbCursor cursor)

TQ_PDM_CURSOR(Domain);
TQ_PDM_CURSOR(Table);
TQ_PDM_CURSOR(Column);
TQ_PDM_CURSOR(Reference);
TQ_PDM_CURSOR(ColumnCouple);
TQ_PDM_CURSOR(ReferenceCouple);
TQ_PDM_CURSOR(Index);
TQ_PDM_CURSOR(IndexColumn);
TQ_PDM_CURSOR(AlternateKey);
TQ_PDM_CURSOR(KeyColumn);
TQ_PDM_CURSOR(Trigger);
TQ_PDM_CURSOR(Procedure);
TQ_PDM_CURSOR(View);
TQ_PDM_CURSOR(Rule);
TQ_PDM_CURSOR(Tablespace);
TQ_PDM_CURSOR(Storage);

#undef TQ_PDM_CURSOR

// The model's row with its texts, its project's name and code, and its MPDMODL row (DBMS,
// definition file, options, begin and end scripts). 0 when any of them cannot be read (a
// model without MPDMODL row too); the record then holds no text.
int ReadPdmModelRow(HWND hwnd, LONG modelId, PdmModelRecord* model);
