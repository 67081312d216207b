// Diagram tables read back into the graph editor test host: symbols and their references,
// merge and update into existing diagrams, properties, sub-model graphs, merged chains,
// tables in any order, and rows of damaged files dropped while the rest is read.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "diagram/line_labels.h"
#include "diagram/links.h"
#include "diagram/picture_symbols.h"
#include "diagram/point_list_symbol.h"
#include "diagram/point_lists.h"
#include "diagram/symbols/symbol_row_checks.h"
#include "diagram/table_symbols.h"
#include "diagram/text_symbol.h"
#include "diagram/title_block.h"
#include "foundation/brush_pen_tables.h"
#include "foundation/font_table.h"
#include "foundation/pictures.h"
#include "tests/diagram/diagram_sections_fixture.h"
#include "tests/support/messages_text.h"

namespace tq::test {
namespace {

using DiagramSections = SectionsHost;

// The class stays at the default of SymRow, a rectangle, unless the test overwrites it.
SymRow Rect(LONG sid, LogRect rect = {0, 0, 1000, 1000}) {
    SymRow s;
    s.sid = sid;
    s.rect = rect;
    return s;
}

// The rectangle goes on to the creator, which makes the symbol. The test must have registered oid
// with Object() for the row to find its object.
SymRow ObjectRow(LONG sid, LONG oid, LogRect rect) {
    SymRow s = Rect(sid, rect);
    s.tsym = static_cast<LONG>(kMergeableClass);
    s.oid = oid;
    return s;
}

// The default points are the centres of the squares the tests mostly link: (500, 500) for 0..1000,
// and (2500, 500) for x from 2000 to 3000.
SymRow Link(LONG sid, LONG from, LONG to) {
    SymRow s;
    s.sid = sid;
    s.tsym = SYMBOL_CLASS_LINK;
    s.sid1 = from;
    s.sid2 = to;
    s.points = {{500, 500}, {2500, 500}};
    return s;
}

// Returns null when no symbol has the id, which is how a test sees that a row was dropped.
SymbolInstance* ById(const std::vector<SymbolInstance*>& symbols, LONG id) {
    for (SymbolInstance* s : symbols) {
        if (s->symbolId == id)
            return s;
    }
    return nullptr;
}

// References between symbols are resolved while the rows are read, in one pass. A link whose end
// symbol has not been read yet is dropped, not kept until the end appears.
TEST_F(DiagramSections, LinkMayOnlyNameEarlierRows) {
    Begin();
    // Rows 3 and 4 name the same two ends. Row 3 stands before row 2 and is lost; row 4 stands
    // after both and is kept.
    Symbols({Rect(1), Link(3, 1, 2), Rect(2, {2000, 0, 3000, 1000}), Link(4, 1, 2)});
    ASSERT_EQ(Read(), 1);
    const auto children = Children();
    EXPECT_EQ(ById(children, 3), nullptr) << "its end symbol came later";
    SymbolInstance* link = ById(children, 4);
    ASSERT_NE(link, nullptr);
    // A link holds the handles of its end symbols, not their file ids, so the ids are first turned
    // back into symbols.
    EXPECT_EQ(GetLinkStartHandle(link), ById(children, 1)->handle);
    EXPECT_EQ(GetLinkEndHandle(link), ById(children, 2)->handle);
}

// When merging, a row whose object already has a symbol in the diagram adds nothing. Rows for
// objects without one become new symbols, which are moved as one block clear of the old drawing.
TEST_F(DiagramSections, MergePlacesOnlyNewSymbolsBesideTheOldBounds) {
    GraphicObject* kept = Object(10);
    Object(11);
    Object(12);
    const LogRect old{-5000, -1000, 5000, 1000};
    SymbolInstance* existing = Add(CreateSymbol(kMergeableClass, &old));
    // Makes this the symbol of object 10 before the file is read, so that row 1 finds its object
    // already shown.
    MoveSymbolToObject(kept, existing, document->graph);
    Begin();
    Symbols({ObjectRow(1, 10, {0, 0, 500, 500}), ObjectRow(2, 11, {2000, 0, 3000, 1000}),
             ObjectRow(3, 12, {4000, 0, 5000, 2000})});
    ASSERT_EQ(Read(0, 1), 1);
    const auto children = Children();
    // Must hold before the children are indexed below: the existing symbol and the two for objects
    // 11 and 12.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], existing);
    EXPECT_TRUE(LogRectsEqual(&existing->rect, &old)) << "the object's symbol stays where it was";
    // Wider than high: the block goes above, 3600 units further each way, centred on the old.
    const LogRect a{2100, 4601, 3100, 5601};
    const LogRect b{4100, 4601, 5100, 6601};
    // Both symbols move by (100, 4601): x 2000 becomes 2100 and 4000 becomes 4100, while y 0
    // becomes 4601 for both. Sizes and the gap between them stay as in the file.
    EXPECT_TRUE(LogRectsEqual(&children[1]->rect, &a));
    EXPECT_TRUE(LogRectsEqual(&children[2]->rect, &b));
    EXPECT_EQ(children[1]->object, GetLoadIdObject1(11));
}

// With nothing in the diagram to stand beside, the merged symbols are placed around the origin.
TEST_F(DiagramSections, MergeIntoAnEmptyDiagramCentresOnTheOrigin) {
    Object(11);
    Object(12);
    Begin();
    Symbols(
        {ObjectRow(1, 11, {2000, 0, 3000, 1000}), ObjectRow(2, 12, {4000, 0, 5000, 2000}), Link(3, 1, 2)});
    ASSERT_EQ(Read(0, 1), 1);
    const auto children = Children();
    ASSERT_EQ(children.size(), 3u) << "the link between the new symbols comes along";
    LogRect bounds;
    GetSymbolBounds(document->graph, &bounds);
    POINT centre;
    GetLogRectCentre(&centre, &bounds);
    // In the file the two rectangles are centred on (3500, 1000), so the check fails if the merge
    // leaves them where they were. One unit is allowed for rounding when the bounds are halved.
    EXPECT_LE(std::abs(centre.x), 1);
    EXPECT_LE(std::abs(centre.y), 1);
}

// An update finds the symbol through its object, not through the sid: row 7 changes the symbol
// already shown for object 10, and row 8 creates one because object 11 has none.
TEST_F(DiagramSections, UpdateMovesAndRecoloursWithoutNewSymbols) {
    GraphicObject* shown = Object(10);
    Object(11);
    const LogRect old{0, 0, 1000, 1000};
    SymbolInstance* existing = Add(CreateSymbol(kMergeableClass, &old));
    MoveSymbolToObject(shown, existing, document->graph);
    Begin();
    // The pens come before the symbols because a symbol row looks up its pen when it is read.
    Pens({{5, 0x0000FF}});
    SymRow moved = ObjectRow(7, 10, {3000, 3000, 4500, 4000});
    moved.pens = 5;
    moved.ctxt = 0x00FF00;
    moved.ssym = SYMBOL_SHADOWED;
    Symbols({moved, ObjectRow(8, 11, {-3000, 0, -2000, 1000})});
    ASSERT_EQ(Read(1, 0), 1);
    const auto children = Children();
    ASSERT_EQ(children.size(), 2u) << "only the object without a symbol got one";
    // The same instance must survive, so that whatever points to it stays valid after an update.
    EXPECT_EQ(children[0], existing);
    const LogRect expected{3000, 3000, 4500, 4000};
    EXPECT_TRUE(LogRectsEqual(&existing->rect, &expected));
    EXPECT_EQ(GetPenColor(existing->pen), 0x0000FFu);
    EXPECT_EQ(existing->textColor, 0x00FF00u);
    EXPECT_TRUE(existing->display & SYMBOL_SHADOWED);
    EXPECT_EQ(children[1]->object, GetLoadIdObject1(11));
}

// The value is a percentage, so 50 gives a page scale of 0.5. The unknown property with 300 must
// be passed over without touching the scale.
TEST_F(DiagramSections, PrintScalePropertySetsThePageScale) {
    Begin();
    Properties({{"OTHER", 300}, {"PRNSCALE", 50}});
    Symbols({Rect(1)});
    ASSERT_EQ(Read(), 1);
    EXPECT_FLOAT_EQ(view->pageScale, 0.5f);
}

// Tables may come in any order, but a row's font id is looked up when the row is read and is not
// looked up again. Font 3 arrives after the symbol, so the symbol keeps the default font although
// the font itself is loaded.
TEST_F(DiagramSections, FontAfterTheSymbolsIsReadButEarlierSymbolsKeepTheDefault) {
    Begin();
    SymRow r = Rect(1);
    r.font = 3;
    Symbols({r});
    Fonts({{3, "Arial"}});
    Properties({{"PRNSCALE", 200}});
    Foreign("QELOTHR");
    ASSERT_EQ(Read(), 1);
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_EQ(GetSymbolTextBlock(Children()[0])->font, GetDefaultTextFont());
    EXPECT_NE(FindFontByFileId(3), nullptr);
    // The property table stands even later than the fonts and still takes effect: 200 percent
    // gives 2.0.
    EXPECT_FLOAT_EQ(view->pageScale, 2.0f);
    EXPECT_EQ(NextTable(), "QELOTHR") << "the foreign table is left for the next reader";
}

TEST_F(DiagramSections, AFontFaceLongerThanItsColumnIsKeptCutWithAWord) {
    // Messages left by an earlier test would break the exact comparison of the text below.
    ClearMessagesWindow();
    Begin();
    Fonts({{3, "Arial"}});
    Symbols({Rect(1)});
    // The overlong value is put into the finished file, past the column width the writer works
    // with. The line ends around Arial make the search match a whole line, so the same letters
    // inside another value would not be taken.
    ASSERT_EQ(ReadEdited("\r\nArial\r\n", "\r\n" + std::string(40, 'T') + "\r\n"), 1);
    EXPECT_NE(FindFontByFileId(3), nullptr);
    // The comparison covers the whole message text, so it also proves that this is the one message
    // the read produced. Of the 40 letters, 32 are kept.
    EXPECT_EQ(
        MessagesText(),
        "Warning: the value of the column FNAM of the row 3 of the table QELFONT is longer than its column: "
        "it is cut to 32 characters");
    // The messages window is shared with other tests, so it is closed and emptied again.
    CloseMessagesWindow(false);
    ClearMessagesWindow();
}

// The place in a chain comes from clnn, not from the order of the rows. The head leads whatever
// the numbers say: its own is 1, yet the member with 0 still follows it.
TEST_F(DiagramSections, ChainMembersJoinInOrderOfTheirNumbers) {
    Object(10);
    SymRow head = ObjectRow(1, 10, {0, 0, 1000, 1000});
    head.ssym = SYMBOL_CHAIN_HEAD;
    head.clnd = 1;
    head.clnn = 1;
    std::vector<SymRow> rows{head};
    // Pairs of sid and chain number. The last row in the file, sid 4, has the lowest number, 0, so
    // it must end up first among the members.
    for (auto [sid, number] : {std::pair{2, 2}, {3, 3}, {4, 0}}) {
        // Sets the members apart from each other and from the head: sid 2 lies at x 4000 to 5000,
        // sid 3 at 6000 to 7000.
        SymRow m = ObjectRow(sid, 10, {sid * 2000, 0, sid * 2000 + 1000, 1000});
        m.ssym = SYMBOL_CHAIN_MEMBER;
        m.clnd = 1;
        m.clnn = number;
        rows.push_back(m);
    }
    Begin();
    Symbols(rows);
    ASSERT_EQ(Read(), 1);
    const auto children = Children();
    SymbolInstance* first = ById(children, 1);
    ASSERT_NE(first, nullptr);
    std::vector<LONG> order;
    // Starts behind the head, so the list holds the members alone. Sorted by the numbers 0, 2 and
    // 3 they are 4, 2 and 3.
    for (SymbolInstance* s = NextLiveChainMember(first); s != nullptr; s = NextLiveChainMember(s))
        order.push_back(s->symbolId);
    EXPECT_EQ(order, (std::vector<LONG>{4, 2, 3}));
    // Four symbols show object 10; the head of the chain is the one it keeps as its main symbol.
    EXPECT_EQ(static_cast<GraphicObject*>(GetLoadIdObject1(10))->mainSymbol, first);
}

// Symbol ids count within one graph, so two sub-model graphs may each hold a symbol 1. The reader
// stops in front of the first table it does not know.
TEST_F(DiagramSections, SubModelGraphsHaveTheirOwnIdsAndLeaveTheNextTable) {
    DiagramModel* subs[2];
    for (int i = 0; i < 2; ++i) {
        subs[i] = CreateDiagramModel(0, 0, 1);
        // The ids 900 and 901 are what the second column of the QELSUBG rows below refers to.
        subs[i]->id = 900 + i;
        ASSERT_EQ(AddSubModelToRoot(model, subs[i]), 1);
    }
    Begin();
    SubGraphs({{500, 900, 7}, {501, 901, 8}});
    SymRow a = Rect(1);
    a.grph = 500;
    // The same sid as row a in another graph; neither may replace the other.
    SymRow b = Rect(1, {5000, 0, 6000, 1000});
    b.grph = 501;
    SymRow orphan = Rect(2);
    // No QELSUBG row has the id 999, so this row has no graph to go to and is dropped. The counts
    // of one child below confirm it.
    orphan.grph = 999;
    Symbols({a, b, orphan}, "QELSUBS");
    Foreign("QELOTHR");
    // The last argument makes the graph symbol for a sub-model that has none yet.
    const int read = ReadSubGraphSections(window, End(), document, document->graph, 0, 0, Creator,
                                          [](GraphWindowDocument*) { return CreateGraph(0); });
    EXPECT_EQ(read, 1);
    EXPECT_EQ(NextTable(), "QELOTHR");
    for (int i = 0; i < 2; ++i) {
        SymbolInstance* graph = subs[i]->graph;
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->symbolId, 500 + i);
        EXPECT_EQ(graph->objectId, static_cast<DWORD>(7 + i));
        EXPECT_EQ(GetRootGraph(graph), document->graph);
        ASSERT_EQ(CountSymbolChildren(graph), 1);
        RewindSymbolChildren(graph);
        SymbolInstance* only = NextSymbolChild(graph);
        EXPECT_EQ(only->symbolId, 1);
        // Tells the two symbols with id 1 apart: x 0 belongs to graph 500 and x 5000 to graph 501.
        EXPECT_EQ(only->rect.x1, i == 0 ? 0 : 5000);
        // The graph is taken apart from the inside out: its children first, then its tie to the
        // root graph, then the graph itself. The model's pointer is cleared so that freeing the
        // model later does not meet a freed graph.
        DeleteGroupChildren(graph);
        RemoveRelatedGraph(document->graph, graph);
        FreeGraph(graph);
        subs[i]->graph = nullptr;
    }
    while (model->subModels.count > 0) {
        auto* sub = static_cast<DiagramModel*>(GetPointerAt(&model->subModels, 0));
        // Taken out of the array before it is freed, so the root model never lists a freed
        // sub-model. Each pass removes element 0, which brings the loop to its end.
        RemoveArrayElement(&model->subModels, 0);
        FreeDiagramModel(sub);
    }
}

// A DIB whose header promises 8 x 8 pixels of 32 bits but whose block ends after 8 bytes.
std::vector<BYTE> TruncatedDib() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 8;
    h.biHeight = 8;
    h.biPlanes = 1;
    h.biBitCount = 32;
    // 40 bytes of header and 8 of pixels make 48, where the header calls for 40 + 8 * 8 * 4 = 296.
    std::vector<BYTE> bytes(sizeof h + 8);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

// Each damaged row is followed by a good one, so a reader that stops at a bad row, or loses its
// place after it, misses an expected id.
TEST_F(DiagramSections, BadRowsAreDroppedAndTheNextRowsRead) {
    struct Case {
        const char* what;
        SymRow row;
    };
    SymRow beyond = Rect(1);
    beyond.tsym = SYMBOL_CLASS_POLYLINE;
    beyond.points = {{0, 0}, {100, 100}};
    // Five points would need 40 bytes, but the block of two points has 16.
    beyond.nbpt = 5;
    SymRow negative = beyond;
    negative.nbpt = -7;
    SymRow truncated = Rect(1);
    truncated.dib = TruncatedDib();
    // Stored as a signed LONG this is -16, so the cell holds a negative number.
    SymRow idAtLimit = Rect(static_cast<LONG>(0xFFFFFFF0u));
    SymRow idNearMax = Rect(0x7FFFFFF0);
    SymRow wide = Rect(1, {0, 0, 0x7FFFFFF0, 10});
    SymRow farPoint = beyond;
    // Lets the count follow the points again, so that the far coordinate is the one thing wrong
    // with the row.
    farPoint.nbpt.reset();
    farPoint.points = {{0, 0}, {-0x7FFFFFF0, 5}};
    const Case cases[] = {{"NBPT beyond its block", beyond},  {"NBPT negative", negative},
                          {"truncated BTMP", truncated},      {"id 0xFFFFFFF0", idAtLimit},
                          {"id near the maximum", idNearMax}, {"extreme rectangle", wide},
                          {"extreme point", farPoint}};
    std::vector<SymRow> rows;
    std::vector<LONG> expected;
    LONG good = 100;
    for (const Case& c : cases) {
        SymRow bad = c.row;
        // Rows whose id does not matter get one of their own, from 150 up, clear of the good ids
        // 100 to 106. The two cases that test the id itself keep it.
        if (bad.sid == 1)
            bad.sid = good + 50;
        rows.push_back(bad);
        rows.push_back(Rect(good));
        expected.push_back(good++);
    }
    Begin();
    Symbols(rows);
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(ChildIds(), expected);
    // New symbols take their ids from this counter. Had it followed a dropped row to 0x7FFFFFF0, a
    // few more symbols would exhaust it.
    EXPECT_LT(GetLastSymbolId(), 1000) << "no file id may run the counter to its end";
}

// The record goes straight to ReadSymbolRow without a file, since these blocks have to be
// malformed in ways the fixture's row writer does not produce.
TEST_F(DiagramSections, BlocksThatDoNotHoldTogetherDropTheirRow) {
    tq::RecordTablePtr layout(BuildSymbolRecordLayout());
    tq::TableRecordPtr row(NewTableRecord(layout.get()));
    // Fills in a valid id, class and rectangle, so that the block passed in is the one reason to
    // drop the row. The blocks belong to the record from here on.
    auto fill = [&](HGLOBAL text, HGLOBAL picture, LONG tsym) {
        ResetRecordCells(row.get());
        SetRecordCellLong(row.get(), kSymbSid, 5);
        SetRecordCellLong(row.get(), kSymbTsym, tsym);
        SetRecordCellLong(row.get(), kSymbRcx2, 1000);
        SetRecordCellLong(row.get(), kSymbRcy2, 1000);
        tq::SetRecordCellHandle(row.get(), kSymbText, text);
        tq::SetRecordCellHandle(row.get(), kSymbPict, picture);
    };
    // Three bytes with no terminating zero: read as a C string, the text would run past its block.
    HGLOBAL unterminated = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(unterminated), "abc", 3);
    GlobalUnlock(unterminated);
    fill(unterminated, nullptr, SYMBOL_CLASS_RECTANGLE);
    EXPECT_EQ(ReadSymbolRow(window, nullptr, document, document->graph, 0, 0, Creator, row.get(), nullptr),
              nullptr);
    // The reader frees the blocks of a dropped row too, and clears the cell so the next fill does
    // not overwrite a live handle.
    EXPECT_EQ(tq::GetRecordCellHandle(row.get(), kSymbText), nullptr) << "the row's blocks are freed";

