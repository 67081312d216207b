// New class settings brought to the open graphs: the class defaults to every graph of the
// window's family, new colours to every symbol of the class or to the selected ones only.

#include <gtest/gtest.h>

#include <vector>

#include "diagram/class_display_settings.h"
#include "diagram/class_settings.h"
#include "diagram/groups.h"
#include "foundation/brush_pen_tables.h"
#include "resources/diagram_dialogs_ids.h"
#include "tests/diagram/graph_editor_commands_fixture.h"

namespace {

namespace automation = tq::automation;

// A function-local static is built on first use, and it gives the plain callback below and the
// tests one shared list. It outlives a single test, so SetUp clears it.
std::vector<SymbolInstance*>& Applied() {
    static std::vector<SymbolInstance*> applied;
    return applied;
}

// Stands in for the class's ApplyClassSettings operation. It notes the symbol and returns 1
// without changing anything, so the list shows which symbols were reached and in what order.
int RecordApplied(ViewPort*, SymbolInstance* symbol) {
    Applied().push_back(symbol);
    return 1;
}

constexpr DWORD kShapeClass = 41;

// Registers a test class whose settings callback is RecordApplied, and holds the array of changed
// settings that the tests hand to the code under test.
class ClassDisplaySettings : public tq::test::GraphEditorCommandsHost {
protected:
    // The class has to be registered before Shape() can create a symbol of it. The defaults are
    // filled in first, because the lines after them override single fields.
    void SetUp() override {
        GraphEditorCommandsHost::SetUp();
        Applied().clear();
        SymbolClassRecord r;
        InitSymbolClassDefaults(&r);
        r.classId = kShapeClass;
        std::strncpy(r.name, "Shape", sizeof r.name - 1);
        r.instanceSize = sizeof(SymbolInstance);
        r.ops.ApplyClassSettings = RecordApplied;
        ASSERT_EQ(RegisterSymbolClass(&r), 1);
        entries = CreateArray(sizeof(ClassSettingsEntry), 2, 2);
    }
    // The related graph is unlinked from document->graph before it is freed, so the family keeps
    // no pointer to it. The base teardown comes last because document is still used here.
    void TearDown() override {
        DestroyArray(entries);
        if (related != nullptr) {
            RemoveRelatedGraph(document->graph, related);
            tq::FreeGraphWithSymbols(related);
        }
        GraphEditorCommandsHost::TearDown();
    }
    // Takes the target graph as a parameter, so the same helper fills the document's own graph and
    // a related one.
    SymbolInstance* Shape(SymbolInstance* into, LONG x) {
        const LogRect r{x, 0, x + 1000, 1000};
        SymbolInstance* s = CreateSymbol(kShapeClass, &r);
        AddGroupChild(into, s);
        return s;
    }
    // The colour is stored even when penChanged is 0; the flag alone tells whether it counts.
    // Width and modified are set in each entry, so an entry without a colour is still a change to
    // the class.
    void AddEntry(DWORD classId, bool penChanged, DWORD pen) {
        ClassSettingsEntry e{};
        e.classId = classId;
        e.width = 3000;
        e.modified = 1;
        e.penChanged = penChanged ? 1 : 0;
        e.penColour = pen;
        AppendArrayElement(entries, &e);
    }

