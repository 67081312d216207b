// Writing and reading the tabular text format of model files. The helpers at the top turn one
// cell into its text and back (numbers, long texts wrapped with their continuation marks,
// bitmaps and pictures as hexadecimal blocks); the public functions then walk tables and rows
// and are careful never to leave half a row or a leaked block behind when a file ends early.

#include "foundation/tabular_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/bitmaps.h"
#include "foundation/files/stream_size.h"
#include "foundation/memory_block.h"
#include "foundation/message_boxes.h"
#include "foundation/pictures.h"
#include "foundation/records/record_values.h"
#include "foundation/string_utils.h"
#include "platform/kernel/bulk_pages.h"
#include "platform/kernel/global_copy.h"
#include "platform/kernel/memory.h"

namespace {

constexpr char kBeginTable[] = "/BEGIN_TABLE";
constexpr char kBeginData[] = "/BEGIN_DATA";
constexpr char kEndTable[] = "/END_TABLE";
constexpr int kLineChars = 512;      // lines of column lists and scalar values: 511 characters
constexpr int kLongLineChars = 256;  // long-text lines: 255 characters
constexpr std::size_t kWrapChars = 240;
constexpr int kMaxLineChars = 252;  // what a written line holds before its CR LF
// The part of a file read before what it took is a measure of what its rest will take.
constexpr long kBytesToScaleAnnouncement = 1 << 20;
// What the rest of a file takes is announced short of that measure: a reading whose rest took
// less than the part before it held a page touched ahead and never filled, and the reader
// touching its own last page costs less.
constexpr double kAnnouncedShare = 0.875;

// Set in a stream's note once a table was cut short by the end of the file, or held a line
// that does not end in CR LF: a damaged file.
constexpr int kNoteCutRow = 1;
// Set once the user was told that the file is damaged.
constexpr int kNoteDamageReported = 2;

// The position of the last "/BEGIN_TABLE" line found by NextTableName, on any stream.
long gTablePosition = 0;

bool StartsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimmed(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back()))
        s.remove_suffix(1);
    return s;
}

int WriteMarker(FileStream* stream, const char* marker, const char* name) {
    std::string line = marker;
    if (name && *name) {
        line += ' ';
        line += name;
    }
    return WriteTextLine(line.c_str(), stream, 0, 1);
}

bool IsBinaryType(int type) {
    return type == CELL_BITMAP || type == CELL_PICTURE || type == CELL_BINARY || type == CELL_BINARY2 ||
           type == CELL_BINARY3;
}

bool IsLongTextType(int type) {
    return type == CELL_LONGTEXT || type == CELL_LONGTEXT2 || type == CELL_LONGTEXT3;
}

std::string ColumnKindText(const ColumnDef& def) {
    switch (def.type) {
        case CELL_TEXT:
            return "A" + std::to_string(def.displayWidth);
        case CELL_CHAR:
            return "A1";
        case CELL_FLOAT:
            return "N20,2";
        case CELL_LONGTEXT:
        case CELL_LONGTEXT2:
        case CELL_LONGTEXT3:
            return "TXT";
        case CELL_BITMAP:
            return "BMP";
        case CELL_PICTURE:
            return "PIC";
        case CELL_BINARY:
        case CELL_BINARY2:
        case CELL_BINARY3:
            return "BIN";
        default:
            return "N" + std::to_string(def.displayWidth);
    }
}

bool IsWrapBreak(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '.' || c == '!' || c == '?' || c == ':';
}

// Long texts. Lines end in "\" where the text had CR LF and in "\\" where a line was cut;
// the last line has no mark. What that cannot say is written so that this reader gets
// the text back exactly and other readers of the format get a close copy:
//   - a line of the text ending in "\" or a last line ending in a blank or control
//     character (which readers trim) is cut after it, and an empty line follows;
//   - a lone LF or CR is an empty cut line ("\\") or two, then an empty line break ("\");
//   - line breaks at the end are kept, the last line being empty.
class LongTextWriter {
public:
    explicit LongTextWriter(FileStream* stream) : stream_(stream) {}

    int Write(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                if (!Break(0))
                    return 0;
            } else if (c == '\n') {
                if (!Break(1))
                    return 0;
            } else if (c == '\r') {
                if (!Break(2))
                    return 0;
            } else {
                if (line_.size() == kWrapChars && !Cut())
                    return 0;
                if (IsWrapBreak(c) && i > 0)
                    last_break_ = static_cast<long>(line_.size());
                line_ += c;
            }
        }
        if (!line_.empty() && (line_.back() == '\\' || static_cast<unsigned char>(line_.back()) <= ' ')) {
            return Emit(line_, "\\\\") && Emit("", "");
        }
        return Emit(line_, "");
    }

private:
    int Emit(std::string_view piece, const char* mark) {
        std::string line(piece);
        line += mark;
        return WriteTextLine(line.c_str(), stream_, 1, 1);
    }

    // A full line: cut before its last break character, else after 240 characters.
    int Cut() {
        std::size_t at = last_break_ > 0 ? static_cast<std::size_t>(last_break_) : line_.size();
        if (!Emit(std::string_view(line_).substr(0, at), "\\\\"))
            return 0;
        line_.erase(0, at);
        last_break_ = -1;
        for (std::size_t k = 1; k < line_.size(); ++k) {
            if (IsWrapBreak(line_[k]))
                last_break_ = static_cast<long>(k);
        }
        return 1;
    }

    // kind: 0 CR LF, 1 LF alone, 2 CR alone.
    int Break(int kind) {
        int ok = 1;
        if (kind == 0) {
            if (!line_.empty() && line_.back() == '\\') {
                ok = Emit(line_, "\\\\") && Emit("", "\\");
            } else {
                ok = Emit(line_, "\\");
            }
        } else {
            if (!line_.empty())
                ok = Emit(line_, "\\\\");
            for (int k = 0; ok && k < kind; ++k)
                ok = Emit("", "\\\\");
            ok = ok && Emit("", "\\");
        }
        line_.clear();
        last_break_ = -1;
        return ok;
    }

    FileStream* stream_;
    std::string line_;
    long last_break_ = -1;
};

HGLOBAL CopyToGlobal(const std::string& text) {
    HGLOBAL handle = tq::GlobalAllocCopy(text.data(), text.size(), 1);
    if (!handle)
        ShowOutOfMemoryBox();
    return handle;
}

