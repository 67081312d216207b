/*
 * Measures and draws a framed box of model texts: a title row, two labelled rows, and a bottom row
 * split into author, version and date. The symbol itself holds only a font; the texts are reached
 * from the view through its owner window and document to the model. Sizing and drawing share the
 * measures in Layout, and the padding in the size formulas has to cover the gaps used when
 * drawing, so a change to one needs a change to the other. Heights run upwards: rows are laid from
 * the top by subtracting.
 */
#include "diagram/title_block.h"

#include <algorithm>
#include <cstring>

#include "diagram/graph_calls.h"
#include "diagram/graph_editor.h"
#include "diagram/group_symbol.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/text_symbol.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_text.h"
#include "foundation/font_table.h"

namespace {

constexpr const char* kProject = "Projet";
// The escape keeps the accented letter a single byte whatever encoding the source is saved in; it
// ends at the l, which is no hex digit.
constexpr const char* kModel = "Mod\xE8le";
constexpr const char* kAuthor = "Auteur";
constexpr const char* kColon = ": ";
constexpr const char* kVersion = "Version: ";
constexpr UINT kTitleFlags = 0x112;  // centred, top, one line
constexpr UINT kCellFlags = 0x111;   // left, top, one line
// Logical units: kGap is left above and below each text, kIndent at the left and right of the
// labelled rows.
constexpr LONG kGap = 120;
constexpr LONG kIndent = 500;
// The three widths reserved for an empty author, version or date, so that its cell does not
// collapse.
constexpr LONG kEmptyAuthor = 1500;
constexpr LONG kEmptyVersion = 400;
constexpr LONG kEmptyDate = 800;

// Every view drawing a graph names the editor window it stands for: the window's own view,
// a printer's page and the page chooser alike. That window's document names the model.
DiagramModel* ModelOfView(const ViewPort* view) {
    const GraphWindowDocument* document = view != nullptr ? GetGraphEdtData(view->ownerWindow) : nullptr;
    return document != nullptr ? document->model : nullptr;
}

// Sizing and drawing both take the font from here; if they differed, the text would not fit the
// box measured for it.
HFONT FontOf(SymbolInstance* symbol) {
    const TextBlock* block = GetSymbolTextBlock(symbol);
    return block != nullptr && block->font != nullptr ? block->font : GetDefaultTextFont();
}

// The texts and measures both sizing and drawing use.
struct Layout {
    ViewPort* view;
    HFONT font;
    LONG labels = 0;  // widest of the three row labels
    LONG colon = 0;
    LONG rowHeight = 0;
    char date[kDateTimeTextSize] = {};

    // The view and font are set before the body runs, which Width needs. All three value columns
    // start after the widest label, so they line up. The row height is that of the colon text.
    Layout(ViewPort* v, HFONT f, const DiagramModel* model) : view(v), font(f) {
        for (const char* label : {kProject, kModel, kAuthor})
            labels = std::max(labels, Width(label));
        LayoutViewText(view, font, kColon, &colon, &rowHeight);
        // The date of the last change wins, then the creation date. With both at 0 the date stays
        // an empty string, which WidthOr and the drawing code test for.
        const TimeValue when = model->modified != 0 ? model->modified : model->created;
        if (when != 0)
            FormatDateText(date, when);
    }
    LONG Width(const char* text) const {
        LONG width = 0;
        LayoutViewText(view, font, text, &width, nullptr);
        return width;
    }
    LONG WidthOr(const char* text, LONG empty) const { return text[0] != '\0' ? Width(text) : empty; }
};

struct Painter {
    ViewPort* view;
    LogRect area;  // normalised: y1 bottom, y2 top

    // Cuts a cell off at the right edge of the box: with the edge at 5000, a cell from 4800 to
    // 5600 ends at 5000, and one starting at 5200 gets no width.
    void Text(LONG left, LONG top, LONG right, LONG bottom, const char* text, UINT flags) const {
        const LogRect cell{std::min(left, area.x2), top, std::min(right, area.x2), bottom};
        DrawViewText(view, &cell, text, -1, flags);
    }
    void Across(LONG y) const {
        const POINT from{area.x1, y}, to{area.x2, y};
        DrawViewLine(view, &from, &to);
    }
    // Draws from the given height down to the bottom of the box, so it serves the bottom row only.
    void Down(LONG x, LONG from) const {
        const POINT top{x, from}, bottom{x, area.y1};
        DrawViewLine(view, &top, &bottom);
    }
};

}  // namespace

int RegisterTitleBlockClass() {
    SymbolClassRecord record;
    InitSymbolClassDefaults(&record);
    record.classId = SYMBOL_CLASS_TITLE_BLOCK;
    std::strncpy(record.name, "Symbole Titre", sizeof record.name - 1);
    // Instances are as large as a TextSymbol because the font lives in the text block that
    // GetSymbolTextBlock returns.
    record.instanceSize = sizeof(TextSymbol);
    record.canCopy = 1;
    record.ops.FreeData = FreeTitleBlockData;
    record.ops.DrawShape = DrawTitleBlock;
    record.ops.NaturalSize = TitleBlockNaturalSize;
    // Fitting and natural size are the same: the box has no other size that suits its texts.
    record.ops.SizeToFit = TitleBlockNaturalSize;
    record.ops.CopyConstruct = CopyTitleBlockSymbol;
    return RegisterSymbolClass(&record);
}

