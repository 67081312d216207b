// Documents on a PDF printer DC (CreateDC(TQ_PDF_DRIVER, device, port or file, NULL)).
//
// Where a document goes: the DOCINFO's output file, else the DC's file ("To a File"), else
// the port: a file named after the document in the set-up's output folder, or, when the
// set-up names a spooler queue, `lp` (run without a shell) once the document is complete.
// A document appears under its name only when EndDoc completes it; an aborted or failed
// one leaves nothing behind. Results > 0 mean success, SP_ERROR failure.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// The printer escapes of the older interface: NEWFRAME, ABORTDOC, NEXTBAND (one band per
// page, the whole page, then an empty one that ends the page), QUERYESCSUPPORT,
// SETABORTPROC (in: the procedure), STARTDOC (in: the document name), ENDDOC,
// GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR (out: POINT), SETCOPYCOUNT
// (in and out: int; a PDF holds one copy, so the answer is always 1).
// Unknown escapes answer 0.
int Escape(HDC hdc, int escape, int inCount, LPCSTR in, LPVOID out);

// The PDF driver's capabilities: DC_PAPERS (WORD ids), DC_PAPERNAMES (64 characters each),
// DC_PAPERSIZE (POINT, tenths of a millimetre), DC_SIZE, DC_ORIENTATION, DC_COPIES; the
// answer is the count, -1 for an unknown question. `out` may be null to ask the count.
DWORD DeviceCapabilities(LPCSTR device, LPCSTR port, WORD capability, LPSTR out, const DEVMODE* devmode);

namespace tq {
// The file (native path) the last document EndDoc completed on a printer DC went to; empty
// when it went to the spooler or none was completed since the last StartDoc.
std::string PrintedFileOf(HDC hdc);
}  // namespace tq

namespace tq::test_hooks {

// How often each escape reached a printer DC since the last reset, and the copies the last
// SETCOPYCOUNT asked for.
int PrinterEscapeCount(int escape);
int LastRequestedCopies();
void ResetPrinterEscapeCounts();

}  // namespace tq::test_hooks