// Lines longer than the reader takes are cut there and their rest passed over; their marks
// are read at the real end of the line, so the text goes on, or ends, where the writer
// meant. `unfinished` is set when the file ends where a mark promised another line.
HGLOBAL ReadLongText(FileStream* stream, bool* unfinished, tq::LineEnd* faults) {
    // Kept from text to text: their room is allocated once, not for every description.
    thread_local std::string text;
    thread_local std::vector<char> room(kLongLineChars);
    text.clear();
    int empty_cuts = 0;
    bool more = true;
    for (;;) {
        tq::LineEnd end{};
        const long start = GetStreamPosition(stream);
        char* line = room.data();
        int n = tq::ReadWholeLineUnlessAtEnd(stream, line, static_cast<int>(room.size()), 1, &end);
        if (n < 0)
            break;
        // The dictionary's texts have no width: a line longer than the format's is read whole.
        if (end.cut && end.length < INT_MAX - 1 && SetStreamPosition(stream, start)) {
            room.resize(static_cast<std::size_t>(end.length) + 1);
            line = room.data();
            n = tq::ReadWholeLine(stream, line, static_cast<int>(room.size()), 1, &end);
        }
        faults->strayEnd = faults->strayEnd || end.strayEnd;
        faults->nul = faults->nul || end.nul;
        if (end.strayEnd)
            break;
        n -= end.marksKept;
        const bool empty = n == 0 && !end.cut;
        more = end.marks > 0;
        if (end.marks == 2) {
            if (empty) {
                ++empty_cuts;
            } else {
                empty_cuts = 0;
                text.append(line, static_cast<std::size_t>(n));
            }
            continue;
        }
        if (end.marks == 1) {
            if (empty && (empty_cuts == 1 || empty_cuts == 2)) {
                text += empty_cuts == 1 ? '\n' : '\r';
            } else {
                text.append(line, static_cast<std::size_t>(n));
                text += "\r\n";
            }
            empty_cuts = 0;
            continue;
        }
        text.append(line, static_cast<std::size_t>(n));
        break;
    }
    if (more && unfinished && tq::IsStreamAtEnd(stream))
        *unfinished = true;
    if (text.empty())
        return nullptr;
    return CopyToGlobal(text);
}

int WriteLongTextCell(FileStream* stream, HGLOBAL handle) {
    if (!handle)
        return WriteTextLine("", stream, 1, 1);
    const char* p = static_cast<const char*>(GlobalLock(handle));
    if (!p)
        return WriteTextLine("", stream, 1, 1);
    std::string text(p, strnlen(p, GlobalSize(handle)));
    GlobalUnlock(handle);
    return LongTextWriter(stream).Write(text);
}

int WriteBinaryCell(FileStream* stream, HGLOBAL handle) {
    SIZE_T size = handle ? GlobalSize(handle) : 0;
    const void* p = size ? GlobalLock(handle) : nullptr;
    if (!p)
        return WriteTextLine("", stream, 0, 1);
    int ok = WriteHexLines(stream, p, static_cast<DWORD>(size), 1);
    GlobalUnlock(handle);
    return ok;
}

// A bitmap too short to have a header cannot be written as one: the cell is written empty,
// so that the row keeps one value per column.
int WriteBitmapCell(FileStream* stream, HGLOBAL dib) {
    BITMAPFILEHEADER header;
    if (!dib || !FillBmpFileHeader(&header, dib))
        return WriteTextLine("", stream, 0, 1);
    return WriteBitmapHex(stream, dib);
}

// A picture without metafile bits is written as no picture: its header line would announce
// bits, and the line after it belongs to the next value.
int WritePictureCell(FileStream* stream, HGLOBAL picture) {
    auto* p = picture ? static_cast<PictureRecord*>(GlobalLock(picture)) : nullptr;
    if (!p)
        return WriteTextLine("", stream, 0, 1);
    const bool hasBits = p->metafile && GetMetaFileBitsEx(p->metafile, 0, nullptr) > 0;
    GlobalUnlock(picture);
    return hasBits ? WritePictureHex(stream, picture) : WriteTextLine("", stream, 0, 1);
}

void FreeCellBlock(int type, HGLOBAL handle) {
    if (!handle)
        return;
    if (type == CELL_PICTURE) {
        DeletePicture(handle);
    } else {
        FreeGlobalHandle(handle);
    }
}

// The whole text of a number or character cell as the writer puts it on its line, never cut
// to the column's width (a value that does not fit is refused instead).
std::string ScalarText(const TableRecord* record, int column, const ColumnDef& def) {
    char buf[64];
    switch (def.type) {
        case CELL_FLOAT: {
            float value = 0;
            GetRecordCellRaw(record, column, &value, sizeof value);
            auto r = std::to_chars(buf, buf + sizeof buf - 1, static_cast<double>(value),
                                   std::chars_format::fixed, 6);
            return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
        }
        case CELL_SHORT: {
            SHORT value = 0;
            GetRecordCellRaw(record, column, &value, sizeof value);
            return std::to_string(value);
        }
        case CELL_INT:
        case CELL_LONG:
        case CELL_ROWNUMBER: {
            LONG value = 0;
            GetRecordCellRaw(record, column, &value, sizeof value);
            return std::to_string(value);
        }
        default:
            FormatRecordCell(record, column, buf, tq::kCellNumberChars);
            if (def.type != CELL_CHAR && buf[0] == '\0')
                return "0";
            return buf;
    }
}

// The width a number column declares in the file ("N8" holds 8 characters, "N20,2" 20).
long DeclaredNumberWidth(const ColumnDef& def) {
    return def.type == CELL_FLOAT ? 20 : def.displayWidth;
}

bool LongTextBegins(HGLOBAL text, const char* marker) {
    const char* p = text ? static_cast<const char*>(GlobalLock(text)) : nullptr;
    if (!p)
        return false;
    const bool begins = std::string_view(p, strnlen(p, GlobalSize(text))).starts_with(marker);
    GlobalUnlock(text);
    return begins;
}

// The characters of ScalarText; integers are measured without being formatted, since every
// row written asks it of every column.
long TextWidth(const TableRecord* record, int column, const ColumnDef& def) {
    LONG value = 0;
    if (def.type == CELL_SHORT) {
        SHORT s = 0;
        GetRecordCellRaw(record, column, &s, sizeof s);
        value = s;
    } else if (def.type == CELL_INT || def.type == CELL_LONG || def.type == CELL_ROWNUMBER) {
        GetRecordCellRaw(record, column, &value, sizeof value);
    } else {
        return static_cast<long>(ScalarText(record, column, def).size());
    }
    long width = value < 0 ? 2 : 1;
    for (long long rest = value < 0 ? -static_cast<long long>(value) : value; rest >= 10; rest /= 10)
        ++width;
    return width;
}

