/*
 * Checks metafiles from recording to playback, mostly with one fixed drawing. The drawing is made
 * straight onto a canvas and also recorded, so equal pixels prove that the records carry
 * everything, mapping included. Other tests compare or build the raw bytes: a 9-word header
 * followed by records that each start with their size in words and a function number. Malformed
 * framing has to be refused on loading, while a bad parameter only makes playback skip that
 * record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi_canvas.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A drawing that uses the records the program makes: objects, shapes, text, mapping.
void Draw(HDC dc) {
    // The mode comes before the extents, which the fixed-scale modes ignore. 200 by 100 logical
    // units on 100 by 50 pixels halves everything: the rectangle (10, 10, 90, 60) lands on (5, 5,
    // 45, 30).
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 200, 100, nullptr);
    SetViewportExtEx(dc, 100, 50, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 200));
    HBRUSH brush = CreateSolidBrush(RGB(250, 200, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 10, 10, 90, 60);
    Ellipse(dc, 100, 10, 190, 90);
    const POINT tri[] = {{20, 90}, {60, 70}, {80, 95}};
    Polygon(dc, tri, 3);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 199, 99);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(180, 0, 0));
    TextOut(dc, 12, 14, "Tq", 2);
    // The old objects go back in first, because a pen or brush should not be deleted while a DC
    // still has it selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

HMETAFILE Record() {
    HDC mdc = CreateMetaFile(nullptr);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_NE(mdc, nullptr);
    Draw(mdc);
    // Closing uses up the DC; the caller owns the returned metafile and has to delete it.
    return CloseMetaFile(mdc);
}

Bytes Bits(HMETAFILE mf) {
    // The first call, without a buffer, only returns the size in bytes; the second fills the
    // vector. A refused handle gives size 0 and so an empty vector. The metafile stays valid,
    // unlike with GetMetaFileBits.
    Bytes b(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(b.size()), b.data());
    return b;
}

TEST(Metafile, PlayedRecordingGivesTheSamePixelsAsTheDrawing) {
    tq::test::Canvas direct(100, 50), played(100, 50);
    Draw(direct.dc);
    HMETAFILE mf = Record();
    ASSERT_NE(mf, nullptr);
    EXPECT_TRUE(PlayMetaFile(played.dc, mf));
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    DeleteMetaFile(mf);
}

TEST(Metafile, PlaceableFileReadBackPlaysTheSame) {
    tq::test::Canvas direct(100, 50), played(100, 50);
    Draw(direct.dc);
    HMETAFILE mf = Record();
    const Bytes bits = Bits(mf);
    DeleteMetaFile(mf);

    std::uint8_t header[tq::gdi::kPlaceableHeaderSize];
    tq::gdi::BuildPlaceableHeader({0, 0, 200, 100, 1440}, header);
    const std::string path = tq::test::MakeScratchDir() + "/drawing.wmf";
    {
        // The inner scope closes the stream, so the bytes are on disk before the file is opened
        // for reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tq::gdi::PlaceableHeader h;
    ASSERT_TRUE(tq::gdi::ParsePlaceableHeader(file.data(), file.size(), h));
    EXPECT_EQ(h.right, 200);
    EXPECT_EQ(h.unitsPerInch, 1440);
    // The checksum is the XOR of the ten words before it.
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= static_cast<std::uint16_t>(file[i * 2] | file[i * 2 + 1] << 8);
    // Words are stored low byte first: bytes 0x34, 0x12 make 0x1234. The ten summed words fill
    // bytes 0 to 19, so the checksum sits in bytes 20 and 21.
    EXPECT_EQ(sum, static_cast<std::uint16_t>(file[20] | file[21] << 8));

    // SetMetaFileBitsEx takes a bare metafile, so the 22 bytes of the placeable header are left
    // out.
    HMETAFILE back = SetMetaFileBitsEx(static_cast<UINT>(file.size() - 22), file.data() + 22);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(PlayMetaFile(played.dc, back));
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    DeleteMetaFile(back);
}

TEST(Metafile, RecordsInTheStandardLayout) {
    HDC mdc = CreateMetaFile(nullptr);
    Rectangle(mdc, 1, 2, 3, 4);
    // Creating a pen names no DC, so nothing can be recorded yet. Its record appears when the pen
    // is selected, which is why it follows the Rectangle record below.
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    SelectObject(mdc, pen);
    // Deleting the pen before the recording is closed has to add a delete record for slot 0.
    DeleteObject(pen);
    HMETAFILE mf = CloseMetaFile(mdc);
    // The total is 9 header words plus 7 + 8 + 4 + 4 + 3 = 35, and the largest record is the pen's
    // 8 words. Rectangle(1, 2, 3, 4) stores its arguments in reverse, as 4, 3, 2, 1.
    const Bytes expected{
        1, 0, 9, 0, 0,    3,    35, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,  // header: 35 words, 1 object, max 8
        7, 0, 0, 0, 0x1B, 0x04, 4,  0, 3, 0, 2, 0, 1, 0,              // Rectangle: bottom, right, top, left
        8, 0, 0, 0, 0xFA, 0x02, 1,  0, 1, 0, 0, 0, 1, 2, 3, 0,        // CreatePenIndirect
        4, 0, 0, 0, 0x2D, 0x01, 0,  0,                                // SelectObject 0
        4, 0, 0, 0, 0xF0, 0x01, 0,  0,                                // DeleteObject 0
        3, 0, 0, 0, 0,    0};                                         // EOF
    EXPECT_EQ(Bits(mf), expected);
    DeleteMetaFile(mf);
}

TEST(Metafile, RefusesMalformedBits) {
    HMETAFILE mf = Record();
    const Bytes good = Bits(mf);
    DeleteMetaFile(mf);
    struct Case {
        const char* what;
        Bytes bits;
    };
    // Changes one byte of a copy, so each such case differs from a valid metafile in a single
    // field.
    auto with = [&](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    // Byte 18 is the low byte of the first record's size, just after the 18-byte header, and byte
    // 21 its high byte. A record needs at least 3 words, two for the size and one for the
    // function; a size of 0 would also keep a reader from ever moving on.
    const std::vector<Case> cases{
        {"truncated header", Bytes(good.begin(), good.begin() + 10)},
        {"truncated record", Bytes(good.begin(), good.begin() + 25)},
        {"record size 0", with(18, 0)},
        {"record size 2", with(18, 2)},
        {"record size past the end", with(21, 0x40)},
        {"header size not 9", with(2, 8)},
        {"unknown type", with(0, 7)},
    };
    for (const Case& c : cases) {
        Bytes exact(c.bits);
        EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(exact.size()), exact.data()), nullptr) << c.what;
    }
}

TEST(Metafile, SkipsRecordsWhoseParametersDoNotFit) {
    // Well framed, but a polygon claims more points and a text more characters than
    // their records hold, a select names a slot beyond the table, and one record is unknown.
    const Bytes bits{1, 0, 9, 0, 0,    3,    30,   0,    0,    0,    1, 0, 6, 0, 0, 0,
                     0, 0, 6, 0, 0,    0,    0x24, 0x03, 0xFF, 0x7F, 1, 0, 2, 0,  // Polygon of 32767 points
                     5, 0, 0, 0, 0x21, 0x05, 0x10, 0x00, 'a',  'b',               // TextOut of 16 characters
                     4, 0, 0, 0, 0x2D, 0x01, 9,    0,                             // SelectObject 9
                     4, 0, 0, 0, 0x34, 0x12, 1,    0,                             // unknown
                     3, 0, 0, 0, 0,    0};
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
    // Loading has to succeed: the bad counts and the bad slot only matter at playback. The polygon
    // record has room for one point, the text record for two characters, and the header declares a
    // single object slot.
    ASSERT_NE(mf, nullptr);
    tq::test::Canvas canvas(20, 20);
    const auto before = canvas.Pixels();
    // Playback still reports success, although no record has drawn anything.
    EXPECT_TRUE(PlayMetaFile(canvas.dc, mf));
    EXPECT_EQ(canvas.Pixels(), before);
    DeleteMetaFile(mf);
}

TEST(Metafile, CopiesAndBitsHandsOverTheSameRecords) {
    HMETAFILE mf = Record();
    const Bytes bits = Bits(mf);
    HMETAFILE copy = CopyMetaFile(mf, nullptr);
    EXPECT_EQ(Bits(copy), bits);
    HGLOBAL block = GetMetaFileBits(copy);
    ASSERT_NE(block, nullptr);
    // GetMetaFileBits turns the metafile into the memory block, so the old handle is dead, and
    // that is why copy is missing from the deletions at the end.
    EXPECT_EQ(GetMetaFileBitsEx(copy, 0, nullptr), 0u);  // handed over
    // The block now belongs to the new metafile and is not freed separately.
    HMETAFILE again = SetMetaFileBits(block);
    EXPECT_EQ(Bits(again), bits);
    const std::string path = tq::test::MakeScratchDir() + "/disk.wmf";
    HMETAFILE disk = CopyMetaFile(mf, path.c_str());
    HMETAFILE read = GetMetaFile(path.c_str());
    ASSERT_NE(read, nullptr);
    Bytes diskBits = Bits(read);
    EXPECT_EQ(diskBits[0], 2);  // a disk metafile
    // The type byte is the one expected difference; setting it back to 1 lets the rest be compared
    // in one step.
    diskBits[0] = 1;
    EXPECT_EQ(diskBits, bits);
    for (HMETAFILE h : {mf, again, disk, read})
        DeleteMetaFile(h);
}

}  // namespace
