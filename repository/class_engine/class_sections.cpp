#include "repository/class_engine/class_sections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/string_utils.h"
#include "foundation/tabular_file.h"

namespace tq {
namespace {

std::int32_t CellNumber(const TableRecord* row, int column) {
    std::int32_t value = 0;
    GetRecordCellRaw(row, column, &value, sizeof value);
    return value;
}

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
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        // The state "@" is 16 bits as the writers give it: a wider one would wrap to other marks.
        const RecordField& f = d.sectionColumns[i].field;
        const bool status = f.kind == kHeaderStatus.kind && f.offset == kHeaderStatus.offset;
        if (f.kind != FieldKind::Short && !status) {
            continue;
        }
        const std::int32_t value = CellNumber(row, static_cast<int>(i));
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
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        if (c.parent != 0 || c.field.kind != FieldKind::Text || c.cellType != CELL_TEXT) {
            continue;
        }
        const int column = static_cast<int>(i);
        const int width = std::min(std::max(c.width, 1), static_cast<int>(c.field.size) - 1);
        const BYTE* cell = RecordCell(row, column);
        const std::size_t held = cell ? strnlen(reinterpret_cast<const char*>(cell),
                                                static_cast<std::size_t>(std::max(c.width, 1)))
                                      : 0;
        if (std::find(longer.begin(), longer.end(), column) != longer.end() ||
            held > static_cast<std::size_t>(width)) {
            cut.push_back({column, width});
        }
    }
    return cut;
}

int LoadClassSectionRow(const ClassDescription& d, TableRecord* row, ObjectHeader* object, LONG* parents) {
    if (row == nullptr || object == nullptr) {
        return 0;
    }
    for (std::size_t i = 0; i < d.sectionColumns.size(); ++i) {
        const SectionColumn& c = d.sectionColumns[i];
        int column = static_cast<int>(i);
        if (c.parent != 0) {
            if (parents) {
                parents[c.parent - 1] = CellNumber(row, column);
            }
            continue;
        }
        switch (c.field.kind) {
            case FieldKind::Text: {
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
                char* out = reinterpret_cast<char*>(FieldAddress(object, c.field));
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
                StoreNumber(object, c.field, CellNumber(row, column));
                break;
            case FieldKind::Handle: {
                HGLOBAL text = GetRecordCellHandle(row, column);
                SetRecordCellHandle(row, column, nullptr);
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
