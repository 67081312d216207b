// Models for the object list dialogs: objects of the tests' classes with given names and
// codes, and readers of what a list dialog shows.
#pragma once

#include <string>

#include "diagram/model_names.h"
#include "diagram/object_list_state.h"
#include "foundation/dialogs/dialog_options.h"
#include "foundation/dialogs/dialog_params.h"
#include "foundation/list_controls.h"
#include "foundation/records/record_lists.h"
#include "tests/diagram/model_fixture.h"

namespace tq::test {

class ObjectListFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        SetSortByNameOption(1);
    }
    void TearDown() override {
        tq::ResetObjectListDialogState();
        FreeWindowParams();  // no entry of this test's dialogs carries over
        ModelFixture::TearDown();
    }

    GraphicObject* Make(DWORD classId, const char* name, const char* code, bool deleted = false) {
        GraphicObject* object = CreateModelObject(Root(), classId);
        SetObjectName(object, name);
        SetObjectCode(object, code);
        if (deleted)
            object->status |= MODEL_OBJECT_DELETED;
        return object;
    }

    static std::string Caption(HWND window) {
        char text[256] = "";
        GetWindowText(window, text, sizeof text);
        return text;
    }
    // The rows of a record-bound list as "number:name:code" in list order.
    static std::string Rows(HWND dialog, int listId) {
        const RecordTable* table = tq::GetListControlTable(dialog, listId);
        std::string out;
        for (int i = 0; table != nullptr && i < CountTableRows(table); ++i) {
            char number[16], name[40], code[40];
            FormatTableCell(table, i, 0, number, 15);
            FormatTableCell(table, i, 1, name, 39);
            FormatTableCell(table, i, 2, code, 39);
            out += std::string(out.empty() ? "" : " ") + number + ":" + name + ":" + code;
        }
        return out;
    }
    // The items of a plain list box, blank-separated.
    static std::string Items(HWND dialog, int listId) {
        std::string out;
        for (int i = 0; i < ListBoxGetCount(dialog, listId); ++i) {
            char text[40] = "";
            ListBoxGetItemText(dialog, listId, i, text, 39);
            out += std::string(out.empty() ? "" : " ") + text;
        }
        return out;
    }
    static std::string Names(const PointerList* list) {
        if (list == nullptr)
            return "<none>";
        std::string out;
        for (LONG i = 0; i < list->count; ++i)
            out +=
                std::string(out.empty() ? "" : " ") + static_cast<ObjectHeader*>(GetPointerAt(list, i))->name;
        return out;
    }
};

}  // namespace tq::test
