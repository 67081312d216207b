// An editing dialog of model objects as the program's: an owner-drawn list bound to a table
// of (name, code, annotation mark) rows, one per object, and the name and code fields.
#pragma once

#include <initializer_list>

#include "foundation/name_code_rules.h"
#include "foundation/records/record_lists.h"
#include "platform/windows.h"
#include "tests/diagram/object_list_fixture.h"
#include "tests/support/dialog_template.h"

namespace tq::test {

// Only the table attached to the list when the test ends is destroyed, so a test that attaches a
// second one must destroy the first itself.
class ListObjectsFixture : public ObjectListFixture {
protected:
    static constexpr int kList = 100;
    static constexpr int kNameField = 101;
    static constexpr int kCodeField = 102;
    // These numbers index both the column definitions and the cells of each row, so they must stay
    // within 0 to 2 while Attach declares three columns.
    static constexpr int kNameColumn = 0;
    static constexpr int kCodeColumn = 1;
    static constexpr int kMarkColumn = 2;

    void SetUp() override {
        ObjectListFixture::SetUp();
        SetDefaultNameRules();
        SetDefaultCodeRules();
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        static const res::DialogControl controls[] = {
            {"LISTBOX", "", false, kList,
             kChild | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL, 0, 0, 4, 4, 200, 80},
            {"EDIT", "", false, kNameField, kChild | ES_AUTOHSCROLL, 0, 0, 4, 90, 90, 12},
            {"EDIT", "", false, kCodeField, kChild | ES_AUTOHSCROLL, 0, 0, 100, 90, 90, 12},
        };
        const res::DialogTemplate t = MakeDialogTemplate("Entities", 220, 110, controls);
        // The dialog is modeless: the call returns with the window alive and the test body works
        // on it directly, so TearDown has to destroy it.
        dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, Proc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        // The handle is null when SetUp failed its assertion, because googletest still runs
        // TearDown then.
        if (dialog != nullptr) {
            // The list itself is asked for its table, so a test that never called Attach has
            // nothing to destroy. Table and window parameters go before DestroyWindow, as both are
            // reached through the list's window.
            if (RecordTable* attached = tq::GetListControlTable(dialog, kList))
                DestroyRecordTable(attached);
            DetachWindowParams(GetDlgItem(dialog, kList));
            DestroyWindow(dialog);
        }
        tq::ResetNameCodeRulesState();
        ObjectListFixture::TearDown();
    }

    // One row per object, in order; marked when the object has an annotation.
    RecordTable* Attach(std::initializer_list<GraphicObject*> objects) {
        ColumnDef defs[3];
        InitColumnDefEntry(defs, kNameColumn, "NAME", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kCodeColumn, "CODE", CELL_TEXT, 30);
        InitColumnDefEntry(defs, kMarkColumn, "A", CELL_BOOL, 0);
        for (int i = 0; i < 3; ++i)
            defs[i].listWidth = i == kMarkColumn ? 10 : 60;
        table = CreateRecordTable(defs, 3);
        // Row numbers follow the argument order: Attach({kept, fresh}) puts kept in row 0 and
        // fresh in row 1, and the tests address rows that way.
        for (GraphicObject* object : objects) {
            TableRecord* row = NewTableRecord(table);
            SetRecordCellFromText(row, kNameColumn, object->name);
            SetRecordCellFromText(row, kCodeColumn, object->code);
            // The mark is read from the object once, here; a later change of the annotation has to
            // update the cell separately.
            SetRecordCellBool(row, kMarkColumn, object->annotation != nullptr);
            row->object = object;
            AppendTableRow(table, row);
        }
        AttachTableToListControl(dialog, kList, table);
        return table;
    }

    HWND dialog = nullptr;
    RecordTable* table = nullptr;

private:
    static INT_PTR CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        // An owner-drawn list sends its measure and draw messages to the parent, and for a
        // fixed-height list the measuring comes even before WM_INITDIALOG, so this check comes
        // first.
        if (HandleListBoxOwnerDraw(window, msg, wParam, lParam))
            return TRUE;
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    }
};

}  // namespace tq::test
