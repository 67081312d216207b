// The layout of a link's path between its two end symbols: almost straight links are
// straightened, others routed at right angles (a Z between facing symbols), and a link from
// a symbol to itself gets a loop around it. Everything works in place on the link's own
// array with integer arithmetic, since it runs on every move of an end.
#pragma once

#include "diagram/point_array.h"
#include "foundation/log_rect.h"

// Removes repeated points and spikes (a path that goes out and back on one line); 1 when
// a point was removed. Never leaves fewer than 3 points.
int SimplifyOrthogonalPath(PointArray* array);

// attached: the link has both end symbols, whose bounds are given; the fixed flags pin
// the first or last point. 0 (nothing changed) for an array of fewer than 2 points.
int RouteLinkPath(PointArray* array, int attached, int selfLink, int startFixed, int endFixed,
                  const LogRect* startBounds, const LogRect* endBounds);

// The loop of a self-link around its symbol's bounds, on the side of the target point.
void RouteSelfLink(PointArray* array, int sideLoop, int endLoop, const LogRect* bounds,
                   const LogPoint* target);

// Where the segment (two points) crosses the rectangle's border; the output is untouched
// when it does not.
int ClipSegmentAtRect(const LogRect* rect, const LogPoint* segment, LogPoint* out);
