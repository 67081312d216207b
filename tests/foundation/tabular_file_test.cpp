// The model file's tables written and read through real files: column kinds byte for byte,
// values the format cannot hold, pictures and bitmaps, damaged and foreign files, and whole
// generated models round-tripped. Each case writes into a scratch folder and compares bytes,
// since other tools read these files and a shifted value is lost data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bitmaps.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/pictures.h"
#include "foundation/records/record_table.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "tests/foundation/recorded_picture.h"
#include "tests/support/model_file_samples.h"
#include "tests/support/test_env.h"

namespace {

// Lets a table be released through DestroyRecordTable when its pointer goes out of scope, which
// also covers a test that leaves early at a failed ASSERT. Records that are not appended to a
// table, and the memory blocks their cells hold, are released by the tests themselves.
struct TableDeleter {
    void operator()(RecordTable* t) const { DestroyRecordTable(t); }
};
using TablePtr = std::unique_ptr<RecordTable, TableDeleter>;

// Builds one column definition. A width of 0 leaves the width to the column's kind: in the first
// test a CELL_LONG without one is written as N12 and a CELL_FLOAT as N20,2, while a CELL_LONG
// given 8 is N8.
ColumnDef Column(const char* name, int type, int width = 0) {
    ColumnDef def{};
    InitColumnDefEntry(&def, 0, name, type, width);
    return def;
}

TablePtr MakeTable(std::vector<ColumnDef> defs) {
    return TablePtr(CreateRecordTable(defs.data(), static_cast<int>(defs.size())));
}

// Copies bytes into a new global memory block. With terminated set, the block is one byte larger
// and that byte is not written here: the long texts rely on AllocGlobalHandle giving zeroed memory
// for their final null byte. Binary values and bitmaps pass false, since their block size is their
// length. The caller owns the block until it goes into a record's cell, where FreeTableRowBlocks
// releases it.
HGLOBAL GlobalBytes(const std::string& bytes, bool terminated) {
    HGLOBAL h = AllocGlobalHandle(bytes.size() + (terminated ? 1 : 0));
    auto* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Returns the whole block by its GlobalSize, terminator included, so tests can compare exact sizes
// and bytes after a null byte. Callers that want just the text cut the result at the first null
// with c_str(). A missing block gives a marker text, which keeps it apart from an empty one.
std::string GlobalText(HGLOBAL h) {
    if (!h)
        return "<null>";
    auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += d[c >> 4];
        hex += d[c & 15];
    }
    return hex;
}

// A packed DIB of the given size, 24 bits a pixel, every pixel a different colour.
HGLOBAL MakeDib(int width, int height) {
    BITMAPINFOHEADER header{};
    // The call fills the header and returns the size of the pixel data in bytes. Rows of a bitmap
    // are padded to four bytes, so a 1 by 1 picture at 24 bits has 4 bytes and a 20 by 10 one has
    // 10 rows of 60, or 600.
    const DWORD image = InitDibInfoHeader(&header, width, height, 24);
    header.biSizeImage = image;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (DWORD i = 0; i < image; ++i)
        bytes.push_back(static_cast<char>(i * 7 + 3));
    return GlobalBytes(bytes, false);
}

// What a picture holds: its extents and its metafile's bits.
std::string PictureContent(HGLOBAL picture) {
    if (!picture)
        return "<null>";
    auto* p = static_cast<PictureRecord*>(GlobalLock(picture));
    // The first call, without a buffer, returns the number of bytes; the second fills a string of
    // that size. The bits are compared and not the metafile handles, because a picture read from a
    // file has a handle of its own.
    std::string bits(GetMetaFileBitsEx(p->metafile, 0, nullptr), '\0');
    GetMetaFileBitsEx(p->metafile, static_cast<UINT>(bits.size()), bits.data());
    std::string out = std::to_string(p->xExt) + "x" + std::to_string(p->yExt) + ":" + bits;
    GlobalUnlock(picture);
    return out;
}

// Fixture that gives the tests a scratch folder and short ways to write and read a file in it.
// Written leaves its result in out.txt and OpenText puts its text in in.txt, so a second call
// replaces the first one's file; a test that needs both results keeps a copy under another name.
class TabularFile : public ::testing::Test {
protected:
    std::string Path(const char* name) { return dir + "/" + name; }

    FileStream* Open(const std::string& path, int mode) {
        std::strcpy(buf, path.c_str());
        return OpenFileStream(nullptr, buf, mode);
    }

    // Writes through the given function and returns the file's bytes.
    template <typename F>
    std::string Written(F write) {
        FileStream* out = Open(Path("out.txt"), kFileCreate);
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(write(out), 1);
        EXPECT_EQ(CloseFileStream(out), 1);
        return tq::test::ReadFile(Path("out.txt"));
    }

    // Puts the given bytes on disk and opens them for reading, which lets a test state damaged
    // input character by character. The tests with stray line ends rely on the bytes arriving
    // unchanged. The caller closes the stream before it asks for the next text, since both use
    // in.txt.
    FileStream* OpenText(const std::string& text) {
        tq::test::WriteFile(Path("in.txt"), text);
        return Open(Path("in.txt"), kFileRead);
    }

    std::string dir = tq::test::MakeScratchDir();
    char buf[tq::kPathChars];
};

TEST_F(TabularFile, WritesEveryColumnKindByteForByte) {
    TablePtr t =
        MakeTable({Column("@", CELL_SHORT, 5), Column("OID", CELL_LONG, 8), Column("NAME", CELL_TEXT, 30),
                   Column("LONGNAME", CELL_TEXT, 30), Column("C", CELL_CHAR), Column("F", CELL_FLOAT),
                   Column("B", CELL_BOOL), Column("R", CELL_ROWNUMBER), Column("I", CELL_INT),
                   Column("DESC", CELL_LONGTEXT), Column("BMP", CELL_BITMAP), Column("PIC", CELL_PICTURE),
                   Column("BIN", CELL_BINARY), Column("EIGHTCHR", CELL_LONG)});
    // Cells that are not set below keep their reset values, and the expected file shows what those
    // look like: an empty line for LONGNAME and for the missing picture, one blank for the
    // character column, and 0 for the row number and for EIGHTCHR.
    TableRecord* r = NewTableRecord(t.get());
    SetRecordCellFromText(r, 0, "3");
    SetRecordCellFromText(r, 1, "1234");
    SetRecordCellFromText(r, 2, "Caf\xE9\r\nBar");
    SetRecordCellFromText(r, 5, "2.5");
    SetRecordCellBool(r, 6, 1);
    SetRecordCellFromText(r, 8, "-7");
    HGLOBAL desc = GlobalBytes("Line one\r\nLine two", true);
    HGLOBAL bmp = MakeDib(1, 1);
    std::string bytes;
    // These are 121 bytes, one more than the 120 that fit on a line of 240 hex digits. The value
    // therefore takes two lines: the first ends in a backslash as the sign that more follows, and
    // the last byte, 120, stands alone as 78.
    for (int i = 0; i <= 120; ++i)
        bytes.push_back(static_cast<char>(i));
    HGLOBAL bin = GlobalBytes(bytes, false);
    tq::SetRecordCellHandle(r, 9, desc);
    tq::SetRecordCellHandle(r, 10, bmp);
    tq::SetRecordCellHandle(r, 12, bin);

    std::string file = Written([&](FileStream* s) {
        // The order of calls is the order of the file: table start, columns, data start, rows,
        // table end. A step that fails ends the chain and gives 0, which Written reports.
        return WriteBeginTable(s, "QELTEST") && WriteTableColumns(s, t.get()) &&
               WriteBeginData(s, "QELTEST") && WriteTableRow(s, r) && WriteEndTable(s, "QELTEST");
    });
    std::string hex;
    for (int i = 0; i < 120; ++i) {
        static const char* d = "0123456789abcdef";
        hex += d[i >> 4];
        hex += d[i & 15];
    }
    // Column names are padded to eight characters before the kind. LONGNAME and EIGHTCHR already
    // fill the eight and get one blank, so name and kind stay apart. The bitmap's first line is a
    // 14-byte file header: 3a is its total size of 58, made of 14, the 40-byte info header and 4
    // bytes of pixels, and 36 is 54, where the pixels start.
    const std::string expected =
        "/BEGIN_TABLE QELTEST\r\n"
        "@       N5\r\n"
        "OID     N8\r\n"
        "NAME    A30\r\n"
        "LONGNAME A30\r\n"
        "C       A1\r\n"
        "F       N20,2\r\n"
        "B       N1\r\n"
        "R       N8\r\n"
        "I       N8\r\n"
        "DESC    TXT\r\n"
        "BMP     BMP\r\n"
        "PIC     PIC\r\n"
        "BIN     BIN\r\n"
        "EIGHTCHR N12\r\n"
        "/BEGIN_DATA QELTEST\r\n"
        "3\r\n"
        "1234\r\n"
        "Caf\x82  Bar\r\n"  // code page 850; the line break became blanks
        "\r\n"
        " \r\n"
        "2.500000\r\n"
        "*\r\n"
        "0\r\n"
        "-7\r\n"
        "Line one\\\r\n"
        "Line two\r\n"
        "424d3a0000000000000036000000\\\r\n" +  // file header: 58 bytes in all, bits at 54
        Hex(GlobalText(bmp)) +
        "\r\n" + "\r\n" +  // no picture
        hex + "\\\r\n" +
        "78\r\n"
        "0\r\n"
        "/END_TABLE QELTEST\r\n"
        "\r\n";
    EXPECT_EQ(file, expected);
    // Releases the text, bitmap and binary blocks handed to the row above. It has to come after
    // the expected text is built, because that reads the bitmap block again.
    FreeTableRowBlocks(r);
    FreeTableRecord(r);
}

TEST_F(TabularFile, WritesTheHeaderTable) {
    std::string file =
        Written([](FileStream* s) { return WriteHeaderTable(s, "T-Quorvane/CDM", "4.0.0", "ann"); });
    EXPECT_EQ(file,
              "/BEGIN_TABLE QELHEAD\r\nNAME A30\r\nVERS A8\r\nUSER A30\r\n/BEGIN_DATA QELHEAD\r\n"
              "T-Quorvane/CDM\r\n4.0.0\r\nann\r\n/END_TABLE QELHEAD\r\n\r\n");
    FileStream* out = Open(Path("h.txt"), kFileCreate);
    EXPECT_EQ(WriteHeaderTable(out, "X", nullptr, "u"), 0);
    CloseFileStream(out);
}

// A value that would read back as something else is refused whole, with its column named;
// the column's declared width is never changed to make it fit.
TEST_F(TabularFile, RefusesValuesTheFormatCannotHold) {
    // The widths matter here: OID takes 8 characters and F just 1. S and N have none of their own,
    // so their kinds decide, 6 characters for the short and 8 for the int, as the column lines
    // further down spell out.
    TablePtr t =
        MakeTable({Column("OID", CELL_LONG, 8), Column("NAME", CELL_TEXT, 30), Column("F", CELL_SHORT, 1),
                   Column("X", CELL_FLOAT), Column("S", CELL_SHORT), Column("N", CELL_INT)});
    struct Case {
        int column;
        const char* text;  // set into the column; the other cells hold 0 or empty
        float number;      // for the float column
        int refused;       // the column named, or -1
    };
    // A minus sign counts towards the width: -1234567 has 8 characters and fits OID, -12345678 has
    // 9 and does not. Floats are written with six decimals into 20 characters. In single precision
    // 1e13 is 9999999827968, which gives 13 digits, a point and 6 decimals, exactly 20; -1e12 is
    // -999999995904 and reaches 20 with its sign; 1e14 has 15 digits and needs 22. Of the marker
    // texts, the upper-case table start and end at the beginning of a value are refused.
    const Case cases[] = {
        {1, "/END_TABLE QELTEST", 0, 1},
        {1, "/BEGIN_TABLE QELTEST", 0, 1},
        {1, "/END_TABLE", 0, 1},
        {1, " /END_TABLE is fine here", 0, -1},
        {1, "/begin_table is no marker", 0, -1},
        {1, "/BEGIN_DATA alone starts nothing", 0, -1},
        {0, "123456789", 0, 0},
        {0, "12345678", 0, -1},
        {0, "-1234567", 0, -1},
        {0, "-12345678", 0, 0},
        {2, "-1", 0, 2},
        {2, "9", 0, -1},
        {4, "-32768", 0, -1},
        {5, "123456789", 0, 5},
        {3, "", 1e14f, 3},
        {3, "", 1e13f, -1},
        {3, "", -1e12f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.column));
        TableRecord* r = NewTableRecord(t.get());
        if (c.column == 3)
            SetRecordCellFloat(r, 3, c.number);
        else
            SetRecordCellFromText(r, c.column, c.text);
        // The check names the column that cannot be written, or gives -1, and the writer must
        // refuse exactly the rows it names. The refusal has to come before the first line goes
        // out, since a row half written would shift the values of the rows after it.
        EXPECT_EQ(tq::FindUnwritableTableValue(r), c.refused);
        FileStream* out = Open(Path("out.txt"), kFileCreate);
        EXPECT_EQ(WriteTableRow(out, r), c.refused < 0 ? 1 : 0);
        EXPECT_EQ(CloseFileStream(out), 1);
        const std::string file = tq::test::ReadFile(Path("out.txt"));
        if (c.refused >= 0) {
            EXPECT_EQ(file, "") << "nothing of the row was written";
        } else {
            // Read back, the value is the one written.
            FileStream* in = OpenText(
                "/BEGIN_TABLE T\r\nOID N8\r\nNAME A30\r\nF N1\r\nX N20,2\r\nS N6\r\nN N8\r\n"
                "/BEGIN_DATA T\r\n" +
                file + "/END_TABLE T\r\n");
            char name[TABLE_NAME_CHARS + 1];
            ASSERT_EQ(NextTableName(in, name), 1);
            ASSERT_EQ(ReadTableColumns(in, name, t.get()), 6);
            TableRecord* back = NewTableRecord(t.get());
            ASSERT_EQ(ReadTableRow(in, name, back), 1);
            // All six cells are compared and not just the one under test, because a value that
            // takes a line too many or too few would show in its neighbours.
            for (int i = 0; i < 6; ++i) {
                char was[64], got[64];
                FormatRecordCell(r, i, was, -1);
                FormatRecordCell(back, i, got, -1);
                EXPECT_STREQ(got, was) << "column " << i;
            }
            FreeTableRecord(back);
            CloseFileStream(in);
        }
        FreeTableRecord(r);
    }

