// A root model and two sub-models, each in a graph editor window of the test host: binding,
// the save question, link ends moved across windows, copying and moving between models, the
// target list, revealing and the sub-model symbol commands.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/link_bindings.h"
#include "diagram/links.h"
#include "diagram/model_names.h"
#include "diagram/model_window_bindings.h"
#include "diagram/object_classes.h"
#include "diagram/object_list_state.h"
#include "diagram/point_lists.h"
#include "diagram/submodel_windows.h"
#include "diagram/text_symbol.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/records/record_lists.h"
#include "foundation/records/record_table.h"
#include "resources/diagram_dialogs_ids.h"
#include "resources/diagram_ids.h"
#include "tests/diagram/object_windows_fixture.h"
#include "tests/diagram/test_object_classes.h"

namespace {

namespace automation = tq::automation;

// Works on three live editor windows, one for the root and one for each of the sub-models First
// and Second, and checks that commands given in one window have the right effect in the others. An
// object is shared by the models, while each window draws it with a symbol of its own; the tests
// therefore copy a selection into a sub-model window and ask for the object's symbol in each
// model. Commands that open a list are answered by AnswerList, which must be called before the
// command. Message boxes are answered in the same way, ahead of time.
class SubModelWindows : public tq::test::SubModelWindowsHost {
protected:
    // The list dialog keeps state between openings; it is cleared here so that no test starts with
    // what another one left.
    void TearDown() override {
        tq::ResetObjectListDialogState();
        SubModelWindowsHost::TearDown();
    }
    // Takes all children of the window's graph, links and hidden symbols included, so the counts
    // in the tests cover both. The result is a copy and does not follow later changes.
    static std::vector<SymbolInstance*> ChildrenOf(GraphWindowDocument* d) {
        std::vector<SymbolInstance*> out;
        PointerList* list = &AsGroupSymbol(d->graph)->children;
        for (LONG i = 0; i < list->count; ++i)
            out.push_back(static_cast<SymbolInstance*>(GetPointerAt(list, i)));
        return out;
    }
    // The names of the rows the next list dialog offers; it is then answered.
    void AnswerList(int templateId, std::string* rows, std::vector<int> pick) {
        // The handler runs later, when the command opens its list, so the choices are copied into
        // it. The rows pointer is not: the string it points to must still exist by then.
        automation::OnDialogOpen(templateId, [rows, pick, templateId](HWND dialog) {
            const RecordTable* table = tq::GetListControlTable(dialog, IDC_OBJECT_LIST);
            for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
                // Names are added to what the string already holds, separated by blanks, as in
                // "First Second". A test that checks a second list clears the string first.
                char name[40] = "";
                FormatTableCell(table, i, 1, name, 39);
                *rows += std::string(rows->empty() ? "" : " ") + name;
            }
            if (templateId == IDD_OBJECT_LIST_MULTI) {
                for (int i : pick)
                    SendDlgItemMessage(dialog, IDC_OBJECT_LIST, LB_SETSEL, TRUE, i);
            } else if (!pick.empty()) {
                // One choice is made as a user makes it: a double click on its row.
                RECT row{0, 0, 8, 8};
                // Turns the row height of 8 dialog units into pixels for the dialog's font. If
                // that gives 16 pixels, choice 1 is clicked at 16 * 1 + 8 = 24, the middle of the
                // second row.
                MapDialogRect(dialog, &row);
                automation::DoubleClick(GetDlgItem(dialog, IDC_OBJECT_LIST), 20,
                                        row.bottom * pick[0] + row.bottom / 2);
                // The double click has already ended the dialog, so no button may be pressed after
                // it.
                return;
            }
            // An empty choice stands for a user who cancels the list.
            automation::PressButton(dialog, pick.empty() ? IDCANCEL : IDOK);
        });
    }
};

