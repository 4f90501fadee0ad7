// The date text engine: field model, tokens, writers, readers, completion and
// calendar arithmetic, with the English locale and a pinned clock.
#include "DatUtil.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Test texts are plain ASCII, read as Latin-1.
const String S(const char* s) {
    return QString::fromLatin1(s);
}

// Pins "now" to a day of the given year for the life of the object.
class ClockAt {
public:
    // Noon on 15 June; two-digit years read back in the century of this date.
    explicit ClockAt(int year) {
        const TDateTime now = EncodeDate(year, 6, 15) + 0.5;
        SetNowForTesting([now] { return now; });
    }
    // Clears the pin with an empty function when the object goes out of scope.
    ~ClockAt() { SetNowForTesting({}); }
};

// The platform's date range as day counts.
double kMinDate() {
    return EncodeDate(1, 1, 1);
}
double kMaxDate() {
    return EncodeDate(9999, 12, 31);
}

const TDateLocale& English() {
    // Built once on first use and shared by every test that passes a locale.
    static const TDateLocale locale = TFormatSettings::English();
    return locale;
}

// ---- Fields ------------------------------------------------------------------------

TEST(DatUtilFields, SeparatorsAreTheCodes20To2F) {
    // Among the ASCII codes exactly 0x20 to 0x2F separate fields: space, '/', '-', '.' and ',' do,
    // while ':' and ';' belong to a field, which is why "12:31;5" counts as one field below.
    for (int code = 0; code < 0x80; ++code)
        EXPECT_EQ(IsDateSeparator(QChar(code)), code >= 0x20 && code <= 0x2F) << code;
    EXPECT_FALSE(IsDateSeparator(QChar(0xA0))); // no-break space is not one
}

TEST(DatUtilFields, CountingRules) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        {"", 0},  {"1997", 1}, {"12/31/1997", 3}, {"12/31/", 2}, {"12/31//", 3}, {"12//31", 2},
        {"/", 1}, {"//", 2},   {"/12", 2},        {"a b", 2},    {"12:31;5", 1},
    };
    // A run of separators between fields counts once ("12//31" is 2), a leading separator opens an
    // empty first field ("/12" is 2), one trailing separator opens nothing ("12/31/" is 2) but two
    // do ("12/31//" is 3).
    for (const Case& c : cases)
        EXPECT_EQ(FieldCount(S(c.text)), c.count) << c.text;
}

TEST(DatUtilFields, StartEndAndText) {
    struct Case {
        int index;
        const char* text;
        int start, end;
        const char* field;
    } cases[] = {
        {1, "12/31/1997", 1, 2, "12"},
        {2, "12/31/1997", 4, 5, "31"},
        {3, "12/31/1997", 7, 10, "1997"},
        {4, "12/31/1997", 1, 2, ""},      // past the end wraps to field 1; GetField is empty
        {0, "12/31/1997", 7, 10, "1997"}, // before the first wraps to the last
        {-3, "12/31/1997", 7, 10, "1997"},
        {3, "12/31/", 7, 7, ""}, // opened by a trailing separator
        {3, "12/31//", 8, 8, ""},
        {1, "/12", 1, 0, ""}, // a leading separator gives an empty field 1
        {2, "/12", 2, 3, "12"},
        {1, "", 1, 1, ""},
        {2, "12 - 31", 6, 7, "31"},
    };
    // Positions are 1-based and an empty field ends one before it starts, as field 1 of "/12" at 1
    // and 0; indexes -3 and 0 both land on the last field.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " in '" << c.text << "'");
        EXPECT_EQ(FieldStart(c.index, S(c.text)), c.start);
        EXPECT_EQ(FieldEnd(c.index, S(c.text)), c.end);
        EXPECT_EQ(GetField(c.index, S(c.text)), S(c.field));
    }
}

TEST(DatUtilFields, FieldAtPosCountsOnlyWhatLiesBefore) {
    struct Case {
        const char* text;
        int pos, field;
    } cases[] = {
        {"12/31/1997", 1, 1},  {"12/31/1997", 3, 1},  {"12/31/1997", 4, 2}, {"12/31/1997", 10, 3},
        {"12/31/1997", 11, 3}, {"12/31/1997", 50, 3}, {"12//31", 3, 1},     {"12//31", 4, 2},
        {"12//31", 5, 2},      {"12/", 4, 2},         {"", 1, 1},           {"12/31", 0, 1},
        {"12/31", -7, 1},
    };
    // A position belongs to the field opened by the separators before it: position 3 of
    // "12/31/1997" is the '/' and still field 1, position 4 is field 2, and position 4 of "12/"
    // lies after its separator and is field 2; positions far past the end stay in the last field,
    // and 0 or below give 1.
    for (const Case& c : cases)
        EXPECT_EQ(FieldAtPos(S(c.text), c.pos), c.field) << c.text << " @" << c.pos;
}

TEST(DatUtilFields, SeparatorAfter) {
    struct Case {
        int index;
        const char* text;
        const char* sep;
    } cases[] = {
        {1, "MMMM DD, YYYY", " "}, {2, "MMMM DD, YYYY", ", "},
        {3, "MMMM DD, YYYY", ""},  {2, "12/31/", "/"},
        {1, "/12", "/"},           {1, "1", ""},
        {0, "12/31", ""},          {9, "12/31", ""},
    };
    // The separator can be several characters, as ", " after the day; the last field and indexes
    // out of range give an empty one.
    for (const Case& c : cases)
        EXPECT_EQ(GetSeparatorAfter(c.index, S(c.text)), S(c.sep)) << c.index << " " << c.text;
}

