/*
 * Decides whether a name or code entered for a model object can be accepted, from a dialog field
 * or from a grid cell. Each check runs from the cheapest refusal to the question: the form of the
 * text, then the other rows of the list, then the objects of the root model. The searches by name
 * and by code share one scan that differs only in its comparison. The message variables are shared
 * state, so they are set before the box that may use them.
 */
#include "diagram/list_object_checks.h"

#include <cstring>
#include <unordered_set>

#include "diagram/object_names.h"
#include "foundation/message_boxes.h"
#include "foundation/name_code_fields.h"
#include "foundation/records/record_grid.h"
#include "foundation/records/record_lists.h"
#include "foundation/string_utils.h"
#include "foundation/template_variables.h"
#include "resources/lists_ids.h"

namespace {

constexpr int kFieldChars = 30;

// Compared in upper case with accents folded; a text longer than a field never matches.
std::string Folded(const char* text) {
    char buffer[kFieldChars + 1];
    CopyStringN(buffer, text, kFieldChars);
    UpperCaseFolded(buffer);
    return buffer;
}

template <typename Matches>
GraphicObject* FindRootObject(HWND dialog, int listId, DWORD classId, DiagramModel* model, Matches matches) {
    if (!IsSubModelDiagram(model))
        return nullptr;
    std::unordered_set<const void*> rows;
    // The objects already in the list are gathered first, so that each root object needs one
    // lookup instead of a walk over the rows. Without a table the set stays empty and no object is
    // excluded.
    if (const RecordTable* table = tq::GetListControlTable(dialog, listId))
        for (int i = 0; i < CountTableRows(table); ++i)
            rows.insert(GetTableRow(table, i)->object);
    DiagramModel* root = GetRootDiagramModel(model);
    // The scan moves the root model's cursor, so the cursor is pushed before and popped after it.
    // The loop is left with break, not return, so that the pop also runs on a match.
    PushDiagramObjectCursor(root);
    BeginDiagramObjectScan(root);
    GraphicObject* found = nullptr;
    while (GraphicObject* object = NextDiagramObjectOfClass(root, classId)) {
        if (rows.count(object) == 0 && matches(object)) {
            found = object;
            break;
        }
    }
    PopDiagramObjectCursor(root);
    return found;
}

int AskAttach(HWND dialog, UINT questionId) {
    // Anything but Yes gives 0, so the callers refuse the entry.
    return ShowConfirmBox(dialog, questionId, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

void SetTextVariable(const char* name, const char* text) {
    char value[kFieldChars + 1];
    CopyStringN(value, text, kFieldChars);
    SetVariable(name, VAR_TEXT, value);
}

}  // namespace

GraphicObject* FindRootObjectByName(HWND dialog, int listId, int, const char* name, DWORD classId,
                                    DiagramModel* model) {
    if (name == nullptr)
        return nullptr;
    const std::string wanted = Folded(name);
    return FindRootObject(dialog, listId, classId, model,
                          [&](const GraphicObject* object) { return Folded(object->name) == wanted; });
}

GraphicObject* FindRootObjectByCode(HWND dialog, int listId, int, const char* code, DWORD classId,
                                    DiagramModel* model) {
    if (code == nullptr)
        return nullptr;
    const std::string wanted = Folded(code);
    // Only the given code is folded; the stored one is compared as it stands. Typing "cust" finds
    // a stored "CUST".
    return FindRootObject(dialog, listId, classId, model,
                          [&](const GraphicObject* object) { return wanted == object->code; });
}

int CheckNameForSubModel(HWND dialog, int listId, int column, const void* ownObject, DWORD classId,
                         DiagramModel* model, int nameField) {
    char name[kFieldChars + 1];
    if (!CheckNameField(dialog, nameField, name))
        return 0;
    // A clash within the list is an error and cannot be confirmed away, so it is tested before the
    // root model, where the user has a choice.
    if (IsNameUsedInList(dialog, listId, column, ownObject, name)) {
        SetClassAndNameVariables(classId, name);
        ShowFieldError(dialog, nameField, IDS_SAME_NAME_EXISTS);
        return 0;
    }
    // Outside a sub-model the search gives null at once, so the name is accepted here without a
    // question.
    if (FindRootObjectByName(dialog, listId, column, name, classId, model) == nullptr)
        return 1;
    SetClassAndNameVariables(classId, name);
    return AskAttach(dialog, IDS_ASK_ATTACH_SAME_NAME);
}

int CheckCodeForSubModel(HWND dialog, int listId, int column, const void* ownObject, DWORD classId,
                         DiagramModel* model, int codeField) {
    char code[kFieldChars + 1];
    if (!CheckCodeField(dialog, codeField, code))
        return 0;
    if (IsCodeUsedInList(dialog, listId, column, ownObject, code)) {
        SetClassAndCodeVariables(classId, code);
        ShowFieldError(dialog, codeField, IDS_SAME_CODE_EXISTS);
        return 0;
    }
    // Null also stands for a model that is no sub-model; the question is asked only when a root
    // object outside the list has the code.
    if (FindRootObjectByCode(dialog, listId, column, code, classId, model) == nullptr)
        return 1;
    SetClassAndCodeVariables(classId, code);
    return AskAttach(dialog, IDS_ASK_ATTACH_SAME_CODE);
}

int CheckGridNameUnique(HWND dialog, int controlId, int column, DWORD classId, DiagramModel* model,
                        TableRecord* record) {
    // Set ahead of the grid's own check, so that the class is already in place for a message from
    // it as well as for the question below.
    SetClassMessageVariables(classId);
    if (!tq::CheckGridRowNameUnique(dialog, controlId, column, record))
        return 0;
    char name[kFieldChars + 1] = "";
    // Without a record or a cell text there is nothing to look up in the root model, so the result
    // of the grid's check stands.
    if (record == nullptr || !FormatRecordCell(record, column, name, kFieldChars))
        return 1;
    if (FindRootObjectByName(dialog, controlId, column, name, classId, model) == nullptr)
        return 1;
    // Only the name is still to be set, as the class variables were filled at the start.
    SetTextVariable("@OBJTNAME", name);
    return AskAttach(dialog, IDS_ASK_ATTACH_SAME_NAME);
}

int CheckGridCodeUnique(HWND dialog, int controlId, int column, DWORD classId, DiagramModel* model,
                        TableRecord* record) {
    SetClassMessageVariables(classId);
    if (!tq::CheckGridRowCodeUnique(dialog, controlId, column, record))
        return 0;
    char code[kFieldChars + 1] = "";
    // As for names, a missing record or cell text ends the check with success, since the grid's
    // check has already passed.
    if (record == nullptr || !FormatRecordCell(record, column, code, kFieldChars))
        return 1;
    if (FindRootObjectByCode(dialog, controlId, column, code, classId, model) == nullptr)
        return 1;
    SetTextVariable("@OBJTCODE", code);
    return AskAttach(dialog, IDS_ASK_ATTACH_SAME_CODE);
}
