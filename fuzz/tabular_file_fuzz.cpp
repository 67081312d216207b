// Reads any bytes as a tabular text file: every table, its columns and its rows, until the
// file ends or the reader gives up; then again as the sub-model tables of a diagram model. Model files come
// from other users, so nothing here may crash, over-read or grow without bound. Every row read is written out
// again: a row the writer refuses (a value the format cannot hold) leaves nothing behind, a row it accepts
// reads back with the same values, and the way the reading ended agrees with the file's
// cut mark.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diagram/submodel_sections.h"
#include "foundation/bitmaps.h"
#include "foundation/files/file_io.h"
#include "foundation/hash_table.h"
#include "foundation/object_pool.h"
#include "foundation/pictures.h"
#include "foundation/records/record_table.h"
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

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "tabular file fuzz: %s\n", what);
    std::abort();
}

// The values that must survive a write and a read unchanged: numbers, and texts of plain
// ASCII (other characters go through the OEM code page and back, which is not one to one,
// and line breaks become blanks).
// The columns are taken in the order of the file they were read from when `byFilePosition`
// (a table read back from a row written in its table's order), else in the table's order.
std::string CellTexts(const TableRecord* record, bool byFilePosition) {
    std::string texts;
    char cell[512];
    for (int k = 0; k < CountTableColumns(record->table); ++k) {
        int i = k;
        if (byFilePosition) {
            i = -1;
            for (int j = 0; j < CountTableColumns(record->table) && i < 0; ++j) {
                if (GetTableColumn(record->table, j)->controlId == k + 1)
                    i = j;
            }
            if (i < 0)
                continue;
        }
        const int type = GetTableColumn(record->table, i)->type;
        if (type != CELL_LONG && type != CELL_TEXT)
            continue;
        // A line holds 252 characters: wider texts are written cut there, as the format says.
        FormatRecordCell(record, i, cell, 252);
        // Lines lose their trailing blanks, as a value cut to its column's width may have.
        std::size_t n = std::strlen(cell);
        while (n > 0 && static_cast<unsigned char>(cell[n - 1]) <= ' ')
            cell[--n] = '\0';
        bool plain = true;
        for (char* c = cell; *c; ++c) {
            if (*c == '\r' || *c == '\n')
                *c = ' ';  // as the writer puts them
        }
        for (const char* c = cell; *c && plain; ++c)
            plain = *c >= ' ' && *c < 0x7f;
        texts += plain ? cell : "?";
        texts += '\n';
    }
    return texts;
}

// One scratch file, opened once and written over from its start for every row: opening a
// file for replacement syncs it to the disk when closed, far too slow for every row.
FileStream* RowScratch() {
    static FileStream* stream = [] {
        const std::string path = tq::fuzz::ScratchPath("row.txt");
        char buf[tq::kPathChars];
        std::snprintf(buf, sizeof buf, "%s", path.c_str());
        return tq::fuzz::WriteBytes(path, nullptr, 0) ? OpenFileStream(nullptr, buf, kFileReadWrite)
                                                      : nullptr;
    }();
    return stream;
}

