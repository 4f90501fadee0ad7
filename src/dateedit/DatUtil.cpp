#include "DatUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace DatUtil {

namespace {

// The platform's date range: 0001-01-01 .. 9999-12-31 as day counts.
constexpr double kMinDay = -693593;
constexpr double kMaxDay = 2958465;

// ---- 1-based text helpers, forgiving about positions outside the text ----

bool IsSepAt(const String& s, int pos) {
    return pos >= 1 && pos <= s.size() && IsDateSeparator(s[pos - 1]);
}

// `count` characters from position `pos`; clipped to the text.
String Copy(const String& s, int pos, int count) {
    if (pos < 1) pos = 1;
    if (count <= 0 || pos > s.size()) return String();
    return s.mid(pos - 1, std::min<qsizetype>(count, s.size() - (pos - 1)));
}

// Removes `count` characters at position `pos`; nothing outside the text.
void Delete(String& s, int pos, int count) {
    if (pos < 1 || pos > s.size() || count <= 0) return;
    s.remove(pos - 1, std::min<qsizetype>(count, s.size() - (pos - 1)));
}

// Inserts `sub` so that it starts at position `pos`; positions before the text
// insert at its start, positions after it append.
void Insert(const String& sub, String& s, int pos) {
    pos = std::clamp<int>(pos, 1, int(s.size()) + 1);
    s.insert(pos - 1, sub);
}

// The next field index without overflow; INT_MAX already lies past the end of
// any text, so saturating keeps its meaning.
int Next(int index) {
    return index < INT_MAX ? index + 1 : index;
}

bool IsMonthToken(TDateToken k) {
    return k >= dtMonth && k <= dtMonthLong;
}
bool IsDayToken(TDateToken k) {
    return k == dtDay || k == dtDay2;
}
bool IsWeekdayToken(TDateToken k) {
    return k == dtWeekdayShort || k == dtWeekdayLong;
}
bool IsYearToken(TDateToken k) {
    return k == dtYear2 || k == dtYear4;
}
bool IsNumericToken(TDateToken k) {
    return IsDayToken(k) || IsYearToken(k) || k == dtMonth || k == dtMonth2;
}
bool IsNameToken(TDateToken k) {
    return k == dtMonthShort || k == dtMonthLong || IsWeekdayToken(k);
}

String ZeroFilled(unsigned value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// The names a name token chooses from, in index order (January or Sunday
// first).
std::vector<String> NamesOf(TDateToken k, const TDateLocale& locale) {
    switch (k) {
    case dtMonthShort:
        return {locale.ShortMonthNames.begin() + 1, locale.ShortMonthNames.end()};
    case dtMonthLong:
        return {locale.LongMonthNames.begin() + 1, locale.LongMonthNames.end()};
    case dtWeekdayShort:
        return {locale.ShortDayNames.begin() + 1, locale.ShortDayNames.end()};
    case dtWeekdayLong:
        return {locale.LongDayNames.begin() + 1, locale.LongDayNames.end()};
    default:
        return {};
    }
}

bool SameName(const String& a, const String& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The text a token shows for a value.
String TokenText(TDateToken token, uint16_t value, const TDateLocale& locale) {
    const bool isMonth = value >= 1 && value <= 12;
    const bool isWeekday = value >= 1 && value <= 7;
    switch (token) {
    case dtMonth:
    case dtDay:
        return IntToStr(value);
    case dtMonth2:
    case dtDay2:
        return ZeroFilled(value, 2);
    case dtMonthShort:
        return isMonth ? locale.ShortMonthNames[value] : QStringLiteral("UKN");
    case dtMonthLong:
        return isMonth ? locale.LongMonthNames[value] : QStringLiteral("Unknown");
    case dtWeekdayShort:
        return isWeekday ? locale.ShortDayNames[value] : QStringLiteral("UKN");
    case dtWeekdayLong:
        return isWeekday ? locale.LongDayNames[value] : QStringLiteral("Unknown");
    case dtYear2:
        return ZeroFilled(value % 100, 2);
    case dtYear4:
        return ZeroFilled(value, 4);
    default:
        return String();
    }
}

// The numeric value of an all-digit text of at most four digits.
int DigitsValue(const String& s) {
    int v = 0;
    for (const QChar c : s)
        v = v * 10 + (c.unicode() - '0');
    return v;
}

// The weekday of the parts, 0 when they are no date the platform can encode.
int WeekdayOf(uint16_t year, uint16_t month, uint16_t day) {
    TDateTime d = 0;
    if (!IsValidDate(year, month, day) || !TryEncodeDate(year, month, day, d)) return 0;
    return DayOfWeek(d);
}

// Field `index` of a text as FieldStart and GetField see it: where it starts
// and how many characters it has; End is FieldEnd's answer.
struct TFieldSpan {
    int Start;
    int Length;
    int End;
};

// Every field of a text, 1..FieldCount, in one pass: each field is looked
// at once instead of counting the fields before it again.
std::vector<TFieldSpan> FieldSpans(const String& s) {
    const int length = int(s.size());
    const int count = FieldCount(s);
    std::vector<TFieldSpan> spans;
    spans.reserve(size_t(count));
    int start = 1;
    for (int k = 1; k <= count; ++k) {
        // As FieldEnd: the character before the separator that closes it.
        int e = start;
        while (e < length && !IsSepAt(s, e))
            ++e;
        if (IsSepAt(s, e)) --e;
        // As GetField: clipped to the text.
        const int n = start > length ? 0 : std::clamp(e - start + 1, 0, length - start + 1);
        spans.push_back({start, n, e});
        // As FieldStart: past the field and the separator run after it.
        int i = start;
        while (i <= length && !IsSepAt(s, i))
            ++i;
        while (i <= length && IsSepAt(s, i))
            ++i;
        start = i;
    }
    return spans;
}

// The token of a format field starting at position `p`.
TDateToken TokenAt(const String& format, int p) {
    if (p < 1 || p > format.size()) return dtLiteral; // an empty field at the end of the format
    const QChar c = format[p - 1].toUpper();
    if (c != QLatin1Char('D') && c != QLatin1Char('M') && c != QLatin1Char('Y')) return dtLiteral;
    int n = 0;
    while (n < 4 && p + n <= format.size() && format[p + n - 1].toUpper() == c)
        ++n;
    if (c == QLatin1Char('D')) return TDateToken(dtDay + n - 1);
    if (c == QLatin1Char('M')) return TDateToken(dtMonth + n - 1);
    return n <= 2 ? dtYear2 : dtYear4;
}

// The fields of a format, read once, answering as TokenKind, GetField and
// GetSeparatorAfter do.
class TFormatFields {
public:
    explicit TFormatFields(const String& format) : FFormat(format), FSpans(FieldSpans(format)) {}
    int Count() const { return int(FSpans.size()); }
    TDateToken Token(int index) const {
        return Held(index) ? TokenAt(FFormat, Span(index).Start) : TokenKind(index, FFormat);
    }
    String Field(int index) const {
        return Held(index) ? FFormat.mid(Span(index).Start - 1, Span(index).Length)
                           : GetField(index, FFormat);
    }
    String SeparatorAfter(int index) const {
        if (index < 1 || index >= Count()) return GetSeparatorAfter(index, FFormat);
        const int e = Span(index).End, next = Span(index + 1).Start;
        return e > next ? String() : Copy(FFormat, e + 1, next - e - 1);
    }

private:
    bool Held(int index) const { return index >= 1 && index <= Count(); }
    const TFieldSpan& Span(int index) const { return FSpans[size_t(index - 1)]; }
    const String& FFormat;
    std::vector<TFieldSpan> FSpans;
};

using TokenTest = bool (*)(TDateToken);

// Writes `value` into the fields from `from` on whose token passes `test`
// and that the text already holds, in one pass over the text. Returns the
// first such field it leaves to SetField: one the text does not hold yet, or
// one whose new text (empty, or with a separator) would change the text's
// fields; past the last field when none is left.
int RewriteHeldFields(TokenTest test, const std::vector<TDateToken>& tokens, int from, int skip,
                      uint16_t value, String& text, const TDateLocale& locale) {
    const std::vector<TFieldSpan> spans = FieldSpans(text);
    String out;
    int copied = 0; // characters of the text already in `out`
    bool changed = false;
    int i = from;
    for (; i <= int(tokens.size()); ++i) {
        const TDateToken k = tokens[size_t(i - 1)];
        if (!test(k) || i == skip) continue;
        if (i > int(spans.size())) break;
        const String shown = TokenText(k, value, locale);
        if (shown.isEmpty() || std::any_of(shown.begin(), shown.end(), IsDateSeparator)) break;
        const TFieldSpan& f = spans[size_t(i - 1)];
        out += QStringView(text).mid(copied, f.Start - 1 - copied);
        out += shown;
        copied = f.Start - 1 + f.Length;
        changed = true;
    }
    if (changed) {
        out += QStringView(text).mid(copied);
        text = out;
    }
    return i;
}

// Writes `value` into every field of the format whose token passes `test`.
void SetFieldsOf(TokenTest test, String& text, const String& format, int skip, uint16_t value,
                 uint16_t year, uint16_t month, uint16_t day, const TDateLocale& locale) {
    const std::vector<TDateToken> tokens = FormatTokens(format);
    const int count = int(tokens.size());
    for (int i = 1; i <= count; ++i) {
        i = RewriteHeldFields(test, tokens, i, skip, value, text, locale);
        if (i <= count)
            SetField(i, tokens[size_t(i - 1)], text, format, value, year, month, day, locale);
    }
}

} // namespace

// ---- Fields --------------------------------------------------------------------

bool IsDateSeparator(QChar ch) {
    return ch.unicode() >= 0x20 && ch.unicode() <= 0x2F;
}

int FieldCount(const String& s) {
    const int length = int(s.size());
    if (length == 0) return 0;
    int count = 1;
    int i = 1;
    while (i < length) {
        if (IsSepAt(s, i)) {
            ++count;
            while (i < length && IsSepAt(s, i))
                ++i;
        } else {
            ++i;
        }
    }
    return count;
}

int FieldStart(int index, const String& s) {
    const int length = int(s.size());
    int i = 1;
    int n = 1;
    while (i <= length && n != index) {
        if (IsSepAt(s, i)) {
            ++n;
            while (i <= length && IsSepAt(s, i))
                ++i;
        } else {
            ++i;
        }
    }
    if (n == index) return i;
    // Past the last field wraps to the first, before the first to the last.
    return index > 0 ? 1 : FieldStart(n, s);
}

int FieldEnd(int index, const String& s) {
    const int length = int(s.size());
    int i = FieldStart(index, s);
    while (i < length && !IsSepAt(s, i))
        ++i;
    if (IsSepAt(s, i)) --i;
    return i;
}

int FieldAtPos(const String& s, int pos) {
    // Characters after the text do not exist; they open no field.
    const int limit = std::min<int>(pos, int(s.size()) + 1);
    int n = 1;
    int i = 1;
    while (i < limit) {
        if (IsSepAt(s, i)) {
            ++n;
            while (i < limit && IsSepAt(s, i))
                ++i;
        } else {
            ++i;
        }
    }
    return n;
}

String GetField(int index, const String& s) {
    if (index > FieldCount(s)) return String();
    const int start = FieldStart(index, s);
    return Copy(s, start, FieldEnd(index, s) - start + 1);
}

String GetSeparatorAfter(int index, const String& s) {
    const int e = FieldEnd(index, s);
    const int start = FieldStart(Next(index), s);
    if (e > start) return String();
    return Copy(s, e + 1, start - e - 1);
}

namespace {

// FixSeparatorAfter with the format's separator `sep` already read.
void PutSeparatorAfter(int index, String& text, int& selStart, int& selLength, const String& sep) {
    const int e = FieldEnd(index, text);
    const int s = FieldStart(Next(index), text);
    Delete(text, e + 1, s - e - 1);
    Insert(sep, text, e + 1);

    const int length = int(text.size());
    const int s2 = FieldStart(Next(index), text);
    const int e2 = FieldEnd(Next(index), text);
    selStart = s2 <= 1 ? length : s2 - 1;
    selLength = s2 > length ? 0 : e2 - selStart;
}

} // namespace

void FixSeparatorAfter(int index, String& text, int& selStart, int& selLength,
                       const String& format) {
    PutSeparatorAfter(index, text, selStart, selLength, GetSeparatorAfter(index, format));
}

TDateToken TokenKind(int index, const String& format) {
    if (index > FieldCount(format)) return dtLiteral;
    return TokenAt(format, FieldStart(index, format));
}

std::vector<TDateToken> FormatTokens(const String& format) {
    std::vector<TDateToken> tokens;
    for (const TFieldSpan& f : FieldSpans(format))
        tokens.push_back(TokenAt(format, f.Start));
    return tokens;
}

// ---- Writers ---------------------------------------------------------------------

namespace {

// Puts `value` into field `index` of a text that holds at most the fields
// before it: a field one past the text's last field gets the separator
// `separatorAfter`(index - 1) gives first.
template <class SeparatorAfter>
void PutHeldField(int index, const String& value, String& text, SeparatorAfter separatorAfter) {
    const int count = FieldCount(text);
    if (index > count + 1) return;
    if (index != 1 && index == count + 1) {
        int selStart = 0, selLength = 0;
        PutSeparatorAfter(index - 1, text, selStart, selLength, separatorAfter(index - 1));
    }
    // When the format has no separator to open field `index`, the field still
    // does not exist and its start wraps to the first field: writing there
    // would corrupt field 1.
    const int p = FieldStart(index, text);
    if (index > 1 && p == 1) return;
    Delete(text, p, int(GetField(index, text).size()));
    Insert(value, text, p);
}

// Puts `value` into field `index` of the text in place of what it holds. A
// field one past the text's last field gets the format's separator first; a
// field further away makes the text complete first.
void PutField(int index, const String& value, String& text, const String& format, uint16_t year,
              uint16_t month, uint16_t day, const TDateLocale& locale) {
    if (index > FieldCount(text) + 1) CompleteText(text, format, year, month, day, locale);
    PutHeldField(index, value, text, [&](int i) { return GetSeparatorAfter(i, format); });
}

} // namespace

void SetField(int index, TDateToken token, String& text, const String& format, uint16_t value,
              uint16_t year, uint16_t month, uint16_t day, const TDateLocale& locale) {
    PutField(index, TokenText(token, value, locale), text, format, year, month, day, locale);
}

void CompleteText(String& text, const String& format, uint16_t year, uint16_t month, uint16_t day,
                  const TDateLocale& locale) {
    const TFormatFields fields(format);
    const int m = fields.Count();
    int n = FieldCount(text);
    if (n >= m) return;
    const uint16_t weekday = uint16_t(WeekdayOf(year, month, day));
    // Each pass touches only the text's last field and what it appends, so
    // the passes work on a tail of the text that starts at one of its fields
    // (field `base` + 1) after a separator; the head before it is done. Field
    // i of the tail is field base + i of the text, and the tail is never
    // longer than a few fields, so the work per field does not grow with the
    // text.
    String head;
    String tail = text;
    int base = 0;
    const auto separatorAfter = [&](int i) { return fields.SeparatorAfter(base + i); };
    // Every field takes at most two passes (one to fill an empty last field
    // the text already has, one to open and fill the next), so the bound
    // only guards against texts the passes cannot extend.
    for (int pass = 0; n < m && pass <= 2 * m + 1; ++pass) {
        // Fields before n - 1 are left as they are: they go to the head.
        const int cut = n - 1 - base;
        if (cut >= 2 && cut < FieldCount(tail)) {
            const int start = FieldStart(cut, tail);
            head += QStringView(tail).left(start - 1);
            tail.remove(0, start - 1);
            base += cut - 1;
        }
        int selStart = 0, selLength = 0;
        PutSeparatorAfter(n - base, tail, selStart, selLength, fields.SeparatorAfter(n));
        const int next = base + FieldAtPos(tail, selStart + 1);
        const bool opened = next > n;
        n = next;
        const TDateToken k = fields.Token(n);
        // A literal field shows the format's own text, so the separators
        // around it stay apart and later fields keep their indexes.
        const String value = IsMonthToken(k)     ? TokenText(k, month, locale)
                             : IsDayToken(k)     ? TokenText(k, day, locale)
                             : IsYearToken(k)    ? TokenText(k, year, locale)
                             : IsWeekdayToken(k) ? TokenText(k, weekday, locale)
                                                 : fields.Field(n);
        PutHeldField(n - base, value, tail, separatorAfter);
        // A pass that neither opened a field nor put anything into one (an
        // empty field text) would repeat itself: the text is as complete as
        // it can get.
        if (!opened && GetField(n - base, tail).isEmpty()) break;
    }
    text = head + tail;
}

void SetMonthFields(String& text, const String& format, int skip, uint16_t year, uint16_t month,
                    uint16_t day, const TDateLocale& locale) {
    if (month >= 1 && month <= 12)
        SetFieldsOf(IsMonthToken, text, format, skip, month, year, month, day, locale);
}

void SetDayFields(String& text, const String& format, int skip, uint16_t year, uint16_t month,
                  uint16_t day, const TDateLocale& locale) {
    if (day >= 1 && day <= 31)
        SetFieldsOf(IsDayToken, text, format, skip, day, year, month, day, locale);
}

void SetYearFields(String& text, const String& format, int skip, uint16_t year, uint16_t month,
                   uint16_t day, const TDateLocale& locale) {
    SetFieldsOf(IsYearToken, text, format, skip, year, year, month, day, locale);
}

void SetWeekdayFieldsFromDate(String& text, const String& format, int skip, uint16_t year,
                              uint16_t month, uint16_t day, const TDateLocale& locale) {
    uint16_t y = year, m = month, d = day;
    SetWeekdayFields(text, format, uint16_t(WeekdayOf(year, month, day)), y, m, d, skip, locale);
}

bool SetWeekdayFields(String& text, const String& format, uint16_t weekday, uint16_t& year,
                      uint16_t& month, uint16_t& day, int skip, const TDateLocale& locale) {
    if (weekday > 7) return false;
    SetFieldsOf(IsWeekdayToken, text, format, skip, weekday, year, month, day, locale);
    return MoveToWeekday(weekday, year, month, day);
}

bool MoveToWeekday(uint16_t weekday, uint16_t& year, uint16_t& month, uint16_t& day) {
    if (weekday < 1 || weekday > 7) return false;
    const int current = WeekdayOf(year, month, day);
    if (current == 0 || current == weekday) return false;
    TDateTime d = EncodeDate(year, month, day) + (int(weekday) - current);
    if (d < kMinDay || d > kMaxDay) return false;
    DecodeDate(d, year, month, day);
    return true;
}

String FormatDateFields(const String& format, uint16_t year, uint16_t month, uint16_t day,
                        const TDateLocale& locale) {
    String text;
    SetMonthFields(text, format, 0, year, month, day, locale);
    SetDayFields(text, format, 0, year, month, day, locale);
    SetYearFields(text, format, 0, year, month, day, locale);
    SetWeekdayFieldsFromDate(text, format, 0, year, month, day, locale);
    return text;
}

// ---- Readers and validators ------------------------------------------------------

uint16_t GetFieldValue(int index, TDateToken token, const String& text, const TDateLocale& locale) {
    const String field = GetField(index, text);
    if (token == dtMonth || token == dtMonth2 || IsDayToken(token))
        return field.isEmpty() ? 0 : uint16_t(StrToInt(field));
    if (IsYearToken(token)) {
        if (field.isEmpty()) return 0;
        uint16_t value = uint16_t(StrToInt(field));
        if (value < 100) value = uint16_t(value + 100 * CenturyOfDate(Date()));
        return value;
    }
    const std::vector<String> names = NamesOf(token, locale);
    for (int i = int(names.size()); i >= 1; --i)
        if (SameName(field, names[size_t(i - 1)])) return uint16_t(i);
    return 0;
}

bool IsValidFieldText(const String& fieldText, TDateToken token, const TDateLocale& locale) {
    if (IsNumericToken(token)) {
        if (!IsAllDigits(fieldText)) return false;
        if (IsYearToken(token)) return fieldText.size() <= 4;
        if (fieldText.size() > 2) return false;
        const int v = DigitsValue(fieldText);
        return v >= 1 && v <= (IsDayToken(token) ? 31 : 12);
    }
    const std::vector<String> names = NamesOf(token, locale);
    return std::any_of(names.begin(), names.end(),
                       [&](const String& name) { return SameName(fieldText, name); });
}

bool IsLoneZero(const String& fieldText, TDateToken token) {
    return IsNumericToken(token) && fieldText == QLatin1String("0");
}

bool IsAllDigits(const String& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.unicode() >= '0' && c.unicode() <= '9';
    });
}

