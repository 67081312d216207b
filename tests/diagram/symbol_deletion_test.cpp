// Deleting the selection: whether the model objects go too, with and without the question,
// in a root model's graph and in a sub-model's, with Shift swapping the choice.

#include <gtest/gtest.h>

#include <string>

#include "diagram/groups.h"
#include "diagram/merged_chains.h"
#include "diagram/symbols/symbol_deletion.h"
#include "platform/gdi/png.h"
#include "resources/graph_editor_commands_ids.h"
#include "tests/diagram/graph_editor_commands_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace automation = tq::automation;

// Runs the delete command on symbols that carry model objects and reads from the document's undo
// code whether the objects went too. Two table tests cover root or sub-model, Shift up or down,
// with the question off and on; the others call the question and deletion functions directly or
// delete a grabbed group. The Shift state and the confirm setting live outside the fixture, so
// TearDown puts them back. Dialog and message box answers have to be registered before the call
// that opens the box.
class SymbolDeletion : public tq::test::GraphEditorCommandsHost {
protected:
    void TearDown() override {
        automation::SetKeyDown(VK_SHIFT, false);
        SetConfirmDelete(1);
        // The document's graph is unlinked from root before root is freed, and both happen while
        // the base fixture still has the document.
        if (root != nullptr) {
            RemoveRelatedGraph(root, document->graph);
            FreeGraph(root);
        }
        GraphEditorCommandsHost::TearDown();
    }
    // The window's graph becomes a sub-model's graph of another root graph.
    void MakeSubModelGraph() {
        // Call this at most once per test: a second call would overwrite root and leak the first
        // graph, hence the null check in the loops.
        root = CreateGraph(0);
        ASSERT_EQ(AddRelatedGraph(root, document->graph), 1);
    }
    // The undo code the deletion was recorded with: 16 with the objects, 17 symbols only.
    int DeleteSelection() {
        // Each call makes a fresh rectangle with an object, because the previous call deleted its
        // own.
        SymbolInstance* a = Rect(0, 0);
        ObjectFor(a);
        Select(a);
        Command(21065);
        return document->undo.code;
    }

    SymbolInstance* root = nullptr;
};

TEST_F(SymbolDeletion, WithoutTheQuestionShiftChoosesAndASubModelSwaps) {
    struct Case {
        bool subModel, shift;
        int code;
    };
    // Root rows come first, since nothing turns the graph back into a root model's within a test.
    // In the last row the sub-model and Shift swaps cancel out, so the code is 16 again.
    const Case cases[] = {{false, false, UNDO_DELETE_WITH_OBJECTS},
                          {false, true, UNDO_DELETE},
                          {true, false, UNDO_DELETE},
                          {true, true, UNDO_DELETE_WITH_OBJECTS}};
    SetConfirmDelete(0);
    for (const Case& c : cases) {
        if (c.subModel && root == nullptr)
            MakeSubModelGraph();
        // Set in every row, also to false, because the key state carries over from the row before.
        automation::SetKeyDown(VK_SHIFT, c.shift);
        EXPECT_EQ(DeleteSelection(), c.code) << "sub-model " << c.subModel << " shift " << c.shift;
    }
}

TEST_F(SymbolDeletion, TheQuestionPreselectsByTheSameRule) {
    struct Case {
        bool subModel, shift;
        int dialog, preselected;
    };
    const Case cases[] = {{false, false, IDD_DELETE_SELECTION_ROOT, IDC_DELETE_WITH_OBJECTS},
                          {false, true, IDD_DELETE_SELECTION_ROOT, IDC_DELETE_SYMBOLS_ONLY},
                          {true, false, IDD_DELETE_SELECTION_SUBMODEL, IDC_DELETE_SYMBOLS_ONLY},
                          {true, true, IDD_DELETE_SELECTION_SUBMODEL, IDC_DELETE_WITH_OBJECTS}};
    for (const Case& c : cases) {
        if (c.subModel && root == nullptr)
            MakeSubModelGraph();
        automation::SetKeyDown(VK_SHIFT, c.shift);
        // Stays 0 if the dialog never opens or neither button is checked, which matches no row.
        int preselected = 0;
        automation::OnDialogOpen(c.dialog, [&](HWND dialog) {
            // Read before OK is pressed, while the dialog's buttons still exist.
            preselected = IsDlgButtonChecked(dialog, IDC_DELETE_WITH_OBJECTS)   ? IDC_DELETE_WITH_OBJECTS
                          : IsDlgButtonChecked(dialog, IDC_DELETE_SYMBOLS_ONLY) ? IDC_DELETE_SYMBOLS_ONLY
                                                                                : 0;
            automation::PressButton(dialog, IDOK);
        });
        const int code = DeleteSelection();
        EXPECT_EQ(preselected, c.preselected) << "sub-model " << c.subModel << " shift " << c.shift;
        // The handler presses OK without touching the choice, so the recorded code has to follow
        // the preselected button.
        EXPECT_EQ(code, c.preselected == IDC_DELETE_WITH_OBJECTS ? UNDO_DELETE_WITH_OBJECTS : UNDO_DELETE);
    }
}

