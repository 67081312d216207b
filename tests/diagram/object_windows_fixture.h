// The graph editor test host with its root model ("Root") shown in its window and two
// sub-model windows, "First" and "Second". The object windows add objects: a and b are
// linked entities shown in the first sub-model with their link, a also in the second; c
// stands alone in the root. Deletion is asked nothing there ("ConfirmDelete" off).
#pragma once

#include <cstring>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/links.h"
#include "diagram/point_lists.h"
#include "diagram/submodel_windows.h"
#include "diagram/symbols/symbol_deletion.h"
#include "foundation/object_pool.h"
#include "tests/diagram/graph_editor_commands_fixture.h"

namespace tq::test {

class SubModelWindowsHost : public GraphEditorCommandsHost {
protected:
    void SetUp() override {
        GraphEditorCommandsHost::SetUp();
        RegisterEntityClass();
        std::strcpy(model->name, "Root");
        for (int i = 0; i < 2; ++i) {
            DiagramModel* sub = CreateDiagramModel(0, 0, 1);
            std::strcpy(sub->name, i == 0 ? "First" : "Second");
            subs[i] = ShowSubModelWindow(nullptr, window, model, sub, CreateEmptyEditorWindow);
            ASSERT_NE(subs[i], nullptr);
        }
    }
    void TearDown() override {
        for (HWND sub : subs)
            if (IsWindow(sub))
                DestroyWindow(sub);
        GraphEditorCommandsHost::TearDown();
    }
    GraphWindowDocument* Sub(int i) { return GetGraphEdtData(subs[i]); }
    SymbolInstance* ObjectLink(SymbolInstance* from, SymbolInstance* to) {
        POINT pa, pb;
        GetLogRectCentre(&pa, &from->rect);
        GetLogRectCentre(&pb, &to->rect);
        const POINT path[] = {pa, pb};
        SymbolInstance* link = CreateLinkSymbol(from, to, path, 2);
        InsertLinkIntoGroup(document->graph, link);
        MoveSymbolToObject(CreateLinkObject(model, 1, from->object, to->object), link, document->graph);
        return link;
    }
    void SelectOnly(std::vector<SymbolInstance*> symbols) {
        ApplyOperationToObjects(document->graph, nullptr, FILTER_ALL, OPERATION_UNSELECT, 0, nullptr);
        for (SymbolInstance* s : symbols)
            Select(s);
    }

    HWND subs[2] = {};
};

class ObjectWindows : public SubModelWindowsHost {
protected:
    void SetUp() override {
        SubModelWindowsHost::SetUp();
        if (HasFatalFailure())
            return;
        SetConfirmDelete(0);
        a = Entity(0, 0);
        b = Entity(6000, 0);
        c = Entity(0, 6000);
        ab = ObjectLink(a, b);
        SelectOnly({a, b, ab});
        ASSERT_EQ(CopySelectionToWindow(subs[0], window, 0), 1);
        SelectOnly({a});
        ASSERT_EQ(CopySelectionToWindow(subs[1], window, 0), 1);
        SelectOnly({});
    }
    void TearDown() override {
        automation::SetKeyDown(VK_SHIFT, false);
        SetConfirmDelete(1);
        SubModelWindowsHost::TearDown();
    }
    // Every symbol of the object, in the root and both sub-models.
    static std::vector<SymbolInstance*> SymbolsOf(GraphicObject* object) {
        std::vector<SymbolInstance*> out;
        if (object->mainSymbol != nullptr)
            out.push_back(object->mainSymbol);
        for (LONG i = 0; object->extraSymbols != nullptr && i < object->extraSymbols->count; ++i)
            out.push_back(static_cast<SymbolInstance*>(GetPointerAt(object->extraSymbols, i)));
        return out;
    }
    static bool Shown(const SymbolInstance* s) {
        return (s->state & SYMBOL_STATE_DELETED) == 0 && (s->display & SYMBOL_HIDDEN) == 0;
    }
    static bool Gone(const SymbolInstance* s) {
        return (s->state & SYMBOL_STATE_DELETED) != 0 && (s->display & SYMBOL_HIDDEN) != 0;
    }
    void SendCommand(HWND to, UINT id) {
        SendMessage(to, WM_COMMAND, id, 0);
        automation::PumpMessages();
    }

    SymbolInstance *a = nullptr, *b = nullptr, *c = nullptr, *ab = nullptr;
};

}  // namespace tq::test