    // The picture record itself is well formed and has a size, but it carries no metafile to play.
    fill(nullptr, NewPictureRecord(100, 100, nullptr), SYMBOL_CLASS_METAFILE);
    EXPECT_EQ(ReadSymbolRow(window, nullptr, document, document->graph, 0, 0, Creator, row.get(), nullptr),
              nullptr)
        << "a picture without its metafile";
    EXPECT_TRUE(Children().empty());
}

// A 2 x 2 DIB of 24 bits, every pixel red.
std::vector<BYTE> RedDib() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    const BYTE row[8] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0};  // blue, green, red; padded to 4 bytes
    // The header of 40 bytes and two rows of 8 make 56 bytes. Each row is 2 * 3 = 6 bytes of
    // pixels and 2 of padding.
    std::vector<BYTE> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int i = 0; i < 2; ++i)
        bytes.insert(bytes.end(), row, row + sizeof row);
    return bytes;
}

// Objects of this class are relationships: the host draws them as links with labels.
constexpr LONG kRelationshipClass = 41;

// The host's creator for the kinds an application makes for its objects: a table for a
// table row, a labelled link for a relationship, a plain symbol for anything else.
SymbolInstance* KindsCreator(HWND, GraphWindowDocument*, TableRecord*, int tsym, const LogRect* rect,
                             GraphicObject*, SymbolInstance* start, SymbolInstance* end, POINT* points,
                             int count) {
    if (tsym == SYMBOL_CLASS_TABLE) {
        // The columns of 3000 and 4000 together fill the 7000 units of the table's row. With its
        // left side at 11000, the separator falls at 14000, where the test looks for ink.
        SymbolInstance* table = CreateTableSymbol(nullptr, rect, 0, 0, nullptr);
        AppendTableColumn(table, "ID", 3000);
        AppendTableColumn(table, "NAME", 4000);
        return table;
    }
    if (tsym == kRelationshipClass) {
        // A link needs both end symbols and at least two points; without them no symbol is made.
        if (start == nullptr || end == nullptr || count < 2)
            return nullptr;
        SymbolInstance* link = CreateLinkSymbol(start, end, points, count);
        SetLineStartLabel(nullptr, link, "0,n", nullptr);
        SetLineEndLabel(nullptr, link, "1,1", nullptr);
        SetLineMiddleLabel(nullptr, link, "owns", nullptr);
        return link;
    }
    return CreateSymbol(kMergeableClass, rect);
}

