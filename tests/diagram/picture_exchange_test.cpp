// Pictures in and out of the graph editor through commands 21070 and 21071, with real
// placeable metafiles and bitmap files, damaged ones included.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagram/graph_calls.h"
#include "diagram/picture_exchange.h"
#include "diagram/picture_symbols.h"
#include "diagram/views/view_port.h"
#include "foundation/bitmaps.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/pictures.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/file_replace.h"
#include "platform/user/dialog_automation.h"
#include "tests/diagram/graph_editor_commands_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace automation = tq::automation;

// The file commands open modal dialogs, so the tests script each answer before the command runs.
// Every file a test makes goes into its own scratch directory, which lets a test count the entries
// there to find leftovers.
class PictureExchange : public tq::test::GraphEditorCommandsHost {
protected:
    void SetUp() override {
        GraphEditorCommandsHost::SetUp();
        dir = tq::test::MakeScratchDir();
    }
    void TearDown() override {
        // The failure step is set through a free function, not held in the fixture. Clearing it
        // here keeps a test that stopped at an ASSERT from making later tests' file writes fail.
        tq::test_hooks::FailFileReplacementAt(tq::test_hooks::ReplaceStep::kNone);
        GraphEditorCommandsHost::TearDown();
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // A 9 x 5 bitmap with a different colour in every pixel, written as a BMP file.
    void WriteGradientBmp(const std::string& path) {
        HBITMAP bitmap = CreateBitmap(9, 5, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // The largest products are 8 * 20 = 160 and 4 * 40 = 160, so no component overflows a byte
        // and no two pixels share a colour. A swapped, shifted or mirrored pixel therefore shows
        // up in a comparison.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                SetPixel(dc, x, y, RGB(x * 20, y * 40, 7));
        // The bitmap must leave the device context before it is written out, because GDI does not
        // reliably read the bits of a bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        // ASSERT returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(WriteBmpFile(nullptr, path.c_str(), bitmap, nullptr), 1);
        DeleteObject(bitmap);
    }
    void Import(const std::string& path) {
        // The answer has to be queued first, because the dialog opens and waits inside Command.
        automation::AnswerNextFileDialog(path);
        Command(21070);
    }
    void Export(const std::string& path) {
        automation::AnswerNextFileDialog(path);
        Command(21071);
    }
    // Paints at once instead of leaving it to the message loop, so that pixels read afterwards
    // show the current symbols.
    void Repaint() {
        InvalidateView(view);
        UpdateWindow(viewWindow);
        automation::PumpMessages();
    }
    // A red rectangle on the centre of what the view shows.
    SymbolInstance* RedRectangle() {
        const LogRect& w = view->viewPort.logicalWindow;
        const LONG cx = (w.x1 + w.x2) / 2, cy = (w.y1 + w.y2) / 2;
        SymbolInstance* r = Rect(cx - 3000, cy - 2000, 6000, 4000);
        // The brush colour has red in the high byte, while pixels read back from the window have
        // it in the low byte. 0xFF0000 here is thus expected as 0x0000FF below.
        SetSymbolBrush(nullptr, r, AcquireBrush(BS_SOLID, 0xFF0000, 0), 0);
        return r;
    }
    // Takes nine points at the quarter lines, column by column, which keeps clear of the edges.
    // For a width of 6000 they lie 1500, 3000 and 4500 units in, and index 4 is the centre.
    std::vector<DWORD> Samples(const LogRect& r) const {
        std::vector<DWORD> out;
        for (int i = 1; i < 4; ++i)
            for (int k = 1; k < 4; ++k)
                out.push_back(PixelAt(r.x1 + (r.x2 - r.x1) * i / 4, r.y1 + (r.y2 - r.y1) * k / 4));
        return out;
    }
    // Counts entries of any name, so a temporary file left beside the target is noticed without
    // knowing what it is called.
    size_t ScratchEntries() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
            ++n;
        return n;
    }
    std::string dir;
};

std::string Slice(const std::string& bytes, size_t from, size_t n) {
    return bytes.substr(from, n);
}

// Round trip: a rectangle is exported, deleted and imported again, and the picture has to paint
// what the rectangle painted.
TEST_F(PictureExchange, AnExportedMetafileComesBackCentredWithTheSamePixels) {
    SymbolInstance* red = RedRectangle();
    Repaint();
    // This is a copy, since the symbol is deleted before the area is compared again.
    const LogRect area = red->rect;
    const std::vector<DWORD> before = Samples(area);
    ASSERT_EQ(before[4], 0x0000FFu & 0xFFFFFF) << "red as Windows keeps it, 0x00BBGGRR";

    Select(red);
    // The flag belongs to no view or document in this call, so it is put back right after the
    // export.
    SetViewExportColorFlag(1);
    Export(Path("sel.wmf"));
    SetViewExportColorFlag(0);
    ASSERT_FALSE(tq::test::ReadFile(Path("sel.wmf")).empty());

    // With the original gone, only the imported picture can produce the red pixels compared at the
    // end.
    DeleteGroupChild(nullptr, document->graph, red);
    // A second symbol, selected and away from the centre, shows that the import takes the
    // selection over without disturbing the samples.
    SymbolInstance* other = Rect(-20000, -20000);
    Select(other);
    Import(Path("sel.wmf"));
    ASSERT_EQ(Children().size(), 2u);
    SymbolInstance* picture = Children().back();
    EXPECT_NE(picture->kind & SYMBOL_KIND_METAFILE, 0u);
    EXPECT_NE(picture->display & SYMBOL_SELECTED, 0u);
    EXPECT_EQ(other->display & SYMBOL_SELECTED, 0u) << "the picture is the only selection";
    POINT centre, expected;
    GetLogRectCentre(&centre, &picture->rect);
    GetLogRectCentre(&expected, &view->viewPort.logicalWindow);
    EXPECT_LE(std::abs(centre.x - expected.x), 1);
    EXPECT_LE(std::abs(centre.y - expected.y), 1);
    // The size passes through the whole-number extents of the file and may be rounded; 100 of 6000
    // units is less than two percent.
    EXPECT_LE(std::abs((picture->rect.x2 - picture->rect.x1) - (area.x2 - area.x1)), 100) << "natural size";

    // The first samples were taken with nothing selected, so selection marks must not be in the
    // picture now.
    UnselectSymbol(nullptr, picture);
    Repaint();
    EXPECT_EQ(Samples(area), before);
}

TEST_F(PictureExchange, DamagedOrForeignFilesMakeNoSymbol) {
    SymbolInstance* red = RedRectangle();
    Select(red);
    Export(Path("good.wmf"));
    const std::string good = tq::test::ReadFile(Path("good.wmf"));
    // Guarantees that the bytes edited below exist and that the file holds more than its placeable
    // header and the 18-byte metafile header.
    ASSERT_GT(good.size(), tq::gdi::kPlaceableHeaderSize + 18);

    // Each copy has one defect: byte 0 belongs to the placeable key, and bytes 14 and 15 hold the
    // units per inch, where zero would be a divisor.
    std::string wrongKey = good, noUnits = good;
    wrongKey[0] ^= 0x01;
    noUnits[14] = noUnits[15] = 0;
    // A metafile ends with a 6-byte end record, so losing 7 bytes also cuts into the record before
    // it.
    const std::string truncated = Slice(good, 0, good.size() - 7);
    // A bitmap claiming 2^30 pixels each way, and one whose palette is cut short.
    std::string huge(54, '\0'), shortPalette(54 + 8, '\0');
    // Both start as zeros and get just enough to look like bitmaps: the BM signature, an info
    // header size of 40 and one plane.
    for (std::string* b : {&huge, &shortPalette}) {
        (*b)[0] = 'B';
        (*b)[1] = 'M';
        (*b)[10] = static_cast<char>(b == &huge ? 54 : 54 + 1024);
        (*b)[14] = 40;
        (*b)[26] = 1;
    }
    // Fields are little-endian, so 0x40 in the fourth byte makes 0x40000000. At 24 bits a pixel,
    // the size of even one row no longer fits a signed 32-bit number.
    huge[18 + 3] = 0x40;
    huge[22 + 3] = 0x40;
    huge[28] = 24;
    // Eight bits a pixel call for up to 256 palette entries of 4 bytes, 1024 in all, but only 8
    // bytes follow the headers.
    shortPalette[18] = 4;
    shortPalette[22] = 4;
    shortPalette[28] = 8;
    // A file that is not a picture is refused without a box, as every reader of pictures
    // refuses: nothing is scripted, so a box that opened would fail the case.
    const struct {
        // The last two entries hold intact metafile bytes, so their refusal must come from the
        // file name extension.
        const char* name;
        std::string bytes;
    } files[] = {{"key.wmf", wrongKey}, {"units.wmf", noUnits},        {"cut.wmf", truncated},
                 {"huge.bmp", huge},    {"palette.dib", shortPalette}, {"picture.png", good},
                 {"picture.wmfx", good}};
    for (const auto& f : files) {
        tq::test::WriteFile(Path(f.name), f.bytes);
        // Forgets the prompts of earlier files, so that a failure is reported against the file
        // that caused it.
        automation::ClearPrompts();
        Import(Path(f.name));
        EXPECT_EQ(Children().size(), 1u) << f.name;
        for (const automation::Prompt& p : automation::Prompts()) {
            EXPECT_NE(p.kind, "MessageBox") << f.name << ": " << p.text;
        }
    }
}

TEST_F(PictureExchange, OneBitmapGoesOutByteForByte) {
    ASSERT_NO_FATAL_FAILURE(WriteGradientBmp(Path("in.bmp")));

    Import(Path("in.bmp"));
    ASSERT_EQ(Children().size(), 1u);
    SymbolInstance* picture = Children().back();
    ASSERT_NE(picture->kind & SYMBOL_KIND_BITMAP, 0u);
    EXPECT_NE(picture->display & SYMBOL_SELECTED, 0u);
    // No selecting is needed here, because the import leaves the picture selected and the export
    // works on the selection.
    Export(Path("out.dib"));
    EXPECT_EQ(tq::test::ReadFile(Path("out.dib")), tq::test::ReadFile(Path("in.bmp")));
}

// Offered the bitmap filter, a user may still type a metafile name: the file holds the bitmap.
TEST_F(PictureExchange, OneBitmapGoesIntoAMetafileToo) {
    ASSERT_NO_FATAL_FAILURE(WriteGradientBmp(Path("in.bmp")));
    Import(Path("in.bmp"));
    ASSERT_EQ(Children().size(), 1u);

    Export(Path("out.wmf"));
    HGLOBAL picture = ReadPlaceableMetafile(nullptr, Path("out.wmf").c_str());
    ASSERT_NE(picture, nullptr) << "a metafile our own reader takes";
    // Played at ten pixels a bitmap pixel, each block shows its pixel's colour.
    HBITMAP played = CreateBitmap(90, 50, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, played);
    RECT where{0, 0, 90, 50};
    // Bitmap pixel (2, 1) covers 20 to 29 across and 10 to 19 down, so it is read at (25, 15),
    // away from the block's edges, and should be RGB(40, 40, 7).
    PlayPictureInRect(dc, picture, &where);
    DeletePicture(picture);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(GetPixel(dc, x * 10 + 5, y * 10 + 5) & 0xFFFFFF, RGB(x * 20, y * 40, 7))
                << x << "," << y;
    SelectObject(dc, old);
    DeleteObject(played);
    DeleteDC(dc);
}

TEST_F(PictureExchange, AFailedExportKeepsTheOldFile) {
    SymbolInstance* red = RedRectangle();
    Select(red);
    tq::test::WriteFile(Path("old.wmf"), "old content");
    // The box that says what failed, for each step of the replacement.
    const struct {
        tq::test_hooks::ReplaceStep step;
        const char* box;
    } failures[] = {{tq::test_hooks::ReplaceStep::kCreate, "Can't open"},
                    {tq::test_hooks::ReplaceStep::kWrite, "Unable to write"},
                    {tq::test_hooks::ReplaceStep::kRename, "Unable to write"}};
    // Each round expects two boxes, the overwrite question and then the failure message.
    for (const auto& f : failures) {
        tq::test_hooks::FailFileReplacementAt(f.step);
        automation::AnswerMessageBox("already exists", IDYES);
        automation::AnswerMessageBox(f.box, IDOK);
        automation::AnswerNextFileDialog(Path("old.wmf"));
        // Called directly rather than through the command, because the result is checked too.
        EXPECT_EQ(ExportSelectionPicture(window, document), 0) << static_cast<int>(f.step);
        // An empty queue proves that both boxes really appeared.
        EXPECT_TRUE(automation::PendingAnswers().empty()) << static_cast<int>(f.step);
        automation::ClearAnswers();
        EXPECT_EQ(tq::test::ReadFile(Path("old.wmf")), "old content");
        // The one entry is old.wmf itself.
        EXPECT_EQ(ScratchEntries(), 1u) << "no temporary left";
    }
    tq::test_hooks::FailFileReplacementAt(tq::test_hooks::ReplaceStep::kNone);
    automation::ClearAnswers();
    EXPECT_EQ(tq::test::ReadFile(Path("old.wmf")), "old content");

    automation::AnswerMessageBox("already exists", IDNO);
    automation::AnswerNextFileDialog(Path("old.wmf"));
    EXPECT_EQ(ExportSelectionPicture(window, document), 0) << "overwriting refused";
    EXPECT_EQ(tq::test::ReadFile(Path("old.wmf")), "old content");

    // The name is new, so no overwrite answer is scripted. The selection is still the rectangle,
    // which a bitmap file cannot hold.
    automation::AnswerNextFileDialog(Path("one.bmp"));
    EXPECT_EQ(ExportSelectionPicture(window, document), 0) << "a bitmap file needs one bitmap symbol";
    EXPECT_TRUE(tq::test::ReadFile(Path("one.bmp")).empty());
}

}  // namespace
