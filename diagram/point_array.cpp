/*
 * Manages runs of points on top of the generic dynamic array, whose elements are here LogPoint
 * records. PointArrayPoints is the common gate: the duplicating, reading, export and reversing
 * code goes through it and treats a null result as no points. When points are copied between
 * arrays, the count is set after the bytes are in place.
 */
#include "diagram/point_array.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory_block.h"
#include "platform/kernel/memory.h"

int InitPointArray(PointArray* array, LONG capacity, int growthStep) {
    if (array == nullptr)
        return 0;
    // The storage kind applies to the next array set up, so this call must stay directly before
    // InitArray.
    SetNextArrayStorageKind(1);
    return InitArray(array, sizeof(LogPoint), capacity, growthStep);
}

LogPoint* PointArrayPoints(const PointArray* array) {
    if (array == nullptr || array->storage == nullptr || array->count <= 0)
        return nullptr;
    return reinterpret_cast<LogPoint*>(array->storage);
}

PointArray* CopyPointArray(const PointArray* array) {
    if (array == nullptr)
        return nullptr;
    // An empty source still asks for room for one point, so the requested capacity is at least 1.
    PointArray* copy = CreateArray(sizeof(LogPoint), std::max<LONG>(array->count, 1), array->growthStep);
    if (copy == nullptr)
        return nullptr;
    if (const LogPoint* points = PointArrayPoints(array)) {
        std::memcpy(copy->storage, points, static_cast<std::size_t>(array->count) * sizeof(LogPoint));
        copy->count = array->count;
    }
    return copy;
}

int AssignPointArray(PointArray* target, const PointArray* source) {
    if (target == nullptr || source == nullptr)
        return 0;
    // Target and source must be different arrays: the target is emptied before the source's count
    // is read.
    ClearArray(target);
    const LONG count = source->count;
    if (count <= 0)
        return 1;
    if (!ReserveArray(target, count) || target->storage == nullptr) {
        target->count = 0;
        return 0;
    }
    std::memcpy(target->storage, source->storage, static_cast<std::size_t>(count) * sizeof(LogPoint));
    target->count = count;
    return 1;
}

int GetPointArrayPoint(const PointArray* array, LONG index, LogPoint* out) {
    const LogPoint* points = PointArrayPoints(array);
    if (points == nullptr || out == nullptr || index < 0 || index >= array->count)
        return 0;
    *out = points[index];
    return 1;
}

HGLOBAL PointArrayToGlobal(const PointArray* array) {
    const LogPoint* points = PointArrayPoints(array);
    if (points == nullptr)
        return nullptr;
    const SIZE_T bytes = static_cast<SIZE_T>(array->count) * 8;
    HGLOBAL handle = AllocGlobalHandle(bytes);
    if (handle == nullptr)
        return nullptr;
    auto* out = static_cast<BYTE*>(GlobalLock(handle));
    if (out == nullptr) {
        FreeGlobalHandle(handle);
        return nullptr;
    }
    for (LONG i = 0; i < array->count; ++i) {
        const auto x = static_cast<DWORD>(points[i].x), y = static_cast<DWORD>(points[i].y);
        // Bytes are picked out by shifts, so the layout does not depend on the machine's byte
        // order: x = 258 is written as 2, 1, 0, 0, and -1 as four bytes of 255.
        for (int b = 0; b < 4; ++b) {
            out[i * 8 + b] = static_cast<BYTE>(x >> (8 * b));
            out[i * 8 + 4 + b] = static_cast<BYTE>(y >> (8 * b));
        }
    }
    GlobalUnlock(handle);
    return handle;
}

int ReversePoints(LogPoint* points, LONG count) {
    if (points == nullptr || count <= 0)
        return 0;
    std::reverse(points, points + count);
    return 1;
}

int ReversePointArray(PointArray* array) {
    if (array == nullptr)
        return 0;
    return ReversePoints(PointArrayPoints(array), array->count);
}
