// The title block in a graph editor window set up as an application sets one up: its
// natural size from the model's header, the rows a rectangle has room for, the accented
// label, and a new model name shown once the title blocks are redrawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "diagram/model_names.h"
#include "diagram/qel_view.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/text_symbol.h"
#include "diagram/title_block.h"
#include "diagram/views/view_drawing.h"
#include "diagram/views/view_text.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

// Both colours are written with red in the high byte, the order in which PenAt and Pixel put a
// pixel's parts together. A raw COLORREF has red in the low byte and cannot be compared with them
// directly.
constexpr DWORD kPen = 0x0000C0;
constexpr DWORD kWhite = 0xFFFFFF;

// The measures the block is laid out with, taken independently through the view, whose
// window's device context is held meanwhile.
struct Measures {
    LONG labels = 0, colon = 0, row = 0, titleHeight = 0, titleBlock = 0;
    ViewPort* view;
    explicit Measures(ViewPort* v, const char* title) : view(v) {
        // The device context is obtained here and let go in the destructor. Copying is disabled so
        // that one object does this exactly once.
        EnsureViewDC(view);
        // The label column is as wide as the widest of the three. In the second, \\xE8 is a single
        // byte, and the escape ends there because "l" is not a hexadecimal digit.
        for (const char* label : {"Projet", "Mod\xE8le", "Auteur"})
            labels = std::max(labels, Width(label));
        LayoutViewText(view, GetDefaultTextFont(), ": ", &colon, &row);
        LayoutViewText(view, GetDefaultTextFont(), title, nullptr, &titleHeight);
        titleBlock = GetViewUnzoomedTextBlockHeight(view, GetDefaultTextFont(), title);
    }
    ~Measures() { DetachViewDC(view); }
    Measures(const Measures&) = delete;
    Measures& operator=(const Measures&) = delete;
    LONG Width(const char* text) const {
        LONG w = 0;
        LayoutViewText(view, GetDefaultTextFont(), text, &w, nullptr);
        return w;
    }
};

