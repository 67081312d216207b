// Checks of the names and codes typed into the editing dialogs of model objects: entered,
// by the rules, unique among the rows of the dialog's list, and, in a sub-model, a question
// when an object of the root model outside the list already has them (entering it attaches
// that object to the sub-model).
#pragma once

#include "diagram/diagram_model.h"
#include "foundation/records/record_table.h"
#include "platform/windows.h"

// Only for a sub-model: the first live object of the class in the root model that is no
// row's object of the list and has the name (case and accents ignored) or the code (equal
// to the given code in upper case, accents folded). column is the list's name or code
// column, kept for callers.
GraphicObject* FindRootObjectByName(HWND dialog, int listId, int column, const char* name, DWORD classId,
                                    DiagramModel* model);
GraphicObject* FindRootObjectByCode(HWND dialog, int listId, int column, const char* code, DWORD classId,
                                    DiagramModel* model);

// The field checked (CheckNameField / CheckCodeField), then unique among the other rows
// (the own object's row aside), then Yes to the question about a root object. 1 accepted.
int CheckNameForSubModel(HWND dialog, int listId, int column, const void* ownObject, DWORD classId,
                         DiagramModel* model, int nameField);
int CheckCodeForSubModel(HWND dialog, int listId, int column, const void* ownObject, DWORD classId,
                         DiagramModel* model, int codeField);

// The same for the record's cell of a grid row, after the grid's own name and code checks.
// Without a model only the rows are compared.
int CheckGridNameUnique(HWND dialog, int controlId, int column, DWORD classId, DiagramModel* model,
                        TableRecord* record);
int CheckGridCodeUnique(HWND dialog, int controlId, int column, DWORD classId, DiagramModel* model,
                        TableRecord* record);