// Random texts of letters, digits and separators: the routines agree on where
// each field lies, and the fields with their separators rebuild the text.
TEST(DatUtilFields, RoutinesAgreeOnRandomTexts) {
    // A fixed seed keeps the 3,000 texts the same on every run.
    std::mt19937 rng(1997);
    // Letters, digits and ':' are field characters; space, '/', '-', '.' and ',' are separators.
    const String alphabet = S("ab19/ -.,:");
    for (int round = 0; round < 3000; ++round) {
        String s;
        const int length = int(rng() % 12);
        for (int i = 0; i < length; ++i)
            s += alphabet[int(rng() % alphabet.size())];
        SCOPED_TRACE(s.toStdString());
        const int count = FieldCount(s);

        String rebuilt;
        int previousStart = 0;
        for (int i = 1; i <= count; ++i) {
            const int start = FieldStart(i, s), end = FieldEnd(i, s);
            // Field starts rise strictly, from 1.
            EXPECT_GT(start, previousStart);
            previousStart = start;
            // An end of start - 1 marks an empty field.
            EXPECT_GE(end, start - 1);
            const String field = GetField(i, s);
            // An empty field at the very end starts and ends at Length + 1.
            if (start == s.size() + 1) {
                EXPECT_EQ(end, start);
            } else {
                EXPECT_EQ(field.size(), end - start + 1);
            }
            EXPECT_FALSE(std::any_of(field.begin(), field.end(), IsDateSeparator));
            // Every character of the field and the separator that closes it
            // belong to the field.
            for (int p = start; p <= std::min<int>(end + 1, int(s.size())); ++p)
                EXPECT_EQ(FieldAtPos(s, p), i) << "pos " << p;
            // Each field followed by its separator run must rebuild the whole text, with nothing
            // lost or doubled.
            rebuilt += field + GetSeparatorAfter(i, s);
        }
        EXPECT_EQ(rebuilt, s);

        // Past the counted fields: a single trailing separator opens one more
        // field at Length + 1 for FieldStart; otherwise the index wraps to 1.
        const int n = int(s.size());
        // True for "a1/" and for "/", false for "a1//" and for "a1".
        const bool singleTrailingSeparator =
            n > 0 && IsDateSeparator(s[n - 1]) && (n == 1 || !IsDateSeparator(s[n - 2]));
        EXPECT_EQ(FieldStart(count + 1, s), singleTrailingSeparator ? n + 1 : 1);
        EXPECT_EQ(FieldStart(count + 2, s), 1);
        // Index 0 wraps to the last field: the one a single trailing separator opens, otherwise
        // the last counted start, or 1 for an empty text.
        EXPECT_EQ(FieldStart(0, s), singleTrailingSeparator ? n + 1 : std::max(1, previousStart));
        if (n > 0) {
            EXPECT_EQ(FieldAtPos(s, n + 1), singleTrailingSeparator ? count + 1 : count);
        }
    }
}

TEST(DatUtilFields, FixSeparatorAfter) {
    struct Case {
        int index;
        const char* text;
        const char* format;
        const char* result;
        int selStart, selLength;
    } cases[] = {
        {1, "12-31", "MM/DD/YY", "12/31", 3, 2},       // replaced, next field selected
        {1, "12", "MM/DD/YY", "12/", 3, 0},            // appended, caret at the end
        {1, "12/", "MM/DD/YY", "12/", 3, 0},           // idempotent
        {2, "Dec 3", "MMM DD, YYYY", "Dec 3, ", 7, 0}, // multi-character separator
        {1, "12 - 31/97", "MM/DD/YY", "12/31/97", 3, 2},
        {1, "12/31", "MM", "1231", 4, 0}, // the format has no field 2
    };
    // Selections are 0-based character offsets: in the fixed "12/31", start 3 and length 2 select
    // "31". A separator run such as " - " is replaced whole, and a separator after the format's
    // last field is removed.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " '" << c.text << "' " << c.format);
        String text = S(c.text);
        int selStart = -1, selLength = -1;
        // Both outputs start at -1 so each case proves they are written.
        FixSeparatorAfter(c.index, text, selStart, selLength, S(c.format));
        EXPECT_EQ(text, S(c.result));
        EXPECT_EQ(selStart, c.selStart);
        EXPECT_EQ(selLength, c.selLength);
    }
}

