// Speed of model-file tables: rows written and read back through a record table, and a
// record table sorted on a text column.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/scratch_dir.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/records/record_table.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"

namespace {

// The first call also creates the scratch folder, which goes with its files when the program ends.
std::string ScratchFile(const char* name) {
    return tq::bench::Scratch().File(name);
}

// Copies the path into a local, writable buffer for OpenFileStream; the path and its terminator
// must fit in kPathChars.
FileStream* Open(const std::string& path, int mode) {
    char buffer[tq::kPathChars];
    std::strcpy(buffer, path.c_str());
    return OpenFileStream(nullptr, buffer, mode);
}

// The shape of a model section: status, ids, name and code, a label and a description.
RecordTable* SectionLayout() {
    // The positions given here are used as plain numbers elsewhere: WriteSection fills cells 0 to
    // 6 and SortRows sorts on 2, the NAME column. A change of order must be made in all three.
    ColumnDef defs[7]{};
    InitColumnDefEntry(defs, 0, "@", CELL_SHORT, 5);
    InitColumnDefEntry(defs, 1, "OID", CELL_LONG, 8);
    InitColumnDefEntry(defs, 2, "NAME", CELL_TEXT, 30);
    InitColumnDefEntry(defs, 3, "CODE", CELL_TEXT, 30);
    InitColumnDefEntry(defs, 4, "LABL", CELL_TEXT, 80);
    InitColumnDefEntry(defs, 5, "DESC", CELL_LONGTEXT, 0);
    InitColumnDefEntry(defs, 6, "CDAT", CELL_LONG, 12);
    return CreateRecordTable(defs, 7);
}

// Writes one complete table in the order the reader follows: table name, columns, data, rows, end.
// A single record is refilled for each row.
void WriteSection(const std::string& path, int rows) {
    RecordTable* table = SectionLayout();
    TableRecord* r = NewTableRecord(table);
    const char desc[] =
        "Customers of the company, with their addresses and the contracts they signed. "
        "Each customer belongs to one region.\r\nSee also: Region, Contract.";
    // The size counts the terminating zero, so the block holds a complete C string.
    HGLOBAL text = AllocGlobalHandle(sizeof desc);
    std::memcpy(GlobalLock(text), desc, sizeof desc);
    GlobalUnlock(text);
    FileStream* s = Open(path, kFileCreate);
    WriteBeginTable(s, "QELENTT");
    WriteTableColumns(s, table);
    WriteBeginData(s, "QELENTT");
    char buf[32];
    for (int i = 0; i < rows; ++i) {
        SetRecordCellShort(r, 0, 1);
        SetRecordCellLong(r, 1, 1000 + i);
        // \xe9 is a single-byte accented e, so the names are not plain ASCII.
        std::snprintf(buf, sizeof buf, "Soci\xe9t\xe9 %d", i);
        SetRecordCellFromText(r, 2, buf);
        std::snprintf(buf, sizeof buf, "SOCIETE_%d", i);
        SetRecordCellFromText(r, 3, buf);
        SetRecordCellFromText(r, 4, "A label of moderate length for the object");
        // The same text handle goes into each row; it is freed once, after the loop.
        tq::SetRecordCellHandle(r, 5, text);
        SetRecordCellLong(r, 6, 946684800);
        WriteTableRow(s, r);
    }
    WriteEndTable(s, "QELENTT");
    CloseFileStream(s);
    FreeGlobalHandle(text);
    FreeTableRecord(r);
    DestroyRecordTable(table);
}

// The time covers the whole of WriteSection, with the layout, opening and closing; items are rows,
// so the rate reads as rows per second.
void WriteTable(benchmark::State& state) {
    const std::string path = ScratchFile("write.cdm");
    for (auto _ : state)
        WriteSection(path, static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteTable)->Arg(10000);

// The file is written once before the timed loop, so only reading it, with the table's set-up and
// release, is measured.
void ReadTable(benchmark::State& state) {
    const std::string path = ScratchFile("read.cdm");
    WriteSection(path, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RecordTable* table = SectionLayout();
        FileStream* s = Open(path, kFileRead);
        char name[TABLE_NAME_CHARS + 1];
        NextTableName(s, name);
        ReadTableColumns(s, name, table);
        TableRecord* r = NewTableRecord(table);
        int rows = 0;
        while (ReadTableRow(s, name, r)) {
            // Releases the row's blocks before the next read fills the same record again.
            FreeTableRowBlocks(r);
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
        FreeTableRecord(r);
        CloseFileStream(s);
        DestroyRecordTable(table);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadTable)->Arg(10000);

void SortRows(benchmark::State& state) {
    RecordTable* table = SectionLayout();
    table->sortColumn = 2;
    const int n = static_cast<int>(state.range(0));
    char buf[32];
    for (auto _ : state) {
        // Sorting leaves the rows in order, so each iteration rebuilds the shuffled table with the
        // clock stopped.
        state.PauseTiming();
        ClearTableRows(table);
        for (int i = 0; i < n; ++i) {
            TableRecord* r = NewTableRecord(table);
            // 7919 shares no factor with 10,000, so each number from 0 to 9,999 comes up once, out
            // of order: 0, 7919, 5838 and so on.
            std::snprintf(buf, sizeof buf, "Name %d", (i * 7919) % n);
            SetRecordCellFromText(r, 2, buf);
            // The record stays with the table from here, so the loop does not free it.
            AppendTableRow(table, r);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(SortTableRows(table));
    }
    DestroyRecordTable(table);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SortRows)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
