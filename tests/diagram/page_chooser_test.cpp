// The page chooser in the test host: clicks pick pages by their grid place, a right click
// inverts them, "all" draws only the marks missing, the colour mode leaves the picks, and
// every chosen page shows exactly one mark, drawn by inversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagram/model_names.h"
#include "diagram/page_chooser.h"
#include "diagram/qel_view.h"
#include "diagram/title_block.h"
#include "foundation/brush_pen_tables.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/support/test_env.h"

namespace tq::test {
namespace {

class PageChooser : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        ASSERT_EQ(RegisterSelPageClass(nullptr), 1);
        chooser = CreateSelPage(window, 0, 0, 300, 300);
        ASSERT_NE(chooser, nullptr);
        data = GetSelPageData(chooser);
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override {
        DestroyWindow(chooser);
        GraphEditorHost::TearDown();
    }
    // A grid of rows x columns pages of 10000 x 8000 units whose top-left page starts at
    // (0, 0) and runs down.
    void SetUpGrid(int rows, int columns) {
        page = {-5000, -4000, 4999, 3999};
        const LONG w = GetLogRectWidth(&page) - 1;
        const LONG h = GetLogRectHeight(&page) - 1;
        pages = {0, -rows * h, columns * w, 0};
        ASSERT_EQ(SetUpSelPage(chooser, window, document->graph, &pages, &page, rows, columns, 0), 1);
        UpdateWindow(chooser);
        automation::PumpMessages();
    }
    POINT Device(POINT logical) const {
        TransformPointToDevice(&logical, &logical, &data->viewData->viewPort.toDevice);
        return logical;
    }
    POINT PageCentre(int n) const {
        LogRect r;
        GetSelPagePageRect(&r, data, n);
        POINT c;
        GetLogRectCentre(&c, &r);
        return c;
    }
    std::vector<int> Flags() const {
        std::vector<int> flags(static_cast<std::size_t>(data->pageCount));
        GetSelPageFlags(chooser, flags.data());
        return flags;
    }
    // A left click as the inner view hands it on, at an exact logical point.
    void ForwardedClick(POINT logical) {
        WindowHandlerTable* table = GetClassHandlerTable(chooser);
        HandlerEvent event;
        InitWindowEventRecord(&event, table, data, data->viewWindow, WM_LBUTTONDOWN, 0, 0);
        event.forwarded = 1;
        event.button.logicalX = logical.x;
        event.button.logicalY = logical.y;
        AcquireViewDC(data->viewData);
        table->lButtonDown(chooser, &event);
        ReleaseViewDC(data->viewData);
        automation::PumpMessages();
    }
    void ClickAt(POINT logical, bool right = false) {
        const POINT d = Device(logical);
        ASSERT_TRUE(right ? automation::RightClick(data->viewWindow, d.x, d.y)
                          : automation::Click(data->viewWindow, d.x, d.y));
        automation::PumpMessages();
    }
    // Black pixels on the folded corner's diagonal of page n: the mark is drawn there.
    bool MarkShown(int n) const {
        LogRect r;
        GetSelPagePageRect(&r, data, n);
        // A point on the fold's diagonal, well inside the page.
        const POINT onFold{GetLogRectRight(&r) - 7200 / 2 - 60, GetLogRectTop(&r) - 7200 / 2 - 60};
        const POINT d = Device(onFold);
        HDC dc = GetDC(data->viewWindow);
        bool dark = false;
        for (int dx = -2; dx <= 2 && !dark; ++dx) {
            for (int dy = -2; dy <= 2 && !dark; ++dy)
                dark = (GetPixel(dc, d.x + dx, d.y + dy) & 0xFFFFFF) == 0;
        }
        ReleaseDC(data->viewWindow, dc);
        return dark;
    }