// The column an added file column becomes, from its kind.
ColumnDef ColumnFromKind(const std::string& name, const std::string& kind) {
    ColumnDef def{};
    std::strncpy(def.name, name.c_str(), 30);
    if (!kind.empty() && kind[0] == 'A') {
        long width = 0;
        for (std::size_t k = 1;
             k < kind.size() && kind[k] >= '0' && kind[k] <= '9' && width <= tq::kMaxFileTextWidth; ++k)
            width = width * 10 + (kind[k] - '0');
        def.type = CELL_TEXT;
        def.displayWidth = std::min<long>(width, tq::kMaxFileTextWidth);
    } else if (!kind.empty() && kind[0] == 'N') {
        def.type = CELL_LONG;
        def.displayWidth = 12;
    } else if (kind == "TXT") {
        def.type = CELL_LONGTEXT;
    } else if (kind == "PIC") {
        def.type = CELL_PICTURE;
    } else if (kind == "BMP") {
        def.type = CELL_BITMAP;
    } else if (kind == "BIN") {
        def.type = CELL_BINARY;
    } else {
        // Unknown kinds are kept as one-line text values.
        def.type = CELL_TEXT;
        def.displayWidth = tq::kMaxFileTextWidth;
    }
    return def;
}

// Blocks read into a row that is then given up are freed at once.
void DropBlocks(TableRecord* record, const std::vector<int>& columns) {
    for (int column : columns) {
        FreeCellBlock(GetTableColumn(record->table, column)->type, tq::GetRecordCellHandle(record, column));
        tq::SetRecordCellHandle(record, column, nullptr);
    }
}

// One line of at most kLineChars - 1 characters; the rest of a longer line, which another
// tool may have written, is passed over so that it is not taken for the next line.
int ReadLine(FileStream* stream, char* line, int fromOem) {
    return tq::ReadWholeLine(stream, line, kLineChars, fromOem, nullptr);
}

// Markers count only as the format writes them: upper case, at the start of the line.
bool IsMarker(const char* line, const char* marker) {
    // Asked of nearly every line read: most lines are values and fail at the first character.
    return line && line[0] == marker[0] && StartsWith(line, marker);
}

// The name a marker line carries, trimmed and in upper case.
std::string MarkerName(const char* line, const char* marker) {
    std::string name(Trim(std::string_view(line).substr(std::strlen(marker))));
    UpperCaseFolded(name.data());
    return name;
}

// The kind a column line gives after the column's name, trimmed and in upper case.
std::string ColumnKind(std::string_view line) {
    const std::size_t blank = line.find(' ');
    std::string kind(blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank + 1)));
    UpperCaseFolded(kind.data());
    return kind.c_str();
}

// Whether an end line ends the table being read: it names that table, or no table.
bool EndsTable(const char* tableName, const char* line) {
    const std::string name = MarkerName(line, kEndTable);
    if (name.empty() || !tableName)
        return true;
    std::string own(Trim(tableName));
    if (own.empty())
        return true;
    UpperCaseFolded(own.data());
    return name == own.c_str();
}

// Marks the stream as a damaged file (IsTableFileCut); returns 0 for the reader's result.
// The first reason given is the one the user is told.
int NoteDamaged(FileStream* stream, tq::FileDamage why = tq::FileDamage::kUnsaid) {
    if (tq::StreamNote* note = tq::GetStreamNote(stream)) {
        note->flags |= kNoteCutRow;
        if (note->damage == 0 && why != tq::FileDamage::kUnsaid) {
            note->damage = static_cast<int>(why);
            note->damageTable = note->table;
            note->damageRow = note->rows + 1;
        }
    }
    return 0;
}

// Whether the lines after a table's end marker are what follows a table: nothing, or an
// empty line and the next table. Where they are not, the row the marker stands in goes on.
// The stream is left where it was.
bool RowCannotGoOn(FileStream* stream) {
    const long back = GetStreamPosition(stream);
    char line[kLineChars];
    bool ends = tq::IsStreamAtEnd(stream) != 0;
    if (!ends) {
        const int n = ReadLine(stream, line, 0);
        if (n == 0) {
            ends = tq::IsStreamAtEnd(stream) || (ReadLine(stream, line, 0), IsMarker(line, kBeginTable));
        } else {
            ends = IsMarker(line, kBeginTable);
        }
    }
    SetStreamPosition(stream, back);
    return ends;
}

// How an "/END_TABLE" line read where a value lies is taken. Where a row begins it ends the
// table when it names that table or none; in the middle of a row it is a value, unless it
// names the table (or none) and the row cannot go on: then the row was cut short.
enum class EndLine { kValue, kEndsTable, kEndsInRow };
EndLine TakeEndLine(FileStream* stream, const char* tableName, const char* line, bool rowStart) {
    if (!IsMarker(line, kEndTable))
        return EndLine::kValue;
    const bool own = EndsTable(tableName, line);
    if (rowStart && own)
        return EndLine::kEndsTable;
    if (rowStart || own)
        return RowCannotGoOn(stream) ? EndLine::kEndsInRow : EndLine::kValue;
    return EndLine::kValue;
}

// How a row's value lies in the file, as the row reader takes it: on one line, or on lines that
// go on while they end in "" (long texts, bitmaps, pictures, binary blocks). A table's row
// layout is one of these per file column.
constexpr char kOneLine = '1';
constexpr char kLines = 'L';

char ValueShape(int type) {
    return IsLongTextType(type) || IsBinaryType(type) ? kLines : kOneLine;
}

// Passes over one value of a row the way the row reader reads it, so that no line of a long
// text is ever taken for a marker; false when the value's place holds the table's end, which
// the reader sees on a one-line value and where a row begins.
// `strayEnd` is set when one of its lines ends otherwise than in CR LF.
// With `tableName` an end line is taken as the row reader takes it (TakeEndLine); without
// it any end line on a one-line value ends the table.
bool PassOverValue(FileStream* stream, char shape, bool rowStart, std::string* endName = nullptr,
                   bool* strayEnd = nullptr, const char* tableName = nullptr) {
    char line[kLineChars];
    tq::LineEnd end{};
    tq::ReadWholeLine(stream, line, kLineChars, 0, &end);
    bool stray = end.strayEnd;
    if ((shape == kOneLine || rowStart) && IsMarker(line, kEndTable) &&
        (!tableName || TakeEndLine(stream, tableName, line, rowStart) != EndLine::kValue)) {
        if (endName)
            *endName = MarkerName(line, kEndTable);
        if (strayEnd)
            *strayEnd = stray;
        return false;
    }
    while (shape == kLines && end.marks > 0 && !tq::IsStreamAtEnd(stream)) {
        tq::ReadWholeLine(stream, line, kLineChars, 0, &end);
        stray = stray || end.strayEnd;
    }
    if (strayEnd)
        *strayEnd = stray;
    return true;
}

