// The graph editor's clipboard layer in the test host: what a copy puts, what a cut leaves,
// what a paste makes, and pasted data from other programs checked before it is used.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diagram/diagram_clipboard.h"
#include "diagram/picture_symbols.h"
#include "diagram/text_symbol.h"
#include "foundation/bitmaps.h"
#include "foundation/pictures.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"
#include "tests/diagram/graph_editor_host.h"

namespace tq::test {
namespace {

// Starts and ends each test with an empty clipboard, because the clipboard is shared state outside
// the fixture and the tests compare its exact list of formats.
class DiagramClipboard : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        Clear();
    }
    void TearDown() override {
        Clear();
        tq::ResetDiagramClipboardState();
        GraphEditorHost::TearDown();
    }
    // EmptyClipboard works only while the clipboard is open. If another window holds it open, the
    // function does nothing and reports nothing.
    static void Clear() {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // Adds a rectangle of 1000 by 1000 at x and selects it. A second call adds to the selection,
    // which is how the tests build selections of several symbols.
    SymbolInstance* SelectedRect(LONG x) {
        const LogRect r{x, 0, x + 1000, 1000};
        SymbolInstance* s = Add(CreateRectangleSymbol(&r));
        SelectSymbol(&view->viewPort, s);
        return s;
    }
    // The graph's children that a cut has not deleted (deleted ones wait for the undo commit).
    std::vector<SymbolInstance*> Live() const {
        std::vector<SymbolInstance*> live;
        for (SymbolInstance* s : Children())
            if (!(s->state & SYMBOL_STATE_DELETED))
                live.push_back(s);
        return live;
    }
    // Enumeration starts from 0 and ends when 0 comes back. Formats come in the order they were
    // put, so tests can check what lies under what. The list is also empty when the clipboard
    // can't be opened.
    static std::vector<UINT> Formats() {
        std::vector<UINT> formats;
        if (OpenClipboard(nullptr)) {
            for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f))
                formats.push_back(f);
            CloseClipboard();
        }
        return formats;
    }
    // Clipboard data has to be movable global memory, hence the lock around the copy. The caller
    // owns the block until it hands it to the clipboard; otherwise it must free it.
    static HGLOBAL Block(const void* bytes, std::size_t size) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(h), bytes, size);
        GlobalUnlock(h);
        return h;
    }
    // A null name makes a metafile in memory. CloseMetaFile ends the drawing context and returns
    // the handle, which then belongs to the caller.
    static HMETAFILE SmallMetafile() {
        HDC dc = CreateMetaFile(nullptr);
        Rectangle(dc, 0, 0, 100, 100);
        return CloseMetaFile(dc);
    }
};

// A 2 x 2 DIB of 24 bits, or the same cut short after its header.
std::vector<BYTE> Dib(bool truncated = false) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    // A row of 2 pixels at 24 bits takes 6 bytes, padded to 8, so two rows need 16. The truncated
    // form has 2 bytes after the 40 of the header, although the header still promises the full
    // picture.
    std::vector<BYTE> bytes(sizeof h + (truncated ? 2 : 16), 0x80);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

// A 2 x 2 DIB of 8 bits whose two colours are red and blue.
std::vector<BYTE> PaletteDib() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    // Without this count an 8-bit DIB is taken to have 256 colours, and the rows would be read as
    // part of the colour table.
    h.biClrUsed = 2;
    // RGBQUAD stores blue, green, red: a third byte of 0xFF is red and a first byte of 0xFF is
    // blue.
    const RGBQUAD colours[2] = {{0, 0, 0xFF, 0}, {0xFF, 0, 0, 0}};
    const BYTE rows[8] = {0, 1, 0, 0, 1, 0, 0, 0};  // each row padded to 4 bytes
    std::vector<BYTE> bytes(sizeof h + sizeof colours + sizeof rows);
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, colours, sizeof colours);
    std::memcpy(bytes.data() + sizeof h + sizeof colours, rows, sizeof rows);
    return bytes;
}

