// The dictionary rows of a physical model's 4GL extended attributes: edit-style lines
// (GXNEDIT), display formats (GXNFRMT) and validation rules (GXNVALD), all owned by one
// model. A row is found, updated and deleted by its id within its model only, so an id
// of another model counts as unknown and that model's rows are never touched. New rows
// take their ids from the sequence "GXNX"; every write records the acting dictionary
// user and the time. Each operation runs inside the caller's transaction.
#pragma once

#include <cstdint>

#include "dictionary_db/cursor.h"
#include "pdm/four_gl_layouts.h"
#include "platform/win_types.h"

// True when the model has a row of that id; false when not, for id 0, or on an error.
bool EditStyleLineExists(HWND hwnd, LONG modelId, LONG id);
bool DisplayFormatExists(HWND hwnd, LONG modelId, LONG id);
bool ValidationRuleExists(HWND hwnd, LONG modelId, LONG id);

// The first row of that name (and line) in the model: 1 with its id and text (up to 254
// characters), 1 with id 0 and an empty text when there is none, 0 on an error.
int FindEditStyleLine(HWND hwnd, LONG modelId, const char* name, std::int16_t line, LONG* id, char* text);
int FindDisplayFormat(HWND hwnd, LONG modelId, const char* name, LONG* id, char* text);
int FindValidationRule(HWND hwnd, LONG modelId, const char* name, LONG* id, char* text);

// A new row with a new id, stored in the record first.
bool InsertEditStyleLine(HWND hwnd, LONG modelId, EditStyleLineRecord* record);
bool InsertDisplayFormat(HWND hwnd, LONG modelId, DisplayFormatRecord* record);
bool InsertValidationRule(HWND hwnd, LONG modelId, ValidationRuleRecord* record);

// The row of the record's id; when that changes no row, a new row is inserted instead.
bool UpdateEditStyleLine(HWND hwnd, LONG modelId, EditStyleLineRecord* record);
bool UpdateDisplayFormat(HWND hwnd, LONG modelId, DisplayFormatRecord* record);
bool UpdateValidationRule(HWND hwnd, LONG modelId, ValidationRuleRecord* record);

bool DeleteEditStyleLine(HWND hwnd, LONG modelId, LONG id);
bool DeleteDisplayFormat(HWND hwnd, LONG modelId, LONG id);
bool DeleteValidationRule(HWND hwnd, LONG modelId, LONG id);
// Every line of the model's style of that name.
bool DeleteEditStyle(HWND hwnd, LONG modelId, const char* name);

// Every 4GL row of the model: edit styles, then formats, then rules; stops at the first
// failure.
bool DeleteModelFourGlRows(HWND hwnd, LONG modelId);

// The model's rows in order (edit-style lines by name and line, the others by name). One
// row buffer per table: one open list per table at a time. A fetch that finds no more rows
// (or fails) closes the list and gives false; the close then has nothing left to do.
DbCursor OpenEditStyleCursor(HWND hwnd, LONG modelId);
DbCursor OpenDisplayFormatCursor(HWND hwnd, LONG modelId);
DbCursor OpenValidationRuleCursor(HWND hwnd, LONG modelId);
bool FetchEditStyleLine(HWND hwnd, DbCursor cursor, EditStyleLineRecord* record);
bool FetchDisplayFormat(HWND hwnd, DbCursor cursor, DisplayFormatRecord* record);
bool FetchValidationRule(HWND hwnd, DbCursor cursor, ValidationRuleRecord* record);
void CloseEditStyleCursor(HWND hwnd, DbCursor cursor);
void CloseDisplayFormatCursor(HWND hwnd, DbCursor cursor);
void CloseValidationRuleCursor(HWND hwnd, DbCursor cursor);
// True when the last list of the table ended at an error rather than at its last row.
bool FourGlListEndedInError();

namespace tq {
void ResetFourGlRowState();
}  // namespace tq
