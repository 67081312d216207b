// The check and grey states of the graph editor's menus, from the selection, the editor's
// options, the printer and the clipboard.
#include "diagram/arrow_symbols.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/graph_editor/graph_editor_command_context.h"
#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/graph_editor/graph_editor_gesture.h"
#include "diagram/graph_window_document.h"
#include "diagram/groups.h"
#include "diagram/point_list_symbol.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/text_symbol.h"
#include "foundation/application.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/frame_bars.h"
#include "foundation/menu_items.h"
#include "foundation/printer_state.h"
#include "foundation/three_d_look.h"
#include "foundation/window_framework.h"

namespace {

// The values are offsets from menu id 21168 in UpdateGraphEditorMenu, so kMiddle checks item
// 21170. Reordering them would move the check marks, and the last one must stay last because it
// sizes the count array.
enum ArrowState { kNoArrow, kEndOnly, kMiddle, kStartOnly, kBothEnds, kArrowStates };
// Offsets from menu id 21162 in the same way: kPenDot is 3 and checks item 21165.
enum PenKind { kPenNone, kPenSolid, kPenDash, kPenDot, kPenDashDot, kPenDashDotDot, kPenKinds };

// What the selection has in common, counted over the graph's selected children.
struct SelectionCounts {
    // The total that most other counts are compared with: the selection shares a property when its
    // count equals this one.
    int selected = 0;
    int shadowed = 0;
    // Symbols that have a text block. The font style items compare with this count, so symbols
    // without text do not affect them.
    int withText = 0;
    int regular = 0;
    int styleBits[4] = {};  // bold, italic, underline, strike-out
    int alignBits[6] = {};  // left, centre, right, top, middle, bottom
    int pens[kPenKinds] = {};
    int arrows[kArrowStates] = {};
    // Counts style words with LINE_STYLE_RIGHT_ANGLES set; the next field does the same for
    // LINE_STYLE_ROUNDED.
    int styleBit1 = 0;
    int styleBit2 = 0;
};

// Entry i belongs to alignBits[i], so both must keep one order. The values skip 8, so they cannot
// be had by shifting 1 by the index.
constexpr DWORD kAlignBitValues[6] = {1, 2, 4, 16, 32, 64};
constexpr DWORD kStyleBitValues[4] = {FONT_STYLE_BOLD, FONT_STYLE_ITALIC, FONT_STYLE_UNDERLINE,
                                      FONT_STYLE_STRIKEOUT};

// A pen that cannot be described counts as solid, and so does a style that the switch does not
// name.
PenKind PenKindOf(HPEN pen) {
    PenRecord r{};
    if (!DescribePen(pen, &r))
        return kPenSolid;
    switch (r.style) {
        case 2:
            return kPenDash;
        case 3:
        case 6:
            return kPenDot;
        case 4:
            return kPenDashDot;
        case 5:
            return kPenDashDotDot;
        case 7:
            return kPenNone;
        default:
            return kPenSolid;
    }
}

// A middle arrow takes precedence over arrows at the ends, so a line that has both is counted
// once, as kMiddle.
ArrowState ArrowStateOf(SymbolInstance* s) {
    if (GetLineMiddleArrowShape(s) != 0)
        return kMiddle;
    const bool start = GetLineStartArrowShape(s) != 0, end = GetLineEndArrowShape(s) != 0;
    return start && end ? kBothEnds : start ? kStartOnly : end ? kEndOnly : kNoArrow;
}

// Styles are counted bit by bit: a bold italic font adds one to styleBits[0] and one to
// styleBits[1] and leaves regular alone.
void CountFontStyle(SelectionCounts* n, DWORD style) {
    if (style == 0 || style == FONT_STYLE_REGULAR)
        ++n->regular;
    for (int i = 0; i < 4; ++i)
        n->styleBits[i] += (style & kStyleBitValues[i]) != 0 ? 1 : 0;
}

SelectionCounts CountSelection(SymbolInstance* graph) {
    SelectionCounts n;
    for (SymbolInstance* s : tq::SelectedChildren(graph)) {
        ++n.selected;
        n.shadowed += IsSymbolShadowed(s) ? 1 : 0;
        if (const TextBlock* block = (s->kind & SYMBOL_KIND_TEXT) != 0 ? GetSymbolTextBlock(s) : nullptr) {
            ++n.withText;
            FontDescriptor d{};
            DescribeFont(block->font, &d);
            CountFontStyle(&n, d.style);
            for (int i = 0; i < 6; ++i)
                n.alignBits[i] += (block->textFlags & kAlignBitValues[i]) != 0 ? 1 : 0;
        }
        // Each selected symbol adds to exactly one pen kind, so these counts add up to selected.
        ++n.pens[PenKindOf(s->pen)];
        // A symbol that has an object, or is not an open point list, adds to no arrow state. One
        // such symbol in the selection keeps every arrow count below selected, so no arrow item is
        // checked.
        if (IsOpenPointList(s) && s->object == nullptr)
            ++n.arrows[ArrowStateOf(s)];
        // A line can only be kept straight; rounded corners are for point lists.
        const bool line = s->classId == SYMBOL_CLASS_LINE;
        if (const DWORD* style = IsOpenPointList(s) || line ? tq::editor::StyleWord(s) : nullptr) {
            n.styleBit1 += (*style & LINE_STYLE_RIGHT_ANGLES) != 0 ? 1 : 0;
            n.styleBit2 += !line && (*style & LINE_STYLE_ROUNDED) != 0 ? 1 : 0;
        }
    }
    return n;
}

void SetCheck(HMENU menu, UINT id, bool on) {
    if (on)
        CheckMenuItemOn(menu, id);
    else
        UncheckMenuItem(menu, id);
}

void SetEnabled(HMENU menu, UINT id, bool on) {
    if (on)
        EnableMenuItemOn(menu, id);
    else
        DisableMenuItem(menu, id);
}

// With no text selected the items show the default text font, treated as a selection of one. A
// bold default gives total 1 and bits {1, 0, 0, 0}, which checks item 21179.
void UpdateFontStyleItems(HMENU menu, const SelectionCounts& n) {
    int total = n.withText, regular = n.regular;
    int bits[4] = {n.styleBits[0], n.styleBits[1], n.styleBits[2], n.styleBits[3]};
    if (total == 0) {
        FontDescriptor d{};
        GetDefaultTextFontDescriptor(&d);
        SelectionCounts one;
        CountFontStyle(&one, d.style);
        total = 1;
        regular = one.regular;
        std::copy(one.styleBits, one.styleBits + 4, bits);
    }
    // Regular shuts out the four styles. Otherwise a style is checked when all the texts have it:
    // one bold and one bold italic text give {2, 1, 0, 0} against a total of 2, so bold alone is
    // checked.
    const bool allRegular = regular == total;
    SetCheck(menu, 21178, allRegular);
    for (int i = 0; i < 4; ++i)
        SetCheck(menu, 21179 + i, !allRegular && bits[i] == total);
}

void UpdateAlignmentItems(HMENU menu, const SelectionCounts& n) {
    // All seven items are cleared first, because the chain below only ever sets a check and an
    // empty selection returns early.
    for (UINT id = 21183; id <= 21189; ++id)
        UncheckMenuItem(menu, id);
    if (n.selected == 0)
        return;
    // Compared with selected, not withText, so a single symbol without text keeps all the
    // alignment items unchecked.
    auto all = [&](int bit) { return n.alignBits[bit] == n.selected; };
    // Centre and middle share three items: both together check 21183, centre alone 21186 and
    // middle alone 21189.
    if (all(1) && all(4))
        CheckMenuItemOn(menu, 21183);
    else if (all(1))
        CheckMenuItemOn(menu, 21186);
    else if (all(4))
        CheckMenuItemOn(menu, 21189);
    SetCheck(menu, 21184, all(0));
    SetCheck(menu, 21185, all(2));
    SetCheck(menu, 21187, all(3));
    SetCheck(menu, 21188, all(5));
}

}  // namespace

