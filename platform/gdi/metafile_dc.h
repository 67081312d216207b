// The recording side of metafiles: the GDI functions hand their call to the recorder when
// their HDC is a metafile DC (one check at their top), and the recorder writes the record.
// Not for callers outside platform/gdi/.
#pragma once

#include <initializer_list>

#include "platform/gdi/gdi_types.h"

struct BITMAPINFO;

namespace tq::gdi {

// Cheap: the kind in the handle tells a metafile DC from any other DC without a lookup.
bool IsMetaFileDC(HDC hdc);

// One record whose parameters are 16-bit words, given in the record's own order (which
// is the reverse of the call's for most functions). TRUE when recorded.
BOOL MetaRecord(HDC hdc, WORD function, std::initializer_list<int> params);
// Records a 32-bit colour parameter (SetTextColor, SetBkColor); returns the previous one.
COLORREF MetaRecordColor(HDC hdc, WORD function, COLORREF color);
// Creates the object in the metafile when it is not there yet, then selects it; returns
// the object selected before of the same kind (the stock default at first).
HGDIOBJ MetaSelectObject(HDC hdc, HGDIOBJ obj);
// Called by DeleteObject: every recording metafile that holds the object deletes it.
void MetaForgetObject(HGDIOBJ obj);
BOOL MetaPoly(HDC hdc, WORD function, const POINT* points, int count);
BOOL MetaPolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
BOOL MetaTextOut(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL MetaExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                    const INT* dx);
// A source DC's pixels go into the record as a 24-bit DIB (META_DIBSTRETCHBLT).
BOOL MetaStretchBlt(HDC hdc, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, DWORD rop);
BOOL RecordStretchDib(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                      DWORD rop);

}  // namespace tq::gdi