// Token numbers follow TDateToken: 0 to 3 are M, MM, MMM and MMMM; 4 and 5 are D and DD; 6 and 7
// are DDD and DDDD; 8 is one or two Ys, 9 three or more; 10 is a literal. Letters match in either
// case, five Ms still read as 3, and only a field's first run of one letter counts, so "MMx" is 1
// and "MD" is 0.
TEST(DatUtilFields, TokenKinds) {
    struct Case {
        const char* format;
        std::vector<int> tokens;
    } cases[] = {
        {"dddd, MMMM dd, yyyy", {7, 3, 5, 9}},
        {"M/d/yy", {0, 4, 8}},
        {"YYYYY", {9}},
        {"Week", {10}},
        {"Mm-mMm-MMMMM-MMx", {1, 2, 3, 1}},
        {"y Y yyy D Dd dDd", {8, 8, 9, 4, 5, 6}},
        {"DD.MM.YYYY", {5, 1, 9}},
        {"/MM", {10, 1}},
        {"MD", {0}}, // only the first letter run counts
        {"9/x", {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(FieldCount(S(c.format)), int(c.tokens.size()));
        for (int i = 1; i <= int(c.tokens.size()); ++i)
            EXPECT_EQ(TokenKind(i, S(c.format)), c.tokens[size_t(i - 1)]) << "field " << i;
        // A field past the format's last is a literal.
        EXPECT_EQ(TokenKind(int(c.tokens.size()) + 1, S(c.format)), dtLiteral);
    }
    EXPECT_EQ(TokenKind(3, S("MM/DD//")), dtLiteral); // empty last field
    EXPECT_EQ(TokenKind(1, S("")), dtLiteral);
}

TEST(DatUtilFields, EnumerationsStreamByName) {
    EXPECT_STREQ(QMetaEnum::fromType<TDateToken>().valueToKey(dtYear4), "dtYear4");
    // The token enum has eleven registered keys, and the weekday enum gives swSaturday the value
    // 6.
    EXPECT_EQ(QMetaEnum::fromType<TDateToken>().keyCount(), 11);
    EXPECT_STREQ(QMetaEnum::fromType<TDateFormat>().valueToKey(cfWindowsShort), "cfWindowsShort");
    EXPECT_EQ(QMetaEnum::fromType<TStartOfWeek>().keyToValue("swSaturday"), 6);
}

// ---- Writers -----------------------------------------------------------------------

TEST(DatUtilWriters, SetFieldWritesTheTokensText) {
    struct Case {
        int index;
        TDateToken token;
        const char* text;
        const char* format;
        uint16_t value;
        const char* result;
    } cases[] = {
        {2, dtDay2, "12", "MM/DD/YYYY", 3, "12/03"}, // separator appended, day written
        {1, dtMonth, "12/03", "M/DD", 7, "7/03"},
        {1, dtMonth2, "7/03", "MM/DD", 7, "07/03"},
        {2, dtDay, "07/03", "MM/D", 3, "07/3"},
        {1, dtMonthShort, "x-1", "MMM-D", 13, "UKN-1"},
        {1, dtMonthLong, "x-1", "MMMM-D", 0, "Unknown-1"},
        {1, dtMonthLong, "x-1", "MMMM-D", 9, "September-1"},
        {1, dtWeekdayShort, "x-1", "DDD-D", 0, "UKN-1"},
        {1, dtWeekdayLong, "x-1", "DDDD-D", 7, "Saturday-1"},
        {1, dtWeekdayLong, "x-1", "DDDD-D", 8, "Unknown-1"},
        {3, dtYear2, "1/2/1997", "M/D/YY", 2005, "1/2/05"},
        {3, dtYear4, "1/2/97", "M/D/YYYY", 97, "1/2/0097"},
        {3, dtYear2, "1/2/97", "M/D/YY", 100, "1/2/00"},
        {2, dtLiteral, "1/2/3", "M/x/Y", 5, "1//3"},   // a literal writes nothing
        {0, dtDay2, "1/2/3", "M/D/DD", 9, "1/2/09"},   // index 0 is the last field
        {3, dtYear4, "12/31", "MM/DD", 1997, "12/31"}, // the format has no field 3
        {3, dtYear4, "12/31/", "MM/DD", 1997, "12/31"},
    };
    // Arguments are field index, token, text, format and value, then the year, month and day that
    // fill any fields missing before it. Name tokens write UKN (short) or Unknown (long) for a
    // value out of range (month 0 or 13, weekday 0 or 8), two-digit years keep the value mod 100
    // (2005 gives 05, 100 gives 00), and four-digit years pad to four (97 gives 0097).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " '" << c.text << "' " << c.format);
        String text = S(c.text);
        // Weekday values run from 1 for Sunday to 7 for Saturday.
        SetField(c.index, c.token, text, S(c.format), c.value, 1997, 12, 3, English());
        EXPECT_EQ(text, S(c.result));
    }
}

TEST(DatUtilWriters, SetFieldFarAwayCompletesTheText) {
    String text;
    SetField(3, dtYear4, text, S("MM/DD/YYYY"), 2001, 1997, 12, 3, English());
    // Writing field 3 into an empty text first writes fields 1 and 2 from month 12 and day 3, with
    // the format's separators.
    EXPECT_EQ(text, S("12/03/2001"));
}

TEST(DatUtilWriters, FormattingWholeDates) {
    struct Case {
        const char* format;
        uint16_t year, month, day;
        const char* text;
    } cases[] = {
        {"MM/DD/YYYY", 1997, 12, 3, "12/03/1997"},
        {"DD-MMM-YY", 1997, 12, 3, "03-Dec-97"},
        {"MMMM DD, YYYY", 1997, 12, 3, "December 03, 1997"},
        {"MM/YY", 1997, 12, 3, "12/97"},
        {"dddd, MMMM dd, yyyy", 1997, 12, 3, "Wednesday, December 03, 1997"},
        {"M/d/yy", 1997, 12, 3, "12/3/97"},
        {"ddd d.m.yyyy", 2000, 2, 29, "Tue 29.2.2000"},
        {"YYYY-MM-DD", 5, 1, 9, "0005-01-09"},
        // Out-of-range parts never fail: names show UKN or Unknown.
        {"MMM DD YYYY", 1997, 0, 3, "UKN 03 1997"},
        {"DDDD MM/DD/YYYY", 1997, 2, 30, "Unknown 02/30/1997"},
        // Literal fields are copied from the format so later fields keep their
        // places.
        {"MM/Week/YYYY", 1997, 12, 3, "12/Week/1997"},
        {"'Q' MM YYYY", 1997, 12, 3, "'Q' 12 1997"},
        {"/MM/DD", 1997, 12, 3, "/12/03"},
        {"MM", 1997, 12, 3, "12"},
        {"", 1997, 12, 3, ""},
    };
    // Only the doubled tokens pad: "M/d/yy" gives 12/3/97, and "YYYY" pads year 5 to 0005.
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateFields(S(c.format), c.year, c.month, c.day, English()), S(c.text))
            << c.format;
}

