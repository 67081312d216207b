// Record tables: typed cells packed behind a row header aligned for the handles they may
// hold, and the conversions between a cell and its text. Values move in and out with memcpy
// at the cell's own size, so a cell narrower than its type reads safely, and column
// definitions are copied out of array storage that promises no alignment.

#include "foundation/records/record_table.h"
#include "foundation/records/record_values.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/row_store.h"
#include "platform/kernel/text.h"
#include "platform/kernel/tq_assert.h"

namespace {

constexpr int kNameChars = 30;
constexpr int kParsedChars = 20;  // non-text cells read only this much of a text
constexpr int kSortTextChars = 1024;

// Cells start after the header, aligned for the handles they may hold.
constexpr std::size_t kHeaderSize = (sizeof(TableRecord) + alignof(std::max_align_t) - 1) /
                                    alignof(std::max_align_t) * alignof(std::max_align_t);

BYTE* CellArea(TableRecord* record) {
    return reinterpret_cast<BYTE*>(record) + kHeaderSize;
}
const BYTE* CellArea(const TableRecord* record) {
    return reinterpret_cast<const BYTE*>(record) + kHeaderSize;
}

// A text cell of a table that keeps its texts by length holds the 1-based offset of its
// characters in the row's text block, 0 when it is empty. The block holds each text with a NUL
// after it; a shorter text is written over the longer one it replaces, and a text that does not
// fit gathers the row's live texts into a new block.
using TextRef = std::uint32_t;
constexpr LONG kTextRefBytes = sizeof(TextRef);

struct TextBlock {
    std::uint32_t used;  // bytes of characters written, NULs included
    std::uint32_t room;  // bytes of characters it holds
};

char* BlockChars(TextBlock* block) {
    return reinterpret_cast<char*>(block + 1);
}

// What an empty text cell of such a table reads as: read only.
const BYTE kNoText[1] = {0};

// A column's definition where the table keeps it, or null. Asked for every value a model file
// brings: the array's storage is reached here rather than through a call per value.
BYTE* ColumnAt(const RecordTable* table, int index) {
    const DynArray& columns = table->columns;
    if (index < 0 || index >= columns.count || !columns.storage)
        return nullptr;
    return columns.storage + static_cast<SIZE_T>(index) * columns.elementSize;
}

// Column definitions live in array storage that promises no alignment beyond its own;
// they are read by copy.
bool LoadColumn(const RecordTable* table, int index, ColumnDef& out) {
    if (!table)
        return false;
    const BYTE* element = ColumnAt(table, index);
    if (!element)
        return false;
    std::memcpy(&out, element, sizeof out);
    return true;
}

template <typename Def>
bool ByLength(const RecordTable* table, const Def& def) {
    return table->textsByLength && def.type == CELL_TEXT;
}

// What the cell takes in the row's cell area.
template <typename Def>
LONG CellSize(const RecordTable* table, const Def& def) {
    return ByLength(table, def) ? kTextRefBytes : def.byteSize;
}

// The fields of a column's definition that its cells are reached and read by. A model file's
// reader asks them for every value it brings: they are read alone, not the whole definition.
struct CellDef {
    SHORT type;
    LONG byteSize;
    LONG displayWidth;
    LONG cellOffset;
};

void LoadCellDefAt(const BYTE* element, CellDef& out) {
    std::memcpy(&out.type, element + offsetof(ColumnDef, type), sizeof out.type);
    std::memcpy(&out.byteSize, element + offsetof(ColumnDef, byteSize), sizeof out.byteSize);
    std::memcpy(&out.displayWidth, element + offsetof(ColumnDef, displayWidth), sizeof out.displayWidth);
    std::memcpy(&out.cellOffset, element + offsetof(ColumnDef, cellOffset), sizeof out.cellOffset);
}

TextRef LoadRef(const BYTE* slot) {
    TextRef ref = 0;
    std::memcpy(&ref, slot, sizeof ref);
    return ref;
}

void StoreRef(BYTE* slot, TextRef ref) {
    std::memcpy(slot, &ref, sizeof ref);
}

BYTE* TextAt(const TableRecord* record, const BYTE* slot) {
    const TextRef ref = LoadRef(slot);
    auto* block = static_cast<TextBlock*>(record->texts);
    if (ref == 0 || !block)
        return const_cast<BYTE*>(kNoText);
    return reinterpret_cast<BYTE*>(BlockChars(block) + ref - 1);
}

struct Cell {
    CellDef def;
    BYTE* bytes;  // the value: for a text kept by length, its characters up to a NUL
    BYTE* slot;   // where the row holds it
    bool byLength;
};

// The cell of the column whose definition is in out.def.
bool PlaceCell(const TableRecord* record, Cell& out) {
    // A row made before a column was added lacks its cell; none has more than its table.
    TQ_ASSERT(record->cellBytes <= record->table->recordSize);
    const LONG size = CellSize(record->table, out.def);
    if (out.def.cellOffset < 0 || size < 0 || out.def.byteSize < 0 ||
        static_cast<DWORD>(out.def.cellOffset) + static_cast<DWORD>(size) > record->cellBytes)
        return false;
    out.slot = const_cast<BYTE*>(CellArea(record)) + out.def.cellOffset;
    out.byLength = ByLength(record->table, out.def);
    out.bytes = out.byLength ? TextAt(record, out.slot) : out.slot;
    return true;
}

// The cell of the column whose definition lies at `element` in the row's table.
bool FindCellAt(const TableRecord* record, const BYTE* element, Cell& out) {
    LoadCellDefAt(element, out.def);
    return PlaceCell(record, out);
}

bool CellAtPlace(const TableRecord* record, const tq::CellPlace& place, Cell& out) {
    if (!record || !record->table)
        return false;
    out.def = {place.type, place.byteSize, place.displayWidth, place.cellOffset};
    return PlaceCell(record, out);
}

bool FindCell(const TableRecord* record, int column, Cell& out) {
    if (!record || !record->table)
        return false;
    const BYTE* element = ColumnAt(record->table, column);
    return element && FindCellAt(record, element, out);
}

// A text block with room for `room` characters: in the row's own place after its cells where
// the row is the newest of its store (a row just read from a file), else in a place of its own.
TextBlock* NewTextBlock(TableRecord* record, std::size_t room) {
    if (room > UINT32_MAX - sizeof(TextBlock))
        return nullptr;
    const std::size_t bytes = sizeof(TextBlock) + room;
    void* place = nullptr;
    if (!record->texts) {
        const std::size_t cellsEnd = (kHeaderSize + record->cellBytes + alignof(TextBlock) - 1) /
                                     alignof(TextBlock) * alignof(TextBlock);
        place = tq::GrowNewestTableRow(record, cellsEnd, bytes);
    }
    if (!place)
        place = tq::AllocTableRow(record->table, bytes);
    auto* block = static_cast<TextBlock*>(place);
    if (block) {
        block->room = static_cast<std::uint32_t>(room);
        block->used = 0;
    }
    return block;
}

// A block in the row's own place goes with the row.
void FreeTextBlock(TableRecord* record) {
    if (!tq::IsInTableRow(record, record->texts))
        tq::FreeTableRow(record->texts);
    record->texts = nullptr;
}

// A new text block for the row with room for `room` characters, holding the row's live texts
// but the one in `except`; the old block goes. False when the memory is not there.
bool RegatherTexts(TableRecord* record, const BYTE* except, std::size_t room) {
    RecordTable* table = record->table;
    auto* old = static_cast<TextBlock*>(record->texts);
    std::vector<BYTE*> slots;
    for (int i = 0; i < static_cast<int>(table->columns.count); ++i) {
        Cell cell;
        if (FindCell(record, i, cell) && cell.byLength && cell.slot != except && LoadRef(cell.slot) != 0) {
            slots.push_back(cell.slot);
            room += std::strlen(reinterpret_cast<const char*>(cell.bytes)) + 1;
        }
    }
    TextBlock* block = NewTextBlock(record, room);
    if (!block)
        return false;
    for (BYTE* slot : slots) {
        const char* text = reinterpret_cast<const char*>(TextAt(record, slot));
        const std::size_t n = std::strlen(text) + 1;
        std::memcpy(BlockChars(block) + block->used, text, n);
        StoreRef(slot, block->used + 1);
        block->used += static_cast<std::uint32_t>(n);
    }
    record->texts = old;
    FreeTextBlock(record);
    record->texts = block;
    return true;
}

// Appends n characters to the row's block, which has room for them and their NUL, as the text
// of the cell whose slot is given.
void AppendText(TextBlock* block, BYTE* slot, const char* text, std::size_t n) {
    char* at = BlockChars(block) + block->used;
    std::memcpy(at, text, n);
    at[n] = '\0';
    StoreRef(slot, block->used + 1);
    block->used += static_cast<std::uint32_t>(n + 1);
}

// Puts n characters (cut to the cell's size already) into a text cell.
int PutText(TableRecord* record, const Cell& cell, const char* text, std::size_t n) {
    if (!cell.byLength) {
        const std::size_t size = static_cast<std::size_t>(std::max<LONG>(cell.def.byteSize, 0));
        std::memmove(cell.slot, text, n);
        std::memset(cell.slot + n, 0, size - n);
        return 1;
    }
    auto* block = static_cast<TextBlock*>(record->texts);
    // A text taken from the row itself may move with its block.
    std::string copy;
    if (block && text >= BlockChars(block) && text < BlockChars(block) + block->room) {
        copy.assign(text, n);
        text = copy.data();
    }
    const bool held = LoadRef(cell.slot) != 0 && block;
    const std::size_t before = held ? std::strlen(reinterpret_cast<const char*>(cell.bytes)) : 0;
    if (held && n <= before) {
        std::memmove(cell.bytes, text, n);
        std::memset(cell.bytes + n, 0, before - n);
        if (n == 0)
            StoreRef(cell.slot, 0);
        return 1;
    }
    StoreRef(cell.slot, 0);
    if (n == 0)
        return 1;
    if (!block || block->used + n + 1 > block->room) {
        // Room to grow by doubling, so that filling a row a cell at a time stays linear.
        const std::size_t spare = block ? std::max<std::size_t>(block->room, n + 1) : n + 1;
        if (!RegatherTexts(record, cell.slot, spare))
            return 0;
        block = static_cast<TextBlock*>(record->texts);
    }
    AppendText(block, cell.slot, text, n);
    return 1;
}

// The characters of a value of `whole` characters that its text cell keeps. Cut to its cell,
// the value ends where its line would have ended trimmed: blanks left at the cut would set it
// apart from the same value written whole, and no file holds them.
std::size_t CutValue(const Cell& cell, const char* text, std::size_t whole) {
    const std::size_t size = static_cast<std::size_t>(std::max<LONG>(cell.def.byteSize, 0));
    std::size_t n = strnlen(text, std::min(size, whole));
    while (whole > size && n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        --n;
    return n;
}

// A raw value of up to the cell's size into a text cell: the characters up to a NUL.
int PutRawText(TableRecord* record, const Cell& cell, const void* source, std::size_t size) {
    const std::size_t n = std::min(size, static_cast<std::size_t>(std::max<LONG>(cell.def.byteSize, 0)));
    return PutText(record, cell, static_cast<const char*>(source),
                   strnlen(static_cast<const char*>(source), n));
}

// Frees a row and the block of its texts.
void FreeRecord(TableRecord* record) {
    if (!record)
        return;
    FreeTextBlock(record);
    tq::FreeTableRow(record);
}

template <typename T>
T ReadValue(const BYTE* bytes, LONG size) {
    T value{};
    std::memcpy(&value, bytes, std::min<std::size_t>(sizeof value, static_cast<std::size_t>(size)));
    return value;
}

// The value into a cell found already, as much of it as the cell holds.
template <typename T>
int StoreValue(const Cell& cell, T value) {
    // Nearly every cell holds its whole type: one store, not a copy of a size told at run time.
    if (static_cast<std::size_t>(cell.def.byteSize) >= sizeof value) {
        std::memcpy(cell.bytes, &value, sizeof value);
        return 1;
    }
    std::memcpy(cell.bytes, &value,
                std::min<std::size_t>(sizeof value, static_cast<std::size_t>(cell.def.byteSize)));
    return 1;
}

template <typename T>
int WriteValue(TableRecord* record, int column, T value) {
    Cell cell;
    if (!FindCell(record, column, cell))
        return 0;
    if (cell.byLength) {
        // The value's bytes, as a wide text cell would hold them.
        char bytes[sizeof value + 1] = {};
        std::memcpy(bytes, &value, sizeof value);
        return PutRawText(record, cell, bytes, sizeof value);
    }
    return StoreValue(cell, value);
}

// Leading blanks, an optional sign, digits up to the first other character; the value
// wraps as the cell's own width would.
std::int64_t ParseInteger(const char* text) {
    int i = 0;
    while (i < kParsedChars && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < kParsedChars && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint64_t value = 0;
    while (i < kParsedChars && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + static_cast<unsigned>(text[i++] - '0');
    return static_cast<std::int64_t>(negative ? 0 - value : value);
}

float ParseFloat(const char* text) {
    char buf[kParsedChars + 1];
    int n = 0;
    while (n < kParsedChars && text[n]) {
        buf[n] = text[n];
        ++n;
    }
    buf[n] = '\0';
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    double value = 0;
    std::from_chars(p, buf + n, value, std::chars_format::general);
    return static_cast<float>(value);
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// A decimal number, with an optional minus sign, fraction and exponent, that single
// precision holds and that the characters ParseFloat reads give whole; or an empty text.
bool FloatTextFits(const char* text) {
    if (!text)
        return true;
    const char* begin = SkipBlanks(text);
    const char* p = begin;
    if (*p == '-' || *p == '+')
        ++p;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        ++digits;
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p)
            ++digits;
    }
    if (digits > 0 && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (*q < '0' || *q > '9')
            return false;
        while (*q >= '0' && *q <= '9')
            ++q;
        p = q;
    }
    if (*SkipBlanks(p) != '\0')
        return false;
    if (digits == 0)
        return p == begin;  // empty; a sign or a point alone is no number
    double value = 0;
    // from_chars takes no plus sign; the reader passes over it.
    const char* number = *begin == '+' ? begin + 1 : begin;
    const auto [end, error] = std::from_chars(number, p, value, std::chars_format::general);
    if (error != std::errc() || end != p || !(std::abs(value) <= FLT_MAX))
        return false;
    return static_cast<float>(value) == ParseFloat(text);
}

// The text form of a non-text cell: empty for types without one.
std::string NumberText(const Cell& cell, const RecordTable* table, bool& single_char) {
    single_char = false;
    char buf[64];
    switch (cell.def.type) {
        case CELL_SHORT:
            std::snprintf(buf, sizeof buf, "%d", ReadValue<SHORT>(cell.bytes, cell.def.byteSize));
            return buf;
        case CELL_INT:
        case CELL_LONG:
        case CELL_ROWNUMBER:
            std::snprintf(buf, sizeof buf, "%d",
                          static_cast<int>(ReadValue<LONG>(cell.bytes, cell.def.byteSize)));
            return buf;
        case CELL_FLOAT: {
            float f = ReadValue<float>(cell.bytes, cell.def.byteSize);
            auto r =
                std::to_chars(buf, buf + sizeof buf - 1, static_cast<double>(f), std::chars_format::fixed, 6);
            if (r.ec != std::errc())
                return "";
            return std::string(buf, r.ptr);
        }
        case CELL_CHAR:
        case CELL_BOOL: {
            single_char = true;
            char c = static_cast<char>(cell.bytes[0]);
            (void)table;
            return c ? std::string(1, c) : std::string();
        }
        default:
            return "";
    }
}

void FreeRows(PointerList* list) {
    for (LONG i = 0; i < list->count; ++i)
        FreeRecord(static_cast<TableRecord*>(GetPointerAt(list, i)));
    ClearArray(list);
}

// Room for one more row: the list doubles, so that filling it costs linear time.
bool MakeRoomForRow(PointerList* list) {
    if (list->count < list->capacity)
        return true;
    return ReserveArray(list, std::max<LONG>(list->capacity * 2, 100)) != 0;
}

// What an empty cell holds where zero is not empty: a blank character, false.
void SetEmptyCellMarks(TableRecord* record) {
    RecordTable* table = record->table;
    BYTE* cells = CellArea(record);
    // Every row made or cleared asks this of every column: only the two fields it needs are read,
    // walking the definitions where they lie one after another.
    const DynArray& defs = table->columns;
    if (!defs.storage)
        return;
    const BYTE* element = defs.storage;
    for (LONG i = 0; i < defs.count; ++i, element += defs.elementSize) {
        SHORT type = 0;
        LONG offset = 0;
        std::memcpy(&type, element + offsetof(ColumnDef, type), sizeof type);
        if (type != CELL_CHAR && type != CELL_BOOL)
            continue;
        std::memcpy(&offset, element + offsetof(ColumnDef, cellOffset), sizeof offset);
        if (offset < 0 || static_cast<DWORD>(offset) >= record->cellBytes)
            continue;
        cells[offset] = type == CELL_CHAR ? ' ' : static_cast<BYTE>(table->falseChar);
    }
}

}  // namespace

// --- lifetime and columns ------------------------------------------------------------

int InitRecordTable(RecordTable* table, int initialColumnCapacity) {
    if (!table)
        return 0;
    std::memset(static_cast<void*>(table), 0, sizeof *table);
    if (!InitArray(&table->columns, sizeof(ColumnDef), initialColumnCapacity > 0 ? initialColumnCapacity : 4,
                   4))
        return 0;
    if (!InitPointerList(&table->rows, 0, 100) || !InitPointerList(&table->deletedRows, 0, 10)) {
        DestroyArray(&table->columns);
        DestroyArray(&table->rows);
        return 0;
    }
    table->recordSize = 0;
    table->sortColumn = -1;
    table->currentRow = -1;
    table->editRecord = nullptr;
    table->fileColumnCount = 0;
    table->layoutColumnCount = 0;
    table->trueChar = '*';
    table->falseChar = ' ';
    table->textsByLength = FALSE;
    return 1;
}

RecordTable* CreateRecordTable(const ColumnDef* definitions, int count) {
    auto* table = static_cast<RecordTable*>(AllocBlock(sizeof(RecordTable)));
    if (!table)
        return nullptr;
    if (!InitRecordTable(table, count)) {
        FreeBlock(table);
        return nullptr;
    }
    for (int i = 0; definitions && i < count; ++i) {
        ColumnDef def = definitions[i];
        if (!AddTableColumn(table, &def)) {
            DestroyRecordTable(table);
            return nullptr;
        }
    }
    return table;
}

int InitColumnDefEntry(ColumnDef* array, int index, const char* name, int type, int width) {
    if (!array || index < 0)
        return 0;
    ColumnDef& def = array[index];
    std::memset(def.name, 0, sizeof def.name);
    if (name)
        std::strncpy(def.name, name, kNameChars);
    def.type = static_cast<SHORT>(type);
    def.byteSize = width;
    def.displayWidth = width;
    def.controlId = 0;
    return 1;
}

int SizeTableColumn(ColumnDef* def) {
    if (!def)
        return 0;
    def->name[kNameChars] = '\0';
    LONG size = 4, width = 8;
    switch (def->type) {
        case CELL_TEXT:
            size = std::max<LONG>(def->displayWidth, 1);
            width = def->displayWidth;
            break;
        case CELL_SHORT:
            size = 2;
            width = 6;
            break;
        case CELL_INT:
            size = 4;
            width = 8;
            break;
        case CELL_LONG:
            size = 4;
            width = 12;
            break;
        case CELL_FLOAT:
            size = 4;
            width = 20;
            break;
        case CELL_CHAR:
        case CELL_BOOL:
            size = 1;
            width = 1;
            break;
        case CELL_ROWNUMBER:
            size = 4;
            width = 8;
            break;
        default:
            size = tq::IsHandleCellType(def->type) ? static_cast<LONG>(sizeof(HGLOBAL)) : 4;
            width = 8;
            break;
    }
    def->byteSize = size;
    if (def->displayWidth <= 0)
        def->displayWidth = width;
    return 1;
}

int AddTableColumn(RecordTable* table, ColumnDef* def) {
    if (!table || !def)
        return 0;
    SizeTableColumn(def);
    LONG listOffset = 0;
    ColumnDef last;
    if (LoadColumn(table, CountTableColumns(table) - 1, last))
        listOffset = last.listOffset + last.listWidth;
    def->cellOffset = static_cast<LONG>(table->recordSize);
    def->listOffset = listOffset;
    if (!AppendArrayElement(&table->columns, def))
        return 0;
    table->recordSize += static_cast<DWORD>(CellSize(table, *def));
    return 1;
}

int CountTableColumns(const RecordTable* table) {
    return table ? static_cast<int>(table->columns.count) : 0;
}

ColumnDef* GetTableColumn(const RecordTable* table, int index) {
    return table ? reinterpret_cast<ColumnDef*>(ColumnAt(table, index)) : nullptr;
}

LONG GetColumnByteSize(const RecordTable* table, int index) {
    ColumnDef def;
    return LoadColumn(table, index, def) ? def.byteSize : 0;
}

int ResetRecordTable(RecordTable* table) {
    if (!table)
        return 0;
    ClearTableRows(table);
    ClearArray(&table->columns);
    table->recordSize = 0;
    table->textsByLength = FALSE;
    tq::DetachRowStore(table);
    return 1;
}

int DestroyRecordTable(RecordTable* table) {
    if (!table)
        return 0;
    ResetRecordTable(table);
    DestroyArray(&table->columns);
    DestroyArray(&table->rows);
    DestroyArray(&table->deletedRows);
    FreeBlock(table);
    return 1;
}

// --- rows ----------------------------------------------------------------------------

TableRecord* NewTableRecord(RecordTable* table) {
    if (!table)
        return nullptr;
    auto* record = static_cast<TableRecord*>(tq::AllocTableRow(table, kHeaderSize + table->recordSize));
    if (!record) {
        ShowOutOfMemoryBox();
        return nullptr;
    }
    record->table = table;
    record->cellBytes = table->recordSize;
    // The row comes zero-filled: writing it over again would only touch fresh pages twice.
    SetEmptyCellMarks(record);
    return record;
}

int ResetRecordCells(TableRecord* record) {
    if (!record || !record->table)
        return 0;
    record->object = nullptr;
    record->flags = 0;
    std::memset(CellArea(record), 0, record->cellBytes);
    if (record->texts)
        static_cast<TextBlock*>(record->texts)->used = 0;
    SetEmptyCellMarks(record);
    return 1;
}

int AppendTableRow(RecordTable* table, TableRecord* record) {
    if (!table || !record || !MakeRoomForRow(&table->rows))
        return 0;
    return AppendPointer(&table->rows, record) ? 1 : 0;
}

int InsertTableRow(RecordTable* table, int index, TableRecord* record) {
    if (!table || !record || !MakeRoomForRow(&table->rows))
        return 0;
    return InsertPointer(&table->rows, index, record) ? 1 : 0;
}

int DeleteTableRow(RecordTable* table, int index) {
    TableRecord* record = GetTableRow(table, index);
    if (!record)
        return 0;
    if (!MakeRoomForRow(&table->deletedRows) || !AppendPointer(&table->deletedRows, record))
        return 0;
    RemoveArrayElement(&table->rows, index);
    return 1;
}

int MoveTableRow(RecordTable* table, int from, int to) {
    TableRecord* record = GetTableRow(table, from);
    if (!record)
        return 0;
    RemoveArrayElement(&table->rows, from);
    to = std::clamp(to, 0, CountTableRows(table));
    if (!InsertPointer(&table->rows, to, record)) {
        InsertPointer(&table->rows, from, record);
        return 0;
    }
    return 1;
}

int SwapTableRows(RecordTable* table, int i, int j) {
    if (!table || i == j || !GetTableRow(table, i) || !GetTableRow(table, j))
        return 0;
    return SwapPointers(&table->rows, i, j) ? 1 : 0;
}

int CountTableRows(const RecordTable* table) {
    return table ? static_cast<int>(GetArrayCount(&table->rows)) : 0;
}

TableRecord* GetTableRow(const RecordTable* table, int index) {
    if (!table || index < 0 || index >= CountTableRows(table))
        return nullptr;
    return static_cast<TableRecord*>(GetPointerAt(&table->rows, index));
}

int CountDeletedRows(const RecordTable* table) {
    return table ? static_cast<int>(GetArrayCount(&table->deletedRows)) : 0;
}

TableRecord* GetDeletedRow(const RecordTable* table, int index) {
    if (!table || index < 0 || index >= CountDeletedRows(table))
        return nullptr;
    return static_cast<TableRecord*>(GetPointerAt(&table->deletedRows, index));
}

void SetCurrentTableRow(RecordTable* table, int index) {
    if (table)
        table->currentRow = index;
}

int GetCurrentTableRow(const RecordTable* table) {
    return table ? table->currentRow : -1;
}

int ClearTableRows(RecordTable* table) {
    if (!table)
        return 0;
    FreeRows(&table->rows);
    FreeRows(&table->deletedRows);
    FreeRecord(table->editRecord);
    table->editRecord = nullptr;
    return 1;
}

int ClearDeletedRows(RecordTable* table) {
    if (!table)
        return 0;
    FreeRows(&table->deletedRows);
    return 1;
}

void FreeTableRecord(TableRecord* record) {
    FreeRecord(record);
}

int SortTableRows(RecordTable* table) {
    if (!table || table->sortColumn < 0 || table->sortColumn >= CountTableColumns(table))
        return -1;
    const int n = CountTableRows(table);
    if (n == 0)
        return -1;
    // The sort texts are formed once; they travel with their rows.
    std::vector<std::string> keys(static_cast<std::size_t>(n));
    std::vector<char> buf(kSortTextChars + 1);
    for (int i = 0; i < n; ++i) {
        FormatRecordCell(GetTableRow(table, i), table->sortColumn, buf.data(), kSortTextChars);
        keys[static_cast<std::size_t>(i)] = buf.data();
    }
    int smallest = -1;
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i - gap; j >= 0; j -= gap) {
                auto& a = keys[static_cast<std::size_t>(j)];
                auto& b = keys[static_cast<std::size_t>(j + gap)];
                if (lstrcmpi(a.c_str(), b.c_str()) <= 0)
                    break;
                std::swap(a, b);
                SwapPointers(&table->rows, j, j + gap);
                if (table->currentRow == j) {
                    table->currentRow = j + gap;
                } else if (table->currentRow == j + gap) {
                    table->currentRow = j;
                }
                if (smallest < 0 || j < smallest)
                    smallest = j;
            }
        }
    }
    if (smallest >= 0)
        RenumberTableRows(table, smallest);
    return smallest;
}

