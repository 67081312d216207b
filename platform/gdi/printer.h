// Documents on a PDF printer DC (CreateDC(TQ_PDF_DRIVER, ..., output file, NULL)).
#pragma once

#include "platform/gdi/gdi_types.h"

// The document goes to the DOCINFO's output file, else to the DC's; it appears under that
// name only when EndDoc completes it. Results > 0 mean success, SP_ERROR failure.
int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