TEST(DatUtilWriters, CompleteTextAppendsOnlyMissingFields) {
    struct Case {
        const char* text;
        const char* format;
        const char* result;
    } cases[] = {
        {"", "MM/DD/YYYY", "12/03/1997"},
        {"7", "MM/DD/YYYY", "7/03/1997"},
        {"7/", "MM/DD/YYYY", "7/03/1997"},
        {"7 - 1", "MM/DD/YYYY", "7 - 1/1997"},
        {"1/2/3/4", "MM/DD/YYYY", "1/2/3/4"},
        {"", "MM/x/y/Week/DDD", "12/x/97/Week/Wed"},
        {"", "MM/DD//", "12/03//"},
        {"12//", "MM/DD/YYYY", "12///03/1997"}, // an empty last field is filled first
        {"//", "MM/DD/YYYY", "///03/1997"},
    };
    // Only fields past those the text already has are added, with the format's separators: "7 - 1"
    // keeps its own separator and gains "/1997", and "1/2/3/4", already longer than the format, is
    // left alone.
    for (const Case& c : cases) {
        String text = S(c.text);
        CompleteText(text, S(c.format), 1997, 12, 3, English());
        EXPECT_EQ(text, S(c.result)) << c.text << " " << c.format;
    }
}

TEST(DatUtilWriters, LongFormatsAreWrittenWholeFieldByField) {
    // A format of many fields, as a developer or a locale may give one: every
    // field is written, completed and rewritten as in a short format.
    const int units = 400; // 1,600 fields
    String format, whole, partial, rewritten;
    for (int i = 0; i < units; ++i) {
        format += S("MMM DD, YYYY - DDDD / ");
        whole += S("Dec 03, 1997 - Wednesday / ");
        rewritten += S("Jan 03, 1997 - Wednesday / ");
    }
    // Chopping the last " / " leaves the format and the texts without a trailing separator.
    format.chop(3);
    whole.chop(3);
    rewritten.chop(3);
    // Each unit's text is 27 characters, so 200 whole units plus "Dec" end right after field 801,
    // a month.
    partial = whole.left(27 * (units / 2) + 3); // ends after a month field
    const struct {
        const char* what;
        std::function<String()> write;
        String text;
    } cases[] = {
        {"formatted from nothing", [&] { return FormatDateFields(format, 1997, 12, 3, English()); },
         whole},
        {"the missing half completed",
         [&] {
             String text = partial;
             CompleteText(text, format, 1997, 12, 3, English());
             return text;
         },
         whole},
        {"every month field rewritten",
         [&] {
             String text = whole;
             // The third argument names a field to leave alone; 0 leaves none.
             SetMonthFields(text, format, 0, 1997, 1, 3, English());
             return text;
         },
         rewritten},
        {"every month field but the fifth field's (the second month) rewritten",
         [&] {
             String text = whole;
             SetMonthFields(text, format, 5, 1997, 1, 3, English());
             return text;
         },
         rewritten.left(27) + S("Dec") + rewritten.mid(30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const String text = c.write();
        EXPECT_EQ(FieldCount(text), 4 * units);
        // Compared as std::string so a failure prints readable text.
        EXPECT_EQ(text.toStdString(), c.text.toStdString());
    }
    const std::vector<TDateToken> tokens = FormatTokens(format);
    ASSERT_EQ(int(tokens.size()), 4 * units);
    // FormatTokens lists one token per field, matching TokenKind on the first two units.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(tokens[size_t(i - 1)], TokenKind(i, format)) << i;
}

TEST(DatUtilWriters, FieldSettersRespectRangesAndSkip) {
    const String format = S("MM/DD/YYYY MMM");
    String text = S("01/02/2003 Jan");
    // Month 13 and day 32 are out of range and write nothing.
    SetMonthFields(text, format, 0, 1997, 13, 3, English());
    SetDayFields(text, format, 0, 1997, 12, 32, English());
    EXPECT_EQ(text, S("01/02/2003 Jan"));
    // Skipping field 1 leaves MM at 01 and rewrites only the MMM field.
    SetMonthFields(text, format, 1, 1997, 12, 3, English());
    EXPECT_EQ(text, S("01/02/2003 Dec"));
    // Day 0 is refused too; day 31 then writes 31.
    SetDayFields(text, format, 0, 1997, 12, 0, English());
    SetDayFields(text, format, 0, 1997, 12, 31, English());
    // Field 3 is the year field, so skipping it writes nothing; year 12345 is then written with
    // all five digits.
    SetYearFields(text, format, 3, 1997, 12, 31, English());
    EXPECT_EQ(text, S("01/31/2003 Dec"));
    SetYearFields(text, format, 0, 12345, 12, 31, English());
    EXPECT_EQ(text, S("01/31/12345 Dec"));
}

TEST(DatUtilWriters, WeekdayFields) {
    const String format = S("DDD MM/DD/YYYY DDDD");
    String text = S("x 12/01/1997 x");
    // Both weekday fields get the name of 1997-12-01; with field 1 skipped, the impossible 30
    // February then gives "Unknown" in the last field only.
    SetWeekdayFieldsFromDate(text, format, 0, 1997, 12, 1, English());
    EXPECT_EQ(text, S("Mon 12/01/1997 Monday"));
    SetWeekdayFieldsFromDate(text, format, 1, 1997, 2, 30, English());
    EXPECT_EQ(text, S("Mon 12/01/1997 Unknown"));

    // Choosing Friday for Monday 1997-12-01 writes Friday and moves the date.
    uint16_t y = 1997, m = 12, d = 1;
    text = S("Mon 12/01/1997 Monday");
    // Weekday 6 (Friday) is chosen and field 5 skipped, so only the short name changes, MM/DD keep
    // 12/01, and the date passed by reference moves to the 5th.
    EXPECT_TRUE(SetWeekdayFields(text, format, 6, y, m, d, 5, English()));
    EXPECT_EQ(text, S("Fri 12/01/1997 Monday"));
    EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{1997, 12, 5}));

    // Weekday 8 does not exist: false, with text and date untouched.
    EXPECT_FALSE(SetWeekdayFields(text, format, 8, y, m, d, 0, English()));
    EXPECT_EQ(text, S("Fri 12/01/1997 Monday"));
    EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{1997, 12, 5}));
}

