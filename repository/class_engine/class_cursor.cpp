/*
 * Reads a class's rows through bound memory. Opening binds the parameters and result columns to an
 * OpenCursor on the heap and files it under its database cursor. Fetching looks it up, lets the
 * database fill the buffer, copies that into the caller's record, then turns text ids into handles
 * and hands out parent ids. The map in State() is what the calls share: a cursor missing from it
 * is refused by the fetch and ignored by the close. The fetch needs the same description the
 * cursor was opened with.
 */
#include "repository/class_engine/class_cursor.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary_db/cursor.h"
#include "dictionary_db/db_connection.h"
#include "dictionary_db/long_texts.h"

namespace tq {
namespace {

constexpr std::int16_t kTextType = 1;
constexpr std::size_t kMaxCursorColumns = 32;

// The database layer writes through addresses inside this object on each fetch, so it must not
// move, nor its row be resized, while the cursor is open.
struct OpenCursor {
    std::vector<BYTE> row;  // the record as the last fetch left it
    std::array<std::int32_t, kMaxCursorColumns> ids{};
    std::int32_t modelId = 0;
    std::int32_t objectId = 0;
    const ClassDescription* description = nullptr;
};

struct ClassCursorState {
    std::map<DbCursor, std::unique_ptr<OpenCursor>> open;
};

ClassCursorState& State() {
    static ClassCursorState state;
    return state;
}

bool BindColumn(DbCursor c, int column, const CursorColumn& col, OpenCursor& open) {
    if (col.target != CursorTarget::Field) {
        // Ids land in the slot of their column: column 3 fills ids[2], which the fetch reads again
        // at i = 2.
        return BindColumnLong(c, column, &open.ids[static_cast<std::size_t>(column - 1)]);
    }
    BYTE* at = open.row.data() + col.field.offset;
    switch (col.field.kind) {
        case FieldKind::Text:
            return BindColumnString(c, column, reinterpret_cast<char*>(at), col.field.size);
        case FieldKind::Long:
            return BindColumnLong(c, column, reinterpret_cast<std::int32_t*>(at));
        case FieldKind::Short:
            return BindColumnShort(c, column, reinterpret_cast<std::int16_t*>(at));
        // A field of kind Handle or None cannot take a column directly and makes the open fail;
        // long texts go by TextId.
        default:
            return false;
    }
}

// The class's statement for one object, its id a second parameter: one text per class, so
// that a comparison reading object after object prepares it once.
DbCursor OpenOneObjectStatement(const ClassDescription& d, HWND hwnd) {
    std::string filter = d.cursorFilter ? d.cursorFilter : "";
    const std::size_t at = filter.find("%ld");
    if (at == std::string::npos) {
        return 0;
    }
    // "= %ld" becomes "= :2", the marker that OpenClassCursor binds the object id to. A filter
    // without %ld opens nothing.
    filter.replace(at, 3, ":2");
    const auto sql = LoadStatementWithClause(d.cursorSql, filter.c_str());
    return sql ? OpenTextStatementCursor(hwnd, sql->c_str()) : 0;
}

// Closes the database cursor and forgets it, keeping the status that ended it so that the
// caller can tell the end of the rows from an error.
void Forget(DbCursor cursor, bool keepStatus) {
    auto it = State().open.find(cursor);
    if (it == State().open.end()) {
        return;
    }
    State().open.erase(it);
    DbConnection* c = GetCurrentDbConnection();
    if (!keepStatus || c == nullptr) {
        CloseCursor(cursor);
        return;
    }
    // Closing may set the connection's status itself, so the outcome of the fetch is saved first
    // and put back after.
    std::int32_t status = c->lastStatus, code = c->lastReturnCode;
    char message[kDbMessageSize];
    std::memcpy(message, c->lastMessage, sizeof message);
    CloseCursor(cursor);
    c->lastStatus = status;
    c->lastReturnCode = code;
    std::memcpy(c->lastMessage, message, sizeof message);
}

}  // namespace

DbCursor OpenClassCursor(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId) {
    if (modelId == 0 || d.cursorColumns.size() > kMaxCursorColumns) {
        return 0;
    }
    auto open = std::make_unique<OpenCursor>();
    open->row.assign(d.recordSize, 0);
    open->modelId = modelId;
    open->description = &d;
    open->objectId = objectId;
    DbCursor c = 0;
    if (objectId != 0) {
        c = OpenOneObjectStatement(d, hwnd);
    } else if ((c = AllocateCursor(hwnd)) != 0 && !PrepareCursorById(c, d.cursorSql)) {
        CloseCursor(c);
        c = 0;
    }
    if (c == 0) {
        return 0;
    }
    bool ok = BindParamLong(c, 1, &open->modelId) &&
              (objectId == 0 || BindParamLong(c, 2, &open->objectId)) && ExecuteCursor(hwnd, c);
    for (std::size_t i = 0; ok && i < d.cursorColumns.size(); ++i) {
        ok = BindColumn(c, static_cast<int>(i + 1), d.cursorColumns[i], *open);
    }
    if (!ok) {
        CloseCursor(c);
        return 0;
    }
    // Moving the pointer leaves the OpenCursor where it is, so the addresses bound above still
    // hold.
    State().open[c] = std::move(open);
    return c;
}

int FetchClassRow(const ClassDescription& d, HWND hwnd, DbCursor cursor, ObjectHeader* object, LONG* p1,
                  LONG* p2, LONG* p3) {
    LONG* outs[kMaxParents] = {p1, p2, p3};
    if (object == nullptr || cursor == 0) {
        return 0;
    }
    for (int i = 0; i < kMaxParents; ++i) {
        // With requiredParentOuts 5, binary 101, p1 and p3 must be given and p2 may be null.
        if ((d.requiredParentOuts & (1u << i)) && outs[i] == nullptr) {
            return 0;
        }
    }
    auto it = State().open.find(cursor);
    if (it == State().open.end()) {
        return 0;
    }
    OpenCursor& open = *it->second;
    // Descriptions are compared by address, so an equal copy is refused too.
    if (open.description != &d) {
        return 0;  // a cursor of another class
    }
    if (!FetchCursor(hwnd, cursor)) {
        Forget(cursor, true);
        return 0;
    }
    // The buffer's handle fields were never bound and still hold zeros, so this copy overwrites
    // any handles in the record; a caller that owns some must free them first.
    std::memcpy(object, open.row.data(), open.row.size());
    for (std::size_t i = 0; i < d.cursorColumns.size(); ++i) {
        const CursorColumn& col = d.cursorColumns[i];
        std::int32_t id = open.ids[i];
        if (col.target == CursorTarget::Parent) {
            if (LONG* out = outs[col.index - 1]) {
                *out = id;
            }
        } else if (col.target == CursorTarget::TextId) {
            HGLOBAL text = id != 0 ? ReadBlobText(hwnd, kTextType, id) : nullptr;
            std::memcpy(FieldAddress(object, col.field), &text, sizeof text);
        }
    }
    return 1;
}

void CloseClassCursor(HWND /*hwnd*/, DbCursor cursor) {
    Forget(cursor, false);
}

int OpenClassCursorCount() {
    return static_cast<int>(State().open.size());
}

void ResetClassCursorState() {
    State() = {};
}

}  // namespace tq