// One bitmap symbol goes as itself, with its palette when it has one, and comes back from
// the clipboard as a bitmap symbol with the same colours.
TEST_F(DiagramClipboard, OneBitmapIsCopiedAsBitmapWithItsPalette) {
    struct Case {
        const char* what;
        bool palette;
        std::vector<UINT> formats;
    } cases[] = {{"with a palette", true, {CF_BITMAP, CF_PALETTE}}, {"without", false, {CF_BITMAP}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BYTE> bytes = PaletteDib();
        HGLOBAL dib = Block(bytes.data(), bytes.size());
        // Both cases use the same DIB with a colour table. What differs is whether a palette
        // object goes with the symbol, and so whether CF_PALETTE is expected.
        HPALETTE palette = c.palette ? CreateDibPalette(dib) : nullptr;
        HBITMAP bitmap = CreateBitmapFromDib(dib, palette);
        // The block can go at once, since the bitmap holds its own pixels. The bitmap and palette
        // are then handed to the symbol, and the test deletes neither.
        GlobalFree(dib);
        ASSERT_NE(bitmap, nullptr);
        const LogRect r{0, 0, 2000, 2000};
        SymbolInstance* source = Add(CreateBitmapSymbol(&r, bitmap, palette));
        ASSERT_NE(source, nullptr);
        SelectSymbol(&view->viewPort, source);
        // The last argument 1 makes this a cut. The source stays among the children with its
        // deleted mark, so the checks here use Live() and not Children().
        ASSERT_EQ(CopySelectionToClipboard(window, document, 1), 1);
        EXPECT_EQ(Formats(), c.formats);
        EXPECT_TRUE(Live().empty()) << "cut";

        ASSERT_EQ(PasteClipboardAsSymbol(window, document), 1);
        const auto children = Live();
        ASSERT_EQ(children.size(), 1u);
        SymbolInstance* pasted = children[0];
        EXPECT_TRUE(pasted->kind & SYMBOL_KIND_BITMAP);
        HPALETTE got = GetBitmapSymbolPalette(pasted);
        EXPECT_EQ(got != nullptr, c.palette);
        if (got != nullptr) {
            // The entries follow the colour table of PaletteDib: index 0 is red, index 1 is blue.
            PALETTEENTRY entries[2] = {};
            ASSERT_EQ(GetPaletteEntries(got, 0, 2, entries), 2u);
            EXPECT_EQ(entries[0].peRed, 0xFF);
            EXPECT_EQ(entries[1].peBlue, 0xFF);
            EXPECT_NE(got, palette) << "a copy, not the cut symbol's palette";
        }
        BITMAP info{};
        ASSERT_NE(GetObject(GetBitmapSymbolBitmap(pasted), sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 2);
        // The pasted symbol is unlinked from the graph before it is deleted, so the graph holds no
        // dangling child. With it and the clipboard contents gone, the next case again expects
        // exactly one live symbol.
        RemoveGroupChild(document->graph, pasted);
        DeleteSymbol(pasted);
        Clear();
    }
}

// Two selected symbols can't go as themselves as a single bitmap does, so the clipboard receives
// one picture of both and no other format.
TEST_F(DiagramClipboard, TwoSymbolsAreCopiedAsOnePicture) {
    SelectedRect(0);
    SelectedRect(2000);
    ASSERT_EQ(CopySelectionToClipboard(window, document, 0), 1);
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_METAFILEPICT}));
    EXPECT_EQ(Children().size(), 2u) << "a copy deletes nothing";
}

TEST_F(DiagramClipboard, EmptyFirstOffAddsToWhatIsThere) {
    // The text plays the part of data already on the clipboard; 15 is its length without the
    // terminating zero.
    ASSERT_TRUE(tq::SetClipboardText(nullptr, "left by another", 15));
    SetClipboardEmptyFirst(0);
    SelectedRect(0);
    ASSERT_EQ(CopySelectionToClipboard(window, document, 0), 1);
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_TEXT, CF_METAFILEPICT}));
    // The same selection is copied again with the setting back on: the text and the earlier
    // picture are gone, and one fresh picture is left.
    SetClipboardEmptyFirst(1);
    ASSERT_EQ(CopySelectionToClipboard(window, document, 0), 1);
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_METAFILEPICT}));
}

TEST_F(DiagramClipboard, CutOfNothingOrWithoutTheClipboardDeletesNothing) {
    ASSERT_TRUE(tq::SetClipboardText(nullptr, "kept", 4));
    const LogRect unselected{0, 0, 10, 10};
    Add(CreateRectangleSymbol(&unselected));
    // A cut with nothing selected must fail before it empties the clipboard; otherwise the text
    // put there earlier would be lost with nothing in its place.
    EXPECT_EQ(CopySelectionToClipboard(window, document, 1), 0);
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_TEXT})) << "nothing selected: nothing put";

    SelectedRect(2000);
    // A second window holding the clipboard open makes the editor's own attempt to open it fail.
    // That window must close the clipboard again, or later use would be blocked as well.
    HWND other = CreateWindow("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_EQ(CopySelectionToClipboard(window, document, 1), 0);
    CloseClipboard();
    DestroyWindow(other);
    EXPECT_EQ(Children().size(), 2u);
    EXPECT_EQ(CountSelectedChildren(document->graph), 1) << "the selection stays as it was";
}

