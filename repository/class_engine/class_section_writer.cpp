/*
 * Turns the dictionary rows of one class into the rows of a model-file section. WriteClassSection
 * fetches each object into one reused record buffer, KeepReferences settles its parent ids and its
 * list of objects, and FillRow sets the cells of one reused row, which is then written. The row
 * borrows the record's long-text handles, so in every turn the cells are cleared before the
 * record's texts are freed. Objects written or left out are noted as the loop goes, and the class
 * itself only once its cursor has been read to the end.
 */
#include "repository/class_engine/class_section_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "foundation/memory_block.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/extracted_objects.h"
#include "repository/section_cells.h"
#include "resources/repository_ids.h"

namespace tq {
namespace {

// Frees the class's own texts first, then whichever of the two header texts is still set. Nulling
// the handles makes a second call on the same record harmless.
void FreeObjectTexts(const ClassDescription& d, ObjectHeader* object) {
    FreeClassRecordTexts(d, object);
    for (HGLOBAL* text : {&object->description, &object->annotation}) {
        if (*text != nullptr) {
            FreeGlobalHandle(*text);
            *text = nullptr;
        }
    }
}

// Columns the record does not hold: the model, and the flags the file always carries.
LONG ConstantCell(const char* column, LONG modelId) {
    if (std::strcmp(column, "MODL") == 0) {
        return modelId;
    }
    if (std::strcmp(column, "GENE") == 0) {
        return 1;  // associations and relationships are always written generated
    }
    // Any other column without a field also ends here, so a new one is written as 0 until it gets
    // a case above.
    return 0;  // the relationship's NBRC
}

// Parent columns are settled first, then those known by name, and only then the record's field.
// Text and handle fields set their own cell and continue; numbers meet at the common store at the
// end of the loop.
void FillRow(const ClassDescription& d, TableRecord* row, ObjectHeader* object, const LONG* parents,
             LONG modelId, LONG numr, Numbering numbering) {
    ResetRecordCells(row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        const int column = static_cast<int>(i);
        LONG value = 0;
        // Parents count from 1 in the description, and 0 means no parent: a column with parent 2
        // takes parents[1].
        if (c.parent != 0) {
            value = parents[c.parent - 1];
        } else if (std::strcmp(c.name, "NUMR") == 0) {
            value = numbering == Numbering::Running  ? numr
                    : numbering == Numbering::Stored ? object->numr
                                                     : 0;
        } else if (std::strcmp(c.name, "@") == 0) {
            // Tested by name before the field is looked at, so a status held in the record never
            // reaches the file.
            value = 0;
        } else if (std::strcmp(c.name, "OID") == 0) {
            value = object->id;  // the file's numbers are the dictionary's
        } else {
            switch (c.field.kind) {
                case FieldKind::Text:
                    SetRecordCellFromText(row, column,
                                          reinterpret_cast<const char*>(FieldAddress(object, c.field)));
                    continue;
                case FieldKind::Handle: {
                    HGLOBAL text = nullptr;
                    std::memcpy(&text, FieldAddress(object, c.field), sizeof text);
                    SetRecordCellHandle(row, column, text);
                    continue;
                }
                case FieldKind::Long: {
                    std::int32_t v = 0;
                    std::memcpy(&v, FieldAddress(object, c.field), sizeof v);
                    value = v;
                    break;
                }
                case FieldKind::Short: {
                    std::int16_t v = 0;
                    // Read as a signed 16-bit value so that the sign survives the widening: a
                    // stored 0xFFFF gives -1, not 65535.
                    std::memcpy(&v, FieldAddress(object, c.field), sizeof v);
                    value = v;
                    break;
                }
                case FieldKind::None:
                    value = ConstantCell(c.name, modelId);
                    break;
            }
        }
        if (c.cellType == CELL_LONG) {
            SetRecordCellLong(row, column, value);
        } else {
            SetRecordCellInt(row, column, value);
        }
    }
}

// The row's text cells are the record's handles: cleared before the record frees them.
void ClearHandleCells(const ClassDescription& d, TableRecord* row) {
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        if (d.sectionColumns[i].field.kind == FieldKind::Handle) {
            SetRecordCellHandle(row, static_cast<int>(i), nullptr);
        }
    }
}

// The object as the warning lines name it, built once and only for a line.
class RowDesignation {
public:
    RowDesignation(const ClassDescription& d, const ObjectHeader* object, const LONG* parents)
        : d_(d), object_(object) {
        // A copy, because KeepReferences may zero an entry of the caller's array while this object
        // lives; the warnings still name the ids as they were fetched.
        std::memcpy(parents_, parents, sizeof parents_);
    }
    const char* get() {
        if (text_.empty()) {
            text_ =
                ExtractedObjectDesignation(d_.classId, object_->name, object_->code, object_->id, parents_);
        }
        return text_.c_str();
    }

private:
    const ClassDescription& d_;
    const ObjectHeader* object_;
    LONG parents_[kMaxParents] = {};
    std::string text_;
};

// A RecordField carries no column name, so the column is found by the field's kind and offset.
// Gives an empty name when no column maps the field.
const char* SectionColumnName(const ClassDescription& d, const RecordField& field) {
    for (const SectionColumn& c : d.sectionColumns) {
        if (c.field.kind == field.kind && c.field.offset == field.offset) {
            return c.name;
        }
    }
    return "";
}

// A list line that names no object of the file is left out; other lines (not a number)
// name nothing and stay.
void DropUnextractedListLines(const ClassSectionWriter& s, HWND hwnd, ObjectHeader* object,
                              RowDesignation& designation) {
    HGLOBAL list = nullptr;
    std::memcpy(&list, FieldAddress(object, s.objectList), sizeof list);
    const auto* bytes = list != nullptr ? static_cast<const char*>(GlobalLock(list)) : nullptr;
    if (bytes == nullptr) {
        return;
    }
    // The block's size bounds the scan, so a text without a terminator ends with its block.
    std::string_view all(bytes, ::strnlen(bytes, GlobalSize(list)));
    std::string kept;
    bool dropped = false;
    while (!all.empty()) {
        std::size_t end = all.find_first_of("\r\n");
        // end stops before the line break and next after it, whether that is CR, LF or both: for
        // "12\r\n15" the first turn has end 2 and next 4.
        end = end == std::string_view::npos ? all.size() : end;
        std::size_t next = end;
        if (next < all.size() && all[next] == '\r') {
            ++next;
        }
        if (next < all.size() && all[next] == '\n') {
            ++next;
        }
        const std::string line(all.substr(0, end));
        char* stop = nullptr;
        const long number = std::strtol(line.c_str(), &stop, 10);
        // The whole line must be consumed: "12" is a number, while "12a" and an empty line are not
        // and are kept.
        const bool isNumber = !line.empty() && stop != line.c_str() && *stop == '\0';
        if (isNumber && !IsExtractedObject(static_cast<LONG>(number), 0)) {
            WarnExtractedReference(hwnd, IDS_EXTRACT_LIST_LINE_LEFT_OUT, designation.get(),
                                   SectionColumnName(s.description, s.objectList), static_cast<LONG>(number));
            dropped = true;
        } else {
            kept.append(all.substr(0, next));
        }
        all.remove_prefix(next);
    }
    GlobalUnlock(list);
    if (!dropped) {
        return;
    }
    // Dropping the last line leaves the break of the one before it: "12\r\n15" without 15 becomes
    // "12\r\n" and is trimmed to "12".
    while (!kept.empty() && (kept.back() == '\r' || kept.back() == '\n')) {
        kept.pop_back();
    }
    // The view into the old block is finished with and the block unlocked, so it can go. The
    // record owns the new text, or holds null when no line remains.
    FreeGlobalHandle(list);
    list = kept.empty() ? nullptr : CopyTextToGlobalHandle(kept.c_str());
    std::memcpy(FieldAddress(object, s.objectList), &list, sizeof list);
}

// The row's references checked against what the file holds: a parent that names no object
// of its class is written as none where the writer allows it, else it leaves the row out.
// False when the row is left out.
bool KeepReferences(const ClassSectionWriter& s, HWND hwnd, ObjectHeader* object, LONG* parents) {
    if (!TracksExtractedObjects()) {
        return true;
    }
    const ClassDescription& d = s.description;
    RowDesignation designation(d, object, parents);
    for (const SectionColumn& c : d.sectionColumns) {
        if (c.parent == 0) {
            continue;
        }
        // A reference into the caller's array: zeroing it below is what makes FillRow write the
        // parent as none.
        LONG& id = parents[c.parent - 1];
        const unsigned bit = 1u << (c.parent - 1);
        // A 0 passes unchecked only for an optional parent; elsewhere it is looked up like any
        // other id. Parent 3 is tested with bit 4 (1 << 2).
        if ((id == 0 && (s.optionalParents & bit) != 0) ||
            IsExtractedObject(id, s.parentClasses[c.parent - 1])) {
            continue;
        }
        if ((s.droppableParents & bit) == 0) {
            WarnExtractedReference(hwnd, IDS_EXTRACT_ROW_LEFT_OUT, designation.get(), c.name, id);
            NoteObjectLeftOut(object->id, d.classId);
            return false;
        }
        WarnExtractedReference(hwnd, IDS_EXTRACT_REFERENCE_LEFT_OUT, designation.get(), c.name, id);
        id = 0;
    }
    // Done last, so a row left out for a parent gives no warnings about its list.
    if (s.objectList.kind == FieldKind::Handle) {
        DropUnextractedListLines(s, hwnd, object, designation);
    }
    return true;
}

}  // namespace

