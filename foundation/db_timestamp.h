// The date-time record that carries time values to and from the database.
#pragma once

#include <cstdint>

// A date-time as bound to the driver; callers zero it before use. The first 16 bytes are the
// driver's TIMESTAMP_STRUCT. A record whose driver part is all zero is bound as NULL.
struct DbTimestamp {
    std::int16_t tsYear;
    std::uint16_t tsMonth, tsDay, tsHour, tsMinute, tsSecond;
    std::uint32_t tsFraction;  // nanoseconds
    std::int32_t year, month, day, hour, minute, second, milliseconds;
};
static_assert(sizeof(DbTimestamp) == 16 + 7 * 4);
