// The graph editor host set up for the sub-model dialogs and commands: its root model knows
// its window, the window makes sub-models, and the grid and bitmap-button classes are loaded.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "diagram/submodel_list_dialog.h"
#include "foundation/bitmap_button.h"
#include "foundation/object_lists.h"
#include "listview/datatbl.h"
#include "tests/diagram/graph_editor_host.h"

namespace tq::test {

// The grid of an open dialog, driven as a user drives it.
struct GridDriver {
    HWND dialog;
    int id;

    HWND Window() const { return GetDlgItem(dialog, id); }
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return SendMessage(Window(), msg, w, l); }
    LONG Rows() const { return static_cast<LONG>(Send(DTM_GETROWCOUNT)); }
    LONG Current() const { return static_cast<LONG>(Send(DTM_GETCURROW)); }
    std::string Cell(int column, LONG row) const {
        char cell[kDataTblMaxRowBytes] = "";
        Send(DTM_SETACCESS, column, row);
        Send(DTM_GETCELL, 0, reinterpret_cast<LPARAM>(cell));
        return cell;
    }
    LONG Find(const std::string& name) const {
        for (LONG i = 0; i < Rows(); ++i)
            if (Cell(0, i) == name)
                return i;
        return -1;
    }
    void Click(int column, LONG row) const {
        RECT rc{0, row, 0, 0};
        ASSERT_TRUE(Send(DTM_GETCELLRECT, column, reinterpret_cast<LPARAM>(&rc)));
        automation::Click(Window(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        automation::PumpMessages();
    }
    // A click makes the cell current; the first key typed opens its editor with that key.
    void Type(int column, LONG row, const std::string& text) const {
        if (row != Current() || column != LOWORD(Send(DTM_GETCURCOL)))
            Click(column, row);
        automation::TypeText(text);
        automation::PumpMessages();
        automation::PressKey(VK_RETURN);
        automation::PumpMessages();
    }
    void Select(const std::string& name) const {
        const LONG row = Find(name);
        ASSERT_GE(row, 0) << name;
        Click(0, row);
    }
};

inline DiagramModel* MakeHostSubModel(int) {
    return CreateDiagramModel(0, 0, 1);
}

class SubModelHost : public GraphEditorHost {
protected:
    void SetUp() override {
        GraphEditorHost::SetUp();
        RegisterBitmapButtonClass(nullptr);
        library = LoadLibrary(TQ_DATATBL_LIBRARY);
        ASSERT_NE(library, nullptr);
        model->applicationData = reinterpret_cast<ULONG_PTR>(window);
        document->subModelCreator = MakeHostSubModel;
        std::snprintf(model->name, sizeof model->name, "Orders");
        std::snprintf(model->code, sizeof model->code, "ORD");
        std::snprintf(model->projectName, sizeof model->projectName, "Sales dept");
        std::snprintf(model->projectCode, sizeof model->projectCode, "SD");
        std::snprintf(model->author, sizeof model->author, "Ann");
        model->projectId = 7;
        sales = AddSub("Sales", "SAL");
        stock = AddSub("Stock", "stk");  // read so from a file: codes are compared as stored
    }
    void TearDown() override {
        tq::ResetSubModelListState();
        GraphEditorHost::TearDown();
        if (library != nullptr)
            FreeLibrary(library);
    }

public:
    DiagramModel* AddSub(const char* name, const char* code) {
        DiagramModel* sub = CreateDiagramModel(0, 0, 1);
        std::snprintf(sub->name, sizeof sub->name, "%s", name);
        std::snprintf(sub->code, sizeof sub->code, "%s", code);
        AddSubModelToRoot(model, sub);
        return sub;
    }
    LONG SubModelCount() const { return model->subModels.count; }
    // The root's live sub-models as "name:code", sorted, then how many records the root
    // holds in all (deletion marks included).
    std::string SubModels() {
        std::vector<std::string> live;
        BeginSubModelScan(model);
        while (DiagramModel* sub = NextSubModel(model))
            live.push_back(std::string(sub->name) + ":" + sub->code);
        std::sort(live.begin(), live.end());
        std::string out;
        for (const std::string& s : live)
            out += s + " ";
        return out + "(" + std::to_string(model->subModels.count) + ")";
    }

protected:
    HMODULE library = nullptr;
    DiagramModel* sales = nullptr;
    DiagramModel* stock = nullptr;
};

}  // namespace tq::test
