// A model file made larger by copies of its own objects, for tests that compare a run over a
// small model with the same run over a larger one: every object row of the file (side
// tables included: sub-models and their memberships, constants, extended attributes and
// values, 4GL rows, redo rows, diagram symbols) comes `copies` times, each copy with its
// object numbers moved by a step and its names and codes marked with the copy's number, so
// that every copy is an object of its own that names its own copies of its parents.
// The header, the model row and the model's graphic resources (fonts, pens, brushes,
// properties) stay once: a model has one of each.
#pragma once

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"

namespace tq::test {

// Number columns that hold an object's own number or name another object (or symbol) of the
// file, in conceptual, physical and data-flow files. Counts, sizes, coordinates and class
// numbers are not among them.
inline const std::set<std::string>& ObjectNumberColumns() {
    static const std::set<std::string> columns = {
        "OID",  "DOMN", "TABL", "TABL1", "TABL2", "COLN",  "COLN1", "COLN2", "REFR", "CCOL", "CREF",
        "INDX", "CIDX", "AKEY", "CKEY",  "PROC",  "VIEW",  "RULE",  "TSPC",  "STOR", "SUBM", "SUBO",
        "SMID", "CNST", "EXAT", "EXAV",  "OBJT",  "EDTN",  "FMTN",  "VLDN",  "SOID", "REDO", "SID",
        "SSYM", "CSID", "SID1", "SID2",  "GRPH",  "SUBG",  "SGID",  "INFO",  "ENTT", "ASSC", "LINK",
        "RLSH", "PENT", "PASS", "INHR",  "LINH",  "ENTT1", "ENTT2"};
    return columns;
}

// Tables a model holds once whatever its objects.
inline const std::set<std::string>& ModelOnceTables() {
    static const std::set<std::string> tables = {"QELHEAD", "QELMODL", "QELFONT", "QELPENS",
                                                 "QELBRSH", "QELPROP", "DFDMODL"};
    return tables;
}

struct FileTable {
    std::string name;
    RecordTable* layout = nullptr;
    std::vector<TableRecord*> rows;
};

inline std::vector<FileTable> ReadFileTables(const std::string& path) {
    std::vector<FileTable> tables;
    char p[kPathChars];
    CopyStringN(p, path.c_str(), kPathChars - 1);
    FileStream* in = OpenFileStream(nullptr, p, kFileRead);
    if (in == nullptr) {
        return tables;
    }
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(in, name)) {
        FileTable t{name, CreateRecordTable(nullptr, 0), {}};
        if (!ReadTableColumns(in, name, t.layout)) {
            DestroyRecordTable(t.layout);
            break;
        }
        for (;;) {
            TableRecord* row = NewTableRecord(t.layout);
            if (!ReadTableRow(in, name, row)) {
                FreeTableRecord(row);
                break;
            }
            t.rows.push_back(row);
        }
        tables.push_back(std::move(t));
    }
    CloseFileStream(in);
    return tables;
}

inline void FreeFileTables(std::vector<FileTable>& tables) {
    for (FileTable& t : tables) {
        for (TableRecord* row : t.rows) {
            FreeTableRowBlocks(row);
            FreeTableRecord(row);
        }
        DestroyRecordTable(t.layout);
    }
    tables.clear();
}