// Formatting a date and reading every field back gives the parts, for every
// token kind and many dates and separator choices.
TEST(DatUtilWriters, FormattedFieldsReadBack) {
    ClockAt clock(1997);
    const char* tokens[] = {"M", "MM", "MMM", "MMMM", "D", "DD", "DDD", "DDDD", "YY", "YYYY"};
    const char* separators[] = {"/", " ", ", ", "-", ".", " - "};
    // Seed 42 makes the 2,000 formats and dates repeatable.
    std::mt19937 rng(42);
    for (int round = 0; round < 2000; ++round) {
        String format;
        const int fields = 1 + int(rng() % 5);
        for (int i = 0; i < fields; ++i) {
            if (i > 0) format += S(separators[rng() % std::size(separators)]);
            String token = S(tokens[rng() % std::size(tokens)]);
            // Half the tokens are lower case, which must read the same.
            if (rng() % 2) token = token.toLower();
            format += token;
        }
        // A whole day count from 0001-01-01 up to the day before 9999-12-31.
        TDateTime date = kMinDate() + double(rng() % uint32_t(kMaxDate() - kMinDate()));
        uint16_t y, m, d;
        DecodeDate(date, y, m, d);
        if (y < 100) y += 100; // four-digit years below 100 read back in the current century
        SCOPED_TRACE(testing::Message()
                     << format.toStdString() << " " << y << "-" << m << "-" << d);
        const String text = FormatDateFields(format, y, m, d, English());
        ASSERT_EQ(FieldCount(text), fields) << text.toStdString();
        const int weekday = DayOfWeek(EncodeDate(y, m, d));
        for (int i = 1; i <= fields; ++i) {
            const TDateToken k = TokenKind(i, format);
            const uint16_t value = GetFieldValue(i, k, text, English());
            EXPECT_TRUE(IsValidFieldText(GetField(i, text), k, English()));
            switch (k) {
            case dtMonth:
            case dtMonth2:
            case dtMonthShort:
            case dtMonthLong:
                EXPECT_EQ(value, m);
                break;
            case dtDay:
            case dtDay2:
                EXPECT_EQ(value, d);
                break;
            case dtWeekdayShort:
            case dtWeekdayLong:
                EXPECT_EQ(value, weekday);
                break;
            case dtYear2:
                // Two-digit years read back in the clock's century, 1997 here, so year 2005 reads
                // 1905.
                EXPECT_EQ(value, 1900 + y % 100);
                break;
            case dtYear4:
                EXPECT_EQ(value, y);
                break;
            default:
                ADD_FAILURE() << "unexpected token " << k;
            }
        }
    }
}

// ---- Readers and validators ------------------------------------------------------

TEST(DatUtilReaders, GetFieldValue) {
    ClockAt clock(1997);
    struct Case {
        int index;
        TDateToken token;
        const char* text;
        uint16_t value;
    } cases[] = {
        {1, dtYear2, "97", 1997},         {1, dtYear2, "0", 1900},
        {1, dtYear2, "5", 1905},          {1, dtYear2, "05", 1905},
        {1, dtYear2, "99", 1999},         {1, dtYear4, "2003", 2003},
        {1, dtYear4, "0100", 100},        {1, dtYear4, "", 0},
        {3, dtYear4, "1/2", 0},           {2, dtDay2, "12/03/1997", 3},
        {1, dtMonth, "12/03", 12},        {2, dtDay, "12//", 0},
        {1, dtMonthShort, "dec", 12},     {1, dtMonthLong, "DECEMBER", 12},
        {1, dtMonthShort, "December", 0}, {1, dtMonthLong, "May", 5},
        {1, dtWeekdayShort, "sat", 7},    {1, dtWeekdayLong, "Sunday", 1},
        {1, dtWeekdayLong, "Sun", 0},     {1, dtLiteral, "12", 0},
        {0, dtYear4, "1/2/1997", 1997},   {1, dtMonth, "65537", 1}, // held in 16 bits
    };
    // Two-digit years take the clock's century ("0" is 1900, "97" 1997); empty or missing fields
    // read 0; names match in any case but only for the token's own kind, so "December" as a short
    // name and "Sun" as a long one give 0, while "May" is both.
    for (const Case& c : cases)
        EXPECT_EQ(GetFieldValue(c.index, c.token, S(c.text), English()), c.value)
            << c.index << " " << c.token << " '" << c.text << "'";

    ClockAt later(2026);
    // Under a 2026 clock the same "97" reads 2097; the inner pin's destructor runs first, then the
    // outer one's.
    EXPECT_EQ(GetFieldValue(1, dtYear2, S("97"), English()), 2097);
}

