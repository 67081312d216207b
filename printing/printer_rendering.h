// Reports on the printer: a print job per report, each finished page drawn header, items,
// footer, band by band or as a whole page, the report's fonts and box pen, and the measures
// the layout takes from the printer. Twips become device units through the page's margins
// less the printer's unprintable offsets.
#pragma once

#include <string>
#include <vector>

#include "printing/report_model.h"

bool BeginPrinterOutput();
bool EndPrinterOutput();
bool PrintReportPage();
bool PrintPageBands(HWND window, DrawingContext* ctx, const RECT* page);
bool DrawReportPage(HWND window, DrawingContext* ctx, const RECT* band);
LONG DrawParagraphItem(DrawingContext* ctx, const RECT* band, const ReportParagraph& paragraph, LONG y);
LONG DrawTableItem(DrawingContext* ctx, const RECT* band, const ReportTable& table, LONG y);
// row: none for the title row.
bool DrawTableCell(DrawingContext* ctx, const RECT* band, const ReportTable& table,
                   const std::vector<std::string>* row, int column, LONG x, LONG y);
LONG DrawPictureItem(DrawingContext* ctx, const RECT* band, const ReportPicture& block, LONG y);
void DrawReportPicture(DrawingContext* ctx, const RECT* band, HGLOBAL picture, LONG x, LONG y, LONG width,
                       LONG height);
void DrawRunText(DrawingContext* ctx, const RECT* band, LONG x, LONG y, LONG width, LONG height, HFONT font,
                 LPCSTR text, int length, int alignment, int wrapped);
void DrawBlockBox(DrawingContext* ctx, const RECT* band, LONG flags, LONG x, LONG y, LONG width, LONG height);
int IsInBand(const RECT* band, int x, int y, int width, int height);

HFONT GetRunFont(DWORD flags);
int AcquireReportFonts();
int ReleaseReportFonts();

LONG GetBodyLineHeight(float factor);
// The first `length` characters (-1: all).
LONG MeasureBodyTextWidth(LPCSTR text, int length);
LONG MeasureBodyTextHeight(LPCSTR text, LONG width);
bool OpenMeasuringContext();
bool CloseMeasuringContext();

namespace tq {

// Forgets the fonts and pen the printer output holds, for tests.
void ResetPrinterOutputState();

}  // namespace tq
