/*
 * Turns time values into local-time text shaped by the [intl] settings, and converts them to and
 * from the broken-down fields of the database record. The text functions all end in
 * FormatDateTimeText, which loads the settings on first use, breaks the time down, builds date and
 * time in a string and copies that, cut to length, into the caller's buffer. The settings and the
 * replaceable clock are shared state of the whole file and have no lock.
 */
#include "foundation/date_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/db_timestamp.h"
#include "platform/kernel/profile.h"

namespace {

// The initial values double as the built-in defaults: LoadIntlSettings passes the held value as
// the default of each key it reads. The array sizes include the NUL, so a suffix has at most 3
// characters and the date picture 13.
struct IntlSettings {
    bool loaded = false;
    int iTime = 0;  // 0: 12-hour clock with suffixes
    char sDate = '/';
    char sTime = ':';
    int iTLZero = 0;
    char s1159[4] = "AM";
    char s2359[4] = "PM";
    char sShortDate[14] = "m/d/yy";
};

IntlSettings g_intl;

constexpr std::int64_t kMaxTimeValue = 0xFFFFFFFFll;

// A separator keeps the held one when the key is empty: a NUL separator would cut the text.
void ReadSeparator(const char* key, char& held) {
    // Room for one character and its NUL, so a longer separator in the profile is cut to its first
    // character.
    char value[2];
    const char def[2] = {held, 0};
    if (GetProfileString("intl", key, def, value, sizeof value) > 0) {
        held = value[0];
    }
}

bool BreakDown(TimeValue time, std::tm& out) {
    const std::time_t t = static_cast<std::time_t>(time);
    return localtime_r(&t, &out) != nullptr;
}

// Pads with zeros up to minDigits but does not cut: 5 with two digits gives 05, 12 with one digit
// gives 12.
void AppendNumber(std::string& out, int value, int minDigits) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", minDigits, value);
    out += digits;
}

// Splits the picture at sDate; the first letter of a piece picks the field and its length the
// width. For 7 March 2024 "m/d/yy" gives 3/7/24 and "dd/mm/yyyy" gives 07/03/2024. The picture has
// to use the same separator as sDate, because the pieces are found by it alone.
void AppendDate(std::string& out, const std::tm& tm) {
    const std::string_view picture(g_intl.sShortDate);
    size_t start = 0;
    bool first = true;
    // The last piece sets start to size + 1, which ends the loop; start equal to size is still an
    // empty piece after a closing separator.
    while (start <= picture.size()) {
        size_t stop = picture.find(g_intl.sDate, start);
        if (stop == std::string_view::npos) {
            stop = picture.size();
        }
        const std::string_view piece = picture.substr(start, stop - start);
        if (!first) {
            out += g_intl.sDate;
        }
        first = false;
        const int digits = piece.size() >= 2 ? 2 : 1;
        switch (piece.empty() ? 0 : piece[0]) {
            case 'd':
            case 'D':
                AppendNumber(out, tm.tm_mday, digits);
                break;
            case 'm':
            case 'M':
                AppendNumber(out, tm.tm_mon + 1, digits);
                break;
            case 'y':
            case 'Y':
                // Three or more letters give the full year, fewer give two digits, so 2005 becomes
                // 2005 or 05.
                if (piece.size() >= 3) {
                    AppendNumber(out, tm.tm_year + 1900, 4);
                } else {
                    AppendNumber(out, (tm.tm_year + 1900) % 100, 2);
                }
                break;
            default:
                break;
        }
        start = stop + 1;
    }
}

void AppendTime(std::string& out, const std::tm& tm, bool withSeconds) {
    const bool twelveHour = g_intl.iTime == 0;
    int hour = tm.tm_hour;
    if (twelveHour) {
        // Midnight (0) shows as 12, noon stays 12 and 13 becomes 1.
        hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    }
    AppendNumber(out, hour, g_intl.iTLZero == 1 ? 2 : 1);
    out += g_intl.sTime;
    AppendNumber(out, tm.tm_min, 2);
    if (withSeconds) {
        out += g_intl.sTime;
        AppendNumber(out, tm.tm_sec, 2);
    }
    if (twelveHour) {
        // The suffix is chosen by the 24-hour value, since the converted hour is 12 both at noon
        // and at midnight. An empty suffix adds no trailing space either.
        const char* suffix = tm.tm_hour < 12 ? g_intl.s1159 : g_intl.s2359;
        if (*suffix != 0) {
            out += ' ';
            out += suffix;
        }
    }
}

TimeValue (*g_clock)() = nullptr;

}  // namespace

TimeValue GetCurrentTimeValue() {
    if (g_clock != nullptr) {
        return g_clock();
    }
    // Takes the time zone from the environment again, which localtime_r is not required to do; the
    // returned value itself is UTC and does not depend on it.
    tzset();
    return static_cast<TimeValue>(std::time(nullptr));
}

