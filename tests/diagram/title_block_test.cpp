// The title block in a window of its own: its natural size from the model's header, the
// rows a rectangle has room for, the accented label, and a new model name shown in every
// window of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "diagram/model_names.h"
#include "diagram/symbol_attributes.h"
#include "diagram/text_symbol.h"
#include "diagram/title_block.h"
#include "diagram/view_text.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "tests/diagram/diagram_test_window.h"
#include "tests/diagram/model_fixture.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

constexpr DWORD kPen = 0x0000C0;
constexpr DWORD kWhite = 0xFFFFFF;

// The measures the block is laid out with, taken independently through the view, whose
// window's device context is held meanwhile.
struct Measures {
    LONG labels = 0, colon = 0, row = 0, titleHeight = 0, titleBlock = 0;
    ViewPort* view;
    explicit Measures(ViewPort* v, const char* title) : view(v) {
        EnsureViewDC(view);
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

class TitleBlockTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_EQ(RegisterTitleBlockClass(), 1);
        model = Root();
        SetObjectName(model, "Orders");
        std::strcpy(model->title, "Order handling");
        std::strcpy(model->projectName, "Sales");
        model->created = model->modified = 0;
    }
    void TearDown() override {
        tq::ResetGraphViewBindings();
        ModelFixture::TearDown();
    }
    static SymbolInstance* Styled(SymbolInstance* s) {
        HPEN pen = AcquirePen(1, kPen, 0);
        SetSymbolPen(nullptr, s, reinterpret_cast<ULONG_PTR>(pen), 0, 0);
        ReleasePen(pen);
        HBRUSH brush = AcquireBrush(1, kWhite, 0);
        SetSymbolBrush(nullptr, s, brush, 0);
        ReleaseBrush(brush);
        return s;
    }
    // Whether a horizontal line of the pen crosses x at logical height y (within a pixel).
    static bool PenAt(const DiagramTestWindow& w, LONG x, LONG y) {
        for (LONG dy : {-75L, 0L, 75L}) {
            if (w.Pixel(x, y + dy) == kPen)
                return true;
        }
        return false;
    }
    // The pixels of a cell, inside its edges, as drawn and as the given text draws there.
    static std::string Reference(DiagramTestWindow& w, const LogRect& cell, const char* text) {
        const LogRect inside = Inside(cell);
        EnsureViewDC(w.view);
        HBRUSH white = AcquireBrush(1, kWhite, 0);
        SetViewBackBrush(w.view, white);
        FillViewRect(w.view, &inside);
        SelectViewFont(w.view, GetDefaultTextFont());
        SetViewTextColor(w.view, 0);
        SetViewBackMode(w.view, TRANSPARENT);
        DrawViewText(w.view, &cell, text, -1, 0x111);
        RestoreViewFont(w.view);
        DetachViewDC(w.view);
        ReleaseBrush(white);
        return w.Pixels(inside);
    }
    static bool AllWhite(const std::string& bits) {
        for (std::size_t i = 0; i + sizeof(COLORREF) <= bits.size(); i += sizeof(COLORREF)) {
            COLORREF c;
            std::memcpy(&c, bits.data() + i, sizeof c);
            if (c != RGB(255, 255, 255))
                return false;
        }
        return true;
    }
    static LogRect Inside(const LogRect& cell) {
        return {cell.x1 + 80, cell.y1 - 80, cell.x2 - 80, cell.y2 + 80};
    }

    DiagramModel* model = nullptr;
};

// The width reserves 1500, 400 and 800 for an empty author, version and date; with texts
// their widths count instead.
TEST_F(TitleBlockTest, CentredAtItsNaturalSize) {
    DiagramTestWindow window(model, 900, 500);
    const Measures m(window.view, model->title);
    char date[kDateTimeTextSize];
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
        SymbolInstance* block = CreateTitleBlockSymbol(window.Document(), nullptr);
        ASSERT_NE(block, nullptr);
        const LONG top =
            std::max(m.Width(model->title),
                     m.labels + m.colon + std::max(m.Width(model->projectName), m.Width(model->name)));
        const LONG bottom = m.labels + m.colon + (c.author[0] ? m.Width(c.author) : 1500) +
                            m.Width("Version: ") + (c.version[0] ? m.Width(c.version) : 400) +
                            (c.created || c.modified ? m.Width(date) : 800) + 1000;
        LogRect r = block->rect;
        NormalizeLogRect(&r);
        // Sizes about the centre keep an even number of units.
        EXPECT_NEAR(r.x2 - r.x1, std::max(top, bottom) + 1000, 1);
        EXPECT_NEAR(r.y2 - r.y1, m.titleHeight + 3 * m.row + 1035, 1);
        POINT centre{(window.view->deviceRect.x1 + window.view->deviceRect.x2) / 2,
                     (window.view->deviceRect.y1 + window.view->deviceRect.y2) / 2};
        TransformPointToDevice(&centre, &centre, &window.view->toLogical);
        EXPECT_NEAR((r.x1 + r.x2) / 2, centre.x, 1);
        EXPECT_NEAR((r.y1 + r.y2) / 2, centre.y, 1);
        DeleteSymbol(block);
    }
    const LogRect given{-100, 200, 300, -400};
    SymbolInstance* placed = CreateTitleBlockSymbol(window.Document(), &given);
    EXPECT_EQ(placed->rect.x2 - placed->rect.x1, 400) << "a given rectangle is kept";
    DeleteSymbol(placed);
    EXPECT_EQ(CreateTitleBlockSymbol(nullptr, nullptr), nullptr) << "no window, no model";
}

