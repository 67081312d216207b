// The graph editor's commands driven through its test host as WM_COMMAND messages, the way
// a menu or an accelerator sends them, and the menu states they leave.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/group_symbol.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/point_list_symbol.h"
#include "diagram/point_lists.h"
#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_deletion.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/text_symbol.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/menu_items.h"
#include "foundation/printer_state.h"
#include "platform/user/dialog_automation.h"
#include "resources/dialogs_ids.h"
#include "resources/graph_editor_commands_ids.h"
#include "tests/diagram/graph_editor_commands_fixture.h"

namespace {

namespace automation = tq::automation;

using GraphEditorCommands = tq::test::GraphEditorCommandsHost;

// Goes through three deletions: with no selection, with a selection of plain symbols, and with one
// where a symbol stands for an object. The dialog handler is registered only before the third, the
// one that is expected to ask.
TEST_F(GraphEditorCommands, DeleteAsksOnlyWhenObjectsAreInvolved) {
    SymbolInstance* plain = Rect(0, 0);
    Command(21065);
    EXPECT_EQ(LiveChildren(), 1u) << "nothing selected: nothing deleted, nothing asked";

    // This command selects the symbols of the graph, which is why the deletion after it finds
    // something to delete without a call to Select.
    Command(21068);
    Command(21065);
    EXPECT_EQ(LiveChildren(), 0u) << "symbols without objects go without a question";
    (void)plain;

    SymbolInstance* a = Rect(0, 0);
    Rect(4000, 0);
    ObjectFor(a);
    int asked = 0;
    // The answer offered first is to delete the objects too; the handler checks that and accepts
    // it unchanged.
    automation::OnDialogOpen(IDD_DELETE_SELECTION_ROOT, [&](HWND dialog) {
        ++asked;
        EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_DELETE_WITH_OBJECTS));
        automation::PressButton(dialog, IDOK);
    });
    // Only one of the two selected rectangles has an object. That is enough for the question,
    // which comes once for the whole selection, and its answer deletes both.
    Command(21068);
    Command(21065);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(LiveChildren(), 0u);
}