void TypeIntoField(const String& ch, String& text, int& selLength, int& selStart,
                   const String& format, const TDateLocale& locale) {
    // A caret outside the text sits at its nearest end.
    selStart = std::clamp<int>(selStart, 0, int(text.size()));
    Delete(text, selStart + 1, selLength);
    selLength = 0;
    if (ch.isEmpty()) return;
    Insert(ch, text, selStart + 1);
    selStart += int(ch.size()); // now the position of the last typed character

    const int f = FieldAtPos(text, selStart);
    const TDateToken k = TokenKind(f, format);
    if (!IsNameToken(k)) return;
    const String field = GetField(f, text);
    const int fs = FieldStart(f, text);
    // The field up to and including the typed character; a character typed
    // into a separator run puts nothing into the field and completes nothing.
    const String prefix = Copy(field, 1, selStart - fs + 1);
    if (prefix.isEmpty()) return;
    for (const String& name : NamesOf(k, locale)) {
        if (SameName(name.left(prefix.size()), prefix)) {
            Delete(text, fs, int(field.size()));
            Insert(name, text, fs);
            return;
        }
    }
}

// ---- Calendar arithmetic -----------------------------------------------------------

uint16_t DaysInMonth(uint16_t month, int year) {
    static const uint16_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return uint16_t(days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0));
}