int RenumberTableRows(RecordTable* table, int first) {
    if (!table)
        return 0;
    int column = -1;
    ColumnDef def{};
    for (int i = 0; i < CountTableColumns(table); ++i) {
        LoadColumn(table, i, def);
        if (def.type == CELL_ROWNUMBER) {
            column = i;
            break;
        }
    }
    if (column < 0)
        return 1;
    for (int i = std::max(first, 0); i < CountTableRows(table); ++i) {
        TableRecord* record = GetTableRow(table, i);
        TQ_ASSERT(record != nullptr);  // i stays within the rows
        if (static_cast<DWORD>(def.cellOffset) + sizeof(LONG) > record->cellBytes)
            continue;
        BYTE* cell = CellArea(record) + def.cellOffset;
        LONG wanted = i + 1;
        if (ReadValue<LONG>(cell, def.byteSize) != wanted) {
            std::memcpy(cell, &wanted, sizeof wanted);
            if (def.controlId != 0)
                record->flags |= RECORD_CHANGED;
        }
    }
    return 1;
}

// --- cells ---------------------------------------------------------------------------

int FormatRecordCell(const TableRecord* record, int column, char* buffer, int max) {
    Cell cell;
    if (!buffer || !FindCell(record, column, cell))
        return 0;
    buffer[0] = '\0';
    if (max == 0)
        return 1;
    LONG limit = cell.def.displayWidth;
    if (max > 0 && max < limit)
        limit = max;
    if (cell.def.type == CELL_TEXT) {
        limit = std::min(limit, cell.def.byteSize);
        LONG n = 0;
        while (n < limit && cell.bytes[n]) {
            buffer[n] = static_cast<char>(cell.bytes[n]);
            ++n;
        }
        buffer[n] = '\0';
        return 1;
    }
    bool single = false;
    std::string text = NumberText(cell, record->table, single);
    std::size_t n =
        single ? text.size()
               : std::min<std::size_t>({text.size(), static_cast<std::size_t>(std::max<LONG>(limit, 0)),
                                        static_cast<std::size_t>(tq::kCellNumberChars)});
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

int SetRecordCellFromText(TableRecord* record, int column, const char* text) {
    Cell cell;
    if (!text || !FindCell(record, column, cell))
        return 0;
    // Called for every value of a model file: the cell found once is written in place.
    switch (cell.def.type) {
        case CELL_TEXT: {
            const std::size_t size = static_cast<std::size_t>(std::max<LONG>(cell.def.byteSize, 0));
            return PutText(record, cell, text, strnlen(text, size));
        }
        case CELL_SHORT:
            return StoreValue(cell, static_cast<SHORT>(static_cast<std::uint16_t>(ParseInteger(text))));
        case CELL_INT:
        case CELL_LONG:
        case CELL_ROWNUMBER:
            return StoreValue(cell, static_cast<LONG>(static_cast<std::uint32_t>(ParseInteger(text))));
        case CELL_FLOAT:
            return StoreValue(cell, ParseFloat(text));
        case CELL_CHAR:
            cell.bytes[0] = static_cast<BYTE>(text[0]);
            return 1;
        case CELL_BOOL: {
            char c = text[0] == record->table->trueChar ? record->table->trueChar : record->table->falseChar;
            cell.bytes[0] = static_cast<BYTE>(c);
            return 1;
        }
        default:
            return 1;
    }
}

int GetRecordCellRaw(const TableRecord* record, int column, void* buffer, int size) {
    Cell cell;
    if (!buffer || !FindCell(record, column, cell))
        return 0;
    LONG n = cell.def.byteSize;
    if (size >= 0 && size < n)
        n = size;
    if (cell.byLength) {
        // As a wide cell holds it: the characters, then zeros.
        const std::size_t length =
            strnlen(reinterpret_cast<const char*>(cell.bytes), static_cast<std::size_t>(n));
        std::memcpy(buffer, cell.bytes, length);
        std::memset(static_cast<BYTE*>(buffer) + length, 0, static_cast<std::size_t>(n) - length);
        return 1;
    }
    std::memcpy(buffer, cell.bytes, static_cast<std::size_t>(n));
    return 1;
}

int SetRecordCellRaw(TableRecord* record, int column, const void* source, int size) {
    Cell cell;
    if (!source || !FindCell(record, column, cell))
        return 0;
    LONG n = cell.def.byteSize;
    if (size >= 0 && size < n)
        n = size;
    if (cell.byLength)
        return PutRawText(record, cell, source, static_cast<std::size_t>(n));
    std::memcpy(cell.bytes, source, static_cast<std::size_t>(n));
    return 1;
}

int SetRecordCellShort(TableRecord* record, int column, SHORT value) {
    return WriteValue(record, column, value);
}
int SetRecordCellInt(TableRecord* record, int column, INT value) {
    return WriteValue(record, column, value);
}
int SetRecordCellLong(TableRecord* record, int column, LONG value) {
    return WriteValue(record, column, value);
}
int SetRecordCellFloat(TableRecord* record, int column, FLOAT value) {
    return WriteValue(record, column, value);
}
int SetRecordCellChar(TableRecord* record, int column, char value) {
    return WriteValue(record, column, value);
}

int SetRecordCellBool(TableRecord* record, int column, int flag) {
    if (!record || !record->table)
        return 0;
    return WriteValue(record, column, flag ? record->table->trueChar : record->table->falseChar);
}

int TestRecordCellBool(const TableRecord* record, int column, int* flag) {
    Cell cell;
    if (!flag || !FindCell(record, column, cell))
        return 0;
    *flag = static_cast<char>(cell.bytes[0]) == record->table->trueChar ? 1 : 0;
    return 1;
}

int FormatTableCell(const RecordTable* table, int row, int column, char* buffer, int max) {
    const TableRecord* record = GetTableRow(table, row);
    return record ? FormatRecordCell(record, column, buffer, max) : 0;
}

int SetTableCellFromText(RecordTable* table, int row, int column, const char* text) {
    TableRecord* record = GetTableRow(table, row);
    return record ? SetRecordCellFromText(record, column, text) : 0;
}

namespace tq {

bool NumberTextFits(int type, const char* text) {
    std::int64_t low = INT32_MIN, high = INT32_MAX;
    switch (type) {
        case CELL_SHORT:
            low = INT16_MIN;
            high = INT16_MAX;
            break;
        case CELL_INT:
        case CELL_LONG:
        case CELL_ROWNUMBER:
            break;
        case CELL_FLOAT:
            return FloatTextFits(text);
        default:
            return true;
    }
    if (!text)
        return true;
    // The whole number, however long; beyond the 64-bit range it is out of any cell's.
    const char* p = SkipBlanks(text);
    const bool negative = *p == '-';
    const bool signed_ = negative || *p == '+';
    if (signed_)
        ++p;
    const char* digits = p;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value > (INT64_MAX - 9) / 10)
            return false;
        value = value * 10 + (*p - '0');
    }
    if (*SkipBlanks(p) != '\0')
        return false;  // a second sign or a character that is not a digit: read as a prefix or 0
    if (p == digits)
        return !signed_;  // empty; a sign alone is no number
    if (negative)
        value = -value;
    // Within the characters ParseInteger reads it finds the same number; past them it is cut.
    return value >= low && value <= high && (p - text <= kParsedChars || value == ParseInteger(text));
}

