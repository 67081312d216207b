// The dictionary cursors of the data-flow model's classes: each reads a model's objects of
// its class (or one object, given its id) with their long texts, and hands back the ids of
// the objects it refers to. Open, fetch until 0, close. Several cursors, also of one class,
// may be open at once: each owns its row buffer and id slots. A fetch that returns 0 has
// closed its cursor (GetLastDbStatus: 1 the end of the rows, -1 an error), and closing
// again does nothing. Model id 0 opens nothing.
//
// Rows arrive by dictionary id. References: information 1 the domain (0 for none); flow 1
// and 2 its ends; OFFP object 1 IMMP, 2 LINK, 3 TOPP; pairs 1 the flow or store, 2 the
// information object. A reference whose pointer is null is not handed back.
#pragma once

#include "dataflow/dataflow_records.h"
#include "dictionary_db/db_types.h"
#include "platform/win_types.h"

#define TQ_DFD_CURSOR_OPS(Word)                                                                       \
    DbCursor OpenDfd##Word##Cursor(HWND hwnd, LONG modelId, LONG objectId);                           \
    BOOL FetchDfd##Word##Cursor(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, \
                                LONG* p3);                                                            \
    void CloseDfd##Word##Cursor(HWND hwnd, DbCursor cursor);

// Any object of the model, into an entity record: id, class, NUMR, NAME, CODE, the label
// of its class table (empty for classes without one), description and annotation.
TQ_DFD_CURSOR_OPS(Object)
TQ_DFD_CURSOR_OPS(Prcs)
TQ_DFD_CURSOR_OPS(Entt)
TQ_DFD_CURSOR_OPS(Stor)
TQ_DFD_CURSOR_OPS(Spmg)
TQ_DFD_CURSOR_OPS(Domn)
TQ_DFD_CURSOR_OPS(Info)
TQ_DFD_CURSOR_OPS(Flow)
TQ_DFD_CURSOR_OPS(Offp)
TQ_DFD_CURSOR_OPS(Dfdi)
TQ_DFD_CURSOR_OPS(Dsdi)

#undef TQ_DFD_CURSOR_OPS