bool IsValidDate(uint16_t year, uint16_t month, uint16_t day) {
    return month >= 1 && month <= 12 && year >= 1 && day >= 1 && day <= DaysInMonth(month, year);
}

TDateTime EncodeDateKeepTime(uint16_t year, uint16_t month, uint16_t day, TDateTime time) {
    const TDateTime date = EncodeDate(year, month, day);
    if (!std::isfinite(time)) return date;
    return CombineDateTime(date, time);
}

namespace {
bool DecodeInRange(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day) {
    year = month = day = 0;
    if (!std::isfinite(date) || std::trunc(date) < kMinDay || std::trunc(date) > kMaxDay)
        return false;
    DecodeDate(date, year, month, day);
    return true;
}
} // namespace

uint16_t MonthOf(TDateTime date) {
    uint16_t y, m, d;
    DecodeInRange(date, y, m, d);
    return m;
}

uint16_t YearOf(TDateTime date) {
    uint16_t y, m, d;
    DecodeInRange(date, y, m, d);
    return y;
}

uint16_t CenturyOf(uint16_t year) {
    return uint16_t(year / 100);
}

uint16_t CenturyOfDate(TDateTime date) {
    return CenturyOf(YearOf(date));
}

} // namespace DatUtil

// ---- Glyph buttons -----------------------------------------------------------------

