// The vertices of polylines, polygons and links: a DynArray of 8-byte points kept in the
// small-block heap, first point first, with its small operations.
#pragma once

#include "foundation/dyn_array.h"
#include "platform/win_types.h"

using LogPoint = POINT;
using PointArray = DynArray;

int InitPointArray(PointArray* array, LONG capacity, int growthStep);
// A new array in ordinary storage, holding a copy of every point; DestroyArray frees it.
PointArray* CopyPointArray(const PointArray* array);
// The target is empty afterwards when its storage cannot grow.
int AssignPointArray(PointArray* target, const PointArray* source);
int GetPointArrayPoint(const PointArray* array, LONG index, LogPoint* out);
// Pairs of little-endian 32-bit x, y in a new moveable global block; none for no points.
HGLOBAL PointArrayToGlobal(const PointArray* array);
int ReversePoints(LogPoint* points, LONG count);
int ReversePointArray(PointArray* array);

// The points of an array as a contiguous run (null when it has none).
LogPoint* PointArrayPoints(const PointArray* array);