// The row made a copy's own: numbers moved by `shift`, names and codes marked with `mark`.
inline void MakeCopyOwn(const std::string& table, const RecordTable* layout, TableRecord* row, long shift,
                        const std::string& mark, const std::set<std::string>& fixedNumbers) {
    const auto moved = [shift](const std::string& number) {
        const long n = std::strtol(number.c_str(), nullptr, 10);
        return n == 0 ? number : std::to_string(n + shift);
    };
    for (int i = 0; i < CountTableColumns(layout); ++i) {
        const ColumnDef* c = GetTableColumn(layout, i);
        const std::string column = c->name;
        // GENE names the column of a 4GL row; elsewhere it is a flag.
        const bool number = (ObjectNumberColumns().count(column) && !fixedNumbers.count(column)) ||
                            (column == "GENE" && table.rfind("GX", 0) == 0);
        if (c->type == CELL_LONG && number) {
            char cell[64] = {};
            FormatRecordCell(row, i, cell, sizeof cell - 1);
            TrimRight(cell);
            SetRecordCellFromText(row, i, moved(cell).c_str());
        } else if (c->type == CELL_LONGTEXT && column == "LOBJ") {
            HGLOBAL h = GetRecordCellHandle(row, i);
            if (h == nullptr) {
                continue;
            }
            std::istringstream lines(static_cast<const char*>(GlobalLock(h)));
            GlobalUnlock(h);
            std::string line, list;
            while (std::getline(lines, line)) {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                list += (list.empty() ? "" : "\r\n") + moved(line);
            }
            FreeGlobalHandle(h);
            SetRecordCellHandle(row, i, CopyTextToGlobalHandle(list.c_str()));
        } else if (c->type == CELL_TEXT && (column == "NAME" || column == "CODE" || column == "TEMP")) {
            // A trigger's template is its name.
            char cell[256] = {};
            FormatRecordCell(row, i, cell, sizeof cell - 1);
            TrimRight(cell);
            if (cell[0] != '\0') {
                SetRecordCellFromText(row, i, (std::string(cell) + mark).c_str());
            }
        }
    }
}

// What a file's copies keep once besides the model's own tables: its sub-models with their
// diagrams (the copies' objects are then members of them), when `submodelsOnce`.
struct CopiesKept {
    std::set<std::string> tables = ModelOnceTables();
    std::set<std::string> numbers;  // columns that name rows of those tables
};
inline CopiesKept KeepSubmodelsOnce() {
    CopiesKept kept;
    kept.tables.insert({"QELSUBM", "QELSUBG", "QELSUBS"});
    kept.numbers = {"SUBM", "SUBG", "SGID", "SMID"};
    return kept;
}

// Writes to `out` the file `in` with its objects `copies` times: copy k's numbers are moved
// by `shift` + k * `step`, and from the second copy on its names and codes end in "~k".
inline bool WriteModelFileCopies(const std::string& in, const std::string& out, int copies, long step = 10000,
                                 long shift = 0, const CopiesKept& kept = {}) {
    // Each copy read on its own: a row stays with the table that made it.
    std::vector<std::vector<FileTable>> read;
    bool ok = true;
    for (int k = 0; ok && k < copies; ++k) {
        read.push_back(ReadFileTables(in));
        ok = !read.back().empty() && read.back().size() == read.front().size();
        for (FileTable& t : read.back()) {
            for (TableRecord* row : kept.tables.count(t.name) ? std::vector<TableRecord*>{} : t.rows) {
                MakeCopyOwn(t.name, t.layout, row, shift + k * step, k == 0 ? "" : "~" + std::to_string(k),
                            kept.numbers);
            }
        }
    }
    char p[kPathChars];
    CopyStringN(p, out.c_str(), kPathChars - 1);
    FileStream* file = ok ? OpenFileStream(nullptr, p, kFileCreate) : nullptr;
    ok = file != nullptr;
    for (std::size_t x = 0; ok && x < read.front().size(); ++x) {
        const FileTable& t = read.front()[x];
        ok = WriteBeginTable(file, t.name.c_str()) && WriteTableColumns(file, t.layout) &&
             WriteBeginData(file, t.name.c_str());
        for (std::size_t k = 0; ok && k < (kept.tables.count(t.name) ? 1 : read.size()); ++k) {
            for (TableRecord* row : read[k][x].rows) {
                ok = ok && WriteTableRow(file, row);
            }
        }
        ok = ok && WriteEndTable(file, t.name.c_str());
    }
    for (std::vector<FileTable>& tables : read) {
        FreeFileTables(tables);
    }
    if (file != nullptr) {
        ok = ok ? CloseFileStream(file) != 0 : (AbandonFileStream(file), false);
    }
    return ok;
}

}  // namespace tq::test