    // A row that begins with a long text: where the text begins with the end marker, the
    // reader would take it for the table's end.
    TablePtr memo = MakeTable({Column("MEMO", CELL_LONGTEXT), Column("MORE", CELL_LONGTEXT)});
    for (const char* text : {"/END_TABLE T\r\nrest", "/BEGIN_TABLE U"}) {
        SCOPED_TRACE(text);
        TableRecord* r = NewTableRecord(memo.get());
        // Both cells hold the same text in separate blocks. After the first cell is cleared, its
        // block is the test's again and is freed by hand; the second goes with the row's blocks.
        HGLOBAL first = GlobalBytes(text, true);
        tq::SetRecordCellHandle(r, 0, first);
        tq::SetRecordCellHandle(r, 1, GlobalBytes(text, true));
        // Of the two markers just the end marker is refused here, and just in the row's first
        // value, where the reader expects either a new row or the table's end. A table start in a
        // long text is accepted.
        EXPECT_EQ(tq::FindUnwritableTableValue(r), std::string(text).starts_with("/END_TABLE") ? 0 : -1);
        tq::SetRecordCellHandle(r, 0, nullptr);
        EXPECT_EQ(tq::FindUnwritableTableValue(r), -1) << "only the row's first value";
        FreeGlobalHandle(first);
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
}

TEST_F(TabularFile, ReadsColumnsByNameWhateverTheirOrder) {
    FileStream* in = OpenText(
        "/BEGIN_TABLE QELTEST\r\n"
        "NAME    A30\r\n"
        "EXTRA   A12\r\n"
        "OID     N8\r\n"
        "PRICE   N20,2\r\n"
        "MEMO    TXT\r\n"
        "/BEGIN_DATA QELTEST\r\n"
        "first\r\n"
        "kept too\r\n"
        "11\r\n"
        "3.500000\r\n"
        "memo\\\r\n"
        "two\r\n"
        "second\r\n"
        "x\r\n"
        "22\r\n"
        "0\r\n"
        "\r\n"
        "/END_TABLE QELTEST\r\n"
        "\r\n");
    ASSERT_NE(in, nullptr);
    // The layout has OID and NAME the other way round and a column the file lacks.
    TablePtr t = MakeTable(
        {Column("OID", CELL_LONG, 8), Column("NAME", CELL_TEXT, 30), Column("MISSING", CELL_SHORT)});
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_EQ(NextTableName(in, name), 1);
    EXPECT_STREQ(name, "QELTEST");
    // The result counts the file's columns, not the table's. The table has its own three plus
    // EXTRA, PRICE and MEMO, which the reader appends in file order at positions 3, 4 and 5, so a
    // value the layout does not know is kept.
    ASSERT_EQ(ReadTableColumns(in, name, t.get()), 5);
    EXPECT_EQ(t->fileColumnCount, 5u);
    ASSERT_EQ(CountTableColumns(t.get()), 6);
    EXPECT_EQ(IsTableColumnInFile(t.get(), 0), 1);
    EXPECT_EQ(IsTableColumnInFile(t.get(), 2), 0);
    const ColumnDef* extra = GetTableColumn(t.get(), 3);
    EXPECT_STREQ(extra->name, "EXTRA");
    EXPECT_EQ(extra->type, CELL_TEXT);
    EXPECT_EQ(extra->displayWidth, 12);
    EXPECT_EQ(GetTableColumn(t.get(), 4)->type, CELL_LONG) << "an undeclared float column reads as a long";
    EXPECT_EQ(GetTableColumn(t.get(), 5)->type, CELL_LONGTEXT);

    struct Row {
        const char* oid;
        const char* name;
        const char* extra;
        const char* price;
        std::string memo;
    };
    // PRICE has no column in the layout and is appended as a long, so 3.500000 is kept as 3. The
    // backslash after memo marks a line break inside the text, and the empty line in the second
    // row is a long text without a block.
    const Row rows[] = {{"11", "first", "kept too", "3", "memo\r\ntwo"},
                        {"22", "second", "x", "0", "<null>"}};
    for (const Row& want : rows) {
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(ReadTableRow(in, name, r), 1);
        char cell[64];
        FormatRecordCell(r, 0, cell, -1);
        EXPECT_STREQ(cell, want.oid);
        FormatRecordCell(r, 1, cell, -1);
        EXPECT_STREQ(cell, want.name);
        FormatRecordCell(r, 2, cell, -1);
        EXPECT_STREQ(cell, "0") << "a column the file lacks keeps its reset value";
        FormatRecordCell(r, 3, cell, -1);
        EXPECT_STREQ(cell, want.extra);
        FormatRecordCell(r, 4, cell, -1);
        EXPECT_STREQ(cell, want.price);
        HGLOBAL memo = tq::GetRecordCellHandle(r, 5);
        EXPECT_EQ(memo ? std::string(static_cast<const char*>(GlobalLock(memo))) : "<null>", want.memo);
        if (memo)
            GlobalUnlock(memo);
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
    TableRecord* r = NewTableRecord(t.get());
    EXPECT_EQ(ReadTableRow(in, name, r), 0);
    FreeTableRecord(r);
    EXPECT_EQ(NextTableName(in, name), 0);
    CloseFileStream(in);
}

// A reader keeps where each file position's cells lie for the rows of a table: sections of one
// table with other columns, and two files read a row at a time into tables of their own, each
// put every value in its own column's cell.
TEST_F(TabularFile, RowsLandInTheirCellsWhateverColumnsEachSectionHas) {
    tq::test::WriteFile(
        Path("a.txt"),
        "/BEGIN_TABLE QELTEST\r\nOID     N8\r\nNAME    A30\r\nCODE    A30\r\n/BEGIN_DATA QELTEST\r\n"
        "1\r\nname 1\r\nCODE_1\r\n2\r\nname 2\r\nCODE_2\r\n/END_TABLE QELTEST\r\n\r\n"
        "/BEGIN_TABLE QELTEST\r\nCODE    A30\r\nNUMR    N8\r\nOID     N8\r\n/BEGIN_DATA QELTEST\r\n"
        "CODE_3\r\n30\r\n3\r\nCODE_4\r\n40\r\n4\r\n/END_TABLE QELTEST\r\n\r\n");
    tq::test::WriteFile(Path("b.txt"),
                        "/BEGIN_TABLE QELTEST\r\nNAME    A30\r\nNUMR    N8\r\n/BEGIN_DATA QELTEST\r\n"
                        "b name 1\r\n71\r\nb name 2\r\n72\r\n/END_TABLE QELTEST\r\n\r\n");
    FileStream* a = Open(Path("a.txt"), kFileRead);
    FileStream* b = Open(Path("b.txt"), kFileRead);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Same layout for both files, though a.txt has no NUMR in its first section and b.txt has no
    // OID and no CODE. Those cells must come back as 0 or empty and not with a value left from the
    // other file.
    auto table = [] {
        return MakeTable({Column("NUMR", CELL_LONG, 8), Column("OID", CELL_LONG, 8),
                          Column("NAME", CELL_TEXT, 30), Column("CODE", CELL_TEXT, 30)});
    };
    TablePtr ta = table();
    TablePtr tb = table();
    char name[TABLE_NAME_CHARS + 1];
    // Each row as NUMR|OID|NAME|CODE.
    auto read = [&](FileStream* in, RecordTable* t) {
        TableRecord* r = NewTableRecord(t);
        const bool row = ReadTableRow(in, name, r) == 1;
        std::string got = row ? "" : "none";
        for (int c = 0; row && c < 4; ++c) {
            char cell[64];
            FormatRecordCell(r, c, cell, -1);
            got += std::string(c ? "|" : "") + cell;
        }
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
        return got;
    };
    // One name buffer serves both streams, which works because both tables are called QELTEST. The
    // reads below alternate between the files, so positions remembered for one stream must not be
    // used for the other.
    ASSERT_EQ(NextTableName(a, name), 1);
    ASSERT_EQ(ReadTableColumns(a, name, ta.get()), 3);
    ASSERT_EQ(NextTableName(b, name), 1);
    ASSERT_EQ(ReadTableColumns(b, name, tb.get()), 2);
    EXPECT_EQ(read(a, ta.get()), "0|1|name 1|CODE_1");
    EXPECT_EQ(read(b, tb.get()), "71|0|b name 1|");
    EXPECT_EQ(read(a, ta.get()), "0|2|name 2|CODE_2");
    EXPECT_EQ(read(b, tb.get()), "72|0|b name 2|");
    EXPECT_EQ(read(a, ta.get()), "none");
    EXPECT_EQ(read(b, tb.get()), "none");
    // The same table again, with other columns in another order.
    ASSERT_EQ(NextTableName(a, name), 1);
    // The same table object takes a second column list. CODE is now first, NUMR second and OID
    // third, and NAME is gone, so positions from the first section would put CODE_3 into OID.
    ASSERT_EQ(ReadTableColumns(a, name, ta.get()), 3);
    EXPECT_EQ(read(a, ta.get()), "30|3||CODE_3");
    EXPECT_EQ(read(a, ta.get()), "40|4||CODE_4");
    EXPECT_EQ(read(a, ta.get()), "none");
    CloseFileStream(a);
    CloseFileStream(b);
}

TEST_F(TabularFile, RoundTripsValuesOfEveryKind) {
    TablePtr t = MakeTable({Column("OID", CELL_LONG, 8), Column("NAME", CELL_TEXT, 40),
                            Column("C", CELL_CHAR), Column("BLANK", CELL_CHAR), Column("B", CELL_BOOL),
                            Column("F", CELL_FLOAT), Column("S", CELL_SHORT), Column("DESC", CELL_LONGTEXT),
                            Column("DATA", CELL_BINARY), Column("PIC", CELL_PICTURE)});
    TableRecord* w = NewTableRecord(t.get());
    // The literal is split after some escapes because a hex escape takes in every hex digit that
    // follows: the letter e after E9 and the a after E7 would otherwise become part of it.
    const std::string accented =
        "\xC0 la cr\xE8me br\xFBl\xE9"
        "e, \xE7"
        "a co\xFBte 10 \xA3";
    SetRecordCellFromText(w, 0, "-42");
    SetRecordCellFromText(w, 1, accented.c_str());
    SetRecordCellChar(w, 2, 'x');
    SetRecordCellBool(w, 4, 1);
    SetRecordCellFromText(w, 5, "-0.125");
    SetRecordCellFromText(w, 6, "-300");
    tq::SetRecordCellHandle(w, 7, GlobalBytes(accented + "\r\nsecond line", true));
    std::string blob("\x00\xff\x10\x80", 4);
    tq::SetRecordCellHandle(w, 8, GlobalBytes(blob, false));
    tq::SetRecordCellHandle(w, 9, tq::test::RecordedPicture(10));
    Written([&](FileStream* s) {
        return WriteBeginTable(s, "QELTEST") && WriteTableColumns(s, t.get()) &&
               WriteBeginData(s, "QELTEST") && WriteTableRow(s, w) && WriteEndTable(s, "QELTEST");
    });

    FileStream* in = Open(Path("out.txt"), kFileRead);
    TablePtr back = MakeTable(
        {Column("OID", CELL_LONG, 8), Column("NAME", CELL_TEXT, 40), Column("C", CELL_CHAR),
         Column("BLANK", CELL_CHAR), Column("B", CELL_BOOL), Column("F", CELL_FLOAT), Column("S", CELL_SHORT),
         Column("DESC", CELL_LONGTEXT), Column("DATA", CELL_BINARY), Column("PIC", CELL_PICTURE)});
    // The name is found without regard to case. The columns have to be read next, before the first
    // row.
    ASSERT_EQ(SkipToTable(in, "qeltest"), 1);
    ASSERT_EQ(ReadTableColumns(in, "QELTEST", back.get()), 10);
    TableRecord* r = NewTableRecord(back.get());
    ASSERT_EQ(ReadTableRow(in, "QELTEST", r), 1);
    for (int i = 0; i < 7; ++i) {
        char a[64], b[64];
        FormatRecordCell(w, i, a, -1);
        FormatRecordCell(r, i, b, -1);
        EXPECT_STREQ(a, b) << "column " << i;
    }
    char blank[4];
    FormatRecordCell(r, 3, blank, -1);
    EXPECT_STREQ(blank, " ") << "a blank character reads back as a blank";
    // GlobalText returns the block at its full size, so this also fixes that size: the text and
    // one null byte, nothing more. The accents come back as they were, after being written in code
    // page 850.
    EXPECT_EQ(GlobalText(tq::GetRecordCellHandle(r, 7)), accented + "\r\nsecond line" + std::string(1, '\0'));
    EXPECT_EQ(GlobalText(tq::GetRecordCellHandle(r, 8)), blob);
    EXPECT_EQ(PictureContent(tq::GetRecordCellHandle(r, 9)), PictureContent(tq::GetRecordCellHandle(w, 9)));
    EXPECT_EQ(ReadTableRow(in, "QELTEST", r), 0);
    CloseFileStream(in);
    FreeTableRowBlocks(w);
    FreeTableRecord(w);
    FreeTableRecord(r);
}

TEST_F(TabularFile, BitmapsAndPicturesSurviveAModelFileByteForByte) {
    auto layout = [] {
        return MakeTable({Column("OID", CELL_LONG, 8), Column("BMP", CELL_BITMAP),
                          Column("PIC", CELL_PICTURE), Column("NAME", CELL_TEXT, 30)});
    };
    TablePtr t = layout();
    struct Row {
        HGLOBAL dib, picture;
    };
    // Several hexadecimal lines each, one line each, and no picture at all.
    const Row rows[] = {{MakeDib(20, 10), tq::test::RecordedPicture(60)},
                        {MakeDib(1, 1), tq::test::RecordedPicture(0)},
                        {nullptr, nullptr}};
    auto writeTable = [&](FileStream* s, const RecordTable* table, auto&& eachRow) {
        return WriteBeginTable(s, "QELPICT") && WriteTableColumns(s, table) && WriteBeginData(s, "QELPICT") &&
               eachRow(s) && WriteEndTable(s, "QELPICT");
    };
    const std::string first = Written([&](FileStream* s) {
        return writeTable(s, t.get(), [&](FileStream* out) {
            for (const Row& row : rows) {
                TableRecord* w = NewTableRecord(t.get());
                SetRecordCellLong(w, 0, 1);
                tq::SetRecordCellHandle(w, 1, row.dib);
                tq::SetRecordCellHandle(w, 2, row.picture);
                SetRecordCellFromText(w, 3, "after the pictures");
                const int ok = WriteTableRow(out, w);
                // The record goes but its blocks stay: the bitmaps and pictures belong to the rows
                // list, which is compared with the read values below and released at the end of
                // the test.
                FreeTableRecord(w);
                if (!ok)
                    return 0;
            }
            return 1;
        });
    });
    // Written puts its result in out.txt and will do so again for the second pass, so the first
    // result needs a file of its own to be read from.
    tq::test::WriteFile(Path("first.txt"), first);

    // Read back, each row compared and written again.
    FileStream* in = Open(Path("first.txt"), kFileRead);
    TablePtr back = layout();
    ASSERT_EQ(SkipToTable(in, "QELPICT"), 1);
    ASSERT_EQ(ReadTableColumns(in, "QELPICT", back.get()), 4);
    std::vector<TableRecord*> read;
    for (const Row& row : rows) {
        TableRecord* r = NewTableRecord(back.get());
        ASSERT_EQ(ReadTableRow(in, "QELPICT", r), 1);
        EXPECT_EQ(row.dib ? GlobalText(tq::GetRecordCellHandle(r, 1)) : "<null>",
                  row.dib ? GlobalText(row.dib) : GlobalText(tq::GetRecordCellHandle(r, 1)));
        EXPECT_EQ(PictureContent(tq::GetRecordCellHandle(r, 2)), PictureContent(row.picture));
        char name[32];
        FormatRecordCell(r, 3, name, -1);
        EXPECT_STREQ(name, "after the pictures");
        read.push_back(r);
    }
    TableRecord* end = NewTableRecord(back.get());
    EXPECT_EQ(ReadTableRow(in, "QELPICT", end), 0);
    FreeTableRecord(end);
    CloseFileStream(in);
    EXPECT_EQ(tq::GetRecordCellHandle(read[2], 1), nullptr);
    EXPECT_EQ(tq::GetRecordCellHandle(read[2], 2), nullptr);

    const std::string again = Written([&](FileStream* s) {
        return writeTable(s, back.get(), [&](FileStream* out) {
            for (TableRecord* r : read) {
                if (!WriteTableRow(out, r))
                    return 0;
            }
            return 1;
        });
    });
    EXPECT_EQ(again, first);
    for (TableRecord* r : read) {
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
    for (const Row& row : rows) {
        if (row.dib)
            FreeGlobalHandle(row.dib);
        DeletePicture(row.picture);
    }
}

TEST_F(TabularFile, RefusedPicturesAndBitmapsLeaveTheNextValuesInPlace) {
    std::string header(22, '\0');
    tq::gdi::BuildPlaceableHeader({0, 0, 100, 100, 720}, reinterpret_cast<BYTE*>(header.data()));
    // A placeable metafile header is 22 bytes, which makes 44 hex digits. Flipping one bit of its
    // first byte spoils the key at its start, and the reader must then refuse the picture.
    std::string wrongKey = header;
    wrongKey[0] ^= 1;
    const std::string goodBmp = "424d3a0000000000000036000000";
    struct Case {
        const char* what;
        std::string pic, bmp;  // the lines of each value
    };
    // Each case pairs one value the reader refuses with an empty one of the other kind. A refused
    // value still takes all its lines: as long as a line ends in a backslash the next belongs to
    // it, so for the wrong key three lines go by before the bitmap's. 414d spells AM, where a
    // bitmap file starts with BM, 424d.
    const Case cases[] = {
        {"picture with a wrong key", Hex(wrongKey) + "\\\r\n" + std::string(240, 'a') + "\\\r\nabcd\r\n",
         "\r\n"},
        {"picture whose bits are not a metafile",
         Hex(header) + "\\\r\n" + std::string(240, '0') + "\\\r\n00\r\n", "\r\n"},
        {"picture header without bits", Hex(header) + "\r\n", "\r\n"},
        {"picture header too short", "9ac6cdd7\\\r\n0102\r\n", "\r\n"},
        {"picture header of no digits", std::string(44, 'z') + "\\\r\nzz\r\n", "\r\n"},
        {"bitmap that is not BM", "\r\n",
         "414d3a0000000000000036000000\\\r\n" + std::string(240, 'f') + "\\\r\nff\r\n"},
        {"bitmap header without bits", "\r\n", goodBmp + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The END column behind the two values shows whether they took their own lines and no
        // others: it must read 7 in the damaged row and 8 in the following row, which has two
        // empty values.
        FileStream* in =
            OpenText("/BEGIN_TABLE T\r\nOID N8\r\nP PIC\r\nB BMP\r\nEND N8\r\n/BEGIN_DATA T\r\n1\r\n" +
                     c.pic + c.bmp + "7\r\n2\r\n\r\n\r\n8\r\n/END_TABLE T\r\n");
        TablePtr t = MakeTable({Column("OID", CELL_LONG)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, name, t.get()), 4);
        for (const char* end : {"7", "8"}) {
            TableRecord* r = NewTableRecord(t.get());
            ASSERT_EQ(ReadTableRow(in, name, r), 1);
            EXPECT_EQ(tq::GetRecordCellHandle(r, 1), nullptr);
            EXPECT_EQ(tq::GetRecordCellHandle(r, 2), nullptr);
            char cell[16];
            FormatRecordCell(r, 3, cell, -1);
            EXPECT_STREQ(cell, end);
            FreeTableRowBlocks(r);
            FreeTableRecord(r);
        }
        TableRecord* r = NewTableRecord(t.get());
        EXPECT_EQ(ReadTableRow(in, name, r), 0);
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

// A bitmap read from a damaged file may claim any number of colours; writing it back must
// still give a row of one value per column.
TEST_F(TabularFile, ABitmapClaimingImpossibleColoursIsWrittenWhole) {
    TablePtr t =
        MakeTable({Column("OID", CELL_LONG, 8), Column("LOGO", CELL_BITMAP), Column("N", CELL_LONG, 8)});
    // A colour table entry takes four bytes. For 680525824 colours that is 2722103296 bytes,
    // beyond a signed 32-bit number, and for the other two the product does not fit 32 bits at
    // all. A size worked out from this count says nothing about the block, which still holds a 2
    // by 2 picture.
    for (DWORD colours : {680525824u, 0xA2000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(colours);
        TableRecord* r = NewTableRecord(t.get());
        HGLOBAL dib = MakeDib(2, 2);
        static_cast<BITMAPINFOHEADER*>(GlobalLock(dib))->biClrUsed = colours;
        GlobalUnlock(dib);
        SetRecordCellLong(r, 0, 1);
        tq::SetRecordCellHandle(r, 1, dib);
        SetRecordCellLong(r, 2, 7);
        FileStream* out = Open(Path("out.txt"), kFileCreate);
        EXPECT_EQ(WriteTableRow(out, r), 1);
        EXPECT_EQ(CloseFileStream(out), 1);
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
        EXPECT_NE(tq::test::ReadFile(Path("out.txt")).find("\r\n7\r\n"), std::string::npos);
    }
}

// Files of other tools may hold texts that read like markers; the scan for the next table
// passes them over, whether it starts at the file's start or in the middle of QELA's rows.
TEST_F(TabularFile, ATableStartWrittenAsAValueIsNotATable) {
    struct Case {
        const char* what;
        std::string rows;  // QELA's rows: OID, NAME, MEMO (a long text)
    };
    // The columns are OID, NAME and MEMO, so a row is one number line, one text line and one or
    // more memo lines. In the second case the memo runs over three lines, since two of them end in
    // a backslash. The third case holds two rows whose NAME and MEMO look like a table start
    // followed by a data start, with no column lines between.
    const Case cases[] = {
        {"a text that begins a table", "1\r\n/BEGIN_TABLE QELB\r\nmemo\r\n"},
        {"a long text with table starts",
         "1\r\nn\r\nfirst\\\r\n/BEGIN_TABLE QELB\\\r\n/BEGIN_TABLE QELC\r\n"},
        {"a table start and a data start",
         "1\r\n/BEGIN_TABLE QELB\r\n/BEGIN_DATA QELB\r\n2\r\n/BEGIN_TABLE QELC\r\n/BEGIN_DATA QELC\r\n"},
        {"nameless markers", "1\r\n/BEGIN_TABLE\r\n/BEGIN_DATA\r\n"},
        {"lower-case markers", "1\r\n/begin_table QELB\r\n/begin_data QELB\r\n"},
    };
    for (const Case& c : cases) {
        // With 0 the scan starts at the head of the file and passes over QELA from its first line.
        // With 1 a reader takes a row and one line more, so the scan begins at a place that need
        // not be the start of a row.
        for (int skipped : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (skipped ? ", scan from inside the rows" : ""));
            const std::string file =
                "/BEGIN_TABLE QELA\r\nOID N8\r\nNAME A30\r\nMEMO TXT\r\n/BEGIN_DATA QELA\r\n" + c.rows +
                c.rows + "/END_TABLE QELA\r\n\r\n" +
                "/BEGIN_TABLE QELB\r\nOID N8\r\n/BEGIN_DATA QELB\r\n42\r\n/END_TABLE QELB\r\n\r\n";
            FileStream* in = OpenText(file);
            char name[TABLE_NAME_CHARS + 1];
            std::vector<std::string> names;
            TablePtr a = MakeTable({Column("OID", CELL_LONG, 8)});
            if (skipped) {
                // A reader that takes QELA's first row and leaves the rest.
                ASSERT_EQ(NextTableName(in, name), 1);
                names.push_back(name);
                ASSERT_EQ(ReadTableColumns(in, name, a.get()), 3);
                TableRecord* r = NewTableRecord(a.get());
                ASSERT_EQ(ReadTableRow(in, name, r), 1);
                FreeTableRowBlocks(r);
                FreeTableRecord(r);
                char junk[8];
                ReadTextLine(in, junk, sizeof junk, 0);  // and a line more: a place the scan cannot know
            }
            while (NextTableName(in, name))
                names.push_back(name);
            // QELB counts once, for the real table. The marker lines inside QELA's rows name QELB
            // and QELC or nothing, so a wrong match would give a name too many or an unknown one.
            EXPECT_EQ(names, (std::vector<std::string>{"QELA", "QELB"}));
            CloseFileStream(in);

            in = OpenText(file);
            ASSERT_EQ(SkipToTable(in, "QELB"), 1);
            TablePtr b = MakeTable({Column("OID", CELL_LONG, 8)});
            ASSERT_EQ(ReadTableColumns(in, "QELB", b.get()), 1);
            TableRecord* r = NewTableRecord(b.get());
            ASSERT_EQ(ReadTableRow(in, "QELB", r), 1);
            char cell[16];
            FormatRecordCell(r, 0, cell, -1);
            EXPECT_STREQ(cell, "42");
            FreeTableRecord(r);
            EXPECT_EQ(SkipToTable(in, "QELC"), 0);
            CloseFileStream(in);
        }
    }
}

// A long text not first in its row may hold a line that reads as the end of its table (the
// writer lets it through, and the row reader reads it as text): a scan passing over the table
// follows its rows value by value, so what comes after that line in the text is no table.
TEST_F(TabularFile, AnEndMarkerInsideALongTextDoesNotEndAPassedOverTable) {
    struct Case {
        const char* what;
        std::string row;  // QELA's row: OID, MEMO (a long text), NAME
    };
    // Columns are OID, MEMO and NAME. In the third case the line cut ends in two backslashes,
    // which join it to the next without a break, so the memo is cut/END_TABLE, a line break and
    // /BEGIN_TABLE QELC. In the last, the memo is x and /END_TABLE, whose line has no backslash
    // and so ends it, and the following table start is the value of NAME.
    const Case cases[] = {
        {"a later line of the text", "1\r\nfirst\\\r\n/END_TABLE QELA\\\r\n/BEGIN_TABLE QELC\r\nn\r\n"},
        {"its first line", "1\r\n/END_TABLE QELA\\\r\n/BEGIN_TABLE QELC\\\r\n/BEGIN_DATA QELC\r\nn\r\n"},
        {"after a cut line", "1\r\ncut\\\\\r\n/END_TABLE\\\r\n/BEGIN_TABLE QELC\r\nn\r\n"},
        {"a nameless end on its last line", "1\r\nx\\\r\n/END_TABLE\r\n/BEGIN_TABLE QELC\r\n"},
    };
    const std::string qelb =
        "/BEGIN_TABLE QELB\r\nOID N8\r\n/BEGIN_DATA QELB\r\n42\r\n/END_TABLE QELB\r\n\r\n";
    for (const Case& c : cases) {
        const std::string file =
            "/BEGIN_TABLE QELA\r\nOID N8\r\nMEMO TXT\r\nNAME A30\r\n/BEGIN_DATA QELA\r\n" + c.row + c.row +
            c.row + "/END_TABLE QELA\r\n\r\n" + qelb;
        // With 0 the scan passes over the table whole, with 1 it goes on from the second of three
        // rows, and with 3 just the real end marker is left in front of it.
        for (int rowsRead : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", rows read before the scan: " + std::to_string(rowsRead));
            FileStream* in = OpenText(file);
            char name[TABLE_NAME_CHARS + 1];
            std::vector<std::string> names;
            if (rowsRead) {
                ASSERT_EQ(NextTableName(in, name), 1);
                names.push_back(name);
                // This table is destroyed at the end of the block, before the scan runs, so the
                // scan has to know the columns of the rest of the table without it.
                TablePtr a = MakeTable({Column("OID", CELL_LONG, 8)});
                ASSERT_EQ(ReadTableColumns(in, name, a.get()), 3);
                TableRecord* r = NewTableRecord(a.get());
                for (int i = 0; i < rowsRead; ++i) {
                    ASSERT_EQ(ReadTableRow(in, name, r), 1);
                    FreeTableRowBlocks(r);
                }
                FreeTableRecord(r);
            }
            while (NextTableName(in, name))
                names.push_back(name);
            EXPECT_EQ(names, (std::vector<std::string>{"QELA", "QELB"}));
            CloseFileStream(in);
        }
        FileStream* in = OpenText(file);
        EXPECT_EQ(SkipToTable(in, "QELC"), 0);
        CloseFileStream(in);
        in = OpenText(file);
        ASSERT_EQ(SkipToTable(in, "QELB"), 1);
        TablePtr b = MakeTable({Column("OID", CELL_LONG, 8)});
        ASSERT_EQ(ReadTableColumns(in, "QELB", b.get()), 1);
        TableRecord* r = NewTableRecord(b.get());
        ASSERT_EQ(ReadTableRow(in, "QELB", r), 1);
        char cell[16];
        FormatRecordCell(r, 0, cell, -1);
        EXPECT_STREQ(cell, "42");
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

// A scan that starts where it cannot tell whether it stands in a table's rows (a reader set the
// stream there) may meet a long text's line reading "/END_TABLE": that line does not let the
// next "/BEGIN_TABLE" line through untested, and a real table whose own long text holds such a
// line is still found, its rows being followed by its columns.
TEST_F(TabularFile, AnEndMarkerInsideALongTextDoesNotEndTheDoubtOfAScanFromAnUnknownPlace) {
    const std::string rows[] = {
        "1\r\nfirst\\\r\n/END_TABLE QELA\\\r\n/BEGIN_TABLE QELC\r\nn\r\n",
        "2\r\n/END_TABLE\\\r\n/BEGIN_TABLE QELC\\\r\n/BEGIN_DATA QELC\r\nn\r\n",
        "3\r\nx\\\r\n/END_TABLE\r\n/BEGIN_TABLE QELC\r\n",
    };
    std::string qela = "/BEGIN_TABLE QELA\r\nOID N8\r\nMEMO TXT\r\nNAME A30\r\n/BEGIN_DATA QELA\r\n";
    const std::size_t dataStart = qela.size();
    for (const std::string& row : rows)
        qela += row;
    const std::size_t dataEnd = qela.size();
    qela += "/END_TABLE QELA\r\n\r\n";
    // QELB is a real table whose own memo holds a line that reads as the end of QELX. QELD stands
    // behind it, so finding QELD shows that this memo and QELB's true end were told apart.
    const std::string file =
        qela + "/BEGIN_TABLE QELB\r\nOID N8\r\nMEMO TXT\r\nNAME A30\r\n/BEGIN_DATA QELB\r\n" +
        "42\r\nfirst\\\r\n/END_TABLE QELX\\\r\nlast\r\nb\r\n/END_TABLE QELB\r\n\r\n" +
        "/BEGIN_TABLE QELD\r\nOID N8\r\n/BEGIN_DATA QELD\r\n7\r\n/END_TABLE QELD\r\n\r\n";
    // Runs from the first data line up to and including QELA's end marker. Each step moves past
    // the next CR LF, so a scan starts at every line of the rows: at a number, inside a memo, or
    // straight at a false table start.
    for (std::size_t start = dataStart; start <= dataEnd; start = file.find("\r\n", start) + 2) {
        SCOPED_TRACE("scan from " + file.substr(start, file.find("\r\n", start) - start));
        FileStream* in = OpenText(file);
        ASSERT_EQ(SetStreamPosition(in, static_cast<long>(start)), 1);
        char name[TABLE_NAME_CHARS + 1];
        std::vector<std::string> names;
        while (NextTableName(in, name)) {
            names.push_back(name);
            if (names.back() != "QELB")
                continue;
            TablePtr b = MakeTable(
                {Column("OID", CELL_LONG, 8), Column("MEMO", CELL_LONGTEXT), Column("NAME", CELL_TEXT, 30)});
            ASSERT_EQ(ReadTableColumns(in, name, b.get()), 3);
            TableRecord* r = NewTableRecord(b.get());
            ASSERT_EQ(ReadTableRow(in, name, r), 1);
            EXPECT_STREQ(GlobalText(tq::GetRecordCellHandle(r, 1)).c_str(),
                         "first\r\n/END_TABLE QELX\r\nlast");
            FreeTableRowBlocks(r);
            FreeTableRecord(r);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"QELB", "QELD"}));
        CloseFileStream(in);
    }
}

TEST_F(TabularFile, LinesLongerThanTheReaderTakesKeepTheNextValuesInPlace) {
    // Around the reader's 511 characters, and several times them.
    for (std::size_t length : {509u, 510u, 511u, 512u, 513u, 600u, 1022u, 1023u, 1024u, 1600u}) {
        // Two values of the same length follow one another, v in a column the layout has and w in
        // one it lacks. Both lines must be taken to their end, or the rest of one would be read as
        // the next value and OID would not be 5.
        SCOPED_TRACE(length);
        FileStream* in = OpenText(
            "/BEGIN_TABLE T\r\nNAME A12\r\nLONGNAME A10\r\nOID N8\r\n/BEGIN_DATA T\r\n" +
            std::string(length, 'v') + "\r\n" + std::string(length, 'w') + "\r\n5\r\n/END_TABLE T\r\n");
        TablePtr t = MakeTable({Column("NAME", CELL_TEXT, 40), Column("OID", CELL_LONG)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, name, t.get()), 3);
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(ReadTableRow(in, name, r), 1);
        char cell[64];
        FormatRecordCell(r, 0, cell, -1);
        // The layout's 40 characters decide the cut, not the 12 of the file's column line. The cut
        // is noted for column 0; the w text of the column the layout lacks is not listed, and a
        // cut value does not mark the file as damaged.
        EXPECT_EQ(std::string(cell), std::string(40, 'v'));
        EXPECT_EQ(tq::TableRowCutColumns(r), std::vector<int>{0});
        FormatRecordCell(r, 1, cell, -1);
        EXPECT_STREQ(cell, "5");
        EXPECT_EQ(ReadTableRow(in, name, r), 0);
        EXPECT_EQ(tq::IsTableFileCut(in), 0);
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

// A column line is read whole or not at all: cut, it would lose its kind and the values
// after it would be read by another's. Its 511 characters are the most it may have.
TEST_F(TabularFile, AColumnLineTheReaderCannotTakeWholeIsADamagedLayout) {
    for (std::size_t length : {510u, 511u, 512u, 1024u, 70000u}) {
        SCOPED_TRACE(length);
        // NAME and A12 are 7 characters, so length - 7 blanks between them give a line of exactly
        // length characters. The kind stands at the very end, where a cut would lose it.
        const std::string line = "NAME" + std::string(length - 7, ' ') + "A12";
        FileStream* in = OpenText("/BEGIN_TABLE T\r\n" + line +
                                  "\r\nOID N8\r\n/BEGIN_DATA T\r\nv\r\n5\r\n/END_TABLE T\r\n");
        TablePtr t = MakeTable({Column("OID", CELL_LONG)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        // 511 is the last length that is read: 2 columns and no damage. From 512 on, the reader
        // gives 0 columns and names the reason and the table.
        const bool whole = length <= 511;
        EXPECT_EQ(ReadTableColumns(in, name, t.get()), whole ? 2 : 0);
        EXPECT_EQ(tq::IsTableFileCut(in), whole ? 0 : 1);
        if (!whole) {
            EXPECT_EQ(tq::GetTableFileDamage(in).kind, tq::FileDamage::kColumnLineTooLong);
            EXPECT_EQ(tq::GetTableFileDamage(in).table, "T");
        }
        CloseFileStream(in);
    }
}

// The reader knows when a row's lines are out of step with its columns: a one-line value's
// place holding a long value's continued line is a line lost or added, and the file is
// damaged. What the writer makes of a text ending in a backslash is read as that text, and an
// end marker in the middle of a row is a value unless no row can go on after it.
TEST_F(TabularFile, RowsOutOfStepAreDamageAndEveryWrittenValueIsRead) {
    // OID N8, NAME A10, DESC TXT, CODE A10; the second row is always 2 / b / d / c.
    const std::string second = "2\r\nb\r\nd\r\nc\r\n";
    struct Case {
        const char* what;
        std::string rows;
        tq::FileDamage damage;  // kUnsaid: the rows read
        std::string name = "", desc = "", code = "";
        bool cut = false;
    };
    const std::string ends =
        "/END_TABLE T\r\n\r\n/BEGIN_TABLE U\r\nX N8\r\n/BEGIN_DATA U\r\n/END_TABLE U\r\n";
    const Case cases[] = {
        {"whole", "1\r\nname\r\none\\\r\ntwo\r\nC1\r\n", tq::FileDamage::kUnsaid, "name", "one\r\ntwo", "C1"},
        {"the name's line lost", "1\r\none\\\r\ntwo\r\nC1\r\n", tq::FileDamage::kOutOfStep},
        {"the number's line lost", "name\r\none\\\r\ntwo\r\nC1\r\n", tq::FileDamage::kOutOfStep},
        {"a line cut at 240 in a number's place", "one\\\\\r\ntwo\r\nname\r\nd\r\nC1\r\n",
         tq::FileDamage::kOutOfStep},
        {"a text ending in a backslash, as the writer writes it", "1\r\nC:\\ \r\ntwo\r\nC:\\\r\n",
         tq::FileDamage::kUnsaid, "C:\\", "two", "C:\\"},
        {"a long text's line wider than its column in a text's place", "1\r\nn\r\nd\r\nabcdefghijkl\\\r\n",
         tq::FileDamage::kOutOfStep},
        {"a text wider than its column", "1\r\nabcdefghijkl\r\nd\r\nc\r\n", tq::FileDamage::kUnsaid,
         "abcdefghij", "d", "c", true},
        {"a text wider than its column with blanks where it is cut", "1\r\nabcd \t    kl\r\nd\r\nc\r\n",
         tq::FileDamage::kUnsaid, "abcd", "d", "c", true},
        {"an end marker naming another table", "1\r\n/END_TABLE of shelf\r\nd\r\nc\r\n",
         tq::FileDamage::kUnsaid, "/END_TABLE", "d", "c", true},
        {"an end marker naming the table, its row going on", "1\r\n/END_TABLE T\r\nd\r\nc\r\n",
         tq::FileDamage::kUnsaid, "/END_TABLE", "d", "c", true},
        {"an end marker alone, its row going on", "1\r\n/END_TABLE\r\nd\r\nc\r\n", tq::FileDamage::kUnsaid,
         "/END_TABLE", "d", "c"},
        {"the table's end inside a row", "1\r\n" + ends, tq::FileDamage::kEndInRow},
        {"the table's end inside the last row of the file", "1\r\n/END_TABLE T\r\n",
         tq::FileDamage::kEndInRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool damaged = c.damage != tq::FileDamage::kUnsaid;
        // A sound row stands before the one under test, and one more follows when the case should
        // read. A wrong count of lines in the odd row would therefore show in the row behind it.
        FileStream* in =
            OpenText("/BEGIN_TABLE T\r\nOID N8\r\nNAME A10\r\nDESC TXT\r\nCODE A10\r\n/BEGIN_DATA T\r\n" +
                     second + c.rows + (damaged ? "" : second + "/END_TABLE T\r\n"));
        TablePtr t = MakeTable({Column("OID", CELL_LONG), Column("NAME", CELL_TEXT, 10),
                                Column("DESC", CELL_LONGTEXT), Column("CODE", CELL_TEXT, 10)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, name, t.get()), 4);
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
        FreeTableRowBlocks(r);
        // The second row is the one under test. On damage the reader gives kCutRow, marks the file
        // and reports the kind, the table's name and the row's number, which counts from 1.
        const tq::RowRead read = tq::ReadTableRowChecked(in, name, r);
        if (damaged) {
            EXPECT_EQ(read, tq::RowRead::kCutRow);
            EXPECT_EQ(tq::IsTableFileCut(in), 1);
            EXPECT_EQ(tq::GetTableFileDamage(in).kind, c.damage);
            EXPECT_EQ(tq::GetTableFileDamage(in).table, "T");
            EXPECT_EQ(tq::GetTableFileDamage(in).row, 2);
        } else {
            ASSERT_EQ(read, tq::RowRead::kRow);
            char cell[64];
            FormatRecordCell(r, 1, cell, -1);
            EXPECT_EQ(std::string(cell), c.name);
            EXPECT_EQ(std::string(GlobalText(tq::GetRecordCellHandle(r, 2)).c_str()), c.desc);
            FormatRecordCell(r, 3, cell, -1);
            EXPECT_EQ(std::string(cell), c.code);
            EXPECT_EQ(tq::TableRowCutColumns(r).empty(), !c.cut);
            EXPECT_EQ(tq::IsTableRowRefused(r), 0);
            FreeTableRowBlocks(r);
            ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
            FreeTableRowBlocks(r);
            EXPECT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kEndOfTable);
            EXPECT_EQ(tq::IsTableFileCut(in), 0);
        }
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

// The writer ends no one-line value's line with a backslash, so that no such value is read as
// a line of the long value after it; readers trim the blank it adds.
TEST_F(TabularFile, TextsEndingInABackslashRoundTrip) {
    TablePtr t = MakeTable({Column("OID", CELL_LONG), Column("NAME", CELL_TEXT, 10),
                            Column("DESC", CELL_LONGTEXT), Column("FLAG", CELL_CHAR)});
    TableRecord* w = NewTableRecord(t.get());
    SetRecordCellLong(w, 0, 1);
    SetRecordCellFromText(w, 1, "C:\\dir\\");
    tq::SetRecordCellHandle(w, 2, GlobalBytes("x\\y", true));
    SetRecordCellChar(w, 3, '\\');
    const std::string bytes = Written([&](FileStream* out) {
        return WriteBeginTable(out, "T") && WriteTableColumns(out, t.get()) && WriteBeginData(out, "T") &&
               WriteTableRow(out, w) && WriteEndTable(out, "T");
    });
    // NAME ends in a backslash and is written with one blank after it, and so is the lone
    // backslash in FLAG. The long text x\y has its backslash in the middle and goes out unchanged.
    EXPECT_NE(bytes.find("\r\nC:\\dir\\ \r\nx\\y\r\n\\ \r\n"), std::string::npos) << bytes;
    FileStream* in = OpenText(bytes);
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_EQ(NextTableName(in, name), 1);
    TablePtr back = MakeTable({Column("OID", CELL_LONG), Column("NAME", CELL_TEXT, 10),
                               Column("DESC", CELL_LONGTEXT), Column("FLAG", CELL_CHAR)});
    ASSERT_EQ(ReadTableColumns(in, name, back.get()), 4);
    TableRecord* r = NewTableRecord(back.get());
    ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
    char cell[64];
    FormatRecordCell(r, 1, cell, -1);
    EXPECT_STREQ(cell, "C:\\dir\\");
    EXPECT_EQ(std::string(GlobalText(tq::GetRecordCellHandle(r, 2)).c_str()), "x\\y");
    FormatRecordCell(r, 3, cell, -1);
    EXPECT_STREQ(cell, "\\");
    EXPECT_EQ(tq::IsTableFileCut(in), 0);
    FreeTableRowBlocks(r);
    FreeTableRecord(r);
    FreeTableRowBlocks(w);
    FreeTableRecord(w);
    CloseFileStream(in);
}

// The dictionary's texts have no width: a long text's line longer than the format's is read
// whole, and the values after it stay in place.
TEST_F(TabularFile, ALongTextLineOfAnyLengthIsReadWhole) {
    // The lengths lie around 255 and 511, plus one beyond what 16 bits can count. The text goes in
    // twice with a break mark between, so both a continued line and a last line are tried at each
    // length.
    for (std::size_t length : {255u, 256u, 511u, 512u, 70000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 't');
        FileStream* in =
            OpenText("/BEGIN_TABLE T\r\nOID N8\r\nDESC TXT\r\nCODE A10\r\n/BEGIN_DATA T\r\n1\r\n" + text +
                     "\\\r\n" + text + "\r\nc\r\n/END_TABLE T\r\n");
        TablePtr t = MakeTable(
            {Column("OID", CELL_LONG), Column("DESC", CELL_LONGTEXT), Column("CODE", CELL_TEXT, 10)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, name, t.get()), 3);
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
        EXPECT_EQ(std::string(GlobalText(tq::GetRecordCellHandle(r, 1)).c_str()), text + "\r\n" + text);
        char cell[64];
        FormatRecordCell(r, 2, cell, -1);
        EXPECT_STREQ(cell, "c");
        FreeTableRowBlocks(r);
        EXPECT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kEndOfTable);
        EXPECT_EQ(tq::IsTableFileCut(in), 0);
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

// Damaged or foreign files: each row comes back with its values in their places, or the
// reader stops with a status that says how the file ended; values never shift.
TEST_F(TabularFile, DamagedFilesKeepValuesInPlaceOrSayWhereTheyEnded) {
    struct Row {
        LONG oid;
        std::string name;
        std::string memo;
        bool operator==(const Row&) const = default;
    };
    const std::string m255(255, 'm'), m254(254, 'm');
    const std::string next = "2\r\nsecond\r\nshort\r\n";
    const Row second{2, "second", "short"};
    using tq::RowRead;
    struct Case {
        const char* what;
        std::string data;  // the rows: OID N8, NAME A30, MEMO TXT
        std::vector<Row> rows;
        RowRead end;
    };
    // The backslashes at the end of a long text's line decide how it joins the next. One stands
    // for a line break, so the two parts get CR LF between them; two join the lines with nothing
    // between; with three, the last two are the join and the first is a character of the text, as
    // in 297 letters, one backslash and tail. One case puts the two backslashes on the 255th and
    // 256th place, so that a reader working in pieces of 255 would split them.
    const Case cases[] = {
        {"a 255-character long-text line",
         "1\r\nn\r\n" + m255 + "\r\n" + next,
         {{1, "n", m255}, second},
         RowRead::kEndOfTable},
        {"a 300-character line",
         "1\r\nn\r\n" + std::string(300, 'm') + "\r\n" + next,
         {{1, "n", std::string(300, 'm')}, second},
         RowRead::kEndOfTable},
        {"a 600-character line",
         "1\r\nn\r\n" + std::string(600, 'm') + "\r\n" + next,
         {{1, "n", std::string(600, 'm')}, second},
         RowRead::kEndOfTable},
        {"a 255-character line with a break mark",
         "1\r\nn\r\n" + m255 + "\\\r\ntail\r\n" + next,
         {{1, "n", m255 + "\r\ntail"}, second},
         RowRead::kEndOfTable},
        {"a 300-character line with a break mark",
         "1\r\nn\r\n" + std::string(299, 'm') + "\\\r\ntail\r\n" + next,
         {{1, "n", std::string(299, 'm') + "\r\ntail"}, second},
         RowRead::kEndOfTable},
        {"a 600-character line with a wrap mark",
         "1\r\nn\r\n" + std::string(598, 'm') + "\\\\\r\ntail\r\n" + next,
         {{1, "n", std::string(598, 'm') + "tail"}, second},
         RowRead::kEndOfTable},
        {"a 300-character line ending in three backslashes",
         "1\r\nn\r\n" + std::string(297, 'm') + "\\\\\\\r\ntail\r\n" + next,
         {{1, "n", std::string(297, 'm') + "\\tail"}, second},
         RowRead::kEndOfTable},
        {"a wrap mark astride the 255th character",
         "1\r\nn\r\n" + m254 + "\\\\\r\ntail\r\n" + next,
         {{1, "n", m254 + "tail"}, second},
         RowRead::kEndOfTable},
        {"over-long lines one after another",
         "1\r\nn\r\n" + std::string(600, 'm') + "\\\r\n" + std::string(300, 'x') + "\r\n" + next,
         {{1, "n", std::string(600, 'm') + "\r\n" + std::string(300, 'x')}, second},
         RowRead::kEndOfTable},
        {"a number wider than its column",
         "123456789\r\nn\r\nm\r\n" + next,
         {{123456789, "n", "m"}, second},
         RowRead::kEndOfTable},
        {"lower-case markers are values",
         "1\r\n/end_table T\r\n/begin_table U\r\n" + next,
         {{1, "/end_table T", "/begin_table U"}, second},
         RowRead::kEndOfTable},
    };
    // No end marker is added to these, so they show how the reading stops. In the case with an
    // added line the rows slip by one: the word added lands in OID and reads as 0, 2 in NAME and
    // second in MEMO; then short and the end marker are left, too few lines for a third row, and
    // the result is kCutRow. A file that stops between rows gives kEndOfFile instead.
    const Case cuts[] = {
        {"a file cut inside a row", "1\r\nn\r\nm\r\n2\r\nsecond\r\n", {{1, "n", "m"}}, RowRead::kCutRow},
        {"a file cut inside a long text", "1\r\nn\r\nm\\\\\r\n", {}, RowRead::kCutRow},
        {"a file cut after a line break mark", next + "1\r\nn\r\nm\\\r\n", {second}, RowRead::kCutRow},
        {"a file cut between rows", next, {second}, RowRead::kEndOfFile},
        // Only CR LF ends a line: any other end would shift every later value by one.
        {"a lone CR between two values", next + "1\r\nn\rm\r\n" + next, {second}, RowRead::kCutRow},
        {"a value ended by LF alone", "1\nn\r\nm\r\n" + next, {}, RowRead::kCutRow},
        {"a lone CR inside a long text", "1\r\nn\r\nm\\\r\nx\ry\r\n" + next, {}, RowRead::kCutRow},
        {"a CR at the very end", next + "1\r\nn\r", {second}, RowRead::kCutRow},
        {"a last line without its CR LF", next + "/END_TABLE T", {second}, RowRead::kCutRow},
        // Values that do not end on a whole row: a line was lost or added, and every value
        // after it would stand in another's place.
        {"a row cut short by the table's end", next + "1\r\n/END_TABLE T\r\n", {second}, RowRead::kCutRow},
        {"a value line added to a row",
         "1\r\nn\r\nm\r\nadded\r\n" + next + "/END_TABLE T\r\n",
         {{1, "n", "m"}, {0, "2", "second"}},
         RowRead::kCutRow},
        {"the end of another table", next + "/END_TABLE U\r\n", {second}, RowRead::kCutRow},
    };
    const std::string head = "/BEGIN_TABLE T\r\nOID N8\r\nNAME A30\r\nMEMO TXT\r\n/BEGIN_DATA T\r\n";
    // Reads all rows of one case until something other than a row comes back, then compares the
    // ending and the rows. The ASSERTs leave just this lambda, so a failing case does not keep the
    // following ones from running.
    auto check = [&](const Case& c, const std::string& file) {
        SCOPED_TRACE(c.what);
        FileStream* in = OpenText(file);
        TablePtr t = MakeTable(
            {Column("OID", CELL_LONG, 8), Column("NAME", CELL_TEXT, 30), Column("MEMO", CELL_LONGTEXT)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, name, t.get()), 3);
        std::vector<Row> rows;
        TableRecord* r = NewTableRecord(t.get());
        RowRead got;
        while ((got = tq::ReadTableRowChecked(in, name, r)) == RowRead::kRow) {
            Row row{};
            GetRecordCellRaw(r, 0, &row.oid, sizeof row.oid);
            char text[64];
            FormatRecordCell(r, 1, text, -1);
            row.name = text;
            HGLOBAL memo = tq::GetRecordCellHandle(r, 2);
            row.memo = memo ? static_cast<const char*>(GlobalLock(memo)) : "";
            if (memo)
                GlobalUnlock(memo);
            rows.push_back(row);
            FreeTableRowBlocks(r);
        }
        EXPECT_EQ(got, c.end);
        // A file that ends without its table's end marker counts as cut even when the last row was
        // whole, so kEndOfTable is the one ending that leaves the file unmarked.
        EXPECT_EQ(tq::IsTableFileCut(in), c.end == RowRead::kEndOfTable ? 0 : 1);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].oid, c.rows[i].oid) << "row " << i;
            EXPECT_EQ(rows[i].name, c.rows[i].name) << "row " << i;
            EXPECT_EQ(rows[i].memo, c.rows[i].memo) << "row " << i;
        }
        FreeTableRecord(r);
        CloseFileStream(in);
    };
    for (const Case& c : cases)
        check(c, head + c.data + "/END_TABLE T\r\n\r\n");
    for (const Case& c : cuts)
        check(c, head + c.data);
}

// A value the cell cannot keep as the file has it refuses its row, never the next ones:
// the reader still takes every line of the row.
TEST_F(TabularFile, ValuesThatDoNotFitTheirCellRefuseTheirRow) {
    struct Case {
        const char* what;
        std::string oid, count, name;  // OID N8 (long), CNT N5 (16 bits), NAME A30
        bool refused;
        // Default for the float line, so cases about other columns need not name it. An XNUM value
        // is set in a single case, where a column the layout lacks accepts x.y without refusing
        // the row.
        std::string amount = "2.500000";  // AMT N20,2 (float)
        std::string extra = "7";          // XNUM N8, a column the layout lacks
    };
    // The limits are those of the cell and not of the column line: -2147483648 has 11 characters
    // in an N8 column and is read, while 2147483648 is one more than 32 bits hold. Numbers with
    // many leading characters are refused when digits other than zero lie past the part the cell
    // reads, since 42 would come back as 4 or 0; zeros there change nothing. Floats may have an
    // exponent, integers take neither that nor a fraction, and 1e39 is above the single-precision
    // limit of about 3.4e38.
    const Case cases[] = {
        {"values that fit", "-2147483648", "-32768", "plain", false},
        {"the largest values", "2147483647", "32767", "plain", false},
        {"empty numbers, read as 0", "", "", "n", false, ""},
        {"a 30-digit number", "123456789012345678901234567890", "1", "n", true},
        {"a number one beyond 32 bits", "2147483648", "1", "n", true},
        {"a 16-bit number too large", "1", "32768", "n", true},
        {"a 16-bit number too small", "1", "-32769", "n", true},
        {"digits beyond what the cell reads", "0000000000000000000000042", "1", "n", true},
        {"a number ending on the last character read", "   -0000000000000042", "1", "n", false},
        {"a number ending one character past it", "   -00000000000000042", "1", "n", true},
        {"zeros past it that change nothing", "0000000000000000000000000", "1", "n", false},
        {"a 0 byte in a text", "1", "1", std::string("ab\0cd", 5), true},
        {"a 0 byte in a number", "1",
         std::string("1\0"
                     "2",
                     3),
         "n", true},
        // Text in a number cell would be read as its first digits, or as 0.
        {"a word in a number cell", "ISBN", "1", "n", true},
        {"digits and a letter", "12x", "1", "n", true},
        {"an exponent in an integer", "1e5", "1", "n", true},
        {"a plus sign", "+7", "+2", "n", false, "+2.5"},
        {"a minus sign alone", "-", "1", "n", true},
        {"a plus sign alone", "1", "+", "n", true},
        {"two signs", "+-7", "1", "n", true},
        {"a fraction in an integer", "1", "1.5", "n", true},
        {"a word in a 16-bit cell", "1", "two", "n", true},
        {"a float with an exponent", "1", "1", "n", false, "2.5e3"},
        {"a float without digits after its point", "1", "1", "n", false, "-3."},
        {"a word in a float cell", "1", "1", "n", true, "two"},
        {"a float with two points", "1", "1", "n", true, "1.2.3"},
        {"a float beyond single precision", "1", "1", "n", true, "1e39"},
        {"a column the layout lacks holds anything", "1", "1", "n", false, "2.500000", "x.y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStream* in = OpenText(
            "/BEGIN_TABLE T\r\nOID N8\r\nCNT N5\r\nNAME A30\r\nAMT N20,2\r\nXNUM N8\r\n"
            "/BEGIN_DATA T\r\n" +
            c.oid + "\r\n" + c.count + "\r\n" + c.name + "\r\n" + c.amount + "\r\n" + c.extra +
            "\r\n7\r\n8\r\nnext\r\n0.5\r\n9\r\n/END_TABLE T\r\n");
        TablePtr t = MakeTable({Column("OID", CELL_LONG, 8), Column("CNT", CELL_SHORT, 5),
                                Column("NAME", CELL_TEXT, 30), Column("AMT", CELL_FLOAT)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, name, t.get()), 5);
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
        // Refusal is a mark on the row: the reading status is still kRow, so a caller has to ask
        // for the mark before it uses the values.
        EXPECT_EQ(tq::IsTableRowRefused(r), c.refused ? 1 : 0);
        ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
        EXPECT_EQ(tq::IsTableRowRefused(r), 0);
        char cell[64];
        FormatRecordCell(r, 2, cell, -1);
        EXPECT_STREQ(cell, "next");
        EXPECT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kEndOfTable);
        EXPECT_EQ(tq::IsTableFileCut(in), 0);
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

// A table the scan for the next one passes over is held to what its reader holds it to: its
// lines end in CR LF, its values end on a whole row and its end is there. Lines between
// tables are no table's, and a file that ends after a whole table is whole.
TEST_F(TabularFile, ATablePassedOverIsCheckedAsItsReaderWouldCheckIt) {
    const std::string t =
        "/BEGIN_TABLE T\r\nOID N8\r\nNAME A30\r\n/BEGIN_DATA T\r\n1\r\na\r\n/END_TABLE T\r\n";
    const std::string u = "/BEGIN_TABLE U\r\nOID N8\r\n/BEGIN_DATA U\r\n2\r\n/END_TABLE U\r\n";
    // Builds the two tables with one spot changed. The search takes the first match, so a and its
    // line end hit the value in T, the first lower-case a in the text, and T with two line ends
    // hits the end of T's end marker.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = t + "\r\n" + u + "\r\n";
        return text.replace(text.find(from), from.size(), to);
    };
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string text;
        Names names;
        int damaged;
    };
    // Damage to T does not keep U from being found: the scan goes on and the file just stays
    // marked. The blank line between the tables belongs to none, so its LF alone is no damage. A
    // last line without CR LF is damage even when, as with U's end marker, its text is complete,
    // because the file may have been cut there.
    const Case cases[] = {
        {"whole", t + "\r\n" + u + "\r\n", {"T", "U"}, 0},
        {"cut after a whole table", t + "\r\n" + u, {"T", "U"}, 0},
        {"an empty line between tables ended by LF alone", replaced("T\r\n\r\n", "T\r\n\n"), {"T", "U"}, 0},
        {"a value ended by LF alone", replaced("a\r\n", "a\n"), {"T", "U"}, 1},
        {"a lone CR in a value", replaced("a\r\n", "a\rb\r\n"), {"T", "U"}, 1},
        {"a column line ended by LF alone", replaced("NAME A30\r\n", "NAME A30\n"), {"T", "U"}, 1},
        {"a row cut short by its table's end", replaced("a\r\n", ""), {"T", "U"}, 1},
        {"a file that ends inside a table", t.substr(0, t.find("/END_TABLE")), {"T"}, 1},
        {"a file that ends after a table's first line", "/BEGIN_TABLE T\r\n", {"T"}, 1},
        {"a last line without its CR LF", t + "\r\n/BEGI", {"T"}, 1},
        {"a table's last line without its CR LF", t + "\r\n" + u.substr(0, u.size() - 2), {"T", "U"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStream* in = OpenText(c.text);
        char name[TABLE_NAME_CHARS + 1];
        Names names;
        while (NextTableName(in, name))
            names.push_back(name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(tq::IsTableFileCut(in), c.damaged);
        CloseFileStream(in);
    }
}

// A column list that the file ends in, or whose lines end otherwise than in CR LF, marks the
// file as damaged; a file cut between two tables is whole.
TEST_F(TabularFile, AColumnListCutOrWithStrayLineEndsMarksADamagedFile) {
    struct Case {
        const char* what;
        std::string text;
        int columns;
        int damaged;
    };
    // In the first four cases the column list is not usable and the result is 0. A stray LF or CR
    // is not taken as a line end, which would have given the two columns OID and NAME. The last
    // two cases read their column and an empty table to the end; the blank line after the table
    // may be missing.
    const Case cases[] = {
        {"cut inside the columns", "/BEGIN_TABLE T\r\nOID N8\r\nNAME A3", 0, 1},
        {"cut after the table's name", "/BEGIN_TABLE T\r\n", 0, 1},
        {"a column ended by LF alone",
         "/BEGIN_TABLE T\r\nOID N8\nNAME A30\r\n/BEGIN_DATA T\r\n/END_TABLE T\r\n", 0, 1},
        {"a lone CR in the columns",
         "/BEGIN_TABLE T\r\nOID N8\rNAME A30\r\n/BEGIN_DATA T\r\n/END_TABLE T\r\n", 0, 1},
        {"whole", "/BEGIN_TABLE T\r\nOID N8\r\n/BEGIN_DATA T\r\n/END_TABLE T\r\n\r\n", 1, 0},
        {"cut between two tables", "/BEGIN_TABLE T\r\nOID N8\r\n/BEGIN_DATA T\r\n/END_TABLE T\r\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStream* in = OpenText(c.text);
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        TablePtr t = MakeTable({Column("OID", CELL_LONG, 8)});
        EXPECT_EQ(ReadTableColumns(in, name, t.get()), c.columns);
        // Rows are read only where a column list was found. Reading on to the table's end and the
        // file's end shows that neither marks a whole file as damaged.
        if (c.columns) {
            TableRecord* r = NewTableRecord(t.get());
            EXPECT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kEndOfTable);
            FreeTableRecord(r);
            EXPECT_EQ(NextTableName(in, name), 0);
        }
        EXPECT_EQ(tq::IsTableFileCut(in), c.damaged);
        CloseFileStream(in);
    }
}

// An empty long text is no text wherever it stands in a row, and the values after it stay in
// place; a blank line and a lone mark are texts read as before.
TEST_F(TabularFile, EmptyLongTextsAreNoTextsAndKeepTheValuesAfterThemInPlace) {
    // Each group of lines is one row in the order MEMO, OID, NOTE. An empty line is a whole value,
    // also as the row's first, so the OID behind it stays in place. In the last row MEMO is three
    // blanks, which gives no text, and NOTE is a lone backslash with an empty line after it, which
    // gives a text of one line break.
    FileStream* in = OpenText(
        "/BEGIN_TABLE T\r\nMEMO TXT\r\nOID N8\r\nNOTE TXT\r\n/BEGIN_DATA T\r\n"
        "\r\n1\r\nnote\\\r\ntwo\r\n"
        "memo\r\n2\r\n\r\n"
        "\r\n3\r\n\r\n"
        "   \r\n4\r\n\\\r\n\r\n"
        "/END_TABLE T\r\n\r\n");
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_EQ(NextTableName(in, name), 1);
    TablePtr t = MakeTable(
        {Column("OID", CELL_LONG, 8), Column("MEMO", CELL_LONGTEXT), Column("NOTE", CELL_LONGTEXT)});
    ASSERT_EQ(ReadTableColumns(in, name, t.get()), 3);
    auto text = [](TableRecord* r, int column) {
        return std::string(GlobalText(tq::GetRecordCellHandle(r, column)).c_str());
    };
    struct Row {
        const char* oid;
        std::string memo;
        std::string note;
    };
    const Row rows[] = {{"1", "<null>", "note\r\ntwo"},
                        {"2", "memo", "<null>"},
                        {"3", "<null>", "<null>"},
                        {"4", "<null>", "\r\n"}};
    for (const Row& want : rows) {
        SCOPED_TRACE(want.oid);
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kRow);
        char cell[32];
        FormatRecordCell(r, 0, cell, -1);
        EXPECT_STREQ(cell, want.oid);
        EXPECT_EQ(text(r, 1), want.memo);
        EXPECT_EQ(text(r, 2), want.note);
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
    }
    TableRecord* r = NewTableRecord(t.get());
    EXPECT_EQ(tq::ReadTableRowChecked(in, name, r), tq::RowRead::kEndOfTable);
    FreeTableRecord(r);
    EXPECT_EQ(tq::IsTableFileCut(in), 0);
    CloseFileStream(in);
}

TEST_F(TabularFile, LongTextsRoundTripExactly) {
    std::string five_hundred(500, 'a');
    std::string words;
    // Ten words of 59 letters with a blank after each, so the blanks stand at 59, 119, 179, 239
    // and so on. One falls just at the end of a 240-character line, which the check at the bottom
    // looks at.
    for (int i = 0; i < 10; ++i)
        words += std::string(59, static_cast<char>('a' + i)) + " ";
    // The texts are chosen around the marks of the format: lone CR and LF next to CR LF,
    // backslashes where a line or the text ends, blanks at the end, and lines that fill 240
    // characters exactly or break beside a backslash.
    const std::string cases[] = {
        five_hundred,
        words,
        "two\r\nlines",
        "lone\nfeed",
        "lone\rreturn",
        "\n\nleading feeds",
        "ends with a break\r\n",
        "ends with feeds\n\n",
        "line ends in a backslash\\\r\nnext",
        "text ends in a backslash\\",
        "double\\\\",
        "trailing blank ",
        "tab at the end\t",
        "\r\n",
        std::string(240, 'b') + "\r\n" + std::string(240, 'c'),
        std::string(239, 'd') + "\\" + std::string(10, 'e'),
        "mixed\r\nbreaks\nand\rall\r\n\r\n",
    };
    TablePtr t =
        MakeTable({Column("OID", CELL_LONG), Column("DESC", CELL_LONGTEXT), Column("END", CELL_LONG)});
    for (const std::string& text : cases) {
        TableRecord* w = NewTableRecord(t.get());
        SetRecordCellLong(w, 0, 1);
        SetRecordCellLong(w, 2, 2);
        tq::SetRecordCellHandle(w, 1, GlobalBytes(text, true));
        std::string file = Written([&](FileStream* s) { return WriteTableRow(s, w); });
        FreeTableRowBlocks(w);
        FreeTableRecord(w);

        FileStream* in = Open(Path("out.txt"), kFileRead);
        // No column list is read here, so its result is set by hand: three columns in the file,
        // and each column's controlId holding its place in the file counted from 1. Without this
        // the reader would not know which cell a line belongs to.
        t->fileColumnCount = 3;
        for (int i = 0; i < 3; ++i)
            GetTableColumn(t.get(), i)->controlId = i + 1;
        TableRecord* r = NewTableRecord(t.get());
        ASSERT_EQ(ReadTableRow(in, "T", r), 1) << file;
        HGLOBAL h = tq::GetRecordCellHandle(r, 1);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h))), text) << file;
        GlobalUnlock(h);
        char end[16];
        FormatRecordCell(r, 2, end, -1);
        EXPECT_STREQ(end, "2") << "the value after the text is still in its place:\n" << file;
        FreeTableRowBlocks(r);
        FreeTableRecord(r);
        CloseFileStream(in);
        // The loop variable is a reference, so comparing addresses tells which case this is. The
        // 500 letters give lines of 240, 240 and 20, and two backslashes at a line's end say that
        // the text goes on without a break.
        if (&text == &cases[0]) {
            std::string a(240, 'a'), z(20, 'a');
            EXPECT_EQ(file, "1\r\n" + a + "\\\\\r\n" + a + "\\\\\r\n" + z + "\r\n2\r\n");
        }
        if (&text == &cases[1]) {
            // Cut just before a blank, which begins the next line.
            EXPECT_EQ(file.substr(3, 242), words.substr(0, 239) + "\\\\\r");
            // Offsets: the text starts at 3 behind the OID line; 239 characters, two backslashes
            // and CR are 242, and LF is at 245. The next line starts at 246 with the blank that
            // stood at 239 of the text, followed by the character at 240.
            EXPECT_EQ(file.substr(246, 2), " " + words.substr(240, 1));
        }
    }
}

TEST_F(TabularFile, FindsAndRewindsTables) {
    // The second table's name is in lower case with blanks around it, and comes back trimmed and
    // in upper case.
    FileStream* in = OpenText(
        "/BEGIN_TABLE QELHEAD\r\nNAME A30\r\n/BEGIN_DATA QELHEAD\r\nx\r\n/END_TABLE QELHEAD\r\n\r\n"
        "/BEGIN_TABLE  qelmodl  \r\nOID N8\r\n/BEGIN_DATA QELMODL\r\n/END_TABLE QELMODL\r\n\r\n");
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_EQ(NextTableName(in, name), 1);
    EXPECT_STREQ(name, "QELHEAD");
    ASSERT_EQ(NextTableName(in, name), 1);
    EXPECT_STREQ(name, "QELMODL");
    // Goes back to the table last found and not to the start of the file, so the next search gives
    // QELMODL again and not QELHEAD.
    ASSERT_EQ(RewindToTable(in), 1);
    ASSERT_EQ(NextTableName(in, name), 1);
    EXPECT_STREQ(name, "QELMODL");
    // An empty table: the data ends at once.
    TablePtr t = MakeTable({Column("OID", CELL_LONG, 8)});
    ASSERT_EQ(ReadTableColumns(in, name, t.get()), 1);
    TableRecord* r = NewTableRecord(t.get());
    EXPECT_EQ(ReadTableRow(in, name, r), 0);
    FreeTableRecord(r);
    EXPECT_EQ(NextTableName(in, name), 0);
    CloseFileStream(in);

    in = OpenText("/BEGIN_TABLE A\r\n/BEGIN_TABLE B\r\n");
    // The name is matched without regard to case. The second search goes on from there and does
    // not return to the start, so A, which lies before B, is not found.
    EXPECT_EQ(SkipToTable(in, "b"), 1);
    EXPECT_EQ(SkipToTable(in, "A"), 0);
    CloseFileStream(in);
}

TEST_F(TabularFile, ListsTheLaterOfTwoEqualColumnNamesAndReadsEveryValueWhole) {
    FileStream* in = OpenText(
        "/BEGIN_TABLE T\r\nNAME A10\r\nMEMO TXT\r\nNAME A10\r\nOID N8\r\n/BEGIN_DATA T\r\n"
        "old\r\nmemo\\\r\nmore\r\nnew\r\n5\r\n/END_TABLE T\r\n");
    TablePtr t = MakeTable({Column("NAME", CELL_TEXT, 10), Column("OID", CELL_LONG)});
    char name[TABLE_NAME_CHARS + 1];
    ASSERT_EQ(NextTableName(in, name), 1);
    ASSERT_EQ(ReadTableColumns(in, "T", t.get()), 4);
    // controlId is the place in the file, counted from 1, and the third column line wins over the
    // first. The first NAME and the unknown MEMO still take their lines, MEMO two of them, or new
    // and 5 would not land where they do.
    EXPECT_EQ(GetTableColumn(t.get(), 0)->controlId, 3);
    TableRecord* r = NewTableRecord(t.get());
    ASSERT_EQ(ReadTableRow(in, "T", r), 1);
    char cell[16];
    FormatRecordCell(r, 0, cell, -1);
    EXPECT_STREQ(cell, "new");
    FormatRecordCell(r, 1, cell, -1);
    EXPECT_STREQ(cell, "5");
    FreeTableRowBlocks(r);
    FreeTableRecord(r);
    CloseFileStream(in);
}

// Rows read from a file keep each text at its length, not at its column's width. Kept side by
// side, every row still reads as a row of the columns' widths holds it (read into a row made
// before the columns were read, which keeps them so): a text filling its column beside an empty
// one, a text cut to its width, blanks inside. A kept row's texts then change in place or move
// to a block of their own without taking their neighbours' characters along.
TEST_F(TabularFile, RowsKeptFromAFileHoldEveryTextAsTheirColumnsWould) {
    // The text columns are five wide. The pairs put a full text next to an empty one in both
    // orders, fill both, leave both empty, and cut abcdefgh to abcde.
    const std::vector<std::vector<std::string>> rows = {{"abcde", ""},  {"", "abcde"}, {"abcde", "fghij"},
                                                        {"a", "b"},     {"", ""},      {"abcdefgh", "x"},
                                                        {"a b c", " d"}};
    std::string text = "/BEGIN_TABLE T\r\nA A5\r\nB A5\r\nOID N8\r\n/BEGIN_DATA T\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += rows[i][0] + "\r\n" + rows[i][1] + "\r\n" + std::to_string(i + 1) + "\r\n";
    text += "/END_TABLE T\r\n\r\n";
    auto layout = [] {
        return MakeTable({Column("A", CELL_TEXT, 5), Column("B", CELL_TEXT, 5), Column("OID", CELL_LONG)});
    };
    char name[TABLE_NAME_CHARS + 1];

    FileStream* in = OpenText(text);
    TablePtr wide = layout();
    // This record has to be made before ReadTableColumns; made afterwards, it would hold its texts
    // apart from the cells, like the rows kept below, and would be no yardstick for them.
    TableRecord* reference = NewTableRecord(wide.get());
    ASSERT_EQ(NextTableName(in, name), 1);
    ASSERT_EQ(ReadTableColumns(in, "T", wide.get()), 3);
    std::vector<std::vector<std::string>> widths;  // each text cell's bytes at the column's width
    while (ReadTableRow(in, "T", reference)) {
        widths.emplace_back();
        for (int column = 0; column < 2; ++column) {
            // Five bytes without room for a terminator: a full text fills them, and a shorter one
            // is followed by null bytes, so the string is built with the size given.
            char bytes[5];
            ASSERT_EQ(GetRecordCellRaw(reference, column, bytes, -1), 1);
            widths.back().emplace_back(bytes, sizeof bytes);
        }
    }
    CloseFileStream(in);
    FreeTableRecord(reference);
    ASSERT_EQ(widths.size(), rows.size());
    EXPECT_EQ(widths[0][0], "abcde");
    EXPECT_EQ(widths[0][1], std::string(5, '\0'));

    in = OpenText(text);
    TablePtr kept = layout();
    ASSERT_EQ(NextTableName(in, name), 1);
    ASSERT_EQ(ReadTableColumns(in, "T", kept.get()), 3);
    EXPECT_LT(kept->recordSize, wide->recordSize) << "the texts are kept apart from the cells";
    for (;;) {
        // A new record for each row, since an appended one belongs to the table from then on. The
        // last record, for which no row was left, is not appended and is freed here.
        TableRecord* r = NewTableRecord(kept.get());
        if (!ReadTableRow(in, "T", r)) {
            FreeTableRecord(r);
            break;
        }
        AppendTableRow(kept.get(), r);
    }
    CloseFileStream(in);
    // Looks at one kept row through the raw bytes padded to the width, the formatted text, and the
    // cell's address, which must all agree. An oid of -1 stands for the number the file gave, the
    // row's index plus 1.
    auto expectRow = [&](int row, const std::string& a, const std::string& b, int oid = -1) {
        const TableRecord* r = GetTableRow(kept.get(), row);
        const std::string want[] = {a, b};
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            std::string padded = want[column];
            padded.resize(5, '\0');
            char bytes[5];
            ASSERT_EQ(GetRecordCellRaw(r, column, bytes, -1), 1);
            EXPECT_EQ(std::string(bytes, sizeof bytes), padded);
            char formatted[16];
            FormatRecordCell(r, column, formatted, -1);
            EXPECT_EQ(formatted, want[column]);
            const BYTE* cell = tq::RecordCell(r, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(cell),
                                  strnlen(reinterpret_cast<const char*>(cell), 5)),
                      want[column]);
        }
        char number[16];
        FormatRecordCell(r, 2, number, -1);
        EXPECT_EQ(std::string(number), std::to_string(oid < 0 ? row + 1 : oid));
    };
    ASSERT_EQ(CountTableRows(kept.get()), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        expectRow(static_cast<int>(i), widths[i][0].substr(0, widths[i][0].find('\0')),
                  widths[i][1].substr(0, widths[i][1].find('\0')));
    // Written out, a kept row gives the lines its file had.
    EXPECT_EQ(Written([&](FileStream* s) { return WriteTableRow(s, GetTableRow(kept.get(), 2)); }),
              "abcde\r\nfghij\r\n3\r\n");

    // Shorter in place, longer into a new block, a full width without its NUL, empty again.
    TableRecord* r = GetTableRow(kept.get(), 0);
    ASSERT_EQ(SetRecordCellFromText(r, 0, "zz"), 1);
    expectRow(0, "zz", "");
    ASSERT_EQ(SetRecordCellFromText(r, 1, "vwxyz-cut"), 1);
    expectRow(0, "zz", "vwxyz");
    ASSERT_EQ(SetRecordCellFromText(r, 0, "abcde"), 1);
    expectRow(0, "abcde", "vwxyz");
    ASSERT_EQ(SetRecordCellRaw(r, 1, "12345", 5), 1);
    expectRow(0, "abcde", "12345");
    // The source lies in the same row: two characters into B's 12345 gives 345. The setter may
    // have to move the row's texts to make room, and must not lose the source while it does.
    ASSERT_EQ(SetRecordCellFromText(r, 0, reinterpret_cast<const char*>(tq::RecordCell(r, 1)) + 2), 1);
    expectRow(0, "345", "12345");
    ASSERT_EQ(SetRecordCellFromText(r, 1, ""), 1);
    expectRow(0, "345", "");
    expectRow(1, "", "abcde");
    ASSERT_EQ(ResetRecordCells(r), 1);
    expectRow(0, "", "", 0);
}

// One row read again and again, as the section readers read: each row's texts are whole
// whether they fit the room the row had, grow it where it is the table's newest, or move to a
// block of their own once another row of the table was made after it.
TEST_F(TabularFile, ARowReadAgainHoldsEachRowsTextsWhereverTheyGo) {
    // The lengths go up and down, 3, 16, 1, 20 and 10 characters a row, so the texts both fit the
    // room left by an earlier row and outgrow it.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"ab", "c"}, {"abcdefgh", "ijklmnop"}, {"a", ""}, {"abcdefghij", "klmnopqrst"}, {"", "uvwxyzabcd"}};
    std::string text = "/BEGIN_TABLE T\r\nA A10\r\nB A10\r\n/BEGIN_DATA T\r\n";
    for (const auto& [a, b] : rows)
        text += a + "\r\n" + b + "\r\n";
    text += "/END_TABLE T\r\n\r\n";
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "a row made after it" : "the newest row");
        FileStream* in = OpenText(text);
        TablePtr t = MakeTable({Column("A", CELL_TEXT, 10), Column("B", CELL_TEXT, 10)});
        char name[TABLE_NAME_CHARS + 1];
        ASSERT_EQ(NextTableName(in, name), 1);
        ASSERT_EQ(ReadTableColumns(in, "T", t.get()), 2);
        TableRecord* r = NewTableRecord(t.get());
        TableRecord* later = nullptr;
        for (const auto& [a, b] : rows) {
            ASSERT_EQ(ReadTableRow(in, "T", r), 1);
            char cell[16];
            FormatRecordCell(r, 0, cell, -1);
            EXPECT_EQ(cell, a);
            FormatRecordCell(r, 1, cell, -1);
            EXPECT_EQ(cell, b);
            // Made after the first row was read, so from the second row on r is no longer the
            // table's newest record and cannot grow in place.
            if (another && !later) {
                later = NewTableRecord(t.get());
                ASSERT_EQ(SetRecordCellFromText(later, 1, "later"), 1);
            }
        }
        EXPECT_EQ(ReadTableRow(in, "T", r), 0);
        if (later) {
            char cell[16];
            FormatRecordCell(later, 1, cell, -1);
            EXPECT_STREQ(cell, "later");
        }
        FreeTableRecord(later);
        FreeTableRecord(r);
        CloseFileStream(in);
    }
}

TEST_F(TabularFile, BadFilesGiveZeroNeverACrash) {
    const std::string binary =
        std::string("\x00\x01\xff\xfe/BEGIN_TABLE\x00\x1a\x80", 20) + std::string(3000, '\x7f');
    std::string many = "/BEGIN_TABLE T\r\n";
    // Runs to kMaxFileColumns inclusive and so declares one column too many, which makes the whole
    // list unreadable instead of cutting it.
    for (int i = 0; i <= tq::kMaxFileColumns; ++i)
        many += "C" + std::to_string(i) + " N8\r\n";
    many += "/BEGIN_DATA T\r\n";
    struct Case {
        const char* what;
        std::string text;
        int columns;  // what ReadTableColumns gives
        int rows;     // rows read in full
    };
    // A count of 0 columns means the list was not usable and no row is tried. Where the columns
    // read but the file ends inside a row or a hex block, the row does not count. The value zz! is
    // not hex, yet its row counts as read.
    const Case cases[] = {
        {"ends before the data", "/BEGIN_TABLE T\r\nOID N8\r\n", 0, 0},
        {"ends inside a row",
         "/BEGIN_TABLE T\r\nOID N8\r\nMEMO TXT\r\nB BIN\r\n/BEGIN_DATA T\r\n1\r\nm\\\r\n", 3, 0},
        {"ends inside a hex block",
         "/BEGIN_TABLE T\r\nOID N8\r\nB BIN\r\nC N8\r\n/BEGIN_DATA T\r\n1\r\n00ff\\\r\n", 3, 0},
        {"another table before the data", "/BEGIN_TABLE T\r\nOID N8\r\n/BEGIN_TABLE U\r\n", 0, 0},
        {"binary bytes", binary, 0, 0},
        {"too many columns", many, 0, 0},
        {"huge text width", "/BEGIN_TABLE T\r\nX A4000000000\r\n/BEGIN_DATA T\r\nvalue\r\n/END_TABLE T\r\n",
         1, 1},
        {"hex digits that are not", "/BEGIN_TABLE T\r\nB BIN\r\n/BEGIN_DATA T\r\nzz!\r\n/END_TABLE T\r\n", 1,
         1},
        {"a long first column", "/BEGIN_TABLE T\r\nM TXT\r\n/BEGIN_DATA T\r\n/END_TABLE T\r\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStream* in = OpenText(c.text);
        ASSERT_NE(in, nullptr);
        char name[TABLE_NAME_CHARS + 1];
        NextTableName(in, name);
        TablePtr t = MakeTable({Column("OID", CELL_LONG)});
        EXPECT_EQ(ReadTableColumns(in, name, t.get()), c.columns);
        // Bounds the record whatever the column lines claim: the width 4000000000 in one case must
        // be held to kMaxFileTextWidth instead of being allocated.
        EXPECT_LE(t->recordSize, 4u * tq::kMaxFileColumns + tq::kMaxFileTextWidth);
        int rows = 0;
        if (c.columns) {
            for (;;) {
                TableRecord* r = NewTableRecord(t.get());
                int got = ReadTableRow(in, name, r);
                // The blocks are freed even when the row was not read in full, because a row that
                // stops halfway may already hold some.
                FreeTableRowBlocks(r);
                FreeTableRecord(r);
                if (!got)
                    break;
                ++rows;
            }
        }
        EXPECT_EQ(rows, c.rows);
        CloseFileStream(in);
    }
}

TEST_F(TabularFile, FreesBlocksOnlyOfOwnedOrMarkedRows) {
    TablePtr t =
        MakeTable({Column("STATE", CELL_INT), Column("FLAGS", CELL_SHORT), Column("DATA", CELL_BINARY)});
    TableRecord* r = NewTableRecord(t.get());
    EXPECT_EQ(FreeTableRowIfOwned(nullptr, 0), 1);
    SetRecordCellInt(r, 0, 1);
    // In state 1 the call leaves the row alone and says so with 0; with 5, further down, it frees
    // the row's blocks and gives 1. The flags cell works alike, 1 for keep and 4 for free.
    EXPECT_EQ(FreeTableRowIfOwned(r, 0), 0);
    SetRecordCellShort(r, 1, 1);
    EXPECT_EQ(FreeTableRowIfMarked(r, 1), 0);
    tq::SetRecordCellHandle(r, 2, GlobalBytes("x", false));
    SetRecordCellInt(r, 0, 5);
    EXPECT_EQ(FreeTableRowIfOwned(r, 0), 1);  // freed here; ASan would see a leak otherwise
    tq::SetRecordCellHandle(r, 2, GlobalBytes("y", false));
    SetRecordCellShort(r, 1, 4);
    EXPECT_EQ(FreeTableRowIfMarked(r, 1), 1);
    FreeTableRecord(r);
}

// Whole model files, read as a model reader reads them and written out again from the rows
// read, come out as they went in.
struct GeneratedModel {
    const char* what;
    bool physical;
    // How many objects the sample writer is asked for, and below it how many tables; with 0 tables
    // the check of the table's row count is left out.
    int objects;
    int tables;
};

// Joins the file helpers with a parameter, so one test body runs for each model in the list at the
// end.
class GeneratedModelFile : public TabularFile, public ::testing::WithParamInterface<GeneratedModel> {};

TEST_P(GeneratedModelFile, ReadsBackAndWritesOutByteForByte) {
    const GeneratedModel& c = GetParam();
    FileStream* out = Open(Path("model.txt"), kFileCreate);
    ASSERT_EQ(tq::samples::WriteModelFile(out, c.physical, c.objects, c.tables), 1);
    ASSERT_EQ(CloseFileStream(out), 1);
    const std::string written = tq::test::ReadFile(Path("model.txt"));

    FileStream* in = Open(Path("model.txt"), kFileRead);
    tq::samples::ReadModel model;
    ASSERT_EQ(tq::samples::ReadModelFile(in, model), 1);
    EXPECT_EQ(tq::IsTableFileCut(in), 0);
    CloseFileStream(in);
    // A physical model has 5 tables in the file, the other kind 8. In the case that asks for
    // tables, the third one holds a row for each.
    ASSERT_EQ(model.tables.size(), c.physical ? 5u : 8u);
    if (c.tables) {
        EXPECT_EQ(CountTableRows(model.tables[2].rows.get()), c.tables);
    }

    out = Open(Path("again.txt"), kFileCreate);
    ASSERT_EQ(tq::samples::WriteReadModel(out, model), 1);
    ASSERT_EQ(CloseFileStream(out), 1);
    const std::string again = tq::test::ReadFile(Path("again.txt"));
    // Sizes are compared first and fatally: std::mismatch below walks written by the length of
    // again and would run past its end if it were shorter.
    ASSERT_EQ(again.size(), written.size());
    // Compares to a plain bool, so that a failure prints the offset of the first difference and
    // not two whole files.
    EXPECT_TRUE(again == written) << "first difference at byte "
                                  << std::mismatch(again.begin(), again.end(), written.begin()).first -
                                         again.begin();
}

// The what text becomes part of the test's name, so it must consist of letters, digits or
// underscores and be different for each entry.
INSTANTIATE_TEST_SUITE_P(Models, GeneratedModelFile,
                         ::testing::Values(GeneratedModel{"Cdm1000Objects", false, 1000, 0},
                                           GeneratedModel{"Cdm10000Objects", false, 10000, 0},
                                           GeneratedModel{"Pdm1000Objects", true, 1000, 0},
                                           GeneratedModel{"Pdm10000Objects", true, 10000, 0},
                                           GeneratedModel{"Pdm2000Tables", true, 12000, 2000}),
                         [](const auto& model) { return std::string(model.param.what); });

}  // namespace
