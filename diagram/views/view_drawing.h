// Drawing through a view port in logical coordinates: each wrapper converts its geometry
// with the view's logical-to-device matrix and calls the drawing context. Lists of points
// go through one shared buffer of the module, which only grows, so drawing allocates
// nothing once the longest list has been seen.
#pragma once

#include "diagram/views/view_port.h"

// The shared point buffer lives from start to stop (library start-up and shut-down); a
// stop also forgets the handle-mark cache.
int InitViewPortModule();
void FreeViewPortModule();

void FillViewRect(ViewPort* view, const LogRect* rect);
void MoveViewPenTo(ViewPort* view, const POINT* point);
void DrawViewLine(ViewPort* view, const POINT* from, const POINT* to);
void DrawViewRectangle(ViewPort* view, const LogRect* rect);
void DrawViewEllipse(ViewPort* view, const LogRect* rect);
// A corner size of 0 lets the context take a quarter of the smaller side.
void DrawViewRoundRect(ViewPort* view, const LogRect* rect, LONG cornerWidth, LONG cornerHeight);
// Counter-clockwise on the device from start to end.
void DrawViewArc(ViewPort* view, const LogRect* bounds, const POINT* start, const POINT* end);
void DrawViewChord(ViewPort* view, const LogRect* bounds, const POINT* start, const POINT* end);
void DrawViewPolylinePoints(ViewPort* view, const POINT* points, int count);
// An orthogonal path with its corners rounded (radius half the shorter neighbouring
// segment, at most 600; corners that would get less than 300 stay sharp).
void DrawViewRoundedPolyline(ViewPort* view, const POINT* points, int count);
void DrawViewPolygon(ViewPort* view, const POINT* points, int count);
// A length of -1 draws up to the terminating zero; flags are those of DrawContextText.
void DrawViewText(ViewPort* view, const LogRect* rect, LPCSTR text, int length, UINT flags);
// Without a source rectangle the whole bitmap goes into the destination.
void DrawViewBitmap(ViewPort* view, HBITMAP bitmap, HPALETTE palette, const LogRect* dest,
                    const LogRect* source, int stretch);

// Inverted drawing: a second call erases the first.
void DrawViewInvertedLine(ViewPort* view, const POINT* from, const POINT* to);
void DrawViewInvertedRectangle(ViewPort* view, const LogRect* rect);
void DrawViewInvertedRectangleOutline(ViewPort* view, const LogRect* rect);
void DrawViewInvertedEllipseOutline(ViewPort* view, const LogRect* rect);
void DrawViewInvertedRoundRectOutline(ViewPort* view, const LogRect* rect);
void DrawViewInvertedPolyline(ViewPort* view, const POINT* points, int count);
void DrawViewHandleMark(ViewPort* view, const POINT* centre, int inverted);
void DrawViewSegmentEndMarks(ViewPort* view, const POINT* first, const POINT* second);
void DrawViewRectHandleMarks(ViewPort* view, const LogRect* rect);
void DrawViewPointMarks(ViewPort* view, const POINT* points, int count);
int IsPointInViewPolygon(ViewPort* view, const POINT* points, int count, const POINT* point);

// The logical rectangle one handle mark covers, centred on the point (or on 0, 0). Marks
// are measured once per zoom and device resolution, so a printer view and a screen view at
// one zoom each get their own.
int GetViewHandleMarkRect(ViewPort* view, LogRect* out, const POINT* centre);

// The points converted to device pixels in the module's buffer, valid until the next call;
// null when an argument is missing or the buffer cannot grow.
POINT* TransformPointsToDevice(ViewPort* view, const POINT* points, int count);

namespace tq {

// Frees the point buffer and forgets the handle-mark cache.
void ResetViewDrawingState();

}  // namespace tq
