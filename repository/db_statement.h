// Small helpers for the repository's statements: a cursor closed with its scope, and a
// name or code cut to the 30 characters of its column.
#pragma once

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

}  // namespace tq
