// A model file read back as plain data for the tests: its sections in file order, each
// with its column names and its rows as column -> text (numbers as written, trailing
// blanks cut; long texts whole).
#pragma once

#include <map>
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
#include "repository/section_cells.h"

namespace tq::test {

// Turns a model file into plain strings that tests can compare and search. One pass over the file
// stream fills the list of sections; the other functions work on that list alone and need neither
// the file nor the record tables again. The reference check first gathers the OID numbers of the
// whole list and only then looks up each reference, so a row may name one that comes later in the
// file.
struct FileSection {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::map<std::string, std::string>> rows;
    // Row order and column order count: two sections with the same rows in a different order are
    // unequal.
    bool operator==(const FileSection&) const = default;
};

// A file that can't be opened gives an empty list, just like one in which no section is found, so
// a caller that must tell them apart has to check the file itself.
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
        // When the columns can't be read, the section is still added below, with its name but no
        // columns or rows.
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
                        // A long text without a block stays an empty string. The text is copied
                        // while the block is locked, so the value outlives the block freed after
                        // the row.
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

// The result points into the caller's list, so it must not outlive that list or a change to it. Of
// several sections with one name, the first is found.
inline const FileSection* FindSection(const std::vector<FileSection>& sections, const std::string& name) {
    for (const FileSection& s : sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// A column whose numbers name rows of another table: by their OID, or (target null) the
// OID of any row of the file; a list holds one number a line. 0 names nothing.
struct FileReference {
    const char* table;
    const char* column;
    const char* target;
    bool list = false;
};

// "TABLE.COLUMN=number" for each number of the references that names no row it may name.
inline std::vector<std::string> DanglingReferences(const std::vector<FileSection>& sections,
                                                   const std::vector<FileReference>& references) {
    std::map<std::string, std::set<std::string>> oids;
    std::set<std::string> any;
    for (const FileSection& s : sections) {
        for (const auto& row : s.rows) {
            // QELSUBO rows add no number to either set, so a reference can't be satisfied by one
            // of them.
            if (const auto it = row.find("OID"); it != row.end() && s.name != "QELSUBO") {
                oids[s.name].insert(it->second);
                any.insert(it->second);
            }
        }
    }
    std::vector<std::string> dangling;
    for (const FileReference& r : references) {
        const FileSection* s = FindSection(sections, r.table);
        // A section the file lacks has no rows to check and so reports nothing, but a present row
        // without the column makes `at` throw.
        for (const auto& row : s ? s->rows : std::vector<std::map<std::string, std::string>>{}) {
            std::istringstream values(row.at(r.column));
            std::string value;
            // With OIDs 12 and 13 known, the list "12\r\n0\r\n15" reports only 15. A cell that is
            // no list gives its first word alone, and a blank one gives nothing.
            while (r.list ? std::getline(values, value) : (values >> value)) {
                if (!value.empty() && value.back() == '\r') {
                    value.pop_back();
                }
                // Numbers are compared as text, so "07" doesn't match "7". A target section absent
                // from the file gets an empty set here, which makes each nonzero number naming it
                // dangling.
                const std::set<std::string>& named = r.target ? oids[r.target] : any;
                if (!value.empty() && value != "0" && named.count(value) == 0) {
                    dangling.push_back(std::string(r.table) + "." + r.column + "=" + value);
                }
                if (!r.list) {
                    break;
                }
            }
        }
    }
    return dangling;
}

}  // namespace tq::test
