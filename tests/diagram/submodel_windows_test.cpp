// A root model and two sub-models, each in a graph editor window of the test host: binding,
// the save question, link ends moved across windows, copying and moving between models, the
// target list, revealing and the sub-model symbol commands.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/link_bindings.h"
#include "diagram/links.h"
#include "diagram/model_window_bindings.h"
#include "diagram/object_list_state.h"
#include "diagram/point_lists.h"
#include "diagram/submodel_windows.h"
#include "foundation/dialog_params.h"
#include "foundation/record_lists.h"
#include "foundation/record_table.h"
#include "resources/diagram_ids.h"
#include "tests/diagram/object_windows_fixture.h"

namespace {

namespace automation = tq::automation;

class SubModelWindows : public tq::test::SubModelWindowsHost {
protected:
    void TearDown() override {
        tq::ResetObjectListDialogState();
        SubModelWindowsHost::TearDown();
    }
    static std::vector<SymbolInstance*> ChildrenOf(GraphWindowDocument* d) {
        std::vector<SymbolInstance*> out;
        PointerList* list = &AsGroupSymbol(d->graph)->children;
        for (LONG i = 0; i < list->count; ++i)
            out.push_back(static_cast<SymbolInstance*>(GetPointerAt(list, i)));
        return out;
    }
    // The names of the rows the next list dialog offers; it is then answered.
    void AnswerList(int templateId, std::string* rows, std::vector<int> pick) {
        automation::OnDialogOpen(templateId, [rows, pick, templateId](HWND dialog) {
            const RecordTable* table = tq::GetListControlTable(dialog, IDC_OBJECT_LIST);
            for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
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
                MapDialogRect(dialog, &row);
                automation::DoubleClick(GetDlgItem(dialog, IDC_OBJECT_LIST), 20,
                                        row.bottom * pick[0] + row.bottom / 2);
                return;
            }
            automation::PressButton(dialog, pick.empty() ? IDCANCEL : IDOK);
        });
    }
};

TEST_F(SubModelWindows, SubModelWindowsJoinTheRootsFamily) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Sub(i)->model->parent, model);
        EXPECT_EQ(Sub(i)->owningDocument, document);
        EXPECT_EQ(GetRootGraph(Sub(i)->graph), document->graph);
    }
    EXPECT_EQ(ShowSubModelWindow(nullptr, window, model, Sub(0)->model, tq::test::CreateEmptyEditorWindow),
              subs[0])
        << "an open sub-model is brought forward, not opened twice";
    EXPECT_EQ(FindSubModelByName(model, "Second"), Sub(1)->model);
    EXPECT_EQ(FindSubModelByName(model, "second"), model) << "names compare exactly";
}

TEST_F(SubModelWindows, AttachingTheSameModelCommitsNothing) {
    SymbolInstance* a = Rect(0, 0, 500, 500);
    Select(a);
    const LogRect before = a->rect;
    Command(21121);
    EXPECT_EQ(AttachModelToWindow(document, model), 0);
    Command(21061);
    EXPECT_TRUE(LogRectsEqual(&a->rect, &before)) << "the fit could still be undone";
}

TEST_F(SubModelWindows, OnlyAChangedRootAsksToBeSaved) {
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
    SelectOnly({a, b, c, link});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    SelectOnly({a, b, link});
    ASSERT_EQ(CopySelectionToWindow(subs[1], window, 0), 1);
    SymbolInstance* firstLink = GetObjectSymbolInModel(link->object, Sub(0)->model);
    ASSERT_NE(firstLink, nullptr);
    ASSERT_NE(GetObjectSymbolInModel(link->object, Sub(1)->model), nullptr);

    POINT centre;
    GetLogRectCentre(&centre, &c->rect);
    EXPECT_EQ(ReattachLinkEnd(document, link, c, &centre, 0), 1);
    EXPECT_EQ(SymbolFromHandle(GetLinkEndHandle(link)), c);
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
    SelectOnly({a});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    ASSERT_EQ(ChildrenOf(Sub(0)).size(), 1u);

    SelectOnly({a, c, ab, ac});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    DiagramModel* sub = Sub(0)->model;
    EXPECT_EQ(ChildrenOf(Sub(0)).size(), 3u) << "a once, c, and the link between them";
    EXPECT_NE(GetObjectSymbolInModel(c->object, sub), nullptr);
    EXPECT_NE(GetObjectSymbolInModel(ac->object, sub), nullptr);
    EXPECT_EQ(GetObjectSymbolInModel(ab->object, sub), nullptr) << "b is not there";
    EXPECT_TRUE(IsObjectInOwnList(sub, c->object));
    EXPECT_EQ(ChildrenOf(document).size(), 5u) << "a copy leaves the source alone";
}

