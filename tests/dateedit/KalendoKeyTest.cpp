// What the user sees after typing into a focused date edit: one table of
// edit format, start date and keys, checked against the text with its
// selection and caret, the date parts, the beeps and the OnBadDate calls.
// {TAB} leaves the edit, after which the display text is shown.
#include "DateTestSupport.h"

#include <QClipboard>

namespace {

struct KeyCase {
    const char* what;
    const char* format;
    int y, m, d; // 0-0-0: blank
    const char* keys;
    const char* shown; // text, [selection], |caret
    const char* parts; // y-m-d
    int beeps;
    int badDates;
    bool canBeBlank = false;
};

class KeyTable : public DateFormTest {};

TEST_F(KeyTable, KeysGiveTextSelectionPartsBeepsAndBadDates) {
    const KeyCase cases[] = {
        {"entering selects the first field", "MM/DD/YYYY", 1997, 12, 31, "", "|[12]/31/1997",
         "1997-12-31", 0, 0},
        {"a digit replaces the month", "MM/DD/YYYY", 1997, 12, 31, "1", "1|/31/1997", "1997-1-31",
         0, 0},
        {"two digits make month 12", "MM/DD/YYYY", 1997, 12, 31, "12", "12|/31/1997", "1997-12-31",
         0, 0},
        {"a digit that no longer fits starts the day", "MM/DD/YYYY", 1997, 12, 31, "123",
         "12/3|/1997", "1997-12-3", 0, 0},
        {"and the next completes the day", "MM/DD/YYYY", 1997, 12, 31, "1231", "12/31|/1997",
         "1997-12-31", 0, 0},
        {"29 is no month: month 2, day 9", "MM/DD/YYYY", 1997, 12, 31, "29", "2/9|/1997",
         "1997-2-9", 0, 0},
        {"a fifth year digit beeps", "MM/DD/YYYY", 1997, 12, 31, "{RIGHT}{RIGHT}19975",
         "12/31/1997|", "1997-12-31", 1, 0},
        {"a separator moves on to the next field", "MM/DD/YYYY", 1997, 12, 31, "1/", "1/|[31]/1997",
         "1997-1-31", 0, 0},
        {"a separator the format has not there beeps", "MM/DD/YYYY", 1997, 12, 31, "1-",
         "1|/31/1997", "1997-1-31", 1, 0},
        {"the last field takes no separator", "MM/DD/YYYY", 1997, 12, 31, "{LEFT}/",
         "12/31/|[1997]", "1997-12-31", 1, 0},
        {"a letter in a number field beeps", "MM/DD/YYYY", 1997, 12, 31, "x", "|[12]/31/1997",
         "1997-12-31", 1, 0},
        {"right and left wrap around the fields", "MM/DD/YYYY", 1997, 12, 31,
         "{RIGHT}{RIGHT}{RIGHT}", "|[12]/31/1997", "1997-12-31", 0, 0},
        {"backspace selects the previous field and deletes nothing", "MM/DD/YYYY", 1997, 12, 31,
         "{RIGHT}{RIGHT}{BS}", "12/|[31]/1997", "1997-12-31", 0, 0},
        {"two-digit years land in the clock's century", "MM/DD/YY", 1997, 12, 31, "{LEFT}05",
         "12/31/05|", "2005-12-31", 0, 0},
        {"a typed month name completes itself", "MMM-YYYY", 1997, 12, 1, "f", "F|[eb]-1997",
         "1997-2-1", 0, 0},
        {"a second letter picks among the names", "MMM-YYYY", 1997, 12, 1, "ma", "Ma|[r]-1997",
         "1997-3-1", 0, 0},
        {"a weekday moves the date inside its week", "DDD MM/DD/YYYY", 1997, 12, 31, "f",
         "F|[ri] 01/02/1998", "1998-1-2", 0, 0},
        {"Feb 29 of a leap year is a date", "MM/DD/YYYY", 1996, 2, 1, "{RIGHT}29{TAB}",
         "02/29/1996", "1996-2-29", 0, 0},
        {"Feb 29 of another year is reported and undone", "MM/DD/YYYY", 1997, 2, 1,
         "{RIGHT}29{TAB}", "02/01/1997", "1997-2-1", 0, 1},
        {"31 in a 30-day month is reported once", "MM/DD/YYYY", 1997, 4, 1, "{RIGHT}31{TAB}",
         "04/01/1997", "1997-4-1", 0, 1},
        {"everything selected, Delete beeps without CanBeBlank", "MM/DD/YYYY", 1997, 12, 31,
         "{^A}{DEL}", "[12/31/1997]|", "1997-12-31", 1, 0},
        {"with CanBeBlank the date is cleared and may be left empty", "MM/DD/YYYY", 1997, 12, 31,
         "{^A}{DEL}{TAB}", "", "0-0-0", 0, 0, true},
        {"Delete takes one digit of the field at the caret", "MM/DD/YYYY", 1997, 12, 31,
         "{HOME}{DEL}", "|[2]/31/1997", "1997-2-31", 0, 0},
        {"Delete before a separator never merges two fields", "M/D/YYYY", 1997, 1, 1, "1{DEL}",
         "1|/1/1997", "1997-1-1", 1, 0},
        {"Delete at the end of the text removes nothing", "M/D/YYYY", 1997, 1, 1, "{LEFT}1997{DEL}",
         "1/1/1997|", "1997-1-1", 1, 0},
        {"a field emptied by Delete is refused, not read as its neighbour", "MM/DD/YY", 2005, 12,
         31, "{RIGHT}{DEL}", "12/|[31]/05", "2005-12-31", 1, 0},
        {"the month field emptied by Delete is refused", "MM/DD/YYYY", 1997, 12, 31, "{DEL}",
         "|[12]/31/1997", "1997-12-31", 1, 0},
        {"without a day field a month change keeps the day in the month", "MM/YY", 1997, 1, 31,
         "02{TAB}", "02/97", "1997-2-28", 0, 0},
        {"without a day field a year change keeps Feb 29 valid", "MM/YYYY", 2000, 2, 29,
         "{RIGHT}2001{TAB}", "02/2001", "2001-2-28", 0, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        edit->SetCustomEditFormat(QString::fromLatin1(c.format));
        edit->SetCanBeBlank(c.canBeBlank);
        if (c.y) edit->SetDate(EncodeDate(c.y, c.m, c.d));
        ShowAndFocus();
        beeps = 0;
        Type(QString::fromLatin1(c.keys));
        Settle();
        if (edit->Focused())
            EXPECT_EQ(Shown(edit), QString::fromUtf8(c.shown));
        else
            EXPECT_EQ(edit->Text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(Parts(edit), QString::fromLatin1(c.parts));
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(badDates, c.badDates);
    }
}

// With baKeepFocus the edit keeps the focus, the day can be mended, and the
// date on entry is still what Esc returns to.
TEST_F(KeyTable, KeepFocusSendsTheUserBackToMendTheDay) {
    edit->SetCustomEditFormat("MM/DD/YYYY");
    edit->SetDate(EncodeDate(1997, 4, 1));
    badDateAction = DatEdit::baKeepFocus;
    ShowAndFocus();
    Type("{RIGHT}31{TAB}");
    QTRY_VERIFY(edit->Focused());
    EXPECT_EQ(badDates, 1);
    EXPECT_EQ(Parts(edit), "1997-4-31");
    Type("{RIGHT}30{TAB}");
    QTRY_VERIFY(other->Focused());
    EXPECT_EQ(badDates, 1);
    EXPECT_EQ(Parts(edit), "1997-4-30");
    EXPECT_EQ(edit->Date(), EncodeDate(1997, 4, 30));
}

// Esc right after entering reaches the dialog's cancel button and keeps the
// date; Esc after typing only restores the date on entry.
TEST_F(KeyTable, EscCancelsTheDialogOnlyWhenNothingWasTyped) {
    edit->SetCustomEditFormat("MM/DD/YYYY");
    edit->SetDate(EncodeDate(1997, 12, 31));
    ShowAndFocus();
    Type("03{ESC}");
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(Parts(edit), "1997-12-31");
    Type("{ESC}");
    EXPECT_EQ(clicks, QStringList{"cancel"});
    EXPECT_EQ(Parts(edit), "1997-12-31");
}

// A click that brings the focus selects the whole date, wherever it falls; a
// click in the focused edit selects the field under it.
TEST_F(KeyTable, AClickThatBringsTheFocusSelectsTheWholeDate) {
    edit->SetCustomEditFormat("MM/DD/YYYY");
    edit->SetDate(EncodeDate(1997, 12, 31));
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    other->SetFocus();
    QTRY_VERIFY(other->Focused());
    // Clicks as the window system delivers them: Qt moves the focus first.
    QWidget* top = form->Widget();
    const QPoint inText = edit->LineEdit()->mapTo(top, QPoint(30, edit->Height() / 2));
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inText);
    QTRY_VERIFY(edit->Focused());
    EXPECT_EQ(edit->LineEdit()->selectedText(), "12/31/1997");
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inText);
    EXPECT_TRUE(QStringList({"12", "31"}).contains(edit->LineEdit()->selectedText()))
        << edit->LineEdit()->selectedText().toStdString();
}

// A read-only edit changes for no key, but its button still opens the calendar.
TEST_F(KeyTable, ReadOnlyEditIgnoresKeys) {
    edit->SetCustomEditFormat("MM/DD/YYYY");
    edit->SetDate(EncodeDate(1997, 12, 31));
    edit->SetReadOnly(true);
    ShowAndFocus();
    Type("05{DEL}{^A}{DEL}");
    EXPECT_EQ(Parts(edit), "1997-12-31");
    EXPECT_EQ(edit->Text(), "12/31/1997");
    Click(edit, QPoint(edit->Width() - 8, edit->Height() / 2));
    EXPECT_TRUE(edit->DroppedDown());
}

// The context menu's Delete and Undo follow the date edit's own rules, as
// the Delete key and Ctrl+Z do; a read-only edit refuses every menu command
// and clipboard key.
TEST_F(KeyTable, ContextMenuAndClipboardKeysFollowTheDateRules) {
    const auto start = [this](bool readOnly) {
        TearDown();
        SetUp();
        edit->SetCustomEditFormat("MM/DD/YYYY");
        edit->SetDate(EncodeDate(1997, 12, 31));
        edit->SetReadOnly(readOnly);
        ShowAndFocus();
    };
    const struct {
        const char* what;
        const char* before; // typed first
        const char* key;    // the key whose rules the menu item follows
        const char* action;
    } same[] = {
        {"Delete in the month field", "", "{DEL}", "edit-delete"},
        {"Delete across a separator", "{^A}", "{DEL}", "edit-delete"},
        {"Undo after typing", "03", "{^Z}", "edit-undo"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.what);
        QStringList seen[2];
        for (int viaMenu = 0; viaMenu < 2; ++viaMenu) {
            start(false);
            Type(QString::fromLatin1(c.before));
            beeps = 0;
            if (viaMenu)
                ChooseFromContextMenu(edit->LineEdit(), c.action);
            else
                Type(QString::fromLatin1(c.key));
            seen[viaMenu] << Shown(edit) << Parts(edit) << QString::number(beeps);
        }
        EXPECT_EQ(seen[1], seen[0]);
    }
    EXPECT_EQ(Parts(edit), "1997-12-31"); // undone
    QApplication::clipboard()->setText("01/02/2003");
    for (const char* refused :
         {"edit-paste", "edit-cut", "edit-delete", "{S-INS}", "{S-DEL}", "{^V}", "{^Z}"}) {
        SCOPED_TRACE(refused);
        start(true);
        edit->SelectAll();
        if (refused[0] == '{')
            Type(QString::fromLatin1(refused));
        else
            ChooseFromContextMenu(edit->LineEdit(), refused);
        EXPECT_EQ(edit->Text(), "12/31/1997");
        EXPECT_EQ(Parts(edit), "1997-12-31");
    }
}

// Not focused, the text follows the display format; focused, the edit format.
TEST_F(KeyTable, DisplayFormatWhenNotFocused) {
    edit->SetCustomEditFormat("MM/DD/YYYY");
    edit->SetCustomDisplayFormat("MMMM D, YYYY");
    edit->SetDate(EncodeDate(1997, 12, 31));
    EXPECT_EQ(edit->Text(), "December 31, 1997");
    ShowAndFocus();
    EXPECT_EQ(edit->Text(), "12/31/1997");
    Type("01{TAB}");
    QTRY_VERIFY(other->Focused());
    EXPECT_EQ(edit->Text(), "January 31, 1997");
}

} // namespace