TEST_F(SubModelWindows, SubModelWindowsJoinTheRootsFamily) {
    for (int i = 0; i < 2; ++i) {
        // A sub-model window has a model and a graph of its own, yet all three links lead back to
        // the root: the parent model, the owning document and the root graph.
        EXPECT_EQ(Sub(i)->model->parent, model);
        EXPECT_EQ(Sub(i)->owningDocument, document);
        EXPECT_EQ(GetRootGraph(Sub(i)->graph), document->graph);
    }
    EXPECT_EQ(ShowSubModelWindow(nullptr, window, model, Sub(0)->model, tq::test::CreateEmptyEditorWindow),
              subs[0])
        << "an open sub-model is brought forward, not opened twice";
    EXPECT_EQ(FindSubModelByName(model, "Second"), Sub(1)->model);
    // A name that is not found gives the root back, not null; the callers here compare with the
    // root to see that a sub-model is missing.
    EXPECT_EQ(FindSubModelByName(model, "second"), model) << "names compare exactly";
}

TEST_F(SubModelWindows, AttachingTheSameModelCommitsNothing) {
    SymbolInstance* a = Rect(0, 0, 500, 500);
    Select(a);
    const LogRect before = a->rect;
    Command(21121);
    // Attaching the model the window already has is answered with 0 and must not close the open
    // undo step. The command after it can then still bring back the rectangle saved above.
    EXPECT_EQ(AttachModelToWindow(document, model), 0);
    Command(21061);
    EXPECT_TRUE(LogRectsEqual(&a->rect, &before)) << "the fit could still be undone";
}

TEST_F(SubModelWindows, OnlyAChangedRootAsksToBeSaved) {
    // With the whole tree unmodified the question is skipped and the answer is IDNO at once, so no
    // box is prepared for the first call.
    SetDiagramTreeModified(model, 0);
    EXPECT_EQ(AskSaveModelChanges(window, document), IDNO);
    SetDiagramModified(model, 1);
    automation::AnswerMessageBox("\"Root\" has been changed", IDYES);
    EXPECT_EQ(AskSaveModelChanges(window, document), IDYES);
    EXPECT_EQ(AskSaveModelChanges(subs[0], Sub(0)), IDNO) << "a sub-model window never asks";
}

TEST_F(SubModelWindows, AMovedLinkEndFollowsInWindowsShowingItAndLeavesTheOthers) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SymbolInstance* c = Entity(0, 6000);
    SymbolInstance* link = ObjectLink(a, b);
    // The first window gets all three entities and the link, the second one everything but c.
    // Moving the link's end to c then has a target in the first window and none in the second.
    SelectOnly({a, b, c, link});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    SelectOnly({a, b, link});
    ASSERT_EQ(CopySelectionToWindow(subs[1], window, 0), 1);
    // Fetched before the move, so that the check below proves that this same symbol was changed
    // and not replaced by another.
    SymbolInstance* firstLink = GetObjectSymbolInModel(link->object, Sub(0)->model);
    ASSERT_NE(firstLink, nullptr);
    ASSERT_NE(GetObjectSymbolInModel(link->object, Sub(1)->model), nullptr);

    POINT centre;
    GetLogRectCentre(&centre, &c->rect);
    EXPECT_EQ(ReattachLinkEnd(document, link, c, &centre, 0), 1);
    EXPECT_EQ(SymbolFromHandle(GetLinkEndHandle(link)), c);
    // The link in the first window must end at that window's own symbol of c; an end pointing to
    // the root's symbol would cross windows.
    EXPECT_EQ(SymbolFromHandle(GetLinkEndHandle(firstLink)),
              GetObjectSymbolInModel(c->object, Sub(0)->model));
    EXPECT_EQ(GetObjectSymbolInModel(link->object, Sub(1)->model), nullptr)
        << "the second window does not show the new end";
}