TEST_F(SubModelWindows, AMoveDeletesTheSourceAfterTheCopy) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SymbolInstance* ab = ObjectLink(a, b);
    GraphicObject* objects[] = {a->object, b->object, ab->object};
    SelectOnly({a, b, ab});
    ASSERT_EQ(CopySelectionToWindow(subs[1], window, 1), 1);
    EXPECT_TRUE(ChildrenOf(document).empty());
    EXPECT_EQ(ChildrenOf(Sub(1)).size(), 3u);
    for (GraphicObject* object : objects)
        EXPECT_NE(GetObjectSymbolInModel(object, Sub(1)->model), nullptr) << "the copies keep their objects";
}

TEST_F(SubModelWindows, TheTargetListNeverOffersTheSourceModel) {
    std::string rows;
    Rect(0, 0);
    EXPECT_EQ(
        CopySelectionToModelWindow(nullptr, subs[0], Sub(0)->model, tq::test::CreateEmptyEditorWindow, 0),
        nullptr)
        << "nothing selected in the first sub-model: no list";

    const LogRect r{0, 0, 1000, 1000};
    SymbolInstance* inFirst = CreateRectangleSymbol(&r);
    AddGroupChild(Sub(0)->graph, inFirst);
    SelectSymbol(nullptr, inFirst);
    AnswerList(IDD_OBJECT_LIST, &rows, {});
    EXPECT_EQ(
        CopySelectionToModelWindow(nullptr, subs[0], Sub(0)->model, tq::test::CreateEmptyEditorWindow, 0),
        nullptr);
    EXPECT_EQ(rows, "Root Second");

    rows.clear();
    Command(21068);
    AnswerList(IDD_OBJECT_LIST, &rows, {1});
    EXPECT_EQ(CopySelectionToModelWindow(nullptr, window, model, tq::test::CreateEmptyEditorWindow, 0),
              subs[1]);
    EXPECT_EQ(rows, "First Second");
    EXPECT_EQ(ChildrenOf(Sub(1)).size(), 1u);
}

TEST_F(SubModelWindows, RevealZoomsWithCtrlAndScrollsWithout) {
    SymbolInstance* a = Entity(40000, 30000);
    SetViewZoom(view, 12800.0f, nullptr, 1);
    const float zoom = view->viewPort.zoom;
    EXPECT_EQ(RevealObjectSymbolInModel(a->object, model), 1);
    EXPECT_EQ(view->viewPort.zoom, zoom);
    POINT centre, shown;
    GetLogRectCentre(&centre, &a->rect);
    GetLogRectCentre(&shown, &view->viewPort.logicalWindow);
    EXPECT_LE(std::abs(shown.x - centre.x), 200);
    EXPECT_LE(std::abs(shown.y - centre.y), 200);
    EXPECT_NE(a->display & SYMBOL_SELECTED, 0u);

    automation::SetKeyDown(VK_CONTROL, true);
    EXPECT_EQ(RevealObjectSymbolInModel(a->object, model), 1);
    automation::SetKeyDown(VK_CONTROL, false);
    EXPECT_LT(view->viewPort.zoom, zoom) << "zoomed in on the symbol";
}

TEST_F(SubModelWindows, SelectingSubModelSymbolsSkipsHiddenOnes) {
    SymbolInstance* a = Entity(0, 0);
    SymbolInstance* b = Entity(6000, 0);
    SymbolInstance* outside = Entity(0, 6000);
    SelectOnly({a, b});
    ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
    HideSymbol(nullptr, b);
    SelectOnly({outside});

    std::string rows;
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {0});
    EXPECT_EQ(SelectSubModelSymbols(window, model), 1);
    EXPECT_EQ(rows, "First Second");
    EXPECT_NE(a->display & SYMBOL_SELECTED, 0u);
    EXPECT_EQ(b->display & SYMBOL_SELECTED, 0u) << "hidden";
    EXPECT_EQ(outside->display & SYMBOL_SELECTED, 0u) << "the selection was cleared first";

    rows.clear();
    AnswerList(IDD_OBJECT_LIST_MULTI, &rows, {0});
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

    EXPECT_EQ(DetachObjectFromSubModel(sub, 1, a->object, 1), 1);
    EXPECT_FALSE(IsObjectInOwnList(sub, a->object));
    EXPECT_EQ(GetObjectSymbolInModel(a->object, sub), nullptr);
    EXPECT_EQ(ChildrenOf(Sub(0)).size(), 1u);
    EXPECT_EQ(a->object->mainSymbol, a) << "the root keeps the object and its symbol";
    EXPECT_EQ(DetachObjectFromSubModel(sub, 1, a->object, 1), 0) << "no longer in the sub-model";
    EXPECT_EQ(DetachObjectFromSubModel(nullptr, 1, b->object, 1), 0);

    EXPECT_EQ(DetachObjectFromSubModel(model, 0, b->object, 0), 1);
    EXPECT_EQ(ChildrenOf(document).size(), 1u) << "the root's symbol of b went";
}

}  // namespace