    DynArray* entries = nullptr;
    SymbolInstance* related = nullptr;
};

TEST_F(ClassDisplaySettings, ASizeChangeReachesEveryGraphOfTheFamilyWithoutAQuestion) {
    SymbolInstance* here = Shape(document->graph, 0);
    related = CreateGraph(0);
    ASSERT_EQ(AddRelatedGraph(document->graph, related), 1);
    SymbolInstance* there = Shape(related, 0);
    const DWORD pen = GetPenColor(here->pen);
    AddEntry(kShapeClass, false, 0);

    EXPECT_EQ(ApplyClassDisplaySettings(document, entries), 1);
    // The order matters in this comparison: the document's own graph is served before the related
    // one.
    EXPECT_EQ(Applied(), (std::vector<SymbolInstance*>{here, there}));
    EXPECT_EQ(GetPenColor(here->pen), pen);
    EXPECT_TRUE(automation::Prompts().empty()) << "no question without a colour change";

    // The copy differs from the document only in its missing owner, so the 0 comes from that and
    // not from the entries, which have just succeeded.
    GraphWindowDocument alone = *document;
    alone.owningDocument = nullptr;
    EXPECT_EQ(ApplyClassDisplaySettings(&alone, entries), 0);
}

TEST_F(ClassDisplaySettings, ACancelledColourQuestionKeepsTheClassDefaults) {
    SymbolInstance* s = Shape(document->graph, 0);
    const DWORD pen = GetPenColor(s->pen);
    AddEntry(kShapeClass, true, 0x00FF00);
    // The handler is set up before the call because the dialog opens and closes inside
    // ApplyClassDisplaySettings. Cancelling it still gives 1: it turns down the colours, not the
    // whole change.
    automation::OnDialogOpen(IDD_COLOUR_SCOPE,
                             [](HWND dialog) { automation::PressButton(dialog, IDCANCEL); });
    EXPECT_EQ(ApplyClassDisplaySettings(document, entries), 1);
    EXPECT_EQ(Applied().size(), 1u) << "the defaults were applied before the question";
    EXPECT_EQ(GetPenColor(s->pen), pen);
}

TEST_F(ClassDisplaySettings, TheSelectedScopeAnsweredInTheQuestionReachesOnlyTheSelection) {
    SymbolInstance* selected = Rect(0, 0);
    SymbolInstance* other = Rect(3000, 0);
    Select(selected);
    const DWORD original = GetPenColor(other->pen);
    AddEntry(SYMBOL_CLASS_RECTANGLE, true, 0x00FF00);
    automation::OnDialogOpen(IDD_COLOUR_SCOPE, [](HWND dialog) {
        // CheckRadioButton clears the buttons in the id range from ALL to NONE and checks the one
        // named last, so the id of SELECTED has to lie within that range.
        CheckRadioButton(dialog, IDC_SCOPE_ALL, IDC_SCOPE_NONE, IDC_SCOPE_SELECTED);
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(ApplyClassDisplaySettings(document, entries), 1);
    EXPECT_EQ(GetPenColor(selected->pen), 0x00FF00u);
    EXPECT_EQ(GetPenColor(other->pen), original);
}

// Calls the colour step directly with a scope, so no dialog takes part. The group and the
// rectangle inside it are both selected, which shows that selection does not carry the colours
// into a group.
TEST_F(ClassDisplaySettings, TheScopeDecidesWhichDirectChildrenTakeTheColours) {
    const LogRect r{0, 0, 1000, 1000};
    SymbolInstance* selected = Rect(0, 0);
    SymbolInstance* unselected = Rect(3000, 0);
    SymbolInstance* group = CreateGroupSymbol();
    SymbolInstance* grouped = CreateRectangleSymbol(&r);
    AppendSymbolChild(group, grouped);
    Add(group);
    Select(selected);
    Select(group);
    Select(grouped);
    const DWORD original = GetPenColor(grouped->pen);
    AddEntry(SYMBOL_CLASS_RECTANGLE, true, 0x00FF00);
    // An entry for a class with no symbol in the graph: the rectangles must take their colour from
    // their own entry and not from this one.
    AddEntry(kShapeClass, true, 0x0000FF);

    ASSERT_EQ(ApplyClassColoursToSymbols(document, document->graph, entries, COLOUR_SCOPE_SELECTED), 1);
    EXPECT_EQ(GetPenColor(selected->pen), 0x00FF00u);
    EXPECT_EQ(GetPenColor(unselected->pen), original);
    EXPECT_EQ(GetPenColor(grouped->pen), original) << "symbols inside groups keep their colours";

    // The same entries again with the wider scope: the unselected rectangle now changes, while the
    // grouped one keeps its colour, since it is no direct child of the graph.
    ASSERT_EQ(ApplyClassColoursToSymbols(document, document->graph, entries, COLOUR_SCOPE_ALL), 1);
    EXPECT_EQ(GetPenColor(unselected->pen), 0x00FF00u);
    EXPECT_EQ(GetPenColor(grouped->pen), original);
}

}  // namespace