// Fixture with one model and a view zoomed so that blocks of 40000 by 10000 logical units fit in
// the window. Tests work out the expected lines and cells from Measures, place a block, repaint,
// and then read the window's pixels at those logical places. Logical y grows upwards, so a block's
// top edge has the larger value.
class TitleBlockTest : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        MoveWindow(window, 0, 0, 960, 720, TRUE);
        UpdateWindow(window);
        const LogRect all{-21000, -6000, 21000, 6000};
        ZoomViewToRect(view, &all, 0, 0);
        // Off by default here, so that a redraw keeps the rectangle a test has chosen.
        document->autoAdjust = 0;
        SetObjectName(model, "Orders");
        std::strcpy(model->title, "Order handling");
        std::strcpy(model->projectName, "Sales");
        // Zero stands for no date, so a case gets one only by setting it.
        model->created = model->modified = 0;
    }
    ViewPort* Port() { return &view->viewPort; }
    // Gives a block the pen and fill that the probes look for: its lines can be recognised by kPen
    // and its inside by kWhite.
    static SymbolInstance* Styled(SymbolInstance* s) {
        HPEN pen = AcquirePen(1, kPen, 0);
        SetSymbolPen(nullptr, s, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
        ReleasePen(pen);
        HBRUSH brush = AcquireBrush(1, kWhite, 0);
        SetSymbolBrush(nullptr, s, brush, 0);
        ReleaseBrush(brush);
        return s;
    }
    void Repaint() {
        InvalidateRect(viewWindow, nullptr, TRUE);
        UpdateWindow(viewWindow);
    }
    // Whether a horizontal line of the pen crosses x at logical height y (within a pixel).
    bool PenAt(LONG x, LONG y) const {
        const POINT d = Device(x, y);
        HDC dc = GetDC(viewWindow);
        bool found = false;
        // Converting a logical height to pixels can round to the neighbouring row, so one row on
        // each side is tried as well.
        for (int dy = -1; dy <= 1 && !found; ++dy) {
            const COLORREF c = GetPixel(dc, d.x, d.y + dy);
            found = ((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)) == kPen;
        }
        ReleaseDC(viewWindow, dc);
        return found;
    }
    DWORD Pixel(LONG x, LONG y) const {
        const COLORREF c = PixelAt(x, y);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // The pixels of a logical area, row by row.
    std::string Pixels(const LogRect& area) const {
        const POINT a = Device(area.x1, area.y1), b = Device(area.x2, area.y2);
        std::string bits;
        HDC dc = GetDC(viewWindow);
        // Logical and device y run in opposite directions, so the corners are put in order first.
        // Both ends are included, which means that even a tiny area gives at least one pixel.
        for (LONG y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
            for (LONG x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                bits.append(reinterpret_cast<const char*>(&c), sizeof c);
            }
        }
        ReleaseDC(viewWindow, dc);
        return bits;
    }
    // The pixels of a cell, inside its edges, as the given text draws there.
    std::string Reference(const LogRect& cell, const char* text) {
        // The text is drawn with the whole cell as its rectangle, but only the part within the
        // edges is filled and compared. The drawing goes straight onto the window and covers what
        // the block showed there, so callers must read the block's own pixels first.
        const LogRect inside = Inside(cell);
        EnsureViewDC(Port());
        HBRUSH white = AcquireBrush(1, kWhite, 0);
        SetViewBackBrush(Port(), white);
        FillViewRect(Port(), &inside);
        SelectViewFont(Port(), GetDefaultTextFont());
        SetViewTextColor(Port(), 0);
        SetViewBackMode(Port(), TRANSPARENT);
        DrawViewText(Port(), &cell, text, -1, 0x111);
        RestoreViewFont(Port());
        DetachViewDC(Port());
        ReleaseBrush(white);
        return Pixels(inside);
    }
    static bool AllWhite(const std::string& bits) {
        // Pixels are copied out four bytes at a time and their unused high byte is masked off. An
        // empty string would count as white.
        for (std::size_t i = 0; i + sizeof(COLORREF) <= bits.size(); i += sizeof(COLORREF)) {
            COLORREF c;
            std::memcpy(&c, bits.data() + i, sizeof c);
            if ((c & 0xFFFFFF) != RGB(255, 255, 255))
                return false;
        }
        return true;
    }
    // Moves each side 80 units inwards. It expects y1 to be the top, the larger value, and would
    // enlarge a cell given the other way up.
    static LogRect Inside(const LogRect& cell) {
        return {cell.x1 + 80, cell.y1 - 80, cell.x2 - 80, cell.y2 + 80};
    }
    void Remove(SymbolInstance* block) {
        // The block leaves the graph's list before it is deleted, so the list does not keep a
        // pointer to freed memory.
        RemovePointer(&AsGroupSymbol(document->graph)->children, block);
        DeleteSymbol(block);
    }
    // The model name's cell of a block over `area`.
    LogRect NameCell(const Measures& m, const LogRect& area) const {
        // Goes down from the top edge past the title, its line and the project row. With y2 =
        // 5000, a title block of 600 and a row of 400, the line under the title is at 4160, the
        // project row's line at 3520 and this cell's top at 3400. Its bottom is then 3400 - 400 -
        // 120 = 2880.
        const LONG modelTop = area.y2 - 120 - m.titleBlock - 120 - 240 - m.row - 120;
        const LONG value = area.x1 + 500 + m.labels + m.colon;
        return {value, modelTop, area.x2 - 500, modelTop - m.row - 120};
    }
};

// The width reserves 1500, 400 and 800 for an empty author, version and date; with texts
// their widths count instead.
TEST_F(TitleBlockTest, CentredAtItsNaturalSize) {
    const Measures m(Port(), model->title);
    char date[kDateTimeTextSize];
    // Both date cases show this same moment. In the last one the creation time is 5, so the
    // expected width is that of the modification date.
    FormatDateText(date, 1700000000);
    struct Case {
        const char* what;
        const char* author;
        const char* version;
        TimeValue created;
        TimeValue modified;
    } cases[] = {
        {"all empty", "", "", 0, 0},
        {"an author", "Jeanne", "", 0, 0},
        {"a version", "", "3.14", 0, 0},
        {"a creation date", "", "", 1700000000, 0},
        {"a modification date", "", "", 5, 1700000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::strcpy(model->author, c.author);
        std::strcpy(model->version, c.version);
        model->created = c.created;
        model->modified = c.modified;
        SymbolInstance* block = CreateTitleBlockSymbol(document, nullptr);
        ASSERT_NE(block, nullptr);
        const LONG top =
            std::max(m.Width(model->title),
                     m.labels + m.colon + std::max(m.Width(model->projectName), m.Width(model->name)));
        const LONG bottom = m.labels + m.colon + (c.author[0] ? m.Width(c.author) : 1500) +
                            m.Width("Version: ") + (c.version[0] ? m.Width(c.version) : 400) +
                            (c.created || c.modified ? m.Width(date) : 800) + 1000;
        LogRect r = block->rect;
        // Puts the corners in ascending order, so that the differences below are positive.
        NormalizeLogRect(&r);
        // Sizes about the centre keep an even number of units.
        EXPECT_NEAR(r.x2 - r.x1, std::max(top, bottom) + 1000, 1);
        EXPECT_NEAR(r.y2 - r.y1, m.titleHeight + 3 * m.row + 1035, 1);
        // The centre of the view is known in device units and has to be turned into logical ones
        // before it can be compared with the block's.
        POINT centre{(Port()->deviceRect.x1 + Port()->deviceRect.x2) / 2,
                     (Port()->deviceRect.y1 + Port()->deviceRect.y2) / 2};
        TransformPointToDevice(&centre, &centre, &Port()->toLogical);
        EXPECT_NEAR((r.x1 + r.x2) / 2, centre.x, 1);
        EXPECT_NEAR((r.y1 + r.y2) / 2, centre.y, 1);
        // This block was never added to the graph, so deleting it is enough.
        DeleteSymbol(block);
    }
    const LogRect given{-100, 200, 300, -400};
    SymbolInstance* placed = CreateTitleBlockSymbol(document, &given);
    EXPECT_EQ(placed->rect.x2 - placed->rect.x1, 400) << "a given rectangle is kept";
    DeleteSymbol(placed);
    EXPECT_EQ(CreateTitleBlockSymbol(nullptr, nullptr), nullptr) << "no window, no model";
}

// A low rectangle shows the frame and the title; each row needs its full height, and the
// bottom row comes only after both upper rows.
TEST_F(TitleBlockTest, RowsAppearAsTheRectangleGrows) {
    const Measures m(Port(), model->title);
    const LONG x1 = -20000, x2 = 20000, y2 = 5000;
    // Each line lies one row below the previous: 240 units of spacing plus the row's text height.
    const LONG titleLine = y2 - 120 - m.titleBlock - 120;
    const LONG projectLine = titleLine - 240 - m.row;
    const LONG modelLine = projectLine - 240 - m.row;
    const LONG probeX = (x1 + x2) / 2;
    // The upright line behind the author's field, whose reserve is 1500 because the author is
    // empty here. It exists only in the bottom row, so finding it shows that this row was drawn.
    const LONG versionSplit = x1 + 500 + m.labels + m.colon + 1500 + 250;
    const LONG labelLeft = x1 + 500, labelRight = x1 + 500 + m.labels;
    struct Case {
        const char* what;
        LONG y1;
        bool projectRow;
        bool modelRow;
        bool bottomRow;
    } cases[] = {
        {"title only", titleLine - 600, false, false, false},
        {"the project row", projectLine - 600, true, false, false},
        {"all rows", modelLine - 1500, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LogRect area{x1, c.y1, x2, y2};
        SymbolInstance* block = Add(Styled(CreateTitleBlockSymbol(document, &area)));
        Repaint();
        EXPECT_TRUE(SavePng(PngPath(std::string("title-block-") + c.what + ".png")));
        EXPECT_TRUE(PenAt(probeX, titleLine)) << "the line under the title";
        // The label's cell, above the frame's bottom edge.
        const LogRect label{labelLeft, titleLine - 120, labelRight, std::max(projectLine, c.y1 + 150)};
        EXPECT_EQ(!AllWhite(Pixels(Inside(label))), c.projectRow) << "the project label";
        EXPECT_EQ(PenAt(probeX, projectLine), c.projectRow);
        if (c.projectRow) {
            EXPECT_EQ(PenAt(probeX, modelLine), c.modelRow);
        }
        // Probes halfway between the model row's line and the bottom edge, clear of both
        // horizontal lines.
        EXPECT_EQ(Pixel(versionSplit, (modelLine + c.y1) / 2) == kPen, c.bottomRow);
        EXPECT_EQ(Pixel(probeX, c.y1 + 300), kWhite) << "inside the frame";
        // The blocks share their place, so one that stayed would still show through the next
        // case's pixels.
        Remove(block);
    }
}

TEST_F(TitleBlockTest, TheModelLabelKeepsItsAccent) {
    const Measures m(Port(), model->title);
    const LONG x1 = -20000, y2 = 5000;
    const LogRect area{x1, -5000, 20000, y2};
    Add(Styled(CreateTitleBlockSymbol(document, &area)));
    Repaint();
    const LONG modelTop = y2 - 120 - m.titleBlock - 120 - 240 - m.row - 120;
    const LogRect label{x1 + 500, modelTop, x1 + 500 + m.labels, modelTop - m.row - 120};
    // Read before either reference is drawn, since those are painted over the same cell.
    const std::string drawn = Pixels(Inside(label));
    // The unaccented spelling has to look different. Without this, the match below could hold even
    // if the accent made no visible change.
    EXPECT_TRUE(Reference(label, "Modele") != drawn);
    EXPECT_TRUE(Reference(label, "Mod\xE8le") == drawn);
}

// The block reads the model at every drawing: the window shows the model's new name once
// its title blocks are redrawn, and only then.
TEST_F(TitleBlockTest, ANewNameShowsOnceTheTitleBlocksAreRedrawn) {
    const Measures m(Port(), model->title);
    const LogRect area{-20000, -5000, 20000, 5000};
    Add(Styled(CreateTitleBlockSymbol(document, &area)));
    Repaint();
    const LogRect name = NameCell(m, area);
    const std::string before = Pixels(Inside(name));
    EXPECT_TRUE(Reference(name, "Orders") == before);
    // The reference was painted over the block's cell, so the block is drawn again before the name
    // changes.
    Repaint();

    SetObjectName(model, "Deliveries");
    // UpdateWindow paints only if some area is invalid. The old picture staying in place shows
    // that renaming alone invalidated nothing.
    UpdateWindow(viewWindow);
    EXPECT_TRUE(Pixels(Inside(name)) == before) << "nothing asked for a repaint yet";
    RedrawTitleBlocks(model);
    UpdateWindow(viewWindow);
    const std::string after = Pixels(Inside(name));
    EXPECT_TRUE(after != before);
    EXPECT_TRUE(SavePng(PngPath("title-block-renamed.png")));
    EXPECT_TRUE(Reference(name, "Deliveries") == after);
}

// With AutoAdjust on, a redraw fits each title block to the model's new header.
TEST_F(TitleBlockTest, AutoAdjustRefitsTheBlockToTheNewHeader) {
    document->autoAdjust = 1;
    SymbolInstance* block = Add(Styled(CreateTitleBlockSymbol(document, nullptr)));
    const LONG narrow = GetLogRectWidth(&block->rect);
    // A title longer than the bottom row's demand is needed, as the width is the larger of the
    // two.
    std::strcpy(model->title, "Order handling across every warehouse of the company");
    RedrawTitleBlocks(model);
    EXPECT_GT(GetLogRectWidth(&block->rect), narrow);

    // Another model's redraw leaves this window alone.
    DiagramModel* other = CreateDiagramModel(0, 0, 1);
    const LogRect fitted = block->rect;
    // The shorter title would change the width if this block were refitted, so an unchanged
    // rectangle shows that the redraw for the other model passed it by.
    std::strcpy(model->title, "Orders");
    RedrawTitleBlocks(other);
    EXPECT_EQ(std::memcmp(&block->rect, &fitted, sizeof fitted), 0);
    FreeDiagramModel(other);
    // No expectation follows: a redraw without a model only has to return.
    RedrawTitleBlocks(nullptr);
}

}  // namespace
}  // namespace tq::test
