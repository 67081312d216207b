// The differences of one object between the model file and the dictionary, as the Display
// button of the update question shows them: one row per compared attribute with both
// values and a mark where they differ, and a zoom on one attribute's two whole values.
#pragma once

#include "foundation/records/record_table.h"
#include "platform/win_types.h"
#include "repository/change_report.h"

// The object dialog's result, or 0 when it cannot be shown (its class cannot compare, a
// row cannot be filled or the object cannot be named).
int ShowObjectDifferences(HWND window, const ComparisonContext* context);
// The same as the Display handler of the update question (argument: a ComparisonContext).
int DisplayObjectDifferences(HWND dialog, void* argument);

// The zoom of one column: text and long-text columns only, else 0.
int ShowCellDifference(HWND window, const char* designation, const TableRecord* fileRow,
                       const TableRecord* dictionaryRow, int column);
int ShowTextDifference(HWND window);
int ShowLongTextDifference(HWND window);

// One value of the list: texts at most 79 characters, numbers and truth values as words,
// long texts their start with control characters shown as "*". 0 for other types.
int SetComparisonCell(TableRecord* listRow, int listColumn, const TableRecord* source, int sourceColumn);
// The list table gets one row per compared column of the shown object.
int FillComparisonList(HWND dialog, RecordTable* listTable);

INT_PTR CALLBACK ObjectDifferencesDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CellDifferenceDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
