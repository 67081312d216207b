/*
 * Gives each class of the physical model its open, fetch and close functions by handing that
 * class's description to one shared class cursor engine, so the classes differ by their
 * descriptions alone. The reference couple is written out by hand because its fetch also fills in
 * the second parent id. The model's own row is put together in turn from the model, its project
 * and a separate statement, and its long texts are read last, by the ids that statement returned.
 */
#include "pdm/pdm_cursors.h"

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "dictionary_db/long_texts.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "pdm/pdm_class_descriptions.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "resources/pdm_ids.h"

using namespace tq;

// The stem must match a description constant: TQ_PDM_CURSOR(Domain) defines OpenPdmDomainCursor,
// FetchPdmDomain and ClosePdmDomainCursor over kPdmDomainDescription.
#define TQ_PDM_CURSOR(stem)                                                                               \
    DbCursor OpenPdm##stem##Cursor(HWND hwnd, LONG modelId, LONG objectId) {                              \
        return OpenClassCursor(kPdm##stem##Description, hwnd, modelId, objectId);                         \
    }                                                                                                     \
    BOOL FetchPdm##stem(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) { \
        return FetchClassRow(kPdm##stem##Description, hwnd, cursor, object, p1, p2, p3);                  \
    }                                                                                                     \
    void ClosePdm##stem##Cursor(HWND hwnd, DbCursor cursor) {                                             \
        CloseClassCursor(hwnd, cursor);                                                                   \
    }

TQ_PDM_CURSOR(Domain)
TQ_PDM_CURSOR(Table)
TQ_PDM_CURSOR(Column)
TQ_PDM_CURSOR(Reference)
TQ_PDM_CURSOR(ColumnCouple)
TQ_PDM_CURSOR(Index)
TQ_PDM_CURSOR(IndexColumn)
TQ_PDM_CURSOR(AlternateKey)
TQ_PDM_CURSOR(KeyColumn)
TQ_PDM_CURSOR(Trigger)
TQ_PDM_CURSOR(Procedure)
TQ_PDM_CURSOR(View)
TQ_PDM_CURSOR(Rule)
TQ_PDM_CURSOR(Tablespace)
TQ_PDM_CURSOR(Storage)

#undef TQ_PDM_CURSOR

DbCursor OpenPdmReferenceCoupleCursor(HWND hwnd, LONG modelId, LONG objectId) {
    return OpenClassCursor(kPdmReferenceCoupleDescription, hwnd, modelId, objectId);
}
// The couple's column couple has no row of its own: it is named by the couple's own id.
BOOL FetchPdmReferenceCouple(HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1, LONG* p2, LONG* p3) {
    // The id is copied only after a row has come, since without one the object holds no couple to
    // name.
    if (!FetchClassRow(kPdmReferenceCoupleDescription, hwnd, cursor, object, p1, p2, p3)) {
        return 0;
    }
    *p2 = object->id;
    return 1;
}
void ClosePdmReferenceCoupleCursor(HWND hwnd, DbCursor cursor) {
    CloseClassCursor(hwnd, cursor);
}

namespace {

// Id 0 means the model has no such text and gives a null handle without a query.
HGLOBAL ReadText(HWND hwnd, std::int32_t id) {
    return id != 0 ? ReadBlobText(hwnd, 1, id) : nullptr;
}

}  // namespace

int ReadPdmModelRow(HWND hwnd, LONG modelId, PdmModelRecord* model) {
    if (model == nullptr || !ReadModel(hwnd, modelId, model, 1)) {
        return 0;
    }
    ProjectRecord project{};
    bool ok = ReadProject(hwnd, model->projectId, &project, 0) != 0;
    std::int32_t head = 0, foot = 0, options = 0;
    if (ok) {
        CopyStringN(model->projectName, project.name, 30);
        CopyStringN(model->projectCode, project.code, 30);
        std::int32_t id = model->id;
        DbCursor c = AllocateCursor(hwnd);
        // The first step to fail skips the rest, and a fetch without a row counts as a failure
        // too. The binds take addresses, so id, head, foot and options must outlive the fetch.
        ok = c != 0 && PrepareCursorById(c, IDS_SQL_PDM_CURSOR_MODEL) && BindParamLong(c, 1, &id) &&
             ExecuteCursor(hwnd, c) && BindColumnString(c, 1, model->DBMS, sizeof model->DBMS) &&
             BindColumnString(c, 2, model->FILE, sizeof model->FILE) && BindColumnLong(c, 3, &head) &&
             BindColumnLong(c, 4, &foot) && BindColumnLong(c, 5, &options) && FetchCursor(hwnd, c);
        if (c != 0) {
            CloseCursor(c);
        }
    }
    if (!ok) {
        // Only these two texts can be loaded by now, as HEAD, FOOT and OPTS are read after this
        // point. Clearing the handles keeps a caller that frees the record from freeing them
        // twice.
        FreeGlobalHandle(model->description);
        FreeGlobalHandle(model->annotation);
        model->description = nullptr;
        model->annotation = nullptr;
        return 0;
    }
    // Read once the cursor is closed: a connection with one active statement needs it back.
    model->HEAD = ReadText(hwnd, head);
    model->FOOT = ReadText(hwnd, foot);
    model->OPTS = ReadText(hwnd, options);
    return 1;
}
