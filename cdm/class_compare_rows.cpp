/*
 * Builds table rows that show one object for comparison, driven by a list of CompareColumn. The
 * object comes either from the dictionary, read through a class cursor, or from memory, with
 * parent names taken from the id map; both ways end in Fill, which writes the cells. The table
 * must be described with the same list in the same order, because a column's index is also its
 * cell. Long texts read from the dictionary are owned here until they pass to the row or are
 * freed.
 */
#include "cdm/class_compare_rows.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "cdm/class_cursor.h"
#include "cdm/class_rows.h"
#include "foundation/memory_block.h"
#include "repository/class_table_cells.h"
#include "repository/id_maps.h"

namespace tq {
namespace {

// Plain text, parent names and words all end up as text cells, so the default takes them; a new
// kind of Show needs its own case unless it is text too.
int CellType(Show show) {
    switch (show) {
        case Show::Number:
            return CELL_LONG;
        case Show::Flag:
            return CELL_BOOL;
        case Show::LongText:
            return CELL_LONGTEXT;
        default:
            return CELL_TEXT;
    }
}

}  // namespace

RecordTable* DescribeCompareColumns(std::span<const CompareColumn> columns) {
    // The definitions start zeroed, and i is both the place in the list and the column number that
    // Fill later writes to. One column that cannot be added gives null for the whole table.
    std::vector<ColumnDef> defs(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CompareColumn& c = columns[i];
        if (!AddClassTableColumn(defs.data(), static_cast<int>(i), c.label, CellType(c.show), c.width)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs.data(), static_cast<int>(defs.size()));
}

namespace {

// The width read must match the field: four bytes taken from a short would include its neighbour,
// so a field of another kind has to be four bytes wide. Copying avoids any demand on alignment,
// and the sign is kept: a short of -1 comes back as -1.
LONG NumberOf(const ObjectHeader* o, const RecordField& f) {
    if (f.kind == FieldKind::Short) {
        std::int16_t v = 0;
        std::memcpy(&v, FieldAddress(o, f), sizeof v);
        return v;
    }
    std::int32_t v = 0;
    std::memcpy(&v, FieldAddress(o, f), sizeof v);
    return v;
}

// parents[i]: the text that names parent i + 1 (empty when unknown).
void Fill(std::span<const CompareColumn> columns, TableRecord* row, const ObjectHeader* o,
          const std::string (&parents)[kMaxParents]) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CompareColumn& c = columns[i];
        const int column = static_cast<int>(i);
        switch (c.show) {
            case Show::Text:
                SetRecordCellFromText(row, column, reinterpret_cast<const char*>(FieldAddress(o, c.field)));
                break;
            case Show::Number:
                SetRecordCellLong(row, column, NumberOf(o, c.field));
                break;
            case Show::Flag:
                SetRecordCellBool(row, column, NumberOf(o, c.field) != 0);
                break;
            case Show::LongText: {
                HGLOBAL text = nullptr;
                std::memcpy(&text, FieldAddress(o, c.field), sizeof text);
                tq::SetRecordCellHandle(row, column, text);
                break;
            }
            case Show::Parent:
                // Parent numbers in the columns count from 1, so parent 1 is parents[0]. A column
                // with c.parent at 0 or above kMaxParents would index outside the array.
                SetRecordCellFromText(row, column, parents[c.parent - 1].c_str());
                break;
            case Show::Word:
                // A value without a word leaves the cell empty; the row still loads.
                c.word(row, column, static_cast<int>(NumberOf(o, c.field)));
                break;
        }
    }
}

// Releases all that a record read here owns: the class's own long texts, then the two in the
// header. The header fields are cleared, so a second call does not free them again.
void FreeTexts(const ClassDescription& d, ObjectHeader* o) {
    FreeClassRecordTexts(d, o);
    for (HGLOBAL* text : {&o->description, &o->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

// A block for a record whose size is known only at run time, aligned for any ordinary type. The
// size is rounded up to whole units: with units of 16 bytes, 100 bytes take (100 + 15) / 16 = 7
// units, or 112 bytes. It starts zeroed, so handles not yet read are null and FreeTexts can run
// after a failed read. Its destructor frees the block but not the texts.
struct Record {
    explicit Record(std::size_t size)
        : words((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)) {}
    ObjectHeader* get() { return reinterpret_cast<ObjectHeader*>(words.data()); }
    std::vector<std::max_align_t> words;
};

}  // namespace

// Needs room for three parent ids, whatever the class. The cursor is closed whether or not a row
// came. False may leave texts in the record, so the callers here release them in that case too.
bool ReadOneObject(const ClassDescription& d, HWND hwnd, LONG modelId, LONG objectId, ObjectHeader* o,
                   LONG* parents) {
    const DbCursor cursor = OpenClassCursor(d, hwnd, modelId, objectId);
    if (cursor == 0) {
        return false;
    }
    const bool found = FetchClassRow(d, hwnd, cursor, o, &parents[0], &parents[1], &parents[2]) != 0;
    CloseClassCursor(hwnd, cursor);
    return found;
}

namespace {

std::string DictionaryParentText(const CompareFamily& family, HWND hwnd, LONG modelId, LONG parentId,
                                 std::uint32_t classId) {
    const ClassDescription* d = family.find(classId);
    if (d == nullptr || parentId == 0) {
        return {};
    }
    Record parent(d->recordSize);
    // The fetch writes the parent's own parents, which nobody needs here, so they get a place to
    // go.
    LONG unused[kMaxParents] = {};
    std::string text;
    if (ReadOneObject(*d, hwnd, modelId, parentId, parent.get(), unused)) {
        text = family.parentText(classId, parent.get()->name, parent.get()->code);
    }
    FreeTexts(*d, parent.get());
    return text;
}

// The row takes the long texts it shows; the others the record read are released.
void ReleaseUnshown(const ClassDescription& d, std::span<const CompareColumn> columns, ObjectHeader* o) {
    auto shown = [&](const RecordField& f) {
        for (const CompareColumn& c : columns) {
            // Fields are matched by their offset in the record, which is the same in the
            // description's list and in the columns.
            if (c.show == Show::LongText && c.field.offset == f.offset) {
                return true;
            }
        }
        return false;
    };
    std::vector<RecordField> handles(d.longTexts.begin(), d.longTexts.end());
    handles.push_back(kHeaderDescription);
    handles.push_back(kHeaderAnnotation);
    for (const RecordField& f : handles) {
        HGLOBAL text = nullptr;
        std::memcpy(&text, FieldAddress(o, f), sizeof text);
        if (text != nullptr && !shown(f)) {
            FreeGlobalHandle(text);
        }
    }
}

}  // namespace

BOOL CompareRowFromDictionary(const CompareFamily& family, const ClassDescription& d,
                              std::span<const CompareColumn> columns, HWND hwnd, TableRecord* row,
                              LONG modelId, LONG objectId) {
    if (row == nullptr || modelId == 0 || objectId == 0) {
        return FALSE;
    }
    Record record(d.recordSize);
    LONG parents[kMaxParents] = {};
    if (!ReadOneObject(d, hwnd, modelId, objectId, record.get(), parents)) {
        FreeTexts(d, record.get());
        return FALSE;
    }
    // Must come before the names are looked up, since the family may change the parent ids here.
    if (family.adjustParents != nullptr) {
        family.adjustParents(hwnd, modelId, record.get(), parents);
    }
    std::string names[kMaxParents];
    // A parent is read from the dictionary only if a column shows it, as each such read opens a
    // cursor of its own.
    for (const CompareColumn& c : columns) {
        if (c.show == Show::Parent) {
            names[c.parent - 1] =
                DictionaryParentText(family, hwnd, modelId, parents[c.parent - 1], c.parentClass);
        }
    }
    Fill(columns, row, record.get(), names);
    // FreeTexts must not follow here: it would release the texts that the row now holds.
    ReleaseUnshown(d, columns, record.get());
    return TRUE;
}

BOOL CompareRowFromObject(const CompareFamily& family, std::span<const CompareColumn> columns,
                          TableRecord* row, ObjectHeader* object, LONG p1, LONG p2, LONG p3) {
    if (row == nullptr || object == nullptr) {
        return FALSE;
    }
    // Parents are looked up in the id map by dictionary id and class, without a dictionary read.
    // An id of 0 or one not in the map leaves the name empty, and the row is still filled. The
    // object's texts are not released here.
    const LONG ids[kMaxParents] = {p1, p2, p3};
    std::string names[kMaxParents];
    for (const CompareColumn& c : columns) {
        if (c.show != Show::Parent || ids[c.parent - 1] == 0) {
            continue;
        }
        if (const IdMapEntry* e =
                FindIdMappingByDictId(ids[c.parent - 1], static_cast<std::int32_t>(c.parentClass))) {
            names[c.parent - 1] = family.parentText(c.parentClass, e->name, e->code);
        }
    }
    Fill(columns, row, object, names);
    return TRUE;
}

}  // namespace tq