// Where a scan for the next table stands, noted with the stream between calls.
enum ScanState : int { kScanUnknown = 0, kScanOutside, kScanColumns, kScanData };

void NoteScan(FileStream* stream, int state) {
    if (tq::StreamNote* note = tq::GetStreamNote(stream)) {
        note->position = GetStreamPosition(stream);
        note->state = state;
    }
}

ScanState ScanStateHere(FileStream* stream) {
    const long here = GetStreamPosition(stream);
    const tq::StreamNote* note = tq::GetStreamNote(stream);
    if (note && note->position == here)
        return static_cast<ScanState>(note->state);
    return here == 0 ? kScanOutside : kScanUnknown;
}

// The last run of "/BEGIN_TABLE" lines found to be table starts: candidates between `from`
// and `to` on that stream share the verdict, so a run of them is looked through once. A
// stale entry (another stream at the same address) can only accept a line, as a reader
// without this check would.
struct AcceptedRun {
    FileStream* stream = nullptr;
    long from = 0, to = 0;
};
AcceptedRun gAcceptedRun;

// Only asked where the scan does not know whether it stands inside a table's data. A
// "/BEGIN_TABLE" line inside the data of a table is a text value, not a table: after it the
// data goes on to "/END_TABLE" before any "/BEGIN_DATA" (further "/BEGIN_TABLE" lines are
// values too). A table start is followed by its columns, "/BEGIN_DATA" and its rows up to
// "/END_TABLE", those markers naming the same table (or none), or by the end of the file.
// `candidate` is the line's position, the stream stands after it; it is put back there for a
// table start, and left after the "/END_TABLE" line otherwise, so the lines in between are
// not looked at again.
bool IsTableStart(FileStream* stream, long candidate, const std::string& name) {
    if (gAcceptedRun.stream == stream && candidate > gAcceptedRun.from && candidate < gAcceptedRun.to)
        return true;
    const long back = GetStreamPosition(stream);
    char line[kLineChars];
    long to = back;
    bool inData = false;
    // The candidate's rows are followed value by value, as its columns lay them out, so that a
    // line of a long text reading "/END_TABLE" is not taken for its end.
    std::string layout;
    std::size_t value = 0;
    while (!tq::IsStreamAtEnd(stream)) {
        if (inData && !layout.empty()) {
            std::string end;
            if (PassOverValue(stream, layout[value], value == 0, &end)) {
                value = (value + 1) % layout.size();
                continue;
            }
            if (!end.empty() && end != name)
                return false;
            break;
        }
        if (!inData)
            to = GetStreamPosition(stream);
        const int length = ReadLine(stream, line, 0);
        if (IsMarker(line, kEndTable)) {
            const std::string end = MarkerName(line, kEndTable);
            if (!inData || (!end.empty() && end != name))
                return false;
            break;
        }
        if (!inData && IsMarker(line, kBeginData)) {
            const std::string data = MarkerName(line, kBeginData);
            if (!data.empty() && data != name) {
                // Not this table's data: the candidate is a value; pass over to the end.
                layout.clear();
                continue;
            }
            inData = true;
            if (layout.size() > static_cast<std::size_t>(tq::kMaxFileColumns))
                layout.clear();
        }
        if (!inData && length > 0 && !IsMarker(line, kBeginTable))
            layout += ValueShape(ColumnFromKind("", ColumnKind(std::string_view(line, length))).type);
        if (!inData)
            to = GetStreamPosition(stream);
    }
    gAcceptedRun = AcceptedRun{stream, candidate, to};
    SetStreamPosition(stream, back);
    return true;
}

// The cell type a scalar value is stored as: codes of no cell of their own hold a long.
int StoredType(int type) {
    switch (type) {
        case CELL_TEXT:
        case CELL_SHORT:
        case CELL_INT:
        case CELL_LONG:
        case CELL_FLOAT:
        case CELL_CHAR:
        case CELL_BOOL:
        case CELL_ROWNUMBER:
            return type;
        default:
            return CELL_LONG;
    }
}

// Where the columns whose one-line text was cut to its cell are kept for the row last read.
struct RowCuts {
    const TableRecord* record = nullptr;
    std::vector<int> columns;
    // The numbers that did not fit their cells, by column, as the file writes them.
    std::vector<std::pair<int, std::string>> refused;
};
RowCuts& TheRowCuts() {
    thread_local RowCuts cuts;
    return cuts;
}

// Whether a line read for a one-line value is a line of a long value (a long text, or a
// block's hexadecimal lines) that ends in its continuation mark: the row's lines are then out
// of step with its columns, a line lost or added before it. The writers end no number with a
// backslash, nor a text whose line the reader could take for a long value's: one that the
// next column's long value follows, or one wider than its column. Such a text is written with
// a blank after it, which readers trim, so that its backslash is never the line's last
// character.
bool IsLongValueLine(int type, const tq::LineEnd& end, long length, long width, int nextType) {
    if (end.marks == 0)
        return false;
    if (type != CELL_TEXT && type != CELL_CHAR)
        return true;
    if (!end.markLast)
        return false;
    return ValueShape(nextType) == kLines || (width > 0 && length > width);
}

}  // namespace

// --- writing -------------------------------------------------------------------------

namespace {

// A one-line value's line never ends in a backslash: the reader would take it for a long
// value's line (IsLongValueLine). The blank after it is trimmed by every reader.
std::string EndedOffMark(std::string text) {
    if (!text.empty() && text.back() == '\\')
        text += ' ';
    return text;
}

}  // namespace

int WriteBeginTable(FileStream* stream, const char* name) {
    return WriteMarker(stream, kBeginTable, name);
}
int WriteBeginData(FileStream* stream, const char* name) {
    return WriteMarker(stream, kBeginData, name);
}

int WriteEndTable(FileStream* stream, const char* name) {
    return WriteMarker(stream, kEndTable, name) && WriteTextLine("", stream, 0, 1);
}

int WriteTableColumns(FileStream* stream, const RecordTable* table) {
    if (!stream || !table)
        return 0;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        ColumnDef def;
        std::memcpy(&def, GetTableColumn(table, i), sizeof def);
        std::string line = def.name;
        line.append(line.size() < 8 ? 8 - line.size() : 1, ' ');
        line += ColumnKindText(def);
        if (!WriteTextLine(line.c_str(), stream, 0, 1))
            return 0;
    }
    return 1;
}

