/*
 * Checks single symbols and their class records: registration with saved settings, ids, creation
 * and deletion, hit tests, rotation, pens and brushes, copies, labels, shadows and undo. A class
 * has to be registered before symbols of it can be created, and the tests count on the built-in
 * classes being there when they start. Symbols are made directly, without a graph, and mostly
 * without a view; the hit tests on a view add a window to the fixture. The last test passes
 * missing, freed and zero-sized input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "diagram/groups.h"
#include "diagram/link_routing.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/shape_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_defaults.h"
#include "foundation/ini_profile.h"
#include "platform/user/automation.h"
#include "platform/windows.h"
#include "tests/diagram/symbol_fixture.h"

namespace {

using Symbols = tq::test::SymbolFixture;

// A class record as a host would register it.
SymbolClassRecord ClassRecord(DWORD id, const char* name) {
    SymbolClassRecord r;
    InitSymbolClassDefaults(&r);
    r.classId = id;
    // Copies at most one byte less than the field holds, so the last byte stays as
    // InitSymbolClassDefaults left it.
    std::strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

SymbolInstance* MakeText(const LogRect& rect) {
    SymbolInstance* s = CreateSymbol(SYMBOL_CLASS_TEXT, &rect);
    if (s != nullptr)
        s->kind |= SYMBOL_KIND_TEXT;
    return s;
}

TEST_F(Symbols, ClassSettingsOverrideWhatWasRegistered) {
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        LONG width;
        DWORD pen;
    };
    // A setting's key is the class name followed by Pen or Width. The unset colour is 0x0000FF,
    // and a pen of three decimal numbers is red, green, blue, so 255 0 0 gives 0xFF0000. A width
    // that is 0 or no number falls back to the registered 2000.
    const Case cases[] = {
        {"three numbers", "TestLinePen", "255 0 0", 2000, 0xFF0000},
        {"hexadecimal", "TestLinePen", "0x00ff00", 2000, 0x00FF00},
        {"empty keeps the default", "TestLinePen", "", 2000, 0x0000FF},
        {"width 0 keeps the registered width", "TestLineWidth", "0", 2000, 0x0000FF},
        {"not a number keeps it too", "TestLineWidth", "wide", 2000, 0x0000FF},
        {"a width", "TestLineWidth", "3600", 3600, 0x0000FF},
    };
    for (const Case& c : cases) {
        // The first registration of an id wins, so class 40 can only pick up new settings after
        // the table has been emptied.
        FreeSymbolClassTable();
        // A null value removes the key. Both are cleared, since the case before may have set
        // either of them.
        WriteAppIniString("TestLinePen", nullptr);
        WriteAppIniString("TestLineWidth", nullptr);
        WriteAppIniString(c.key, c.value);
        SymbolClassRecord r = ClassRecord(40, "TestLine");
        r.defaultWidth = 2000;
        ASSERT_EQ(RegisterSymbolClass(&r), 1) << c.what;
        const SymbolClassRecord* entry = FindSymbolClassRecord(40);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->defaultWidth, c.width) << c.what;
        // The registered width is kept beside the one in use, so a setting of 3600 changes
        // defaultWidth and leaves this at 2000.
        EXPECT_EQ(entry->builtInWidth, 2000) << c.what;
        EXPECT_EQ(entry->penColor, c.pen) << c.what;
    }
    // The table still holds class 40 from the last case. Registering the id again reports success
    // but does not replace the record.
    SymbolClassRecord again = ClassRecord(40, "Other");
    EXPECT_EQ(RegisterSymbolClass(&again), 1) << "an id registered twice keeps the first";
    EXPECT_STREQ(FindSymbolClassRecord(40)->name, "TestLine");
    SymbolClassRecord derived = ClassRecord(41, "Derived");
    // There is no class 999 to copy from, so the record must keep the default functions it was
    // initialised with.
    EXPECT_EQ(CopyBaseClassSlots(&derived, 999), 0);
    EXPECT_EQ(derived.ops.DrawShape, SymbolDefaultDrawShape);
}

TEST_F(Symbols, TheThirtyThirdClassIsRefusedWithABox) {
    ASSERT_EQ(GetSymbolClassCount(), 14);
    // Fills the table up from the 14 built-in classes, with ids counting from 100.
    for (DWORD id = 100; GetSymbolClassCount() < SYMBOL_CLASS_TABLE_SIZE; ++id) {
        SymbolClassRecord r = ClassRecord(id, "");
        ASSERT_EQ(RegisterSymbolClass(&r), 1);
    }
    // Has to be queued before the call, because the box opens inside RegisterSymbolClass and waits
    // for its answer.
    tq::automation::AnswerMessageBox("Can't register symbol", IDOK);
    SymbolClassRecord r = ClassRecord(200, "");
    EXPECT_EQ(RegisterSymbolClass(&r), 0);
    EXPECT_TRUE(tq::automation::PendingAnswers().empty()) << "the box was shown and answered";
    EXPECT_EQ(GetSymbolClassCount(), SYMBOL_CLASS_TABLE_SIZE);
    EXPECT_EQ(FindSymbolClassRecord(200), nullptr);
}

TEST_F(Symbols, ClassSettingsAreSavedUnderTheClassNameByteForByte) {
    SymbolClassRecord* group = FindSymbolClassRecord(SYMBOL_CLASS_GROUP);
    ASSERT_NE(group, nullptr);
    // The name ends in the single byte E9. It must reach the file unconverted; as UTF-8 it would
    // become two bytes and the searches below would fail.
    EXPECT_STREQ(group->name, "Symbole group\xE9");
    group->defaultWidth = 4321;
    // Saved as three decimal numbers: 0x10, 0x20 and 0x30 are 16, 32 and 48.
    group->penColor = 0x102030;
    ASSERT_EQ(SaveSymbolClassSettings(group), 1);

    char file[64] = {};
    // The name of the settings file comes from string resource 20013, and the file is looked for
    // in the TQ_HOME directory.
    LoadString(nullptr, 20013, file, sizeof file);
    // Binary mode hands over the bytes exactly as they are stored.
    std::ifstream in(std::string(getenv("TQ_HOME")) + "/" + file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(bytes.find("Symbole group\xE9Width=4321"), std::string::npos);
    EXPECT_NE(bytes.find("Symbole group\xE9Pen=16 32 48"), std::string::npos);
    EXPECT_EQ(bytes.find("Symbole group\xE9Height"), std::string::npos) << "a height of 0 is not written";

    // Empties the table and registers the classes again, so the values below can only come from
    // the file. The class is looked up anew, as the earlier pointer belonged to the old table.
    FreeSymbolClassTable();
    ASSERT_EQ(StartSymbolClasses(), 1);
    EXPECT_EQ(GetSymbolClassCount(), 14) << "a new start registers the built-in classes again";
    EXPECT_EQ(FindSymbolClassRecord(SYMBOL_CLASS_GROUP)->defaultWidth, 4321);
    EXPECT_EQ(FindSymbolClassRecord(SYMBOL_CLASS_GROUP)->penColor, 0x102030u);
    // Removes the settings again, so that later tests start with the defaults.
    WriteAppIniString("Symbole group\xE9Width", nullptr);
    WriteAppIniString("Symbole group\xE9Pen", nullptr);
    // The literal is split because a hex escape takes in all hex digits that follow it. Written
    // together, B, a and c would become part of the number after E9. The other suffixes start with
    // letters that are not hex digits.
    WriteAppIniString(
        "Symbole group\xE9"
        "Back",
        nullptr);
    WriteAppIniString("Symbole group\xE9Text", nullptr);
}

TEST_F(Symbols, SymbolIdsCountUpAndNeverWrap) {
    const LogRect r{0, 0, 100, 100};
    SymbolInstance* a = CreateRectangleSymbol(&r);
    SymbolInstance* b = CreateRectangleSymbol(&r);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->symbolId, a->symbolId + 1);
    // A higher id pulls the counter up with it, so the next new symbol gets 501.
    ASSERT_EQ(AssignSymbolId(a, 500), 1);
    EXPECT_EQ(CreateRectangleSymbol(&r)->symbolId, 501);
    AssignSymbolId(b, 3);
    EXPECT_EQ(GetLastSymbolId(), 501) << "a lower id leaves the counter";
    // A negative id is refused and the symbol keeps its 3.
    EXPECT_EQ(AssignSymbolId(b, -5), 0);
    EXPECT_EQ(b->symbolId, 3);
    // Puts the counter at the largest int. The next id would overflow, so creation has to fail
    // instead of starting over.
    ASSERT_EQ(AssignSymbolId(b, INT_MAX), 1);
    EXPECT_EQ(CreateRectangleSymbol(&r), nullptr) << "no id is left";
    EXPECT_EQ(CreateSymbol(777, &r), nullptr) << "unregistered class";
}

TEST_F(Symbols, AReusedPoolSlotStartsEmpty) {
    const LogRect r{0, 0, 1000, 1000};
    SymbolInstance* first = CreateOvalSymbol(&r, 300, 200);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(CreateOvalSymbol(&r, 1, 1), nullptr);  // keeps the pool's block alive
    // Leaves flags behind, in addition to the corner sizes 300 and 200, which a reused slot must
    // not show.
    first->display = SYMBOL_SELECTED | SYMBOL_SHADOWED;
    ASSERT_EQ(DeleteSymbol(first), 1);
    // The pointer is checked against the live symbols first, so a second deletion answers 0 and
    // does not free the slot again.
    EXPECT_EQ(DeleteSymbol(first), 0) << "a deleted symbol is not deleted twice";
    SymbolInstance* second = CreateSymbol(SYMBOL_CLASS_OVAL, &r);
    // The checks below mean something only if the slot really is the old one. A fresh slot could
    // be empty anyway.
    ASSERT_EQ(second, first) << "the same slot";
    EXPECT_EQ(second->display, 0u);
    EXPECT_EQ(AsOvalSymbol(second)->cornerWidth, 0);
    EXPECT_EQ(AsOvalSymbol(second)->text.text, nullptr);
    EXPECT_EQ(DeleteSymbol(nullptr), 0);
    // An address that never came from the pool is turned down in the same way.
    int notASymbol = 0;
    EXPECT_EQ(DeleteSymbol(reinterpret_cast<SymbolInstance*>(&notASymbol)), 0);
}

class SymbolsOnAView : public Symbols {
protected:
    void SetUp() override {
        Symbols::SetUp();
        window = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 720, 480, nullptr, nullptr, nullptr, nullptr);
        view = CreateViewPort(window, nullptr);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        // The view was created on the window, so it goes first.
        DeleteViewPort(view);
        DestroyWindow(window);
        Symbols::TearDown();
    }
    HWND window = nullptr;
    ViewPort* view = nullptr;
};

TEST_F(SymbolsOnAView, DefaultHitTestsFindBodiesHandlesAndShadows) {
    const LogRect square{0, 0, 1000, 1000};
    SymbolInstance* s = CreateRectangleSymbol(&square);
    struct Case {
        const char* what;
        POINT at;
        int handles;
        int hit;
        SHORT handle, part;
    };
    // Without handles, a point has to be some way inside the border to hit the body: 50 units are
    // too few and 100 are enough. With handles, (900, 900) is still within reach of the corner at
    // (1000, 1000), and handle 2 wins over the body there. The part is 0 for a body hit and -1
    // otherwise.
    const Case cases[] = {
        {"50 inside the border is no body hit", {50, 500}, 0, 0, -1, -1},
        {"100 inside is", {100, 500}, 0, 1, -1, 0},
        {"on a corner handle", {1000, 1000}, 1, 1, 2, -1},
        {"a corner handle over the body", {900, 900}, 1, 1, 2, -1},
        {"outside", {5000, 5000}, 1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting at 9, a value in none of the cases, shows that both outputs are written even on
        // a miss.
        SHORT handle = 9, part = 9;
        EXPECT_EQ(HitTestSymbol(view, s, &c.at, &handle, &part, c.handles), c.hit) << c.what;
        EXPECT_EQ(handle, c.handle) << c.what;
        EXPECT_EQ(part, c.part) << c.what;
    }
    // Moving both sides in by 100 would leave nothing of a symbol 100 wide. Its middle, just 50
    // from either side, must be hit all the same.
    const LogRect narrow{0, 0, 100, 1000};
    SymbolInstance* thin = CreateRectangleSymbol(&narrow);
    const POINT middle{50, 500};
    SHORT handle, part;
    EXPECT_EQ(HitTestSymbol(view, thin, &middle, &handle, &part, 0), 1) << "a symbol 100 wide keeps a band";

    AddSymbolShadow(nullptr, s, 0);
    LogRect bounds;
    GetSymbolBounds(s, &bounds);
    // The shadow adds 300 to the right and 300 below, and below means a smaller y.
    EXPECT_EQ(bounds.x2, 1300);
    EXPECT_EQ(bounds.y1, -300);
    // Outside the square itself, which ends at x = 1000 and y = 0, but inside its shadow.
    const POINT inShadow{1200, -200};
    EXPECT_EQ(HitTestSymbol(view, s, &inShadow, &handle, &part, 0), 1);
    LockSymbol(nullptr, s);
    EXPECT_EQ(HitTestSymbol(view, s, &middle, &handle, &part, 0), 0) << "a locked symbol is never hit";
}

TEST_F(Symbols, RotationTurnsLinesButOnlyMovesTexts) {
    // The centre (1000, 500) turned by 90 degrees about the origin lands on (-500, 1000). The text
    // moves there without being turned.
    SymbolInstance* text = MakeText({0, 0, 2000, 1000});
    const POINT origin{0, 0}, end{1000, 0};
    SymbolInstance* line = CreateLineSymbol(&origin, &end);
    RotateSymbol(nullptr, text, &origin, 90.0f, 0);
    RotateSymbol(nullptr, line, &origin, 90.0f, 0);
    // Width and height count both edges, so 0 to 2000 measures 2001.
    EXPECT_EQ(GetLogRectWidth(&text->rect), 2001) << "the text keeps its size";
    EXPECT_EQ(GetLogRectHeight(&text->rect), 1001);
    POINT centre;
    GetLogRectCentre(&centre, &text->rect);
    EXPECT_EQ(centre.x, -500);
    EXPECT_EQ(centre.y, 1000);
    EXPECT_EQ(line->rect.x2, 0) << "the line turns";
    // The end (1000, 0) goes to (0, 1000), which is a counterclockwise turn with y pointing up.
    EXPECT_EQ(line->rect.y2, 1000);
    EXPECT_TRUE(line->state & SYMBOL_STATE_MODIFIED);
}

TEST_F(Symbols, PenAndBrushChangesOnlyWhenTheyChangeSomething) {
    const LogRect r{0, 0, 100, 100};
    SymbolInstance* s = CreateRectangleSymbol(&r);
    s->state = 0;
    HPEN dashed = AcquirePen(2, 0x112233, 3);
    // Without a change flag the value is a pen handle; with PEN_CHANGE_COLOR, as below, the same
    // parameter carries a colour.
    ASSERT_EQ(SetSymbolPen(nullptr, s, reinterpret_cast<ULONG_PTR>(dashed), 0, 0), 1);
    // Cleared again after the real change, so that the modified mark can be pinned on the calls
    // that follow.
    s->state = 0;
    EXPECT_EQ(SetSymbolPen(nullptr, s, 0x112233, PEN_CHANGE_COLOR, 0), 0) << "the same colour";
    EXPECT_EQ(s->state, 0u);
    ASSERT_EQ(SetSymbolPen(nullptr, s, 0x445566, PEN_CHANGE_COLOR, 0), 1);
    PenRecord pen{};
    // A colour change gives the symbol another pen. Its style 2 and width 3 must come over from
    // the dashed one.
    ASSERT_EQ(DescribePen(s->pen, &pen), 1);
    EXPECT_EQ(pen.color, 0x445566u);
    EXPECT_EQ(pen.style, 2u) << "style kept";
    EXPECT_EQ(pen.width, 3) << "width kept";
    EXPECT_TRUE(s->state & SYMBOL_STATE_MODIFIED);

    s->state = 0;
    // Giving the symbol the brush it already has counts as no change: the answer is 0 and the
    // state stays clear.
    EXPECT_EQ(SetSymbolBrush(nullptr, s, s->brush, 0), 0);
    EXPECT_EQ(s->state, 0u) << "the same brush marks nothing";
    HBRUSH yellow = AcquireBrush(1, 0xFFFF00, 0);
    EXPECT_EQ(SetSymbolBrush(nullptr, s, yellow, 0), 1);
    EXPECT_EQ(GetBrushColor(s->brush), 0xFFFF00u);
    ReleaseBrush(yellow);
    ReleasePen(dashed);
}

TEST_F(Symbols, CopiesKeepSelectionButNotSecondaryAndOwnTheirData) {
    const LogRect r{0, 0, 1000, 600};
    SymbolInstance* rect = CreateRectangleSymbol(&r);
    ASSERT_EQ(SetTextSymbolText(rect, "Client"), 1);
    // Set directly to mix the one flag that a copy keeps with two that it must drop.
    rect->display = SYMBOL_SELECTED | SYMBOL_SECONDARY | SYMBOL_CHAIN_HEAD;
    SymbolInstance* copy = CopySymbol(nullptr, rect, nullptr, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->display, static_cast<DWORD>(SYMBOL_SELECTED)) << "selected, not secondary, no chain bits";
    EXPECT_EQ(copy->classId, static_cast<DWORD>(SYMBOL_CLASS_RECTANGLE));
    const TextBlock* text = GetSymbolTextBlock(copy);
    ASSERT_NE(text->text, nullptr);
    EXPECT_NE(text->text, GetSymbolTextBlock(rect)->text) << "its own storage";
    EXPECT_EQ(text->textFlags, static_cast<DWORD>(TEXT_FLAGS_CENTERED));
    // The original goes first on purpose: text shared between the two would be lost with it, and
    // the comparison after it would fail.
    ASSERT_EQ(DeleteSymbol(rect), 1);
    EXPECT_STREQ(text->text, "Client");
    EXPECT_EQ(DeleteSymbol(copy), 1);

    SymbolInstance* oval = CreateOvalSymbol(&r, 400, 250);
    OvalSymbol* ovalCopy = AsOvalSymbol(CopySymbol(nullptr, oval, nullptr, nullptr, 0));
    ASSERT_NE(ovalCopy, nullptr);
    // The corner sizes belong to the oval alone, so a copy of just the common part of a symbol
    // would miss them.
    EXPECT_EQ(ovalCopy->cornerWidth, 400);
    EXPECT_EQ(ovalCopy->cornerHeight, 250);

    SymbolInstance* polyline = CreateSymbol(SYMBOL_CLASS_POLYLINE, nullptr);
    polyline->kind = SYMBOL_KIND_POINT_LIST;
    // The copy function for plain shapes refuses a symbol that keeps a point list.
    EXPECT_EQ(ShapeCopyConstruct(nullptr, polyline, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(IsSymbolCopyable(oval), 1);
    EXPECT_EQ(IsSymbolCopyable(CreateSymbol(SYMBOL_CLASS_ARROW, nullptr)), 0);
}

TEST_F(Symbols, LabelsNameTheClassTheIdAndALinksEnds) {
    SymbolInstance* a = MakeText({0, 0, 100, 100});
    SymbolInstance* b = MakeText({500, 0, 600, 100});
    // Fixed ids make the label texts predictable.
    AssignSymbolId(a, 3);
    AssignSymbolId(b, 7);
    const POINT path[] = {{100, 50}, {500, 50}};
    SymbolInstance* link = CreateLinkOfClass(SYMBOL_CLASS_LINK, a, b, path, 2);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(AsPointListSymbol(link)->points.count, 2);
    AssignSymbolId(link, 40);
    std::string label;
    ASSERT_EQ(GetSymbolLabel(link, &label), 1);
    EXPECT_EQ(label, "Symbole lien #40 between Texte #3 and Texte #7");
    // Switches the joining words to French. The class names are the same in both editions.
    tq::SetEnglishEdition(0);
    GetSymbolLabel(link, &label);
    EXPECT_EQ(label, "Symbole lien #40 entre Texte #3 et Texte #7");
    GetSymbolLabel(a, &label);
    EXPECT_EQ(label, "Texte #3");
    EXPECT_EQ(GetSymbolLabel(nullptr, &label), 0);
    // On failure the string is emptied, so the label from the call before doesn't linger.
    EXPECT_EQ(label, "");
    // The link itself lives on without its ends and can still be named and deleted.
    ASSERT_EQ(DetachLinkEnds(link), 1);
    GetSymbolLabel(link, &label);
    EXPECT_EQ(label, "Symbole lien #40") << "ends that are gone are left out";
    EXPECT_EQ(DeleteSymbol(link), 1);
}

}  // namespace

namespace {

TEST_F(Symbols, AGroupIsShadowedWhenAllItsChildrenAre) {
    SymbolInstance* groupSymbol = CreateSymbol(SYMBOL_CLASS_GROUP, nullptr);
    ASSERT_NE(groupSymbol, nullptr);
    // The symbol is created without a child list, so the kind bit and the list are both set up by
    // hand here.
    groupSymbol->kind |= SYMBOL_KIND_CHILDREN;
    GroupSymbol* group = AsGroupSymbol(groupSymbol);
    ASSERT_EQ(InitPointerList(&group->children, 2, 2), 1);
    // The rule is that no child lacks a shadow, which holds for an empty group.
    EXPECT_EQ(IsSymbolShadowed(groupSymbol), 1) << "no children";
    const LogRect r{0, 0, 100, 100};
    SymbolInstance* children[] = {CreateRectangleSymbol(&r), CreateEllipseSymbol(&r)};
    for (SymbolInstance* child : children) {
        AppendPointer(&group->children, child);
        // Both directions are needed: the list leads from the group to the child, and the parent
        // pointer leads a deleted child back to the list it has to leave.
        child->parent = groupSymbol;
    }
    EXPECT_EQ(IsSymbolShadowed(groupSymbol), 0);
    // Setting the shadow on the group passes it on to the children.
    AddSymbolShadow(nullptr, groupSymbol, 0);
    for (SymbolInstance* child : children)
        EXPECT_TRUE(child->display & SYMBOL_SHADOWED);
    EXPECT_EQ(IsSymbolShadowed(groupSymbol), 1);
    EXPECT_TRUE(groupSymbol->state & SYMBOL_STATE_MODIFIED);
    // One child without a shadow is enough to turn the group's answer to 0.
    RemoveSymbolShadow(nullptr, children[0], 0);
    EXPECT_EQ(IsSymbolShadowed(groupSymbol), 0);
    ASSERT_EQ(DeleteSymbol(children[0]), 1);
    EXPECT_EQ(group->children.count, 1) << "a deleted child leaves its parent's list";
    ClearArray(&group->children);
}

TEST_F(Symbols, DeletionForUndoHidesAndRestoringShowsAgain) {
    const LogRect r{0, 0, 100, 100};
    SymbolInstance* s = CreateRectangleSymbol(&r);
    // Selected first, to show that a deletion which can be undone also takes the selection away.
    SelectSymbol(nullptr, s);
    // The last argument 1 keeps the symbol in memory, hidden and marked as deleted, so it can
    // still be read and restored below.
    ASSERT_EQ(DeleteSymbolWithUndo(nullptr, s, 1), 1);
    EXPECT_TRUE(s->display & SYMBOL_HIDDEN);
    EXPECT_FALSE(s->display & SYMBOL_SELECTED);
    EXPECT_EQ(s->state & (SYMBOL_STATE_DELETED | SYMBOL_STATE_UNDOABLE),
              static_cast<DWORD>(SYMBOL_STATE_DELETED | SYMBOL_STATE_UNDOABLE));
    EXPECT_EQ(DeleteSymbolWithUndo(nullptr, s, 1), 0) << "already deleted";
    ASSERT_EQ(RestoreDeletedSymbol(s, 0), 1);
    EXPECT_FALSE(s->display & SYMBOL_HIDDEN);
    EXPECT_EQ(s->state & (SYMBOL_STATE_DELETED | SYMBOL_STATE_UNDOABLE), 0u);
}

TEST_F(Symbols, ALinkLabelFollowsItsEndsOneLevelOnly) {
    const LogRect r{0, 0, 100, 100};
    SymbolInstance* a = MakeText(r);
    SymbolInstance* b = MakeText(r);
    AssignSymbolId(a, 3);
    AssignSymbolId(b, 7);
    const POINT path[] = {{0, 0}, {10, 10}};
    SymbolInstance* first = CreateLinkOfClass(SYMBOL_CLASS_LINK, a, b, path, 2);
    AssignSymbolId(first, 40);
    // A link that starts on another link. Its label names that link by class and id and leaves out
    // the link's own ends, which keeps the text from nesting deeper.
    SymbolInstance* second = CreateLinkOfClass(SYMBOL_CLASS_LINK, first, b, path, 2);
    AssignSymbolId(second, 41);
    std::string label;
    GetSymbolLabel(second, &label);
    EXPECT_EQ(label, "Symbole lien #41 between Symbole lien #40 and Texte #7");
    // A link needs both ends, so a missing target gives no link.
    EXPECT_EQ(CreateLinkOfClass(SYMBOL_CLASS_LINK, a, nullptr, path, 2), nullptr);
}

// Missing, freed and degenerate input answers 0 or none and changes nothing.
TEST_F(Symbols, MissingFreedAndDegenerateInputAnswerNothing) {
    const LogRect flat{500, 500, 500, 500};
    SymbolInstance* s = CreateRectangleSymbol(&flat);
    // Taken while the symbol is still alive, since it can't be read after the deletion.
    const DWORD handle = s->handle;
    ASSERT_EQ(DeleteSymbol(s), 1);
    EXPECT_EQ(SymbolFromHandle(handle), nullptr);
    EXPECT_EQ(DeleteSymbolByHandle(handle), 0);

    SHORT h = 0, part = 0;
    const POINT p{500, 500};
    // Filled with known numbers, so that a write by GetSymbolBounds would show in the check of x1
    // further down.
    LogRect out{1, 2, 3, 4};
    EXPECT_EQ(HitTestSymbol(nullptr, nullptr, &p, &h, &part, 1), 0);
    EXPECT_EQ(SymbolMeetsArea(nullptr, nullptr, &flat), 0);
    POINT nowhere{};
    EXPECT_EQ(IntersectSymbolOutline(nullptr, &p, &nowhere), 0);
    EXPECT_EQ(SetSymbolPen(nullptr, nullptr, 0, PEN_CHANGE_COLOR, 0), 0);
    EXPECT_EQ(GetSymbolFont(nullptr), nullptr);
    EXPECT_EQ(CopySymbol(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CopySymbolAttributes(nullptr, nullptr), 0);
    EXPECT_EQ(GetSymbolClassOfSymbol(nullptr), nullptr);
    // None is -1, because 0 is a valid place in the table.
    EXPECT_EQ(FindSymbolClassIndex(12345), -1);
    EXPECT_EQ(SaveSymbolClassSettings(nullptr), 0);
    GetSymbolBounds(nullptr, &out);
    // These calls return nothing. They pass if they come back without touching the null symbol.
    MoveSymbolBy(nullptr, nullptr, 1, 1, 1);
    TransformSymbol(nullptr, nullptr, nullptr, 1);
    DrawSymbolZoomed(nullptr, nullptr);
    EXPECT_EQ(out.x1, 1);

    // Both half axes are 0. The hit test and the crossing below must cope with that and still give
    // an answer.
    SymbolInstance* dot = CreateEllipseSymbol(&flat);
    EXPECT_EQ(HitTestSymbol(nullptr, dot, &p, &h, &part, 0), 1)
        << "a point-sized ellipse is hit on its point";
    const POINT segment[] = {{500, 500}, {2000, 2000}};
    POINT crossing{};
    EXPECT_EQ(IntersectSymbolOutline(dot, segment, &crossing), 1);
    PointArray empty{};
    InitPointArray(&empty, 0, 2);
    EXPECT_EQ(RouteLinkPath(&empty, 1, 1, 0, 0, &flat, &flat), 0);
    EXPECT_EQ(SimplifyOrthogonalPath(&empty), 0);
    // Answers nothing itself, so the count below tells whether points were added to the empty
    // path.
    RouteSelfLink(&empty, 1, 0, &flat, &p);
    EXPECT_EQ(empty.count, 0);
}

}  // namespace