bool FindCellPlace(const RecordTable* table, int column, CellPlace& out) {
    const BYTE* element = table ? ColumnAt(table, column) : nullptr;
    if (!element)
        return false;
    CellDef def;
    LoadCellDefAt(element, def);
    out = {column, def.type, def.byteSize, def.displayWidth, def.cellOffset};
    return true;
}

namespace {

// A value put into its cell, found already.
int SetCellFromValue(TableRecord* record, int column, Cell& cell, const char* text, int length, bool* fits) {
    const int type = cell.def.type;
    if (type == CELL_TEXT) {
        *fits = true;
        return PutText(record, cell, text,
                       CutValue(cell, text, static_cast<std::size_t>(std::max(length, 0))));
    }
    // Nearly every number of a model file: digits alone, perhaps after a minus sign, and short
    // enough that no reading of them can differ or overflow.
    if (type == CELL_SHORT || type == CELL_INT || type == CELL_LONG || type == CELL_ROWNUMBER) {
        const bool negative = length > 0 && text[0] == '-';
        const int first = negative ? 1 : 0;
        bool plain = length - first <= 9 && (length == 0 || length > first);
        std::int64_t value = 0;
        for (int i = first; plain && i < length; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9) {
                plain = false;
                break;
            }
            value = value * 10 + digit;
        }
        if (plain && text[length] == '\0') {
            if (negative)
                value = -value;
            if (type == CELL_SHORT) {
                *fits = value >= INT16_MIN && value <= INT16_MAX;
                return StoreValue(cell, static_cast<SHORT>(static_cast<std::uint16_t>(value)));
            }
            *fits = true;
            return StoreValue(cell, static_cast<LONG>(static_cast<std::uint32_t>(value)));
        }
    }
    *fits = NumberTextFits(type, text);
    return SetRecordCellFromText(record, column, text);
}

