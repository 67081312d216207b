// One row of QELSYMB or QELSUBS turned into a symbol: built-in kinds made here, object
// symbols by the application's creator, existing symbols updated in place or stood for.
#include <cstring>
#include <vector>

#include "diagram/arrow_symbols.h"
#include "diagram/diagram_sections.h"
#include "diagram/graph_calls.h"
#include "diagram/groups.h"
#include "diagram/links.h"
#include "diagram/merged_chains.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/picture_symbols.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_row_checks.h"
#include "diagram/text_symbol.h"
#include "diagram/title_block.h"
#include "foundation/bitmaps.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/hash_table.h"
#include "foundation/tabular_file.h"
#include "platform/kernel/memory.h"
#include "repository/graphic_sections.h"

namespace {

// Frees the row's blocks on every way out and clears their cells, so that a block a symbol
// took over, or one already freed, is never freed again.
class RowBlocks {
public:
    // The guard must be set up before the row is read, so that a return at a refused row frees its
    // blocks as well.
    explicit RowBlocks(TableRecord* row) : row_(row) {}
    ~RowBlocks() { tq::ReleaseSymbolRowBlocks(row_); }
    // Two guards on one row would each release it, so a guard stays the single one for its row.
    RowBlocks(const RowBlocks&) = delete;
    RowBlocks& operator=(const RowBlocks&) = delete;
    // The block passes to a symbol: the row no longer frees it.
    void Release(int column) { tq::SetRecordCellHandle(row_, column, nullptr); }

private:
    // The record stays the caller's; the guard lets go of the blocks in its cells.
    TableRecord* row_;
};

// Turns a file id into the symbol an earlier row recorded through MapSymbol; 0 means no reference.
// It answers with what has been loaded so far, so the ends of a link and the group around a symbol
// must come before the rows that name them.
SymbolInstance* Mapped(LONG sid) {
    return sid != 0 ? static_cast<SymbolInstance*>(GetLoadIdObject3(sid)) : nullptr;
}

// Records which symbol a file id stands for, so that later rows can name it as link end or
// container. Id 0 and a missing symbol are not recorded.
void MapSymbol(LONG sid, SymbolInstance* symbol) {
    if (sid != 0 && symbol != nullptr)
        PutLoadIdObject3(sid, symbol);
}

// A polygon has no free ends, so it gets no line style or arrows, and an update scales it into the
// row's rectangle.
bool IsClosedPointSymbol(const SymbolInstance* symbol) {
    return (symbol->kind & SYMBOL_KIND_POINT_LIST) && symbol->classId == SYMBOL_CLASS_POLYGON;
}

// Line style of an open point symbol and, on a plain drawing, its arrows (stored shape + 1).
void ApplyLineStyle(SymbolInstance* symbol, const SymbolRowRecord& r) {
    PointListSymbol* line = AsPointListSymbol(symbol);
    if (line == nullptr || IsClosedPointSymbol(symbol))
        return;
    line->lineStyle = static_cast<DWORD>(r.lsty);
    // A symbol that stands for an object gets the line style but not the row's arrows.
    if (symbol->object != nullptr)
        return;
    // 0 means the row stores no arrow and leaves the symbol as it is; 1 gives shape 0 and 3 gives
    // shape 2. The other two ends follow the same rule.
    if (r.sarr != 0)
        SetLinkStartArrow(symbol, r.sarr - 1);
    if (r.carr != 0)
        SetLinkMiddleArrow(symbol, r.carr - 1);
    if (r.tarr != 0)
        SetLinkEndArrow(symbol, r.tarr - 1);
}

// Builds a bitmap and palette from the DIB and hands both to the new symbol. The DIB itself stays
// with the row, so its cell is not released as the text and picture cells are.
SymbolInstance* MakeBitmapSymbol(const LogRect& rect, HGLOBAL dib) {
    HPALETTE palette = CreateDibPalette(dib);
    HBITMAP bitmap = CreateBitmapFromDib(dib, palette);
    SymbolInstance* symbol = bitmap != nullptr ? CreateBitmapSymbol(&rect, bitmap, palette) : nullptr;
    // No symbol took the bitmap and palette over, so they are still ours to delete.
    if (symbol == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        if (palette != nullptr)
            DeleteObject(palette);
    }
    return symbol;
}

// Brush and pen change when the id is positive and found in the tables; otherwise the symbol keeps
// what it has. The text colour has no such "not stored" value and is set every time, 0 included.
// Groups are left alone.
void ApplyColours(SymbolInstance* symbol, const SymbolRowRecord& r) {
    if (symbol->classId == SYMBOL_CLASS_GROUP)
        return;
    if (r.brsh > 0) {
        if (HBRUSH brush = FindBrushByFileId(r.brsh))
            SetSymbolBrush(nullptr, symbol, brush, 0);
    }
    if (r.pens > 0) {
        if (HPEN pen = FindPenByFileId(r.pens))
            SetSymbolPen(nullptr, symbol, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
    }
    SetSymbolTextColor(nullptr, symbol, static_cast<DWORD>(r.ctxt), 0);
}

// Sets text, flags and font on a symbol that has a text block. For a text symbol MakeBuiltIn has
// already passed the block on and nulled r.text, so here just the flags and font are set.
void ApplyText(SymbolInstance* symbol, const SymbolRowRecord& r) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return;
    if (r.text != nullptr) {
        // Checked to end inside its block.
        SetTextSymbolText(symbol, static_cast<LPCSTR>(GlobalLock(r.text)));
        GlobalUnlock(r.text);
    }
    block->textFlags = static_cast<DWORD>(r.just);
    HFONT font = FindFontByFileId(r.font);
    // A font id that is not in the table falls back to the default font.
    if (font == nullptr)
        font = GetDefaultTextFont();
    if (font != nullptr && font != block->font) {
        // The block holds one reference to its font. The new one is taken before the old one is
        // given back, and nothing changes when both are the same font.
        AddFontReference(font);
        if (block->font != nullptr)
            ReleaseFont(block->font);
        block->font = font;
    }
}

// Makes a symbol of a built-in class, or returns null when the row lacks what the class needs. A
// text or picture block changes owner on success alone; after a failure the guard still frees it.
SymbolInstance* MakeBuiltIn(SymbolRowRecord& r, const LogRect& rect, const std::vector<POINT>& points,
                            SymbolInstance* start, SymbolInstance* end, GraphWindowDocument* document,
                            RowBlocks& blocks) {
    const int count = static_cast<int>(points.size());
    switch (r.tsym) {
        // The rectangle's corners are used as the line's two ends in their stored order, so the
        // order decides its direction.
        case SYMBOL_CLASS_LINE: {
            const POINT a{rect.x1, rect.y1};
            const POINT b{rect.x2, rect.y2};
            return CreateLineSymbol(&a, &b);
        }
        case SYMBOL_CLASS_RECTANGLE:
            return CreateRectangleSymbol(&rect);
        case SYMBOL_CLASS_ELLIPSE:
            return CreateEllipseSymbol(&rect);
        case SYMBOL_CLASS_OVAL:
            return CreateOvalSymbol(&rect, 0, 0);
        case SYMBOL_CLASS_POLYLINE:
            return count > 0 ? CreatePolylineSymbol(points.data(), count) : nullptr;
        case SYMBOL_CLASS_POLYGON:
            return count > 0 ? CreatePolygonSymbol(points.data(), count) : nullptr;
        case SYMBOL_CLASS_TEXT: {
            if (r.text == nullptr)
                return nullptr;
            SymbolInstance* symbol = CreateTextSymbolFromBlock(&rect, r.text, FindFontByFileId(r.font),
                                                               static_cast<DWORD>(r.just));
            if (symbol != nullptr) {
                // The symbol owns the block from here. The cell is cleared so the guard does not
                // free it, and r.text is nulled so ApplyText does not set the same block again.
                blocks.Release(kSymbText);
                r.text = nullptr;
            }
            return symbol;
        }
        case SYMBOL_CLASS_BITMAP:
            return r.btmp != nullptr ? MakeBitmapSymbol(rect, r.btmp) : nullptr;
        case SYMBOL_CLASS_METAFILE: {
            if (r.pict == nullptr)
                return nullptr;
            SymbolInstance* symbol = CreateMetafileSymbol(&rect, r.pict);
            if (symbol != nullptr) {
                // The same handover as for text: once the symbol has the picture, the row must not
                // free it.
                blocks.Release(kSymbPict);
                r.pict = nullptr;
            }
            return symbol;
        }
        case SYMBOL_CLASS_GROUP: {
            // The group starts without children and takes its rectangle from the row; later rows
            // that name it in csid fill it.
            SymbolInstance* group = CreateGroupSymbol();
            if (group != nullptr)
                group->rect = rect;
            return group;
        }
        case SYMBOL_CLASS_LINK: {
            // A link cannot be made until both end symbols are loaded, and it needs at least one
            // point.
            if (start == nullptr || end == nullptr || count == 0)
                return nullptr;
            SymbolInstance* link = CreateLinkSymbol(start, end, points.data(), count);
            // Shape 0 is the starting end arrow. ApplyLineStyle replaces it later when the row
            // stores one, so a tarr of 3 ends up as shape 2.
            if (link != nullptr)
                SetLinkEndArrow(link, 0);
            return link;
        }
        case SYMBOL_CLASS_TITLE_BLOCK:
            return CreateTitleBlockSymbol(document, &rect);
        default:
            return nullptr;
    }
}

// Decides between MakeBuiltIn and the application's creator. Class 5 and the graph class are
// listed although MakeBuiltIn has no case for them: such a row gives no symbol and never reaches
// the creator.
bool IsBuiltInClass(int tsym) {
    switch (tsym) {
        case SYMBOL_CLASS_LINE:
        case SYMBOL_CLASS_RECTANGLE:
        case SYMBOL_CLASS_ELLIPSE:
        case SYMBOL_CLASS_OVAL:
        case 5:
        case SYMBOL_CLASS_TEXT:
        case SYMBOL_CLASS_POLYLINE:
        case SYMBOL_CLASS_POLYGON:
        case SYMBOL_CLASS_BITMAP:
        case SYMBOL_CLASS_METAFILE:
        case SYMBOL_CLASS_GROUP:
        case SYMBOL_CLASS_GRAPH:
        case SYMBOL_CLASS_LINK:
        case SYMBOL_CLASS_TITLE_BLOCK:
            return true;
        default:
            return false;
    }
}

// An existing symbol takes the row's place, rectangle, points and colours.
void UpdateSymbolFromRow(ViewPort* view, SymbolInstance* graph, SymbolInstance* symbol,
                         const SymbolRowRecord& r, const LogRect& rect, const std::vector<POINT>& points,
                         SymbolInstance* start, SymbolInstance* end) {
    const DWORD ssym = static_cast<DWORD>(r.ssym);
    // The chain flags come from the symbol as it stands, not from the row, and head wins over
    // member. A head updated from a row with the member flag therefore stays a head.
    const DWORD chain =
        (symbol->display & SYMBOL_CHAIN_HEAD) ? SYMBOL_CHAIN_HEAD : (symbol->display & SYMBOL_CHAIN_MEMBER);
    symbol->state = static_cast<DWORD>(r.status);
    symbol->display = chain | (ssym & ~static_cast<DWORD>(SYMBOL_CHAIN_MEMBER | SYMBOL_CHAIN_HEAD)) |
                      (HasRootGraph(graph) ? SYMBOL_SECONDARY : 0);
    // The symbol may just have become hidden, so links attached to it must not stay on the screen.
    if ((symbol->display & SYMBOL_HIDDEN) && symbol->links != nullptr && symbol->links->count > 0)
        EraseAttachedLinks(nullptr, symbol);
    // A polygon's shape lies in its points, which have to be scaled along with the rectangle; for
    // the others the rectangle is simply replaced.
    if (IsClosedPointSymbol(symbol))
        ScaleSymbolToRect(view, symbol, &rect, 0);
    else
        symbol->rect = rect;
    if (symbol->kind & SYMBOL_KIND_POINT_LIST) {
        ApplyLineStyle(symbol, r);
        if (!points.empty())
            AddSymbolPoints(symbol, points.data(), static_cast<int>(points.size()));
        if (PointListSymbol* link = AsLinkSymbol(symbol);
            link != nullptr && start != nullptr && end != nullptr) {
            // Ends are compared by handle, so a link that already joins the right two symbols is
            // not attached again.
            if (GetLinkStartHandle(symbol) != start->handle || GetLinkEndHandle(symbol) != end->handle)
                AttachLinkEnds(symbol, start, end);
            // A link to a hidden symbol is hidden too, whatever the row's own flags say.
            if ((start->display & SYMBOL_HIDDEN) || (end->display & SYMBOL_HIDDEN))
                symbol->display |= SYMBOL_HIDDEN;
        }
    }
    ApplyColours(symbol, r);
}

// The object path: 1 when a new symbol should be made by the creator, 0 when the row was
// dropped or stood for an existing symbol.
bool ResolveObjectRow(ViewPort* view, SymbolInstance* graph, int update, int merge, const SymbolRowRecord& r,
                      GraphicObject* object, const LogRect& rect, const std::vector<POINT>& points,
                      SymbolInstance* start, SymbolInstance* end) {
    // An object with no symbol in this graph yet has nothing to update or stand in, so the row
    // makes a new one.
    SymbolInstance* existing = GetObjectSymbolInGraph(object, graph);
    if (existing == nullptr)
        return true;
    const bool rowMember = (r.ssym & SYMBOL_CHAIN_MEMBER) != 0;
    if (merge) {
        // In a merge the existing symbol stands in for the row unchanged; mapping the id is enough
        // for links and groups further on to find it.
        if (!rowMember && !(existing->display & SYMBOL_CHAIN_MEMBER)) {
            MapSymbol(r.sid, existing);
            return false;
        }
        // Chain positions are looked up from 2 on. When the chain has no member at that position,
        // the row makes a new symbol.
        if (rowMember && r.clnn >= 2) {
            if (SymbolInstance* member = GetMergedChainMember(existing, r.clnn)) {
                MapSymbol(r.sid, member);
                return false;
            }
        }
        return true;
    }
    if (!update)
        return true;
    // The head flag is put on here because UpdateSymbolFromRow takes the chain flags from the
    // symbol and masks out the row's.
    if ((r.ssym & SYMBOL_CHAIN_HEAD) && !(existing->display & SYMBOL_CHAIN_MEMBER))
        existing->display |= SYMBOL_CHAIN_HEAD;
    SymbolInstance* target = existing;
    // A member row updates the member at its own position, not the symbol found first. A position
    // below 2 or not in the chain leaves no target, and a new symbol is made.
    if (rowMember)
        target = r.clnn >= 2 ? GetMergedChainMember(existing, r.clnn) : nullptr;
    if (target == nullptr)
        return true;
    UpdateSymbolFromRow(view, graph, target, r, rect, points, start, end);
    MapSymbol(r.sid, target);
    return false;
}

// Places a new symbol in its container; false when the container named is not a group.
bool PlaceNewSymbol(SymbolInstance* graph, SymbolInstance* symbol, const SymbolRowRecord& r,
                    SymbolInstance* start, SymbolInstance* end) {
    const bool link = (symbol->kind & SYMBOL_KIND_LINK) != 0;
    if (r.csid != 0) {
        // The container has to be loaded already; an id not mapped yet counts as no container, and
        // the symbol is refused.
        SymbolInstance* container = Mapped(r.csid);
        if (container == nullptr || container->classId != SYMBOL_CLASS_GROUP)
            return false;
        // Index 0 is the bottom of the group, since hit testing starts from the last child. Links
        // thus lie under the symbols they join.
        if (link)
            InsertSymbolChildAt(container, 0, symbol);
        else
            AppendSymbolChild(container, symbol);
        // The parent is the graph even for a symbol inside a group. It is set after the insertion
        // so that this value is the one that stays.
        symbol->parent = graph;
        return true;
    }
    if (link) {
        // A link placed straight on the graph is hidden as soon as one of its ends is.
        if ((start != nullptr && (start->display & SYMBOL_HIDDEN)) ||
            (end != nullptr && (end->display & SYMBOL_HIDDEN)))
            symbol->display |= SYMBOL_HIDDEN;
        InsertLinkIntoGroup(graph, symbol);
    } else {
        AddGroupChild(graph, symbol);
    }
    return true;
}

// The object lets go of the symbol first, so that it is not left pointing at a deleted one.
void DropNewSymbol(SymbolInstance* symbol) {
    if (symbol->object != nullptr)
        DetachSymbolFromObject(symbol->object, symbol);
    DeleteSymbol(symbol);
}

}  // namespace

