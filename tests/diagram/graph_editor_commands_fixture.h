// The graph editor test host with a menu carrying every editor command, so that commands
// see their items' check marks, and helpers that send commands and build small graphs.
#pragma once

#include <cstring>
#include <string>

#include "diagram/graph_editor/graph_editor_commands.h"
#include "diagram/merged_chains.h"
#include "diagram/model_objects.h"
#include "diagram/object_symbols.h"
#include "diagram/symbols/symbol_attributes.h"
#include "diagram/symbols/symbol_class.h"
#include "diagram/symbols/symbol_sets.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/ini_profile.h"
#include "foundation/menu_items.h"
#include "tests/diagram/graph_editor_host.h"

namespace tq::test {

class GraphEditorCommandsHost : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        // A menu carrying every command whose check mark or grey state the editor keeps.
        menu = CreateMenu();
        HMENU popup = CreatePopupMenu();
        for (UINT id = 21021; id <= 21343; ++id)
            AppendMenu(popup, MF_STRING, id, ("item " + std::to_string(id)).c_str());
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&All");
        SetMenu(window, menu);
        automation::SetStrict(true);
    }

    void TearDown() override {
        WriteAppIniInt("LineStyle", 0);
        // No entry of this test's dialogs carries over to the next.
        FreeWindowParams();
        GraphEditorHost::TearDown();
    }

    void Command(UINT id) {
        SendMessage(window, WM_COMMAND, id, 0);
        automation::PumpMessages();
    }
    SymbolInstance* Rect(LONG x, LONG y, LONG w = 2000, LONG h = 1500) {
        const LogRect r{x, y, x + w, y + h};
        return Add(CreateRectangleSymbol(&r));
    }
    SymbolInstance* Line(POINT a, POINT b) { return Add(CreateLineSymbol(&a, &b)); }
    void Select(SymbolInstance* s) { SelectSymbol(nullptr, s); }
    bool Checked(UINT id) { return IsMenuItemChecked(menu, id) != 0; }
    bool Enabled(UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0; }
    void UpdateMenu() { ASSERT_EQ(UpdateGraphEditorMenu(window, menu, document), 1); }
    // The graph's live children once the pending undo record is made final.
    size_t LiveChildren() {
        CommitUndoRecords(&document->undo);
        size_t n = 0;
        for (SymbolInstance* s : Children())
            n += IsLiveSymbol(s) && (s->state & SYMBOL_STATE_DELETED) == 0 ? 1 : 0;
        return n;
    }
    GraphicObject* ObjectFor(SymbolInstance* s) {
        GraphicObject* object = CreateModelObject(model, 1);
        EXPECT_NE(object, nullptr);
        MoveSymbolToObject(object, s, document->graph);
        return object;
    }

    // The host's mergeable class: its symbols stand for objects and merge into chains.
    static constexpr DWORD kEntityClass = kHostMergeableClass;
    void RegisterEntityClass() { RegisterHostSymbolClasses(); }
    // An entity symbol with its own object, in the window's graph.
    SymbolInstance* Entity(LONG x, LONG y) {
        const LogRect r{x, y, x + 2000, y + 1500};
        SymbolInstance* s = Add(CreateSymbol(kEntityClass, &r));
        ObjectFor(s);
        return s;
    }

    HMENU menu = nullptr;
};

}  // namespace tq::test
