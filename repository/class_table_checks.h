// Compile-time checks of a model's class table, for the static_asserts beside it: what
// registration relies on is proved by the build rather than restated by a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "foundation/object_header.h"
#include "repository/class_registry.h"

namespace tq {

// The registry keeps only the first record of an id, so a repeated id would silently
// drop a class.
template <typename Entry, std::size_t N>
constexpr bool ClassIdsUnique(const Entry (&entries)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (entries[i].classId == 0) {
            return false;
        }
        for (std::size_t j = i + 1; j < N; ++j) {
            if (entries[i].classId == entries[j].classId) {
                return false;
            }
        }
    }
    return true;
}

// Registration order is the registry's index order, which the callers document.
template <typename Entry, std::size_t N>
constexpr bool ClassIdsInOrder(const Entry (&entries)[N], std::initializer_list<std::uint32_t> order) {
    if (order.size() != N) {
        return false;
    }
    std::size_t i = 0;
    for (std::uint32_t id : order) {
        if (entries[i++].classId != id) {
            return false;
        }
    }
    return true;
}

// Each record holds at least the header and its size travels in a 16-bit field.
template <typename Entry, std::size_t N>
constexpr bool ObjectSizesFit(const Entry (&entries)[N]) {
    for (const Entry& e : entries) {
        if (e.objectSize < sizeof(ObjectHeader) || e.objectSize > 0x7FFF) {
            return false;
        }
    }
    return true;
}

// Link kinds are 0..3, or -1..-3 for an optional last parent.
template <typename Entry, std::size_t N>
constexpr bool LinkKindsValid(const Entry (&entries)[N]) {
    for (const Entry& e : entries) {
        if (e.linkKind < -3 || e.linkKind > 3) {
            return false;
        }
    }
    return true;
}

// Every row of a side table (operations looked up by id at registration) names a class of
// the table once: a row for a missing class would be dead, a repeated one ambiguous.
template <typename Entry, std::size_t N, typename Row, std::size_t M>
constexpr bool SideTableNamesClasses(const Entry (&entries)[N], const Row (&rows)[M]) {
    for (std::size_t r = 0; r < M; ++r) {
        bool found = false;
        for (const Entry& e : entries) {
            found = found || e.classId == rows[r].classId;
        }
        for (std::size_t s = r + 1; s < M; ++s) {
            if (rows[s].classId == rows[r].classId) {
                return false;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

}  // namespace tq