// The caller's rectangle is used as it stands unless it is a single point; then, as with no
// rectangle, the natural size is set around that point.
SymbolInstance* CreateTitleBlockSymbol(GraphWindowDocument* document, const LogRect* rect) {
    ViewPort* view = document != nullptr ? GetDocumentViewPort(document) : nullptr;
    if (view == nullptr || document->model == nullptr)
        return nullptr;
    LogRect area{};
    if (rect != nullptr) {
        area = *rect;
    } else {
        // The middle of the device rectangle, turned into logical units, gives an empty rectangle
        // that the measuring below grows.
        POINT centre{(view->deviceRect.x1 + view->deviceRect.x2) / 2,
                     (view->deviceRect.y1 + view->deviceRect.y2) / 2};
        TransformPointToDevice(&centre, &centre, &view->toLogical);
        area = LogRect{centre.x, centre.y, centre.x, centre.y};
    }
    const bool newShapes = document->shadowNewShapes != 0;
    SymbolInstance* symbol = CreateSymbol(SYMBOL_CLASS_TITLE_BLOCK, &area);
    if (symbol == nullptr)
        return nullptr;
    symbol->kind |= SYMBOL_KIND_TEXT;
    TextBlock* block = GetSymbolTextBlock(symbol);
    *block = TextBlock{};
    block->font = GetDefaultTextFont();
    // This reference is the symbol's own and is given back in FreeTitleBlockData.
    AddFontReference(block->font);
    if (newShapes)
        AddSymbolShadow(nullptr, symbol, 0);
    if (symbol->rect.x1 == symbol->rect.x2 && symbol->rect.y1 == symbol->rect.y2) {
        // Measuring needs a device context: the window's own when none is lent.
        const bool borrowed = view->context.dc == nullptr && EnsureViewDC(view);
        TitleBlockNaturalSize(view, symbol, &symbol->rect);
        if (borrowed)
            DetachViewDC(view);
    }
    return symbol;
}

SymbolInstance* CopyTitleBlockSymbol(GraphWindowDocument* document, SymbolInstance* source, SymbolInstance*,
                                     SymbolInstance*, int) {
    if (source == nullptr)
        return nullptr;
    // Building the copy afresh gives it its own font reference instead of sharing the source's. It
    // also means that a document without a view or model yields no copy.
    SymbolInstance* copy = CreateTitleBlockSymbol(document, &source->rect);
    if (copy != nullptr)
        CopySymbolAttributes(copy, source);
    return copy;
}

void FreeTitleBlockData(SymbolInstance* symbol) {
    TextBlock* block = GetSymbolTextBlock(symbol);
    if (block == nullptr)
        return;
    // Clearing the pointer after the release keeps a second call from giving the reference back
    // twice.
    if (block->font != nullptr)
        ReleaseFont(block->font);
    block->font = nullptr;
}

int TitleBlockNaturalSize(ViewPort* view, SymbolInstance* symbol, LogRect* rect) {
    const DiagramModel* model = ModelOfView(view);
    if (model == nullptr || symbol == nullptr || rect == nullptr)
        return 0;
    const Layout m(view, FontOf(symbol), model);
    LONG titleWidth = 0, titleHeight = 0;
    LayoutViewText(view, m.font, model->title, &titleWidth, &titleHeight);
    // The widest of the title and the two labelled rows, which share one value column.
    const LONG rows = std::max(
        titleWidth, m.labels + m.colon + std::max(m.Width(model->projectName), m.Width(model->name)));
    // The bottom row side by side. The 1000 is four gaps of 250, one on each side of the two
    // dividers.
    const LONG bottom = m.labels + m.colon + m.WidthOr(model->author, kEmptyAuthor) + m.Width(kVersion) +
                        m.WidthOr(model->version, kEmptyVersion) + m.WidthOr(m.date, kEmptyDate) + 1000;
    // The 1000 is kIndent on both sides.
    SetLogRectWidthAboutCentre(rect, std::max(rows, bottom) + 1000);
    // Four rows with kGap above and below take 960 of the 1035, leaving 75 to spare. With a title
    // of 400 and rows of 300 the height is 2335, of which drawing uses 2260.
    SetLogRectHeightAboutCentre(rect, titleHeight + 3 * m.rowHeight + 1035);
    return 1;
}

