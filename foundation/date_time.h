// Dates and times: time values, their text in the user's WIN.INI [intl] conventions, and
// their broken-down fields in the database's date-time record.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct DbTimestamp;

// Seconds since 1970-01-01 00:00 UTC, unsigned so that it runs to 2106.
using TimeValue = std::uint32_t;

#define DATETIME_DATE 1u
#define DATETIME_HHMM 2u
#define DATETIME_HHMMSS 4u

// Every formatted text fits in this many bytes, NUL included.
constexpr int kDateTimeTextSize = 40;

TimeValue GetCurrentTimeValue();
// Reads the [intl] keys of WIN.INI; without force only the first time. A key that is missing
// (or, for the separators and the short-date picture, empty) keeps the value already held.
void LoadIntlSettings(BOOL force);

BOOL FormatDateTimeText(LPSTR buffer, TimeValue time, UINT flags);
BOOL FormatDateText(LPSTR buffer, TimeValue time);
BOOL FormatTimeText(LPSTR buffer, TimeValue time);
BOOL FormatCurrentDate(LPSTR buffer);
BOOL FormatCurrentTime(LPSTR buffer);
BOOL FormatCurrentDateTime(LPSTR buffer);

// The local broken-down fields of the record (milliseconds 0); the driver part is left alone.
BOOL TimeToTimestampFields(DbTimestamp* record, TimeValue time);
// The record's fields read as a local time; null gives the current time. Fields before
// 1970 or after 2106 give 0.
TimeValue TimestampFieldsToTime(const DbTimestamp* record);

namespace tq::test_hooks {

// Back to the built-in [intl] values, to be read again at the next formatting.
void ResetIntlSettings();
// The current time from the test's clock instead of the system's; null gives it back.
void UseClock(TimeValue (*clock)());

}  // namespace tq::test_hooks
