// Tests against the ellipse inscribed in a rectangle, for the ellipse symbol's hit test and
// the point where a link meets its outline. Very thin ellipses count as their rectangle.
#pragma once

#include "diagram/point_array.h"
#include "foundation/log_rect.h"

int IsPointInEllipse(const LogRect* rect, const LogPoint* point);
// The segment is two points; 1 with the crossing when exactly one end lies inside.
int IntersectSegmentEllipse(const LogRect* rect, const LogPoint* segment, LogPoint* out);