// Where no cell takes the value.
int NoCellForValue(const TableRecord* record, int column, const char* text, bool* fits) {
    ColumnDef def;
    *fits = !text || !record || !LoadColumn(record->table, column, def) || NumberTextFits(def.type, text);
    return 0;
}

}  // namespace

int SetRecordCellFromValue(TableRecord* record, int column, const char* text, int length, bool* fits) {
    Cell cell;
    if (!text || !FindCell(record, column, cell))
        return NoCellForValue(record, column, text, fits);
    return SetCellFromValue(record, column, cell, text, length, fits);
}

int SetRecordCellFromValueAt(TableRecord* record, const CellPlace& place, const char* text, int length,
                             bool* fits) {
    // Nearly every number of a model file: a few digits, perhaps after a minus sign, for a cell
    // that holds its whole type. They go straight in, read as SetCellFromValue reads them.
    const bool wide = place.type == CELL_INT || place.type == CELL_LONG || place.type == CELL_ROWNUMBER;
    if ((wide || place.type == CELL_SHORT) && text && length > 0 && length <= 10 && text[length] == '\0' &&
        record && record->table && place.cellOffset >= 0 &&
        place.byteSize >= static_cast<LONG>(wide ? sizeof(LONG) : sizeof(SHORT)) &&
        static_cast<DWORD>(place.cellOffset) + static_cast<DWORD>(place.byteSize) <= record->cellBytes) {
        const bool negative = text[0] == '-';
        const int first = negative ? 1 : 0;
        std::int64_t value = 0;
        int i = first;
        for (; i < length; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (i == length && length - first >= 1 && length - first <= 9) {
            if (negative)
                value = -value;
            BYTE* at = CellArea(record) + place.cellOffset;
            if (wide) {
                *fits = true;
                const auto stored = static_cast<LONG>(static_cast<std::uint32_t>(value));
                std::memcpy(at, &stored, sizeof stored);
            } else {
                *fits = value >= INT16_MIN && value <= INT16_MAX;
                const auto stored = static_cast<SHORT>(static_cast<std::uint16_t>(value));
                std::memcpy(at, &stored, sizeof stored);
            }
            return 1;
        }
    }
    Cell cell;
    if (!text || !CellAtPlace(record, place, cell))
        return NoCellForValue(record, place.column, text, fits);
    return SetCellFromValue(record, place.column, cell, text, length, fits);
}

bool KeepTextsByLength(RecordTable* table) {
    if (!table || table->textsByLength || CountTableRows(table) > 0 || CountDeletedRows(table) > 0 ||
        table->editRecord || HasLiveTableRows(table))
        return false;
    table->textsByLength = TRUE;
    DWORD offset = 0;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        BYTE* element = ColumnAt(table, i);
        ColumnDef def;
        std::memcpy(&def, element, sizeof def);
        def.cellOffset = static_cast<LONG>(offset);
        std::memcpy(element, &def, sizeof def);
        offset += static_cast<DWORD>(CellSize(table, def));
    }
    table->recordSize = offset;
    return true;
}