TEST_F(SubModelWindows, CopiesSkipObjectsShownAlreadyAndLinksWithoutEnds) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SymbolInstance* c = Entity(0, 6000);
    SymbolInstance* ab = ObjectLink(a, b);
    SymbolInstance* ac = ObjectLink(a, c);
    // Puts a into the sub-model beforehand, so the second copy meets an object that is already
    // shown there.
    SelectOnly({a});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    ASSERT_EQ(ChildrenOf(Sub(0)).size(), 1u);

    // Of the four symbols two are new in the sub-model, c and ac. With the a that was there this
    // makes 3; ab is dropped because its other end b has no symbol in that window.
    SelectOnly({a, c, ab, ac});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    DiagramModel* sub = Sub(0)->model;
    EXPECT_EQ(ChildrenOf(Sub(0)).size(), 3u) << "a once, c, and the link between them";
    EXPECT_NE(GetObjectSymbolInModel(c->object, sub), nullptr);
    EXPECT_NE(GetObjectSymbolInModel(ac->object, sub), nullptr);
    EXPECT_EQ(GetObjectSymbolInModel(ab->object, sub), nullptr) << "b is not there";
    // The copy makes c a member of the sub-model and does not only draw it there.
    EXPECT_TRUE(IsObjectInOwnList(sub, c->object));
    EXPECT_EQ(ChildrenOf(document).size(), 5u) << "a copy leaves the source alone";
}

TEST_F(SubModelWindows, AMoveDeletesTheSourceAfterTheCopy) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SymbolInstance* ab = ObjectLink(a, b);
    // The objects are noted before the move, since it takes the source symbols away and they must
    // not be read through afterwards.
    GraphicObject* objects[] = {a->object, b->object, ab->object};
    SelectOnly({a, b, ab});
    // The last argument makes this a move; the copies elsewhere pass 0.
    ASSERT_EQ(CopySelectionToWindow(subs[1], window, 1), 1);
    EXPECT_TRUE(ChildrenOf(document).empty());
    EXPECT_EQ(ChildrenOf(Sub(1)).size(), 3u);
    for (GraphicObject* object : objects)
        EXPECT_NE(GetObjectSymbolInModel(object, Sub(1)->model), nullptr) << "the copies keep their objects";
}

TEST_F(SubModelWindows, TheTargetListNeverOffersTheSourceModel) {
    std::string rows;
    // This symbol is in the root's window and does not count for the call below, which looks at
    // the selection of the first sub-model.
    Rect(0, 0);
    EXPECT_EQ(
        CopySelectionToModelWindow(nullptr, subs[0], Sub(0)->model, tq::test::CreateEmptyEditorWindow, 0),
        nullptr)
        << "nothing selected in the first sub-model: no list";

    // Built by hand and added to the graph of the first sub-model, so that this window has a
    // selection of its own.
    const LogRect r{0, 0, 1000, 1000};
    SymbolInstance* inFirst = CreateRectangleSymbol(&r);
    AddGroupChild(Sub(0)->graph, inFirst);
    SelectSymbol(nullptr, inFirst);
    AnswerList(IDD_OBJECT_LIST, &rows, {});
    EXPECT_EQ(
        CopySelectionToModelWindow(nullptr, subs[0], Sub(0)->model, tq::test::CreateEmptyEditorWindow, 0),
        nullptr);
    // From the first sub-model the root is a possible target along with the other sub-model;
    // called from the root further down, the list holds the two sub-models instead.
    EXPECT_EQ(rows, "Root Second");

    rows.clear();
    Command(21068);
    // Row 1 of "First Second" is the second sub-model, so its window is the expected answer.
    AnswerList(IDD_OBJECT_LIST, &rows, {1});
    EXPECT_EQ(CopySelectionToModelWindow(nullptr, window, model, tq::test::CreateEmptyEditorWindow, 0),
              subs[1]);
    EXPECT_EQ(rows, "First Second");
    EXPECT_EQ(ChildrenOf(Sub(1)).size(), 1u);
}

TEST_F(SubModelWindows, RevealZoomsWithCtrlAndScrollsWithout) {
    SymbolInstance* a = Entity(40000, 30000);
    SetViewZoom(view, 12800.0f, nullptr, 1);
    // Read back from the view, so that the comparisons below rest on the zoom in force and not on
    // the value asked for.
    const float zoom = view->viewPort.zoom;
    EXPECT_EQ(RevealObjectSymbolInModel(a->object, model), 1);
    EXPECT_EQ(view->viewPort.zoom, zoom);
    POINT centre, shown;
    GetLogRectCentre(&centre, &a->rect);
    GetLogRectCentre(&shown, &view->viewPort.logicalWindow);
    // The middle of the visible area has to lie within 200 logical units of the symbol's centre in
    // both directions; an exact match is not asked for.
    EXPECT_LE(std::abs(shown.x - centre.x), 200);
    EXPECT_LE(std::abs(shown.y - centre.y), 200);
    EXPECT_NE(a->display & SYMBOL_SELECTED, 0u);

    // The key is held only for this one call and let go at once, so that nothing later runs as if
    // Ctrl were down.
    automation::SetKeyDown(VK_CONTROL, true);
    EXPECT_EQ(RevealObjectSymbolInModel(a->object, model), 1);
    automation::SetKeyDown(VK_CONTROL, false);
    // A smaller zoom value means a closer view.
    EXPECT_LT(view->viewPort.zoom, zoom) << "zoomed in on the symbol";
}

