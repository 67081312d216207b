/*
 * Checks that recorded changes come back, become final or are refused, using a real graph and a
 * document built around it in memory. The undo record lives in the document: a change is begun,
 * symbols are added before they are altered, and then it is undone or committed. Moves and point
 * edits save the former state, while a deletion hides its symbol on being added and frees it on
 * commit. Windows on related graphs share a root document, and a command begun in one commits the
 * pending change of the other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "diagram/graph_window_document.h"
#include "diagram/model_objects.h"
#include "diagram/symbols/symbol_sets.h"
#include "diagram/undo.h"
#include "tests/diagram/graph_fixture.h"

namespace {

using tq::test::operator==;

// A graph window document showing the fixture's graph through the fixture's view.
struct Window {
    // The constructor stores addresses of these members in the document and the graph, so a Window
    // must stay where it was built; a copy would keep pointing into the first one.
    GraphWindowDocument document{};
    ViewData viewData{};
    Window(SymbolInstance* graph, const ViewPort& view) {
        viewData.viewPort = view;
        // A document that owns itself is the root. The related-window test overwrites this to hang
        // a second window under the fixture's.
        document.owningDocument = &document;
        document.viewData = &viewData;
        document.graph = graph;
        document.undo.owner = &document;
        AsGraphSymbol(graph)->windowDocument = &document;
        AsGraphSymbol(graph)->document = &document;
    }
};

class Undo : public tq::test::GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        window = std::make_unique<Window>(graph, *view);
        record = &window->document.undo;
    }
    // The commit comes first, since the record lies inside the window and its symbols belong to
    // the graph that the base class takes down last.
    void TearDown() override {
        CommitUndoRecords(record);
        window.reset();
        GraphFixture::TearDown();
    }
    std::unique_ptr<Window> window;
    UndoRecord* record = nullptr;
};

bool Hidden(const SymbolInstance* s) {
    return (s->display & SYMBOL_HIDDEN) != 0;
}

TEST_F(Undo, MovesComeBackEachByItsOwnOffsetOnce) {
    SymbolInstance* r[] = {Rect(0, 0, 1000, 1000), Rect(2000, 0, 3000, 500), Rect(-4000, 100, -3000, 900)};
    const LONG offsets[][2] = {{100, 200}, {-700, 50}, {3000, -3000}};
    ASSERT_EQ(BeginUndoRecord(record, graph, UNDO_MOVE), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AddSymbolToUndoRecord(record, r[i]), 1);
    for (int i = 0; i < 3; ++i)
        MoveSymbolBy(view, r[i], offsets[i][0], offsets[i][1], 1);
    // By now r[0] has moved by (100, 200). Saving it again would make that the state to return to,
    // and the first check after the undo would fail.
    EXPECT_EQ(AddSymbolToUndoRecord(record, r[0]), 1) << "recorded again: its state is not saved twice";
    ASSERT_EQ(UndoLastChange(record, view, 1), 1);
    EXPECT_TRUE(r[0]->rect == (LogRect{0, 0, 1000, 1000}));
    EXPECT_TRUE(r[1]->rect == (LogRect{2000, 0, 3000, 500}));
    EXPECT_TRUE(r[2]->rect == (LogRect{-4000, 100, -3000, 900}));
    // A fresh move after the undo makes a repeated restore visible: the second undo returns 1 yet
    // leaves the rectangle at 2005, 5.
    MoveSymbolBy(view, r[1], 5, 5, 1);
    EXPECT_EQ(UndoLastChange(record, view, 1), 1);
    EXPECT_TRUE(r[1]->rect == (LogRect{2005, 5, 3005, 505})) << "a second undo does nothing";

    BeginUndoRecord(record, graph, UNDO_MOVE);
    AddSymbolToUndoRecord(record, r[0]);
    AddSymbolToUndoRecord(record, r[2]);
    MoveSymbolBy(view, r[0], 10, 10, 1);
    // Frees a symbol that the record still lists, so the undo has to pass over it and still bring
    // r[0] back.
    DeleteSymbol(r[2]);
    EXPECT_EQ(UndoLastChange(record, view, 1), 1) << "an entry freed meanwhile is skipped";
    EXPECT_TRUE(r[0]->rect == (LogRect{0, 0, 1000, 1000}));
}

TEST_F(Undo, DeletionsHideAtOnceComeBackWithLinksOrBecomeFinal) {
    for (int code : {UNDO_DELETE, UNDO_DELETE_WITH_OBJECTS}) {
        SCOPED_TRACE(code);
        SymbolInstance* a = Rect(0, 0, 1000, 1000);
        SymbolInstance* b = Rect(3000, 0, 4000, 1000);
        SymbolInstance* link = Link(a, b);
        // Only a is selected; the link is hidden with it because it hangs on a.
        SelectSymbol(nullptr, a);
        RecordSelectedChildren(record, graph, graph, code);
        EXPECT_TRUE(Hidden(a));
        EXPECT_TRUE(Hidden(link));
        EXPECT_NE(a->state & SYMBOL_STATE_DELETED, 0u);
        ASSERT_EQ(UndoLastChange(record, view, 1), 1);
        EXPECT_FALSE(Hidden(a));
        EXPECT_FALSE(Hidden(link)) << "its links come back with it";
        EXPECT_EQ(a->state & SYMBOL_STATE_DELETED, 0u);
        // The record is committed after its undo to show that nothing is left in it to be made
        // final.
        CommitUndoRecords(record);
        EXPECT_TRUE(IsLiveSymbol(a)) << "an undone deletion stays undone";

        EXPECT_EQ(a->display & SYMBOL_SELECTED, 0u) << "hiding ended its selection";
        // Selected again because hiding cleared the selection, and RecordSelectedChildren works
        // from it.
        SelectSymbol(nullptr, a);
        RecordSelectedChildren(record, graph, graph, code);
        CommitUndoRecords(record);
        EXPECT_FALSE(IsLiveSymbol(a));
        EXPECT_FALSE(IsLiveSymbol(link));
        // Only b remains, and it has let go of the freed link.
        EXPECT_EQ(CountGraphChildren(graph), 1);
        EXPECT_EQ(b->links->count, 0);
        // Empties the graph for the second code; a leftover b would make the next count 2.
        DeleteGroupChildren(graph);
    }
}

TEST_F(Undo, PointEditsComeBackLinksAfterTheirEnds) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* b = Rect(5000, 0, 6000, 1000);
    SymbolInstance* link = Link(a, b);
    const POINT bent[] = {{500, 500}, {3000, 4000}, {5500, 500}};
    AddSymbolPoints(link, bent, 3);
    const POINT from{-3000, -3000}, to{-1000, -2000};
    SymbolInstance* line = CreateLineSymbol(&from, &to);
    AddGroupChild(graph, line);

    // The link is added before its end b on purpose. Restored in that order, its points would be
    // set first and could then be disturbed when b moves back.
    BeginUndoRecord(record, graph, UNDO_POINTS);
    AddSymbolToUndoRecord(record, link);
    AddSymbolToUndoRecord(record, b);
    AddSymbolToUndoRecord(record, line);
    const POINT straight[] = {{500, 500}, {5500, 500}};
    AddSymbolPoints(link, straight, 2);
    MoveSymbolBy(view, b, 2000, 2000, 1);
    // The flip swaps left and right, so the rectangle runs from -1000 to -3000: a line's rectangle
    // keeps its direction and is not put in order.
    ApplyOperationToSymbol(graph, view, line, OPERATION_FLIP_HORIZONTAL, nullptr);
    EXPECT_TRUE(line->rect == (LogRect{-1000, -3000, -3000, -2000}));

    ASSERT_EQ(UndoLastChange(record, view, 1), 1);
    EXPECT_TRUE(b->rect == (LogRect{5000, 0, 6000, 1000}));
    const std::vector<POINT> back = Points(link);
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(back[i] == bent[i]) << i;
    EXPECT_TRUE(line->rect == (LogRect{-3000, -3000, -1000, -2000})) << "the flipped line comes back";
    // The points saved for the undo are released once they have been restored.
    EXPECT_EQ(AsPointListSymbol(link)->savedPoints.count, 0);
}

TEST_F(Undo, ALinkOfAnotherClassKeepsItsPointsForUndoToo) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    SymbolInstance* b = Rect(5000, 0, 6000, 1000);
    const POINT drawn[] = {{500, 500}, {3000, 2000}, {5500, 500}};
    // Built through the class-based call instead of the fixture's Link; its middle point (3000,
    // 2000) exists only in the saved state once the link is straightened.
    SymbolInstance* link = CreateLinkOfClass(SYMBOL_CLASS_LINK, a, b, drawn, 3);
    ASSERT_NE(link, nullptr);
    InsertLinkIntoGroup(graph, link);
    BeginUndoRecord(record, graph, UNDO_POINTS);
    AddSymbolToUndoRecord(record, link);
    const POINT straight[] = {{500, 500}, {5500, 500}};
    AddSymbolPoints(link, straight, 2);
    ASSERT_EQ(UndoLastChange(record, view, 1), 1);
    ASSERT_EQ(Points(link).size(), 3u);
    EXPECT_TRUE(Points(link)[1] == drawn[1]);
}

TEST_F(Undo, ACommandInARelatedWindowCommitsThisWindowsChange) {
    SymbolInstance* subGraph = CreateGraph(0);
    ViewPort subView = *view;
    Window sub(subGraph, subView);
    // Puts the second window under the fixture's root document, and the next line relates the
    // graphs.
    sub.document.owningDocument = &window->document;
    AddRelatedGraph(graph, subGraph);

    const LogRect r{0, 0, 1000, 1000};
    SymbolInstance* there = CreateRectangleSymbol(&r);
    AddGroupChild(subGraph, there);
    BeginUndoRecord(&sub.document.undo, subGraph, UNDO_DELETE);
    AddSymbolToUndoRecord(&sub.document.undo, there);
    // Until a commit, a recorded deletion leaves the symbol alive.
    EXPECT_TRUE(IsLiveSymbol(there));
    BeginUndoRecord(record, graph, UNDO_MOVE);
    EXPECT_FALSE(IsLiveSymbol(there)) << "the root window's command made the deletion final";
    EXPECT_EQ(sub.document.undo.active, 0);

    SymbolInstance* here = Rect(0, 0, 1000, 1000);
    BeginUndoRecord(record, graph, UNDO_DELETE);
    AddSymbolToUndoRecord(record, here);
    BeginUndoRecord(&sub.document.undo, subGraph, UNDO_MOVE);
    EXPECT_FALSE(IsLiveSymbol(here)) << "and the other way round";
    EXPECT_EQ(record->active, 0);

    // The second window and its graph end with this test while the fixture's root lives on, so the
    // open record is closed and the graph detached before it is freed.
    CommitUndoRecords(&sub.document.undo);
    RemoveRelatedGraph(graph, subGraph);
    FreeGraph(subGraph);
}

TEST_F(Undo, MissingPiecesGiveZero) {
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    EXPECT_EQ(AddSymbolToUndoRecord(record, a), 0) << "not begun";
    EXPECT_EQ(UndoLastChange(record, view, 1), 0);
    EXPECT_EQ(UndoLastChange(nullptr, view, 1), 0);
    BeginUndoRecord(record, graph, UNDO_MOVE);
    AddSymbolToUndoRecord(record, a);
    EXPECT_EQ(UndoLastChange(record, nullptr, 1), 0) << "no view: committed instead";
    EXPECT_EQ(record->active, 0);
    BeginUndoRecord(record, graph, 3);
    // A result of 1 does not prove that something was recorded: with code 3 the call succeeds and
    // the list stays empty.
    EXPECT_EQ(AddSymbolToUndoRecord(record, a), 1);
    EXPECT_EQ(record->symbols->count, 0) << "a refused code records nothing";
    EXPECT_EQ(RecordGroupChildren(record, graph, a, UNDO_MOVE), 0) << "not a group";
    EXPECT_EQ(SaveSymbolUndoState(nullptr, UNDO_MOVE), 0);
}

}  // namespace

namespace {

// Deleting a symbol with its object records the symbol again on the object's side: it is in
// the record once, and an undo brings it back.
TEST_F(Undo, ASymbolDeletedWithItsObjectIsRecordedOnce) {
    // A non-null handle that names no real window; it is set back to null before the fixture takes
    // the document down.
    window->document.window = reinterpret_cast<HWND>(1);
    SymbolInstance* a = Rect(0, 0, 1000, 1000);
    GraphicObject object{};
    // Symbol and object point at each other, so deleting either one leads to the other; without a
    // check for duplicates the count would be 2.
    object.mainSymbol = a;
    a->object = &object;
    ASSERT_EQ(BeginUndoRecord(record, graph, UNDO_DELETE_WITH_OBJECTS), 1);
    AddSymbolToUndoRecord(record, a);
    ASSERT_NE(record->symbols, nullptr);
    EXPECT_EQ(record->symbols->count, 1);
    EXPECT_NE(object.status & MODEL_OBJECT_DELETED, 0u);
    ASSERT_EQ(UndoLastChange(record, view, 1), 1);
    EXPECT_EQ(a->state & SYMBOL_STATE_DELETED, 0u);
    // The object is a local variable, so the symbol must drop its pointer before the graph is
    // cleaned up.
    a->object = nullptr;
    window->document.window = nullptr;
}

}  // namespace
