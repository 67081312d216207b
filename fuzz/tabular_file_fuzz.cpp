// Reads any bytes as a tabular text file: every table, its columns and its rows, until the
// file ends or the reader gives up. Model files come from other users, so nothing here may
// crash, over-read or grow without bound.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file_io.h"
#include "foundation/record_table.h"
#include "foundation/tabular_file.h"
#include "fuzz/fuzz_support.h"

namespace {

void ReadAllTables(FileStream* stream) {
    char name[TABLE_NAME_CHARS + 1];
    // Each table needs at least one line, so the input's length bounds the loop.
    while (NextTableName(stream, name)) {
        RecordTable* table = CreateRecordTable(nullptr, 0);
        if (!table) return;
        if (ReadTableColumns(stream, name, table) > 0) {
            if (TableRecord* record = NewTableRecord(table)) {
                while (ReadTableRow(stream, name, record)) FreeTableRowBlocks(record);
                FreeTableRecord(record);
            }
        }
        DestroyRecordTable(table);
        if (tq::IsStreamAtEnd(stream)) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = tq::fuzz::ScratchPath("input.txt");
    if (!tq::fuzz::WriteBytes(path, data, size)) return 0;
    char buf[tq::kPathChars];
    std::snprintf(buf, sizeof buf, "%s", path.c_str());
    if (FileStream* stream = OpenFileStream(nullptr, buf, kFileRead)) {
        ReadAllTables(stream);
        CloseFileStream(stream);
    }
    return 0;
}
