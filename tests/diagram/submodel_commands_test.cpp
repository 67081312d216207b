// The sub-model commands of the graph editor: each ends the window's pending undo record,
// needs its model and a creator, and hands the work to the sub-model windows.
#include "diagram/submodel_commands.h"

#include <gtest/gtest.h>

#include "diagram/undo.h"
#include "resources/diagram_dialogs_ids.h"
#include "tests/diagram/submodel_test_host.h"

namespace tq::test {
namespace {

using SubModelCommands = SubModelHost;

TEST_F(SubModelCommands, CreateSubModelNeedsACreatorAndTakesTheRootsProjectAndAuthor) {
    document->subModelCreator = nullptr;
    EXPECT_EQ(CreateSubModel(window, document, nullptr), nullptr);
    EXPECT_EQ(CreateSubModel(window, nullptr, MakeHostSubModel), nullptr);  // no model to add to
    EXPECT_EQ(SubModelCount(), 2);

    DiagramModel* made = CreateSubModel(window, document, MakeHostSubModel);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent, model);
    EXPECT_EQ(made->projectId, 7u);
    EXPECT_STREQ(made->projectName, "Sales dept");
    EXPECT_STREQ(made->projectCode, "SD");
    EXPECT_STREQ(made->author, "Ann");
    EXPECT_EQ(SubModelCount(), 3);

    // From a sub-model's document the root still receives it.
    document->model = stock;
    document->subModelCreator = MakeHostSubModel;
    DiagramModel* second = CreateSubModel(window, document, nullptr);
    document->model = model;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parent, model);
    EXPECT_EQ(SubModelCount(), 4);
}

TEST_F(SubModelCommands, AMissingModelOrCreatorDoesNothingButTheUndoCommit) {
    document->windowCreator = nullptr;
    struct Case {
        const char* what;
        std::function<bool()> run;  // true when the command did nothing
    } cases[] = {
        {"open from selection without creator",
         [&] { return OpenSubModelFromSelection(window, document, nullptr) == nullptr; }},
        {"open window without sub-model",
         [&] { return OpenSubModelWindow(window, document, model, nullptr, nullptr) == nullptr; }},
        {"open by list without model",
         [&] { return OpenSubModelByList(window, document, nullptr, nullptr) == nullptr; }},
        {"list without model", [&] { return ListSubModels(window, document, nullptr) == FALSE; }},
        {"copy without model",
         [&] { return CopySelectionToModel(window, document, nullptr, nullptr, FALSE) == nullptr; }},
        {"show without model",
         [&] { return ShowOrHideSubModelSymbols(window, document, nullptr, TRUE) == FALSE; }},
        {"select without model",
         [&] { return SelectSubModelSymbolsCommand(window, document, nullptr) == FALSE; }},
    };
    for (const Case& c : cases) {
        BeginUndoRecord(&document->undo, document->graph, 1);
        ASSERT_EQ(document->undo.active, 1) << c.what;
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(document->undo.active, 0) << c.what;
    }
}

TEST_F(SubModelCommands, ListSubModelsRunsTheListDialogOnTheModel) {
    std::string caption;
    automation::OnDialogOpen(IDD_SUBMODEL_LIST, [&](HWND dialog) {
        char text[64] = "";
        GetWindowText(dialog, text, sizeof text);
        caption = text;
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(ListSubModels(window, nullptr, stock), TRUE);
    EXPECT_EQ(caption, " List of Sub-Models ");
}

}  // namespace
}  // namespace tq::test