int WriteTableRow(FileStream* stream, const TableRecord* record) {
    if (!stream || !record || !record->table)
        return 0;
    if (tq::FindUnwritableTableValue(record) >= 0)
        return 0;
    const RecordTable* table = record->table;
    for (int i = 0; i < CountTableColumns(table); ++i) {
        ColumnDef def;
        std::memcpy(&def, GetTableColumn(table, i), sizeof def);
        int ok;
        if (IsLongTextType(def.type)) {
            ok = WriteLongTextCell(stream, tq::GetRecordCellHandle(record, i));
        } else if (def.type == CELL_BITMAP) {
            ok = WriteBitmapCell(stream, tq::GetRecordCellHandle(record, i));
        } else if (def.type == CELL_PICTURE) {
            ok = WritePictureCell(stream, tq::GetRecordCellHandle(record, i));
        } else if (IsBinaryType(def.type)) {
            ok = WriteBinaryCell(stream, tq::GetRecordCellHandle(record, i));
        } else if (def.type == CELL_TEXT) {
            // A line holds no more than this anyway.
            char text[kMaxLineChars + 2];
            FormatRecordCell(record, i, text, kMaxLineChars);
            for (char* c = text; *c; ++c) {
                if (*c == '\r' || *c == '\n')
                    *c = ' ';
            }
            ok = WriteTextLine(EndedOffMark(text).c_str(), stream, 1, 1);
        } else {
            ok = WriteTextLine(EndedOffMark(ScalarText(record, i, def)).c_str(), stream, 1, 1);
        }
        if (!ok)
            return 0;
    }
    return 1;
}

int WriteHeaderTable(FileStream* stream, const char* name, const char* version, const char* user) {
    if (!stream || !name || !version || !user)
        return 0;
    return WriteBeginTable(stream, "QELHEAD") && WriteTextLine("NAME A30", stream, 0, 1) &&
           WriteTextLine("VERS A8", stream, 0, 1) && WriteTextLine("USER A30", stream, 0, 1) &&
           WriteBeginData(stream, "QELHEAD") && WriteTextLine(name, stream, 0, 1) &&
           WriteTextLine(version, stream, 0, 1) && WriteTextLine(user, stream, 0, 1) &&
           WriteEndTable(stream, "QELHEAD");
}

// --- reading -------------------------------------------------------------------------

int NextTableName(FileStream* stream, char* name) {
    if (!stream || !name)
        return 0;
    name[0] = '\0';
    char line[kLineChars];
    ScanState state = ScanStateHere(stream);
    // The row layout of the table whose data is passed over, where the scan knows it: from the
    // reader that stopped between its rows, or from the column list just passed. Its rows are
    // then followed value by value; without it any end marker ends the table.
    const tq::StreamNote* note = tq::GetStreamNote(stream);
    std::string layout = state == kScanData && note ? note->shape : std::string();
    std::string columns;
    std::size_t value = 0;
    // A table passed over is checked as its reader would check it: its lines end in CR LF and
    // its values end on a whole row. Any line the file cuts short is damage, wherever it lies.
    while (!tq::IsStreamAtEnd(stream)) {
        if (state == kScanData && !layout.empty()) {
            bool stray = false;
            const bool more = PassOverValue(stream, layout[value], value == 0, nullptr, &stray,
                                            note ? note->table.c_str() : "");
            if (stray || (!more && value != 0))
                NoteDamaged(stream, stray ? tq::FileDamage::kUnsaid : tq::FileDamage::kEndInRow);
            if (more && value + 1 == layout.size() && note)
                tq::GetStreamNote(stream)->rows++;
            if (more) {
                value = (value + 1) % layout.size();
            } else {
                state = kScanOutside;
                layout.clear();
            }
            continue;
        }
        const long position = GetStreamPosition(stream);
        tq::LineEnd end{};
        const int length = tq::ReadWholeLine(stream, line, kLineChars, 0, &end);
        if (end.unended || (end.strayEnd && (state == kScanColumns || state == kScanData)))
            NoteDamaged(stream);
        // From a place the scan cannot place, an end or data marker may be a line of a long text:
        // only a table start that proves itself ends the doubt.
        if (IsMarker(line, kEndTable)) {
            if (state != kScanUnknown)
                state = kScanOutside;
            continue;
        }
        if (IsMarker(line, kBeginData)) {
            // Outside any table the line is out of place and changes nothing.
            if (state == kScanColumns && columns.size() <= static_cast<std::size_t>(tq::kMaxFileColumns)) {
                layout = columns;
                value = 0;
            }
            if (state == kScanColumns || state == kScanData)
                state = kScanData;
            continue;
        }
        if (state == kScanColumns && length > 0 && !IsMarker(line, kBeginTable)) {
            columns += ValueShape(ColumnFromKind("", ColumnKind(std::string_view(line, length))).type);
            continue;
        }
        if (!IsMarker(line, kBeginTable) || state == kScanData)
            continue;
        const std::string found = MarkerName(line, kBeginTable);
        if (state == kScanUnknown && !IsTableStart(stream, position, found))
            continue;
        gTablePosition = position;
        NoteScan(stream, kScanColumns);
        if (tq::StreamNote* own = tq::GetStreamNote(stream)) {
            own->table = found;
            own->rows = 0;
            if (std::find(own->tables.begin(), own->tables.end(), found) == own->tables.end())
                own->tables.push_back(found);
        }
        const std::size_t n = std::min<std::size_t>(found.size(), TABLE_NAME_CHARS);
        std::memcpy(name, found.data(), n);
        name[n] = '\0';
        return 1;
    }
    // The file ends inside a table: its end, and perhaps more, was cut away.
    if (state == kScanColumns || state == kScanData)
        NoteDamaged(stream);
    return 0;
}

int RewindToTable(FileStream* stream) {
    if (!SetStreamPosition(stream, gTablePosition))
        return 0;
    NoteScan(stream, kScanOutside);
    return 1;
}

int SkipToTable(FileStream* stream, const char* name) {
    if (!stream || !name)
        return 0;
    std::vector<char> wanted(name, name + std::strlen(name) + 1);
    UpperCaseFolded(wanted.data());
    std::string_view want = Trim(wanted.data());
    if (want.size() > TABLE_NAME_CHARS)
        want = want.substr(0, TABLE_NAME_CHARS);
    char found[TABLE_NAME_CHARS + 1];
    while (NextTableName(stream, found)) {
        if (want == found)
            return 1;
    }
    return 0;
}

