#include "repository/diagrams.h"

#include <cstdint>

#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"
#include "repository/db_statement.h"
#include "resources/repository_ids.h"

using tq::Statement;

namespace {

constexpr std::int16_t kBinaryValue = 2;

struct DiagramState {
    // The last FetchSubmodelDiagram that gave 0 met a value it could not read.
    bool fetchFailed = false;
};
DiagramState& State() {
    static DiagramState state;
    return state;
}

// The row's current value id through the one-parameter select; false when there is no
// row or the database fails.
bool ReadDiagramId(HWND hwnd, UINT stringId, LONG rowId, std::int32_t* blobId) {
    Statement read(hwnd, stringId);
    std::int32_t id = rowId;
    DbCursor c = read.get();
    return read && BindParamLong(c, 1, &id) && ExecuteCursor(hwnd, c) && BindColumnLong(c, 1, blobId) &&
           FetchCursor(hwnd, c);
}

// Replaces the row's value: the old one goes first, so a row never points at two. Where runs
// write side by side the read holds the row (`holdId`), so that the value it gives is the one
// the row names when the new one takes its place: read alone, it gave the value another user's
// run not yet committed had replaced, whose own new value then stayed named by no row.
std::int32_t ReplaceValue(HWND hwnd, UINT readId, UINT holdId, LONG rowId, LONG modelId, HGLOBAL data,
                          LONG length) {
    std::int32_t previous = 0;
    if (!ReadDiagramId(hwnd, tq::DbTakesConcurrentWriters() ? holdId : readId, rowId, &previous)) {
        return 0;
    }
    if (previous != 0 && !DeleteBlob(hwnd, previous)) {
        return 0;
    }
    return WriteBlob(hwnd, modelId, kBinaryValue, data, length);
}

}  // namespace

bool StoreModelDiagram(HWND hwnd, RunContext* run, ModelFileHeader* model, HGLOBAL data, LONG length) {
    if (run == nullptr || model == nullptr || data == nullptr) {
        return false;
    }
    std::int32_t blob = ReplaceValue(hwnd, IDS_SQL_MODL_READ_DIAGRAM, IDS_SQL_MODL_HOLD_DIAGRAM, model->id,
                                     model->id, data, length);
    if (blob == 0) {
        return false;
    }
    Statement update(hwnd, IDS_SQL_MODL_SET_DIAGRAM);
    std::int32_t id = model->id;
    DbCursor c = update.get();
    return update && BindParamLong(c, 1, &blob) && BindParamLong(c, 2, &id) && ExecuteCursor(hwnd, c);
}

bool StoreSubmodelDiagram(HWND hwnd, RunContext* run, ModelFileHeader* model, LONG submodelId,
                          LONG diagramNumber, HGLOBAL data, LONG length) {
    if (run == nullptr || model == nullptr || submodelId == 0 || data == nullptr) {
        return false;
    }
    std::int32_t blob = ReplaceValue(hwnd, IDS_SQL_SUBM_READ_DIAGRAM, IDS_SQL_SUBM_HOLD_DIAGRAM, submodelId,
                                     model->id, data, length);
    if (blob == 0) {
        return false;
    }
    Statement update(hwnd, IDS_SQL_SUBM_SET_DIAGRAM);
    std::int32_t number = diagramNumber, id = submodelId;
    DbCursor c = update.get();
    return update && BindParamLong(c, 1, &blob) && BindParamLong(c, 2, &number) && BindParamLong(c, 3, &id) &&
           ExecuteCursor(hwnd, c);
}

namespace {

// A value id into a new handle; 0 gives a null handle and success.
int ReadValue(HWND hwnd, std::int32_t blobId, HGLOBAL* data, LONG* length) {
    if (blobId == 0) {
        return 1;
    }
    std::int32_t read = 0;
    HGLOBAL value = ReadBlob(hwnd, kBinaryValue, blobId, &read);
    if (value == nullptr) {
        return 0;
    }
    *data = value;
    if (length != nullptr) {
        *length = read;
    }
    return 1;
}

}  // namespace

