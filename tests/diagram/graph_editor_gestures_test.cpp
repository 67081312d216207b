// The graph editor's gestures beyond drawing, through its test host: texts edited by a
// double click, the group and whole-graph tools, the eraser and its question, table
// separators and link ends dragged, the tools' double clicks, and emptying a window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diagram/links.h"
#include "diagram/point_list_symbol.h"
#include "diagram/point_lists.h"
#include "diagram/shape_symbols.h"
#include "diagram/table_symbols.h"
#include "diagram/text_symbol.h"
#include "diagram/views/view_text.h"
#include "diagram/views/view_tracking.h"
#include "foundation/font_table.h"
#include "resources/graph_editor_commands_ids.h"
#include "resources/text_editing_ids.h"
#include "tests/diagram/graph_editor_commands_fixture.h"

namespace {

namespace automation = tq::automation;
using tq::test::HookCalls;

LogRect Ordered(LogRect r) {
    NormalizeLogRect(&r);
    return r;
}

std::vector<POINT> PointsOf(SymbolInstance* symbol) {
    DynArray* list = &reinterpret_cast<PointListSymbol*>(symbol)->points;
    const POINT* p = PointArrayPoints(list);
    return std::vector<POINT>(p, p + GetArrayCount(list));
}

bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

class EditorGestures : public tq::test::GraphEditorCommandsHost {
protected:
    void TearDown() override {
        automation::SetKeyDown(VK_CONTROL, false);
        automation::SetKeyDown(VK_SHIFT, false);
        automation::SetKeyDown(VK_ESCAPE, false);
        SetConfirmDelete(1);
        GraphEditorCommandsHost::TearDown();
    }
    static void AnswerText(const char* text) {
        automation::OnDialogOpen(IDD_EDIT_SHORT_TEXT, [text](HWND dialog) {
            automation::SetField(dialog, IDC_TEXT_EDIT, text);
            automation::PressButton(dialog, IDC_TEXT_OK);
        });
    }
    void DoubleClick(POINT device) {
        ASSERT_TRUE(automation::DoubleClick(viewWindow, device.x, device.y));
        automation::PumpMessages();
    }
    void ToolDoubleClicked() {
        WindowHandlerTable* table = GetClassHandlerTable(window);
        HandlerEvent event;
        InitWindowEventRecord(&event, table, document, window, 0, 0, 0);
        table->toolDoubleClicked(window, &event);
        automation::PumpMessages();
    }
    bool Deleted(SymbolInstance* s) { return !IsLiveSymbol(s) || (s->state & SYMBOL_STATE_DELETED) != 0; }
    // The logical size of a pixel step, so that drags can be planned in logical units.
    LONG UnitsPerPixel() { return Logical({101, 100}).x - Logical({100, 100}).x; }
};

// A double click with the selection tool edits the text of shapes and texts; the shape is
// fitted to its new text only with AutoAdjust. Anything else is the application's.
TEST_F(EditorGestures, ADoubleClickEditsTheTextOfShapesAndTexts) {
    struct Case {
        const char* name;
        SymbolInstance* symbol;
        LONG autoAdjust;
    };
    const LogRect a{-11000, -2000, -5000, 2000}, b{-3000, -2000, 3000, 2000}, c{5000, -2000, 11000, 2000};
    const Case cases[] = {
        {"rectangle kept", Add(CreateRectangleSymbol(&a)), 0},
        {"ellipse fitted", Add(CreateEllipseSymbol(&b)), 1},
        {"text kept", Add(CreateTextSymbol(&c, "Old", nullptr, TEXT_FLAGS_FROM_BLOCK)), 0},
    };
    PickTool(TOOL_SELECT);
    for (const Case& k : cases) {
        document->autoAdjust = k.autoAdjust;
        const LogRect before = k.symbol->rect;
        AnswerText("Customer order");
        POINT centre;
        GetLogRectCentre(&centre, &before);
        DoubleClick(Device(centre.x, centre.y));
        EXPECT_STREQ(GetTextSymbolText(k.symbol), "Customer order") << k.name;
        EXPECT_NE(GetSymbolTextBlock(k.symbol)->font, nullptr) << k.name << ": a font to draw it with";
        EXPECT_EQ(LogRectsEqual(&k.symbol->rect, &before) != 0, k.autoAdjust == 0) << k.name;
        EXPECT_NE(k.symbol->state & SYMBOL_STATE_MODIFIED, 0u) << k.name;
    }
    EXPECT_TRUE(HookCalls().empty()) << HookCalls().front();

    // Cancelled, the text stays.
    automation::OnDialogOpen(IDD_EDIT_SHORT_TEXT,
                             [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    DoubleClick(Device(-8000, 0));
    EXPECT_STREQ(GetTextSymbolText(cases[0].symbol), "Customer order");

    Line({-8000, -6000}, {8000, -6000});
    DoubleClick(Device(0, -6000));
    DoubleClick(Device(0, 6000));
    EXPECT_EQ(HookCalls(), (std::vector<std::string>{"double click on class 1", "double click on nothing"}));
}

// The text tool sizes a text to its contents when the drag is under 720 units either way.
TEST_F(EditorGestures, ATextDraggedTooSmallFitsItsContents) {
    ZoomViewIn(view, nullptr);
    ZoomViewIn(view, nullptr);
    ASSERT_LE(UnitsPerPixel(), 25) << "fine enough to drag 700 and 800 units";
    struct Case {
        LONG width, height;
        bool fitted;
    };
    const Case cases[] = {{700, 2000, true}, {800, 800, false}};
    PickTool(TOOL_TEXT);
    LONG x = -1500;
    for (const Case& c : cases) {
        const POINT from = Device(x, 1000), to = Device(x + c.width, 1000 - c.height);
        const LogRect dragged = Ordered({Logical(from).x, Logical(from).y, Logical(to).x, Logical(to).y});
        AnswerText("Customer order");
        Drag(from, to);
        SymbolInstance* text = Children().back();
        ASSERT_EQ(text->classId, static_cast<DWORD>(SYMBOL_CLASS_TEXT));
        const LogRect r = Ordered(text->rect);
        if (c.fitted) {
            LONG w = 0, h = 0;
            AcquireViewDC(view);
            GetViewTextExtent(&view->viewPort, GetDefaultTextFont(), "Customer order", &w, &h);
            ReleaseViewDC(view);
            EXPECT_EQ(GetLogRectWidth(&r), std::labs(w)) << c.width << " x " << c.height;
            EXPECT_EQ(GetLogRectHeight(&r), std::labs(h)) << c.width << " x " << c.height;
        } else {
            EXPECT_TRUE(LogRectsEqual(&r, &dragged)) << c.width << " x " << c.height;
        }
        x += 1500;
    }
}

// Tool 2 gathers the symbols inside a rubber band into a temporary group that moves as one
// and is taken back by an undo; choosing the selection tool selects its members again.
TEST_F(EditorGestures, TheGroupToolGathersAnAreaAndMovesItAsOne) {
    SymbolInstance* a = Rect(-9000, -1000);
    SymbolInstance* b = Rect(-5000, -1000);
    SymbolInstance* c = Rect(6000, -1000);
    PickTool(TOOL_GROUP_SELECT);
    Drag(Device(-10000, 3000), Device(-2000, -3000));
    ASSERT_EQ(document->temporaryGroupFlag, 1);
    SymbolInstance* group = document->currentSymbol;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(CountSymbolChildren(group), 2);
    EXPECT_NE(group->display & SYMBOL_SELECTED, 0u) << "the group stands for the selection";
    EXPECT_EQ(a->display & SYMBOL_SELECTED, 0u);

    const POINT from = Device(-8000, 0), to{from.x + 40, from.y + 20};
    const LONG dx = Logical(to).x - Logical(from).x, dy = Logical(to).y - Logical(from).y;
    Drag(from, to);
    EXPECT_EQ(a->rect.x1, -9000 + dx);
    EXPECT_EQ(b->rect.y1, -1000 + dy);
    EXPECT_EQ(c->rect.x1, 6000) << "outside the band";
    EXPECT_EQ(document->currentSymbol, group) << "the group lives on";
    EXPECT_TRUE(HookCalls().empty()) << "the move hook is the selection tool's";
    ASSERT_EQ(UndoLastChange(&document->undo, &view->viewPort, 1), 1);
    EXPECT_EQ(a->rect.x1, -9000);
    EXPECT_EQ(b->rect.y1, -1000);

    PickTool(TOOL_SELECT);
    EXPECT_EQ(document->currentSymbol, nullptr);
    EXPECT_EQ(document->temporaryGroupFlag, 0);
    EXPECT_NE(a->display & SYMBOL_SELECTED, 0u);
    EXPECT_NE(b->display & SYMBOL_SELECTED, 0u);
    EXPECT_EQ(c->display & SYMBOL_SELECTED, 0u);

    // Chosen again with a selection, the tool grabs it; a click elsewhere lets it go.
    PickTool(TOOL_GROUP_SELECT);
    ASSERT_NE(document->currentSymbol, nullptr);
    EXPECT_EQ(CountSymbolChildren(document->currentSymbol), 2);
    EXPECT_EQ(a->display & SYMBOL_SELECTED, 0u);
    Click(Device(0, 6000));
    EXPECT_EQ(document->currentSymbol, nullptr);
    EXPECT_EQ(document->temporaryGroupFlag, 0);
}

// The area the group tool grabbed is the selection for Edit > Delete: enabled, and it
// deletes the grabbed symbols.
TEST_F(EditorGestures, AnAreaGrabbedByTheGroupToolCanBeDeleted) {
    SymbolInstance* c = Rect(6000, -1000);
    Rect(-9000, -1000);
    Rect(-5000, -1000);
    PickTool(TOOL_GROUP_SELECT);
    Drag(Device(-10000, 3000), Device(-2000, -3000));
    ASSERT_EQ(document->temporaryGroupFlag, 1);
    UpdateMenu();
    for (UINT id : {21062u, 21063u, 21065u, 21066u})
        EXPECT_TRUE(Enabled(id)) << id;
    Command(21065);
    EXPECT_EQ(LiveChildren(), 1u);
    EXPECT_EQ(Children().back(), c);
    EXPECT_EQ(document->currentSymbol, nullptr);
    UpdateMenu();
    EXPECT_FALSE(Enabled(21065)) << "nothing left selected";
}

// Tool 6 moves the whole graph, pans with Shift so that the drawing follows the pointer, and
// with Ctrl drags a frame of the visible area to where the view should look.
TEST_F(EditorGestures, TheWholeGraphToolMovesPansAndFrames) {
    SymbolInstance* a = Rect(-6000, -1000);
    SymbolInstance* b = Rect(3000, -1000);
    PickTool(TOOL_WHOLE_GRAPH);
    const POINT from = Device(-5000, 0), to{from.x + 30, from.y};
    const LONG dx = Logical(to).x - Logical(from).x;
    Drag(from, to);
    EXPECT_EQ(a->rect.x1, -6000 + dx);
    EXPECT_EQ(b->rect.x1, 3000 + dx);
    EXPECT_EQ(document->currentSymbol, nullptr);

    struct Case {
        int key;
        int sign;  // the view moves against the pointer (pan) or with it (frame)
    };
    for (const Case& c : {Case{VK_SHIFT, -1}, Case{VK_CONTROL, 1}}) {
        const LogRect before = view->viewPort.logicalWindow;
        const POINT start{240, 180}, end{start.x + 40, start.y + 30};
        const LONG mx = Logical(end).x - Logical(start).x, my = Logical(end).y - Logical(start).y;
        automation::SetKeyDown(c.key, true);
        Drag(start, end);
        automation::SetKeyDown(c.key, false);
        const LogRect after = view->viewPort.logicalWindow;
        // Within a scroll step's rounding.
        EXPECT_NEAR(after.x1 - before.x1, c.sign * mx, 2 * UnitsPerPixel()) << c.key;
        EXPECT_NEAR(after.y1 - before.y1, c.sign * my, 2 * UnitsPerPixel()) << c.key;
        EXPECT_EQ(a->rect.x1, -6000 + dx) << "nothing moved";
    }
}

// The eraser deletes the symbol under it through the undo record; the question comes only
// for a symbol that stands for an object, and its answer says whether the object goes too.
TEST_F(EditorGestures, TheEraserAsksOnlyForObjectsAndDeletesByTheAnswer) {
    struct Case {
        const char* name;
        bool object, confirm;
        int answer;  // 0: no question; IDCANCEL, or the radio button chosen
        int code;    // the undo code; 0: nothing deleted
    };
    const Case cases[] = {
        {"plain symbol", false, true, 0, UNDO_DELETE_WITH_OBJECTS},
        {"without the question", true, false, 0, UNDO_DELETE_WITH_OBJECTS},
        {"symbol only", true, true, IDC_DELETE_SYMBOLS_ONLY, UNDO_DELETE},
        {"with its object", true, true, IDC_DELETE_WITH_OBJECTS, UNDO_DELETE_WITH_OBJECTS},
        {"cancelled", true, true, IDCANCEL, 0},
    };
    PickTool(TOOL_ERASER);
    for (const Case& c : cases) {
        SetConfirmDelete(c.confirm ? 1 : 0);
        SymbolInstance* s = Rect(-1000, -750);
        if (c.object)
            ObjectFor(s);
        int asked = 0;
        if (c.answer != 0) {
            automation::OnDialogOpen(IDD_DELETE_SYMBOL_ROOT, [&](HWND dialog) {
                ++asked;
                if (c.answer != IDCANCEL)
                    CheckRadioButton(dialog, IDC_DELETE_WITH_OBJECTS, IDC_DELETE_SYMBOLS_ONLY, c.answer);
                automation::PressButton(dialog, c.answer == IDCANCEL ? IDCANCEL : IDOK);
            });
        }
        document->undo.code = 0;
        Click(Device(0, 0));
        EXPECT_EQ(asked, c.answer != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(document->undo.code, c.code) << c.name;
        EXPECT_EQ(Deleted(s), c.code != 0) << c.name;
        if (c.code != 0) {
            ASSERT_EQ(UndoLastChange(&document->undo, &view->viewPort, 1), 1) << c.name;
            EXPECT_FALSE(Deleted(s)) << c.name << ": the undo brings it back";
        }
        DeleteGroupChild(nullptr, document->graph, s);
    }
    // Escape at the release, or nothing under the eraser: nothing goes.
    SymbolInstance* kept = Rect(-1000, -750);
    automation::SetKeyDown(VK_ESCAPE, true);
    Click(Device(0, 0));
    automation::SetKeyDown(VK_ESCAPE, false);
    Click(Device(9000, 5000));
    EXPECT_EQ(LiveChildren(), 1u);
    EXPECT_FALSE(Deleted(kept));
}

// Dragging a table's column separator resizes the column on either side of it: without Ctrl
// the column to its left, with Ctrl the one to its right; the hook hears what was applied.
TEST_F(EditorGestures, ASeparatorDraggedResizesItsColumn) {
    const LogRect rect{-9000, -3000, 3000, 3000};
    SymbolInstance* table = Add(CreateTableSymbol(&view->viewPort, &rect, 0, 0, nullptr));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(AppendTableColumn(table, "Code", 5000), 1);
    ASSERT_EQ(AppendTableColumn(table, "Name", 5000), 1);
    const LONG edge = GetTableSymbolColumn(table, 0)->rect.x2;
    LONG y = 0;
    {
        POINT a, b;
        ASSERT_EQ(GetTableSymbolSeparator(table, 2, &a, &b), 1);
        y = (a.y + b.y) / 2;
    }
    PickTool(TOOL_SELECT);
    const POINT from = Device(edge, y), to{from.x + 10, from.y + 15};
    const LONG dx = Logical(to).x - Logical(from).x;
    Drag(from, to);
    EXPECT_EQ(GetTableSymbolColumn(table, 0)->rect.x2, edge + dx) << "moved sideways only";
    EXPECT_EQ(GetTableSymbolColumn(table, 1)->rect.x1, edge + dx) << "the next column follows";
    EXPECT_EQ(HookCalls(), std::vector<std::string>{"column 0 right " + std::to_string(dx)});
    EXPECT_EQ(document->gestureCode, 0);
    EXPECT_EQ(document->currentSymbol, nullptr);

    HookCalls().clear();
    const LONG right = GetTableSymbolColumn(table, 1)->rect.x2;
    automation::SetKeyDown(VK_CONTROL, true);
    const POINT grip = Device(edge + dx, y);
    Drag(grip, {grip.x + 8, grip.y});
    automation::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(GetTableSymbolColumn(table, 1)->rect.x2, right) << "its right edge stays";
    EXPECT_EQ(HookCalls().size(), 1u);
    EXPECT_EQ(HookCalls().front().rfind("column 1 left ", 0), 0u) << HookCalls().front();
}

// Ctrl on a link's end drags that end onto another closed shape; a link standing for an
// object asks the application first. Escape, or a release over nothing, leaves it alone.
TEST_F(EditorGestures, ACtrlDragMovesALinkEndOntoAnotherShape) {
    SymbolInstance* a = Rect(-10000, -1000);
    SymbolInstance* b = Rect(6000, -1000);
    SymbolInstance* c = Rect(-1000, -7000);
    const POINT ends[] = {{-8000, 250}, {6000, 250}};
    SymbolInstance* link = CreateLinkSymbol(a, b, ends, 2);
    ASSERT_NE(link, nullptr);
    InsertLinkIntoGroup(document->graph, link);
    PickTool(TOOL_SELECT);
    SelectSymbol(&view->viewPort, link);
    automation::SetKeyDown(VK_CONTROL, true);
    const std::vector<POINT> before = PointsOf(link);
    automation::SetKeyDown(VK_ESCAPE, true);
    Drag(Device(6000, 250), Device(0, -6250));
    automation::SetKeyDown(VK_ESCAPE, false);
    EXPECT_TRUE(Same(PointsOf(link), before)) << "Escape";
    Drag(Device(6000, 250), Device(0, 8000));
    EXPECT_TRUE(Same(PointsOf(link), before)) << "over nothing";
    EXPECT_EQ(GetLinkEndHandle(link), b->handle);

    Drag(Device(6000, 250), Device(0, -6250));
    EXPECT_EQ(GetLinkEndHandle(link), c->handle) << "the last end is on the new shape";
    EXPECT_EQ(GetLinkStartHandle(link), a->handle);
    EXPECT_TRUE(HookCalls().empty()) << "a link without an object asks nobody";

    ObjectFor(link);
    tq::test::RelinkAnswer() = 0;
    SelectSymbol(&view->viewPort, link);
    POINT first{};
    ASSERT_EQ(GetLinkFirstPoint(link, &first), 1);
    Drag(Device(first.x, first.y), Device(7000, 0));
    automation::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(HookCalls(), std::vector<std::string>{"relink first end"});
    EXPECT_EQ(GetLinkStartHandle(link), a->handle) << "refused";
}

// A vertex or segment drag works on a copy: Escape at the release leaves the points as they
// were, and a completed drag is taken back by an undo.
TEST_F(EditorGestures, AnEscapedPointDragLeavesThePointsAlone) {
    const POINT points[] = {{-6000, 0}, {0, 0}, {0, 5000}};
    SymbolInstance* line = Add(CreatePolylineSymbol(points, 3));
    PickTool(TOOL_SELECT);
    SelectSymbol(&view->viewPort, line);
    const std::vector<POINT> before = PointsOf(line);
    for (const POINT& grip : {POINT{0, 0}, POINT{-3000, 0}}) {
        automation::SetKeyDown(VK_ESCAPE, true);
        Drag(Device(grip.x, grip.y), Device(grip.x + 2000, grip.y - 2000));
        automation::SetKeyDown(VK_ESCAPE, false);
        EXPECT_TRUE(Same(PointsOf(line), before)) << grip.x;
        EXPECT_FALSE(IsViewTracking(view));
    }
    Drag(Device(0, 0), Device(2000, -2000));
    EXPECT_FALSE(Same(PointsOf(line), before));
    ASSERT_EQ(UndoLastChange(&document->undo, &view->viewPort, 1), 1);
    EXPECT_TRUE(Same(PointsOf(line), before));
}

// A line's end handle moves that end only; the other stays where it was, and an undo puts
// the line back.
TEST_F(EditorGestures, ALineEndDraggedMovesThatEndOnly) {
    SymbolInstance* line = Line({-6000, 0}, {6000, 0});
    PickTool(TOOL_SELECT);
    SelectSymbol(&view->viewPort, line);
    const POINT from = Device(6000, 0), to{from.x + 20, from.y - 30};
    const LONG dx = Logical(to).x - Logical(from).x, dy = Logical(to).y - Logical(from).y;
    Drag(from, to);
    EXPECT_EQ(line->rect.x1, -6000);
    EXPECT_EQ(line->rect.y1, 0);
    EXPECT_EQ(line->rect.x2, 6000 + dx);
    EXPECT_EQ(line->rect.y2, dy);
    EXPECT_EQ(HookCalls(), std::vector<std::string>{});
    ASSERT_EQ(UndoLastChange(&document->undo, &view->viewPort, 1), 1);
    EXPECT_EQ(line->rect.x2, 6000);
    EXPECT_EQ(line->rect.y2, 0);
}

// Line styles 1 and 2 keep lines straight: a new line takes the window's style and is drawn
// horizontal or vertical, a Shift-drawn polyline keeps its segments so, and a line's end
// dragged by its handle follows its own style word. Style 0 draws freely.
TEST_F(EditorGestures, LineStylesOneAndTwoKeepLinesStraight) {
    const LONG step = UnitsPerPixel();
    for (LONG style : {0L, 1L, 2L}) {
        SCOPED_TRACE("line style " + std::to_string(style));
        const bool straight = style != 0;
        document->lineStyle = style;
        PickTool(TOOL_LINE);
        Drag(Device(-9000, -3000), Device(-4000, -1000));
        SymbolInstance* line = Children().back();
        ASSERT_EQ(line->classId, SYMBOL_CLASS_LINE);
        EXPECT_EQ(line->rect.y1 == line->rect.y2, straight) << "a new line";
        EXPECT_EQ(AsLineSymbol(line)->lineEnds, static_cast<DWORD>(style)) << "its style word";

        // Its far end dragged off its axis by its handle.
        PickTool(TOOL_SELECT);
        ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
        SelectSymbol(&view->viewPort, line);
        const POINT end = Device(line->rect.x2, line->rect.y2);
        Drag(end, {end.x + 10, end.y - 12});
        EXPECT_EQ(line->rect.y1 == line->rect.y2, straight) << "a dragged end";

        // A polyline drawn with Shift: two segments, each off its axis by a few pixels.
        PickTool(TOOL_POLYLINE);
        automation::SetKeyDown(VK_SHIFT, true);
        const POINT a = Device(2000, -3000), b{a.x + 60, a.y - 8}, c{b.x + 7, b.y - 50};
        Mouse(WM_LBUTTONDOWN, a);
        Mouse(WM_LBUTTONUP, a);
        for (const POINT& p : {b, c}) {
            Mouse(WM_MOUSEMOVE, p);
            Mouse(WM_LBUTTONDOWN, p);
            Mouse(WM_LBUTTONUP, p);
        }
        Mouse(WM_RBUTTONDOWN, c);
        Mouse(WM_RBUTTONUP, c);
        automation::SetKeyDown(VK_SHIFT, false);
        SymbolInstance* poly = Children().back();
        ASSERT_EQ(poly->classId, SYMBOL_CLASS_POLYLINE);
        const std::vector<POINT> pts = PointsOf(poly);
        ASSERT_GE(pts.size(), 3u);
        bool allStraight = true;
        for (size_t i = 1; i < pts.size(); ++i) {
            allStraight = allStraight && (std::abs(pts[i].x - pts[i - 1].x) < step ||
                                          std::abs(pts[i].y - pts[i - 1].y) < step);
        }
        EXPECT_EQ(allStraight, straight) << "a Shift-drawn polyline";
        EXPECT_EQ(AsPointListSymbol(poly)->lineStyle, static_cast<DWORD>(style));
    }
}

// What a double click on a tool in the tool box does, tool by tool.
TEST_F(EditorGestures, ToolDoubleClicksActOnTheWholeGraph) {
    SymbolInstance* r1 = Rect(-9000, -1000);
    SymbolInstance* r2 = Rect(-3000, -1000);
    const LogRect e{4000, -1000, 8000, 1000};
    SymbolInstance* ellipse = Add(CreateEllipseSymbol(&e));

    PickTool(TOOL_RECTANGLE, SYMBOL_CLASS_RECTANGLE);
    ToolDoubleClicked();
    EXPECT_NE(r1->display & SYMBOL_SELECTED, 0u);
    EXPECT_NE(r2->display & SYMBOL_SELECTED, 0u);
    EXPECT_EQ(ellipse->display & SYMBOL_SELECTED, 0u) << "only the tool's class";

    // Never past 100 %: the small selection of both rectangles is centred.
    PickTool(TOOL_ZOOM_RECT);
    ToolDoubleClicked();
    POINT centre;
    GetLogRectCentre(&centre, &view->viewPort.logicalWindow);
    EXPECT_NEAR(centre.x, -5000, 2 * UnitsPerPixel());
    EXPECT_NEAR(centre.y, -250, 2 * UnitsPerPixel());
    EXPECT_EQ(view->viewPort.zoom, 3200.0f);

    PickTool(TOOL_ERASER);
    Select(r1);
    Select(r2);
    ToolDoubleClicked();
    EXPECT_TRUE(Deleted(r1));
    EXPECT_TRUE(Deleted(r2));
    EXPECT_FALSE(Deleted(ellipse));

    PickTool(TOOL_SELECT);
    ToolDoubleClicked();
    EXPECT_NE(ellipse->display & SYMBOL_SELECTED, 0u);
}

// Emptying a root model's window frees its symbols and objects; a sub-model's window only
// ends its pending change.
TEST_F(EditorGestures, EmptyingAWindowFreesARootsContentsOnly) {
    SymbolInstance* kept = Rect(0, 0);
    ObjectFor(kept);
    Select(kept);
    PickTool(TOOL_GROUP_SELECT);
    ASSERT_NE(document->currentSymbol, nullptr);

    DiagramModel* sub = CreateDiagramModel(0, 0, 1);
    ASSERT_NE(sub, nullptr);
    SetParentDiagramModel(sub, model);
    document->model = sub;
    EXPECT_EQ(ClearModelWindowContents(document, 1), 1);
    EXPECT_EQ(document->currentSymbol, nullptr) << "the temporary group is let go";
    EXPECT_EQ(Children().size(), 1u) << "a sub-model keeps its symbols";
    document->model = model;
    SetParentDiagramModel(sub, nullptr);
    FreeDiagramModel(sub);

    Rect(5000, 0);
    SetDiagramModified(model, 1);
    EXPECT_EQ(ClearModelWindowContents(document, 1), 1);
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(CountDiagramObjects(model), 0);
    EXPECT_EQ(IsDiagramModified(model), 0u);
    EXPECT_EQ(model->status & DIAGRAM_MODEL_EMPTYING, 0u);

    GraphWindowDocument bare = *document;
    bare.model = nullptr;
    EXPECT_EQ(ClearModelWindowContents(&bare, 1), 0);
    EXPECT_EQ(ClearModelWindowContents(nullptr, 0), 0);
}

}  // namespace
