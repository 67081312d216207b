/*
 * Turns string resources and values into column titles and cell texts for comparison tables. Texts
 * loaded with LoadStringCopy are blocks the functions here free themselves.
 */
#include "repository/class_table_cells.h"

#include <cstdio>

#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "resources/repository_ids.h"

int AddClassTableColumn(ColumnDef* columns, int index, UINT headerStringId, int type, int width) {
    if (columns == nullptr) {
        return 0;
    }
    char* header = LoadStringCopy(headerStringId);
    if (header == nullptr) {
        return 0;
    }
    // The result is kept so that the title's block is freed whether or not the column could be
    // defined.
    int ok = InitColumnDefEntry(columns, index, header, type, width);
    FreeBlock(header);
    return ok;
}

int SetCellBoolText(TableRecord* record, int column, int flag) {
    char* word = LoadStringCopy(flag ? IDS_CELL_TRUE : IDS_CELL_FALSE);
    if (word == nullptr) {
        SetRecordCellFromText(record, column, "");
        return 0;
    }
    SetRecordCellFromText(record, column, word);
    FreeBlock(word);
    return 1;
}

int SetCellLongText(TableRecord* record, int column, LONG value) {
    // Room for any 64-bit value: a sign, 19 digits and the terminator take 21.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    SetRecordCellFromText(record, column, text);
    return 1;
}

int SetCellDateTimeText(TableRecord* record, int column, TimeValue time) {
    char text[kDateTimeTextSize];
    // On failure the cell is left untouched, whereas SetCellBoolText empties it.
    if (!FormatDateTimeText(text, time, DATETIME_DATE | DATETIME_HHMM)) {
        return 0;
    }
    SetRecordCellFromText(record, column, text);
    return 1;
}
