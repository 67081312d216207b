// A model file read back as plain data for the tests: its sections in file order, each
// with its column names and its rows as column -> text (numbers as written, trailing
// blanks cut; long texts whole).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "repository/section_cells.h"

namespace tq::test {

struct FileSection {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::map<std::string, std::string>> rows;
    bool operator==(const FileSection&) const = default;
};

inline std::vector<FileSection> ReadModelFileSections(const std::string& path) {
    std::vector<FileSection> out;
    char p[kPathChars];
    CopyStringN(p, path.c_str(), kPathChars - 1);
    FileStream* f = OpenFileStream(nullptr, p, kFileRead);
    if (f == nullptr) {
        return out;
    }
    char name[TABLE_NAME_CHARS + 1];
    while (NextTableName(f, name)) {
        FileSection s{name, {}, {}};
        RecordTable* t = CreateRecordTable(nullptr, 0);
        if (ReadTableColumns(f, name, t)) {
            for (int i = 0; i < CountTableColumns(t); ++i) {
                s.columns.push_back(GetTableColumn(t, i)->name);
            }
            TableRecord* row = NewTableRecord(t);
            while (ReadTableRow(f, name, row)) {
                std::map<std::string, std::string> values;
                for (int i = 0; i < CountTableColumns(t); ++i) {
                    const ColumnDef* c = GetTableColumn(t, i);
                    std::string value;
                    if (c->type == CELL_LONGTEXT) {
                        if (HGLOBAL h = GetRecordCellHandle(row, i)) {
                            value = static_cast<const char*>(GlobalLock(h));
                            GlobalUnlock(h);
                        }
                    } else {
                        char buf[512] = {};
                        FormatRecordCell(row, i, buf, sizeof buf - 1);
                        TrimRight(buf);
                        value = buf;
                    }
                    values[c->name] = value;
                }
                s.rows.push_back(std::move(values));
                FreeTableRowBlocks(row);
            }
            FreeTableRecord(row);
        }
        DestroyRecordTable(t);
        out.push_back(std::move(s));
    }
    CloseFileStream(f);
    return out;
}

inline std::vector<std::string> SectionNames(const std::vector<FileSection>& sections) {
    std::vector<std::string> names;
    for (const FileSection& s : sections) {
        names.push_back(s.name);
    }
    return names;
}

inline const FileSection* FindSection(const std::vector<FileSection>& sections, const std::string& name) {
    for (const FileSection& s : sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

}  // namespace tq::test
