/*
 * Converts between calendar fields and a double that counts days since 1899-12-30, using Qt Julian
 * day numbers for the date part and a day fraction for the time. It also formats and parses text
 * in the classic token syntax. Two function-local statics are shared by every routine: an optional
 * clock that replaces the system time for Now, Date and Time, and the locale settings, built
 * lazily, that formatting and parsing read on each call. FormatDateTime decodes the value once and
 * then walks the format token by token. ParseDate and ParseTime return false on bad input, and the
 * public StrTo wrappers turn that into EConvertError.
 */
#include "DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

namespace {

// Subtracting this from a QDate's Julian day gives the day count, so 1899-12-30 encodes as 0 and
// 1900-01-01 as 2.
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();
constexpr double kMsPerDay = 24.0 * 60 * 60 * 1000;

// When this function is empty, Now reads the real clock; SetNowForTesting fills or clears it.
std::function<TDateTime()>& NowOverride() {
    static std::function<TDateTime()> clock;
    return clock;
}

// Stays empty until FormatSettings first builds it from the locale or SetFormatSettings stores a
// value.
std::optional<TFormatSettings>& CurrentSettings() {
    static std::optional<TFormatSettings> settings;
    return settings;
}

// trunc rounds toward zero, so -1.25 gives day -1 (1899-12-29), matching the header's rule that
// the fraction counts away from zero.
QDate ToQDate(TDateTime value) {
    return QDate::fromJulianDay(kEpochJulianDay + qint64(std::trunc(value)));
}

} // namespace

// Gregorian rule: 1900 is not a leap year (divisible by 100 but not by 400), while 2000 is.
bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returning 0 for a bad month makes any day fail TryEncodeDate's day check.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // The year is limited to 1..9999 even where QDate could go further; 2024-02-30 fails because
    // DaysInAMonth gives 29.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month))
        return false;
    date = double(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day) {
    const QDate d = ToQDate(date);
    // A date outside Qt's range or before year 1 yields all zeros instead of throwing.
    if (!d.isValid() || d.year() < 1) {
        year = month = day = 0;
        return;
    }
    year = uint16_t(d.year());
    month = uint16_t(d.month());
    day = uint16_t(d.day());
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
        msec > 999)
        return false;
    time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t = 0;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
    // fabs makes negative values give the same time of day: -1.25 gives 0.25, which is 06:00.
    double fraction = std::fabs(time - std::trunc(time));
    long long ms = std::llround(fraction * kMsPerDay);
    // Rounding to the nearest millisecond can reach a full day for a fraction just under 1;
    // clamping keeps the result at 23:59:59.999, so hour never becomes 24.
    if (ms >= (long long)kMsPerDay) ms = (long long)kMsPerDay - 1;
    msec = uint16_t(ms % 1000);
    ms /= 1000;
    sec = uint16_t(ms % 60);
    ms /= 60;
    min = uint16_t(ms % 60);
    hour = uint16_t(ms / 60);
}

int DayOfWeek(TDateTime date) {
    // 1899-12-30 was a Saturday (7).
    long long days = (long long)std::trunc(date);
    // Day 0 gives 6 and so 7 (Saturday). The second modulo keeps negative days in range: day -7
    // gives -1 % 7 = -1, then +7 gives 6, so Saturday again.
    long long r = ((days + 6) % 7 + 7) % 7; // 0 = Sunday
    return int(r) + 1;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
    const double d = std::trunc(date);
    const double t = std::fabs(time - std::trunc(time));
    // For a negative date the time is subtracted: date -1 with time 0.25 gives -1.25.
    return d < 0 ? d - t : d + t;
}

TDateTime Now() {
    if (NowOverride()) return NowOverride()();
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return CombineDateTime(double(now.date().toJulianDay() - kEpochJulianDay),
                           t.msecsSinceStartOfDay() / kMsPerDay);
}

