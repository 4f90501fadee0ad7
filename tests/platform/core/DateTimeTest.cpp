/*
 * Checks the date and time routines: the serial day numbers that EncodeDate and DecodeDate convert
 * between, weekday numbering, refusal of dates that do not exist, the sign rule for times before
 * the epoch, formatting and parsing under English settings, conversion of system locale formats,
 * and two-digit years read against an injected clock. Tests that change global state, the default
 * QLocale or the clock, put it back before returning so later tests start from the defaults.
 */
#include "DateTime.h"

#include "QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// One row: year, month, day, the expected serial number and the expected DayOfWeek result.
struct DateCase {
    int y, m, d;
    double serial;
    int weekday;
};

TEST(DateTime, SerialNumbersAndWeekdays) {
    // Serial 0 is 1899-12-30 and each day adds 1, so 1900-01-01 is 2 and the day before the epoch
    // is -1. The weekday column runs from 1 for Sunday to 7 for Saturday; 1899-12-30 was a
    // Saturday, hence 7. The rows for year 1 and year 9999 bound the accepted range.
    const DateCase cases[] = {
        {1899, 12, 30, 0, 7},       {1899, 12, 31, 1, 1},     {1900, 1, 1, 2, 2},
        {1899, 12, 29, -1, 6},      {2000, 2, 29, 36585, 3},  {1, 1, 1, -693593, 2},
        {9999, 12, 31, 2958465, 6}, {2026, 12, 13, 46369, 1},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        uint16_t y, m, d;
        // Each serial is decoded back, so every row checks both directions.
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfWeek(c.serial), c.weekday);
    }
}

TEST(DateTime, DatesThatDoNotExistAreRefused) {
    // Non-leap 29 February (2023, and 1900 under the century rule), month 13, 31 April, years
    // outside 1 to 9999 and day 0; both the Try form and the throwing form must refuse each.
    for (auto [y, m, d] : {std::tuple{2023, 2, 29},
                           {1900, 2, 29},
                           {2024, 13, 1},
                           {2024, 4, 31},
                           {0, 1, 1},
                           {10000, 1, 1},
                           {2024, 1, 0}}) {
        TDateTime out = 0;
        EXPECT_FALSE(TryEncodeDate(y, m, d, out)) << y << "-" << m << "-" << d;
        EXPECT_THROW(EncodeDate(y, m, d), EConvertError);
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

TEST(DateTime, NegativeDatesCountTheTimeAwayFromZero) {
    // Time counts away from zero: day -1 plus six hours (0.25) is -1.25, not -0.75, and it still
    // decodes to 1899-12-29 at 06:00. For positive days the fraction simply adds, so day 2 at
    // 18:00 is 2.75.
    const TDateTime t = CombineDateTime(-1, EncodeTime(6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(t, -1.25);
    uint16_t y, m, d, hh, nn, ss, ms;
    DecodeDate(t, y, m, d);
    DecodeTime(t, hh, nn, ss, ms);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(hh, 6);
    EXPECT_DOUBLE_EQ(CombineDateTime(2, EncodeTime(18, 0, 0, 0)), 2.75);
}

TEST(DateTime, FormattingAndParsingUnderEnglishSettings) {
    const TDateTime date = EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 0);
    // Here nn is minutes, h with AM/PM gives an unpadded 12-hour hour, and double quotes enclose
    // literal text.
    EXPECT_EQ(FormatDateTime("dddd, MMMM d, yyyy", date), "Saturday, March 7, 2026");
    EXPECT_EQ(FormatDateTime("dd-MMM-yy", date), "07-Mar-26");
    EXPECT_EQ(FormatDateTime("hh:nn:ss", date), "14:05:09");
    EXPECT_EQ(FormatDateTime("h:nn AM/PM", date), "2:05 PM");
    EXPECT_EQ(FormatDateTime("\"on\" d", date), "on 7");
    // The default short date puts the month before the day, with no zero padding.
    EXPECT_EQ(DateToStr(date), "3/7/2026");
    EXPECT_DOUBLE_EQ(StrToDate("3/7/2026"), EncodeDate(2026, 3, 7));
    EXPECT_THROW(StrToDate("2/30/2026"), EConvertError);
    EXPECT_THROW(StrToDate("hello"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToTime("2:05 PM"), EncodeTime(14, 5, 0, 0));
}

TEST(DateTime, SystemFormatsUseOnlyClassicTokens) {
    // Qt's time formats may name the time zone, which the classic tokens
    // cannot show; whatever the locale, formatting must not leave stray letters.
    for (const char* name : {"C", "en_US", "de_DE", "en_GB"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const TFormatSettings s = TFormatSettings::FromSystemLocale();
        const String text = FormatDateTime(s.LongTimeFormat, EncodeTime(19, 30, 0, 0));
        EXPECT_FALSE(text.contains(QLatin1Char('t'))) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("30"))) << name << ": " << text.toStdString();
    }
    // Restores the C locale so the last locale set in the loop does not leak into later tests.
    QLocale::setDefault(QLocale::c());
}

TEST(DateTime, TwoDigitYearsFollowTheInjectedClock) {
    // With the clock fixed in 2026, year 30 reads as 2030 and 80 as 1980, so the century is chosen
    // relative to the injected date.
    SetNowForTesting([] { return EncodeDate(2026, 12, 13); });
    EXPECT_DOUBLE_EQ(StrToDate("1/2/30"), EncodeDate(2030, 1, 2));
    EXPECT_DOUBLE_EQ(StrToDate("1/2/80"), EncodeDate(1980, 1, 2));
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2026, 12, 13));
    // Removes the injected clock so later tests do not see the fixed date.
    SetNowForTesting(nullptr);
}

} // namespace
