/*
 * Drives the graph editor's text and link tools with simulated mouse input in a hosted window and
 * checks the symbols that result. A test picks a tool, registers an answer where the text dialog
 * will open, drags or clicks at device points, then reads the graph's children. The answer has to
 * be registered before the mouse input, because the dialog opens while that input is handled.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "diagram/arrow_symbols.h"
#include "diagram/point_list_symbol.h"
#include "diagram/text_symbol.h"
#include "resources/text_editing_ids.h"
#include "tests/diagram/graph_editor_host.h"

namespace {

// The editor's tools that make the symbol kinds of texts and arrows.
class EditorSymbolTools : public ::testing::Test, protected tq::test::GraphEditorHostWindow {
protected:
    void SetUp() override { OpenHost(); }
    void TearDown() override {
        tq::automation::ClearAnswers();
        CloseHost();
    }
    static void AnswerText(const char* text) {
        // Captures the pointer, not the characters, so the text must outlive the dialog; the
        // callers pass literals.
        tq::automation::OnDialogOpen(IDD_EDIT_SHORT_TEXT, [text](HWND dialog) {
            tq::automation::SetField(dialog, IDC_TEXT_EDIT, text);
            tq::automation::PressButton(dialog, IDC_TEXT_OK);
        });
    }
};

TEST_F(EditorSymbolTools, TheTextToolMakesATextOfTheDraggedSize) {
    PickTool(TOOL_TEXT);
    AnswerText("Order");
    Drag(Device(-6000, 3000), Device(3000, -1500));
    ASSERT_EQ(Children().size(), 1u);
    SymbolInstance* text = Children().front();
    EXPECT_EQ(text->classId, static_cast<DWORD>(SYMBOL_CLASS_TEXT));
    EXPECT_EQ(text->kind, static_cast<DWORD>(SYMBOL_KIND_TEXT));
    EXPECT_STREQ(GetTextSymbolText(text), "Order");
    EXPECT_EQ(GetSymbolTextBlock(text)->textFlags, static_cast<DWORD>(TEXT_FLAGS_FROM_BLOCK));
    LogRect r = text->rect;
    NormalizeLogRect(&r);
    // The corners went through whole device pixels and back, so they are compared with 75 units of
    // slack.
    EXPECT_NEAR(r.x1, -6000, 75);
    EXPECT_NEAR(r.x2, 3000, 75);
}

TEST_F(EditorSymbolTools, AClickWithTheTextToolSizesTheTextToItsContents) {
    PickTool(TOOL_TEXT);
    AnswerText("Customer");
    Click(Device(0, 0));
    ASSERT_EQ(Children().size(), 1u);
    SymbolInstance* text = Children().front();
    // One line of eight characters of the default font, from where the click was.
    EXPECT_GT(GetLogRectWidth(&text->rect), 8 * 250);
    // Eight characters at 250 to 1000 units each: a width between 2000 and 8000 passes, which
    // leaves room for differing font metrics.
    EXPECT_LT(GetLogRectWidth(&text->rect), 8 * 1000);
    EXPECT_GT(GetLogRectHeight(&text->rect), 500);
    EXPECT_LT(GetLogRectHeight(&text->rect), 2000);
    EXPECT_NEAR(text->rect.x1, 0, 75);

    // Cancelled, nothing is made.
    tq::automation::OnDialogOpen(IDD_EDIT_SHORT_TEXT,
                                 [](HWND dialog) { tq::automation::PressButton(dialog, IDCANCEL); });
    Click(Device(5000, 5000));
    EXPECT_EQ(Children().size(), 1u);
}

TEST_F(EditorSymbolTools, ANewLinkEndsInAFilledArrowOnItsTarget) {
    const LogRect a{-9000, -2000, -5000, 2000}, b{5000, -2000, 9000, 2000};
    Add(CreateRectangleSymbol(&a));
    Add(CreateRectangleSymbol(&b));
    PickTool(TOOL_LINK, 18);
    Drag(Device(-7000, 0), Device(7000, 0));
    ASSERT_EQ(Children().size(), 3u);
    // The link was made last but is expected at the front of the list, ahead of both rectangles.
    SymbolInstance* link = Children().front();
    ASSERT_EQ(link->classId, static_cast<DWORD>(SYMBOL_CLASS_LINK));
    EXPECT_EQ(GetLineEndArrowShape(link), 1);
    const ArrowSymbol* arrow = AsArrowSymbol(AsPointListSymbol(link)->endArrow);
    // The drag ended at x = 7000, the middle of the target; the tip is expected back at its left
    // edge, 5000.
    EXPECT_NEAR(arrow->tip.x, 5000, 1) << "on the target's border";
}

}  // namespace