void LoadIntlSettings(BOOL force) {
    if (g_intl.loaded && !force) {
        return;
    }
    g_intl.loaded = true;
    g_intl.iTime = static_cast<int>(GetProfileInt("intl", "iTime", g_intl.iTime));
    ReadSeparator("sDate", g_intl.sDate);
    ReadSeparator("sTime", g_intl.sTime);
    g_intl.iTLZero = static_cast<int>(GetProfileInt("intl", "iTLZero", g_intl.iTLZero));
    // The field is both default and destination of the read, so the default is passed from a copy.
    // An empty suffix key is accepted, unlike an empty separator or picture.
    char held[sizeof g_intl.s1159];
    std::memcpy(held, g_intl.s1159, sizeof held);
    GetProfileString("intl", "s1159", held, g_intl.s1159, sizeof g_intl.s1159);
    std::memcpy(held, g_intl.s2359, sizeof held);
    GetProfileString("intl", "s2359", held, g_intl.s2359, sizeof g_intl.s2359);
    char picture[sizeof g_intl.sShortDate];
    if (GetProfileString("intl", "sShortDate", g_intl.sShortDate, picture, sizeof picture) > 0) {
        std::memcpy(g_intl.sShortDate, picture, sizeof picture);
    }
}

// The buffer must have kDateTimeTextSize bytes, as its real size is not passed. With the built-in
// settings, date plus DATETIME_HHMM at 15:05 on 7 March 2024 gives "3/7/24  3:05 PM". Flags that
// ask for nothing give an empty text and TRUE.
BOOL FormatDateTimeText(LPSTR buffer, TimeValue time, UINT flags) {
    if (buffer == nullptr) {
        return FALSE;
    }
    LoadIntlSettings(FALSE);
    // Emptied before the conversion, so that a failure leaves a valid empty string.
    buffer[0] = 0;
    std::tm tm{};
    if (!BreakDown(time, tm)) {
        return FALSE;
    }
    std::string out;
    if ((flags & DATETIME_DATE) != 0) {
        AppendDate(out, tm);
    }
    if ((flags & (DATETIME_HHMM | DATETIME_HHMMSS)) != 0) {
        if (!out.empty()) {
            out += "  ";
        }
        // DATETIME_HHMM wins when both time flags are set: the seconds are then left out.
        AppendTime(out, tm, (flags & DATETIME_HHMM) == 0);
    }
    const size_t n = std::min<size_t>(out.size(), kDateTimeTextSize - 1);
    std::memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return TRUE;
}

BOOL FormatDateText(LPSTR buffer, TimeValue time) {
    return FormatDateTimeText(buffer, time, DATETIME_DATE);
}
BOOL FormatTimeText(LPSTR buffer, TimeValue time) {
    return FormatDateTimeText(buffer, time, DATETIME_HHMM);
}

BOOL FormatCurrentDate(LPSTR buffer) {
    return FormatDateTimeText(buffer, GetCurrentTimeValue(), DATETIME_DATE);
}
BOOL FormatCurrentTime(LPSTR buffer) {
    return FormatDateTimeText(buffer, GetCurrentTimeValue(), DATETIME_HHMM);
}
BOOL FormatCurrentDateTime(LPSTR buffer) {
    return FormatDateTimeText(buffer, GetCurrentTimeValue(), DATETIME_DATE | DATETIME_HHMM);
}

// On failure the record is left untouched. The additions are needed because std::tm counts years
// from 1900 and months from 0.
BOOL TimeToTimestampFields(DbTimestamp* record, TimeValue time) {
    std::tm tm{};
    if (record == nullptr || !BreakDown(time, tm)) {
        return FALSE;
    }
    record->year = tm.tm_year + 1900;
    record->month = tm.tm_mon + 1;
    record->day = tm.tm_mday;
    record->hour = tm.tm_hour;
    record->minute = tm.tm_min;
    record->second = tm.tm_sec;
    record->milliseconds = 0;
    return TRUE;
}

TimeValue TimestampFieldsToTime(const DbTimestamp* record) {
    if (record == nullptr) {
        return GetCurrentTimeValue();
    }
    std::tm tm{};
    tm.tm_year = record->year - 1900;
    tm.tm_mon = record->month - 1;
    tm.tm_mday = record->day;
    tm.tm_hour = record->hour;
    tm.tm_min = record->minute;
    tm.tm_sec = record->second;
    // The system decides summer time for that date: the flag of today would move dates of
    // the other season by an hour.
    tm.tm_isdst = -1;
    const std::time_t t = mktime(&tm);
    // mktime reports failure as -1. The range is tested before the cast, which would otherwise
    // wrap a later date round to an early one. A result of 0 can therefore also mean 1970-01-01
    // 00:00 UTC.
    if (t == static_cast<std::time_t>(-1) || t < 0 || static_cast<std::int64_t>(t) > kMaxTimeValue) {
        return 0;
    }
    return static_cast<TimeValue>(t);
}

namespace tq::test_hooks {

// This clears the loaded mark too, which is what makes the next formatting read the profile again.
void ResetIntlSettings() {
    g_intl = IntlSettings{};
}

void UseClock(TimeValue (*clock)()) {
    g_clock = clock;
}

}  // namespace tq::test_hooks
