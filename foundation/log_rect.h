// Integer geometry of the logical plane (y grows upward): rectangles with corners in any
// order, their sizes, handles and resizing by a handle, and segment intersections for hit tests.
#pragma once

#include "platform/win_types.h"

struct LogRect {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Handle numbers, clockwise from the top-left; 8 moves the whole rectangle.
#define LOG_HANDLE_TOP_LEFT 0
#define LOG_HANDLE_TOP 1
#define LOG_HANDLE_TOP_RIGHT 2
#define LOG_HANDLE_RIGHT 3
#define LOG_HANDLE_BOTTOM_RIGHT 4
#define LOG_HANDLE_BOTTOM 5
#define LOG_HANDLE_BOTTOM_LEFT 6
#define LOG_HANDLE_LEFT 7
#define LOG_HANDLE_MOVE 8

LONG GetAbsoluteValue(LONG value);
LONG RoundFloatToLong(float value);

void SetLogRect(LogRect* rect, LONG x1, LONG y1, LONG x2, LONG y2);
void CopyLogRect(LogRect* dst, const LogRect* src);
void CopyLogRectA(LogRect* dst, const LogRect* src);
void CopyLogRectB(LogRect* dst, const LogRect* src);
void SplitLogRectCorners(POINT* first, POINT* second, const LogRect* rect);
void MakeLogRectFromPoints(LogRect* rect, const POINT* first, const POINT* second);
void GetLogRectFirstCorner(POINT* pt, const LogRect* rect);
void GetLogRectSecondCorner(POINT* pt, const LogRect* rect);
void SetLogRectFirstCorner(LogRect* rect, const POINT* pt);
void SetLogRectSecondCorner(LogRect* rect, const POINT* pt);

// Left is the smaller x, right the larger; top is the larger y, bottom the smaller.
LONG GetLogRectLeft(const LogRect* rect);
LONG GetLogRectTop(const LogRect* rect);
LONG GetLogRectRight(const LogRect* rect);
LONG GetLogRectBottom(const LogRect* rect);
void SetLogRectLeft(LogRect* rect, LONG value);
void SetLogRectTop(LogRect* rect, LONG value);
void SetLogRectRight(LogRect* rect, LONG value);
void SetLogRectBottom(LogRect* rect, LONG value);

void GetLogRectCentre(POINT* pt, const LogRect* rect);
void MoveLogRectCentreTo(LogRect* rect, const POINT* pt);
// The edges belong to the rectangle: (10,10,10,10) is one unit wide.
LONG GetLogRectWidth(const LogRect* rect);
LONG GetLogRectHeight(const LogRect* rect);
LONG GetLogRectSignedWidth(const LogRect* rect);
LONG GetLogRectSignedHeight(const LogRect* rect);
void SetLogRectWidthAboutCentre(LogRect* rect, LONG width);
void SetLogRectHeightAboutCentre(LogRect* rect, LONG height);
void InflateLogRect(LogRect* rect, LONG dx, LONG dy);
void OffsetLogRect(LogRect* rect, LONG dx, LONG dy);
void NormalizeLogRect(LogRect* rect);
void ClearLogRect(LogRect* rect);
void SwapLogRectTopBottom(LogRect* rect);
void SwapLogRectLeftRight(LogRect* rect);

int IsLogRectEmpty(const LogRect* rect);
int UnionLogRects(LogRect* out, const LogRect* a, const LogRect* b);
int IntersectLogRects(LogRect* out, const LogRect* a, const LogRect* b);
int LogRectsIntersect(const LogRect* a, const LogRect* b);
int LogRectContainsPoint(const LogRect* rect, const POINT* pt);
int LogRectContainsRect(const LogRect* outer, const LogRect* inner);
int LogRectsEqual(const LogRect* a, const LogRect* b);

void GetLogRectHandlePoint(POINT* pt, const LogRect* rect, SHORT handle);
// q1 and q2 come in holding p1 and p2; only the coordinates that change are written.
int ResizeLogRectByHandle(POINT* q1, POINT* q2, const POINT* p1, const POINT* p2, SHORT handle,
                          const POINT* from, const POINT* to, int symmetric, int proportional,
                          LONG proportionWidth, LONG proportionHeight);

// Segments are LogRects read as two end points; nearly level or upright ones (within 5
// units) are straightened, and a meeting point may lie up to 5 units beyond an end.
int IntersectSegments(const LogRect* a, const LogRect* b, POINT* out);
int GetLastSegmentIntersection(POINT* out);
int SegmentTouchesLogRect(const LogRect* segment, const LogRect* rect);
int SegmentCrossesLogRectBorder(const LogRect* segment, const LogRect* rect);