TEST_F(GraphEditorCommands, CancellingTheDeletionQuestionKeepsEverything) {
    SymbolInstance* a = Rect(0, 0);
    ObjectFor(a);
    Select(a);
    automation::OnDialogOpen(IDD_DELETE_SELECTION_ROOT,
                             [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    Command(21065);
    EXPECT_EQ(LiveChildren(), 1u);
    // The symbol must also keep its link to the object: a cancelled deletion may not detach the
    // two before it asks.
    EXPECT_NE(a->object, nullptr);
}

// Tries grouping with the wrong tool, with no selection and then with two separated symbols, and
// ends by taking the group apart again. The symbol b stays unselected between a and c, so that the
// position of the group can be told from the order of the children.
TEST_F(GraphEditorCommands, GroupingNeedsTheSelectionToolAndLeavesNoEmptyGroup) {
    SymbolInstance* a = Rect(0, 0);
    SymbolInstance* b = Rect(3000, 0);
    SymbolInstance* c = Rect(6000, 0);
    Select(a);
    Select(c);
    PickTool(TOOL_GROUP_SELECT);
    Command(21142);
    EXPECT_EQ(Children().size(), 3u) << "tool 2: no group";

    PickTool(TOOL_SELECT);
    // Leaving the group tool selects the members it had gathered, so the selection has to be
    // cleared here to reach the case without one.
    ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
    Command(21142);
    EXPECT_EQ(Children().size(), 3u) << "no selection: the empty group is freed";

    Select(a);
    Select(c);
    // From a, b, c with a and c selected, the two leave the list and the group takes the place of
    // c, which gives b, group.
    Command(21142);
    ASSERT_EQ(Children().size(), 2u);
    EXPECT_EQ(Children()[0], b) << "the group stands where the last selected symbol stood";
    SymbolInstance* group = Children()[1];
    EXPECT_EQ(CountSymbolChildren(group), 2);
    // The new group is itself selected, so the ungroup command that follows has something to work
    // on.
    EXPECT_NE(group->display & SYMBOL_SELECTED, 0u);

    Command(21143);
    const std::vector<SymbolInstance*> expected{b, a, c};
    EXPECT_EQ(Children(), expected) << "members take the group's place, in order";
    EXPECT_NE(a->display & SYMBOL_SELECTED, 0u);
}

// Compares the whole child list after each command, which covers both where the selected symbols
// go and whether the others keep their order. The end of the list is the front of the drawing.
TEST_F(GraphEditorCommands, OrderCommandsMoveTheSelectionAsAWhole) {
    SymbolInstance* a = Rect(0, 0);
    SymbolInstance* b = Rect(3000, 0);
    SymbolInstance* c = Rect(6000, 0);
    SymbolInstance* d = Rect(9000, 0);
    struct Case {
        UINT id;
        std::vector<SymbolInstance*> after;
    };
    // a and c selected throughout; each case starts from the previous order. A step moves
    // each selected symbol past its neighbour, a selected one included.
    const Case cases[] = {{21136, {b, d, a, c}},
                          {21137, {a, c, b, d}},
                          {21138, {b, a, c, d}},
                          {21139, {a, c, b, d}},
                          {21139, {c, a, b, d}}};
    Select(a);
    Select(c);
    for (const Case& k : cases) {
        Command(k.id);
        EXPECT_EQ(Children(), k.after) << k.id;
    }
}

// Pairs each command with an undo: fitting and flipping are recorded and come back, while a change
// of order is not.
TEST_F(GraphEditorCommands, UndoTakesBackRecordedCommandsOnly) {
    SymbolInstance* a = Rect(0, 0, 500, 500);
    Select(a);
    const LogRect before = a->rect;
    Command(21121);  // fit to contents: an empty rectangle takes its class size
    Command(21061);
    EXPECT_TRUE(LogRectsEqual(&a->rect, &before));

    SymbolInstance* line = Line({0, 0}, {4000, 1000});
    // Takes the rectangle out of the selection, so that the flip and its undo concern the line
    // alone.
    ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
    Select(line);
    const LogRect ends = line->rect;
    Command(21140);
    EXPECT_FALSE(LogRectsEqual(&line->rect, &ends)) << "flipped";
    Command(21061);
    EXPECT_TRUE(LogRectsEqual(&line->rect, &ends)) << "both ends back";

    // The flip stands between two changes of order. The undo at the end leaves the line flipped,
    // so the last change of order has also put the earlier flip out of the undo's reach.
    Command(21136);
    Command(21140);
    Command(21136);
    const LogRect flipped = line->rect;
    Command(21061);
    EXPECT_TRUE(LogRectsEqual(&line->rect, &flipped)) << "bring to front leaves nothing to undo";
}

TEST_F(GraphEditorCommands, LineStyleStraightensALineEvenWhenTurnedOff) {
    SymbolInstance* line = Line({0, 0}, {4000, 1000});
    const POINT pts[] = {{0, 0}, {3000, 2000}, {6000, 0}};
    SymbolInstance* poly = Add(CreatePolylineSymbol(pts, 3));
    Select(line);
    Select(poly);
    // The command turns the style on or off by the item's check mark, so checking the item first
    // makes the command below a switch-off.
    CheckMenuItemOn(menu, 21173);
    Command(21173);
    EXPECT_FALSE(Checked(21173)) << "the toggle turned the style off";
    // The line ran from y 0 to y 1000 over a width of 4000, so both ends land on the middle, 500.
    // This happens although the style went off, whereas the polyline's style word becomes 0.
    EXPECT_EQ(line->rect.y1, 500);
    EXPECT_EQ(line->rect.y2, 500) << "wider than high: horizontal through the middle";
    EXPECT_EQ(AsPointListSymbol(poly)->lineStyle, 0u);

    Command(21174);
    EXPECT_TRUE(Checked(21174));
    EXPECT_EQ(AsPointListSymbol(poly)->lineStyle, static_cast<DWORD>(LINE_STYLE_ROUNDED));
    Command(21173);
    EXPECT_TRUE(Checked(21173));
    EXPECT_FALSE(Checked(21174)) << "the two styles exclude each other";
    EXPECT_EQ(AsPointListSymbol(poly)->lineStyle, static_cast<DWORD>(LINE_STYLE_RIGHT_ANGLES));
    // For a line, the style is kept in the field lineEnds.
    EXPECT_EQ(AsLineSymbol(line)->lineEnds, static_cast<DWORD>(LINE_STYLE_RIGHT_ANGLES))
        << "a line takes the style word too";

    // With nothing selected the command changes no symbol. It sets the document's style and writes
    // it to the profile, which the fixture's TearDown puts back to 0.
    ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
    Command(21174);
    EXPECT_EQ(document->lineStyle, LINE_STYLE_ROUNDED) << "without a selection: the style of new lines";
    EXPECT_EQ(GetAppIniInt("LineStyle", 0), LINE_STYLE_ROUNDED);
}

TEST_F(GraphEditorCommands, PenColourWithoutSelectionStartsAtBlueAndChangesNothing) {
    SymbolInstance* a = Rect(0, 0);
    const HPEN pen = a->pen;
    COLORREF initial = 0;
    // The handler only reads the three colour fields as the dialog opens; the answer comes from
    // the call below it. This shows the colour the dialog starts with, separate from the one
    // chosen.
    automation::OnDialogOpen(IDD_COLOR_DIALOG, [&](HWND dialog) {
        initial = RGB(GetDlgItemInt(dialog, IDC_COLOR_RED, nullptr, FALSE),
                      GetDlgItemInt(dialog, IDC_COLOR_GREEN, nullptr, FALSE),
                      GetDlgItemInt(dialog, IDC_COLOR_BLUE, nullptr, FALSE));
    });
    automation::AnswerNextColorDialog(RGB(0x12, 0x34, 0x56));
    Command(21175);
    EXPECT_EQ(initial, RGB(0, 0, 255));
    // Comparing the handle is enough here: the rectangle must still hold the very pen it had
    // before the command.
    EXPECT_EQ(a->pen, pen);

    Select(a);
    automation::AnswerNextColorDialog(RGB(0x12, 0x34, 0x56));
    Command(21175);
    // The expected value has red in the high byte. RGB(0x12, 0x34, 0x56) itself is 0x563412, with
    // red lowest, so GetPenColor gives its colour in the opposite byte order.
    EXPECT_EQ(GetPenColor(a->pen), 0x123456u);
}

TEST_F(GraphEditorCommands, ZoomCommandsSetTheirValues) {
    // Against 3200, which is 100 %, the other values are 4/3, 1/4 and 4 times as large. The
    // comparison is exact: 4266.6665f is the float nearest to 12800 / 3.
    const struct {
        UINT id;
        float zoom;
    } cases[] = {{21251, 4266.6665f}, {21260, 800.0f}, {21241, 3200.0f}, {21255, 12800.0f}};
    for (const auto& c : cases) {
        Command(c.id);
        EXPECT_EQ(view->viewPort.zoom, c.zoom) << c.id;
    }
}

TEST_F(GraphEditorCommands, UnknownIdsAreAcceptedWithoutEffect) {
    Rect(0, 0);
    // 21020 and 21344 lie just outside the range of ids in the fixture's menu, 30000 lies far
    // beyond it, and 21092 is inside it. For each the window still answers 1, and the rectangle
    // remains the only child.
    for (UINT id : {21092u, 21020u, 21344u, 30000u}) {
        EXPECT_EQ(SendMessage(window, WM_COMMAND, id, 0), 1) << id;
        EXPECT_EQ(Children().size(), 1u);
    }
}

TEST_F(GraphEditorCommands, MenuStatesFollowTheSelection) {
    SymbolInstance* dashed = Rect(0, 0);
    SymbolInstance* solid = Rect(4000, 0);
    // Gives the first rectangle a pen unlike that of the second, so that selecting both makes a
    // mixed selection.
    SetSymbolPen(nullptr, dashed, 2, 1, 0);
    const POINT pts[] = {{0, 0}, {3000, 2000}};
    SymbolInstance* poly = Add(CreatePolylineSymbol(pts, 2));
    // The style words are set directly in the symbols, which leaves the menu untouched until
    // UpdateMenu reads them.
    AsPointListSymbol(poly)->lineStyle = LINE_STYLE_RIGHT_ANGLES;
    SymbolInstance* line = Line({0, -3000}, {3000, -3000});
    AsLineSymbol(line)->lineEnds = LINE_STYLE_RIGHT_ANGLES;

    struct Case {
        const char* what;
        std::vector<SymbolInstance*> selected;
        std::vector<UINT> checked, unchecked;
    };
    // Pens that differ leave both pen items clear, while no selection at all checks 21163. The
    // last two cases show that a line's style word counts like a polyline's: alone or together
    // with one, it checks 21173. Items in neither list are not tested for that case.
    const Case cases[] = {
        {"none", {}, {21163, 21178}, {21164, 21162, 21168, 21173, 21174, 21161, 21183}},
        {"uniform", {dashed}, {21164, 21178, 21183}, {21163, 21168, 21161}},
        {"mixed pens", {dashed, solid}, {21178}, {21163, 21164}},
        {"open point list", {poly}, {21163, 21168, 21173}, {21174, 21169}},
        {"a line of style 1", {line}, {21173}, {21174}},
        {"a polyline and a line of style 1", {poly, line}, {21173}, {21174}},
    };
    for (const Case& c : cases) {
        ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
        for (SymbolInstance* s : c.selected)
            Select(s);
        UpdateMenu();
        for (UINT id : c.checked)
            EXPECT_TRUE(Checked(id)) << c.what << " " << id;
        for (UINT id : c.unchecked)
            EXPECT_FALSE(Checked(id)) << c.what << " " << id;
        // These six items need a selection, of whatever kind: they are enabled in every case but
        // the first.
        for (UINT id : {21062u, 21063u, 21065u, 21066u, 21067u, 21071u})
            EXPECT_EQ(Enabled(id), !c.selected.empty()) << c.what << " " << id;
    }
}

TEST_F(GraphEditorCommands, FontStyleAndAlignmentItemsFollowTheTextsSelected) {
    SymbolInstance* a = Rect(0, 0);
    SymbolInstance* b = Rect(4000, 0);
    TextBlock* ta = GetSymbolTextBlock(a);
    TextBlock* tb = GetSymbolTextBlock(b);
    ASSERT_NE(ta, nullptr);
    ASSERT_NE(tb, nullptr);
    FontDescriptor bold{};
    GetDefaultTextFontDescriptor(&bold);
    bold.style = FONT_STYLE_BOLD;
    // One acquired font serves both texts in the cases below. It differs from the default text
    // font in its style alone.
    HFONT boldFont = AcquireFont(&bold);
    // The cases put fonts into the text blocks directly, without adding references. The blocks'
    // own fonts are kept here and put back at the end, so that each block is freed with the font
    // it came with.
    HFONT kept[] = {ta->font, tb->font};
    struct Case {
        const char* what;
        DWORD flagsA, flagsB;
        bool boldA, boldB;
        std::vector<UINT> checked, unchecked;
    };
    // An item is checked for what both texts share. With 0x22 twice, 21183 is checked and 21189 is
    // not. With 0x22 and 0x21 only the 0x20 part agrees, and then 21189 is checked instead. With
    // 0x11 and 0x41 the shared 0x01 checks 21184, and the differing upper parts leave 21187 and
    // 21188 clear.
    const Case cases[] = {
        {"uniform", 0x22, 0x22, false, false, {21178, 21183}, {21179, 21186, 21189, 21184}},
        {"mixed", 0x22, 0x21, true, false, {21189}, {21178, 21179, 21183, 21186, 21184}},
        {"both bold and left", 0x11, 0x41, true, true, {21179, 21184}, {21178, 21183, 21187, 21188}},
    };
    Select(a);
    Select(b);
    for (const Case& c : cases) {
        ta->textFlags = c.flagsA;
        tb->textFlags = c.flagsB;
        ta->font = c.boldA ? boldFont : kept[0];
        tb->font = c.boldB ? boldFont : kept[1];
        UpdateMenu();
        for (UINT id : c.checked)
            EXPECT_TRUE(Checked(id)) << c.what << " " << id;
        for (UINT id : c.unchecked)
            EXPECT_FALSE(Checked(id)) << c.what << " " << id;
    }
    ta->font = kept[0];
    tb->font = kept[1];
}

// Covers an empty clipboard and one with text. The clipboard is shared by the whole session, so it
// is emptied first, to start from a known state, and again at the end.
TEST_F(GraphEditorCommands, PasteIsEnabledOnlyForPictureOrTextOnTheClipboard) {
    OpenClipboard(window);
    EmptyClipboard();
    CloseClipboard();
    UpdateMenu();
    EXPECT_FALSE(Enabled(21064));
    OpenClipboard(window);
    // Six bytes hold the five letters and the terminating zero that CF_TEXT requires. The memory
    // has to be movable for the clipboard, which owns it once SetClipboardData succeeds, so the
    // test doesn't free it.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(text), "hello", 6);
    GlobalUnlock(text);
    SetClipboardData(CF_TEXT, text);
    CloseClipboard();
    UpdateMenu();
    EXPECT_TRUE(Enabled(21064));
    OpenClipboard(window);
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(GraphEditorCommands, PrintCommandsAreGreyWithoutAPrinter) {
    SymbolInstance* a = Rect(0, 0);
    // The printer settings outlive the test, so the flag is saved here and restored after the
    // loops.
    const int missing = tq::MutablePrinterSettings().missing;
    for (int noPrinter : {1, 0}) {
        tq::MutablePrinterSettings().missing = noPrinter;
        for (bool selected : {false, true}) {
            if (selected)
                Select(a);
            else
                UnselectSymbol(nullptr, a);
            UpdateMenu();
            EXPECT_EQ(Enabled(21030), !noPrinter) << noPrinter;
            EXPECT_EQ(Enabled(21032), !noPrinter) << noPrinter;
            // This item needs both a printer and a selection, so it is enabled in one of the four
            // combinations. The two items above depend on the printer alone.
            EXPECT_EQ(Enabled(21031), !noPrinter && selected) << noPrinter << selected;
        }
    }
    tq::MutablePrinterSettings().missing = missing;
}

}  // namespace
