#include "repository/class_engine/class_section_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dictionary_db/db_connection.h"
#include "foundation/memory_block.h"
#include "foundation/tabular_file.h"
#include "repository/class_engine/class_cursor.h"
#include "repository/class_engine/class_rows.h"
#include "repository/class_engine/class_sections.h"
#include "repository/section_cells.h"

namespace tq {
namespace {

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
    return 0;  // the relationship's NBRC
}

void FillRow(const ClassDescription& d, TableRecord* row, ObjectHeader* object, const LONG* parents,
             LONG modelId, LONG numr, Numbering numbering) {
    ResetRecordCells(row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        const int column = static_cast<int>(i);
        LONG value = 0;
        if (c.parent != 0) {
            value = parents[c.parent - 1];
        } else if (std::strcmp(c.name, "NUMR") == 0) {
            value = numbering == Numbering::Running  ? numr
                    : numbering == Numbering::Stored ? object->numr
                                                     : 0;
        } else if (std::strcmp(c.name, "@") == 0) {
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
    std::vector<std::max_align_t> buffer((d.recordSize + sizeof(std::max_align_t) - 1) /
                                         sizeof(std::max_align_t));
    auto* object = reinterpret_cast<ObjectHeader*>(buffer.data());
    LONG numr = 0;
    bool failedFetch = false;
    for (;;) {
        std::memset(buffer.data(), 0, d.recordSize);
        LONG parents[kMaxParents] = {};
        const int fetched =
            s.fetch ? s.fetch(hwnd, cursor, object, &parents[0], &parents[1], &parents[2])
                    : FetchClassRow(d, hwnd, cursor, object, &parents[0], &parents[1], &parents[2]);
        if (!fetched) {
            failedFetch = GetLastDbStatus() == -1;
            FreeObjectTexts(d, object);
            break;
        }
        int ok = begun || BeginSection(file, d.sectionTag, layout.get());
        begun = true;
        FillRow(d, row.get(), object, parents, model->id, ++numr, s.numbering);
        ok = ok && WriteTableRow(file, row.get());
        ClearHandleCells(d, row.get());
        FreeObjectTexts(d, object);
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
    return begun ? WriteEndTable(file, d.sectionTag) : 1;
}

}  // namespace tq