int ReadTableColumns(FileStream* stream, const char* tableName, RecordTable* table) {
    if (!stream || !table)
        return 0;
    if (tq::StreamNote* note = tq::GetStreamNote(stream)) {
        if (tableName && *tableName)
            note->table = tableName;
        note->rows = 0;
    }
    // Its rows keep their texts at their length: most values are far shorter than their columns.
    tq::KeepTextsByLength(table);
    const int existing = CountTableColumns(table);
    for (int i = 0; i < existing; ++i)
        GetTableColumn(table, i)->controlId = 0;
    table->fileColumnCount = 0;
    table->layoutColumnCount = static_cast<DWORD>(existing);

    struct FileColumn {
        std::string name;
        std::string kind;
    };
    std::vector<FileColumn> lines;
    char line[kLineChars];
    for (;;) {
        tq::LineEnd end{};
        // The file ends, or a line ends otherwise than the format's lines do, before the
        // table's data: a damaged file.
        if (tq::IsStreamAtEnd(stream))
            return NoteDamaged(stream);
        int n = tq::ReadWholeLine(stream, line, kLineChars, 0, &end);
        if (end.strayEnd)
            return NoteDamaged(stream);
        // A column line longer than the reader takes would lose its kind, and with it how
        // its values are read: the layout is damaged.
        if (end.cut)
            return NoteDamaged(stream, tq::FileDamage::kColumnLineTooLong);
        if (n == 0)
            continue;
        if (StartsWith(line, kBeginData))
            break;
        // A table that ends or another that begins here leaves this one without data.
        if (StartsWith(line, kEndTable) || StartsWith(line, kBeginTable))
            return 0;
        if (static_cast<int>(lines.size()) >= tq::kMaxFileColumns)
            return 0;
        std::string_view text(line, static_cast<std::size_t>(n));
        FileColumn c;
        c.name = std::string(text.substr(0, text.find(' ')));
        c.kind = ColumnKind(text);
        lines.push_back(std::move(c));
    }

    // Each file position gets the first table column of its name; a name listed twice
    // keeps its later position, and the earlier one gets a column of its own.
    const int count = static_cast<int>(lines.size());
    std::vector<int> holder(static_cast<std::size_t>(count) + 1, -1);
    for (int p = 1; p <= count; ++p) {
        const std::string& name = lines[static_cast<std::size_t>(p - 1)].name;
        int found = -1;
        for (int i = 0; i < CountTableColumns(table) && found < 0; ++i) {
            if (name == GetTableColumn(table, i)->name)
                found = i;
        }
        if (found >= 0) {
            ColumnDef* def = GetTableColumn(table, found);
            if (def->controlId > 0)
                holder[static_cast<std::size_t>(def->controlId)] = -1;
            def->controlId = p;
            holder[static_cast<std::size_t>(p)] = found;
            continue;
        }
        ColumnDef def = ColumnFromKind(name, lines[static_cast<std::size_t>(p - 1)].kind);
        def.controlId = p;
        if (!AddTableColumn(table, &def))
            return 0;
        holder[static_cast<std::size_t>(p)] = CountTableColumns(table) - 1;
    }
    for (int p = 1; p <= count; ++p) {
        if (holder[static_cast<std::size_t>(p)] >= 0)
            continue;
        ColumnDef def = ColumnFromKind("", lines[static_cast<std::size_t>(p - 1)].kind);
        def.controlId = p;
        if (!AddTableColumn(table, &def))
            return 0;
    }
    table->fileColumnCount = static_cast<DWORD>(count);
    // The layout the rows are read with, for a scan that passes over the rest of them.
    if (tq::StreamNote* note = tq::GetStreamNote(stream)) {
        static std::atomic<std::uint64_t> sections{0};
        note->section = ++sections;
        note->shape.clear();
        for (int p = 1; p <= count; ++p) {
            int type = CELL_TEXT;
            for (int i = 0; i < CountTableColumns(table); ++i) {
                if (GetTableColumn(table, i)->controlId == p) {
                    type = GetTableColumn(table, i)->type;
                    break;
                }
            }
            note->shape += ValueShape(type);
        }
    }
    NoteScan(stream, kScanData);
    // Its rows, and those of the tables after it, are read into memory now, whose pages can be
    // made ready ahead of the reading: what the rest of the file takes, as the part read so far
    // took (rows of short values take more than their bytes, long texts less). An announcement
    // short of it left the reading's end to touch its own pages; one beyond it holds pages
    // never filled.
    const long size = tq::GetStreamFileSize(stream);
    const long at = GetStreamPosition(stream);
    if (at >= 0 && size > at) {
        auto left = static_cast<double>(size - at);
        if (tq::StreamNote* note = tq::GetStreamNote(stream)) {
            const std::size_t inUse = tq::kernel::BulkBytesInUse();
            if (note->announcedAt < 0 || inUse < note->bulkBytesAtAnnouncement) {
                note->announcedAt = at;
                note->bulkBytesAtAnnouncement = inUse;
            } else if (at - note->announcedAt >= kBytesToScaleAnnouncement) {
                left *= kAnnouncedShare * static_cast<double>(inUse - note->bulkBytesAtAnnouncement) /
                        static_cast<double>(at - note->announcedAt);
            }
        }
        tq::kernel::ExpectBulkBytes(static_cast<std::size_t>(left));
    }
    return count;
}

int ReadTableRow(FileStream* stream, const char* tableName, TableRecord* record) {
    return tq::ReadTableRowChecked(stream, tableName, record) == tq::RowRead::kRow ? 1 : 0;
}

