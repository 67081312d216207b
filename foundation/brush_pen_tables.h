// Shared brushes and pens: one record per description, held by reference count, deleted by
// the last release, and numbered for the graphic tables of model files.
#pragma once

#include "platform/gdi/gdi_types.h"

struct BrushRecord {
    DWORD style;  // Windows brush style
    DWORD color;  // 0x00RRGGBB
    ULONG_PTR hatch;
    HBRUSH brush;
    LONG id;
    LONG fileId;
    LONG references;
};

struct PenRecord {
    DWORD style;  // the program's pen style
    DWORD color;  // 0x00RRGGBB
    LONG width;
    HPEN pen;
    LONG id;
    LONG fileId;
    LONG references;
};

// Program brush styles 1 solid, 2 hatched, 3 pattern (hatch = bitmap), 4 hollow, others solid.
int InitBrushTable();
int FreeBrushTable();
HBRUSH AcquireBrush(int style, DWORD color, ULONG_PTR hatch);
int AddBrushReference(HBRUSH brush);
int DecrementBrushReference(HBRUSH brush);
int ReleaseBrush(HBRUSH brush);  // 1 when the brush was deleted
HBRUSH ReplaceBrushReference(HBRUSH oldBrush, HBRUSH newBrush);
int DescribeBrush(HBRUSH brush, BrushRecord* out);
DWORD GetBrushColor(HBRUSH brush);  // white for a brush not in the table
LONG GetBrushId(HBRUSH brush);
int SetBrushFileId(HBRUSH brush, LONG fileId);
void ClearBrushFileIds();
HBRUSH FindBrushByFileId(LONG fileId);
void RewindBrushTable();
const BrushRecord* NextBrushRecord();

// Program pen styles 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 dot, 7 null,
// others solid. Widths above 10 become 10.
int InitPenTable();
int FreePenTable();
HPEN AcquirePen(int style, DWORD color, int width);
int AddPenReference(HPEN pen);
int DecrementPenReference(HPEN pen);
int ReleasePen(HPEN pen);  // 1 when the pen was deleted
HPEN ReplacePenReference(HPEN oldPen, HPEN newPen);
int DescribePen(HPEN pen, PenRecord* out);
DWORD GetPenColor(HPEN pen);  // blue (255) for a pen not in the table
LONG GetPenId(HPEN pen);
int SetPenFileId(HPEN pen, LONG fileId);
void ClearPenFileIds();
HPEN FindPenByFileId(LONG fileId);
void RewindPenTable();
const PenRecord* NextPenRecord();
