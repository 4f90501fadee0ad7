// Fuzzes the date text engine: random formats, texts, parts, carets and field
// indexes through the writers, the typing routine and the field routines.
// Besides crashes and sanitizer reports it checks the invariants the date
// edit relies on and aborts when one breaks.
#include "DatUtil.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborting makes libFuzzer treat the input as a crash and keep it, and the message names the
// broken invariant.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Texts mostly from the engine's own vocabulary (token letters, separators,
// digits, name letters), sometimes any 16-bit character.
String MakeText(FuzzedDataProvider& in, size_t maxLength) {
    static const char16_t vocabulary[] = u"DdMmYy/ -,.'0195JjAaNnSsWwEeUu:;x\u00e9";
    // Subtracting one drops the terminating null of the u"" literal, so a null character can come
    // only from the 16-bit branch.
    constexpr size_t vocabularySize = sizeof(vocabulary) / sizeof(vocabulary[0]) - 1;
    String s;
    const size_t length = in.ConsumeIntegralInRange<size_t>(0, maxLength);
    // Stops early once the input is used up, so short inputs give short texts rather than runs of
    // the provider's fallback values.
    for (size_t i = 0; i < length && in.remaining_bytes() > 0; ++i) {
        // Seven of the eight selector values draw from the vocabulary. The eighth takes any 16-bit
        // unit, surrogate halves included.
        if (in.ConsumeIntegralInRange(0, 7) != 0)
            s += QChar(vocabulary[in.ConsumeIntegralInRange<size_t>(0, vocabularySize - 1)]);
        else
            s += QChar(in.ConsumeIntegral<uint16_t>());
    }
    return s;
}

// Field indexes: mostly near the real ones, sometimes the extremes.
int MakeIndex(FuzzedDataProvider& in) {
    // Six of the eight selector values give -3 to 12, a range around the 1-based field numbers.
    // The other two give any int, or exactly INT_MIN or INT_MAX.
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeIntegral<int>();
    case 1:
        return in.ConsumeBool() ? INT_MIN : INT_MAX;
    default:
        return in.ConsumeIntegralInRange(-3, 12);
    }
}

// The field routines agree with each other on any text.
void CheckFields(const String& s) {
    const int n = int(s.size());
    const int count = FieldCount(s);
    String rebuilt;
    for (int i = 1; i <= count; ++i) {
        const int start = FieldStart(i, s), end = FieldEnd(i, s);
        // Fields are numbered from 1. A field may be empty, so its end may sit one before its
        // start, and positions may reach n + 1, one past the last character.
        Check(start >= 1 && start <= n + 1 && end >= start - 1 && end <= n + 1, "field bounds");
        // The only excused case is a field starting at n + 1, an empty trailing field with no
        // character to point at.
        Check(FieldAtPos(s, start) == i || start == n + 1, "FieldAtPos at a field start");
        rebuilt += GetField(i, s) + GetSeparatorAfter(i, s);
    }
    // Fields and the separators after them must split the text with nothing lost or repeated.
    Check(rebuilt == s, "fields and separators rebuild the text");
}

void CheckSelection(const String& text, int selStart, int selLength) {
    Check(selStart >= 0 && selStart <= text.size(), "selection start inside the text");
    // A length of zero or less is not checked against the end of the text.
    Check(selLength <= 0 || selStart + selLength <= text.size(), "selection inside the text");
}