// ---- Keywords and relative entries -------------------------------------------------

TDateKeywords TDateKeywords::English() {
    return {QStringLiteral("today"), QStringLiteral("tomorrow"), QStringLiteral("yesterday"),
            QStringLiteral("d"),     QStringLiteral("w"),        QStringLiteral("m"),
            QStringLiteral("y")};
}

TDateKeywords TDateKeywords::ForLocale(const TDateLocale& locale) {
    struct Row {
        const char* language;
        const char* today;
        const char* tomorrow;
        const char* yesterday;
        const char* units; // day, week, month, year
    };
    static const Row rows[] = {
        {"de", "heute", "morgen", "gestern", "twmj"},
        {"fr", "aujourd'hui", "demain", "hier", "jsma"},
        {"es", "hoy", "ma\u00f1ana", "ayer", "dsma"},
        {"it", "oggi", "domani", "ieri", "gsma"},
        {"nl", "vandaag", "morgen", "gisteren", "dwmj"},
        {"pt", "hoje", "amanh\u00e3", "ontem", "dsma"},
    };
    for (const Row& r : rows)
        if (locale.LanguageName == QLatin1String(r.language)) {
            const String units = QString::fromUtf8(r.units);
            return {QString::fromUtf8(r.today),
                    QString::fromUtf8(r.tomorrow),
                    QString::fromUtf8(r.yesterday),
                    units.mid(0, 1),
                    units.mid(1, 1),
                    units.mid(2, 1),
                    units.mid(3, 1)};
        }
    return English();
}

