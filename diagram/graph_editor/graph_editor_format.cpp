// Commands that change how the selection looks: shadow, pen style and colour, arrows, line
// style, brush and text colour, font, font style and text alignment. Without a selection
// some of them change what new symbols get instead.
#include <cstdlib>

#include "diagram/arrow_symbols.h"
#include "diagram/font_choice_dialog.h"
#include "diagram/graph_editor/graph_editor_command_context.h"
#include "diagram/graph_editor/graph_editor_gesture.h"
#include "diagram/groups.h"
#include "diagram/point_list_symbol.h"
#include "diagram/point_lists.h"
#include "diagram/selection_layout.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/text_symbol.h"
#include "foundation/application.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/color_chooser.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/menu_items.h"

namespace {

// Indexed by command id minus 21162, so the order of the entries is the order of the ids: 21162
// gives 7, 21164 gives 2 and 21167 gives 5. RunFormatCommand checks the id range before PenStyle
// reads the table.
constexpr DWORD kPenStyles[] = {7, 1, 2, 3, 4, 5};  // 21162 to 21167
// Indexed by id minus 21178; NewFontStyle answers the first entry itself and uses the others as
// single bits to set or clear, for example 21180 for FONT_STYLE_ITALIC.
constexpr DWORD kFontStyles[] = {FONT_STYLE_REGULAR, FONT_STYLE_BOLD, FONT_STYLE_ITALIC, FONT_STYLE_UNDERLINE,
                                 FONT_STYLE_STRIKEOUT};       // 21178 to 21182
// Indexed by id minus 21183, so 21187 gives 16. A new entry must keep step with the id range
// tested in RunFormatCommand.
constexpr DWORD kAlignments[] = {0x22, 1, 4, 2, 16, 64, 32};  // 21183 to 21189
constexpr DWORD kDefaultPenColour = 255, kDefaultBrushColour = 0xFFFFFF;
constexpr int kSolidBrush = 1;  // the program's brush style, not Windows'

bool HasText(const SymbolInstance* s) {
    return (s->kind & SYMBOL_KIND_TEXT) != 0;
}

// With autoAdjust on, a symbol whose text has changed is refitted, otherwise it is just drawn
// again. Font and FontStyle call this once per text symbol, after the new font is in place.
void FitOrDraw(const GraphCommand& c, SymbolInstance* s) {
    if (c.document->autoAdjust)
        FitSymbol(c.port, s, 1);
    else
        DrawSymbolIfVisible(c.port, s);
}

void Shadow(const GraphCommand& c) {
    // Without a selection the command flips the option for new shapes, shares it through
    // ShareEditorOptions and leaves existing symbols alone.
    if (!HasSelectedChild(c.graph)) {
        c.document->shadowNewShapes = c.document->shadowNewShapes ? 0 : 1;
        ShareEditorOptions(c.document);
        return;
    }
    tq::ViewDCHold dc(c.view);
    // The undo record and the operation below are chosen by the same check state and must stay
    // paired. Recording comes first, while the symbols still have their old look.
    RecordSelectedChildren(&c.document->undo, c.graph, c.graph,
                           c.checked ? UNDO_REMOVE_SHADOW : UNDO_ADD_SHADOW);
    ApplyOperationToObjects(c.graph, c.port, FILTER_SELECTED,
                            c.checked ? OPERATION_REMOVE_SHADOW : OPERATION_ADD_SHADOW, 0, nullptr);
}

void PenStyle(const GraphCommand& c) {
    if (!HasSelectedChild(c.graph))
        return;
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    // The fourth argument tells SetSymbolPen what the value is: 1 goes with a style here, 2 with a
    // colour in Colour.
    for (SymbolInstance* s : tq::SelectedChildren(c.graph))
        SetSymbolPen(c.port, s, kPenStyles[c.id - 21162], 1, 1);
}

// The id is turned into a wanted set of arrows: 21168 none, 21169 end, 21170 middle, 21171 start,
// 21172 start and end. Each symbol then loses the arrows outside the set and gains the ones it
// lacks, so the result does not depend on what it had before.
void Arrows(const GraphCommand& c) {
    if (!HasSelectedChild(c.graph))
        return;
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        // A plain line is not among the classes that take arrows below, so it is converted first
        // and the loop goes on with the polyline that replaces it. Command 21168 has nothing to
        // add and leaves lines as they are.
        if (c.id != 21168 && s->classId == SYMBOL_CLASS_LINE)
            s = ConvertLineToPolyline(s, c.graph);
        if (s->classId != SYMBOL_CLASS_POLYLINE && s->classId != SYMBOL_CLASS_LINK)
            continue;
        RedrawSymbol(c.port, s);
        const bool middle = c.id == 21170, start = c.id == 21171 || c.id == 21172,
                   end = c.id == 21169 || c.id == 21172;
        if (!middle)
            RemoveLineMiddleArrow(s);
        if (!start)
            RemoveLineStartArrow(s);
        if (!end)
            RemoveLineEndArrow(s);
        // An arrow is set only where there is none yet, so one that is already there keeps its
        // shape. The start and end arrows follow the same rule.
        if (middle && GetLineMiddleArrowShape(s) == 0)
            SetLinkMiddleArrow(s, 0);
        if (start && GetLineStartArrowShape(s) == 0)
            SetLinkStartArrow(s, 0);
        if (end && GetLineEndArrowShape(s) == 0)
            SetLinkEndArrow(s, 0);
        DrawSymbolIfVisible(c.port, s);
    }
}