TEST_F(DiagramClipboard, ShiftAndCtrlTakeTheTextUnderThePicture) {
    ASSERT_TRUE(tq::SetClipboardText(nullptr, "under", 5));
    // The last argument 0 leaves the clipboard's contents in place, so the picture joins the text
    // and both can be asked for. Tests that pass 1 start from an emptied clipboard.
    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_PICTURE, NewPictureRecord(100, 100, SmallMetafile()), 0), 1);
    // The mask goes both ways: 0 leaves the choice of format to the function, which writes back
    // the one it returned.
    UINT mask = 0;
    HANDLE got = GetClipboardDataOfFormats(window, &mask);
    EXPECT_EQ(mask, static_cast<UINT>(CLIP_MASK_PICTURE));
    // The returned data belongs to the caller, and how it is released depends on the format:
    // DeletePicture for a picture record, GlobalFree for text.
    DeletePicture(got);

    automation::SetKeyDown(VK_SHIFT, true);
    automation::SetKeyDown(VK_CONTROL, true);
    // The mask still holds the picture format from the first call, so it is set back to 0 to leave
    // the choice open again.
    mask = 0;
    got = GetClipboardDataOfFormats(window, &mask);
    EXPECT_EQ(mask, static_cast<UINT>(CLIP_MASK_TEXT));
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "under");
    GlobalUnlock(got);
    GlobalFree(got);
}

// Shift and Ctrl held over a paste make a text symbol of the text under the picture.
TEST_F(DiagramClipboard, ShiftAndCtrlPasteTheTextAsATextSymbol) {
    struct Case {
        const char* what;
        bool keys;
        DWORD kind;
    } cases[] = {{"plain paste: the picture", false, SYMBOL_KIND_METAFILE},
                 {"Shift and Ctrl: the text", true, SYMBOL_KIND_TEXT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tq::SetClipboardText(nullptr, "pasted words", 12));
        ASSERT_EQ(PutClipboardData(window, CLIP_MASK_PICTURE, NewPictureRecord(100, 100, SmallMetafile()), 0),
                  1);
        automation::SetKeyDown(VK_SHIFT, c.keys);
        automation::SetKeyDown(VK_CONTROL, c.keys);
        ASSERT_EQ(PasteClipboardAsSymbol(window, document), 1);
        // The keys are released before the checks, so a held Shift or Ctrl can't reach the next
        // case.
        automation::ResetKeyboard();
        // Symbols pasted by earlier cases stay in the graph. A new one is added at the end, so the
        // last child is the one from this paste.
        SymbolInstance* pasted = Children().back();
        EXPECT_TRUE(pasted->kind & c.kind) << pasted->kind;
        // Checks both directions: the plain paste must give a metafile symbol, and the paste with
        // the keys must not.
        EXPECT_EQ((pasted->kind & SYMBOL_KIND_METAFILE) != 0, !c.keys);
        if (c.keys) {
            EXPECT_STREQ(GetTextSymbolText(pasted), "pasted words");
        }
        Clear();
    }
}

// A mixed selection goes as one picture, which leaves pictures and bitmaps out: a cut takes
// only what the picture holds, and they stay in the diagram.
TEST_F(DiagramClipboard, CutOfAMixedSelectionKeepsThePicturesItLeavesOut) {
    SymbolInstance* box = SelectedRect(0);
    const LogRect r{3000, 0, 5000, 2000};
    SymbolInstance* picture = Add(CreateMetafileSymbol(&r, NewPictureRecord(100, 100, SmallMetafile())));
    SelectSymbol(&view->viewPort, picture);
    const std::vector<BYTE> bytes = Dib();
    HGLOBAL dib = Block(bytes.data(), bytes.size());
    const LogRect q{6000, 0, 8000, 2000};
    SymbolInstance* bitmap = Add(CreateBitmapSymbol(&q, CreateBitmapFromDib(dib, nullptr), nullptr));
    GlobalFree(dib);
    SelectSymbol(&view->viewPort, bitmap);
    // Makes sure that the box, the picture and the bitmap are all selected; otherwise the two
    // survivors below could simply have been missed by the selection.
    ASSERT_EQ(CountSelectedChildren(document->graph), 3);

    ASSERT_EQ(CopySelectionToClipboard(window, document, 1), 1);
    EXPECT_EQ(Formats(), (std::vector<UINT>{CF_METAFILEPICT}));
    EXPECT_EQ(Live(), (std::vector<SymbolInstance*>{picture, bitmap})) << "the box is cut";
    EXPECT_TRUE(box->state & SYMBOL_STATE_DELETED);

    // Pictures alone make no picture of the selection: nothing reaches the clipboard, nothing goes.
    Clear();
    SelectSymbol(&view->viewPort, picture);
    SelectSymbol(&view->viewPort, bitmap);
    // With no box in the selection there is nothing to draw into a picture. The cut returns 0 and
    // must leave both symbols alone, since deleting them would lose them without a copy on the
    // clipboard.
    EXPECT_EQ(CopySelectionToClipboard(window, document, 1), 0);
    EXPECT_TRUE(Formats().empty());
    EXPECT_EQ(Live().size(), 2u);
}

