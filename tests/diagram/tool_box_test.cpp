/*
 * Exercises the tool palette through a real owner window: where its buttons land, what choosing,
 * double-clicking and swapping tools tell the owner, how unsuitable arguments are answered, and
 * how it looks when drawn. The ToolBoxTest fixture starts the diagram library and opens an owner
 * whose class fills in two tool handlers; palettes are then built from a HostToolSet. The handlers
 * append to one static list, which tests compare with expected lines. ToolBoxInEditor hands a
 * palette to a graph editor document instead and checks that both keep the same tool.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/diagram_library.h"
#include "foundation/bitmap_button.h"
#include "foundation/display_metrics.h"
#include "foundation/window_framework.h"
#include "platform/user/automation.h"
#include "platform/user/window_dc.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/diagram/tool_box_host.h"

namespace {

using tq::test::HostToolSet;

// What the owner was told, one line per notification.
std::vector<std::string>& Told() {
    // A function-local static, because the handlers are plain functions with no pointer to the
    // fixture. It outlives each test, so SetUp and TearDown both empty it.
    static std::vector<std::string> told;
    return told;
}

// The slot text comes first, so a line shows which handler ran: 28 for a selection, 29 for a
// double click.
std::string Describe(const char* slot, const HandlerEvent* event) {
    return std::string(slot) + " " + std::to_string(event->tool.commandId) + " flag " +
           std::to_string(event->tool.flag);
}

LRESULT OwnerToolSelected(HWND, HandlerEvent* event) {
    Told().push_back(Describe("28", event));
    return 1;
}

LRESULT OwnerToolDoubleClicked(HWND, HandlerEvent* event) {
    Told().push_back(Describe("29", event));
    return 1;
}

void OwnerClassInit(HWND window) {
    WindowHandlerTable* table = CreateClassHandlerTable(window);
    table->toolSelected = OwnerToolSelected;
    table->toolDoubleClicked = OwnerToolDoubleClicked;
}

class ToolBoxTest : public ::testing::Test {
protected:
    // The library starts before the owner's class is registered, and the window comes last because
    // it needs that class. The list is emptied at the end, so nothing reported during set-up
    // counts.
    void SetUp() override {
        ASSERT_EQ(StartDiagramLibrary(nullptr), 1);
        ASSERT_EQ(RegisterWindowClass("ToolBoxTestOwner", nullptr, 0, OwnerClassInit), 1);
        owner = CreateWindow("ToolBoxTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300,
                             nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        Told().clear();
    }
    // googletest runs this even after a failed ASSERT in SetUp, so owner may still be null; hence
    // the IsWindow check. The window goes before the library is stopped.
    void TearDown() override {
        if (IsWindow(owner))
            DestroyWindow(owner);
        StopDiagramLibrary(nullptr);
        tq::ResetDiagramLibraryState();
        tq::automation::ResetKeyboard();
        Told().clear();
    }
    // Takes the set by reference because its record points into its own tools array, where the
    // button handles are written back. The record of a copied set would still point at the first
    // set's array.
    HWND Open(HostToolSet& set) {
        HWND box = CreateToolBox(owner, &set.record);
        tq::automation::PumpMessages();
        return box;
    }
    // A button's top-left corner in the tool box's client area.
    static POINT Position(HWND box, HWND button) {
        RECT r{};
        GetWindowRect(button, &r);
        POINT p{r.left, r.top};
        ScreenToClient(box, &p);
        return p;
    }
    static bool Pressed(HWND button) { return HasBitmapButtonStyle(button, BMPBTN_CHECKED) != 0; }

    HWND owner = nullptr;
};

// Buttons are 27 pixels wide but start 26 apart, so neighbours share one pixel line: after the
// margin of 2, columns start at 2, 28 and 54. Five tools in two columns need three rows; filled
// down two rows, they need three columns. The widths are 27 * 2 - 1 + 4 + 2 = 59 and 27 * 3 - 2 +
// 4 + 2 = 85.
TEST_F(ToolBoxTest, BothLayoutsPlaceTheButtonsOnTheirGrid) {
    struct Case {
        LONG layout, columns, rows;
        LONG width, rowsHigh;
        POINT at[5];
    } cases[] = {
        {1, 2, 0, 59, 3, {{2, 2}, {28, 2}, {2, 28}, {28, 28}, {2, 54}}},
        {TOOL_BOX_FILL_COLUMNS, 0, 2, 85, 2, {{2, 2}, {2, 28}, {28, 2}, {28, 28}, {54, 2}}},
    };
    for (const Case& c : cases) {
        HostToolSet set(c.layout, c.columns, c.rows);
        const SIZE size = GetToolBoxWindowSize(&set.record);
        // The height expected below uses a literal 27, which holds just while a button's width
        // converts to 27 vertical pixels.
        const int h = ConvertXToYPixels(TOOL_BOX_BUTTON_WIDTH);
        ASSERT_EQ(h, 27) << "square pixels on the test display";
        EXPECT_EQ(size.cx, c.width);
        // For three rows this is the caption height plus 84: 81 for the buttons, less 2 shared
        // lines, plus 4 for the margins and 1 more.
        EXPECT_EQ(size.cy, -(c.rowsHigh - 1) + GetSystemMetrics(SM_CYCAPTION) + 4 + 27 * c.rowsHigh + 1);
        HWND box = Open(set);
        ASSERT_NE(box, nullptr);
        RECT outer{};
        GetWindowRect(box, &outer);
        EXPECT_EQ(outer.right - outer.left, size.cx);
        EXPECT_EQ(outer.bottom - outer.top, size.cy);
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(set.tools[i].button, nullptr) << "written back to the creator's array";
            const POINT p = Position(box, set.tools[i].button);
            EXPECT_EQ(p.x, c.at[i].x) << "layout " << c.layout << " tool " << i;
            EXPECT_EQ(p.y, c.at[i].y) << "layout " << c.layout << " tool " << i;
            EXPECT_EQ(Pressed(set.tools[i].button), i == 0);
            EXPECT_NE(set.tools[i].cursor, static_cast<ULONG_PTR>(TOOL_CURSOR_SYSTEM)) << "the loaded cursor";
        }
        EXPECT_EQ(GetCurrentToolCommand(box), TOOL_SELECT);
        DestroyWindow(box);
    }
}

// The rectangle tool (32834) is reported as selected, then as double-clicked, and then the palette
// goes back to the select tool (1) unasked, this time with flag 1.
TEST_F(ToolBoxTest, ADoubleClickRunsTheToolAndFallsBack) {
    HostToolSet set;
    HWND box = Open(set);
    HWND rect = set.tools[1].button;
    ASSERT_TRUE(tq::automation::DoubleClick(rect, 5, 5));
    tq::automation::PumpMessages();
    const std::vector<std::string> expected{"28 32834 flag 0", "29 32834 flag 0", "28 1 flag 1"};
    EXPECT_EQ(Told(), expected);
    EXPECT_FALSE(Pressed(rect));
    EXPECT_TRUE(Pressed(set.tools[0].button));
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_SELECT);
}

// One running sequence: each step relies on the current and previous tool left by the one before
// it.
TEST_F(ToolBoxTest, ChoosingAndSwappingTools) {
    HostToolSet set;
    HWND box = Open(set);
    ASSERT_TRUE(tq::automation::Click(set.tools[3].button, 5, 5));
    tq::automation::PumpMessages();
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_TEXT);
    // This stored flag is not the one sent to the owner: a click stores 0x8000 here, while the
    // double-click test shows its selection being reported with flag 0.
    EXPECT_EQ(GetCurrentToolFlag(box), 0x8000);

    Told().clear();
    // The click left select as the previous tool, so the first swap goes there and the second
    // returns to text. Both are reported with flag 1.
    EXPECT_EQ(SwapCurrentAndPreviousTool(box), 1);
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_SELECT);
    EXPECT_EQ(SwapCurrentAndPreviousTool(box), 1);
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_TEXT);
    EXPECT_TRUE(Pressed(set.tools[3].button));
    EXPECT_FALSE(Pressed(set.tools[0].button));
    EXPECT_EQ(Told(), (std::vector<std::string>{"28 1 flag 1", "28 32838 flag 1"}));

    Told().clear();
    EXPECT_EQ(SelectToolByCommand(box, 12345), 0);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(SelectToolByCommand(box, TOOL_LINK), 1);
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_LINK);
    // Lands on select and not on text, which was current before the link tool, so this differs
    // from a swap; its notification carries flag 0 as well.
    ReselectCurrentTool(box);
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_SELECT);
    EXPECT_EQ(Told(), (std::vector<std::string>{"28 32841 flag 0", "28 1 flag 0"}));

    // Closing only hides; shown again, the tool is still the same.
    SelectToolByCommand(box, TOOL_ELLIPSE);
    SendMessage(box, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(box));
    EXPECT_FALSE(IsWindowVisible(box));
    EXPECT_EQ(ShowToolBox(box, 1), 1);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_ELLIPSE);
    EXPECT_EQ(ShowToolBox(nullptr, 1), 0);
}

TEST_F(ToolBoxTest, WithoutTheInitialToolNothingStartsPressed) {
    // Command 99 belongs to none of the five tools, so no button can match it.
    HostToolSet set(1, 2, 0, 99);
    HWND box = Open(set);
    for (const ToolRecord& tool : set.tools)
        EXPECT_FALSE(Pressed(tool.button));
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_SELECT) << "current = previous = tool 0";
    EXPECT_EQ(GetCurrentToolCommand(nullptr), -1);
    EXPECT_EQ(GetCurrentToolFlag(owner), -1) << "not a tool box";
    EXPECT_EQ(SelectToolByCommand(owner, TOOL_SELECT), 0);
}

TEST_F(ToolBoxTest, ThePaletteShowsItsToolsOnItsBackground) {
    HostToolSet set;
    HWND box = Open(set);
    UpdateWindow(box);
    tq::automation::PumpMessages();
    const std::string file = std::string(getenv("TQ_HOME")) + "/tool-box.png";
    ASSERT_TRUE(tq::gdi::SaveWindowPng(box, file));  // the owner's whole window, palette inside
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    RECT top{};
    GetWindowRect(owner, &top);
    POINT client{0, 0};
    ClientToScreen(box, &client);
    // The picture starts at the owner's top-left corner, but the tests below think in the box's
    // client coordinates; dx and dy bridge the two.
    const int dx = client.x - top.left, dy = client.y - top.top;
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    // The stride counts bytes, so the row is found on the byte pointer before it is read as 32-bit
    // pixels. The mask drops the top byte and leaves the three colour bytes.
    auto at = [&](int x, int y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y + dy) * stride);
        return row[x + dx] & 0xFFFFFF;
    };
    EXPECT_EQ(at(1, 1), 0xC0C0C0u) << "the margin shows the palette's background";
    // The link tool (third row) shows its yellow boxes, the rectangle tool its white face.
    const POINT link = Position(box, set.tools[4].button);
    // With the link button at (2, 54) this reads client pixel (8, 60).
    EXPECT_EQ(at(link.x + 1 + 5, link.y + 1 + 5), 0xFFFF00u);
    const POINT rect = Position(box, set.tools[1].button);
    EXPECT_EQ(at(rect.x + 1 + 12, rect.y + 1 + 12), 0xFFFFFFu);
    cairo_surface_destroy(png);
}

// The graph editor takes its tool from a tool box made by the embedding program.
class ToolBoxInEditor : public ::testing::Test, protected tq::test::GraphEditorHostWindow {
protected:
    void SetUp() override { OpenHost(); }
    void TearDown() override { CloseHost(); }
};

TEST_F(ToolBoxInEditor, TheEditorFollowsTheToolBox) {
    HostToolSet set;
    HWND box = CreateToolBox(window, &set.record);
    ASSERT_NE(box, nullptr);
    // This ties the two together: without it the document would not know which palette the clicks
    // in its view should change.
    document->toolBoxWindow = box;
    ASSERT_TRUE(tq::automation::Click(set.tools[2].button, 5, 5));
    tq::automation::PumpMessages();
    EXPECT_EQ(document->currentTool, TOOL_ELLIPSE);
    EXPECT_EQ(document->classTool, 0x8000);
    // A right click with another tool than the selection goes back to the palette's default.
    const POINT p = Device(0, 0);
    tq::automation::RightClick(viewWindow, p.x, p.y);
    tq::automation::PumpMessages();
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_SELECT);
    EXPECT_EQ(document->currentTool, TOOL_SELECT);
    // A right double click swaps back to the tool before.
    ASSERT_TRUE(tq::automation::MouseButton(viewWindow, p.x, p.y, WM_RBUTTONDBLCLK));
    tq::automation::PumpMessages();
    // The right click made select current and left ellipse as the previous tool, so the swap finds
    // ellipse.
    EXPECT_EQ(GetCurrentToolCommand(box), TOOL_ELLIPSE);
    EXPECT_EQ(document->currentTool, TOOL_ELLIPSE);
}

}  // namespace