namespace {

// The day offset of a keyword, when `text` is one of the table's words.
bool KeywordOffset(const String& text, const TDateKeywords& w, int& days) {
    const std::pair<const String*, int> words[] = {
        {&w.Today, 0}, {&w.Tomorrow, 1}, {&w.Yesterday, -1}};
    for (const auto& [word, offset] : words)
        if (!word->isEmpty() && text.compare(*word, Qt::CaseInsensitive) == 0) {
            days = offset;
            return true;
        }
    return false;
}

bool KeywordPrefix(const String& text, const TDateKeywords& w) {
    for (const String* word : {&w.Today, &w.Tomorrow, &w.Yesterday})
        if (!word->isEmpty() && word->startsWith(text, Qt::CaseInsensitive)) return true;
    return false;
}

enum class TUnit { None, Day, Week, Month, Year };

TUnit UnitOf(QChar c, const TDateKeywords& w) {
    const auto in = [c](const String& letters) {
        return !letters.isEmpty() && letters.contains(c, Qt::CaseInsensitive);
    };
    if (in(w.DayUnits)) return TUnit::Day;
    if (in(w.WeekUnits)) return TUnit::Week;
    if (in(w.MonthUnits)) return TUnit::Month;
    if (in(w.YearUnits)) return TUnit::Year;
    return TUnit::None;
}

TUnit UnitOfAny(QChar c, const TDateKeywords& w) {
    const TUnit u = UnitOf(c, w);
    return u != TUnit::None ? u : UnitOf(c, TDateKeywords::English());
}

constexpr int kMaxCountDigits = 4;

// A sign, up to four digits and an optional unit letter. `complete` asks
// for at least one digit.
bool ReadRelative(const String& text, const TDateKeywords& w, bool complete, int& sign, int& count,
                  TUnit& unit) {
    if (text.isEmpty() || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')))
        return false;
    sign = text[0] == QLatin1Char('-') ? -1 : 1;
    int i = 1;
    count = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        if (i > kMaxCountDigits) return false;
        count = count * 10 + (text[i].unicode() - '0');
        ++i;
    }
    const int digits = i - 1;
    unit = TUnit::Day;
    if (i < text.size()) {
        if (digits == 0 || i != text.size() - 1) return false;
        unit = UnitOfAny(text[i], w);
        if (unit == TUnit::None) return false;
    }
    return !complete || digits > 0;
}

} // namespace

