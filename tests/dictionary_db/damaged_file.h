// An SQLite dictionary file damaged where one table or index keeps its root page, as a disk
// or a copy gone wrong leaves it: SQLite then answers "database disk image is malformed" to
// any statement that reads that page.
#pragma once

#include <fstream>
#include <string>

#include "dictionary_db/cursor.h"

namespace tq::test {

// Where a table's or index's root page lies in the connected SQLite dictionary's file.
struct SqlitePage {
    std::string file;
    long offset = -1;
    long size = 0;
};

inline SqlitePage FindSqliteRootPage(const std::string& btree) {
    SqlitePage page;
    char file[1024] = {};
    std::int32_t root = 0, size = 0;
    const auto one = [](const std::string& sql, auto bind) {
        DbCursor c = AllocateCursor(nullptr);
        const bool ok =
            c && ExecuteSqlTextOnCursor(nullptr, c, sql.c_str()) && bind(c) && FetchCursor(nullptr, c);
        if (c) {
            CloseCursor(c);
        }
        return ok;
    };
    const bool found = one("SELECT file FROM pragma_database_list WHERE name='main'",
                           [&](DbCursor c) { return BindColumnString(c, 1, file, sizeof file); }) &&
                       one("SELECT rootpage FROM sqlite_master WHERE upper(name)='" + btree + "'",
                           [&](DbCursor c) { return BindColumnLong(c, 1, &root); }) &&
                       one("PRAGMA page_size", [&](DbCursor c) { return BindColumnLong(c, 1, &size); });
    RollbackTransaction(nullptr);
    if (found && root > 0 && size > 0) {
        page = {file, static_cast<long>(root - 1) * size, size};
    }
    return page;
}

// Writes bytes no page holds over the page; false when it cannot. The file must not be open.
inline bool DamageSqlitePage(const SqlitePage& page) {
    std::fstream f(page.file, std::ios::in | std::ios::out | std::ios::binary);
    if (!f || page.offset < 0) {
        return false;
    }
    f.seekp(page.offset);
    const std::string garbage(static_cast<std::size_t>(page.size), '\xFF');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    return static_cast<bool>(f.flush());
}

}  // namespace tq::test