// Every kind of symbol a diagram shows, read from one file and drawn by the host: the kinds
// the reader makes itself, arrows on a line, and the table and labelled link the
// application's creator makes for its objects. Each leaves ink where it lies.
TEST_F(DiagramSections, EveryBuiltInClassIsReadAndDrawn) {
    // Gives the view enough pixels that thin outlines and small labels still leave ink after the
    // whole diagram is zoomed to fit.
    MoveWindow(window, 0, 0, 960, 720, TRUE);
    UpdateWindow(window);
    automation::PumpMessages();
    struct Kind {
        LONG tsym;
        LogRect rect;
        POINT probe;  // a point of its outline
    };
    // Each probe lies on an edge and not in the middle, because an unfilled shape leaves no ink
    // there. The line has no height, so its probe is its midpoint.
    const Kind kinds[] = {
        {SYMBOL_CLASS_LINE, {-20000, 8000, -14000, 8000}, {-17000, 8000}},
        {SYMBOL_CLASS_RECTANGLE, {-12000, 6000, -6000, 10000}, {-12000, 8000}},
        {SYMBOL_CLASS_ELLIPSE, {-4000, 6000, 2000, 10000}, {-4000, 8000}},
        {SYMBOL_CLASS_OVAL, {4000, 6000, 10000, 10000}, {7000, 10000}},
        {SYMBOL_CLASS_TITLE_BLOCK, {12000, 4000, 20000, 10000}, {12000, 7000}},
    };
    std::vector<SymRow> rows;
    // Ids follow the order of creation below, which the list of expected children relies on: 1 to
    // 5 for the kinds above, 8 for the group, 9 for its member, 12 for the link and 20 for the
    // relationship.
    LONG sid = 1;
    for (const Kind& k : kinds) {
        SymRow r = Rect(sid++, k.rect);
        r.tsym = k.tsym;
        rows.push_back(r);
    }
    SymRow polyline = Rect(sid++);
    polyline.tsym = SYMBOL_CLASS_POLYLINE;
    polyline.points = {{-20000, -2000}, {-14000, -2000}, {-14000, -6000}};
    SymRow polygon = Rect(sid++);
    polygon.tsym = SYMBOL_CLASS_POLYGON;
    polygon.points = {{-10000, -2000}, {-4000, -2000}, {-7000, -7000}};
    // Stands before its member, whose csid refers back to it.
    SymRow group = Rect(sid++, {0, -8000, 8000, 0});
    group.tsym = SYMBOL_CLASS_GROUP;
    SymRow member = Rect(sid++, {1000, -6000, 5000, -2000});
    member.csid = group.sid;
    SymRow a = Rect(sid++, {11000, -6000, 13000, -4000});
    SymRow b = Rect(sid++, {18000, -6000, 20000, -4000});
    SymRow link = Link(sid++, a.sid, b.sid);
    // Runs from the right side of a to the left side of b at half their height, so the ink in the
    // middle is the link's own.
    link.points = {{13000, -5000}, {18000, -5000}};
    for (const SymRow& r : {polyline, polygon, group, member, a, b, link})
        rows.push_back(r);

    // The kinds built since: text, pictures, arrows, tables and labels.
    SymRow text = Rect(sid++, {-20000, -18000, -13000, -13000});
    text.tsym = SYMBOL_CLASS_TEXT;
    text.text = "Text\r\nread back";
    text.just = TEXT_FLAGS_FROM_BLOCK;
    SymRow bitmap = Rect(sid++, {-11000, -18000, -6000, -13000});
    bitmap.tsym = SYMBOL_CLASS_BITMAP;
    bitmap.dib = RedDib();
    SymRow picture = Rect(sid++, {-4000, -18000, 1000, -13000});
    picture.tsym = SYMBOL_CLASS_METAFILE;
    picture.picture = true;
    SymRow arrows = Rect(sid++);
    arrows.tsym = SYMBOL_CLASS_POLYLINE;
    arrows.points = {{3000, -15500}, {9000, -15500}};
    // The cells hold the shape plus 1, so 1 asks for shape 0, while the 0 left in carr means no
    // arrow in the middle.
    arrows.sarr = 1;
    arrows.tarr = 1;
    // Objects 1 and 2 have to be known before the read, since the table and relationship rows name
    // them.
    Object(1);
    Object(2);
    SymRow table = ObjectRow(sid++, 1, {11000, -18000, 18000, -13000});
    // Replaces the class ObjectRow set, so that KindsCreator takes its table branch.
    table.tsym = SYMBOL_CLASS_TABLE;
    SymRow from = Rect(sid++, {-20000, -26000, -16000, -22000});
    SymRow to = Rect(sid++, {4000, -26000, 8000, -22000});
    SymRow relationship = ObjectRow(sid++, 2, {-16000, -24000, 4000, -24000});
    relationship.tsym = kRelationshipClass;
    relationship.sid1 = from.sid;
    relationship.sid2 = to.sid;
    relationship.points = {{-16000, -24000}, {4000, -24000}};
    for (const SymRow& r : {text, bitmap, picture, arrows, table, from, to, relationship})
        rows.push_back(r);

    Begin();
    Symbols(rows);
    ASSERT_EQ(ReadDiagramSections(window, End(), document, document->graph, 0, 0, KindsCreator), 1);
    // Links 12 and 20 stand ahead of the group, 8, although their rows come later. Id 9 is missing
    // because it is a child of the group and not of the graph.
    EXPECT_EQ(ChildIds(),
              (std::vector<LONG>{1, 2, 3, 4, 5, 6, 7, 12, 20, 8, 10, 11, 13, 14, 15, 16, 17, 18, 19}))
        << "links go below the symbols of objects, the group's child inside it";
    // The rows span -20000 to 20000 across and -26000 to 10000 in height; 1000 units are added on
    // each side so that no outline falls on the border of the view.
    const LogRect all{-21000, -27000, 21000, 11000};
    ZoomViewToRect(view, &all, 0, 0);
    InvalidateRect(viewWindow, nullptr, TRUE);
    // Paints at once. The pixels are read back from the window below, so the drawing must be
    // finished by then.
    UpdateWindow(viewWindow);
    EXPECT_TRUE(SavePng(PngPath("diagram_every_kind.png")));
    HDC dc = GetDC(viewWindow);
    auto pixel = [&](POINT p) {
        const POINT d = Device(p.x, p.y);
        return GetPixel(dc, d.x, d.y) & 0xFFFFFF;
    };
    // Ink in the device pixels of a logical rectangle, leaving out the rows within `skip`
    // pixels of a logical y (a line passing through).
    auto inkedIn = [&](const LogRect& r, std::optional<LONG> skipY = std::nullopt) {
        POINT p1 = Device(r.x1, r.y1);
        POINT p2 = Device(r.x2, r.y2);
        // Without a line to leave out, -1000 lies far above the device rows looked at. With one,
        // its device row and two on either side are passed over.
        const int skip = skipY ? Device(0, *skipY).y : -1000;
        // Logical and device y may run in opposite directions, so the corners are put in order
        // before the scan.
        for (int y = std::min(p1.y, p2.y); y <= std::max(p1.y, p2.y); ++y) {
            if (std::abs(y - skip) <= 2)
                continue;
            for (int x = std::min(p1.x, p2.x); x <= std::max(p1.x, p2.x); ++x) {
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != view->viewPort.backColor)
                    return true;
            }
        }
        return false;
    };
    // Looks at a square of 400 units around the point, so that rounding to device pixels cannot
    // make the probe miss a thin line.
    auto inked = [&](POINT p) { return inkedIn({p.x - 200, p.y - 200, p.x + 200, p.y + 200}); };
    for (const Kind& k : kinds)
        EXPECT_TRUE(inked(k.probe)) << "class " << k.tsym;
    // In turn the first stretch of the polyline, an edge of the polygon, the left side of the
    // group's member and the middle of the link.
    for (POINT p : {POINT{-17000, -2000}, POINT{-7000, -2000}, POINT{1000, -4000}, POINT{15500, -5000}})
        EXPECT_TRUE(inked(p)) << p.x << "," << p.y;
    // Guards the other checks: if the background were taken for ink, every probe would pass.
    EXPECT_FALSE(inked({-17000, 3000})) << "empty paper stays empty";

    const auto children = Children();
    EXPECT_TRUE(inkedIn(text.rect)) << "text";
    // The middle of the bitmap's rectangle, -11000 to -6000 by -18000 to -13000. In a COLORREF red
    // is the low byte.
    EXPECT_EQ(pixel({-8500, -15500}), 0x0000FFu) << "the bitmap's red";
    EXPECT_EQ(pixel({-1500, -15500}), 0x000000u) << "the picture's black";
    SymbolInstance* line = ById(children, arrows.sid);
    ASSERT_NE(line, nullptr);
    for (SymbolInstance* arrow : {AsPointListSymbol(line)->startArrow, AsPointListSymbol(line)->endArrow}) {
        ASSERT_NE(arrow, nullptr);
        LogRect bounds;
        GetSymbolBounds(arrow, &bounds);
        // The line runs through the arrow's bounds at y -15500 and would count as ink by itself,
        // so its rows are left out.
        EXPECT_TRUE(inkedIn(bounds, -15500)) << "an arrow head beside its line";
    }
    EXPECT_TRUE(inked({11000, -15500})) << "the table's left side";
    EXPECT_TRUE(inked({14000, -15500})) << "the separator of its columns";
    SymbolInstance* labelled = ById(children, relationship.sid);
    ASSERT_NE(labelled, nullptr);
    const PointListSymbol* path = AsPointListSymbol(labelled);
    for (SymbolInstance* label : {path->startLabel, path->endLabel, path->middleLabel}) {
        ASSERT_NE(label, nullptr);
        // Ink beside the line at y -24000 must come from the label's text.
        EXPECT_TRUE(inkedIn(label->rect, -24000)) << GetTextSymbolText(label);
    }
    ReleaseDC(viewWindow, dc);
}

}  // namespace
}  // namespace tq::test
