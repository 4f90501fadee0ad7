#pragma once
/// @file
/// The date text engine of the date controls.
///
/// A date text is a row of fields separated by runs of separator characters
/// (codes 0x20..0x2F); a date format ("MMMM DD, YYYY", "DD-MMM-YY", the
/// locale's short or long date format) is split the same way, and field i of
/// the text shows the quantity named by the token in field i of the format.
/// The date edit never parses a text as a whole: it edits one field at a time,
/// reads that field back and rewrites every other field from the new parts.
///
/// Positions in texts are 1-based; selection starts handed to or from an edit
/// are 0-based (the number of characters before the caret). Every QChar counts
/// as one character. Routines that name months or weekdays take the locale as
/// an argument; the default reads the current platform settings on each call.
/// Two-digit years are read in the century of the platform's clock (Date()),
/// which tests pin with SetNowForTesting.

#include "DateTime.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <QObject>
#include <cstdint>
#include <vector>

namespace DatUtil {
Q_NAMESPACE

/// The kind of a format field. The ordinals are used as ranges: months 0..3,
/// days 4..5, weekdays 6..7, years 8..9. Values outside 0..10 are treated as
/// dtLiteral everywhere.
enum TDateToken : int {
    dtMonth,        // M: month number, no leading zero
    dtMonth2,       // MM: month number, two digits
    dtMonthShort,   // MMM: abbreviated month name
    dtMonthLong,    // MMMM: full month name
    dtDay,          // D: day number, no leading zero
    dtDay2,         // DD: day number, two digits
    dtWeekdayShort, // DDD: abbreviated weekday name
    dtWeekdayLong,  // DDDD: full weekday name
    dtYear2,        // Y, YY: last two digits of the year
    dtYear4,        // YYY, YYYY: four-digit year
    dtLiteral       // anything else: shows nothing
};
Q_ENUM_NS(TDateToken)

/// Which format a calendar caption uses.
enum TDateFormat { cfCustom, cfWindowsLong, cfWindowsShort };
Q_ENUM_NS(TDateFormat)

/// The first column of the calendar grid.
enum TStartOfWeek { swSunday, swMonday, swTuesday, swWednesday, swThursday, swFriday, swSaturday };
Q_ENUM_NS(TStartOfWeek)

/// The locale's date settings the engine reads: ShortDateFormat,
/// LongDateFormat and the month and weekday name lists (index 1 = January or
/// Sunday).
using TDateLocale = TFormatSettings;
inline const TDateLocale& CurrentDateLocale() {
    return FormatSettings();
}

// ---- Fields --------------------------------------------------------------------

bool IsDateSeparator(QChar ch);

/// The number of fields. The last character is never looked at, so a single
/// trailing separator opens no field: '12/31/' has 2 fields, '12/31//' has 3.
int FieldCount(const String& s);

/// The position of the first character of field `index`. An index past the
/// last field wraps to the first field (1), an index of 0 or less to the last
/// one. A text ending in one separator has field FieldCount + 1 starting at
/// Length + 1.
int FieldStart(int index, const String& s);

/// The position of the last character of field `index`; an empty field ends
/// one before it starts, an empty field at the end of the text starts and ends
/// at Length + 1.
int FieldEnd(int index, const String& s);

/// The field that holds `pos`: only characters before `pos` are counted, so the
/// separator that closes a field belongs to it. Positions past the end of the
/// text count as the end of the text.
int FieldAtPos(const String& s, int pos);

/// The text of field `index`; empty past FieldCount.
String GetField(int index, const String& s);

/// The separator run between field `index` and the next one; empty for the
/// last field.
String GetSeparatorAfter(int index, const String& s);

/// Replaces the separator after field `index` of `text` by the one the format
/// has there (appending it after the last field) and selects field index + 1:
/// selStart/selLength get the 0-based start and the length of that field, or
/// the end of the text and 0 when it is still empty. When the format has no
/// field after `index`, nothing is inserted and selLength is not positive.
void FixSeparatorAfter(int index, String& text, int& selStart, int& selLength,
                       const String& format);

/// The token of field `index` of the format: the first letter run (D, M or Y
/// in either case, at most four counted) decides; anything else is dtLiteral.
TDateToken TokenKind(int index, const String& format);

// The tokens of fields 1..FieldCount of the format, read in one pass.
std::vector<TDateToken> FormatTokens(const String& format);

// ---- Writers ---------------------------------------------------------------------

/// Writes `value` into field `index` as `token` shows it. A field one past the
/// text's last field gets the format's separator first; a field further away
/// makes the text complete (CompleteText) first.
void SetField(int index, TDateToken token, String& text, const String& format, uint16_t value,
              uint16_t year, uint16_t month, uint16_t day,
              const TDateLocale& locale = CurrentDateLocale());

/// Appends the fields that `text` lacks with the format's separators and the
/// parts' values. A literal field of the format is copied from the format, so
/// the fields after it keep their places.
void CompleteText(String& text, const String& format, uint16_t year, uint16_t month, uint16_t day,
                  const TDateLocale& locale = CurrentDateLocale());

/// Rewrite every month (day, year, weekday) field of the format except field
/// `skip` (0 skips nothing). Months outside 1..12 and days outside 1..31 write
/// nothing; years have no range.
void SetMonthFields(String& text, const String& format, int skip, uint16_t year, uint16_t month,
                    uint16_t day, const TDateLocale& locale = CurrentDateLocale());
void SetDayFields(String& text, const String& format, int skip, uint16_t year, uint16_t month,
                  uint16_t day, const TDateLocale& locale = CurrentDateLocale());
void SetYearFields(String& text, const String& format, int skip, uint16_t year, uint16_t month,
                   uint16_t day, const TDateLocale& locale = CurrentDateLocale());
/// Weekday fields show the weekday of the date, or "UKN"/"Unknown" when the
/// parts are no valid date.
void SetWeekdayFieldsFromDate(String& text, const String& format, int skip, uint16_t year,
                              uint16_t month, uint16_t day,
                              const TDateLocale& locale = CurrentDateLocale());

/// Writes `weekday` into every weekday field except `skip` and moves the date
/// to that weekday inside its Sunday-to-Saturday week. Returns whether the date
/// moved; a weekday above 7 changes nothing.
bool SetWeekdayFields(String& text, const String& format, uint16_t weekday, uint16_t& year,
                      uint16_t& month, uint16_t& day, int skip,
                      const TDateLocale& locale = CurrentDateLocale());

/// Moves a valid date to `weekday` (1 = Sunday .. 7 = Saturday) inside its
/// Sunday-to-Saturday week. Returns false and changes nothing when the date is
/// not valid, already on that weekday, the weekday is outside 1..7, or the
/// move would leave the years 1..9999.
bool MoveToWeekday(uint16_t weekday, uint16_t& year, uint16_t& month, uint16_t& day);

/// The whole date in `format`: month, day, year and weekday fields written in
/// that order on an empty text.
String FormatDateFields(const String& format, uint16_t year, uint16_t month, uint16_t day,
                        const TDateLocale& locale = CurrentDateLocale());

// ---- Readers and validators ------------------------------------------------------

/// The value of field `index` read as `token`; 0 when nothing matches. Numeric
/// fields that are not integers raise EConvertError ("'%s' is not a valid
/// integer value"). A year below 100 lands in the current century.
uint16_t GetFieldValue(int index, TDateToken token, const String& text,
                       const TDateLocale& locale = CurrentDateLocale());

/// Whether a field text is a complete, acceptable value for `token`.
bool IsValidFieldText(const String& fieldText, TDateToken token,
                      const TDateLocale& locale = CurrentDateLocale());

/// A numeric field holding just "0": the first keystroke of '05'.
bool IsLoneZero(const String& fieldText, TDateToken token);

/// At least one character, all of them '0'..'9'.
bool IsAllDigits(const String& s);

/// Types `ch` over the selection (selLength characters after the 0-based
/// selStart) and completes a month or weekday name from the part of the field
/// up to the caret. Afterwards selStart is the caret after the typed
/// character and selLength is 0; a completed name's rest follows the caret.
void TypeIntoField(const String& ch, String& text, int& selLength, int& selStart,
                   const String& format, const TDateLocale& locale = CurrentDateLocale());

// ---- Calendar arithmetic -----------------------------------------------------------

using ::IsLeapYear; // divisible by 4 and (not by 100, or by 400)

/// Days of a month (1..12); 0 for any other month.
uint16_t DaysInMonth(uint16_t month, int year);
/// 1 <= month <= 12, year >= 1, 1 <= day <= DaysInMonth; no upper year bound.
bool IsValidDate(uint16_t year, uint16_t month, uint16_t day);
/// The date value of the day carrying the time of day of `time`. Raises
/// EConvertError when the platform cannot encode the date (years past 9999).
TDateTime EncodeDateKeepTime(uint16_t year, uint16_t month, uint16_t day, TDateTime time);
/// Parts of a date value; 0 outside the years 1..9999.
uint16_t MonthOf(TDateTime date);
uint16_t YearOf(TDateTime date);
uint16_t CenturyOf(uint16_t year);
uint16_t CenturyOfDate(TDateTime date);

// ---- Keywords and relative entries -------------------------------------------------

/// The words a date edit understands when its whole text is typed over:
/// today, tomorrow, yesterday, and a sign with a count and an optional unit
/// letter ("+7", "-3", "+2w", "+1m", "+1y"; no letter counts days). Qt names
/// no such words, so the table is ours: English plus a few languages, chosen
/// by the locale's language. English words and letters are understood in
/// every locale, since users type them out of habit.
struct TDateKeywords {
    String Today, Tomorrow, Yesterday;
    // Each character is a unit letter, compared without regard to case.
    String DayUnits, WeekUnits, MonthUnits, YearUnits;

    static TDateKeywords English();
    // The table of the locale's language; English for a language without one.
    static TDateKeywords ForLocale(const TDateLocale& locale = CurrentDateLocale());
};

// Whether more typing could turn `text` into an entry ("to", "+", "+2").
bool IsDateEntryPrefix(const String& text, const TDateKeywords& words);
// Reads a complete entry against `today`; false for anything else and for a
// result outside the years 1..9999. Months and years keep the day when the
// target month has it, else land on its last day.
bool ParseDateEntry(const String& text, TDateTime today, TDateTime& result,
                    const TDateKeywords& words);

// ---- Glyph buttons -----------------------------------------------------------------

/// Paints a button face in `rect` with `glyph` centred on it. The glyph is a
/// strip of two equal images side by side, the normal one on the left and the
/// disabled one on the right; its black pixels are drawn in `color`. A pressed
/// button is drawn sunken with the glyph one pixel down and right.
void DrawGlyphButton(const TRect& rect, TCanvas* canvas, TBitmap* glyph, bool pressed, bool enabled,
                     TColor color);

} // namespace DatUtil
using namespace DatUtil;