int BeginSection(FileStream* file, const char* tag, const RecordTable* layout) {
    return WriteBeginTable(file, tag) && WriteTableColumns(file, layout) && WriteBeginData(file, tag);
}

int WriteClassSection(const ClassSectionWriter& s, HWND hwnd, RunContext* run, FileStream* file,
                      ModelFileHeader* model) {
    if (run == nullptr || file == nullptr || model == nullptr) {
        return 0;
    }
    const ClassDescription& d = s.description;
    RecordTablePtr layout(BuildClassSectionLayout(d));
    if (!layout) {
        return 0;
    }
    bool begun = false;
    if (s.always) {
        if (!BeginSection(file, d.sectionTag, layout.get())) {
            return 0;
        }
        begun = true;
    }
    TableRecordPtr row(NewTableRecord(layout.get()));
    if (!row) {
        return 0;
    }
    const DbCursor cursor = OpenClassCursor(d, hwnd, model->id, 0);
    if (cursor == 0) {
        return 0;
    }
    // Counted in max_align_t units, rounded up, so that the record is aligned for any field type:
    // with 16-byte units, a record of 100 bytes takes 7.
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    LONG numr = 0;
    bool failedFetch = false;
    for (;;) {
        // Cleared for each object, so no number or already freed handle of the previous one is
        // left in the record.
        std::memset(buffer.data(), 0, d.recordSize);
        LONG parents[kMaxParents] = {};
        const int fetched =
            s.fetch ? s.fetch(hwnd, cursor, object, &parents[0], &parents[1], &parents[2])
                    : FetchClassRow(d, hwnd, cursor, object, &parents[0], &parents[1], &parents[2]);
        if (!fetched) {
            // Read straight after the fetch, before closing the cursor, to tell a database error
            // from the plain end of the rows. Texts a failed fetch may have set are freed too.
            failedFetch = GetLastDbStatus() == -1;
            FreeObjectTexts(d, object);
            break;
        }
        if (!KeepReferences(s, hwnd, object, parents)) {
            FreeObjectTexts(d, object);
            continue;
        }
        // Without the always flag, the section opens at the first row that is kept. If opening
        // fails, ok stays 0 and the loop returns below.
        int ok = begun || BeginSection(file, d.sectionTag, layout.get());
        begun = true;
        // Counted only for rows that are kept, so running numbers have no gaps: if the second of
        // three objects is left out, the others get 1 and 2.
        FillRow(d, row.get(), object, parents, model->id, ++numr, s.numbering);
        ok = ok && WriteTableRow(file, row.get());
        if (ok) {
            NoteObjectExtracted(object->id, d.classId);
        } else if (FindUnwritableTableValue(row.get()) >= 0) {
            // Only a value the file cannot hold is reported here; another write failure adds no
            // line. The temporary designation lives until the call returns, so its text stays
            // valid.
            ReportUnwritableRow(hwnd, row.get(), RowDesignation(d, object, parents).get());
        }
        ClearHandleCells(d, row.get());
        FreeObjectTexts(d, object);
        // Tested only after the row and the record are released, so a failed write leaks no text.
        if (!ok) {
            CloseClassCursor(hwnd, cursor);
            return 0;
        }
    }
    CloseClassCursor(hwnd, cursor);
    // A list cut short by a database error would be read back as a smaller model.
    if (failedFetch) {
        return 0;
    }
    NoteClassSectionExtracted(d.classId);
    // With no row kept and no forced opening, nothing was written, and that counts as success.
    return begun ? WriteEndTable(file, d.sectionTag) : 1;
}

}  // namespace tq
