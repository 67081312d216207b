// Reads any bytes as a tabular text file: every table, its columns and its rows, until the
// file ends or the reader gives up. Model files come from other users, so nothing here may
// crash, over-read or grow without bound.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/bitmaps.h"
#include "foundation/file_io.h"
#include "foundation/pictures.h"
#include "foundation/record_table.h"
#include "foundation/tabular_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// The bitmaps and pictures of a row are used as the program would: made into a bitmap and
// palette, played onto a small bitmap.
void UseRowPictures(TableRecord* record, HDC dc) {
    for (int i = 0; i < CountTableColumns(record->table); ++i) {
        const int type = GetTableColumn(record->table, i)->type;
        HGLOBAL h = tq::GetRecordCellHandle(record, i);
        if (!h)
            continue;
        if (type == CELL_BITMAP) {
            if (HPALETTE palette = CreateDibPalette(h))
                DeleteObject(palette);
            if (HBITMAP bitmap = CreateBitmapFromDib(h, nullptr))
                DeleteObject(bitmap);
        } else if (type == CELL_PICTURE) {
            RECT where{0, 0, 31, 31};
            PlayPictureInRect(dc, h, &where);
        }
    }
}

void ReadAllTables(FileStream* stream) {
    char name[TABLE_NAME_CHARS + 1];
    // Each table needs at least one line, so the input's length bounds the loop.
    while (NextTableName(stream, name)) {
        RecordTable* table = CreateRecordTable(nullptr, 0);
        if (!table)
            return;
        if (ReadTableColumns(stream, name, table) > 0) {
            if (TableRecord* record = NewTableRecord(table)) {
                HDC dc = CreateCompatibleDC(nullptr);
                HBITMAP canvas = CreateBitmap(32, 32, 1, 32, nullptr);
                HGDIOBJ old = SelectObject(dc, canvas);
                while (ReadTableRow(stream, name, record)) {
                    UseRowPictures(record, dc);
                    FreeTableRowBlocks(record);
                }
                SelectObject(dc, old);
                DeleteObject(canvas);
                DeleteDC(dc);
                FreeTableRecord(record);
            }
        }
        DestroyRecordTable(table);
        if (tq::IsStreamAtEnd(stream))
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = tq::fuzz::ScratchPath("input.txt");
    if (!tq::fuzz::WriteBytes(path, data, size))
        return 0;
    char buf[tq::kPathChars];
    std::snprintf(buf, sizeof buf, "%s", path.c_str());
    if (FileStream* stream = OpenFileStream(nullptr, buf, kFileRead)) {
        ReadAllTables(stream);
        CloseFileStream(stream);
    }
    return 0;
}