namespace tq {

RowRead ReadTableRowChecked(FileStream* stream, const char* tableName, TableRecord* record) {
    if (!stream || !record || !record->table)
        return RowRead::kEndOfTable;
    RecordTable* table = record->table;
    ResetRecordCells(record);
    const int count = static_cast<int>(table->fileColumnCount);
    // Which column each file position fills, its type and where its cells lie: made once for
    // the rows of a file table, where its columns were read, and again whenever the table's
    // columns are not those it was made from.
    struct Layout {
        std::uint64_t section = 0;
        const RecordTable* table = nullptr;
        const BYTE* storage = nullptr;
        LONG columns = 0;
        DWORD recordSize = 0;
        int count = 0;
        BOOL textsByLength = FALSE;
        std::vector<int> column;
        std::vector<int> types;
        std::vector<CellPlace> places;
    };
    thread_local Layout layout;
    thread_local std::vector<int> blocks;
    blocks.clear();
    const StreamNote* streamNote = GetStreamNote(stream);
    const std::uint64_t section = streamNote ? streamNote->section : 0;
    if (section == 0 || layout.section != section || layout.table != table ||
        layout.storage != table->columns.storage || layout.columns != table->columns.count ||
        layout.recordSize != table->recordSize || layout.count != count ||
        layout.textsByLength != table->textsByLength) {
        layout.section = section;
        layout.table = table;
        layout.storage = table->columns.storage;
        layout.columns = table->columns.count;
        layout.recordSize = table->recordSize;
        layout.count = count;
        layout.textsByLength = table->textsByLength;
        layout.column.assign(static_cast<std::size_t>(count) + 1, -1);
        layout.types.assign(static_cast<std::size_t>(count) + 1, CELL_TEXT);
        layout.places.assign(static_cast<std::size_t>(count) + 1, CellPlace{});
        const int columns = CountTableColumns(table);
        for (int i = 0; i < columns; ++i) {
            const ColumnDef* def = GetTableColumn(table, i);
            const LONG p = def->controlId;
            if (p >= 1 && p <= count && layout.column[static_cast<std::size_t>(p)] < 0) {
                layout.column[static_cast<std::size_t>(p)] = i;
                layout.types[static_cast<std::size_t>(p)] = def->type;
                FindCellPlace(table, i, layout.places[static_cast<std::size_t>(p)]);
            }
        }
    }
    const std::vector<int>& column = layout.column;
    const std::vector<int>& types = layout.types;
    const std::vector<CellPlace>& places = layout.places;
    // The file ended before this row's last value: the row is given up, and the stream
    // keeps the mark for the caller that reports a damaged file.
    auto cut = [&](FileDamage why = FileDamage::kUnsaid) {
        DropBlocks(record, blocks);
        NoteDamaged(stream, why);
        return RowRead::kCutRow;
    };
    RowCuts& cuts = TheRowCuts();
    cuts.record = record;
    cuts.columns.clear();
    cuts.refused.clear();
    // The row's texts, gathered as they are read and put in at once whatever ends the row: a
    // row kept in memory then takes one block of their size. Each is read where it is gathered,
    // one after another; the room only grows.
    thread_local std::vector<char> textChars;
    thread_local std::vector<std::pair<int, std::size_t>> textEnds;  // position, end in textChars
    textEnds.clear();
    struct PutTexts {
        TableRecord* record;
        const Layout& layout;
        ~PutTexts() {
            thread_local std::vector<RowText> texts;
            texts.clear();
            std::size_t from = 0;
            for (const auto& [p, end] : textEnds) {
                const auto at = static_cast<std::size_t>(p);
                texts.push_back({layout.column[at], std::string_view(textChars.data() + from, end - from),
                                 &layout.places[at]});
                from = end;
            }
            // The row was reset, and its text cells are set only here.
            SetRecordTexts(record, texts, true);
        }
    } putTexts{record, layout};
    // A value that cannot be kept as the file has it refuses the row, not the file.
    auto refuse = [&] { record->flags |= kRecordValueRefused; };
    char lineRoom[kLineChars];
    char* line = lineRoom;  // the value's line: here, or where a text is gathered
    // A line read for a value may be an end line: the table's end, or lines lost part way
    // through a row. kRow where it is a value.
    auto atEndLine = [&](bool rowStart) {
        // Nearly every value fails the marker's first character: no call for those.
        if (line[0] != kEndTable[0])
            return RowRead::kRow;
        switch (TakeEndLine(stream, tableName, line, rowStart)) {
            case EndLine::kEndsTable:
                DropBlocks(record, blocks);
                NoteScan(stream, kScanOutside);
                return RowRead::kEndOfTable;
            case EndLine::kEndsInRow:
                return cut(FileDamage::kEndInRow);
            case EndLine::kValue:
                break;
        }
        return RowRead::kRow;
    };
    // The file ends before the row's value p.
    auto endsBefore = [&](int p) {
        if (p > 1)
            return cut();
        // Between rows: the table lost its end, and perhaps rows after it.
        NoteDamaged(stream);
        return RowRead::kEndOfFile;
    };
    for (int p = 1; p <= count; ++p) {
        const int i = column[static_cast<std::size_t>(p)];
        const int type = types[static_cast<std::size_t>(p)];
        if (IsLongTextType(type) || IsBinaryType(type)) {
            // An empty long text is no text, and no end line either: nothing more to read.
            if (IsLongTextType(type) && TakeEmptyLine(stream))
                continue;
            if (IsStreamAtEnd(stream))
                return endsBefore(p);
            // Where a row begins, the table may end, whatever the first column holds.
            if (p == 1) {
                long position = GetStreamPosition(stream);
                LineEnd end{};
                line = lineRoom;
                ReadWholeLine(stream, line, kLineChars, 0, &end);
                if (end.strayEnd)
                    return cut();
                if (const RowRead ended = atEndLine(true); ended != RowRead::kRow)
                    return ended;
                SetStreamPosition(stream, position);
            }
            bool unfinished = false;
            LineEnd faults{};
            HGLOBAL h = IsLongTextType(type)   ? ReadLongText(stream, &unfinished, &faults)
                        : type == CELL_BITMAP  ? ReadBitmapHex(stream)
                        : type == CELL_PICTURE ? ReadPictureHex(stream)
                                               : ReadHexBlock(stream);
            if (h && !SetRecordCellHandle(record, i, h)) {
                FreeCellBlock(type, h);
            } else if (h) {
                blocks.push_back(i);
            }
            if (unfinished || faults.strayEnd)
                return cut();
            if (faults.nul && i >= 0)
                refuse();
            continue;
        }
        LineEnd end{};
        std::size_t textAt = 0;
        line = lineRoom;
        if (type == CELL_TEXT) {
            textAt = textEnds.empty() ? 0 : textEnds.back().second;
            if (textChars.size() < textAt + kLineChars)
                textChars.resize(std::max(textChars.size() * 2, textAt + kLineChars));
            line = textChars.data() + textAt;
        }
        const int length = ReadWholeLineUnlessAtEnd(stream, line, kLineChars, 1, &end);
        if (length < 0)
            return endsBefore(p);
        if (end.strayEnd)
            return cut();
        // The values end part way through a row, or in another table's end: lines were lost
        // or added, and every value after them would be read in another's place.
        if (const RowRead ended = atEndLine(p == 1); ended != RowRead::kRow)
            return ended;
        const LONG width = i >= 0 && type == CELL_TEXT ? places[static_cast<std::size_t>(p)].byteSize : 0;
        // Only a line ending in a mark can be a long value's (the next column is looked up then).
        if (end.marks > 0 && IsLongValueLine(type, end, end.cut ? end.length : length, width,
                                             types[static_cast<std::size_t>(p == count ? 1 : p + 1)]))
            return cut(FileDamage::kOutOfStep);
        if (i < 0)
            continue;
        // A column the layout lacks is kept as read: no reader takes its value.
        const bool own = static_cast<DWORD>(i) < table->layoutColumnCount;
        if (own && width > 0 && (end.cut || length > width))
            cuts.columns.push_back(i);
        bool fits = true;
        switch (type) {
            case CELL_TEXT:
                textEnds.emplace_back(p, textAt + static_cast<std::size_t>(std::max(length, 0)));
                break;
            case CELL_SHORT:
            case CELL_INT:
            case CELL_LONG:
            case CELL_FLOAT:
            case CELL_BOOL:
            case CELL_ROWNUMBER:
                SetRecordCellFromValueAt(record, places[static_cast<std::size_t>(p)], line, length, &fits);
                break;
            case CELL_CHAR:
                fits = NumberTextFits(StoredType(type), line);
                // The writer's blank comes back trimmed away: it is still a blank.
                SetRecordCellChar(record, i, line[0] ? line[0] : ' ');
                break;
            default: {
                fits = NumberTextFits(StoredType(type), line);
                SetRecordCellLong(record, i, static_cast<LONG>(std::strtol(line, nullptr, 10)));
                break;
            }
        }
        if (own && !fits)
            cuts.refused.emplace_back(i, std::string(line, static_cast<std::size_t>(std::max(length, 0))));
        if (end.nul || (own && !fits))
            refuse();
    }
    NoteScan(stream, kScanData);
    if (StreamNote* note = GetStreamNote(stream))
        note->rows++;
    return RowRead::kRow;
}

const std::vector<int>& TableRowCutColumns(const TableRecord* record) {
    static const std::vector<int> none;
    const RowCuts& cuts = TheRowCuts();
    return cuts.record == record && record ? cuts.columns : none;
}

const std::string* TableRowRefusedNumber(const TableRecord* record, int column) {
    const RowCuts& cuts = TheRowCuts();
    if (cuts.record != record || record == nullptr) {
        return nullptr;
    }
    for (const auto& [at, text] : cuts.refused) {
        if (at == column) {
            return &text;
        }
    }
    return nullptr;
}

int WasTableFound(FileStream* stream, const char* name) {
    const StreamNote* note = GetStreamNote(stream);
    return note && name && std::find(note->tables.begin(), note->tables.end(), name) != note->tables.end()
               ? 1
               : 0;
}

void NoteTableFileDamage(FileStream* stream, FileDamage why) {
    NoteDamaged(stream, why);
}

TableFileDamage GetTableFileDamage(FileStream* stream) {
    const StreamNote* note = GetStreamNote(stream);
    if (!note || !(note->flags & kNoteCutRow))
        return {};
    return {static_cast<FileDamage>(note->damage), note->damageTable, note->damageRow};
}

int TakeDamagedFileReport(FileStream* stream) {
    StreamNote* note = GetStreamNote(stream);
    if (!note)
        return 1;
    if (note->flags & kNoteDamageReported)
        return 0;
    note->flags |= kNoteDamageReported;
    return 1;
}

int IsTableRowRefused(const TableRecord* record) {
    return record && (record->flags & kRecordValueRefused) ? 1 : 0;
}

int IsTableFileCut(FileStream* stream) {
    const StreamNote* note = tq::GetStreamNote(stream);
    return note && (note->flags & kNoteCutRow) ? 1 : 0;
}

}  // namespace tq

