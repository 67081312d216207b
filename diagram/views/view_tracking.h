// Rubber bands in a view: while the left button is held, the view follows a point, line,
// rectangle, ellipse, rounded rectangle, cross-hair or list of points for its owner and
// draws it inverted, so that drawing the same picture twice erases it. The owner begins a
// tracking on a press, reads first/second (or points) and calls EndTracking on release;
// EndTracking clears no geometry. A list made by BeginNewPolylineTracking belongs to the
// owner once the tracking has ended. Every operation does nothing for a null view.
#pragma once

#include "diagram/views/view_data.h"

void BeginPointTracking(ViewData* view, const POINT* point);
void BeginPointTrackingHere(ViewData* view);
void BeginLineTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                       int centred);
void BeginLineTrackingHere(ViewData* view, int centred);
// A ratio of 0 is taken from the starting rectangle.
void BeginRectTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                       int centred, int proportional, LONG ratioWidth, LONG ratioHeight);
void BeginEllipseTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                          int centred, int proportional, LONG ratioWidth, LONG ratioHeight);
void BeginRoundRectTracking(ViewData* view, const POINT* first, const POINT* second, LONG handle, LONG part,
                            int centred, int proportional, LONG ratioWidth, LONG ratioHeight);
void BeginNewRectTracking(ViewData* view, int centred, int proportional, LONG ratioWidth, LONG ratioHeight);
void BeginNewEllipseTracking(ViewData* view, int centred, int proportional, LONG ratioWidth,
                             LONG ratioHeight);
void BeginNewRoundRectTracking(ViewData* view, int centred, int proportional, LONG ratioWidth,
                               LONG ratioHeight);
void BeginCrossTracking(ViewData* view);
// vertex >= 0 moves that vertex; else segment (1 to count - 1) moves the segment ending at
// that point. Anything else starts nothing.
void BeginPointListTracking(ViewData* view, DynArray* points, LONG vertex, LONG segment, int closed,
                            int link);
void BeginNewPolylineTracking(ViewData* view, int closed, int link);
void AddTrackingPoint(ViewData* view);
// Orthogonal when bit 1 or bit 2 of a line's style word is set.
void SetTrackingConstraint(ViewData* view, DWORD styleFlags);
void UpdateTracking(ViewData* view);
void DrawTrackingFeedback(ViewData* view);
void DrawTrackingMark(ViewData* view, const POINT* first, const POINT* second);
void EndTracking(ViewData* view);
// A paint has covered the screen: the start marks and the rubber band are drawn again, so
// that EndTracking leaves no trace.
void RedrawTrackingAfterPaint(ViewData* view);
int IsViewTracking(const ViewData* view);

void StraightenLastSegment(POINT* points, LONG count);
void KeepSegmentsOrthogonal(POINT* points, LONG count, LONG vertex, const POINT* old);

// The view's step on a move with the left button held: the picture follows the pointer, and
// a pointer outside the window scrolls the view by one line.
void TrackViewMouseDrag(ViewData* view);