// A line becomes vertical through the middle of its x values when it is at least as high as
// wide, else horizontal through the middle of its y values.
void StraightenLine(SymbolInstance* line) {
    // A line from (0,0) to (10,40) is higher than wide and becomes x = 5 from y 0 to 40; one from
    // (0,0) to (40,10) becomes y = 5. At exactly 45 degrees the vertical case wins. The halving is
    // integer division, so 10 and 13 meet at 11.
    LogRect& r = line->rect;
    if (std::labs(r.y2 - r.y1) >= std::labs(r.x2 - r.x1)) {
        r.x1 = r.x2 = (r.x1 + r.x2) / 2;
    } else {
        r.y1 = r.y2 = (r.y1 + r.y2) / 2;
    }
    MarkSymbolModified(line);
}

void LineStyle(const GraphCommand& c) {
    tq::ToggleCommandCheck(c);
    HMENU menu = GetWindowMenuOrFrameMenu(c.window);
    // c.checked is the state before the command, so its opposite is what the user now asks for.
    const bool nowChecked = !c.checked;
    // 21173 and 21174 exclude each other, but both may be off: checking one unchecks the other,
    // while unchecking one leaves the other untouched and makes the value 0.
    if (nowChecked)
        UncheckMenuItem(menu, c.id == 21173 ? 21174 : 21173);
    const DWORD value = nowChecked ? (c.id == 21173 ? LINE_STYLE_RIGHT_ANGLES : LINE_STYLE_ROUNDED) : 0;
    // With nothing selected, the value becomes the document's line style and is also written to
    // the profile.
    if (!HasSelectedChild(c.graph)) {
        c.document->lineStyle = static_cast<LONG>(value);
        WriteAppIniInt("LineStyle", static_cast<int>(value));
        return;
    }
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        // Open point lists take either style. A plain line answers only to 21173, and the
        // remaining symbols are skipped, so list is never null in the else branch below.
        PointListSymbol* list = IsOpenPointList(s) ? AsPointListSymbol(s) : nullptr;
        const bool line = c.id == 21173 && s->classId == SYMBOL_CLASS_LINE;
        if (list == nullptr && !line)
            continue;
        RedrawSymbol(c.port, s);
        if (line) {
            StraightenLine(s);
            *tq::editor::StyleWord(s) = value;
        } else {
            // The path is worked out again after the style is stored, since UpdateLinePath is
            // given only the symbol and has to find the new style there.
            list->lineStyle = value;
            UpdateLinePath(s);
        }
        DrawSymbolIfVisible(c.port, s);
    }
}

// Pen (21175), brush (21176) and text (21190) colour, starting at the top-most selected
// symbol's colour.
void Colour(const GraphCommand& c) {
    SymbolInstance* top = tq::TopMostSelectedChild(c.graph);
    DWORD colour = c.id == 21175   ? (top != nullptr ? GetPenColor(top->pen) : kDefaultPenColour)
                   : c.id == 21176 ? (top != nullptr ? GetBrushColor(top->brush) : kDefaultBrushColour)
                                   : (top != nullptr ? top->textColor : 0);
    // A cancelled dialog and an empty selection both end here, before undo records are committed
    // or a brush is acquired.
    if (!ChooseColorDialog(c.window, &colour) || top == nullptr)
        return;
    CommitUndoRecords(&c.document->undo);
    // One brush is acquired for the whole selection, and only for 21176; it stays null for pen and
    // text colours.
    HBRUSH brush = c.id == 21176 ? AcquireBrush(kSolidBrush, colour, 0) : nullptr;
    tq::ViewDCHold dc(c.view);
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        if (c.id == 21175)
            SetSymbolPen(c.port, s, colour, 2, 1);
        else if (c.id == 21176)
            SetSymbolBrush(c.port, s, brush, 1);
        else
            SetSymbolTextColor(c.port, s, colour, 1);
    }
    // Each symbol took its own reference.
    if (brush != nullptr)
        ReleaseBrush(brush);
}