TEST_F(SubModelWindows, SelectingSubModelSymbolsSkipsHiddenOnes) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SymbolInstance* outside = Entity(0, 6000);
    SelectOnly({a, b});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    // Only the root's symbol of b is hidden; the object stays a member of the first sub-model, and
    // so is still among those the command looks at.
    HideSymbol(nullptr, b);
    // Gives the root a selection that has nothing to do with the sub-model, so that it can be seen
    // to be cleared.
    SelectOnly({outside});

    std::string rows;
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {0});
    // The command takes the objects of the chosen sub-model and selects their symbols in the
    // root's window, which is why a and b are checked and not their copies.
    EXPECT_EQ(SelectSubModelSymbols(window, model), 1);
    EXPECT_EQ(rows, "First Second");
    EXPECT_NE(a->display & SYMBOL_SELECTED, 0u);
    EXPECT_EQ(b->display & SYMBOL_SELECTED, 0u) << "hidden";
    EXPECT_EQ(outside->display & SYMBOL_SELECTED, 0u) << "the selection was cleared first";

    rows.clear();
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {0});
    // Showing works on the same set of objects but includes hidden symbols, so b becomes visible
    // again.
    EXPECT_EQ(ShowSubModelSymbols(window, model), 1);
    EXPECT_EQ(b->display & SYMBOL_HIDDEN, 0u);
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {});
    EXPECT_EQ(HideSubModelSymbols(window, model), 0) << "cancelled";
}

TEST_F(SubModelWindows, AnObjectLeavesASubModelWithItsSymbolsThere) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SelectOnly({a, b});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    DiagramModel* sub = Sub(0)->model;
    ASSERT_TRUE(IsObjectInOwnList(sub, a->object));

    // Takes the object out of the sub-model's list and removes its symbol from that window,
    // leaving only b there. The second call below finds no member any more and answers 0.
    EXPECT_EQ(DetachObjectFromSubModel(sub, 1, a->object, 1), 1);
    EXPECT_FALSE(IsObjectInOwnList(sub, a->object));
    EXPECT_EQ(GetObjectSymbolInModel(a->object, sub), nullptr);
    EXPECT_EQ(ChildrenOf(Sub(0)).size(), 1u);
    EXPECT_EQ(a->object->mainSymbol, a) << "the root keeps the object and its symbol";
    EXPECT_EQ(DetachObjectFromSubModel(sub, 1, a->object, 1), 0) << "no longer in the sub-model";
    EXPECT_EQ(DetachObjectFromSubModel(nullptr, 1, b->object, 1), 0);

    // Given the root itself, the call removes the root's symbol of b, so the two symbols there
    // become one.
    EXPECT_EQ(DetachObjectFromSubModel(model, 0, b->object, 0), 1);
    EXPECT_EQ(ChildrenOf(document).size(), 1u) << "the root's symbol of b went";
}

