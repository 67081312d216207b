/*
 * Checks how time values become date and time texts, and how they pass through the database
 * timestamp and back. Texts follow the [intl] section of WIN.INI, which is read once and then held
 * in memory, so a changed key shows only after a forced load. The fixture clears both the section
 * and the held values around a test. Expected times are built with mktime, apart from the code
 * under test, and so depend on the local time zone.
 */
#include "foundation/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/db_timestamp.h"
#include "platform/kernel/profile.h"
#include "tests/support/test_env.h"

namespace {

// A local date and time as a time value, through the C library alone.
TimeValue Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime decide whether summer time applies; a fixed 0 would shift summer times by an
    // hour.
    tm.tm_isdst = -1;
    return static_cast<TimeValue>(mktime(&tm));
}

std::string Text(TimeValue t, UINT flags) {
    char buf[kDateTimeTextSize];
    EXPECT_TRUE(FormatDateTimeText(buf, t, flags));
    return buf;
}

// Each test starts from WIN.INI without [intl] and the built-in values.
class DateTime : public ::testing::Test {
protected:
    void SetUp() override {
        // A null key deletes the whole section. It goes before the reset, so that the next load
        // finds no old keys.
        WriteProfileString("intl", nullptr, nullptr);
        tq::test_hooks::ResetIntlSettings();
    }
    // Cleaning up is the same work as preparing: later tests must not meet these keys.
    void TearDown() override { SetUp(); }

    static void Intl(const char* key, const char* value) {
        ASSERT_TRUE(WriteProfileString("intl", key, value));
        // Forces a new read, since a plain load keeps the values already held.
        LoadIntlSettings(TRUE);
    }
};

TEST_F(DateTime, BuiltInFormatIsUsEnglish) {
    const TimeValue t = Local(1995, 10, 27, 14, 5, 9);
    // Flag 1 asks for the date, 2 for the time in hours and minutes, 3 for both with two spaces
    // between, and 4 for the time with seconds.
    EXPECT_EQ(Text(t, 3), "10/27/95  2:05 PM");
    EXPECT_EQ(Text(t, 4), "2:05:09 PM");
    EXPECT_EQ(Text(t, 1), "10/27/95");
    char buf[kDateTimeTextSize];
    EXPECT_TRUE(FormatTimeText(buf, t));
    EXPECT_STREQ(buf, "2:05 PM");
    EXPECT_TRUE(FormatDateText(buf, t));
    EXPECT_STREQ(buf, "10/27/95");
    EXPECT_FALSE(FormatDateText(nullptr, t));
}

TEST_F(DateTime, TwelveHourClockAroundMidnightAndNoon) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Hour 0 and hour 12 both show as 12, and later hours lose twelve: 23 becomes 11.
    for (const Case& c : {Case{0, 30, "12:30 AM"}, Case{12, 30, "12:30 PM"}, Case{11, 59, "11:59 AM"},
                          Case{23, 1, "11:01 PM"}}) {
        EXPECT_EQ(Text(Local(2001, 5, 6, c.hour, c.minute), 2), c.text);
    }
}

TEST_F(DateTime, FollowsIntlKeysOfWinIni) {
    Intl("sShortDate", "dd.MM.yyyy");
    Intl("sDate", ".");
    EXPECT_EQ(Text(Local(2004, 3, 5), 1), "05.03.2004");
    Intl("sShortDate", "d.M.yy");
    EXPECT_EQ(Text(Local(2004, 3, 5), 1), "5.3.04");
    Intl("sShortDate", "yyyy-MM-dd");
    Intl("sDate", "-");
    EXPECT_EQ(Text(Local(2004, 11, 25), 1), "2004-11-25");

    // iTime 1 selects the 24-hour clock, which drops the AM or PM suffix; iTLZero 1 pads the hour,
    // so 7 becomes 07.
    Intl("iTime", "1");
    Intl("iTLZero", "1");
    EXPECT_EQ(Text(Local(2004, 3, 5, 7, 3), 2), "07:03");
    Intl("sTime", ".");
    EXPECT_EQ(Text(Local(2004, 3, 5, 19, 3, 9), 4), "19.03.09");
    EXPECT_EQ(Text(Local(2004, 3, 5, 19, 3, 9), 3), "2004-03-05  19.03");

    Intl("iTime", "0");
    Intl("iTLZero", "0");
    Intl("s1159", "vm");
    Intl("s2359", "");
    EXPECT_EQ(Text(Local(2004, 3, 5, 7, 3), 2), "7.03 vm");
    EXPECT_EQ(Text(Local(2004, 3, 5, 19, 3), 2), "7.03");  // an empty suffix adds nothing
}