void DrawTitleBlock(ViewPort* view, SymbolInstance* symbol) {
    const DiagramModel* model = ModelOfView(view);
    if (view == nullptr || symbol == nullptr || model == nullptr)
        return;
    // The symbol's own rectangle is put in order before Painter copies it, since all the row
    // arithmetic needs y2 at the top.
    NormalizeLogRect(&symbol->rect);
    const Painter paint{view, symbol->rect};
    const LogRect& r = paint.area;
    SelectViewPen(view, symbol->pen);
    SelectViewBrush(view, symbol->brush);
    DrawViewRoundRect(view, &r, 0, 0);
    // The shadow needs just the frame, so the texts and the font selection are left out.
    if (IsViewShadowPass(view))
        return;

    const Layout m(view, FontOf(symbol), model);
    HGDIOBJ previous = SelectViewFont(view, m.font);
    SetViewTextColor(view, symbol->textColor);
    SetViewBackMode(view, TRANSPARENT);

    const LONG titleTop = r.y2 - kGap;
    // Never below the box: when the title fills it, the bottom edge is the result and no rows
    // follow.
    const LONG titleBottom =
        std::max(titleTop - GetViewUnzoomedTextBlockHeight(view, m.font, model->title) - kGap, r.y1);
    paint.Text(r.x1, titleTop, r.x2, titleBottom, model->title, kTitleFlags);
    if (titleBottom > r.y1) {
        paint.Across(titleBottom);
        LONG line = titleBottom;
        const LONG left = r.x1 + kIndent;
        const LONG value = left + m.labels + m.colon;
        int rows = 0;
        for (auto [label, text] : {std::pair{kProject, model->projectName}, std::pair{kModel, model->name}}) {
            const LONG top = line - kGap;
            const LONG bottom = top - m.rowHeight - kGap;
            // A row that does not fit whole is dropped. With a row height of 300 and the title
            // ending at 3000, the rows end at 2460 and 1920; a box bottom of 2000 stops after the
            // first.
            if (bottom < r.y1)
                break;
            paint.Text(left, top, left + m.labels, bottom, label, kCellFlags);
            paint.Text(left + m.labels, top, value, bottom, kColon, kCellFlags);
            paint.Text(value, top, r.x2 - kIndent, bottom, text, kCellFlags);
            paint.Across(bottom);
            line = bottom;
            ++rows;
        }
        // The bottom row comes only after both rows above. Unlike them it is cut at the frame, not
        // dropped.
        if (rows == 2) {
            const LONG top = line - kGap;
            const LONG bottom = std::max(top - m.rowHeight - kGap, r.y1);
            const LONG authorRight = value + m.WidthOr(model->author, kEmptyAuthor);
            paint.Text(left, top, left + m.labels, bottom, kAuthor, kCellFlags);
            paint.Text(left + m.labels, top, value, bottom, kColon, kCellFlags);
            paint.Text(value, top, authorRight, bottom, model->author, kCellFlags);
            // Each part starts where the previous one ended: an author ending at 4000 puts the
            // divider at 4250 and the version at 4500. Dividers beyond the right edge are not
            // drawn.
            const LONG versionSplit = authorRight + 250;
            if (versionSplit < r.x2)
                paint.Down(versionSplit, line);
            const LONG versionLeft = versionSplit + 250;
            const LONG versionValue = versionLeft + m.Width(kVersion);
            const LONG versionRight = versionValue + m.WidthOr(model->version, kEmptyVersion);
            paint.Text(versionLeft, top, versionValue, bottom, kVersion, kCellFlags);
            paint.Text(versionValue, top, versionRight, bottom, model->version, kCellFlags);
            const LONG dateSplit = versionRight + 250;
            if (dateSplit < r.x2)
                paint.Down(dateSplit, line);
            if (m.date[0] != '\0')
                paint.Text(dateSplit + 250, top, r.x2 - kIndent, bottom, m.date, kCellFlags);
        }
    }
    if (previous != nullptr)
        RestoreViewFont(view);
}

void RedrawTitleBlocks(DiagramModel* model) {
    SymbolInstance* graph = model != nullptr ? model->graph : nullptr;
    GroupSymbol* group = AsGroupSymbol(graph);
    const HWND window = tq::GraphWindow(graph);
    const GraphWindowDocument* document = GetGraphEdtData(window);
    ViewPort* view = tq::GraphViewPort(graph);
    if (group == nullptr || document == nullptr || view == nullptr)
        return;
    // Noted before EnsureViewDC, which may attach a context; only one attached here is detached at
    // the end.
    const bool borrowed = view->context.dc == nullptr;
    if (!EnsureViewDC(view))
        return;
    // Looks at the direct children of the graph; blocks inside nested groups are not visited.
    for (LONG i = 0; i < group->children.count; ++i) {
        auto* child = static_cast<SymbolInstance*>(GetPointerAt(&group->children, i));
        if (child->classId != SYMBOL_CLASS_TITLE_BLOCK)
            continue;
        // Changed texts may need another size, so with autoAdjust the block is refitted; otherwise
        // it is drawn in its present rectangle.
        if (document->autoAdjust)
            FitSymbol(view, child, 1);
        else
            DrawSymbolIfVisible(view, child);
    }
    if (borrowed)
        DetachViewDC(view);
}
