// The drop-down calendar of the date edit: when it opens and closes, how it
// follows the edit and the edit follows it, and where it is placed against
// the screen's edges. The focus stays in the edit throughout.
#include "DateTestSupport.h"

#include "WinApi.h"

#include <QDir>
#include <QProcess>

namespace {

// Each test starts in the "MM/DD/YYYY" format on 17 December 1997, and every OnDropDown state is
// appended to states in the order it arrives.
class DropDownTest : public DateFormTest {
protected:
    void SetUp() override {
        DateFormTest::SetUp();
        edit->SetCustomEditFormat("MM/DD/YYYY");
        edit->SetDate(EncodeDate(1997, 12, 17));
        edit->OnDropDown = [this](TObject*, DatEdit::TDropDownState s) { states << int(s); };
    }
    // The point 8 pixels in from the edit's right edge, at half its height, where the drop-down
    // button is pressed; for the 180 by 25 edit that is (172, 12).
    QPoint Button() const { return QPoint(edit->Width() - 8, edit->Height() / 2); }
    TCustomCalendarEdit* Cal() const { return edit->GetCalendar(); }
    // The middle of a grid cell of the calendar (1-based row and column).
    QPoint Cell(int row, int col) const {
        // Columns start 5 pixels from the calendar's left and rows start at GridTop; with a cell
        // width w, cell (2, 3) has x = 2w + 5 + w/2.
        return QPoint((col - 1) * Cal()->CellWidth() + 5 + Cal()->CellWidth() / 2,
                      (row - 1) * Cal()->RowHeight() + Cal()->GridTop() + Cal()->RowHeight() / 2);
    }
    QList<int> states;
};

TEST_F(DropDownTest, TheButtonOpensAndAPickedDayClosesWithTheFocusInTheEdit) {
    ShowAndFocus();
    Click(edit, Button());
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(states, QList<int>{DatEdit::dsUser});
    Settle();
    EXPECT_TRUE(edit->Focused());
    EXPECT_FALSE(Cal()->Widget()->isActiveWindow());
    EXPECT_EQ(Cal()->Day(), 17);
    EXPECT_EQ(Cal()->Month(), 12);
    // Typing moves the calendar along.
    Type("03");
    EXPECT_EQ(Cal()->Month(), 3);
    Click(Cal(), Cell(2, 3)); // Tuesday 4 March 1997
    Settle();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->GetCalendar(), nullptr);
    EXPECT_EQ(Parts(edit), "1997-3-4");
    EXPECT_EQ(Shown(edit), "[03/04/1997]|");
    EXPECT_TRUE(edit->Focused());
}

struct CloseCase {
    const char* what;
    const char* keys;
    bool focusInEdit;
};

TEST_F(DropDownTest, EnterEscTabAndTheButtonClose) {
    const CloseCase cases[] = {
        {"Enter closes and stays", "{ENTER}", true},
        {"Esc closes and stays", "{ESC}", true},
        {"Tab leaves and closes", "{TAB}", false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp gives each case a new form, new counters and an empty clicks list.
        TearDown();
        SetUp();
        ShowAndFocus();
        Click(edit, Button());
        ASSERT_TRUE(edit->DroppedDown());
        Type(c.keys);
        Settle();
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(edit->Focused(), c.focusInEdit);
        // An empty clicks list shows that no dialog button fired, so the keys were taken by the
        // open calendar and did not reach the form.
        EXPECT_TRUE(clicks.isEmpty());
        EXPECT_EQ(Parts(edit), "1997-12-17");
    }
    // This reuses the fixture from the last case, where Tab moved the focus away, so ShowAndFocus
    // brings the focus back before the button is pressed twice.
    ShowAndFocus();
    Click(edit, Button());
    Click(edit, Button());
    EXPECT_FALSE(edit->DroppedDown());
}

TEST_F(DropDownTest, AutoDropDownOpensOnFocusOrChange) {
    // With adChanged the calendar opens only on an accepted edit change, not on gaining focus.
    edit->SetAutoDropDown(DatEdit::adChanged);
    ShowAndFocus();
    EXPECT_FALSE(edit->DroppedDown());
    Type("x");
    EXPECT_FALSE(edit->DroppedDown()); // refused keys open nothing
    Type("0");
    EXPECT_TRUE(edit->DroppedDown());
    Type("5");
    // Typing "5" while the calendar is already open adds no further state, so only the one
    // dsChanged is recorded.
    EXPECT_EQ(states, QList<int>{DatEdit::dsChanged});
    Type("{TAB}");
    edit->SetAutoDropDown(DatEdit::adFocused);
    // Tab has left the edit, so focusing it again under adFocused opens the calendar with
    // dsFocused; QTRY_VERIFY waits because the focus arrives through the event queue.
    edit->SetFocus();
    QTRY_VERIFY(edit->DroppedDown());
    EXPECT_EQ(states, (QList<int>{DatEdit::dsChanged, DatEdit::dsFocused}));
}

// With "MM/YY" no day can be picked: a click on a day changes nothing and
// the calendar stays open; the month buttons still change the edit.
TEST_F(DropDownTest, WithoutADayFieldOnlyMonthsAndYearsStep) {
    edit->SetCustomEditFormat("MM/YY");
    ShowAndFocus();
    Click(edit, Button());
    ASSERT_TRUE(edit->DroppedDown());
    Click(Cal(), Cell(2, 3));
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), "12/97");
    const TRect next = Cal()->NextMonthRect();
    // A press in the middle of the next-month rectangle steps 12/97 to 01/98, while the hidden day
    // of 17 is kept.
    Click(Cal(), QPoint((next.Left + next.Right) / 2, (next.Top + next.Bottom) / 2));
    EXPECT_EQ(edit->Text(), "01/98");
    EXPECT_EQ(Parts(edit), "1998-1-17");
}

