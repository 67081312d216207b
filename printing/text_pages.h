// Character pages (output kind 2): each finished report page laid on a grid of character
// cells, 144 twips wide and 240 high, with boxes drawn in the box characters of the OEM code
// page, and written to the report file one line per row and a form-feed line after the page.
// Nothing is measured here: a character is one cell. Pictures are left out.
#pragma once

#include <string>

#include "printing/report_model.h"

// One page of cells, row after row, each one byte of the OEM code page, with the box
// characters of the page's border style. Lives for one page.
struct TextPageGrid {
    int columns = 0;
    int rows = 0;
    std::string cells;
    // Indexed by a direction mask: 1 right, 2 left, 4 down, 8 up. Entries 0, 1, 2, 4 and 8
    // are NUL and never written.
    char boxes[16] = {};
};

// Once per finished page; false when the page could not be made (the report then fails).
bool WriteTextPage();

// Each answers the y below what it placed.
LONG PutParagraphOnTextPage(const ReportParagraph* paragraph, TextPageGrid& grid, LONG y);
// A box per column over the title row and one over the rows below it.
LONG PutTableOnTextPage(const ReportTable* table, TextPageGrid& grid, LONG y);

// alignment: 0 from the column, 1 centred on it, 2 ending two columns left of it.
// length -1: the whole text. Texts under 132 characters are %NAME%-expanded unless literal.
void PutTextOnTextPage(TextPageGrid& grid, int column, int row, LPCSTR text, int length, int alignment,
                       DWORD runFlags);
// Words wrapped between the column and the last column but one; answers the rows added.
int PutWrappedTextOnTextPage(TextPageGrid& grid, int column, int row, LPCSTR text, int length);

void DrawTextPageBorders(TextPageGrid& grid, LONG flags, int column, int row, int width, int height);
void DrawTextPageBox(TextPageGrid& grid, int column, int row, int width, int height);
void DrawTextPageHorizontalLine(TextPageGrid& grid, int column, int row, int length);
void DrawTextPageVerticalLine(TextPageGrid& grid, int column, int row, int length);
void MergeBoxCharacter(TextPageGrid& grid, int column, int row, int mask);

// style: the high four bits of the border options; 16 or 128 single, 32 double, 64 plain,
// anything else blanks.
void SelectBoxCharacterSet(TextPageGrid& grid, int style);
// A blank grid of the given size; false when it cannot be allocated.
bool ClearTextPage(TextPageGrid& grid, int columns, int rows);
void FillTextPageCells(TextPageGrid& grid, int column, int row, char character, int count);
bool WriteTextPageLines(const TextPageGrid& grid, FileStream* stream);