// Deleting a sub-model closes its window first. The host's window releases its model and
// graph when it closes, so the deletion must have taken both back: under the sanitizers a
// double free or a use after free fails the run.
TEST_F(SubModelWindows, DeletingASubModelClosesItsWindowWithoutFreeingTwice) {
    // Each way looks up Sub(0) when it runs, not when the table is built, so it acts on the window
    // opened anew for its turn.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"one sub-model", [this] { EXPECT_EQ(DeleteDiagramSubModel(Sub(0)->model), 1); }},
        {"all sub-models", [this] { EXPECT_EQ(DeleteAllSubModels(model), 1); }},
        {"the root window's contents", [this] { EXPECT_EQ(ClearModelWindowContents(document, 1), 1); }},
    };
    for (auto [what, deletion] : ways) {
        SCOPED_TRACE(what);
        // Opens again what the way before has closed. Deleting one sub-model leaves the second
        // window alone, so only the first is rebuilt then, while deleting all of them calls for
        // both.
        for (int i = 0; i < 2; ++i) {
            if (!IsWindow(subs[i])) {
                DiagramModel* sub = CreateDiagramModel(0, 0, 1);
                std::strcpy(sub->name, i == 0 ? "First" : "Second");
                subs[i] = ShowSubModelWindow(nullptr, window, model, sub, tq::test::CreateEmptyEditorWindow);
                ASSERT_NE(subs[i], nullptr);
            }
        }
        SymbolInstance* a = Entity(0, 0);
        SelectOnly({a});
        ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
        ASSERT_EQ(ChildrenOf(Sub(0)).size(), 1u);
        // Kept only to compare addresses after the deletion; the model behind it must not be read
        // any more by then.
        DiagramModel* first = Sub(0)->model;

        deletion();
        // Lets the messages of the closing windows be handled before the window and the list of
        // sub-models are looked at.
        automation::PumpMessages();
        EXPECT_FALSE(IsWindow(subs[0])) << "the window was closed";
        BeginSubModelScan(model);
        for (DiagramModel* sub; (sub = NextSubModel(model)) != nullptr;)
            EXPECT_NE(sub, first) << "no longer a live sub-model";
    }
}

// Opening by choice: an open sub-model's window comes forward, a closed one gets a new
// window with its caption; the last window is the answer. A cancelled list opens nothing.
TEST_F(SubModelWindows, OpenSubModelByChoiceOpensOrBringsForwardEachChosen) {
    // Known to the root but without a window, so choosing it has to open one.
    DiagramModel* third = CreateDiagramModel(0, 0, 1);
    std::strcpy(third->name, "Third");
    AddSubModelToRoot(model, third);
    std::string rows;
    // Rows 0 and 2 are First, which is open, and Third, which is not. As the last one chosen
    // decides the answer, the window returned must be Third's.
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {0, 2});
    HWND opened = OpenSubModelByChoice(nullptr, window, model, tq::test::CreateEmptyEditorWindow);
    EXPECT_EQ(rows, "First Second Third");
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, subs[0]);
    ASSERT_NE(GetGraphEdtData(opened), nullptr);
    EXPECT_EQ(GetGraphEdtData(opened)->model, third);
    EXPECT_EQ(GetGraphEdtData(opened)->owningDocument, document);
    char caption[80] = "";
    GetWindowText(opened, caption, sizeof caption);
    EXPECT_STREQ(caption, "Sub-model Third");

    rows.clear();
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {0});
    // Started from a sub-model's window, the command still works on the root's sub-models.
    EXPECT_EQ(OpenSubModelByChoice(nullptr, subs[1], Sub(1)->model, tq::test::CreateEmptyEditorWindow),
              subs[0])
        << "from a sub-model the root's sub-models are offered; the open window is reused";
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {});
    EXPECT_EQ(OpenSubModelByChoice(nullptr, window, model, tq::test::CreateEmptyEditorWindow), nullptr);
    // This window is not one of the two the host keeps in subs, so the test closes it itself.
    DestroyWindow(opened);
}

// Deleting by choice asks first; a yes closes the sub-model's window and the sub-model goes.
TEST_F(SubModelWindows, DeleteSubModelByChoiceAsksThenDeletes) {
    std::string rows;
    AnswerList(IDD_OBJECT_LIST, &rows, {});
    // The result tells whether a sub-model was chosen, not whether it was deleted: a cancelled
    // list gives 0, while a no to the question further down still gives 1.
    EXPECT_EQ(DeleteSubModelByChoice(window, model), 0) << "no choice";

    DiagramModel* second = Sub(1)->model;
    AnswerList(IDD_OBJECT_LIST, &rows, {1});
    automation::AnswerMessageBox("delete the sub-model \"Second\"", IDNO);
    EXPECT_EQ(DeleteSubModelByChoice(window, model), 1);
    EXPECT_TRUE(IsWindow(subs[1])) << "kept after a no";
    EXPECT_EQ(Sub(1)->model, second);

    AnswerList(IDD_OBJECT_LIST, &rows, {1});
    automation::AnswerMessageBox("delete the sub-model \"Second\"", IDYES);
    EXPECT_EQ(DeleteSubModelByChoice(window, model), 1);
    // The window's closing is allowed to finish before its handle is tested.
    automation::PumpMessages();
    EXPECT_FALSE(IsWindow(subs[1]));
    EXPECT_EQ(FindSubModelByName(model, "Second"), model) << "no longer found";
    // Both prepared answers were used up, so the question was really asked each time.
    EXPECT_TRUE(automation::PendingAnswers().empty());
}

