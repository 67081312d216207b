/*
 * Tests text symbols, and shapes that carry text: alignment, replacing and clearing the text,
 * fonts, sizing, taking over a global memory block, and drawing. The tests create symbols, change
 * them through the SetTextSymbol calls, read the outcome back from the symbol's text block, and
 * delete them again. Return values are part of what is checked: 1 for a call that was accepted, 0
 * for one that was refused. Font ownership is judged by the counts in the shared font table,
 * drawing by sampling pixels on the canvas.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/text_symbol.h"
#include "foundation/small_block_heap.h"
#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/diagram/symbol_canvas.h"

namespace {

// Returns 0 both for a font with no record and for one whose count is zero, so the checks for 0
// below hold whether or not the record is removed.
LONG References(HFONT font) {
    for (const FontRecord& r : *GetFontTable()) {
        if (r.font == font)
            return r.references;
    }
    return 0;
}

// The descriptor starts zeroed and the copy stops one byte short, so the face name stays
// terminated even when it is cut. The caller gets no counted reference to give back: a font from
// here stands at 1 once a single symbol uses it.
HFONT Font(const char* face, LONG size, DWORD style) {
    FontDescriptor desc{};
    std::strncpy(desc.face, face, sizeof desc.face - 1);
    desc.size = size;
    desc.style = style;
    return AcquireFont(&desc);
}

class TextSymbols : public tq::test::SymbolCanvasFixture {
protected:
    // Planned allocation failures are switched off first, so that none can outlast its test and
    // strike during the rest of the teardown or in the next test.
    void TearDown() override {
        tq::test_hooks::FailNextAllocations(0);
        tq::ResetTextSymbolState();
        SymbolCanvasFixture::TearDown();
    }
    // Centred on the origin, 12000 wide and 4000 high, with the larger y given first.
    const LogRect area{-6000, 2000, 6000, -2000};
};

// The low hex digit holds the horizontal alignment and the next one the vertical. A digit of zero
// leaves that part as it was: 4 turns 0x0C22 into 0x0C24, and 0x40 turns it into 0x0C42. The
// 0x0C00 above them survives in each case, and the call returns 1 even when nothing changes.
TEST_F(TextSymbols, AlignmentReplacesOnlyTheNibblesGiven) {
    struct Case {
        DWORD alignment;
        DWORD flags;
    } cases[] = {
        {0, 0x0C22},      // nothing changes
        {2, 0x0C22},      // horizontal centred again
        {4, 0x0C24},      // right
        {32, 0x0C22},     // vertical only
        {64, 0x0C42},     // bottom
        {0x41, 0x0C41},   // both
        {0x100, 0x0C22},  // beyond the nibbles: ignored
    };
    for (const Case& c : cases) {
        SymbolInstance* text = CreateTextSymbol(&area, "x", nullptr, 0x0C22);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(SetTextSymbolAlignment(nullptr, text, c.alignment, 0), 1);
        EXPECT_EQ(GetSymbolTextBlock(text)->textFlags, c.flags) << c.alignment;
        DeleteSymbol(text);
    }
}

// Empty or null text is refused with 0 while the symbol has no text. Once it has one, an empty
// string removes it and returns 1, and the text then reads back as null, not as an empty string.
TEST_F(TextSymbols, EmptyTextRemovesATextOrFails) {
    SymbolInstance* text = CreateTextSymbol(&area, nullptr, nullptr, TEXT_FLAGS_CENTERED);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->classId, static_cast<DWORD>(SYMBOL_CLASS_TEXT));
    EXPECT_TRUE(text->kind & SYMBOL_KIND_TEXT);
    EXPECT_EQ(SetTextSymbolText(text, ""), 0);
    EXPECT_EQ(SetTextSymbolText(text, nullptr), 0);
    EXPECT_EQ(SetTextSymbolText(text, "Client"), 1);
    EXPECT_STREQ(GetTextSymbolText(text), "Client");
    EXPECT_EQ(SetTextSymbolText(text, "A much longer name than before"), 1);
    EXPECT_STREQ(GetTextSymbolText(text), "A much longer name than before");
    EXPECT_EQ(SetTextSymbolText(text, ""), 1);
    EXPECT_EQ(GetTextSymbolText(text), nullptr);
    DeleteSymbol(text);
    EXPECT_EQ(CreateTextSymbol(nullptr, "x", nullptr, 0), nullptr);
}

TEST_F(TextSymbols, AFailedReallocationKeepsTheOldText) {
    for (int storageKind : {0, 1}) {
        // The kind applies to symbols created afterwards, so it has to be set before the creation;
        // the block's storageKind is then read back to prove that it took effect.
        SetNextTextStorageKind(storageKind);
        SymbolInstance* text = CreateTextSymbol(&area, "short", nullptr, TEXT_FLAGS_CENTERED);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(GetSymbolTextBlock(text)->storageKind, static_cast<DWORD>(storageKind));
        const std::string longer(600, 'w');  // beyond the small blocks: a fresh allocation
        // The failed allocation raises a message box, so its answer is set up before the call that
        // triggers it.
        tq::automation::AnswerMessageBox("Can't allocate enough memory", IDOK);
        tq::test_hooks::FailNextAllocations(8);
        EXPECT_EQ(SetTextSymbolText(text, longer.c_str()), 0);
        // Failures are switched off before the same text is tried again, which must now succeed:
        // the failed attempt may not leave the symbol unusable.
        tq::test_hooks::FailNextAllocations(0);
        EXPECT_STREQ(GetTextSymbolText(text), "short") << storageKind;
        EXPECT_EQ(SetTextSymbolText(text, longer.c_str()), 1);
        EXPECT_EQ(GetTextSymbolText(text), longer);
        DeleteSymbol(text);
    }
}

// A symbol holds one reference on its current font and gives up the old one when the font changes.
// Going from style 1 to style 2 switches to another font, so the regular font falls back to its
// earlier count and the new one stands at 1.
TEST_F(TextSymbols, KeepsOneFontReferenceThroughEveryChange) {
    HFONT regular = Font("Arial", 10, 1);
    HFONT other = Font("Times New Roman", 12, 1);
    ASSERT_NE(regular, nullptr);
    const LONG before = References(regular);
    SymbolInstance* text = CreateTextSymbol(&area, "Order", regular, TEXT_FLAGS_CENTERED);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(References(regular), before + 1);

    // The same style keeps the very font.
    EXPECT_EQ(SetTextSymbolFontStyle(nullptr, text, 1, 0), 1);
    EXPECT_EQ(GetSymbolTextBlock(text)->font, regular);

    EXPECT_EQ(SetTextSymbolFontStyle(nullptr, text, 2, 0), 1);
    HFONT bold = GetSymbolTextBlock(text)->font;
    EXPECT_NE(bold, regular);
    FontDescriptor desc{};
    ASSERT_EQ(DescribeFont(bold, &desc), 1);
    EXPECT_EQ(desc.style, 2u);
    EXPECT_EQ(References(bold), 1);
    EXPECT_EQ(References(regular), before);

    EXPECT_EQ(SetTextSymbolFont(text, other), 1);
    EXPECT_EQ(References(other), 1);
    EXPECT_EQ(References(bold), 0);
    // Setting the font the symbol already has must neither add a second reference nor drop the
    // only one.
    EXPECT_EQ(SetTextSymbolFont(text, other), 1);
    EXPECT_EQ(References(other), 1);

    DeleteSymbol(text);
    EXPECT_EQ(References(other), 0);
}

// A line symbol and a null pointer are both refused with 0 by each of the calls.
TEST_F(TextSymbols, AWrongSymbolChangesNothing) {
    const POINT ends[] = {{0, 0}, {1000, 0}};
    SymbolInstance* line = CreateLineSymbol(&ends[0], &ends[1]);
    for (SymbolInstance* s : {line, static_cast<SymbolInstance*>(nullptr)}) {
        EXPECT_EQ(SetTextSymbolAlignment(nullptr, s, 2, 0), 0);
        EXPECT_EQ(SetTextSymbolText(s, "x"), 0);
        EXPECT_EQ(SetTextSymbolFont(s, GetDefaultTextFont()), 0);
        EXPECT_EQ(SetTextSymbolFontStyle(nullptr, s, 2, 0), 0);
        LogRect r{};
        EXPECT_EQ(TextSizeToFit(view, s, &r), 0);
    }
    DeleteSymbol(line);
}

// The bare layout of the text is measured first, and each kind of symbol must add its own fixed
// margins: 600 by 300 for a text symbol, 1600 by 1200 for a rectangle. A layout 3000 wide would
// give 3600 and 4600. Neither symbol was given a font, yet both must match a measurement made with
// the default text font.
TEST_F(TextSymbols, SizingAddsTheMarginsOfItsKind) {
    SymbolInstance* text = CreateTextSymbol(&area, "Customer", nullptr, TEXT_FLAGS_CENTERED);
    SymbolInstance* rect = CreateRectangleSymbol(&area);
    SetTextSymbolText(rect, "Customer");
    LogRect measured = area;
    ASSERT_EQ(FitRectToTextLayout(view, "Customer", GetDefaultTextFont(), &measured), 1);
    const LONG width = GetLogRectWidth(&measured), height = GetLogRectHeight(&measured);
    EXPECT_GT(width, 1000);

    LogRect fitted = area;
    ASSERT_EQ(TextSizeToFit(view, text, &fitted), 1);
    EXPECT_EQ(GetLogRectWidth(&fitted), width + 600);
    EXPECT_EQ(GetLogRectHeight(&fitted), height + 300);
    // The previous call wrote its result into the rect, so the next one starts from the area
    // again.
    fitted = area;
    ASSERT_EQ(TextSizeToFit(view, rect, &fitted), 1);
    EXPECT_EQ(GetLogRectWidth(&fitted), width + 1600);
    EXPECT_EQ(GetLogRectHeight(&fitted), height + 1200);

    // Without a device context the symbol keeps its own rect.
    view->context.dc = nullptr;
    // Starts from a rect unlike the symbol's own, so the comparison can't pass merely because the
    // call left it untouched.
    fitted = LogRect{0, 0, 1, 1};
    ASSERT_EQ(TextSizeToFit(view, text, &fitted), 1);
    EXPECT_TRUE(LogRectsEqual(&fitted, &text->rect));
    view->context.dc = canvas.dc;
    DeleteSymbol(text);
    DeleteSymbol(rect);
}

// Six bytes hold the five letters and the terminating zero. The block is unlocked before its
// handle is passed on, and it is measured while the test still owns it. Creating the symbol hands
// it over, so the test must not free it afterwards. A null font becomes the default text font in
// the new symbol.
TEST_F(TextSymbols, ABlockBecomesTheText) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(block), "Hello", 6);
    GlobalUnlock(block);
    LogRect fitted = area;
    ASSERT_EQ(FitRectToTextBlockLayout(view, block, nullptr, &fitted), 1);
    SymbolInstance* text = CreateTextSymbolFromBlock(&area, block, nullptr, TEXT_FLAGS_FROM_BLOCK);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, static_cast<DWORD>(SYMBOL_KIND_TEXT));
    EXPECT_STREQ(GetTextSymbolText(text), "Hello");
    EXPECT_EQ(GetSymbolTextBlock(text)->font, GetDefaultTextFont());
    DeleteSymbol(text);  // frees the block: the leak check would see it otherwise
}

// A rectangle draws its text 400 units inside its edges; a text symbol of the same size
// draws to its edges.
TEST_F(TextSymbols, ShapesInsetTheirTextAndTextsDoNot) {
    const LogRect box{-9000, 3000, 3000, -3000};
    const std::string wide(60, 'W');
    struct Case {
        SymbolInstance* symbol;
        bool inset;
    } cases[] = {{CreateRectangleSymbol(&box), true},
                 {CreateTextSymbol(&box, nullptr, nullptr, 0x21), false}};
    for (const Case& c : cases) {
        // Wipes the previous symbol's ink, which this one's probes would otherwise find.
        Clear();
        SetTextSymbolText(c.symbol, wide.c_str());
        SetTextSymbolAlignment(nullptr, c.symbol, 0x21, 0);
        SetSymbolPen(nullptr, c.symbol, reinterpret_cast<ULONG_PTR>(AcquirePen(7, 0, 0)), 0, 0);
        DrawSymbolZoomed(view, c.symbol);
        // Ink just inside the left edge (the first 400 units) only for the text symbol.
        bool inkNearEdge = false;
        // With the left edge at -9000 the probes run from -8920 to -8695, inside the 400 units
        // that end at -8600. One pixel that isn't white is enough.
        for (LONG x = box.x1 + 80; x < box.x1 + 330; x += 75)
            for (LONG y = -600; y <= 600; y += 75)
                inkNearEdge = inkNearEdge || ColorAt(x, y) != 0xFFFFFF;
        EXPECT_EQ(inkNearEdge, !c.inset) << c.symbol->classId;
        bool inkInside = false;
        // Probes from -8500 to -7525, where both symbols must show ink. Without this, a rectangle
        // that drew no text at all would pass as inset.
        for (LONG x = box.x1 + 500; x < box.x1 + 1500; x += 75)
            for (LONG y = -600; y <= 600; y += 75)
                inkInside = inkInside || ColorAt(x, y) != 0xFFFFFF;
        EXPECT_TRUE(inkInside);
        DeleteSymbol(c.symbol);
    }
}

}  // namespace
