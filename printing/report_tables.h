// Tables in a report: text columns with a width in twips, stretched over the free width of
// the body, and rows laid out one line each; a table that runs over a page break repeats
// its title row on the next page.
#pragma once

#include <initializer_list>

#include "printing/report_model.h"

bool InitReportTable(ReportTable* table);
// The title is cut to 30 characters. displayWidth: the most characters shown on text pages.
bool AddReportTableColumn(ReportTable* table, LPCSTR title, LONG displayWidth, LONG width, int leftSpacing,
                          int rightSpacing);
// Shares the body's free width among columns first .. first + count - 1, in proportion to
// their widths, and sets every column's x.
bool StretchTableColumns(ReportTable* table, int first, int count);

bool BeginReportTable(ReportTable* table);
// Cells in column order up to the first null; texts longer than 255 characters are cut.
bool AddReportTableRow(std::initializer_list<LPCSTR> cells);
bool AddReportTableEmptyRow();
bool EndReportTable();
int FreeReportTable(ReportTable* table);