TDateTime Date() {
    return std::trunc(Now());
}
TDateTime Time() {
    const TDateTime n = Now();
    return std::fabs(n - std::trunc(n));
}
void SetNowForTesting(std::function<TDateTime()> clock) {
    NowOverride() = std::move(clock);
}

// ---- Locale -------------------------------------------------------------------

namespace {

// Qt's date format letters match the classic ones (d, M, y) except that Qt
// quotes literals with apostrophes and uses 'h'/'m'/'s' for time; the classic
// syntax quotes with double quotes and writes minutes as 'n'.
String FromQtFormat(const String& qt, bool isTime) {
    // Doubled apostrophes become one literal apostrophe, and single ones toggle quoting and become
    // double quotes. Outside quotes, time 'm' becomes 'n' and 'a' or 'A' (plus a following 'p')
    // becomes am/pm, so "h:mm AP" turns into "h:nn am/pm".
    String out;
    bool quoted = false;
    for (int i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < qt.size() && qt[i + 1] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                ++i;
                continue;
            }
            quoted = !quoted;
            out += QLatin1Char('"');
            continue;
        }
        // The time zone ('t') has no classic token; it is left out.
        if (!quoted && c == QLatin1Char('t')) continue;
        if (!quoted && isTime && c == QLatin1Char('m'))
            out += QLatin1Char('n');
        else if (!quoted && (c == QLatin1Char('A') || c == QLatin1Char('a')))
            out += QStringLiteral("am/pm"),
                i += (i + 1 < qt.size() && qt[i + 1].toLower() == QLatin1Char('p'));
        else
            out += c;
    }
    return out;
}

} // namespace

TFormatSettings TFormatSettings::FromSystemLocale() {
    const QLocale locale;
    TFormatSettings s;
    s.ShortDateFormat = FromQtFormat(locale.dateFormat(QLocale::ShortFormat), false);
    s.LongDateFormat = FromQtFormat(locale.dateFormat(QLocale::LongFormat), false);
    // Dropping a 't' can leave a trailing space, which trimmed removes.
    s.ShortTimeFormat = FromQtFormat(locale.timeFormat(QLocale::ShortFormat), true).trimmed();
    s.LongTimeFormat = FromQtFormat(locale.timeFormat(QLocale::LongFormat), true).trimmed();
    // Only the first character of a separator is kept, with '.' and ',' used when the locale gives
    // none.
    s.DecimalSeparator =
        locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint()[0];
    s.ThousandSeparator =
        locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator()[0];
    // The C locale names no currency; amounts then keep the default sign.
    if (const String sign = locale.currencySymbol(); !sign.isEmpty()) s.CurrencyString = sign;
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m] = locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m] = locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        const int qtDay = d == 1 ? 7 : d - 1; // Qt counts Monday = 1 ... Sunday = 7
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    // The first character that is neither a letter nor a quote becomes the separator, so
    // "dd.MM.yyyy" gives '.'; with none, the default '/' stays.
    for (const QChar c : s.ShortDateFormat)
        if (!c.isLetter() && c != QLatin1Char('"')) {
            s.DateSeparator = c;
            break;
        }
    // The part before the underscore, so "de_DE" gives "de".
    s.LanguageName = locale.name().section(QLatin1Char('_'), 0, 0);
    return s;
}

TFormatSettings TFormatSettings::English() {
    // Separators, currency and LanguageName keep the struct's defaults; index 0 of each name array
    // stays empty.
    TFormatSettings s;
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:nn AM/PM");
    s.LongTimeFormat = QStringLiteral("h:nn:ss AM/PM");
    const char* shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* longMonths[] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
    const char* shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* longDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m] = QString::fromLatin1(shortMonths[m - 1]);
        s.LongMonthNames[m] = QString::fromLatin1(longMonths[m - 1]);
    }
    for (int d = 1; d <= 7; ++d) {
        s.ShortDayNames[d] = QString::fromLatin1(shortDays[d - 1]);
        s.LongDayNames[d] = QString::fromLatin1(longDays[d - 1]);
    }
    return s;
}