TEST(DatUtilReaders, NumericFieldThatIsNoIntegerRaises) {
    for (TDateToken k : {dtMonth, dtMonth2, dtDay, dtDay2, dtYear2, dtYear4}) {
        try {
            GetFieldValue(2, k, S("1/x9/3"), English());
            ADD_FAILURE() << "no error for token " << k;
        } catch (const EConvertError& e) {
            // The message quotes the bad field's text.
            EXPECT_EQ(e.Message(), S("'x9' is not a valid integer value"));
        }
    }
}

TEST(DatUtilReaders, Validation) {
    struct Case {
        const char* text;
        TDateToken token;
        bool valid, loneZero;
    } cases[] = {
        {"13", dtMonth2, false, false},
        {"12", dtMonth, true, false},
        {"0", dtMonth2, false, true},
        {"00", dtMonth2, false, false},
        {"012", dtMonth2, false, false},
        {"1", dtMonth2, true, false},
        {"31", dtDay2, true, false},
        {"32", dtDay, false, false},
        {"0", dtDay, false, true},
        {"12345", dtYear4, false, false},
        {"0", dtYear4, true, true},
        {"0099", dtYear2, true, false},
        {"", dtYear4, false, false},
        {"-1", dtDay, false, false},
        {" 5", dtDay, false, false},
        {"dec", dtMonthShort, true, false},
        {"dec", dtMonthLong, false, false},
        {"WEDNESDAY", dtWeekdayLong, true, false},
        {"Wed", dtWeekdayShort, true, false},
        {"Wedn", dtWeekdayShort, false, false},
        {"0", dtMonthShort, false, false},
        {"0", dtLiteral, false, false},
        {"Week", dtLiteral, false, false},
        {"1", TDateToken(11), false, false},
        {"0", TDateToken(-1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' " << c.token);
        // Months take 1 to 12 and days 1 to 31, with no sign or space, and "012" fails as a month.
        // A lone "0" is flagged for numeric tokens only and is valid as a four-digit year but not
        // as a month or day; long names reject short ones, and token values outside 0 to 10 are
        // never valid.
        EXPECT_EQ(IsValidFieldText(S(c.text), c.token, English()), c.valid);
        EXPECT_EQ(IsLoneZero(S(c.text), c.token), c.loneZero);
    }
    for (auto [text, digits] : {std::pair{"", false},
                                {"0", true},
                                {"0123456789", true},
                                {"12a", false},
                                {"+1", false},
                                {"1 ", false}})
        EXPECT_EQ(IsAllDigits(S(text)), digits) << text;
}

TEST(DatUtilReaders, TypeIntoField) {
    struct Case {
        const char* text;
        int selStart, selLength;
        const char* ch;
        const char* format;
        const char* result;
        int caret;
    } cases[] = {
        {"03-Dec-97", 3, 3, "j", "DD-MMM-YY", "03-Jan-97", 4}, // completes the name
        {"03-Jan-97", 4, 2, "u", "DD-MMM-YY", "03-Jun-97", 5}, // prefix 'Ju'
        {"03-Jun-97", 5, 1, "l", "DD-MMM-YY", "03-Jul-97", 6},
        {"03-Dec-97", 3, 3, "x", "DD-MMM-YY", "03-x-97", 4}, // no match keeps the text
        {"03-Dec-97", 3, 3, "s", "DD-MMMM-YY", "03-September-97", 4},
        {"Mon 1", 0, 3, "T", "DDD D", "Tue 1", 1}, // first in index order
        {"Mon 1", 0, 3, "s", "DDDD D", "Sunday 1", 1},
        {"12/31/1997", 0, 2, "1", "MM/DD/YYYY", "1/31/1997", 1}, // numbers get nothing more
        {"12/31/1997", 3, 0, "4", "MM/DD/YYYY", "12/431/1997", 4},
        {"12/31", 50, 9, "/", "MM/DD", "12/31/", 6}, // caret past the end
        {"12/31", -4, 1, "1", "MM/DD", "12/31", 1},  // caret before the start
        {"", 0, 0, "o", "MMMM", "October", 1},
        {"Dec", 0, 0, "", "MMM", "Dec", 0}, // nothing typed
    };
    // A typed letter in a name field completes to the first name, in index order, with the typed
    // prefix: "T" gives Tue before Thu and "s" Sunday before Saturday. The caret goes after the
    // typed letters and the selection ends empty; a letter with no match is kept as typed, digits
    // get no completion, and a caret outside the text is clamped.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' " << c.ch << " " << c.format);
        String text = S(c.text);
        int selStart = c.selStart, selLength = c.selLength;
        // The selection length comes before its start.
        TypeIntoField(S(c.ch), text, selLength, selStart, S(c.format), English());
        EXPECT_EQ(text, S(c.result));
        EXPECT_EQ(selStart, c.caret);
        EXPECT_EQ(selLength, 0);
    }
}

// The locale is an argument; the default follows the current settings on
// every call.
TEST(DatUtilReaders, LocaleIsReadOnEveryCall) {
    // Name arrays are indexed from 1: month 12 is December and weekday 4 Wednesday.
    TDateLocale french = TFormatSettings::English();
    french.ShortMonthNames[12] = QString::fromUtf8("déc.");
    french.LongMonthNames[12] = QString::fromUtf8("Décembre");
    french.LongDayNames[4] = S("mercredi");

    EXPECT_EQ(FormatDateFields(S("DDDD D MMMM YYYY"), 1997, 12, 3, french),
              QString::fromUtf8("mercredi 3 Décembre 1997"));
    // Case folding covers accented letters: "DÉCEMBRE" matches "Décembre".
    EXPECT_EQ(GetFieldValue(1, dtMonthLong, QString::fromUtf8("DÉCEMBRE"), french), 12);
    // Without a locale argument the current settings are used, still English here.
    EXPECT_EQ(GetFieldValue(1, dtMonthLong, QString::fromUtf8("Décembre")), 0);
    // Equal names: reading takes the highest index, completing the first.
    TDateLocale twins = TFormatSettings::English();
    // January's short name is made equal to March's.
    twins.ShortMonthNames[1] = S("Mar");
    EXPECT_EQ(GetFieldValue(1, dtMonthShort, S("mar"), twins), 3);
    String text = S("Dec");
    int selStart = 0, selLength = 3;
    TypeIntoField(S("m"), text, selLength, selStart, S("MMM"), twins);
    EXPECT_EQ(text, S("Mar"));
    EXPECT_EQ(FormatDateFields(S("MMM"), 1997, 1, 1, twins), S("Mar"));

    // Changes the settings that every default-locale call reads; the English settings are put back
    // at the end.
    SetFormatSettings(french);
    EXPECT_EQ(FormatDateFields(S("MMMM"), 1997, 12, 3), QString::fromUtf8("Décembre"));
    EXPECT_TRUE(IsValidFieldText(QString::fromUtf8("décembre"), dtMonthLong));
    SetFormatSettings(TFormatSettings::English());
    EXPECT_EQ(FormatDateFields(S("MMMM"), 1997, 12, 3), S("December"));
    EXPECT_FALSE(IsValidFieldText(QString::fromUtf8("décembre"), dtMonthLong));
}

// ---- Calendar arithmetic -----------------------------------------------------------

TEST(DatUtilCalendar, LeapYearsAndMonthLengths) {
    // Leap years follow the Gregorian rule even for year 0 and below: -4 is leap, -100 is not.
    for (auto [year, leap] : {std::pair{1996, true},
                              {1900, false},
                              {2000, true},
                              {1997, false},
                              {2400, true},
                              {0, true},
                              {-4, true},
                              {-100, false}})
        EXPECT_EQ(IsLeapYear(year), leap) << year;
    const uint16_t days[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Entry 0 of the table gives month 0 no days.
    for (uint16_t m = 0; m <= 12; ++m)
        EXPECT_EQ(DaysInMonth(m, 1997), days[m]) << m;
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(13, 2000), 0);
}

TEST(DatUtilCalendar, ValidDates) {
    struct Case {
        uint16_t y, m, d;
        bool valid;
    } cases[] = {
        {1997, 12, 31, true}, {2000, 2, 29, true},   {1900, 2, 29, false}, {1997, 4, 31, false},
        {0, 1, 1, false},     {1, 1, 1, true},       {1997, 0, 1, false},  {1997, 13, 1, false},
        {1997, 1, 0, false},  {65535, 12, 31, true}, // no upper bound on the year
    };
    // Year 0 is invalid while year 1 is valid; months outside 1 to 12 and day 0 are refused.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DatUtilCalendar, MoveToWeekday) {
    struct Case {
        uint16_t weekday, y, m, d;
        bool moved;
        uint16_t ny, nm, nd;
    } cases[] = {
        {6, 1997, 12, 1, true, 1997, 12, 5},  // Monday -> Friday
        {1, 1997, 12, 1, true, 1997, 11, 30}, // Monday -> Sunday
        {1, 1997, 12, 6, true, 1997, 11, 30}, // Saturday -> Sunday
        {7, 1997, 12, 28, true, 1998, 1, 3},  // across a year
        {2, 1997, 12, 1, false, 1997, 12, 1}, // already Monday
        {3, 1997, 2, 30, false, 1997, 2, 30}, // no valid date
        {3, 10000, 1, 1, false, 10000, 1, 1}, // the platform cannot encode it
        {0, 1997, 12, 1, false, 1997, 12, 1}, // no weekday
        {8, 1997, 12, 1, false, 1997, 12, 1},
        {1, 1, 1, 1, false, 1, 1, 1},           // Monday 0001-01-01: Sunday is before year 1
        {7, 9999, 12, 31, false, 9999, 12, 31}, // Friday: Saturday is after 9999
    };
    // Weeks run Sunday to Saturday and the date moves inside its own week: Monday 1 December to
    // Sunday goes back to 30 November, and Sunday 28 December to Saturday goes forward into 1998.
    // Nothing moves for an invalid date, a weekday outside 1 to 7, or a target outside 0001 to
    // 9999.
    for (const Case& c : cases) {
        uint16_t y = c.y, m = c.m, d = c.d;
        EXPECT_EQ(MoveToWeekday(c.weekday, y, m, d), c.moved) << c.weekday << " " << c.y;
        EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{c.ny, c.nm, c.nd})) << c.weekday << " " << c.y;
    }
}