void Font(const GraphCommand& c) {
    // The dialog opens with the font shared by the selected text symbols. The first one found sets
    // the description; at the first that differs in face, size or style, size and style become 0
    // and the search stops. Sizes 10 and 12 in one face thus open the dialog with that face and
    // size 0.
    FontDescriptor desc{};
    bool found = false;
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        HFONT font = HasText(s) ? GetSymbolFont(s) : nullptr;
        FontDescriptor d{};
        if (font == nullptr || !DescribeFont(font, &d))
            continue;
        if (!found) {
            desc = d;
            found = true;
        } else if (std::string(d.face) != desc.face || d.size != desc.size || d.style != desc.style) {
            desc.size = 0;
            desc.style = 0;
            break;
        }
    }
    // Nothing selected, or no selected symbol with a font that can be described: the dialog starts
    // from the default text font.
    if (!found)
        GetDefaultTextFontDescriptor(&desc);
    if (OpenFontChoiceDialog(c.window, &desc) != 1)
        return;
    GetLastChosenFont(&desc);
    // Only a wholly empty selection changes the default font. A selection without text symbols
    // leaves the default alone, and the loop below skips all of it.
    if (!HasSelectedChild(c.graph)) {
        ReplaceDefaultTextFont(&desc);
        return;
    }
    CommitUndoRecords(&c.document->undo);
    HFONT font = AcquireFont(&desc);
    tq::ViewDCHold dc(c.view);
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        if (!HasText(s))
            continue;
        SetTextSymbolFont(s, font);
        FitOrDraw(c, s);
    }
}

// Regular and the other styles never stand together: the regular bit is removed before a bit is
// set or cleared, and comes back when nothing is left. Bold plus italic turned on gives both bits;
// bold turned off on a purely bold font gives 0 and so regular.
DWORD NewFontStyle(DWORD current, LONG id, bool turnOn) {
    if (id == 21178)
        return FONT_STYLE_REGULAR;
    const DWORD bit = kFontStyles[id - 21178];
    current &= ~static_cast<DWORD>(FONT_STYLE_REGULAR);
    current = turnOn ? (current | bit) : (current & ~bit);
    return current != 0 ? current : FONT_STYLE_REGULAR;
}

void FontStyle(const GraphCommand& c) {
    const bool turnOn = !c.checked;
    // Regular can't be switched off by itself; it goes away when another style is turned on.
    if (c.id == 21178 && !turnOn)
        return;
    if (!HasSelectedChild(c.graph)) {
        FontDescriptor desc{};
        GetDefaultTextFontDescriptor(&desc);
        desc.style = NewFontStyle(desc.style, c.id, turnOn);
        ReplaceDefaultTextFont(&desc);
        return;
    }
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        if (!HasText(s))
            continue;
        FontDescriptor d{};
        DescribeFont(GetSymbolFont(s), &d);
        // The new style starts from each symbol's own, so a mixed selection keeps its differences:
        // with italic turned on, a bold text becomes bold italic and a regular one italic.
        SetTextSymbolFontStyle(c.port, s, NewFontStyle(d.style, c.id, turnOn), 0);
        FitOrDraw(c, s);
    }
}

void Alignment(const GraphCommand& c) {
    if (!HasSelectedChild(c.graph))
        return;
    CommitUndoRecords(&c.document->undo);
    tq::ViewDCHold dc(c.view);
    for (SymbolInstance* s : tq::SelectedChildren(c.graph)) {
        if (HasText(s))
            SetTextSymbolAlignment(c.port, s, kAlignments[c.id - 21183], 1);
    }
}

}  // namespace

// Returns 1 when the id is a format command, even if the command found nothing to change, and 0
// for other ids. The ranges also keep the table indexes of PenStyle, FontStyle and Alignment in
// bounds.
int tq::RunFormatCommand(const GraphCommand& c) {
    if (c.id == 21161)
        Shadow(c);
    else if (c.id >= 21162 && c.id <= 21167)
        PenStyle(c);
    else if (c.id >= 21168 && c.id <= 21172)
        Arrows(c);
    else if (c.id == 21173 || c.id == 21174)
        LineStyle(c);
    else if (c.id == 21175 || c.id == 21176 || c.id == 21190)
        Colour(c);
    else if (c.id == 21177)
        Font(c);
    else if (c.id >= 21178 && c.id <= 21182)
        FontStyle(c);
    else if (c.id >= 21183 && c.id <= 21189)
        Alignment(c);
    else
        return 0;
    return 1;
}
