// Small helpers for the repository's statements: a cursor closed with its scope, a name
// or code cut to the 30 characters of its column, and a run of deletions by one id.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dictionary_db/cursor.h"
#include "foundation/string_utils.h"

namespace tq {

class Statement {
public:
    Statement(HWND hwnd, UINT stringId) : cursor_(OpenStatementCursor(hwnd, stringId)) {}
    ~Statement() {
        if (cursor_ != 0) {
            CloseCursor(cursor_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    DbCursor get() const { return cursor_; }
    explicit operator bool() const { return cursor_ != 0; }

private:
    DbCursor cursor_;
};

struct Text30 {
    explicit Text30(const char* text) { CopyStringN(value, text ? text : "", 30); }
    char value[31];
};

// Runs the statements in order, each with the id as its one parameter, stopping at the
// first that fails; 1 when all of them ran. Each is a cached prepared statement.
inline int RunStatementsForId(HWND hwnd, std::initializer_list<UINT> stringIds, LONG id) {
    for (UINT stringId : stringIds) {
        Statement run(hwnd, stringId);
        std::int32_t value = id;
        if (!(run && BindParamLong(run.get(), 1, &value) && ExecuteCursor(hwnd, run.get()))) {
            return 0;
        }
    }
    return 1;
}

}  // namespace tq