// A low rectangle shows the frame and the title; each row needs its full height, and the
// bottom row comes only after both upper rows.
TEST_F(TitleBlockTest, RowsAppearAsTheRectangleGrows) {
    DiagramTestWindow window(model, 900, 500);
    const Measures m(window.view, model->title);
    const LONG x1 = -20000, x2 = 20000, y2 = 5000;
    const LONG titleLine = y2 - 120 - m.titleBlock - 120;
    const LONG projectLine = titleLine - 240 - m.row;
    const LONG modelLine = projectLine - 240 - m.row;
    const LONG probeX = (x1 + x2) / 2;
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
        SymbolInstance* block = Styled(CreateTitleBlockSymbol(window.Document(), &area));
        window.Add(block);
        window.Repaint();
        EXPECT_TRUE(window.SavePng(PngPath(std::string("title-block-") + c.what + ".png")));
        EXPECT_TRUE(PenAt(window, probeX, titleLine)) << "the line under the title";
        // The label's cell, above the frame's bottom edge.
        const LogRect label{labelLeft, titleLine - 120, labelRight, std::max(projectLine, c.y1 + 150)};
        EXPECT_EQ(!AllWhite(window.Pixels(Inside(label))), c.projectRow) << "the project label";
        EXPECT_EQ(PenAt(window, probeX, projectLine), c.projectRow);
        if (c.projectRow) {
            EXPECT_EQ(PenAt(window, probeX, modelLine), c.modelRow);
        }
        EXPECT_EQ(window.Pixel(versionSplit, (modelLine + c.y1) / 2) == kPen, c.bottomRow);
        EXPECT_EQ(window.Pixel(probeX, c.y1 + 300), kWhite) << "inside the frame";
        PointerList* children = &AsGroupSymbol(window.graph)->children;
        RemovePointer(children, block);
        DeleteSymbol(block);
    }
}

TEST_F(TitleBlockTest, TheModelLabelKeepsItsAccent) {
    DiagramTestWindow window(model, 900, 500);
    const Measures m(window.view, model->title);
    const LONG x1 = -20000, y2 = 5000;
    const LogRect area{x1, -5000, 20000, y2};
    window.Add(Styled(CreateTitleBlockSymbol(window.Document(), &area)));
    window.Repaint();
    const LONG modelTop = y2 - 120 - m.titleBlock - 120 - 240 - m.row - 120;
    const LogRect label{x1 + 500, modelTop, x1 + 500 + m.labels, modelTop - m.row - 120};
    const std::string drawn = window.Pixels(Inside(label));
    EXPECT_TRUE(Reference(window, label, "Modele") != drawn);
    EXPECT_TRUE(Reference(window, label, "Mod\xE8le") == drawn);
}

// The block reads the model at every drawing: two windows of the model show its new name
// once the title blocks are redrawn.
TEST_F(TitleBlockTest, ANewNameShowsInEveryWindowOfTheModel) {
    DiagramTestWindow first(model, 900, 500);
    DiagramTestWindow second(model, 900, 500);
    const Measures m(first.view, model->title);
    const LONG x1 = -20000, y2 = 5000;
    const LogRect area{x1, -5000, 20000, y2};
    for (DiagramTestWindow* w : {&first, &second}) {
        w->Add(Styled(CreateTitleBlockSymbol(w->Document(), &area)));
        w->Repaint();
    }
    const LONG modelTop = y2 - 120 - m.titleBlock - 120 - 240 - m.row - 120;
    const LONG value = x1 + 500 + m.labels + m.colon;
    const LogRect name{value, modelTop, 20000 - 500, modelTop - m.row - 120};
    const std::string before = first.Pixels(Inside(name));
    EXPECT_TRUE(second.Pixels(Inside(name)) == before);

    // The windows repaint what their title blocks invalidate, and nothing else.
    SetObjectName(model, "Deliveries");
    for (DiagramTestWindow* w : {&first, &second})
        UpdateWindow(w->hwnd);
    EXPECT_TRUE(first.Pixels(Inside(name)) == before) << "nothing asked for a repaint yet";
    RedrawTitleBlocks(model);
    for (DiagramTestWindow* w : {&first, &second})
        UpdateWindow(w->hwnd);
    const std::string after = first.Pixels(Inside(name));
    EXPECT_TRUE(after != before);
    EXPECT_TRUE(second.Pixels(Inside(name)) == after);
    EXPECT_TRUE(second.SavePng(PngPath("title-block-renamed.png")));
    EXPECT_TRUE(Reference(first, name, "Deliveries") == after);
}

}  // namespace
}  // namespace tq::test