TEST_F(SymbolDeletion, OnlyObjectsOrTwoChainedSymbolsAreWorthAQuestion) {
    SymbolInstance* plain = Rect(0, 0);
    Select(plain);
    EXPECT_EQ(HasObjectSymbolsToDelete(document->graph, 1), 0);
    RegisterEntityClass();
    SymbolInstance* owned = Entity(3000, 0);
    // The second argument limits the search to selected symbols: the unselected entity gives 0
    // with 1, and 1 with 0.
    EXPECT_EQ(HasObjectSymbolsToDelete(document->graph, 1), 0) << "not selected";
    EXPECT_EQ(HasObjectSymbolsToDelete(document->graph, 0), 1);

    // The copy is chained to the entity. Selecting the copy gives 0; the answer becomes 1 only
    // after the entity is selected as well.
    SymbolInstance* copy = CreateMergedCopy(document, owned, &owned->rect);
    ASSERT_NE(copy, nullptr);
    Add(copy);
    Select(copy);
    EXPECT_EQ(HasObjectSymbolsToDelete(document->graph, 1), 0) << "one chained symbol";
    Select(owned);
    EXPECT_EQ(HasObjectSymbolsToDelete(document->graph, 1), 1) << "two chained symbols";

    SymbolInstance* group = CreateGroupSymbol();
    SymbolInstance* inner = CreateRectangleSymbol(&owned->rect);
    AppendSymbolChild(group, inner);
    EXPECT_EQ(HasObjectSymbolsToDelete(group, 0), 0);
    inner->object = owned->object;
    EXPECT_EQ(HasObjectSymbolsToDelete(group, 0), 1) << "an object inside a group";
    // The object is borrowed from the entity, which still holds it, so it is detached before the
    // group is freed. The group was never added to the graph and has to be freed here.
    inner->object = nullptr;
    FreeGroupTree(group);
}

TEST_F(SymbolDeletion, WithoutAGraphTheQuestionIsYesOrNo) {
    // A shallow copy, so clearing its graph leaves the fixture's document intact for TearDown.
    GraphWindowDocument bare = *document;
    bare.graph = nullptr;
    int objects = 0;
    // The third argument picks the wording: 1 asks about the selected symbols, 0 about this
    // symbol.
    automation::AnswerMessageBox("selected symbols", IDNO);
    EXPECT_EQ(ConfirmSymbolDeletion(window, &bare, 1, &objects), 0);
    automation::AnswerMessageBox("this symbol", IDYES);
    EXPECT_EQ(ConfirmSymbolDeletion(window, &bare, 0, &objects), 1);
    // Yes also reports that the objects go.
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(DeleteSelectedSymbols(window, &bare, 1, 1, 1), 0);
}

TEST_F(SymbolDeletion, TheFourQuestionsLookClean) {
    int shown = 0;
    for (int id : {IDD_DELETE_SELECTION_ROOT, IDD_DELETE_SELECTION_SUBMODEL, IDD_DELETE_SYMBOL_ROOT,
                   IDD_DELETE_SYMBOL_SUBMODEL}) {
        // The id is captured by value because the handler runs after this loop has ended; the
        // counter is shared by reference.
        automation::OnDialogOpen(id, [&, id](HWND dialog) {
            EXPECT_TRUE(tq::gdi::SaveWindowPng(
                dialog, tq::test::PngPath("delete_choice_" + std::to_string(id) + ".png")));
            ++shown;
            automation::PressButton(dialog, IDCANCEL);
        });
    }
    int objects = 0;
    // Cancel makes the choice return 0. These two calls open the root dialogs, the next two the
    // sub-model ones.
    for (int selection : {1, 0}) {
        EXPECT_EQ(AskDeletionChoice(window, document->graph, selection, &objects), 0);
    }
    MakeSubModelGraph();
    for (int selection : {1, 0}) {
        EXPECT_EQ(AskDeletionChoice(window, document->graph, selection, &objects), 0);
    }
    EXPECT_EQ(shown, 4);
}

// The group tool grabs the selection as a temporary group when it is dragged; deleting the
// selection afterwards takes the members and must free that group, not just forget it.
TEST_F(SymbolDeletion, DeletingAGrabbedSelectionFreesItsTemporaryGroup) {
    SetConfirmDelete(0);
    Rect(-4000, -1000);
    Rect(1000, -1000);
    Rect(8000, -1000);
    PickTool(TOOL_GROUP_SELECT);
    Command(21068);  // select all
    const POINT from = Device(-3000, 0);
    Drag(from, {from.x + 30, from.y});
    // Kept now because the deletion clears currentSymbol, and the old address is needed to ask
    // whether the group is still live.
    SymbolInstance* group = document->currentSymbol;
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(document->temporaryGroupFlag, 1);
    ASSERT_EQ(CountSymbolChildren(group), 3);

    Command(21065);
    EXPECT_EQ(document->currentSymbol, nullptr);
    EXPECT_EQ(document->temporaryGroupFlag, 0);
    EXPECT_FALSE(IsLiveSymbol(group)) << "the temporary group leaked";
    EXPECT_EQ(LiveChildren(), 0u) << "the grabbed symbols are deleted";
}

}  // namespace
