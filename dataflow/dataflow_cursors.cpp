/*
 * Generates the open, fetch and close functions of each class as thin calls to the generic class
 * cursor. What sets one class apart is its description, which supplies the statement, the filter
 * and the columns to read.
 */
#include "dataflow/dataflow_cursors.h"

#include "dataflow/dataflow_descriptions.h"
#include "repository/class_engine/class_cursor.h"

using namespace tq;

// Open and fetch must use the same description, since the fetched columns have to be those of the
// statement that was opened; one macro argument for both ensures it. Closing depends on no class.
#define TQ_DFD_CURSOR(Word, description)                                                              \
    DbCursor OpenDfd##Word##Cursor(HWND hwnd, LONG modelId, LONG objectId) {                          \
        return OpenClassCursor(description, hwnd, modelId, objectId);                                 \
    }                                                                                                 \
    BOOL FetchDfd##Word##Cursor(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, \
                                LONG* p3) {                                                           \
        return FetchClassRow(description, hwnd, cursor, object, p1, p2, p3);                          \
    }                                                                                                 \
    void CloseDfd##Word##Cursor(HWND hwnd, DbCursor cursor) {                                         \
        CloseClassCursor(hwnd, cursor);                                                               \
    }

// Rows of any class land in the layout of DfdEnttRecord here, so the caller must pass a record of
// that type and not a bare header.
TQ_DFD_CURSOR(Object, kDfdObjectDescription)
TQ_DFD_CURSOR(Prcs, kDfdPrcsDescription)
TQ_DFD_CURSOR(Entt, kDfdEnttDescription)
TQ_DFD_CURSOR(Stor, kDfdStorDescription)
TQ_DFD_CURSOR(Spmg, kDfdSpmgDescription)
TQ_DFD_CURSOR(Domn, kDfdDomnDescription)
TQ_DFD_CURSOR(Info, kDfdInfoDescription)
TQ_DFD_CURSOR(Flow, kDfdFlowDescription)
TQ_DFD_CURSOR(Offp, kDfdOffpDescription)
TQ_DFD_CURSOR(Dfdi, kDfdDfdiDescription)
TQ_DFD_CURSOR(Dsdi, kDfdDsdiDescription)

#undef TQ_DFD_CURSOR
