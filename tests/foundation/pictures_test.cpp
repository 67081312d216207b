/*
 * Sends pictures and bitmaps through hexadecimal text and through files, and compares what comes
 * back with what went in. It also checks refused input and the conversion between picture size and
 * logical units. A picture is a global memory handle whose record holds a metafile, so tests lock
 * it to read fields and release it with DeletePicture, while a plain bitmap block goes with
 * FreeGlobalHandle. Streams are closed after writing and before the same file is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/bitmaps.h"
#include "foundation/files/file_io.h"
#include "foundation/memory_block.h"
#include "foundation/pictures.h"
#include "platform/windows.h"
#include "tests/foundation/recorded_picture.h"
#include "tests/support/test_env.h"

namespace {

class Pictures : public ::testing::Test {
protected:
    FileStream* Open(const char* name, int mode) {
        // The path is built in the fixture's shared buffer, so each call overwrites the previous
        // path. Tests that use the buffer for a file name of their own must fill it after the last
        // Open.
        std::snprintf(buf, sizeof buf, "%s/%s", dir.c_str(), name);
        return OpenFileStream(nullptr, buf, mode);
    }
    std::string dir = tq::test::MakeScratchDir();
    char buf[tq::kPathChars];
};

std::vector<BYTE> MetaBits(HGLOBAL picture) {
    auto* p = static_cast<PictureRecord*>(GlobalLock(picture));
    // The first call, with no buffer, gives the size in bytes and the second fills a vector of
    // that size. Comparing bytes is needed because a picture read back has a metafile handle of
    // its own.
    std::vector<BYTE> bits(GetMetaFileBitsEx(p->metafile, 0, nullptr));
    GetMetaFileBitsEx(p->metafile, static_cast<UINT>(bits.size()), bits.data());
    GlobalUnlock(picture);
    return bits;
}

TEST_F(Pictures, PictureSurvivesItsHexadecimalTextUnchanged) {
    HGLOBAL picture = tq::test::RecordedPicture();
    ASSERT_NE(picture, nullptr);
    auto* p = static_cast<PictureRecord*>(GlobalLock(picture));
    // The quotient is 7062.6 and its fraction is cut off, not rounded.
    EXPECT_EQ(p->xExt, 7062);  // 2002 x 2540 / 720
    EXPECT_EQ(p->yExt, 3439);
    GlobalUnlock(picture);
    FileStream* out = Open("pic.txt", kFileCreate);
    ASSERT_EQ(WritePictureHex(out, picture), 1);
    CloseFileStream(out);
    const std::string text = tq::test::ReadFile(dir + "/pic.txt");
    // The first line carries the 22-byte header at two digits a byte, then the mark that more
    // lines follow.
    EXPECT_EQ(text.find("\r\n"), 45u);  // 44 digits and "\"
    FileStream* in = Open("pic.txt", kFileRead);
    HGLOBAL back = ReadPictureHex(in);
    CloseFileStream(in);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(MetaBits(back), MetaBits(picture));
    DeletePicture(back);
    DeletePicture(picture);
}

TEST_F(Pictures, RefusesZeroUnitsWrongKeysAndBrokenBits) {
    HGLOBAL picture = tq::test::RecordedPicture();
    // The bits are copied out before the picture is deleted, so the cases below work from plain
    // bytes.
    const std::vector<BYTE> bits = MetaBits(picture);
    DeletePicture(picture);
    BYTE header[22];
    // The last field is the number of units per inch. Zero is refused, since the size in
    // hundredths of a millimetre is found by dividing by it.
    tq::gdi::BuildPlaceableHeader({0, 0, 100, 100, 0}, header);
    EXPECT_EQ(tq::PictureFromPlaceable(header, bits.data(), bits.size()), nullptr);
    tq::gdi::BuildPlaceableHeader({0, 0, 100, 100, 720}, header);
    // A metafile header takes 18 bytes, so 21 leave three bytes of a first record: enough to look
    // started, too few to be one.
    std::vector<BYTE> cut(bits.begin(), bits.begin() + 21);
    EXPECT_EQ(tq::PictureFromPlaceable(header, cut.data(), cut.size()), nullptr);
    // One flipped bit spoils the key at the start of the header. The units and the bits are good
    // here, so the key alone causes the refusal.
    header[0] ^= 1;
    EXPECT_EQ(tq::PictureFromPlaceable(header, bits.data(), bits.size()), nullptr);
}

TEST_F(Pictures, PlaceableFileRoundTrips) {
    HGLOBAL picture = tq::test::RecordedPicture();
    std::snprintf(buf, sizeof buf, "%s/p.wmf", dir.c_str());
    ASSERT_EQ(WritePlaceableMetafile(nullptr, picture, buf), 1);
    HGLOBAL back = ReadPlaceableMetafile(nullptr, buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(MetaBits(back), MetaBits(picture));
    DeletePicture(back);
    DeletePicture(picture);
}

TEST_F(Pictures, BitmapSurvivesItsHexadecimalTextAndBmpFile) {
    HBITMAP bmp = CreateBitmap(9, 5, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Each pixel gets its own colour: red grows with x up to 160 and green with y up to 160, both
    // within a byte. Swapped rows or columns would therefore change the result.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            SetPixel(dc, x, y, RGB(x * 20, y * 40, 7));
    // GDI expects a bitmap to be out of every device context before its bits are fetched, so it is
    // deselected before the copy is made.
    SelectObject(dc, old);
    DeleteDC(dc);
    HGLOBAL dib = CreateDibFromBitmap(bmp, nullptr);
    ASSERT_NE(dib, nullptr);
    FileStream* out = Open("bmp.txt", kFileCreate);
    ASSERT_EQ(WriteBitmapHex(out, dib), 1);
    CloseFileStream(out);
    // 28 digits are the 14 bytes of a BMP file header.
    EXPECT_EQ(tq::test::ReadFile(dir + "/bmp.txt").find("\r\n"), 29u);  // 28 digits and "\"
    FileStream* in = Open("bmp.txt", kFileRead);
    HGLOBAL back = ReadBitmapHex(in);
    CloseFileStream(in);
    ASSERT_NE(back, nullptr);
    // The sizes must agree before memcmp, which reads that many bytes from both blocks.
    ASSERT_EQ(GlobalSize(back), GlobalSize(dib));
    EXPECT_EQ(std::memcmp(GlobalLock(back), GlobalLock(dib), GlobalSize(dib)), 0);
    GlobalUnlock(back);
    GlobalUnlock(dib);

    std::snprintf(buf, sizeof buf, "%s/b.bmp", dir.c_str());
    ASSERT_EQ(WriteBmpFile(nullptr, buf, bmp, nullptr), 1);
    // The first file's bytes are kept, because the bitmap read from it is written back to the same
    // path. Equal bytes then show that reading lost nothing.
    const std::string first = tq::test::ReadFile(buf);
    HBITMAP read = ReadBmpFile(nullptr, buf, nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(WriteBmpFile(nullptr, buf, read, nullptr), 1);
    EXPECT_EQ(tq::test::ReadFile(buf), first);
    FreeGlobalHandle(back);
    FreeGlobalHandle(dib);
    DeleteObject(read);
    DeleteObject(bmp);
}

// The first line of a bitmap or picture, made longer by another tool: its mark is read at its
// real end and the rest of the line passed over, so the value is read or refused whole and the
// value after it stays in place, whatever the line's length.
TEST_F(Pictures, LongHeaderLinesLeaveTheNextValueInPlace) {
    HBITMAP bmp = CreateBitmap(3, 2, 1, 32, nullptr);
    HGLOBAL dib = CreateDibFromBitmap(bmp, nullptr);
    HGLOBAL picture = tq::test::RecordedPicture();
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(picture, nullptr);
    FileStream* out = Open("bits.txt", kFileCreate);
    ASSERT_EQ(WriteBitmapHex(out, dib), 1);
    CloseFileStream(out);
    const std::string bitmapText = tq::test::ReadFile(dir + "/bits.txt");
    out = Open("bits.txt", kFileCreate);
    ASSERT_EQ(WritePictureHex(out, picture), 1);
    CloseFileStream(out);
    const std::string pictureText = tq::test::ReadFile(dir + "/bits.txt");

    // The two formats go through the same cases; they differ in their text, their reader and the
    // function that releases the value.
    struct Kind {
        const char* name;
        std::string text;
        HGLOBAL (*read)(FileStream*);
        void (*drop)(HGLOBAL);
    };
    const Kind kinds[] = {
        {"bitmap", bitmapText, ReadBitmapHex, [](HGLOBAL h) { FreeGlobalHandle(h); }},
        {"picture", pictureText, ReadPictureHex, [](HGLOBAL h) { DeletePicture(h); }},
    };
    for (const Kind& kind : kinds) {
        // For a picture the line break is at 45, so the digits are the first 44 characters, the
        // mark is dropped and the bits begin at 47. For a bitmap the numbers are 29, 28 and 31.
        const std::size_t firstEnd = kind.text.find("\r\n");
        const std::string digits = kind.text.substr(0, firstEnd - 1);  // the header without "\"
        const std::string bits = kind.text.substr(firstEnd + 2);
        for (std::size_t length : {digits.size(), std::size_t{126}, std::size_t{127}, std::size_t{254},
                                   std::size_t{255}, std::size_t{300}, std::size_t{600}}) {
            // The subtraction below is unsigned and would wrap to a huge count for a length
            // shorter than the header.
            if (length < digits.size())
                continue;
            // The extra zeros follow the real header digits, so they lengthen the line without
            // changing the header's values.
            const std::string header = digits + std::string(length - digits.size(), '0');
            struct Case {
                std::string file;
                bool read;
            };
            // The cases are a mark right after the digits, a mark with blanks around it, no mark
            // and so no bits, and a header shifted by four zeros. The shifted one is refused
            // although its line announces bits, and those lines must still be consumed.
            const Case cases[] = {
                {header + "\\\r\n" + bits + "NEXT\r\n", true},
                {header + "   \\ \r\n" + bits + "NEXT\r\n", true},
                {header + "\r\nNEXT\r\n", false},                         // a header without bits
                {"0000" + header + "\\\r\n" + bits + "NEXT\r\n", false},  // refused, bits passed over
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(kind.name) + " header of " + std::to_string(length) + ": " +
                             c.file.substr(0, 60));
                tq::test::WriteFile(dir + "/long.txt", c.file);
                FileStream* in = Open("long.txt", kFileRead);
                ASSERT_NE(in, nullptr);
                HGLOBAL value = kind.read(in);
                EXPECT_EQ(value != nullptr, c.read);
                if (value)
                    kind.drop(value);
                char next[64];
                // Whether the value was read or refused, the stream must stand at the start of the
                // following line. A reader that stopped early would return leftover digits here.
                ReadTextLine(in, next, sizeof next, 0);
                EXPECT_STREQ(next, "NEXT");
                CloseFileStream(in);
            }
        }
    }
    FreeGlobalHandle(dib);
    DeleteObject(bmp);
    DeletePicture(picture);
}

TEST_F(Pictures, NaturalSizeInLogicalUnitsKeepsTheCentre) {
    HGLOBAL picture = tq::test::RecordedPicture();  // 7062 x 3439 hundredths of a millimetre
    // The rectangle's size on entry does not matter; its centre, near 5000, is kept while the size
    // is replaced. The width is 7062 x 7200 / 2540 = 20018, fraction cut off.
    LogRect r{5000, 5000, 5001, 5001};
    ASSERT_EQ(GetPictureSizeRect(picture, &r), 1);
    EXPECT_EQ(GetLogRectWidth(&r), 20018);
    EXPECT_EQ(GetLogRectHeight(&r), 9748);
    POINT centre;
    GetLogRectCentre(&centre, &r);
    // Halving the size and the inclusive edges can shift the centre by one unit.
    EXPECT_NEAR(centre.x, 5000, 1);
    EXPECT_EQ(GetPictureSizeRect(nullptr, &r), 0);
    EXPECT_EQ(GetPictureSizeRect(picture, nullptr), 0);

    // From logical units back: 7200 units are an inch, 2540 hundredths of a millimetre.
    const LogRect inch{0, 0, 7199, 7199};
    ASSERT_EQ(SetPictureExtentFromLogicalRect(nullptr, picture, &inch), 1);
    auto* p = static_cast<PictureRecord*>(GlobalLock(picture));
    EXPECT_EQ(p->xExt, 2540);
    EXPECT_EQ(p->yExt, 2540);
    GlobalUnlock(picture);
    EXPECT_EQ(SetPictureExtentFromLogicalRect(nullptr, nullptr, &inch), 0);
    DeletePicture(picture);
}

}  // namespace