TEST_F(DiagramClipboard, PastedDibIsACopyThatOutlivesTheClipboardsBlock) {
    const std::vector<BYTE> dib = Dib();
    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_DIB, Block(dib.data(), dib.size()), 1), 1);
    // A mask that isn't 0 asks for that format, here the DIB.
    UINT mask = CLIP_MASK_DIB;
    HANDLE got = GetClipboardDataOfFormats(window, &mask);
    ASSERT_NE(got, nullptr);
    // Another program replaces the DIB: the clipboard frees its block.
    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_DIB, Block(dib.data(), dib.size()), 1), 1);
    // Reading the DIB after the replacement is the point of the test: had the function returned
    // the clipboard's own handle, this call would work on a freed block. GlobalFree below is right
    // for the same reason.
    HBITMAP bitmap = CreateBitmapFromDib(got, nullptr);
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
    GlobalFree(got);
}

// Each block is well formed as a clipboard entry but faulty inside. The two picture formats are
// refused, while the unterminated text is still usable and must come back terminated.
TEST_F(DiagramClipboard, BadPastesGiveNothing) {
    const std::vector<BYTE> truncated = Dib(true);
    // The header promises 16 bytes of pixels and 2 follow, so the size of the block has to be
    // checked against the header before any pixel is read.
    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_DIB, Block(truncated.data(), truncated.size()), 1), 1);
    UINT mask = 0;
    EXPECT_EQ(GetClipboardDataOfFormats(window, &mask), nullptr);
    EXPECT_EQ(PasteClipboardAsSymbol(window, document), 0);

    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_PICTURE, NewPictureRecord(100, 100, nullptr), 1), 1);
    mask = 0;
    EXPECT_EQ(GetClipboardDataOfFormats(window, &mask), nullptr) << "a picture without its metafile";

    // Three characters without a terminating zero. The result is read as a C string below, so the
    // copy has to supply the zero itself.
    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_TEXT, Block("abc", 3), 1), 1);
    mask = 0;
    HANDLE text = GetClipboardDataOfFormats(window, &mask);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "abc") << "ends at its block's end";
    GlobalUnlock(text);
    GlobalFree(text);
    EXPECT_TRUE(Children().empty());
}

TEST_F(DiagramClipboard, PastedPictureLandsSelectedInTheMiddleOfTheWindow) {
    // A symbol selected beforehand and far off to the left shows that the paste moves the
    // selection to the new symbol.
    SymbolInstance* before = SelectedRect(-8000);
    // Picture sizes are in hundredths of a millimetre: 2540 by 1270 is 25.4 by 12.7 mm, or 1 by
    // 0.5 inch. At 7200 diagram units to the inch the symbol measures 7200 by 3600.
    ASSERT_EQ(PutClipboardData(window, CLIP_MASK_PICTURE, NewPictureRecord(2540, 1270, SmallMetafile()), 1),
              1);
    ASSERT_EQ(PasteClipboardAsSymbol(window, document), 1);
    const auto children = Children();
    ASSERT_EQ(children.size(), 2u);
    SymbolInstance* pasted = children[1];
    EXPECT_TRUE(pasted->kind & SYMBOL_KIND_METAFILE);
    EXPECT_TRUE(pasted->display & SYMBOL_SELECTED);
    EXPECT_FALSE(before->display & SYMBOL_SELECTED);
    EXPECT_EQ(GetLogRectWidth(&pasted->rect), 7200) << "25.4 mm is one inch";
    EXPECT_EQ(GetLogRectHeight(&pasted->rect), 3600);
    LogRect visible;
    GetViewVisibleRect(&visible, view);
    POINT a, b;
    GetLogRectCentre(&a, &visible);
    GetLogRectCentre(&b, &pasted->rect);
    // Halving widths and heights in whole numbers can move a centre by one unit, so a difference
    // of 1 is allowed on each axis.
    EXPECT_LE(std::abs(a.x - b.x), 1);
    EXPECT_LE(std::abs(a.y - b.y), 1);
}

}  // namespace
}  // namespace tq::test