void tq::ReleaseSymbolRowBlocks(TableRecord* row) {
    // Without its table the column types are unknown, so no cell can be told to hold a block.
    if (row == nullptr || row->table == nullptr)
        return;
    FreeTableRowBlocks(row);
    for (int i = 0; i < CountTableColumns(row->table); ++i) {
        // Cells of other types keep their values; a cleared handle cell makes a second release
        // harmless.
        if (IsHandleCellType(GetTableColumn(row->table, i)->type))
            SetRecordCellHandle(row, i, nullptr);
    }
}

// Null does not mean an error: rows that are refused and rows that updated or were stood for by an
// existing symbol give it too. In the second case the id is still mapped.
SymbolInstance* ReadSymbolRow(HWND window, FileStream* file, GraphWindowDocument* document,
                              SymbolInstance* graph, int update, int merge, ObjectSymbolCreator creator,
                              TableRecord* row, SymbolInstance* collectingGroup) {
    if (document == nullptr || graph == nullptr || row == nullptr)
        return nullptr;
    RowBlocks blocks(row);
    SymbolRowRecord r;
    if (!ReadSymbolRow(window, file, row, &r, 0))
        return nullptr;
    if (r.status & SYMBOL_STATE_DELETED)
        return nullptr;
    // A graph under a root graph takes the rows stored with its own id; merging and the accept-all
    // setting lift this.
    if (!tq::AcceptsAllGraphRows() && !merge && HasRootGraph(graph) && r.grph != graph->symbolId)
        return nullptr;
    std::vector<POINT> points;
    // The check also fills in the points, so it has to come before anything that builds or updates
    // a symbol.
    if (!tq::CheckSymbolRow(r, &points))
        return nullptr;
    SymbolInstance* start = Mapped(r.sid1);
    SymbolInstance* end = Mapped(r.sid2);
    const LogRect rect{r.rcx1, r.rcy1, r.rcx2, r.rcy2};
    ViewPort* view = GetDocumentViewPort(document);
    const bool subGraph = HasRootGraph(graph) != 0;

    SymbolInstance* symbol = nullptr;
    // Kept apart from the symbol because the object path may still add to it; the final value is
    // stored once the symbol exists.
    DWORD display = static_cast<DWORD>(r.ssym);
    if (IsBuiltInClass(r.tsym)) {
        symbol = MakeBuiltIn(r, rect, points, start, end, document, blocks);
    } else {
        if (r.oid == 0 || creator == nullptr)
            return nullptr;
        auto* object = static_cast<GraphicObject*>(GetLoadIdObject1(r.oid));
        if (object == nullptr || (object->status & OBJECT_STATUS_DELETED))
            return nullptr;
        if (!ResolveObjectRow(view, graph, update, merge, r, object, rect, points, start, end))
            return nullptr;
        // Asked before the creator runs, so that the answer is about earlier symbols and not the
        // one about to be made.
        const bool hadSymbol = GetObjectSymbolInGraph(object, graph) != nullptr;
        POINT* pointData = points.empty() ? nullptr : points.data();
        symbol = creator(window, document, row, r.tsym, &rect, object, start, end, pointData,
                         static_cast<int>(points.size()));
        if (symbol == nullptr)
            return nullptr;
        if (subGraph)
            display |= SYMBOL_SECONDARY;
        symbol->state = static_cast<DWORD>(r.status);
        symbol->display = display;
        symbol->object = object;
        symbol->objectId = static_cast<DWORD>(object->fileNumber);
        // A further chain member stays out of this step when the object already had a symbol here;
        // a first symbol or one outside a chain goes through it.
        if (!hadSymbol || !(display & SYMBOL_CHAIN_MEMBER))
            MoveSymbolToObject(object, symbol, graph);
    }
    if (symbol == nullptr)
        return nullptr;

    symbol->state = static_cast<DWORD>(r.status);
    symbol->display = display;
    // When merging, the symbol does not take the file's id; sid then serves just to resolve
    // references between the rows.
    if (!merge)
        AssignSymbolId(symbol, r.sid);
    if (IsOpenPointList(symbol))
        ApplyLineStyle(symbol, r);
    ApplyColours(symbol, r);
    ApplyText(symbol, r);
    // Placing comes before the chain entry and the id mapping, so a symbol dropped here is not
    // known to either.
    if (!PlaceNewSymbol(graph, symbol, r, start, end)) {
        DropNewSymbol(symbol);
        return nullptr;
    }
    if (r.clnd != 0)
        AddChainEntry(r.clnd, r.clnn, symbol);
    // Symbols inside a group come along with it, so just those without a container are gathered.
    if (merge && collectingGroup != nullptr && r.csid == 0)
        AppendSymbolChild(collectingGroup, symbol);
    MapSymbol(r.sid, symbol);
    return symbol;
}