TEST_F(DateTime, IntlIsReadOnceUnlessForced) {
    EXPECT_EQ(Text(Local(2004, 3, 5), 1), "3/5/04");
    ASSERT_TRUE(WriteProfileString("intl", "sShortDate", "yyyy/MM/dd"));
    // The first text above already loaded the settings, so the new key is not seen yet.
    EXPECT_EQ(Text(Local(2004, 3, 5), 1), "3/5/04");
    LoadIntlSettings(FALSE);
    EXPECT_EQ(Text(Local(2004, 3, 5), 1), "3/5/04");
    LoadIntlSettings(TRUE);
    EXPECT_EQ(Text(Local(2004, 3, 5), 1), "2004/03/05");
    // An empty separator keeps the one held, so that the text is never cut short.
    Intl("sTime", "");
    EXPECT_EQ(Text(Local(2004, 3, 5, 9, 7), 2), "9:07 AM");
}

TEST_F(DateTime, DatesPast2038And2040FormatAsThemselves) {
    Intl("sShortDate", "yyyy/MM/dd");
    struct Case {
        int y, mo, d;
        const char* text;
    };
    for (const Case& c :
         {Case{2038, 1, 20, "2038/01/20"}, Case{2039, 12, 31, "2039/12/31"}, Case{2040, 1, 2, "2040/01/02"},
          Case{2041, 6, 1, "2041/06/01"}, Case{2100, 2, 28, "2100/02/28"}}) {
        // Noon keeps the date clear of clock changes around midnight.
        EXPECT_EQ(Text(Local(c.y, c.mo, c.d, 12), 1), c.text);
    }
}

TEST_F(DateTime, RoundTripsThroughTheDatabaseRecord) {
    struct Case {
        int y, mo, d, h, mi, s;
    };
    // In UTC, 03:14:08 on 19 January 2038 is second 2147483648, the first beyond a signed 32-bit
    // time; the last case lies about a day below the unsigned limit.
    const Case cases[] = {{1970, 1, 2, 0, 0, 0},   {1995, 10, 27, 14, 5, 9}, {2024, 2, 29, 23, 59, 59},
                          {2038, 1, 19, 3, 14, 8}, {2038, 1, 19, 3, 14, 9},  {2040, 1, 1, 0, 0, 1},
                          {2041, 7, 14, 12, 0, 0}, {2106, 2, 6, 0, 0, 0}};
    for (const Case& c : cases) {
        const TimeValue t = Local(c.y, c.mo, c.d, c.h, c.mi, c.s);
        DbTimestamp ts{};
        ASSERT_TRUE(TimeToTimestampFields(&ts, t));
        EXPECT_EQ(ts.year, c.y);
        EXPECT_EQ(ts.month, c.mo);
        EXPECT_EQ(ts.day, c.d);
        EXPECT_EQ(ts.hour, c.h);
        EXPECT_EQ(ts.minute, c.mi);
        EXPECT_EQ(ts.second, c.s);
        EXPECT_EQ(ts.milliseconds, 0);
        EXPECT_EQ(TimestampFieldsToTime(&ts), t) << c.y;
    }
}

TEST_F(DateTime, RoundTripsInBothSeasonsOfSummerTime) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv may overwrite or free the text that getenv points to.
    const std::string previous = saved != nullptr ? saved : "";
    // The sign counts westward in this notation: winter is one hour ahead of UTC and summer two,
    // with changes on the last Sundays of March and October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    for (const TimeValue t :
         {Local(2023, 1, 15, 10), Local(2023, 7, 15, 10), Local(2045, 1, 15, 10), Local(2045, 7, 15, 10)}) {
        DbTimestamp ts{};
        ASSERT_TRUE(TimeToTimestampFields(&ts, t));
        EXPECT_EQ(ts.hour, 10);
        // A conversion with one fixed offset would be an hour out in one of the two seasons.
        EXPECT_EQ(TimestampFieldsToTime(&ts), t);
    }
    // An unset TZ and an empty one mean different zones, so a variable that was not there is
    // removed again, not set to nothing.
    if (saved != nullptr) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(DateTime, NullRecordIsNowAndImpossibleFieldsAreZero) {
    const TimeValue before = GetCurrentTimeValue();
    // The result must lie between two clock readings, as the exact second may change during the
    // call.
    const TimeValue now = TimestampFieldsToTime(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, GetCurrentTimeValue());
    DbTimestamp old{};
    // A date before 1970 has no time value here and gives 0.
    old.year = 1899;
    old.month = 12;
    old.day = 31;
    EXPECT_EQ(TimestampFieldsToTime(&old), 0u);
    EXPECT_FALSE(TimeToTimestampFields(nullptr, now));
}

}  // namespace