TEST(DatUtilCalendar, EncodeDateKeepTimeAndParts) {
    EXPECT_DOUBLE_EQ(EncodeDateKeepTime(1997, 12, 3, 100.75), EncodeDate(1997, 12, 3) + 0.75);
    // Only the time's fraction is kept, with its sign dropped: -100.75 gives 0.75 past the date.
    EXPECT_DOUBLE_EQ(EncodeDateKeepTime(1997, 12, 3, -100.75), EncodeDate(1997, 12, 3) + 0.75);
    // 1899-12-29 is day -1, and before day 0 the time is subtracted, giving -1.25.
    EXPECT_DOUBLE_EQ(EncodeDateKeepTime(1899, 12, 29, 35767.25), -1.25);
    EXPECT_DOUBLE_EQ(EncodeDateKeepTime(1899, 12, 30, 0.5), 0.5);
    // An impossible date raises EConvertError.
    EXPECT_THROW(EncodeDateKeepTime(1997, 2, 30, 0), EConvertError);

    const TDateTime d = EncodeDate(1997, 12, 3) + 0.75;
    EXPECT_EQ(MonthOf(d), 12);
    EXPECT_EQ(YearOf(d), 1997);
    EXPECT_EQ(CenturyOfDate(d), 19);
    EXPECT_EQ(YearOf(-1.25), 1899);
    EXPECT_EQ(MonthOf(EncodeDate(2000, 2, 29)), 2);
    // A day count out of range or NaN yields 0 rather than raising.
    EXPECT_EQ(YearOf(1e12), 0);
    EXPECT_EQ(MonthOf(std::nan("")), 0);
    // Centuries are the year divided by 100 and rounded down, so 99 is 0 and 65535 is 655.
    for (auto [year, century] :
         {std::pair{0, 0}, {99, 0}, {100, 1}, {1999, 19}, {2000, 20}, {65535, 655}})
        EXPECT_EQ(CenturyOf(uint16_t(year)), century) << year;
}

