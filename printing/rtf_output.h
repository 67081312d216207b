// RTF files (output kinds 3 to 6): the report's start, each finished page and its end written
// as a Rich Text Format document on the report file. The kinds differ in where page headers
// and footers go (3 and 6: section header and footer groups with date and page fields; 4 and
// 5: plain paragraphs on each page), in boxes and cell borders, and in details of tables.
//
// Text goes out as ANSI RTF: every value is escaped after %NAME% expansion, so a brace or a
// backslash in a name is text, never RTF; characters above 127 are written as \'xx.
#pragma once

#include <string>
#include <vector>

#include "printing/report_model.h"

bool StartRtfDocument();
int EndRtfDocument();
// Once per finished page.
bool WriteRtfPage();

int StartRtfPage();
// Each answers the y below what it wrote.
LONG WriteRtfParagraph(const ReportParagraph* paragraph, LONG y);
LONG WriteRtfTable(const ReportTable* table, LONG y);
// titleRow: the row of column titles; rowIndex counts the other rows from 0.
LONG WriteRtfRowDefinition(const ReportTable* table, LONG y, int titleRow, int rowIndex);
// row: the cells of a row, or none for the title row.
int WriteRtfCell(const ReportTable* table, const std::vector<std::string>* row, int column, int titleRow);
int EndRtfRow(const ReportTable* table);
LONG WriteRtfEmptyRow(const ReportTable* table, int columns, LONG y);
// The picture centred in its box: by crops in kind 3, by indent and space before otherwise.
LONG WriteRtfPicture(const ReportPicture* picture, LONG y);

// A piece of RTF, with CR LF after it when lineEnd is set. Long pieces go out in lines of at
// most 252 characters, broken only between control words, symbols, braces and text.
int WriteRtf(LPCSTR text, int lineEnd);
// Appends the first 255 characters of source, escaped.
int EscapeRtfText(std::string* destination, LPCSTR source);

namespace tq {

struct RtfWriterState {
    int sectionsWritten = 0;
    int inHeader = 0;
    int inFooter = 0;
};

const RtfWriterState& GetRtfWriterState();
void ResetRtfWriterState();

}  // namespace tq