const TFormatSettings& FormatSettings() {
    // The system locale is read only on the first call and only if SetFormatSettings has not run
    // before.
    if (!CurrentSettings()) CurrentSettings() = TFormatSettings::FromSystemLocale();
    return *CurrentSettings();
}

void SetFormatSettings(const TFormatSettings& settings) {
    CurrentSettings() = settings;
}

// ---- Formatting and parsing ---------------------------------------------------

namespace {

// Counts case-insensitive repeats of the letter from i, so "MMMM" gives 4 and "Mm" gives 2.
int RunLength(const String& f, int i, QChar letter) {
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == letter.toLower())
        ++n;
    return n;
}

String Pad(int value, int width) {
    // Zero-pads to at least width digits; Pad(7, 2) is "07" and wider values are kept whole.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

String FormatDateTime(const String& format, TDateTime value) {
    const TFormatSettings& fs = FormatSettings();
    String f = format;
    if (f.isEmpty() || f == QLatin1String("c"))
        f = fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat;
    uint16_t y, m, d, hh, nn, ss, ms;
    DecodeDate(value, y, m, d);
    DecodeTime(value, hh, nn, ss, ms);
    // Decided once for the whole format, so any am/pm makes every h token 12-hour.
    const bool twelveHour = f.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    String out;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lower = c.toLower();
        // Both quote kinds start a literal; an unclosed quote copies everything to the end.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? f.size() : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lower == QLatin1Char('a') &&
            f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // Always emits upper-case AM or PM, whatever the case in the format.
            out += hh < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        const int run = RunLength(f, i, c);
        if (lower == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(d);
            else if (run == 2)
                out += Pad(d, 2);
            else if (run == 3)
                out += fs.ShortDayNames[DayOfWeek(value)];
            else
                out += fs.LongDayNames[DayOfWeek(value)];
        } else if (lower == QLatin1Char('m') && run >= 1) {
            // Here m always means month; minutes must be written n, which FromQtFormat produces
            // for time formats.
            if (run == 1)
                out += QString::number(m);
            else if (run == 2)
                out += Pad(m, 2);
            else if (run == 3)
                out += fs.ShortMonthNames[m];
            else
                out += fs.LongMonthNames[m];
        } else if (lower == QLatin1Char('y')) {
            // "y" and "yy" give two digits, while three or more give four: 2024 with "yy" is "24".
            out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
        } else if (lower == QLatin1Char('h')) {
            int h = hh;
            if (twelveHour) {
                // 0 becomes 12 and 13 becomes 1 under am/pm.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += run >= 2 ? Pad(h, 2) : QString::number(h);
        } else if (lower == QLatin1Char('n')) {
            out += run >= 2 ? Pad(nn, 2) : QString::number(nn);
        } else if (lower == QLatin1Char('s')) {
            out += run >= 2 ? Pad(ss, 2) : QString::number(ss);
        } else {
            // Any other character run, such as "/" or ", ", is copied unchanged.
            out += f.mid(i, run);
        }
        i += run;
    }
    return out;
}

String DateToStr(TDateTime value) {
    return FormatDateTime(FormatSettings().ShortDateFormat, value);
}
String TimeToStr(TDateTime value) {
    return FormatDateTime(FormatSettings().LongTimeFormat, value);
}
String DateTimeToStr(TDateTime value) {
    // A whole number prints only the date, so 2.0 gives "1/1/1900" and 2.5 gives "1/1/1900
    // 12:00:00 PM" with English settings.
    if (std::trunc(value) == value) return DateToStr(value);
    return FormatDateTime(QStringLiteral("c"), value);
}

namespace {

[[noreturn]] void RaiseBadDate(const String& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

// Splits a text into its runs of letters and digits.
QStringList Pieces(const String& text) {
    // Any run of non-alphanumeric characters separates pieces and adds no empty entries, so
    // "12-Jan-2024" gives "12", "Jan" and "2024".
    QStringList out;
    String cur;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            cur += c;
        } else if (!cur.isEmpty()) {
            out << cur;
            cur.clear();
        }
    }
    if (!cur.isEmpty()) out << cur;
    return out;
}

bool ParseDate(const String& text, TDateTime& result) {
    const TFormatSettings& fs = FormatSettings();
    // Field order from the short date format: which of d, M, y comes first.
    String order;
    // Keeps the first appearance of each letter, so "dd.MM.yyyy" gives "dmy".
    for (const QChar c : fs.ShortDateFormat) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) &&
            !order.contains(l))
            order += l;
    }
    if (order.size() != 3) order = QStringLiteral("mdy");
    const QStringList parts = Pieces(text);
    // Two pieces mean a day and a month, with the year taken from today.
    if (parts.size() < 2 || parts.size() > 3) return false;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (ok) continue;
        // A month name in place of the month number.
        if (order[i] != QLatin1Char('m')) return false;
        for (int m = 1; m <= 12 && !ok; ++m)
            if (SameText(parts[i], fs.ShortMonthNames[m]) ||
                SameText(parts[i], fs.LongMonthNames[m]))
                values[i] = m, ok = true;
        if (!ok) return false;
    }
    int y = 0, m = 0, d = 0;
    int yearDigits = 4;
    if (parts.size() == 2) {
        uint16_t cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        y = cy;
    }
    int k = 0;
    for (const QChar c : order) {
        if (c == QLatin1Char('y')) {
            if (parts.size() == 3) {
                y = values[k];
                yearDigits = parts[k].size();
                ++k;
            }
        } else if (c == QLatin1Char('m')) {
            m = values[k++];
        } else {
            d = values[k++];
        }
        if (k > parts.size()) return false;
    }
    // Counted in characters, so "024" counts as three digits and stays year 24.
    if (yearDigits <= 2 && parts.size() == 3) {
        uint16_t cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        // The year moves into today's century and then by 100 to lie within fifty years. With 2024
        // as the current year, "99" gives 2099, which is past 2074, so it becomes 1999; "30" stays
        // 2030.
        y += (cy / 100) * 100;
        // A two-digit year lies within fifty years of today.
        if (y > cy + 50)
            y -= 100;
        else if (y <= cy - 50)
            y += 100;
    }
    // Field ranges are checked only here, so "2/30/2024" fails rather than rolling over.
    return TryEncodeDate(y, m, d, result);
}