// Formatting a valid date and reading every field back gives its parts.
void CheckReadBack(const String& format, TDateTime date, const TDateLocale& locale) {
    uint16_t y, m, d;
    DecodeDate(date, y, m, d);
    const String text = FormatDateFields(format, y, m, d, locale);
    // Years read back below 100 are expanded with the century of the pinned current date: with
    // century c, a written 97 is expected back as 97 + 100c.
    const uint16_t century = CenturyOfDate(Date());
    const int weekday = DayOfWeek(date);
    const int fields = FieldCount(format);
    for (int i = 1; i <= fields; ++i) {
        const TDateToken k = TokenKind(i, format);
        if (k == dtLiteral) continue;
        const String field = GetField(i, text);
        Check(IsValidFieldText(field, k, locale), "a written field is valid");
        const uint16_t value = GetFieldValue(i, k, text, locale);
        uint16_t expected = 0;
        // Depends on the order of the token enumerators: month tokens up to dtMonthLong, then day
        // tokens up to dtDay2, weekday tokens up to dtWeekdayLong, and year tokens after them.
        if (k <= dtMonthLong)
            expected = m;
        else if (k <= dtDay2)
            expected = d;
        else if (k <= dtWeekdayLong)
            expected = uint16_t(weekday);
        else {
            expected = k == dtYear2 ? uint16_t(y % 100) : y;
            if (expected < 100) expected = uint16_t(expected + 100 * century);
        }
        Check(value == expected, "a written field reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The statics persist across inputs, and the lambda runs only for the first input. It installs
    // the English settings and pins the current date, so results that depend on the century are
    // the same in every run.
    static const TDateLocale locale = TFormatSettings::English();
    static const bool once = [] {
        SetFormatSettings(locale);
        const TDateTime now = EncodeDate(1997, 12, 3);
        SetNowForTesting([now] { return now; });
        return true;
    }();
    (void)once;

    FuzzedDataProvider in(data, size);
    String format = MakeText(in, 24);
    String text = MakeText(in, 24);
    // Month 0 to 14 and day 0 to 33 lie just around the valid ranges. About half the time both are
    // replaced by any 16-bit value.
    uint16_t year = in.ConsumeIntegral<uint16_t>();
    uint16_t month = in.ConsumeIntegralInRange<uint16_t>(0, 14);
    uint16_t day = in.ConsumeIntegralInRange<uint16_t>(0, 33);
    if (in.ConsumeBool())
        month = in.ConsumeIntegral<uint16_t>(), day = in.ConsumeIntegral<uint16_t>();

    // Up to 24 operations act on the same text and date parts, so each routine also sees what the
    // others wrote.
    for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
        const int index = MakeIndex(in);
        // The range of token values includes negatives.
        const TDateToken token = TDateToken(in.ConsumeIntegralInRange(-2, 12));
        switch (in.ConsumeIntegralInRange(0, 10)) {
        case 0: {
            int selStart = in.ConsumeIntegralInRange(-2, 30);
            int selLength = in.ConsumeIntegralInRange(-2, 30);
            TypeIntoField(MakeText(in, 2), text, selLength, selStart, format, locale);
            // Checks the selection as TypeIntoField leaves it: whatever the starting values,
            // negative or past the end, it must lie inside the text.
            CheckSelection(text, selStart, selLength);
            break;
        }
        case 1:
            SetField(index, token, text, format, in.ConsumeIntegral<uint16_t>(), year, month, day,
                     locale);
            break;
        case 2: {
            CompleteText(text, format, year, month, day, locale);
            // Only empty fields (a format starting or ending with a separator)
            // can keep the text from getting every field of the format.
            const int n = int(format.size());
            if (n > 0 && !IsDateSeparator(format[0]) && !IsDateSeparator(format[n - 1]))
                Check(FieldCount(text) >= FieldCount(format), "completion builds every field");
            break;
        }
        case 3: {
            int selStart = 0, selLength = 0;
            FixSeparatorAfter(index, text, selStart, selLength, format);
            CheckSelection(text, selStart, selLength);
            break;
        }
        case 4: {
            const int skip = MakeIndex(in);
            // All four setters get the same skip field, and each may rewrite text the previous one
            // produced.
            SetMonthFields(text, format, skip, year, month, day, locale);
            SetDayFields(text, format, skip, year, month, day, locale);
            SetYearFields(text, format, skip, year, month, day, locale);
            SetWeekdayFieldsFromDate(text, format, skip, year, month, day, locale);
            break;
        }
        case 5: {
            // The copies keep the shared year, month and day unchanged by the weekday move.
            uint16_t y = year, m = month, d = day;
            const bool moved = SetWeekdayFields(text, format, in.ConsumeIntegralInRange(0, 9), y, m,
                                                d, MakeIndex(in), locale);
            Check(!moved || IsValidDate(y, m, d), "a moved date is valid");
            break;
        }
        case 6:
            try {
                // Any exception other than EConvertError escapes and ends the run as a crash.
                GetFieldValue(index, token, text, locale);
            } catch (const EConvertError&) {
                // Fields that are no integer: the documented error.
            }
            IsValidFieldText(GetField(index, text), token, locale);
            IsLoneZero(GetField(index, text), token);
            break;
        case 7:
            CheckFields(text);
            CheckFields(format);
            break;
        case 8: {
            // A whole number, so the date has no time part, taken from the range between the
            // encodings of the first and last supported days.
            const TDateTime date = in.ConsumeIntegralInRange<int>(int(EncodeDate(1, 1, 1)),
                                                                  int(EncodeDate(9999, 12, 31)));
            CheckReadBack(format, date, locale);
            break;
        }
        case 9:
            text = MakeText(in, 24);
            break;
        default:
            // The results are ignored: only crashes and sanitizer reports count here, including
            // MonthOf on any finite double, extremes included.
            TokenKind(index, format);
            GetSeparatorAfter(index, text);
            FieldAtPos(text, index);
            MonthOf(in.ConsumeFloatingPoint<double>());
            break;
        }
        // Writers only add bounded amounts of text per step.
        Check(text.size() < 4096, "text stays bounded");
    }
    // libFuzzer expects 0 for an input it accepts.
    return 0;
}