// ---- Bad input -----------------------------------------------------------------------

// Any index on any text: the routines return and keep the text's characters.
TEST(DatUtilBadInput, AnyIndexAnyText) {
    const char* texts[] = {"", "/", "//", "12/31/1997", "/a/", " - ", "Dec 3, 1997"};
    const char* formats[] = {"", "/", "MM/DD/YYYY", "Week", "/MM//", "DDDD, MMMM D, YYYY"};
    // INT_MIN and INT_MAX sit alongside ordinary and wrapping indexes.
    const int indexes[] = {INT_MIN, -5, -1, 0, 1, 2, 3, 4, 9, INT_MAX};
    ClockAt clock(1997);
    for (const char* t : texts) {
        for (int index : indexes) {
            const String s = S(t);
            const int start = FieldStart(index, s), end = FieldEnd(index, s);
            // For any index, start lies in 1..Length + 1 and end in start - 1..Length + 1.
            EXPECT_GE(start, 1);
            EXPECT_LE(start, s.size() + 1);
            EXPECT_GE(end, start - 1);
            EXPECT_LE(end, s.size() + 1);
            EXPECT_TRUE(s.contains(GetField(index, s)));
            EXPECT_TRUE(s.contains(GetSeparatorAfter(index, s)));
            for (const char* f : formats) {
                String text = s;
                int selStart = 0, selLength = 0;
                FixSeparatorAfter(index, text, selStart, selLength, S(f));
                // The selection stays within the fixed text.
                EXPECT_GE(selStart, 0);
                EXPECT_LE(selStart, text.size());
                EXPECT_LE(selStart + std::max(selLength, 0), text.size());
                text = s;
                SetField(index, dtYear4, text, S(f), 1997, 1997, 12, 3, English());
                // Writing a year never grows the text by more than 40 characters.
                EXPECT_LE(text.size(), s.size() + 40);
            }
        }
    }
}

TEST(DatUtilBadInput, CompletionEndsForEveryShapeOfFormat) {
    // Formats with literal fields between and around token fields, empty
    // leading and trailing fields and no tokens at all.
    const char* formats[] = {"MM/Week/YYYY", "Week/MM",          "a/b/c/d", "/",
                             "//",           "/ /x/ /",          "MM//",    "x",
                             "DD 9 MM 9 YY", "MMM,,,,dd....yyyy"};
    for (const char* f : formats) {
        String text;
        CompleteText(text, S(f), 1997, 12, 3, English());
        // Completing from empty yields the format's field count or one fewer.
        EXPECT_LE(FieldCount(text), FieldCount(S(f))) << f;
        EXPECT_GE(FieldCount(text), FieldCount(S(f)) - 1) << f;
        // Completing a complete text changes nothing.
        String again = text;
        CompleteText(again, S(f), 1997, 12, 3, English());
        EXPECT_EQ(again, text) << f;
    }
}

} // namespace