// Showing and hiding an object's symbol acts in the one model's window only; an object the
// model does not show is no error.
TEST_F(SubModelWindows, AnObjectsSymbolIsShownAndHiddenInOneModelsWindow) {
    SymbolInstance* a = Entity(0, 0);
    SelectOnly({a});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    // The object now has two symbols, one in each window; the steps below change one and check
    // that the other keeps its state.
    SymbolInstance* inSub = GetObjectSymbolInModel(a->object, Sub(0)->model);
    ASSERT_NE(inSub, nullptr);
    auto hidden = [](SymbolInstance* s) { return (s->display & SYMBOL_HIDDEN) != 0; };

    EXPECT_EQ(HideObjectSymbolInModel(a->object, Sub(0)->model), 1);
    EXPECT_TRUE(hidden(inSub));
    EXPECT_FALSE(hidden(a)) << "the root's symbol stays";
    EXPECT_EQ(ShowObjectSymbolInModel(a->object, Sub(0)->model), 1);
    EXPECT_FALSE(hidden(inSub));
    EXPECT_EQ(HideObjectSymbolInModel(a->object, model), 1);
    EXPECT_TRUE(hidden(a));
    EXPECT_FALSE(hidden(inSub));
    EXPECT_EQ(ShowObjectSymbolInModel(a->object, model), 1);
    EXPECT_FALSE(hidden(a));

    // An object without a symbol in the model counts as done, with 1, whereas a missing object or
    // model gives 0.
    EXPECT_EQ(HideObjectSymbolInModel(a->object, Sub(1)->model), 1) << "not shown there";
    EXPECT_EQ(HideObjectSymbolInModel(nullptr, model), 0);
    EXPECT_EQ(ShowObjectSymbolInModel(a->object, nullptr), 0);
}

// A refresh fits every symbol of the object to its contents, in each window, when the
// window adjusts automatically; otherwise the symbols keep their size.
TEST_F(SubModelWindows, RefreshingAnObjectFitsItsSymbolsWhereWindowsAdjust) {
    const LogRect big{0, 0, 12000, 9000};
    SymbolInstance* a = Add(CreateRectangleSymbol(&big));
    // The rectangle needs an object, since the copy and the refresh find its symbols through it.
    ObjectFor(a);
    SetTextSymbolText(a, "Order");
    SelectOnly({a});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    SymbolInstance* inSub = GetObjectSymbolInModel(a->object, Sub(0)->model);
    ASSERT_NE(inSub, nullptr);
    // Set back to the full size, so that the comparison below does not depend on what the copy did
    // to the rectangle.
    inSub->rect = big;
    // One window adjusts and the other does not, so a single refresh shows both outcomes: a
    // shrinks to its text while the copy keeps its width of 12000.
    document->autoAdjust = 1;
    Sub(0)->autoAdjust = 0;
    EXPECT_EQ(RefreshObjectSymbols(a->object), 1);
    EXPECT_LT(GetLogRectWidth(&a->rect), 12000) << "fitted to its text";
    EXPECT_TRUE(LogRectsEqual(&inSub->rect, &big)) << "that window does not adjust";

    Sub(0)->autoAdjust = 1;
    // Refreshes this one symbol by the setting of its own window, which has just been switched on.
    EXPECT_EQ(RefreshObjectSymbol(inSub), 1);
    EXPECT_LT(GetLogRectWidth(&inSub->rect), 12000);
    EXPECT_EQ(RefreshObjectSymbols(nullptr), 0);
    EXPECT_EQ(RefreshObjectSymbol(nullptr), 0);
}