bool DatUtil::IsDateEntryPrefix(const String& text, const TDateKeywords& words) {
    if (text.isEmpty()) return false;
    if (KeywordPrefix(text, words) || KeywordPrefix(text, TDateKeywords::English())) return true;
    int sign, count;
    TUnit unit;
    return ReadRelative(text, words, false, sign, count, unit);
}

bool DatUtil::ParseDateEntry(const String& text, TDateTime today, TDateTime& result,
                             const TDateKeywords& words) {
    uint16_t y, m, d;
    DecodeDate(today, y, m, d);
    int days = 0;
    if (KeywordOffset(text, words, days) || KeywordOffset(text, TDateKeywords::English(), days))
        return TryEncodeDate(y, m, d, result) && (result += days, YearOf(result) != 0);
    int sign, count;
    TUnit unit;
    if (!ReadRelative(text, words, true, sign, count, unit)) return false;
    switch (unit) {
    case TUnit::Day:
    case TUnit::Week: {
        if (!TryEncodeDate(y, m, d, result)) return false;
        result += sign * count * (unit == TUnit::Week ? 7 : 1);
        return YearOf(result) != 0;
    }
    case TUnit::Month:
    case TUnit::Year: {
        const long months =
            long(y) * 12 + (m - 1) + long(sign) * count * (unit == TUnit::Year ? 12 : 1);
        if (months < 12 || months >= 10000L * 12) return false;
        const int ny = int(months / 12), nm = int(months % 12) + 1;
        return TryEncodeDate(ny, nm, std::min<int>(d, DaysInMonth(uint16_t(nm), ny)), result);
    }
    case TUnit::None:
        break;
    }
    return false;
}

void DatUtil::DrawGlyphButton(const TRect& rect, TCanvas* canvas, TBitmap* glyph, bool pressed,
                              bool enabled, TColor color) {
    if (!canvas) return;
    TRect r = rect;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(r);
    const int half = glyph ? glyph->Width() / 2 : 0;
    const int height = glyph ? glyph->Height() : 0;
    TRect g = Rect(0, 0, half, height);
    OffsetRect(g, r.Width() / 2 - g.Width() / 2 + r.Left + 1,
               r.Height() / 2 - g.Height() / 2 + r.Top);
    if (pressed) {
        Frame3D(canvas, r, clBtnShadow, clBtnShadow, 1);
        OffsetRect(g, 1, 1);
    } else {
        Frame3D(canvas, r, cl3DLight, clWindowFrame, 1);
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
    }
    if (!glyph || glyph->Empty() || half == 0) return;
    const TColor saved = canvas->Brush()->Color();
    canvas->Brush()->SetColor(color);
    const TRect source = enabled ? Rect(0, 0, half, height) : Rect(half, 0, 2 * half, height);
    canvas->BrushCopy(g, glyph, source, clBlack);
    canvas->Brush()->SetColor(saved);
}
