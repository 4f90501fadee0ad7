// Keywords, relative entries and the date range of the date edit: what the
// user sees after typing over the whole text, picking in the calendar or
// pressing its Today button, with "today" pinned to Saturday 15 June 2024.
#include "DateTestSupport.h"

#include "Forms.h"

namespace {

// A function, not a constant: the epoch it counts from is set up at start-up.
TDateTime Today() {
    // Every relative case counts from this day: +7 gives 22 June 2024, +2w gives 29 June and -1y
    // gives 15 June 2023, as the tables below expect.
    return EncodeDate(2024, 6, 15);
}

// Each test starts from a fresh edit in MM/DD/YYYY, so every expected text has that layout. Today
// is pinned for the edit, and the application's messages are caught in a list.
class KeywordTest : public DateFormTest {
protected:
    // The table tests call TearDown and SetUp once per case, so clearing the list here makes each
    // case count only its own messages.
    void SetUp() override {
        DateFormTest::SetUp();
        messages.clear();
        // The sink captures this, so TearDown sets it back to nullptr and no later message reaches
        // this fixture's list.
        Application()->MessageSink = [this](const String& m) { messages << m; };
        // Keywords, relative entries and the Today button read today through this source, so they
        // give 15 June 2024 whatever the clock says.
        edit->TodaySource = [] { return Today(); };
        edit->SetCustomEditFormat("MM/DD/YYYY");
    }
    void TearDown() override {
        Application()->MessageSink = nullptr;
        DateFormTest::TearDown();
    }
    // The drop-down button is hit 8 pixels left of the edit's right edge, at half its height.
    QPoint Button() const { return QPoint(edit->Width() - 8, edit->Height() / 2); }
    TCustomCalendarEdit* Cal() const { return edit->GetCalendar(); }
    // Row and column count from 1. x is (col - 1) * CellWidth + 5 + CellWidth / 2, and y is (row -
    // 1) * RowHeight + GridTop + RowHeight / 2. For example, with cells 30 wide, column 3 gives 60
    // + 5 + 15 = 80.
    QPoint Cell(int row, int col) const {
        return QPoint((col - 1) * Cal()->CellWidth() + 5 + Cal()->CellWidth() / 2,
                      (row - 1) * Cal()->RowHeight() + Cal()->GridTop() + Cal()->RowHeight() / 2);
    }
    // Integer division gives the centre, rounded down: a rectangle from 10 to 21 gives 15.
    static QPoint Middle(const TRect& r) {
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Each call of the sink adds one entry, and the cases compare the count against their expected
    // number.
    QStringList messages;
};

// One row of the typed-entry table. allow switches keywords on or off, and min and max become the
// edit's limits through DateOf.
struct KeywordCase {
    const char* what;
    bool allow;
    const char* min; // "" or y-m-d
    const char* max;
    const char* keys;
    const char* text; // the text afterwards (focused: with selection)
    const char* parts;
    int beeps;
    // The number of messages the edit sends through the application's sink.
    int messages;
};

// "" gives 0. Otherwise the text must have three parts separated by '-', and "2024-6-20" becomes
// EncodeDate(2024, 6, 20).
TDateTime DateOf(const char* ymd) {
    if (!*ymd) return 0;
    const QStringList p = QString::fromLatin1(ymd).split('-');
    return EncodeDate(p[0].toInt(), p[1].toInt(), p[2].toInt());
}

// Every case starts from 31 December 1997, so a refused entry shows up as 12/31/1997 staying in
// the edit.
TEST_F(KeywordTest, TypedOverTheWholeText) {
    const KeywordCase cases[] = {
        {"today", true, "", "", "{^A}today{ENTER}", "[06/15/2024]|", "2024-6-15", 0, 0},
        {"tomorrow", true, "", "", "{^A}tomorrow{ENTER}", "[06/16/2024]|", "2024-6-16", 0, 0},
        {"yesterday in capitals", true, "", "", "{^A}YESTERDAY{ENTER}", "[06/14/2024]|",
         "2024-6-14", 0, 0},
        {"+7 counts days", true, "", "", "{^A}+7{ENTER}", "[06/22/2024]|", "2024-6-22", 0, 0},
        {"-3 counts back", true, "", "", "{^A}-3{ENTER}", "[06/12/2024]|", "2024-6-12", 0, 0},
        {"+2w counts weeks", true, "", "", "{^A}+2w{ENTER}", "[06/29/2024]|", "2024-6-29", 0, 0},
        {"+1m counts a month", true, "", "", "{^A}+1m{ENTER}", "[07/15/2024]|", "2024-7-15", 0, 0},
        {"-1y counts a year back", true, "", "", "{^A}-1y{ENTER}", "[06/15/2023]|", "2023-6-15", 0,
         0},
        {"leaving confirms the entry", true, "", "", "{^A}tomorrow{TAB}", "06/16/2024", "2024-6-16",
         0, 0},
        {"a key that leads to no entry beeps", true, "", "", "{^A}toxmorrow{ENTER}",
         "[06/16/2024]|", "2024-6-16", 1, 0},
        {"an unfinished entry is refused once and the date stays", true, "", "", "{^A}tod{ENTER}",
         "[12/31/1997]|", "1997-12-31", 0, 1},
        {"a sign alone is refused on leaving", true, "", "", "{^A}+{TAB}", "12/31/1997",
         "1997-12-31", 0, 1},
        {"Esc gives the date back", true, "", "", "{^A}+7{ESC}", "[12/31/1997]|", "1997-12-31", 0,
         0},
        {"backspace edits the word", true, "", "", "{^A}+8{BS}7{ENTER}", "[06/22/2024]|",
         "2024-6-22", 0, 0},
        {"digits over the whole text still replace it as a month", true, "", "", "{^A}05", "05|",
         "1997-5-31", 0, 0},
        {"off by default: t beeps as before", false, "", "", "{^A}t", "[12/31/1997]|", "1997-12-31",
         1, 0},
        {"off by default: + beeps and 7 is a month as before", false, "", "", "{^A}+7", "7|",
         "1997-7-31", 1, 0},
        {"a keyword past MaxDate is refused once", true, "", "2024-6-20", "{^A}+7{ENTER}",
         "[12/31/1997]|", "1997-12-31", 0, 1},
        {"a keyword before MinDate is refused once on leaving", true, "2024-6-1", "",
         "{^A}-30{TAB}", "12/31/1997", "1997-12-31", 0, 1},
        {"a keyword in range is taken", true, "2024-6-1", "2024-6-30", "{^A}+7{ENTER}",
         "[06/22/2024]|", "2024-6-22", 0, 0},
        {"a typed date past MaxDate is refused once on leaving", false, "", "1998-12-31",
         "{RIGHT}{RIGHT}1999{TAB}", "12/31/1997", "1997-12-31", 0, 1},
        {"and once on Enter, which keeps the focus", false, "", "1998-12-31",
         "{RIGHT}{RIGHT}1999{ENTER}", "[12/31/1997]|", "1997-12-31", 0, 1},
        {"a typed date before MinDate is refused once", false, "1997-1-1", "",
         "{RIGHT}{RIGHT}1996{TAB}", "12/31/1997", "1997-12-31", 0, 1},
        {"a typed date inside the range is kept", false, "1997-1-1", "1998-12-31",
         "{RIGHT}{RIGHT}1998{TAB}", "12/31/1998", "1998-12-31", 0, 0},
    };
    // A fresh fixture per case keeps focus, beeps, limits and messages from carrying over to the
    // next case.
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        edit->SetAllowKeywords(c.allow);
        edit->SetMinDate(DateOf(c.min));
        edit->SetMaxDate(DateOf(c.max));
        edit->SetDate(EncodeDate(1997, 12, 31));
        ShowAndFocus();
        // Beeps are counted only from the first typed key, after focusing.
        beeps = 0;
        Type(QString::fromLatin1(c.keys));
        Settle();
        // Enter and Esc keep the focus, so the text is checked with its selection and caret. Tab
        // leaves, so the plain text is checked, for example "06/16/2024" after tomorrow{TAB}.
        if (edit->Focused())
            EXPECT_EQ(Shown(edit), QString::fromUtf8(c.text));
        else
            EXPECT_EQ(edit->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(Parts(edit), QString::fromLatin1(c.parts));
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(messages.size(), c.messages) << messages.join(" | ").toStdString();
        // No key in these cases reaches a dialog button, Esc included, because each Esc here
        // follows typing.
        EXPECT_TRUE(clicks.isEmpty());
    }
}

// The keyword table itself, for English and for a language with its own
// words, against a fixed today.
TEST(DateKeywordTable, EntriesGiveDates) {
    // Only LanguageName differs from English, so any German words must come from ForLocale reading
    // "de".
    TFormatSettings german = TFormatSettings::English();
    german.LanguageName = "de";
    const struct {
        const char* what;
        const TFormatSettings locale;
        const char* entry;
        // A date of "" means ParseDateEntry must return false for that entry.
        const char* date; // "" = refused
    } cases[] = {
        {"today", TFormatSettings::English(), "today", "2024-6-15"},
        {"tomorrow with spaces trimmed by the caller", TFormatSettings::English(), "tomorrow",
         "2024-6-16"},
        {"yesterday", TFormatSettings::English(), "Yesterday", "2024-6-14"},
        {"days", TFormatSettings::English(), "+7", "2024-6-22"},
        {"days with their letter", TFormatSettings::English(), "-3d", "2024-6-12"},
        {"weeks", TFormatSettings::English(), "+2w", "2024-6-29"},
        {"months", TFormatSettings::English(), "+1m", "2024-7-15"},
        {"years", TFormatSettings::English(), "+1y", "2025-6-15"},
        {"a sign without a count", TFormatSettings::English(), "+", ""},
        {"an unknown letter", TFormatSettings::English(), "+2q", ""},
        {"five digits", TFormatSettings::English(), "+10000", ""},
        {"past the year 9999", TFormatSettings::English(), "+9000y", ""},
        {"a German word", german, "morgen", "2024-6-16"},
        {"German years", german, "+1j", "2025-6-15"},
        {"English words in German too", german, "yesterday", "2024-6-14"},
        {"a German word in English is none", TFormatSettings::English(), "heute", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TDateKeywords words = TDateKeywords::ForLocale(c.locale);
        // result is read only when the parse succeeds.
        TDateTime result = 0;
        const bool ok = ParseDateEntry(QString::fromUtf8(c.entry), Today(), result, words);
        EXPECT_EQ(ok, *c.date != 0);
        if (ok) {
            uint16_t y, m, d;
            // The parts are formatted without zero padding, as in "2024-6-16".
            DecodeDate(result, y, m, d);
            EXPECT_EQ(QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(d), QString::fromLatin1(c.date));
        }
    }
    // From the end of a month a month later lands on the last day.
    TDateTime r = 0;
    // From 31 January 2024, one month on is clamped to the last day of February, the 29th, since
    // 2024 is a leap year.
    ASSERT_TRUE(ParseDateEntry("+1m", EncodeDate(2024, 1, 31), r, TDateKeywords::English()));
    EXPECT_EQ(r, EncodeDate(2024, 2, 29));
}

struct PickCase {
    const char* what;
    bool todayButton;
    // A row below zero aims 6 pixels above the calendar's bottom edge, where a click picks nothing
    // when there is no Today button.
    int row, col; // a day cell, or 0: the Today button
    const char* parts;
    bool open;
    int messages;
};

// The calendar of an edit limited to 10..20 December 1997: days outside
// are greyed and refuse the mouse with one message; the Today button picks
// today (15 June 2024, outside the limits here unless widened).
TEST_F(KeywordTest, CalendarHonoursTheRangeAndTheTodayButton) {
    // The date starts at 17 December 1997. A picked day closes the drop-down. A refused day leaves
    // 17 December and keeps the calendar open, with one message.
    const PickCase cases[] = {
        {"a day inside is picked", false, 3, 3, "1997-12-16", false, 0},
        {"a day before MinDate is refused once", false, 2, 2, "1997-12-17", true, 0 + 1},
        {"a day after MaxDate is refused once", false, 4, 7, "1997-12-17", true, 1},
        {"no Today button by default: the click lands below the grid", false, -1, 0, "1997-12-17",
         true, 0},
        {"Today outside the range does nothing", true, 0, 0, "1997-12-17", true, 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        edit->SetDate(EncodeDate(1997, 12, 17));
        edit->SetMinDate(EncodeDate(1997, 12, 10));
        edit->SetMaxDate(EncodeDate(1997, 12, 20));
        edit->CalendarOptions()->SetShowTodayButton(c.todayButton);
        ShowAndFocus();
        Click(edit, Button());
        ASSERT_TRUE(edit->DroppedDown());
        Settle();
        // The Today rectangle has a width exactly when the option shows the button.
        EXPECT_EQ(Cal()->TodayRect().Width() > 0, c.todayButton);
        QPoint at;
        if (c.row > 0)
            at = Cell(c.row, c.col);
        else if (c.row < 0)
            at = QPoint(Cal()->Width() / 2, Cal()->Height() - 6);
        else
            at = Middle(Cal()->TodayRect());
        Click(Cal(), at);
        Settle();
        EXPECT_EQ(Parts(edit), QString::fromLatin1(c.parts));
        EXPECT_EQ(edit->DroppedDown(), c.open);
        EXPECT_EQ(messages.size(), c.messages) << messages.join(" | ").toStdString();
        // Whatever was clicked in the calendar, the focus stays in the edit.
        EXPECT_TRUE(edit->Focused());
    }
}

// With no limits set, the pinned today is accepted and the drop-down closes with the whole new
// text selected.
TEST_F(KeywordTest, TheTodayButtonPicksTodayAndCloses) {
    edit->SetDate(EncodeDate(1997, 12, 17));
    edit->CalendarOptions()->SetShowTodayButton(true);
    ShowAndFocus();
    Click(edit, Button());
    ASSERT_TRUE(edit->DroppedDown());
    Settle();
    Click(Cal(), Middle(Cal()->TodayRect()));
    Settle();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(Parts(edit), "2024-6-15");
    EXPECT_EQ(Shown(edit), "[06/15/2024]|");
    EXPECT_TRUE(messages.isEmpty());
}

// Stepping months past a limit brings the date back to the limit instead of
// leaving an out-of-range date in the edit.
TEST_F(KeywordTest, SteppingPastALimitStopsAtTheLimit) {
    edit->SetDate(EncodeDate(1997, 12, 17));
    // The limit is 10 January 1998. One month on from 17 December would be 17 January, so the date
    // is pulled back to the 10th.
    edit->SetMaxDate(EncodeDate(1998, 1, 10));
    ShowAndFocus();
    Click(edit, Button());
    ASSERT_TRUE(edit->DroppedDown());
    Settle();
    Click(Cal(), Middle(Cal()->NextMonthRect()));
    Settle();
    EXPECT_EQ(Parts(edit), "1998-1-10");
    EXPECT_EQ(Cal()->Month(), 1);
    EXPECT_EQ(Cal()->Day(), 10);
    // A second step cannot go past January, and pulling the date back to the limit sends no
    // message.
    Click(Cal(), Middle(Cal()->NextMonthRect()));
    Settle();
    EXPECT_EQ(Parts(edit), "1998-1-10");
    EXPECT_EQ(Cal()->Month(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