// The sub-model's objects are edited in the select-objects dialog over the root's objects
// of the family's classes: objects taken out leave the sub-model with their symbols there,
// objects put in join it, and the application hears of the change.
TEST_F(SubModelWindows, EditSubModelObjectsMovesObjectsInAndOut) {
    // The dialog is asked for a family of classes by name, so the class record needs that family
    // name as well as the name string before the dialog offers its objects.
    ObjectClassRecord* things = FindObjectClassRecord(1);
    ASSERT_NE(things, nullptr);
    things->startsWithVowel = 1;
    things->nameStringId = IDS_TD_ENTITY;  // the dialog offers only classes with a name
    std::strcpy(things->familyName, "Things");
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    // The codes make the objects recognisable in the dialog, where the row of b is looked up by
    // its text.
    SetObjectCode(a->object, "ALPHA");
    SetObjectCode(b->object, "BRAVO");
    SelectOnly({a});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    DiagramModel* sub = Sub(0)->model;
    ASSERT_TRUE(IsObjectInOwnList(sub, a->object));

    // Both calls are refused before a dialog opens; none has been prepared at this point.
    EXPECT_EQ(EditSubModelObjects(window, Sub(0), "Others", 0, nullptr), 0) << "no class of that family";
    EXPECT_EQ(EditSubModelObjects(window, document, "Things", 0, nullptr), 0) << "the root is no sub-model";

    // The callback passed below has no captures and can reach this count only because it is
    // static. It is set to 0 by a separate step, as the initial value of a static is given only
    // once.
    static int refreshed;
    refreshed = 0;
    automation::OnDialogOpen(IDD_SELECT_CLASS_OBJECTS, [](HWND dialog) {
        // Empties the sub-model's side of the dialog, which is what makes a leave; b is then the
        // only object put in.
        automation::PressButton(dialog, IDC_CHOICE_REMOVE_ALL);
        // The row of BRAVO among the objects offered.
        const RecordTable* table = tq::GetListControlTable(dialog, IDC_CHOICE_AVAILABLE);
        int bravo = -1;
        std::string shown;
        // Looks through every cell, as the column of the code is not fixed here, and stops after
        // the row that has it. The texts seen are collected for the message shown when BRAVO is
        // not found.
        for (int i = 0; table != nullptr && i < CountTableRows(table) && bravo < 0; ++i) {
            for (int c = 0; c < CountTableColumns(table); ++c) {
                char text[64] = "";
                FormatTableCell(table, i, c, text, 63);
                shown += std::string(text) + "|";
                bravo = std::string(text) == "BRAVO" ? i : bravo;
            }
        }
        ASSERT_GE(bravo, 0) << shown;
        // An index of -1 with FALSE clears the selection of the whole list, so that Add moves
        // BRAVO alone.
        SendDlgItemMessage(dialog, IDC_CHOICE_AVAILABLE, LB_SETSEL, FALSE, -1);
        SendDlgItemMessage(dialog, IDC_CHOICE_AVAILABLE, LB_SETSEL, TRUE, bravo);
        // A list box sends no notice when its selection is set by a message, so the notice a
        // user's click would cause is sent by hand.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_CHOICE_AVAILABLE, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CHOICE_AVAILABLE)));
        automation::PressButton(dialog, IDC_CHOICE_ADD);
        automation::PressButton(dialog, IDOK);
    });
    const int result = EditSubModelObjects(
        window, Sub(0), "Things", 0, [](HWND, GraphWindowDocument*, DiagramModel*, SymbolInstance*, int) {
            ++refreshed;
            return 0;
        });
    EXPECT_NE(result, 0);
    EXPECT_FALSE(IsObjectInOwnList(sub, a->object));
    EXPECT_EQ(GetObjectSymbolInModel(a->object, sub), nullptr) << "its symbol left the sub-model";
    EXPECT_TRUE(IsObjectInOwnList(sub, b->object));
    // One object left and one joined, yet the application is told once for the whole edit.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(a->object->mainSymbol, a) << "the root keeps both";
}

}  // namespace
