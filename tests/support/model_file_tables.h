// A model file's tables held in memory, for tests that edit a file as a modelling program
// would: cells read and written by column name as text, rows added and taken out, and the
// whole written back with the layouts it was read with (cells of pictures and points kept
// as they were read).
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "tests/support/model_file_copies.h"

namespace tq::test {

// Writes the tables in their order; false when a write fails (the file is then abandoned).
inline bool WriteFileTables(const std::string& path, const std::vector<FileTable>& tables) {
    char p[kPathChars];
    CopyStringN(p, path.c_str(), kPathChars - 1);
    FileStream* out = OpenFileStream(nullptr, p, kFileCreate);
    bool ok = out != nullptr;
    for (const FileTable& t : tables) {
        ok = ok && WriteBeginTable(out, t.name.c_str()) && WriteTableColumns(out, t.layout) &&
             WriteBeginData(out, t.name.c_str());
        for (TableRecord* row : t.rows) {
            ok = ok && WriteTableRow(out, row);
        }
        ok = ok && WriteEndTable(out, t.name.c_str());
    }
    if (out != nullptr) {
        ok = ok ? CloseFileStream(out) != 0 : (AbandonFileStream(out), false);
    }
    return ok;
}

class ModelFileTables {
public:
    explicit ModelFileTables(const std::string& path) : tables_(ReadFileTables(path)) {}
    ~ModelFileTables() { FreeFileTables(tables_); }
    ModelFileTables(const ModelFileTables&) = delete;
    ModelFileTables& operator=(const ModelFileTables&) = delete;

    bool ok() const { return !tables_.empty(); }
    bool Save(const std::string& path) const { return WriteFileTables(path, tables_); }

    std::vector<FileTable>& Tables() { return tables_; }
    FileTable* Find(const std::string& name) {
        for (FileTable& t : tables_) {
            if (t.name == name) {
                return &t;
            }
        }
        return nullptr;
    }
    std::vector<TableRecord*> Rows(const std::string& name) {
        FileTable* t = Find(name);
        return t != nullptr ? t->rows : std::vector<TableRecord*>{};
    }

    static int Column(const FileTable& t, const std::string& column) {
        for (int i = 0; i < CountTableColumns(t.layout); ++i) {
            if (column == GetTableColumn(t.layout, i)->name) {
                return i;
            }
        }
        return -1;
    }
    // A cell as text (numbers as written, trailing blanks cut; long texts whole); "" for a
    // column the table lacks.
    static std::string Get(const FileTable& t, const TableRecord* row, const std::string& column) {
        const int i = Column(t, column);
        if (i < 0) {
            return "";
        }
        if (GetTableColumn(t.layout, i)->type == CELL_LONGTEXT) {
            HGLOBAL h = GetRecordCellHandle(row, i);
            if (h == nullptr) {
                return "";
            }
            std::string text(static_cast<const char*>(GlobalLock(h)));
            GlobalUnlock(h);
            return text;
        }
        char cell[512] = {};
        FormatRecordCell(row, i, cell, sizeof cell - 1);
        TrimRight(cell);
        return cell;
    }
    static long Number(const FileTable& t, const TableRecord* row, const std::string& column) {
        return std::atol(Get(t, row, column).c_str());
    }
    // False for a column the table lacks.
    static bool Set(const FileTable& t, TableRecord* row, const std::string& column,
                    const std::string& value) {
        const int i = Column(t, column);
        if (i < 0) {
            return false;
        }
        if (IsHandleCellType(GetTableColumn(t.layout, i)->type)) {
            if (HGLOBAL old = GetRecordCellHandle(row, i)) {
                FreeGlobalHandle(old);
            }
            SetRecordCellHandle(row, i, value.empty() ? nullptr : CopyTextToGlobalHandle(value.c_str()));
            return true;
        }
        return SetRecordCellFromText(row, i, value.c_str()) != 0;
    }
    // A new row at the end of the table, its other cells empty or 0; null for a missing table
    // or column.
    TableRecord* Add(const std::string& name, const std::vector<std::pair<std::string, std::string>>& cells) {
        FileTable* t = Find(name);
        if (t == nullptr) {
            return nullptr;
        }
        TableRecord* row = NewTableRecord(t->layout);
        t->rows.push_back(row);
        for (const auto& [column, value] : cells) {
            if (!Set(*t, row, column, value)) {
                return nullptr;
            }
        }
        return row;
    }
    // A copy of the row at the end of its table, each cell as the row has it (pictures and
    // points left empty); `cells` then set over it.
    TableRecord* Clone(const std::string& name, const TableRecord* row,
                       const std::vector<std::pair<std::string, std::string>>& cells) {
        FileTable* t = Find(name);
        if (t == nullptr) {
            return nullptr;
        }
        std::vector<std::pair<std::string, std::string>> all;
        for (int i = 0; i < CountTableColumns(t->layout); ++i) {
            const ColumnDef* c = GetTableColumn(t->layout, i);
            if (c->type == CELL_LONGTEXT || !IsHandleCellType(c->type)) {
                all.push_back({c->name, Get(*t, row, c->name)});
            }
        }
        all.insert(all.end(), cells.begin(), cells.end());
        return Add(name, all);
    }
    void Remove(const std::string& name, TableRecord* row) {
        FileTable* t = Find(name);
        if (t == nullptr) {
            return;
        }
        const auto at = std::find(t->rows.begin(), t->rows.end(), row);
        if (at != t->rows.end()) {
            FreeTableRowBlocks(row);
            FreeTableRecord(row);
            t->rows.erase(at);
        }
    }

private:
    std::vector<FileTable> tables_;
};

}  // namespace tq::test