// The row written alone as a table of its own and read back.
void WriteBack(TableRecord* record) {
    FileStream* out = RowScratch();
    if (!out || !SetStreamPosition(out, 0))
        return;
    const bool refused = tq::FindUnwritableTableValue(record) >= 0;
    int ok = WriteBeginTable(out, "T") && WriteTableColumns(out, record->table) && WriteBeginData(out, "T");
    const long before = GetStreamPosition(out);
    const int written = ok ? WriteTableRow(out, record) : 0;
    if (ok && refused && (written || GetStreamPosition(out) != before))
        Fail("a refused row was written");
    if (ok && !refused && !written)
        Fail("a row was refused without a column named");
    ok = ok && written && WriteEndTable(out, "T");
    if (!ok || !SetStreamPosition(out, 0))
        return;
    FileStream* in = out;
    char found[TABLE_NAME_CHARS + 1];
    RecordTable* copy = CreateRecordTable(nullptr, 0);
    if (copy && NextTableName(in, found) && ReadTableColumns(in, found, copy) > 0) {
        if (TableRecord* back = NewTableRecord(copy)) {
            copy->trueChar = record->table->trueChar;
            copy->falseChar = record->table->falseChar;
            // Columns taken from a damaged file (no name, a name listed twice, a kind the
            // format does not know) may read back as others, and their values are then read
            // under other kinds: the row is held to reading back only when every column read
            // back has the name and kind of the one written at its place.
            bool sameKinds = CountTableColumns(copy) == CountTableColumns(record->table);
            for (int i = 0; sameKinds && i < CountTableColumns(copy); ++i) {
                const ColumnDef* def = GetTableColumn(copy, i);
                const ColumnDef* was = GetTableColumn(record->table, def->controlId - 1);
                sameKinds = was && def->type == was->type && def->displayWidth == was->displayWidth &&
                            std::strcmp(def->name, was->name) == 0;
            }
            const tq::RowRead got = tq::ReadTableRowChecked(in, found, back);
            if (sameKinds && got != tq::RowRead::kRow)
                Fail("a written row does not read back");
            if (sameKinds && CellTexts(back, true) != CellTexts(record, false)) {
                std::fprintf(stderr, "read:\n%s\nread back:\n%s\n", CellTexts(record, false).c_str(),
                             CellTexts(back, true).c_str());
                Fail("a written row reads back with other values");
            }
            FreeTableRowBlocks(back);
            FreeTableRecord(back);
        }
    }
    DestroyRecordTable(copy);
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
                tq::RowRead got;
                while ((got = tq::ReadTableRowChecked(stream, name, record)) == tq::RowRead::kRow) {
                    UseRowPictures(record, dc);
                    WriteBack(record);
                    FreeTableRowBlocks(record);
                }
                if ((got == tq::RowRead::kCutRow || got == tq::RowRead::kEndOfFile) &&
                    !tq::IsTableFileCut(stream))
                    Fail("a cut table left no mark on the stream");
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

DiagramModel* NewSubModel(int) {
    return CreateDiagramModel(0, 0, 1);
}

// The input as the sub-model tables of a model with two objects that may join sub-models:
// ids from the file must never wrap a counter, and every sub-model read is freed again.
void ReadAsSubModelTables(char* path) {
    static const bool started = [] {
        ObjectClassRecord record;
        InitObjectClassRecord(&record);
        record.startsWithVowel = 1;
        record.subModelMember = 1;
        for (DWORD id : {1u, 4u}) {
            record.classId = id;
            RegisterObjectClass(&record);
        }
        return InitObjectPools() && CreateLoadIdMap2();
    }();
    if (!started)
        return;
    tq::ResetDiagramModelState();
    DiagramModel* root = CreateDiagramModel(0, 0, 1);
    FileStream* stream = OpenFileStream(nullptr, path, kFileRead);
    if (root && stream) {
        for (LONG id : {1L, 2L})
            PutLoadIdObject2(id, CreateModelObject(root, 4));
        ReadSubModelTableIntoModel(nullptr, stream, root, NewSubModel);
        ReadSubObjectTableIntoModel(nullptr, stream, root);
        while (SkipSubModelTables(nullptr, stream)) {
        }
        if (root->lastObjectId < 0 || root->lastObjectId > kMaxModelObjectId ||
            tq::GetDiagramModelCounter() < 0 || tq::GetDiagramModelCounter() > kMaxModelObjectId)
            Fail("a file id wrapped a counter");
    }
    if (stream)
        CloseFileStream(stream);
    if (root) {
        FreeSubModels(root);
        UnloadDiagramModel(root);
        FreeDiagramModel(root);
    }
    FreeLoadIdMap2();
    CreateLoadIdMap2();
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
    ReadAsSubModelTables(buf);
    return 0;
}