int SetRecordTexts(TableRecord* record, std::span<const RowText> texts, bool othersEmpty) {
    if (!record || !record->table)
        return 0;
    RecordTable* table = record->table;
    // Every text cell empty first, then the block sized for what comes. Asked for every row of a
    // file: the columns are walked once, reading only the fields that place a cell, and each
    // text cell found there is where its text goes. A row just reset has its text cells empty:
    // only the texts' own cells are looked for.
    const int columns = static_cast<int>(table->columns.count);
    thread_local std::vector<Cell> textCells;  // by column; a type other than text: no text cell
    if (!othersEmpty) {
        textCells.resize(static_cast<std::size_t>(std::max(columns, 0)));
        for (int i = 0; i < columns; ++i) {
            Cell& cell = textCells[static_cast<std::size_t>(i)];
            const BYTE* element = ColumnAt(table, i);
            SHORT type = 0;
            if (element)
                std::memcpy(&type, element + offsetof(ColumnDef, type), sizeof type);
            if (type != CELL_TEXT || !FindCellAt(record, element, cell)) {
                cell.def.type = 0;
                continue;
            }
            if (cell.byLength)
                StoreRef(cell.slot, 0);
            else
                std::memset(cell.slot, 0, static_cast<std::size_t>(std::max<LONG>(cell.def.byteSize, 0)));
        }
    }
    // Each text's cell and the characters it keeps.
    struct Found {
        Cell cell;
        const char* text;
        std::size_t n;
    };
    thread_local std::vector<Found> found;
    found.clear();
    std::size_t room = 0;
    for (const RowText& t : texts) {
        Cell cell;
        if (othersEmpty) {
            if (t.place ? !CellAtPlace(record, *t.place, cell) : !FindCell(record, t.column, cell))
                continue;
        } else if (t.column >= 0 && t.column < columns) {
            cell = textCells[static_cast<std::size_t>(t.column)];
        } else {
            continue;
        }
        if (cell.def.type != CELL_TEXT)
            continue;
        const std::size_t n = CutValue(cell, t.text.data(), t.text.size());
        if (cell.byLength && n > 0)
            room += n + 1;
        found.push_back({cell, t.text.data(), n});
    }
    if (table->textsByLength) {
        auto* block = static_cast<TextBlock*>(record->texts);
        if (block)
            block->used = 0;
        if (room > 0 && (!block || block->room < room)) {
            FreeTextBlock(record);
            block = NewTextBlock(record, room);
            if (!block)
                return 0;
            record->texts = block;
        }
    }
    for (Found& f : found) {
        // An empty cell of a row kept by length takes its text at the end of the block sized for
        // them all; any other goes through PutText.
        if (f.cell.byLength && LoadRef(f.cell.slot) == 0) {
            auto* block = static_cast<TextBlock*>(record->texts);
            if (f.n == 0)
                continue;
            if (block && block->used + f.n + 1 <= block->room &&
                (f.text < BlockChars(block) || f.text >= BlockChars(block) + block->room)) {
                AppendText(block, f.cell.slot, f.text, f.n);
                continue;
            }
        }
        // Where the cell's characters lie now: the block may be new, or an earlier text of the
        // same cell put there.
        if (f.cell.byLength)
            f.cell.bytes = TextAt(record, f.cell.slot);
        if (!PutText(record, f.cell, f.text, f.n))
            return 0;
    }
    return 1;
}

