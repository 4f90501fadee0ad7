#pragma once
/// @file
/// The classic date value and the locale's date settings.

#include "SysUtils.h"

#include <array>
#include <cstdint>
#include <functional>

/// Days since 1899-12-30; the fraction is the time of day. Dates before the
/// epoch are negative with the time fraction counted away from zero, so
/// -1.25 is 1899-12-29 06:00.
using TDateTime = double;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day); // EConvertError when the date does not exist
void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
/// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
/// Joins a date and a time of day the classic way (the time counts away from
/// zero for dates before the epoch).
TDateTime CombineDateTime(TDateTime date, TDateTime time);

/// The current date and time. Tests may pin "now" with SetNowForTesting; an
/// empty function restores the real clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetNowForTesting(std::function<TDateTime()> clock);

/// The locale's date settings in the classic token syntax (d, dd, ddd, dddd,
/// M, MM, MMM, MMMM, yy, yyyy). Index 1 of the name arrays is January or
/// Sunday; index 0 is unused.
struct TFormatSettings {
    String ShortDateFormat;
    String LongDateFormat;
    String ShortTimeFormat;
    String LongTimeFormat;
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    String CurrencyString = QStringLiteral("$");
    int CurrencyDecimals = 2;
    std::array<String, 13> ShortMonthNames;
    std::array<String, 13> LongMonthNames;
    std::array<String, 8> ShortDayNames;
    std::array<String, 8> LongDayNames;
    // The locale's language as a two- or three-letter code ("en", "de").
    String LanguageName = QStringLiteral("en");

    /// Settings of the user's locale, converted from Qt's format syntax.
    static TFormatSettings FromSystemLocale();
    /// Fixed United States English settings, for tests and as a fallback.
    static TFormatSettings English();
};

/// The settings every routine reads on each call. Taken from the system locale
/// on first use; tests replace them with SetFormatSettings.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

/// Classic date/time formatting with the tokens above plus h, hh, n, nn, s, ss,
/// am/pm and quoted literals; "c" is the short date followed by the long time.
String FormatDateTime(const String& format, TDateTime value);
String DateToStr(TDateTime value);
String TimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value);
/// Reads a date in the short date format's field order; EConvertError
/// "'%s' is not a valid date" when it does not name a real date.
TDateTime StrToDate(const String& text);
TDateTime StrToTime(const String& text);
TDateTime StrToDateTime(const String& text);
