/*
 * Checks the platform layer's clipboard: who may open it, what it hands back, how named formats
 * get their numbers, and how stored handles are freed. The clipboard is one state shared by the
 * tests, so a test that opens it also closes it before ending. The helpers build the data to
 * store; once SetClipboardData accepts a handle, the clipboard owns it and the test must not free
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

namespace {

// strlen leaves out the terminating zero, so one byte is added for it.
HGLOBAL TextBlock(const char* text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(block)), text);
    GlobalUnlock(block);
    return block;
}

TEST(Clipboard, OneOpenerAtATimeAndDataOnlyWhileOpen) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = TextBlock("model text");
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    // Nothing is stored for the null handle: the enumeration below goes from CF_TEXT straight to
    // 0.
    EXPECT_EQ(SetClipboardData(CF_OEMTEXT, nullptr), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
    EXPECT_EQ(SetClipboardData(CF_TEXT, TextBlock("x")), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "model text");
    GlobalUnlock(got);
    // 0 asks for the first format, a format asks for the one after it, and 0 as the answer ends
    // the walk.
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
    EmptyClipboard();
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
}

TEST(Clipboard, RegisteredFormatsAreSharedByName) {
    const UINT a = RegisterClipboardFormat("TQ Model Objects");
    EXPECT_GE(a, 0xC000u);
    // Names match without regard to case, yet the first spelling is the one read back below.
    EXPECT_EQ(RegisterClipboardFormat("tq model objects"), a);
    EXPECT_NE(RegisterClipboardFormat("Other"), a);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    char name[64] = {};
    EXPECT_GT(GetClipboardFormatName(a, name, sizeof name), 0);
    EXPECT_STREQ(name, "TQ Model Objects");
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}

TEST(Clipboard, TextHelpersRoundTripAndRespectAnOpener) {
    ASSERT_TRUE(tq::SetClipboardText(nullptr, "abc\r\ndef", 8));
    std::string text;
    ASSERT_TRUE(tq::GetClipboardText(nullptr, &text));
    EXPECT_EQ(text, "abc\r\ndef");
    // The helpers open the clipboard themselves, so they must fail while it is already open, even
    // by this same thread.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(tq::SetClipboardText(nullptr, "zz", 2));
    EXPECT_FALSE(tq::GetClipboardText(nullptr, &text));
    CloseClipboard();
}

}  // namespace

namespace {

HGLOBAL MetafilePicture(HMETAFILE metafile) {
    // The metafile handle lies inside the block, so freeing the memory alone would leave the
    // metafile alive.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    *static_cast<METAFILEPICT*>(GlobalLock(block)) = METAFILEPICT{8, 100, 100, metafile};
    GlobalUnlock(block);
    return block;
}

HMETAFILE SmallMetafile() {
    HDC dc = CreateMetaFile(nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    return CloseMetaFile(dc);
}

// Each format goes as the kind of object it is, whether emptied or replaced.
TEST(Clipboard, FormatsAreFreedAsTheirKindOfObject) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    HMETAFILE metafile = SmallMetafile();
    HGLOBAL picture = MetafilePicture(metafile);
    ASSERT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    ASSERT_EQ(SetClipboardData(CF_PALETTE, palette), palette);
    ASSERT_EQ(SetClipboardData(CF_METAFILEPICT, picture), picture);
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP)) << "the clipboard holds it";

    HBITMAP second = CreateBitmap(2, 2, 1, 32, nullptr);
    // Storing a format again frees the handle it held. GetObjectType answers 0 once a handle no
    // longer names an object, which shows the deletion.
    ASSERT_EQ(SetClipboardData(CF_BITMAP, second), second);
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "replaced: deleted as a bitmap";
    EmptyClipboard();
    EXPECT_EQ(GetObjectType(second), 0u);
    EXPECT_EQ(GetObjectType(palette), 0u);
    EXPECT_EQ(GetObjectType(metafile), 0u) << "the picture's metafile goes with it";
    EXPECT_EQ(GlobalSize(picture), 0u);
    CloseClipboard();
}

}  // namespace