void EnableSelectionCommands(HMENU menu, int anySelected) {
    for (UINT id : {21062u, 21063u, 21065u, 21066u, 21067u, 21071u})
        SetEnabled(menu, id, anySelected != 0);
}

int UpdateGraphEditorMenu(HWND window, HMENU menu, GraphWindowDocument* document) {
    if (menu == nullptr || document == nullptr)
        return 0;
    EnableSaveMenuItems(menu);
    const SelectionCounts n = CountSelection(document->graph);
    // The group tool's area leaves its members unselected and selects the group instead.
    SymbolInstance* grabbed = tq::SelectedTemporaryGroup(document);
    const bool any = n.selected > 0 || (grabbed != nullptr && CountSymbolChildren(grabbed) > 0);
    // Without a printer all three items are greyed; with one, item 21031 still needs something
    // selected.
    if (IsPrinterMissing()) {
        for (UINT id : {21032u, 21030u, 21031u})
            DisableMenuItem(menu, id);
    } else {
        EnableMenuItemOn(menu, 21030);
        EnableMenuItemOn(menu, 21032);
        SetEnabled(menu, 21031, any);
    }
    EnableSelectionCommands(menu, any);
    SetEnabled(menu, 21064, HasClipboardDataOfFormats(window, 0) != 0);
    SetCheck(menu, 21072, GetViewExportColorFlag() != 0);
    UpdateFontStyleItems(menu, n);
    UpdateAlignmentItems(menu, n);
    // With nothing selected, this item shows the document's setting for new shapes instead; the
    // two line style items below do likewise with the document's line style.
    SetCheck(menu, 21161, any ? n.shadowed == n.selected : document->shadowNewShapes != 0);
    // At most one pen item is checked, and none for a selection of mixed pens. With nothing
    // selected it is the solid one.
    for (int i = 0; i < kPenKinds; ++i)
        SetCheck(menu, 21162 + i, any ? n.pens[i] == n.selected : i == kPenSolid);
    for (int i = 0; i < kArrowStates; ++i)
        SetCheck(menu, 21168 + i, any && n.arrows[i] == n.selected);
    SetCheck(menu, 21173,
             any ? n.styleBit1 == n.selected : (document->lineStyle & LINE_STYLE_RIGHT_ANGLES) != 0);
    SetCheck(menu, 21174, any ? n.styleBit2 == n.selected : (document->lineStyle & LINE_STYLE_ROUNDED) != 0);
    SetCheck(menu, 21221, document->autoAdjust != 0);
    SetCheck(menu, 21222, document->centredOption != 0);
    SetCheck(menu, 21223, document->constrainOption != 0);
    SetCheck(menu, 21286, GetViewDisplayColorMode() != 0);
    SetCheck(menu, 21281, document->toolBoxWindow != nullptr && IsWindowVisible(document->toolBoxWindow));
    SetCheck(menu, 21282, HasScrollBars(document->viewWindow) != 0);
    SetCheck(menu, 21285, document->viewData != nullptr && document->viewData->showGrid != 0);
    SetCheck(menu, 21288, Is3DLookOn() != 0);
    SetCheck(menu, 21283, IsFrameToolBarShown() != 0);
    SetCheck(menu, 21284, IsFrameStatusBarShown() != 0);
    return 1;
}

// Runs as a popup is about to open, with the popup's handle in wParam, so the states are worked
// out afresh each time. A null event gives a null popup, which UpdateGraphEditorMenu turns away.
LRESULT GraphEdtOnInitMenuPopup(HWND window, HandlerEvent* event) {
    GraphWindowDocument* document = GetGraphEdtData(window);
    HMENU popup = event != nullptr ? reinterpret_cast<HMENU>(event->wParam) : nullptr;
    UpdateGraphEditorMenu(window, popup, document);
    HMENU menu = GetWindowMenuOrFrameMenu(window);
    // When both handles name the same menu, a second pass would only count the selection again and
    // set the same states.
    if (menu != popup)
        UpdateGraphEditorMenu(window, menu, document);
    return 1;
}
