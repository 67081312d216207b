#include "repository/class_engine/class_sections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/records/record_values.h"
#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"

namespace tq {
namespace {

std::int32_t CellNumber(const TableRecord* row, int column) {
    std::int32_t value = 0;
    GetRecordCellRaw(row, column, &value, sizeof value);
    return value;
}

// Where each section column's cells lie in the rows of the table read with the class's layout:
// found once for a section's rows rather than column by column for each value. The layout's
// own columns come first and are built from the description alone, so the places hold while
// the table and the description stay those they were found for.
class SectionPlaces {
public:
    SectionPlaces(const ClassDescription& d, const TableRecord* row) {
        struct Found {
            const ClassDescription* d = nullptr;
            const RecordTable* table = nullptr;
            const BYTE* storage = nullptr;
            LONG columns = 0;
            DWORD recordSize = 0;
            BOOL textsByLength = FALSE;
            std::vector<CellPlace> places;
        };
        thread_local Found found;
        const RecordTable* table = row->table;
        if (found.d != &d || found.table != table || found.storage != table->columns.storage ||
            found.columns != table->columns.count || found.recordSize != table->recordSize ||
            found.textsByLength != table->textsByLength) {
            found = {&d,
                     table,
                     table->columns.storage,
                     table->columns.count,
                     table->recordSize,
                     table->textsByLength,
                     std::vector<CellPlace>(d.sectionColumns.size())};
            for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
                FindCellPlace(table, static_cast<int>(i), found.places[i]);
            }
        }
        places_ = found.places.data();
        byLength_ = table->textsByLength != FALSE;
    }
    const CellPlace& operator[](std::size_t i) const { return places_[i]; }
    // The column's number as GetRecordCellRaw gives it into 32 bits.
    std::int32_t Number(const TableRecord* row, std::size_t i) const {
        const CellPlace& place = places_[i];
        if (byLength_ && place.type == CELL_TEXT) {
            return CellNumber(row, static_cast<int>(i));
        }
        std::int32_t value = 0;
        const BYTE* cell = RecordCellAt(row, place);
        // Nearly every number's cell holds the whole of it: one load, not a copy of a size
        // told at run time.
        if (cell != nullptr && static_cast<std::size_t>(place.byteSize) >= sizeof value) {
            std::memcpy(&value, cell, sizeof value);
        } else if (cell != nullptr) {
            std::memcpy(&value, cell, static_cast<std::size_t>(place.byteSize));
        }
        return value;
    }

private:
    const CellPlace* places_ = nullptr;
    bool byLength_ = false;
};

void StoreNumber(ObjectHeader* object, const RecordField& f, std::int32_t value) {
    BYTE* at = FieldAddress(object, f);
    if (f.kind == FieldKind::Short) {
        auto v = static_cast<std::int16_t>(std::clamp<std::int32_t>(
            value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
        std::memcpy(at, &v, sizeof v);
    } else if (f.kind == FieldKind::Long) {
        std::memcpy(at, &value, sizeof value);
    }
}

}  // namespace

RecordTable* BuildClassSectionLayout(const ClassDescription& d) {
    std::vector<ColumnDef> defs(d.sectionColumns.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        if (!InitColumnDefEntry(defs.data(), static_cast<int>(i), c.name, c.cellType, c.width)) {
            return nullptr;
        }
    }
    return CreateRecordTable(defs.data(), static_cast<int>(defs.size()));
}

bool ClassSectionRowFits(const ClassDescription& d, const TableRecord* row) {
    if (IsTableRowRefused(row)) {
        return false;
    }
    const SectionPlaces places(d, row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        // The state "@" is 16 bits as the writers give it: a wider one would wrap to other marks.
        const RecordField& f = d.sectionColumns[i].field;
        const bool status = f.kind == kHeaderStatus.kind && f.offset == kHeaderStatus.offset;
        if (f.kind != FieldKind::Short && !status) {
            continue;
        }
        const std::int32_t value = places.Number(row, i);
        if (value < std::numeric_limits<std::int16_t>::min() ||
            value > std::numeric_limits<std::int16_t>::max()) {
            return false;
        }
    }
    return true;
}

std::vector<CutSectionValue> ClassSectionCutValues(const ClassDescription& d, const TableRecord* row) {
    std::vector<CutSectionValue> cut;
    const std::vector<int>& longer = TableRowCutColumns(row);
    const SectionPlaces places(d, row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        if (c.parent != 0 || c.field.kind != FieldKind::Text || c.cellType != CELL_TEXT) {
            continue;
        }
        const int column = static_cast<int>(i);
        const int whole = std::max(c.width, 1);
        const int width = std::min(whole, static_cast<int>(c.field.size) - 1);
        bool isCut = std::find(longer.begin(), longer.end(), column) != longer.end();
        // The cell holds no more than its column: only a field narrower than that cuts it.
        if (!isCut && width < whole) {
            const BYTE* cell = RecordCellAt(row, places[i]);
            isCut = cell != nullptr &&
                    strnlen(reinterpret_cast<const char*>(cell), static_cast<std::size_t>(whole)) >
                        static_cast<std::size_t>(width);
        }
        if (isCut) {
            cut.push_back({column, width});
        }
    }
    return cut;
}

int LoadClassSectionRow(const ClassDescription& d, TableRecord* row, ObjectHeader* object, LONG* parents) {
    if (row == nullptr || object == nullptr) {
        return 0;
    }
    const SectionPlaces places(d, row);
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        int column = static_cast<int>(i);
        if (c.parent != 0) {
            if (parents) {
                parents[c.parent - 1] = places.Number(row, i);
            }
            continue;
        }
        switch (c.field.kind) {
            case FieldKind::Text: {
                char* out = reinterpret_cast<char*>(FieldAddress(object, c.field));
                const CellPlace& place = places[i];
                const BYTE* cell = place.type == CELL_TEXT ? RecordCellAt(row, place) : nullptr;
                // A text cell is copied straight into the field, as far as FormatRecordCell
                // would give it for the column's width; any other goes through its text.
                if (cell != nullptr && c.width != 0) {
                    LONG limit = place.displayWidth;
                    if (c.width > 0 && c.width < limit) {
                        limit = c.width;
                    }
                    limit = std::min(limit, place.byteSize);
                    const std::size_t whole = strnlen(reinterpret_cast<const char*>(cell),
                                                      static_cast<std::size_t>(std::max<LONG>(limit, 0)));
                    const std::size_t keep = std::min<std::size_t>(whole, c.field.size - 1u);
                    std::memcpy(out, cell, keep);
                    out[keep] = '\0';
                    if (keep < whole) {
                        TrimRight(out);
                    }
                    break;
                }
                // The cell keeps the column's width; the field may be narrower. A value of
                // every object's row goes through the stack unless its column is unusually wide.
                const std::size_t size = static_cast<std::size_t>(std::max(c.width, 1)) + 1;
                char onStack[512];
                std::vector<char> wide;
                char* text = onStack;
                if (size > sizeof onStack) {
                    wide.assign(size, '\0');
                    text = wide.data();
                }
                text[0] = '\0';
                FormatRecordCell(row, column, text, c.width);
                const std::size_t whole = std::strlen(text);
                std::size_t keep = std::min<std::size_t>(whole, c.field.size - 1u);
                std::memcpy(out, text, keep);
                out[keep] = '\0';
                // Cut, it ends as a whole value would: without blanks.
                if (keep < whole) {
                    TrimRight(out);
                }
                break;
            }
            case FieldKind::Long:
            case FieldKind::Short:
                StoreNumber(object, c.field, places.Number(row, i));
                break;
            case FieldKind::Handle: {
                // The record takes the handle; the row's cell no longer holds it.
                const CellPlace& place = places[i];
                BYTE* cell = IsHandleCellType(place.type) ? RecordCellAt(row, place) : nullptr;
                HGLOBAL text = nullptr;
                if (cell != nullptr) {
                    std::memcpy(&text, cell,
                                std::min<std::size_t>(sizeof text, static_cast<std::size_t>(place.byteSize)));
                    std::memset(cell, 0, sizeof text);
                }
                std::memcpy(FieldAddress(object, c.field), &text, sizeof text);
                break;
            }
            case FieldKind::None:
                break;
        }
    }
    return 1;
}

}  // namespace tq