bool ParseTime(const String& text, TDateTime& result) {
    String t = text.trimmed();
    bool pm = false, am = false;
    if (t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive))
        pm = true;
    else if (t.endsWith(QLatin1String("AM"), Qt::CaseInsensitive))
        am = true;
    // The suffix is removed before splitting on colons; seconds default to 0 and milliseconds are
    // always 0.
    if (am || pm) t = t.left(t.size() - 2).trimmed();
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return false;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    if (am || pm) {
        if (v[0] < 1 || v[0] > 12) return false;
        // With a suffix, 12 AM gives 0, 12 PM gives 12, and 1 PM gives 13.
        v[0] = v[0] % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(v[0], v[1], v[2], 0, result);
}

} // namespace

TDateTime StrToDate(const String& text) {
    TDateTime d = 0;
    if (!ParseDate(text, d)) RaiseBadDate(text);
    return d;
}

TDateTime StrToTime(const String& text) {
    TDateTime t = 0;
    if (!ParseTime(text, t))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return t;
}

TDateTime StrToDateTime(const String& text) {
    const String trimmed = text.trimmed();
    // The first space splits the date from the time, so "1/2/2024 3:04 PM" gives a date of
    // "1/2/2024" and a time of "3:04 PM".
    const int space = trimmed.indexOf(QLatin1Char(' '));
    TDateTime d = 0, t = 0;
    if (space < 0) {
        if (ParseDate(trimmed, d)) return d;
    } else if (ParseDate(trimmed.left(space), d) && ParseTime(trimmed.mid(space + 1), t)) {
        return CombineDateTime(d, t);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}