int IsEndTableLine(FileStream*, const char*, const char* line) {
    return IsMarker(line, kEndTable) ? 1 : 0;
}

int IsTableColumnInFile(const RecordTable* table, int column) {
    const ColumnDef* def = GetTableColumn(table, column);
    return def && def->controlId > 0 ? 1 : 0;
}

int FreeTableRowBlocks(TableRecord* record) {
    if (!record || !record->table)
        return 0;
    // Asked for every row a reader takes, whose columns mostly hold no block: each column's type
    // is read where the table keeps it.
    const DynArray& columns = record->table->columns;
    for (LONG i = 0; i < columns.count; ++i) {
        SHORT type = 0;
        std::memcpy(
            &type, columns.storage + static_cast<SIZE_T>(i) * columns.elementSize + offsetof(ColumnDef, type),
            sizeof type);
        if (!tq::IsHandleCellType(type))
            continue;
        FreeCellBlock(type, tq::GetRecordCellHandle(record, static_cast<int>(i)));
    }
    return 0;
}

int FreeTableRowIfOwned(TableRecord* record, int column) {
    if (!record)
        return 1;
    LONG value = 0;
    if (!GetRecordCellRaw(record, column, &value, sizeof value))
        return 0;
    if ((value & 1) && (value & 4)) {
        FreeTableRowBlocks(record);
        return 1;
    }
    return 0;
}

int FreeTableRowIfMarked(TableRecord* record, int column) {
    if (!record)
        return 1;
    SHORT value = 0;
    if (!GetRecordCellRaw(record, column, &value, sizeof value))
        return 0;
    if (value & 4) {
        FreeTableRowBlocks(record);
        return 1;
    }
    return 0;
}

namespace tq {

int FindUnwritableTableValue(const TableRecord* record) {
    if (!record || !record->table)
        return -1;
    for (int i = 0; i < CountTableColumns(record->table); ++i) {
        ColumnDef def;
        std::memcpy(&def, GetTableColumn(record->table, i), sizeof def);
        if (def.type == CELL_TEXT) {
            // What the writer puts on the line: the text up to the column's width.
            const BYTE* cell = RecordCell(record, i);
            const std::size_t width =
                static_cast<std::size_t>(std::max<LONG>(0, std::min(def.byteSize, def.displayWidth)));
            if (!cell)
                continue;
            const std::string_view text(reinterpret_cast<const char*>(cell),
                                        strnlen(reinterpret_cast<const char*>(cell), width));
            if (text.starts_with(kEndTable) || text.starts_with(kBeginTable))
                return i;
            continue;
        }
        // A row that begins with a long text ends the table where that text begins with
        // the end marker.
        if (i == 0 && IsLongTextType(def.type) && LongTextBegins(GetRecordCellHandle(record, i), kEndTable))
            return i;
        if (def.type == CELL_CHAR || IsHandleCellType(def.type))
            continue;
        if (TextWidth(record, i, def) > DeclaredNumberWidth(def))
            return i;
    }
    return -1;
}

}  // namespace tq