namespace {

int ReadDiagram(HWND hwnd, UINT stringId, LONG ownerId, HGLOBAL* data, LONG* length) {
    if (data == nullptr) {
        return 0;
    }
    *data = nullptr;
    if (length != nullptr) {
        *length = 0;
    }
    std::int32_t blob = 0;
    if (!ReadDiagramId(hwnd, stringId, ownerId, &blob)) {
        return 0;
    }
    return ReadValue(hwnd, blob, data, length);
}

}  // namespace

int ReadModelDiagram(HWND hwnd, LONG modelId, HGLOBAL* data, LONG* length) {
    return ReadDiagram(hwnd, IDS_SQL_MODL_READ_DIAGRAM, modelId, data, length);
}

int ReadSubmodelDiagram(HWND hwnd, LONG submodelId, HGLOBAL* data, LONG* length) {
    return ReadDiagram(hwnd, IDS_SQL_SUBM_READ_DIAGRAM, submodelId, data, length);
}

// The cursor and its bound row; closed and freed together.
struct SubmodelDiagramCursor {
    DbCursor cursor = 0;
    std::int32_t submodel = 0;
    std::int32_t value = 0;  // SGID or GRPH
};

void CloseSubmodelDiagramCursor(SubmodelDiagramCursor* cursor) {
    if (cursor == nullptr) {
        return;
    }
    if (cursor->cursor != 0) {
        CloseCursor(cursor->cursor);
    }
    delete cursor;
}

namespace {

SubmodelDiagramCursor* OpenRows(HWND hwnd, UINT stringId, LONG modelId) {
    auto* r = new SubmodelDiagramCursor;
    r->cursor = OpenStatementCursor(hwnd, stringId);
    std::int32_t model = modelId;
    DbCursor c = r->cursor;
    if (!(c != 0 && BindParamLong(c, 1, &model) && ExecuteCursor(hwnd, c) &&
          BindColumnLong(c, 1, &r->submodel) && BindColumnLong(c, 2, &r->value))) {
        CloseSubmodelDiagramCursor(r);
        return nullptr;
    }
    return r;
}

bool FetchRow(HWND hwnd, SubmodelDiagramCursor* cursor) {
    if (cursor == nullptr) {
        return false;
    }
    if (FetchCursor(hwnd, cursor->cursor)) {
        return true;
    }
    CloseSubmodelDiagramCursor(cursor);
    return false;
}

}  // namespace

SubmodelDiagramCursor* OpenSubmodelDiagramIdsCursor(HWND hwnd, LONG modelId) {
    return OpenRows(hwnd, IDS_SQL_SUBM_LIST_DIAGRAM_IDS, modelId);
}

int FetchSubmodelDiagramId(HWND hwnd, SubmodelDiagramCursor* cursor, LONG* submodelId, LONG* diagramNumber) {
    if (submodelId == nullptr || diagramNumber == nullptr || !FetchRow(hwnd, cursor)) {
        return 0;
    }
    *submodelId = cursor->submodel;
    *diagramNumber = cursor->value;
    return 1;
}

SubmodelDiagramCursor* OpenSubmodelDiagramsCursor(HWND hwnd, LONG modelId) {
    return OpenRows(hwnd, IDS_SQL_SUBM_LIST_DIAGRAMS, modelId);
}

int FetchSubmodelDiagram(HWND hwnd, SubmodelDiagramCursor* cursor, HGLOBAL* data, LONG* length) {
    State().fetchFailed = false;
    if (data == nullptr || !FetchRow(hwnd, cursor)) {
        return 0;
    }
    *data = nullptr;
    if (length != nullptr) {
        *length = 0;
    }
    if (ReadValue(hwnd, cursor->value, data, length)) {
        return 1;
    }
    // A 0 always leaves the cursor closed, so the caller never has to guess which 0 it got.
    CloseSubmodelDiagramCursor(cursor);
    State().fetchFailed = true;
    return 0;
}

namespace tq {

bool SubmodelDiagramFetchFailed() {
    return State().fetchFailed;
}

}  // namespace tq