// A read-only edit's calendar opens but ignores the mouse.
TEST_F(DropDownTest, AReadOnlyEditsCalendarIgnoresPresses) {
    edit->SetReadOnly(true);
    ShowAndFocus();
    Click(edit, Button());
    ASSERT_TRUE(edit->DroppedDown());
    Click(Cal(), Cell(2, 3));
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(Parts(edit), "1997-12-17");
}

struct PlaceCase {
    const char* what;
    DatEdit::TDropDownAlignHorizontally h;
    DatEdit::TDropDownAlignVertically v;
    int screenWidth, screenHeight; // 0: the real screen
    bool above;
    bool rightAligned;
};

TEST_F(DropDownTest, PlacedAgainstTheScreenEdges) {
    const PlaceCase cases[] = {
        {"plenty of room: below, left-aligned", DatEdit::daLeft, DatEdit::daBottom, 0, 0, false,
         false},
        {"daTop with room above opens above", DatEdit::daLeft, DatEdit::daTop, 0, 0, true, false},
        {"near the bottom edge it opens above", DatEdit::daLeft, DatEdit::daBottom, 0, 250, true,
         false},
        {"near the right edge it aligns right edges", DatEdit::daLeft, DatEdit::daBottom, 600, 0,
         false, true},
        {"daRight with room on the left aligns right edges", DatEdit::daRight, DatEdit::daBottom, 0,
         0, false, true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The form is moved to (400, 200), so a 250-pixel-high screen puts the edit near the
        // bottom edge and a 600-pixel-wide one leaves too little room to its right.
        form->SetBounds(400, 200, 420, 160);
        // A zero size keeps the real screen metric.
        if (c.screenWidth) SetSystemMetricForTesting(SM_CXSCREEN, c.screenWidth);
        if (c.screenHeight) SetSystemMetricForTesting(SM_CYSCREEN, c.screenHeight);
        edit->CalendarOptions()->SetAlignHorizontally(c.h);
        edit->CalendarOptions()->SetAlignVertically(c.v);
        ShowAndFocus();
        Click(edit, Button());
        ASSERT_TRUE(edit->DroppedDown());
        Settle();
        // Both rectangles are in global coordinates; the 1-pixel slack on the edges and the
        // 3-pixel tolerance on alignment allow for borders and frames.
        const QRect e(edit->Widget()->mapToGlobal(QPoint(0, 0)), edit->Widget()->size());
        const QRect k = Cal()->Widget()->frameGeometry();
        if (c.above)
            EXPECT_LE(k.bottom(), e.top() + 1);
        else
            EXPECT_GE(k.top(), e.bottom() - 1);
        if (c.rightAligned)
            EXPECT_NEAR(k.right(), e.right(), 3);
        else
            EXPECT_NEAR(k.left(), e.left(), 3);
        EXPECT_TRUE(edit->Focused());
    }
}

// Pictures of the edit closed, focused and dropped down when CELLARIS_SHOTS
// names a folder; the dropped-down one shows the whole screen.
TEST_F(DropDownTest, Pictures) {
    // The pictures are grabbed and the calendar is checked even when the variable is empty; files
    // are written only when it names a folder.
    const QByteArray dir = qgetenv("CELLARIS_SHOTS");
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    other->SetFocus();
    Settle();
    const QImage closed = form->Widget()->grab().toImage();
    ShowAndFocus();
    const QImage focused = form->Widget()->grab().toImage();
    Click(edit, Button());
    Settle();
    // An extra 200 ms wait before grabbing lets the calendar finish painting.
    QTest::qWait(200);
    const QImage calendar = Cal()->Widget()->grab().toImage();
    EXPECT_FALSE(calendar.isNull());
    if (dir.isEmpty()) return;
    const QDir d(QString::fromLocal8Bit(dir));
    closed.save(d.filePath("dateedit-closed.png"));
    focused.save(d.filePath("dateedit-focused.png"));
    calendar.save(d.filePath("dateedit-dropdown-calendar.png"));
    // The external import tool captures the root window, which is the whole screen; its exit
    // status is not checked.
    QProcess::execute("import", {"-window", "root", d.filePath("dateedit-dropped.png")});
}

} // namespace