    HWND chooser = nullptr;
    SelPageWindowData* data = nullptr;
    LogRect page{};
    LogRect pages{};
};

TEST_F(PageChooser, PagesAreNumberedAlongRowsDownwards) {
    SetUpGrid(2, 2);
    LogRect one, two, three;
    ASSERT_TRUE(GetSelPagePageRect(&one, data, 1));
    ASSERT_TRUE(GetSelPagePageRect(&two, data, 2));
    ASSERT_TRUE(GetSelPagePageRect(&three, data, 3));
    EXPECT_EQ(GetLogRectTop(&one), 0);
    EXPECT_EQ(GetLogRectLeft(&two), GetLogRectRight(&one)) << "neighbours share their edge";
    EXPECT_EQ(GetLogRectTop(&three), GetLogRectBottom(&one));
    EXPECT_FALSE(GetSelPagePageRect(&one, data, 5));
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(PageChooser, ClicksToggleThePageUnderThem) {
    SetUpGrid(2, 2);
    ClickAt(PageCentre(3));
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0, 1}));
    ForwardedClick({GetLogRectWidth(&page) - 1, -100});
    EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1})) << "the shared edge of pages 1 and 2 is page 1's";
    ForwardedClick({-50000, 50000});
    EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1})) << "outside every page";
}

TEST_F(PageChooser, RightClickInvertsAndAllDrawsOnlyMissingMarks) {
    SetUpGrid(2, 2);
    ClickAt(PageCentre(2));
    ClickAt(PageCentre(4));
    ASSERT_EQ(Flags(), (std::vector<int>{1, 0, 1, 0}));
    ClickAt(PageCentre(1), true);
    EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1}));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(MarkShown(n), n % 2 == 0) << n;

    ASSERT_EQ(SelectAllSelPages(chooser), 1);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(MarkShown(n)) << "one mark on page " << n << ", not two that cancel";
}

TEST_F(PageChooser, ColourModeRepaintsButKeepsThePicks) {
    SetUpGrid(1, 3);
    ClickAt(PageCentre(2));
    ASSERT_EQ(SetSelPageColorMode(chooser, 1), 1);
    UpdateWindow(chooser);
    automation::PumpMessages();
    EXPECT_EQ(data->colourMode, 1);
    ASSERT_EQ(SetSelPageColorMode(chooser, 0), 1);
    UpdateWindow(chooser);
    automation::PumpMessages();
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(MarkShown(1));
    EXPECT_FALSE(MarkShown(2));
    EXPECT_TRUE(MarkShown(3)) << "a repaint draws each chosen page's mark once";
}

// The chooser draws the diagram's title block with the header of the diagram window's
// model: the frame and the texts leave ink where the block lies.
TEST_F(PageChooser, ShowsTheTitleBlockOfTheDiagramsModel) {
    SetObjectName(model, "Orders");
    std::strcpy(model->title, "Order handling");
    const LogRect area{1000, -7000, 6000, -3000};
    Add(CreateTitleBlockSymbol(document, &area));
    SetUpGrid(1, 1);
    InvalidateRect(data->viewWindow, nullptr, TRUE);
    UpdateWindow(data->viewWindow);
    automation::PumpMessages();
    EXPECT_TRUE(gdi::SaveWindowPng(chooser, PngPath("page_chooser_title_block.png")));
    const POINT a = Device({area.x1, area.y2}), b = Device({area.x2, area.y1});
    int ink = 0;
    HDC dc = GetDC(data->viewWindow);
    for (LONG y = a.y - 1; y <= b.y + 1; ++y) {
        for (LONG x = a.x - 1; x <= b.x + 1; ++x)
            ink += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    }
    ReleaseDC(data->viewWindow, dc);
    EXPECT_GT(ink, 2 * ((b.x - a.x) + (b.y - a.y))) << "at least the frame";
}

// Making its view's background white takes the chooser no reference of its own: opened and
// closed (in a hidden window, so that nothing paints) it leaves the white brush's count
// where a plain view opened and closed leaves it.
TEST_F(PageChooser, AClosedChooserKeepsNoBrushReference) {
    HWND hidden = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    HBRUSH white = AcquireBrush(1, 0xFFFFFF, 0);
    auto references = [white] {
        BrushRecord r{};
        DescribeBrush(white, &r);
        return r.references;
    };
    auto growth = [&](auto open) {
        const LONG before = references();
        HWND made = open();
        EXPECT_NE(made, nullptr);
        DestroyWindow(made);
        return references() - before;
    };
    const LONG plainView = growth([hidden] { return CreateViewWindow(hidden, 0, 0, 200, 200, 0); });
    EXPECT_EQ(growth([hidden] { return CreateSelPage(hidden, 0, 0, 200, 200); }), plainView);
    ReleaseBrush(white);
    DestroyWindow(hidden);
}

}  // namespace
}  // namespace tq::test
