// The current printer: named once at start-up (the program's "Printer" setting, else the
// Windows default printer), measured (paper, offsets, resolution, banding), with the margins
// and printable rectangle derived from it, the contexts made on it and the conversions
// between millimetres, inches and its dots. With no printer the A4 defaults at 300 dots per
// inch stay in force, so page sizes never depend on whether a printer exists.
#pragma once

#include "foundation/drawing_context.h"
#include "platform/win_types.h"

struct PrinterSettings {
    int initialised;
    int missing;
    char device[81];
    char driver[81];
    char port[81];
    char outputFile[81];
    int toPort;
    char separator[32];
    WORD paperWidthMm, paperHeightMm;
    float paperWidthInches, paperHeightInches;
    WORD pageWidthDots, pageHeightDots;
    WORD printingOffsetXMm, printingOffsetYMm;
    SHORT marginLeft, marginRight, marginTop, marginBottom;
    SHORT originShiftX, originShiftY;
    WORD dpiX, dpiY;
    WORD scalingX, scalingY;
    WORD graphicsDpi;
    int landscape;
    int banding;
    int fixedFlagA, fixedFlagB;
};

int InitPrinterSettings();
bool MeasurePrinter(HWND window);
bool ParsePrinterSpec();
bool LoadIniPrinter();
bool LoadDefaultPrinter();
// `value` and `ports` hold at least 81 characters.
bool LookUpPrinterDriver(LPCSTR device, LPSTR value, LPSTR ports);
bool SavePrinterToIni();
// 1: a device context for printing; 0: an information context for measuring.
DrawingContext* CreatePrinterContext(int dcFlag);
bool DeletePrinterContext(DrawingContext* ctx);
bool GetPrintableRectMm(RECT* out);
bool GetPrintableRectDevice(RECT* out);
LPSTR GetPrinterDisplayName(LPSTR buffer);  // at least 164 characters
LPSTR GetPaperOrientationText(LPSTR buffer);

int IsPrinterMissing();
LPCSTR GetPrinterDeviceName();
int IsPrinterToPort();
int GetPrinterPageWidthDots();
int GetPrinterPageHeightDots();
float GetPaperWidthInches();
float GetPaperHeightInches();
int GetPaperWidthMm();
int GetPaperHeightMm();
int GetPrintingOffsetXMm();
int GetPrintingOffsetYMm();
int IsPaperLandscape();
int GetPrinterDpiX();
int GetPrinterDpiY();
int GetPrinterGraphicsDpiX();
int PrinterNeedsBanding();
int GetPrintableInsetMm();
int GetPrinterFixedFlagA();
int GetPrinterFixedFlagB();

int MmToDotsX(SHORT mm);
int MmToDotsY(SHORT mm);
int DotsToMmX(SHORT dots);
int DotsToMmY(SHORT dots);
int InchesToDotsX(float inches);
int InchesToDotsY(float inches);
float DotsToInchesX(SHORT dots);
float DotsToInchesY(SHORT dots);

// The papers the current printer's driver offers, loaded as it is measured.
bool LoadPaperLists(HWND window);
int GetPaperCount();
const WORD* GetPaperIds();
const char* GetPaperNames();  // count x 64 characters
const LONG* GetPaperSizes();  // count x (width, height), tenths of a millimetre

namespace tq {

// The printer choice writes these; everything else reads through the accessors above.
PrinterSettings& MutablePrinterSettings();
// Forgets the printer, so that a test can start the program's printer set-up again.
void ResetPrinterState();
void ForgetPaperLists();

}  // namespace tq