BYTE* RecordCellAt(TableRecord* record, const CellPlace& place) {
    Cell cell;
    return CellAtPlace(record, place, cell) ? cell.bytes : nullptr;
}

const BYTE* RecordCellAt(const TableRecord* record, const CellPlace& place) {
    Cell cell;
    return CellAtPlace(record, place, cell) ? cell.bytes : nullptr;
}

BYTE* RecordCell(TableRecord* record, int column) {
    Cell cell;
    return FindCell(record, column, cell) ? cell.bytes : nullptr;
}

const BYTE* RecordCell(const TableRecord* record, int column) {
    Cell cell;
    return FindCell(record, column, cell) ? cell.bytes : nullptr;
}

bool IsHandleCellType(int type) {
    return type >= CELL_LONGTEXT && type <= CELL_BINARY3;
}

HGLOBAL GetRecordCellHandle(const TableRecord* record, int column) {
    Cell cell;
    if (!FindCell(record, column, cell) || !IsHandleCellType(cell.def.type))
        return nullptr;
    return ReadValue<HGLOBAL>(cell.bytes, cell.def.byteSize);
}

int SetRecordCellHandle(TableRecord* record, int column, HGLOBAL handle) {
    Cell cell;
    if (!FindCell(record, column, cell) || !IsHandleCellType(cell.def.type))
        return 0;
    std::memcpy(cell.bytes, &handle, sizeof handle);
    return 1;
}

}  // namespace tq
