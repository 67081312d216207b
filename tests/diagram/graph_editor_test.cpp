// The graph editor driven through its test host: tools and gestures from device-pixel
// input, the context menu trimmed for each kind of symbol, keys, captions and the set-up.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagram/graph_editor/graph_editor_popup.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/title_block.h"
#include "diagram/views/view_tracking.h"
#include "foundation/application.h"
#include "foundation/frame_bars.h"
#include "foundation/ini_profile.h"
#include "foundation/mdi_frame.h"
#include "foundation/status_bar.h"
#include "tests/diagram/graph_editor_host.h"
#include "tests/support/test_env.h"

namespace {

using tq::test::HookCalls;
using tq::test::PopupShapes;
using GraphEditor = tq::test::GraphEditorHost;

// Works on a copy, so the caller's corners stay as given. Logical y grows upwards while pixels
// grow downwards, so a drag down the screen yields corners whose y values fall, and they must be
// put in order before they are compared with a stored rectangle.
LogRect Ordered(LogRect r) {
    NormalizeLogRect(&r);
    return r;
}

std::string Text(const LogRect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

// The cast is unchecked: pass only a symbol that stores a point list, as the links and polylines
// here do. The result points into the symbol itself, so a count read after an edit shows the edit.
DynArray* PointsOf(SymbolInstance* symbol) {
    return &reinterpret_cast<PointListSymbol*>(symbol)->points;
}

// Each round picks a tool, drags once and looks at the last child, so the test relies on a new
// shape being listed after the earlier ones.
TEST_F(GraphEditor, ShapeToolsMakeTheirClassAtTheDraggedCorners) {
    struct Case {
        LONG tool;
        DWORD classId;
    };
    const Case cases[] = {{TOOL_RECTANGLE, SYMBOL_CLASS_RECTANGLE},
                          {TOOL_ELLIPSE, SYMBOL_CLASS_ELLIPSE},
                          {TOOL_ROUND_RECT, SYMBOL_CLASS_OVAL}};
    int made = 0;
    for (const Case& c : cases) {
        PickTool(c.tool, static_cast<LONG>(c.classId));
        // Each round starts 30 pixels further right: x runs 100 to 180, then 130 to 210, then 160
        // to 240. No two shapes share their corners, so a rectangle left over from an earlier
        // round cannot pass for the new one.
        const POINT from{100 + 30 * made, 80}, to{180 + 30 * made, 150};
        // The corners go through the host's own pixel conversion, so the comparison is exact
        // without the test knowing the scale or its rounding.
        const LogRect expected = Ordered({Logical(from).x, Logical(from).y, Logical(to).x, Logical(to).y});
        Drag(from, to);
        // The increment inside the assertion also moves the next round's drag, so it has to run
        // exactly once a round.
        ASSERT_EQ(Children().size(), static_cast<size_t>(++made)) << c.tool;
        SymbolInstance* shape = Children().back();
        EXPECT_EQ(shape->classId, c.classId);
        EXPECT_TRUE(LogRectsEqual(&shape->rect, &expected)) << Text(shape->rect) << " not " << Text(expected);
    }
    // A finished gesture must leave neither a gesture code nor active tracking behind, or the next
    // press would start from a stale state.
    EXPECT_EQ(document->gestureCode, 0);
    EXPECT_FALSE(IsViewTracking(view));
}

// Clicks without moves, drags ending at the same place, Escape at release, and tools the
// editor does not know without their hook make nothing.
TEST_F(GraphEditor, GesturesThatAreNotDragsMakeNothing) {
    PickTool(TOOL_RECTANGLE, 2);
    Click({200, 150});
    EXPECT_TRUE(Children().empty()) << "a click";
    Drag({200, 150}, {200, 150});
    EXPECT_TRUE(Children().empty()) << "back where it started";
    // The drag is spelled out here instead of calling Drag because the key state has to change
    // between the last move and the release.
    Mouse(WM_LBUTTONDOWN, {100, 100});
    Mouse(WM_MOUSEMOVE, {150, 160});
    tq::automation::SetKeyDown(VK_ESCAPE, true);
    Mouse(WM_LBUTTONUP, {150, 160});
    // Escape is let go before the next gesture; left down, it could cancel that one too and hide
    // the reason why nothing was made.
    tq::automation::SetKeyDown(VK_ESCAPE, false);
    EXPECT_TRUE(Children().empty()) << "Escape at the release";
    EXPECT_FALSE(IsViewTracking(view));
    // The graph is still empty at this point, so there is no symbol under the pointer for a link
    // to start from.
    PickTool(TOOL_LINK, 18);
    Drag({100, 100}, {300, 200});
    EXPECT_TRUE(Children().empty()) << "a link from nothing";
    EXPECT_FALSE(IsViewTracking(view));
    // With the hook in place the same tool number does reach the application, as the next test
    // shows, so the hook has to be cleared for this case.
    GetEditorHooks(window)->customTool = nullptr;
    PickTool(32900, 0);
    Drag({100, 100}, {300, 200});
    EXPECT_TRUE(Children().empty()) << "an unknown tool without its hook";
}

TEST_F(GraphEditor, HooksMakeWhatTheApplicationToolsAsk) {
    PickTool(TOOL_APPLICATION_POINT, 42);
    Click({200, 150});
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_EQ(HookCalls(), std::vector<std::string>{"point tool 42"});
    PickTool(32900, 0);
    // This clicks the very pixel where the point tool has just made its symbol, which is why the
    // hook reports a hit on a symbol.
    Click({200, 150});
    EXPECT_EQ(HookCalls().back(), "custom tool 32900 on a symbol");

    // The application's link tool: its hooks agree to the start and the ends, then make it.
    HookCalls().clear();
    // A value other than the initial 0, so that the check on the finished link proves the style
    // was taken from the window.
    document->lineStyle = 1;
    // Two boxes with a gap from x -5000 to 5000. The drag runs between their centres, (-7000, 0)
    // and (7000, 0), so both ends are well inside a box.
    const LogRect a{-9000, -2000, -5000, 2000}, b{5000, -2000, 9000, 2000};
    Add(CreateRectangleSymbol(&a));
    Add(CreateRectangleSymbol(&b));
    PickTool(TOOL_APPLICATION_LINK, static_cast<LONG>(tq::test::kHostLinkClass));
    Drag(Device(-7000, 0), Device(7000, 0));
    // The whole list is compared, so the order counts as well: the start is asked first, then the
    // ends are checked, then the link is made. This is why the earlier calls were cleared.
    EXPECT_EQ(HookCalls(),
              (std::vector<std::string>{"link start 48", "link check", "link made of 2 points"}));
    SymbolInstance* link = nullptr;
    // The link is searched for by class because links can be listed below other symbols, so the
    // last child need not be the link.
    for (SymbolInstance* s : Children())
        link = s->classId == tq::test::kHostLinkClass ? s : link;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(reinterpret_cast<PointListSymbol*>(link)->lineStyle, 1u) << "the window's line style";
}

TEST_F(GraphEditor, ALinkFromASymbolToItselfGetsStyleTwo) {
    // The window's style is set to 1 so that the 2 found on the link can only come from the
    // self-link rule and not from the option.
    document->lineStyle = 1;
    const LogRect r{-3000, -3000, 3000, 3000};
    SymbolInstance* box = Add(CreateRectangleSymbol(&r));
    PickTool(TOOL_LINK, 18);
    // Both ends lie inside the same box, which spans -3000 to 3000 each way.
    Drag(Device(-1000, 0), Device(1000, 500));
    ASSERT_EQ(Children().size(), 2u);
    // Links are listed below the other symbols.
    SymbolInstance* link = Children().front();
    ASSERT_EQ(link->classId, SYMBOL_CLASS_LINK);
    EXPECT_EQ(reinterpret_cast<PointListSymbol*>(link)->lineStyle, 2u);
    EXPECT_GE(GetArrayCount(PointsOf(link)), 2) << "routed as a loop on its symbol";
    // The link keeps a handle and not a pointer, so it is resolved before it is compared with the
    // box.
    EXPECT_EQ(SymbolFromHandle(reinterpret_cast<PointListSymbol*>(link)->startHandle), box);
}

// The clicks build on one another: the point count goes from 3 to 4, back to 3, then to 2, and
// must stay there. Changing the order of the clicks changes what each one hits.
TEST_F(GraphEditor, CtrlEditsTheVerticesOfAPolyline) {
    const POINT points[] = {{-6000, 0}, {0, 0}, {0, 6000}};
    SymbolInstance* line = Add(CreatePolylineSymbol(points, 3));
    PickTool(TOOL_SELECT);
    SelectSymbol(&view->viewPort, line);
    tq::automation::SetKeyDown(VK_CONTROL, true);
    // Halfway along the first segment, from (-6000, 0) to (0, 0), so the new vertex belongs at
    // index 1.
    Click(Device(-3000, 0));
    ASSERT_EQ(GetArrayCount(PointsOf(line)), 4) << "a vertex is inserted on the segment";
    // Copied by value because the array changes with the next clicks, while this position is still
    // needed to find the vertex again.
    const POINT inserted = *static_cast<POINT*>(GetArrayElement(PointsOf(line), 1));
    // Where the hit met the segment: within a few pixels of the click, on the segment.
    EXPECT_NEAR(inserted.x, -3000, 5 * 75);
    EXPECT_EQ(inserted.y, 0);
    // This vertex was at index 1 and has moved to index 2 with the insertion. It is still an inner
    // one, so the click deletes it.
    Click(Device(0, 0));
    EXPECT_EQ(GetArrayCount(PointsOf(line)), 3) << "an inner vertex is deleted";
    // After the last deletion the inserted vertex is the only inner one left, so this click brings
    // the line down to its two ends.
    Click(Device(inserted.x, inserted.y));
    EXPECT_EQ(GetArrayCount(PointsOf(line)), 2) << "again, down to the first and last";
    Click(Device(0, 6000));
    tq::automation::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(GetArrayCount(PointsOf(line)), 2) << "never below two points";
}

TEST_F(GraphEditor, ToolsChosenWithCtrl) {
    // The last argument stands for Ctrl held while choosing. It replaces the tool and its
    // parameter alike: 7 is asked for and 18 is stored.
    PickTool(TOOL_POLYLINE, 7, true);
    EXPECT_EQ(document->currentTool, TOOL_LINK);
    EXPECT_EQ(document->toolParameter, 18);
    PickTool(TOOL_SELECT, 0, true);
    EXPECT_EQ(document->currentTool, TOOL_GROUP_SELECT);
    EXPECT_NE(document->toolCursor, nullptr) << "the area grouping cursor";
    // Chosen without Ctrl, the tool is kept as asked, so the substitution does not carry over from
    // the earlier choices.
    PickTool(TOOL_RECTANGLE, 2);
    EXPECT_EQ(document->currentTool, TOOL_RECTANGLE);
    EXPECT_EQ(document->classTool, 0x8000);
}

TEST_F(GraphEditor, SelectionDragsMoveTheSelection) {
    const LogRect r{0, 0, 4000, 3000};
    SymbolInstance* box = Add(CreateRectangleSymbol(&r));
    PickTool(TOOL_SELECT);
    // The press is at the middle of the 4000 by 3000 box. The pointer goes 40 pixels right and 20
    // up, and since pixel y falls upwards, the logical y of the move is positive.
    const POINT from = Device(2000, 1500), to{from.x + 40, from.y - 20};
    const POINT delta{Logical(to).x - Logical(from).x, Logical(to).y - Logical(from).y};
    Drag(from, to);
    // The box starts with its corner at (0, 0), so after the move that corner equals the distance
    // moved.
    EXPECT_EQ(box->rect.x1, delta.x);
    EXPECT_EQ(box->rect.y1, delta.y);
    // Comparing the whole list shows that the hook is called once with the total distance, not
    // once for every mouse move.
    EXPECT_EQ(HookCalls(),
              std::vector<std::string>{"moved " + std::to_string(delta.x) + "," + std::to_string(delta.y)});
    EXPECT_NE(box->display & SYMBOL_SELECTED, 0u);
    Drag({10, 10}, {15, 12});
    EXPECT_EQ(box->display & SYMBOL_SELECTED, 0u) << "a rubber band on empty space unselects";
}

// The facing edges are at x -6000 and -3000, which are the two ends of the path given to the link
// in the menu test.
const LogRect kLeft{-9000, -1000, -6000, 1000};
const LogRect kRight{-3000, -1000, 0, 1000};

TEST_F(GraphEditor, TheContextMenuIsTrimmedForTheSymbol) {
    // Item count, then the items of the two sub-menus; as loaded: 17, 15, 7.
    struct Case {
        const char* name;
        std::function<SymbolInstance*()> make;
        std::vector<int> shape;
    };
    // Most makers return a loose symbol that is deleted after its round. The link maker puts its
    // symbols into the graph, because a link needs two boxes to join, and they are left to the
    // graph.
    const Case cases[] = {
        {"rectangle",
         [] {
             const LogRect r{0, 0, 4000, 3000};
             return CreateRectangleSymbol(&r);
         },
         {17, 6, 2}},
        {"ellipse",
         [] {
             const LogRect r{0, 0, 4000, 3000};
             return CreateEllipseSymbol(&r);
         },
         {17, 6, 2}},
        {"text",
         [] {
             const LogRect r{0, 0, 4000, 3000};
             SymbolInstance* s = CreateRectangleSymbol(&r);
             // Clearing this one bit is the only difference from the rectangle case, so it alone
             // accounts for the change from 17 and 2 items to 15 and 3.
             s->kind &= ~static_cast<DWORD>(SYMBOL_KIND_CLOSED);
             return s;
         },
         {15, 6, 3}},
        {"polyline",
         [] {
             const POINT p[] = {{0, 0}, {4000, 0}, {4000, 3000}};
             return CreatePolylineSymbol(p, 3);
         },
         {10, 15, 3}},
        {"link",
         [this] {
             const POINT p[] = {{-6000, 0}, {-3000, 0}};
             SymbolInstance* link = CreateLinkSymbol(Add(CreateRectangleSymbol(&kLeft)),
                                                     Add(CreateRectangleSymbol(&kRight)), p, 2);
             InsertLinkIntoGroup(document->graph, link);
             return link;
         },
         {10, 15, 6}},
        {"title block",
         [this] {
             const LogRect r{0, 0, 4000, 3000};
             return CreateTitleBlockSymbol(document, &r);
         },
         {16, 6, 2}},
    };
    for (const Case& c : cases) {
        SymbolInstance* symbol = c.make();
        // The menu is loaded anew each round because trimming deletes items from it; the count of
        // 17 below confirms that an earlier round's cuts are not still there.
        HMENU menu = LoadCachedMenu("GedPopup");
        ASSERT_NE(menu, nullptr);
        HMENU popup = GetSubMenu(menu, 0);
        ASSERT_EQ(GetMenuItemCount(popup), 17);
        ASSERT_EQ(TrimGraphPopupMenu(document, popup, symbol), 1);
        // The items, then those of each sub-menu in order: they move up with deleted items.
        std::vector<int> shape{GetMenuItemCount(popup)};
        // A plain item has no sub-menu and is skipped, so the vector holds the popup's own count
        // followed by one count for each sub-menu still present. For a link that gives 10, 15, 6.
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            if (HMENU sub = GetSubMenu(popup, i))
                shape.push_back(GetMenuItemCount(sub));
        }
        EXPECT_EQ(shape, c.shape) << c.name;
        ReleaseCachedMenu(menu);
        // What lies in the graph goes with it.
        if (symbol->parent == nullptr)
            DeleteSymbol(symbol);
    }
    EXPECT_EQ(TrimGraphPopupMenu(document, GetSubMenu(LoadCachedMenu("GedPopup"), 0), nullptr), 0)
        << "no symbol: no popup";
}

TEST_F(GraphEditor, ARightClickShowsThePopupOnlyOverASymbol) {
    const LogRect r{0, 0, 4000, 3000};
    Add(CreateRectangleSymbol(&r));
    PickTool(TOOL_SELECT);
    const POINT empty{20, 20};
    Mouse(WM_RBUTTONDOWN, empty);
    EXPECT_EQ(document->gestureCode, GESTURE_RIGHT_SELECT);
    Mouse(WM_RBUTTONUP, empty);
    EXPECT_TRUE(PopupShapes().empty());
    // Taken before the popup is opened, so that the later comparison covers loading, trimming and
    // releasing together.
    const int cached = tq::CachedMenuCount();
    // The middle of the rectangle's left edge, which runs along x = 0 from y 0 to 3000.
    const POINT edge = Device(0, 1500);
    // The answer is queued before the click because a popup menu waits for a choice, and the test
    // would hang without one.
    tq::automation::AnswerNextPopupMenu(0);
    Mouse(WM_RBUTTONDOWN, edge);
    Mouse(WM_RBUTTONUP, edge);
    ASSERT_EQ(PopupShapes().size(), 1u);
    EXPECT_EQ(PopupShapes()[0], (std::vector<int>{17, 6, 2})) << "a rectangle keeps its text and shape items";
    EXPECT_EQ(tq::CachedMenuCount(), cached) << "the trimmed copy is released";
    PickTool(TOOL_RECTANGLE, 2);
    Mouse(WM_RBUTTONDOWN, edge);
    Mouse(WM_RBUTTONUP, edge);
    // With another tool the right button still records a gesture, under a code of its own, but the
    // count of popups stays at one.
    EXPECT_EQ(document->gestureCode, GESTURE_RIGHT_OTHER_TOOL);
    EXPECT_EQ(PopupShapes().size(), 1u) << "only the selection tool has a popup";
}

// While the right button is held the status bar names the symbol under the pointer: only
// with the selection tool, and only while the frame shows its status bar.
TEST_F(GraphEditor, StatusTextOnlyWithTheSelectionToolAndTheBarShown) {
    // A frame with its MDI client and status bar, as the program's main window has.
    const auto frameInit = [](HWND frame) {
        // The bar data is allocated while the frame is being created, so GetFrameBarData finds it
        // as soon as CreateWindow returns.
        CreateClassHandlerTable(frame)->create = [](HWND w, HandlerEvent*) -> LRESULT {
            return AllocWindowData(w, sizeof(FrameBarData)) != nullptr ? 1 : 0;
        };
    };
    ASSERT_EQ(RegisterWindowClass("HostFrame", nullptr, 0, frameInit), 1);
    HWND desk = CreateWindow("HostFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                             nullptr, GetAppInstance(), nullptr);
    ASSERT_NE(desk, nullptr);
    ASSERT_NE(CreateMdiClient(desk), nullptr);
    FrameBarData* frameData = GetFrameBarData(desk);
    ASSERT_NE(frameData, nullptr);
    HWND bar = CreateFrameStatusBar(desk, frameData);
    ASSERT_NE(bar, nullptr);
    frameData->showStatBar = TRUE;
    tq::automation::PumpMessages();
    const LogRect r{-3000, -2000, 3000, 2000};
    SymbolInstance* box = Add(CreateRectangleSymbol(&r));
    std::string label;
    // The expected text comes from the label function itself, so the test holds whatever wording
    // the label has.
    ASSERT_TRUE(GetSymbolLabel(box, &label));
    struct Case {
        const char* name;
        LONG tool;
        bool shown;
        bool named;
    };
    const Case cases[] = {
        {"selection tool, bar shown", TOOL_SELECT, true, true},
        {"another tool", TOOL_RECTANGLE, true, false},
        {"bar hidden", TOOL_SELECT, false, false},
    };
    // The box spans 6000 by 4000 units around the origin: the first point is clear of it and the
    // second is at its centre.
    const POINT empty = Device(9000, 5000), over = Device(0, 0);
    for (const Case& c : cases) {
        if (c.shown)
            ShowFrameStatusBar();
        else
            HideFrameStatusBar();
        PickTool(c.tool, c.tool == TOOL_SELECT ? 0 : SYMBOL_CLASS_RECTANGLE);
        Mouse(WM_RBUTTONDOWN, empty);
        // The press cleared the selection and its text.
        SetStatusBarText(bar, "before", 0);
        ASSERT_TRUE(tq::automation::MouseMove(viewWindow, over.x, over.y));
        tq::automation::PumpMessages();
        EXPECT_EQ(std::string(GetStatusBarData(GetStatusBarWindow())->text), c.named ? label : "before")
            << c.name;
        // The pointer leaves the box before the button is released, since a release over a symbol
        // with the selection tool would open the popup menu.
        ASSERT_TRUE(tq::automation::MouseMove(viewWindow, empty.x, empty.y));
        Mouse(WM_RBUTTONUP, empty);
    }
    // The last case hid the bar, so it is shown again before the frame goes away.
    ShowFrameStatusBar();
    DestroyWindow(desk);
    tq::automation::PumpMessages();
}

TEST_F(GraphEditor, PagingKeysScrollTheView) {
    struct Case {
        int key;
        int bar;
        int change;
    };
    // Keys that page change the position by 200 and arrow keys by 20. The first four cases cancel
    // out in pairs, which leaves room to scroll both ways for the rest.
    const Case cases[] = {{VK_NEXT, SB_VERT, 200},  {VK_PRIOR, SB_VERT, -200}, {VK_END, SB_HORZ, 200},
                          {VK_HOME, SB_HORZ, -200}, {VK_DOWN, SB_VERT, 20},    {VK_LEFT, SB_HORZ, -20}};
    for (const Case& c : cases) {
        // Read anew for every key, because each case starts where the one before left the bar.
        const int before = GetScrollPos(viewWindow, c.bar);
        SendMessage(window, WM_KEYDOWN, static_cast<WPARAM>(c.key), 1);
        tq::automation::PumpMessages();
        EXPECT_EQ(GetScrollPos(viewWindow, c.bar), before + c.change) << c.key;
    }
}

TEST_F(GraphEditor, CaptionsNameTheModel) {
    model->name[0] = '\0';
    // An empty name shows as untitled in the caption only: the template variable checked below
    // stays an empty string.
    SetModelWindowCaption(model);
    char caption[128] = {};
    GetWindowText(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Model (untitled)");
    const TemplateVariable* name = FindVariable("@MODLNAME");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->value.text, "");
    std::strcpy(model->name, "Sales");
    UpdateModelWindowCaption(window);
    GetWindowText(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Model Sales");
}

TEST_F(GraphEditor, ASubModelCaptionStaysBounded) {
    DiagramModel* sub = CreateDiagramModel(0, 0, 1);
    AddSubModelToRoot(model, sub);
    std::strcpy(sub->name, "Orders");
    // Far longer than the part that is read. An 80 character buffer holds 79 letters and its
    // terminator, which gives the 79 expected below.
    HWND other = CreateWindow("STATIC", std::string(200, 'w').c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
    AppendSubModelCaption(other, sub);
    // Larger than the 200 letter title, so a caption that had not been cut would show its full
    // length here.
    char caption[300] = {};
    GetWindowText(other, caption, sizeof caption);
    EXPECT_STREQ(caption, (std::string(79, 'w') + " (Sub-model Orders)").c_str())
        << "80 characters of it read";
    // The 79 letters and the 19 characters of the suffix make 98.
    EXPECT_LT(std::strlen(caption), 128u);
    DestroyWindow(other);
    SetWindowText(window, "Model");
    AppendSubModelCaption(window, sub);
    GetWindowText(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Model (Sub-model Orders)");
}

TEST_F(GraphEditor, SetUpReadsTheOptionsAndKeepsConfirmDelete) {
    EXPECT_EQ(document->autoAdjust, 1);
    EXPECT_EQ(document->lineStyle, 0);
    EXPECT_EQ(document->owningDocument, document);
    EXPECT_EQ(document->undo.owner, document);
    EXPECT_EQ(GetMenu(window), document->header.menu);
    EXPECT_NE(document->header.accelerators, nullptr);
    // Both values are set before the second set-up runs, because that is when the options are
    // read. The first document has already read its own and still has line style 0.
    SetConfirmDelete(0);
    WriteAppIniInt("LineStyle", 2);
    GraphWindowDocument second{};
    // The second document is set up on the same window, which already has the first one's menu.
    ASSERT_EQ(InitGraphWindowDocument(1, &second, window, IDR_HOST_MENU, IDR_HOST_ACCELERATORS), 1);
    EXPECT_EQ(GetConfirmDelete(), 0) << "the value set is the default of the read, and written";
    EXPECT_EQ(second.lineStyle, 2);
    EXPECT_NE(second.header.menu, nullptr) << "recorded without being attached";
    // The second document is a local of this test, so its view window and menu are given back by
    // hand.
    DestroyWindow(second.viewWindow);
    ReleaseCachedMenu(second.header.menu);
    // Copying a document onto itself comes first, then the copy from the second one. The checks
    // below therefore see the second one's values: centred option 1 and line style 2.
    CopyEditorOptions(document, document);
    second.centredOption = 1;
    CopyEditorOptions(document, &second);
    EXPECT_EQ(document->centredOption, 1);
    EXPECT_EQ(document->lineStyle, 2);
}

TEST_F(GraphEditor, APictureOfEveryBuiltInShape) {
    const LogRect a{-12000, 3000, -6000, 8000}, b{-4000, 3000, 2000, 8000}, c{4000, 3000, 10000, 8000};
    Add(CreateRectangleSymbol(&a));
    Add(CreateEllipseSymbol(&b));
    Add(CreateOvalSymbol(&c, 1500, 1500));
    const POINT l1{-12000, -2000}, l2{-6000, -6000};
    Add(CreateLineSymbol(&l1, &l2));
    const POINT poly[] = {{-4000, -2000}, {0, -6000}, {2000, -2000}};
    Add(CreatePolylineSymbol(poly, 3));
    const POINT gon[] = {{4000, -2000}, {10000, -2000}, {7000, -7000}};
    Add(CreatePolygonSymbol(gon, 3));
    // The grid would count as ink at the points that must be white.
    view->showGrid = 0;
    InvalidateRect(viewWindow, nullptr, TRUE);
    // Forces the painting now, so that the pixels read below belong to the new symbols.
    UpdateWindow(viewWindow);
    ASSERT_TRUE(SavePng(tq::test::PngPath("graph_editor_shapes.png")));
    // Points are derived from the shapes above: the line from (-12000, -2000) to (-6000, -6000)
    // has its middle at (-9000, -4000), and the ellipse has its left end at half its height, y
    // 5500.
    const struct {
        LONG x, y;
        bool ink;
    } probes[] = {
        {-12000, 5500, true},  // the rectangle's left edge
        {-9000, 5500, false},  // inside it, white
        {-4000, 5500, true},   // the ellipse's left end
        {-9000, -4000, true},  // the line's middle
        {7000, -2000, true},   // the polygon's top edge
        {15000, 0, false},     // nothing
    };
    // Ink within a pixel of the point: shapes are drawn on whole pixels.
    for (const auto& p : probes) {
        // Nine samples, 75 units apart, are joined with "or": one coloured sample is enough for
        // ink, while a point expected to be blank needs all nine white.
        bool ink = false;
        for (LONG dx : {-75, 0, 75})
            for (LONG dy : {-75, 0, 75})
                ink = ink || PixelAt(p.x + dx, p.y + dy) != 0xFFFFFF;
        EXPECT_EQ(ink, p.ink) << p.x << "," << p.y;
    }
}

// Every built-in symbol kind drawn in its own cell of the editor, kept as a PNG.
TEST_F(GraphEditor, APictureOfEveryBuiltInSymbolKind) {
    const std::vector<LogRect> cells = AddEveryBuiltInShape();
    view->showGrid = 0;
    InvalidateRect(viewWindow, nullptr, TRUE);
    UpdateWindow(viewWindow);
    ASSERT_TRUE(SavePng(tq::test::PngPath("graph_editor_every_kind.png")));
    // Ink in every cell, none in the gaps between them.
    const auto inkIn = [&](const LogRect& r) {
        // The larger logical y is the upper edge on screen, so pairing x1 with y2 gives the top
        // left pixel and both loops can count upwards.
        const POINT a = Device(r.x1, r.y2), b = Device(r.x2, r.y1);
        HDC dc = GetDC(viewWindow);
        int ink = 0;
        for (LONG y = a.y; y <= b.y; ++y)
            for (LONG x = a.x; x <= b.x; ++x)
                ink += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        ReleaseDC(viewWindow, dc);
        return ink;
    };
    // More than 20 coloured pixels are asked for, so a stray dot does not pass for a drawn symbol.
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_GT(inkIn(cells[i]), 20) << "cell " << i;
    // Strips that run along the whole column or row: a single coloured pixel in one means that a
    // symbol has spilled out of its cell.
    EXPECT_EQ(inkIn({-9200, -8500, -7300, 8500}), 0) << "the gap after the first column";
    EXPECT_EQ(inkIn({-15000, 3300, 15000, 3700}), 0) << "the gap after the first row";
    EXPECT_EQ(PixelAt(-12500, 6500), 0xFFFFFFu) << "inside the rectangle";
    EXPECT_EQ(PixelAt(13000, 0), static_cast<DWORD>(RGB(255, 0, 0))) << "the bitmap";
}

// Resizing maps the old rectangle onto the new one. A width of zero offers no factor to scale by,
// which is the case this test pins down.
TEST_F(GraphEditor, AFlatSymbolResizedByACornerWidens) {
    const LogRect flat{0, 0, 0, 3000};
    SymbolInstance* bar = Add(CreateRectangleSymbol(&flat));
    PickTool(TOOL_SELECT);
    // Selected first, so that the press on the corner takes hold of it for resizing.
    SelectSymbol(&view->viewPort, bar);
    const POINT corner = Device(0, 3000), to{corner.x + 20, corner.y};
    // The pointer moves 20 pixels sideways and none up or down, so only the width may change and
    // the top stays at 3000.
    const LONG dragged = Logical(to).x - Logical(corner).x;
    Drag(corner, to);
    // A copy is put in order, so the checks do not depend on which corner the resize leaves first.
    LogRect r = bar->rect;
    NormalizeLogRect(&r);
    // Within the rounding of the rect-to-rect matrix: a unit per pixel or so.
    EXPECT_NEAR(r.x1, 0, 10);
    EXPECT_NEAR(GetLogRectWidth(&r), dragged, 20) << "scaled from a start widened by 100, not from nothing";
    EXPECT_NEAR(r.y2, 3000, 10);
}

}  // namespace
