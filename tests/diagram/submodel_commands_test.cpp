// The sub-model commands of the graph editor: each ends the window's pending undo record,
// needs its model and a creator, and hands the work to the sub-model windows.
#include "diagram/submodel_commands.h"

#include <gtest/gtest.h>

#include "diagram/link_bindings.h"
#include "diagram/object_symbols.h"
#include "diagram/undo.h"
#include "foundation/mdi_frame.h"
#include "resources/diagram_dialogs_ids.h"
#include "tests/diagram/submodel_test_host.h"

namespace tq::test {
namespace {

// What the application's window creator does: a new editor window with an empty model and
// graph. The host has no MDI client, so the frame it is handed is only its main window (the
// editor that last took the accelerators): its windows stay top-level, as the host's own is.
HWND CreateHostWindow(HWND frame) {
    return CreateEmptyEditorWindow(GetMdiClient() != nullptr ? frame : nullptr);
}

class SubModelCommands : public SubModelHost {
protected:
    void TearDown() override {
        for (HWND made : windows)
            if (IsWindow(made))
                DestroyWindow(made);
        SubModelHost::TearDown();
    }
    // A rectangle standing for a new object of the model, selected.
    void SelectedObjectSymbol() {
        const LogRect r{0, 0, 2000, 1000};
        SymbolInstance* symbol = CreateRectangleSymbol(&r);
        AddGroupChild(document->graph, symbol);
        MoveSymbolToObject(CreateModelObject(model, 1), symbol, document->graph);
        SelectSymbol(&view->viewPort, symbol);
    }
    // Whether the empty-sub-model command waits in the window's queue (taken out).
    static bool EmptySubModelPosted(HWND target) {
        MSG msg{};
        bool posted = false;
        while (PeekMessage(&msg, target, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            posted = posted || LOWORD(msg.wParam) == IDM_NEW_EMPTY_SUBMODEL;
        return posted;
    }
    std::vector<HWND> windows;
};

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

TEST_F(SubModelCommands, ANewSubModelWindowIsToldOnlyWhenItsModelHasNoObjects) {
    struct Case {
        const char* what;
        bool selection;
        bool posted;
    } cases[] = {{"nothing selected: an empty sub-model", false, true},
                 {"an object symbol selected: its object comes along", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.selection)
            SelectedObjectSymbol();
        HWND made = OpenSubModelFromSelection(window, document, CreateHostWindow);
        ASSERT_NE(made, nullptr);
        windows.push_back(made);
        EXPECT_EQ(GetGraphEdtData(made)->model->objects.count > 0, c.selection);
        EXPECT_EQ(EmptySubModelPosted(made), c.posted);
    }
    // Neither the argument nor the document gives a creator: nothing is made.
    document->windowCreator = nullptr;
    EXPECT_EQ(OpenSubModelFromSelection(window, document, nullptr), nullptr);
}

TEST_F(SubModelCommands, AnOpenSubModelsWindowIsOnlyBroughtForward) {
    HWND first = OpenSubModelWindow(window, document, model, stock, CreateHostWindow);
    ASSERT_NE(first, nullptr);
    windows.push_back(first);
    char caption[128] = "";
    GetWindowText(first, caption, sizeof caption);
    EXPECT_NE(std::string(caption), "");
    SetWindowText(first, "stale");
    EXPECT_EQ(OpenSubModelWindow(window, document, model, stock, CreateHostWindow), first);
    GetWindowText(first, caption, sizeof caption);
    EXPECT_NE(std::string(caption), "stale");  // the caption is refreshed
    EXPECT_EQ(OpenSubModelWindow(window, document, model, nullptr, CreateHostWindow), nullptr);
}

}  // namespace
}  // namespace tq::test
