// The calendar panel: layout from its fonts, a click on each kind of cell,
// the step buttons (with their repeat while held) and drag selection.
#include "DateTestSupport.h"

#include "DatCal.h"
#include "WinApi.h"

#include <QDir>

namespace {

// Each test gets a fresh form with a calendar at (10, 10) on 17 December 1997, laid out once;
// `changes` counts OnChange calls.
class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 400, 320);
        cal = new TCustomCalendarEdit(form);
        cal->SetParent(form);
        cal->SetLeft(10);
        cal->SetTop(10);
        cal->OnChange = [this](TObject*) { ++changes; };
        cal->SetDate(EncodeDate(1997, 12, 17)); // December 1997 starts on a Monday
        // Relayout after setting the date so cell sizes and button rectangles are ready before any
        // test reads them.
        cal->Relayout();
    }
    void TearDown() override { delete form; }
    void Show() {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        // Repaint and a pass of the event loop let the panel draw before clicks or grabs.
        cal->Repaint();
        QApplication::processEvents();
    }
    // The middle of the cell at a grid row and column (1-based).
    QPoint Cell(int row, int col) const {
        // Columns start 5 pixels in and rows at GridTop; with a cell width of 30, column 4 centres
        // at x = 3*30 + 5 + 15 = 110.
        return QPoint((col - 1) * cal->CellWidth() + 5 + cal->CellWidth() / 2,
                      (row - 1) * cal->RowHeight() + cal->GridTop() + cal->RowHeight() / 2);
    }
    static QPoint Middle(const TRect& r) {
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    QWidget* W() const { return cal->Widget(); }

    TForm* form = nullptr;
    TCustomCalendarEdit* cal = nullptr;
    int changes = 0;
};

struct LayoutCase {
    const char* what;
    int captionHeight; // font height in pixels (negative: character height)
    int dayHeight;
    bool monthButtons;
    int monthButtonWidth; // 0: not checked
    int yearButtonWidth;
};

TEST_F(CalendarTest, LayoutFollowsTheFonts) {
    const LayoutCase cases[] = {
        {"default fonts", -11, -11, true, 0, 0},
        {"a tiny caption font gives 20-pixel buttons", -6, -11, true, 20, 40},
        {"a big day font makes taller rows and wider cells", -11, -24, true, 0, 0},
        {"hidden month buttons move the year buttons out", -11, -11, false, 0, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        cal->DateFont()->SetHeight(c.captionHeight);
        cal->DayFont()->SetHeight(c.dayHeight);
        cal->SetShowMonthButtons(c.monthButtons);
        // The cases share one calendar, so each relays it out from its own fonts.
        cal->Relayout();
        TCanvas measure;
        measure.Font()->Assign(cal->DayFont());
        // A row is the day font's height of "9" plus 6 pixels, and a cell is at least the width of
        // "We" plus 10.
        EXPECT_EQ(cal->RowHeight(), measure.TextHeight("9") + 6);
        EXPECT_GE(cal->CellWidth(), measure.TextWidth("We") + 10);
        // The cells fill the width the caption asks for, and the grid the height.
        EXPECT_LE(cal->Width() - (7 * cal->CellWidth() + 13), 6);
        // Height is the caption area up to GridTop, six rows and an 8-pixel bottom margin.
        EXPECT_EQ(cal->Height(), cal->GridTop() + 6 * cal->RowHeight() + 8);
        measure.Font()->Assign(cal->DateFont());
        EXPECT_GE(cal->Width(),
                  measure.TextWidth(FormatDateFields(cal->CaptionFormat(), 9999, 9, 29)));
        // Only the tiny caption case checks widths: 20-pixel month and 40-pixel year buttons.
        if (c.monthButtonWidth) {
            EXPECT_EQ(cal->PrevMonthRect().Width(), c.monthButtonWidth);
            EXPECT_EQ(cal->PrevYearRect().Width(), c.yearButtonWidth);
        }
        if (!c.monthButtons) {
            // Without month buttons the year buttons sit at the edges, 5 pixels from the left and
            // 7 from the right.
            EXPECT_EQ(cal->PrevYearRect().Left, 5);
            EXPECT_EQ(cal->NextYearRect().Right, cal->Width() - 7);
        } else {
            EXPECT_LE(cal->PrevMonthRect().Right, cal->PrevYearRect().Left);
        }
    }
}

struct ClickCase {
    const char* what;
    bool nonMonthDays;
    int row, col;
    int day; // selected afterwards
    int changes;
};

// With Sunday in column 1 and 1 December a Monday, the cell at row r, column c holds day 7(r-1) +
// c - 1: row 3, column 4 is 14 + 3 = 17, while row 1, column 1 would be 0 and row 5, column 5
// would be 32, both outside the month.
TEST_F(CalendarTest, AClickOnEachKindOfCell) {
    const ClickCase cases[] = {
        {"a day of the month is picked", false, 3, 4, 17, 1},
        {"another day of the month", false, 2, 2, 8, 1},
        {"Sunday, the first column", false, 2, 1, 7, 1},
        {"a cell before the month is not picked", false, 1, 1, 17, 0},
        {"shown days of the previous month are not picked either", true, 1, 1, 17, 0},
        {"a cell after the month is not picked", true, 5, 5, 17, 0},
        {"the last day of the month", false, 5, 4, 31, 1},
    };
    Show();
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The day is reset to 17 for each case, so a click that picks nothing leaves 17 and no
        // change.
        cal->SetDay(17);
        cal->SetNonMonthDays(c.nonMonthDays);
        changes = 0;
        QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, Cell(c.row, c.col));
        EXPECT_EQ(cal->Day(), c.day);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(CalendarTest, FirstCellFollowsStartOfWeek) {
    EXPECT_EQ(cal->FirstDay(), 0); // Monday the 1st in the second column
    cal->SetStartOfWeek(swMonday);
    EXPECT_EQ(cal->FirstDay(), 1);
    cal->SetDate(EncodeDate(1998, 2, 1)); // a Sunday: the last column
    EXPECT_EQ(cal->FirstDay(), -5);
}

struct StepCase {
    const char* what;
    // Pointer to the accessor of the button's rectangle, called through ->* so each case clicks
    // its own button.
    const TRect& (TCustomCalendarEdit::*button)() const;
    int y, m;
    int toY, toM;
};

TEST_F(CalendarTest, StepButtonsStepAtOnce) {
    const StepCase cases[] = {
        {"next month from December is January of the next year",
         &TCustomCalendarEdit::NextMonthRect, 1997, 12, 1998, 1},
        {"previous month from January is December of the year before",
         &TCustomCalendarEdit::PrevMonthRect, 1997, 1, 1996, 12},
        {"next year", &TCustomCalendarEdit::NextYearRect, 1997, 5, 1998, 5},
        {"previous year", &TCustomCalendarEdit::PrevYearRect, 1997, 5, 1996, 5},
    };
    Show();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Day 10 exists in every month, so the step keeps it unchanged.
        cal->SetDate(EncodeDate(c.y, c.m, 10));
        changes = 0;
        QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, Middle((cal->*c.button)()));
        EXPECT_EQ(cal->Year(), c.toY);
        EXPECT_EQ(cal->Month(), c.toM);
        EXPECT_EQ(cal->Day(), 10);
        EXPECT_GE(changes, 1);
        EXPECT_FALSE(cal->AnyButtonPressed());
    }
}

// Held, the next-year button steps again at every tick of its 200 ms
// timer; released, it stops.
TEST_F(CalendarTest, AHeldButtonRepeatsUntilReleased) {
    Show();
    const QPoint at = Middle(cal->NextYearRect());
    QTest::mousePress(W(), Qt::LeftButton, Qt::NoModifier, at);
    // The press steps once at once, before any tick.
    EXPECT_EQ(cal->Year(), 1998);
    // Up to 3 seconds for at least two more ticks.
    QTRY_VERIFY_WITH_TIMEOUT(cal->Year() >= 2000, 3000);
    QTest::mouseRelease(W(), Qt::LeftButton, Qt::NoModifier, at);
    const int released = cal->Year();
    // 600 ms is three ticks' worth, during which a released button must step no more.
    QTest::qWait(600);
    EXPECT_EQ(cal->Year(), released);
    EXPECT_FALSE(cal->AnyButtonPressed());
}

TEST_F(CalendarTest, DraggingOverTheDaysSelectsEachOne) {
    Show();
    QTest::mousePress(W(), Qt::LeftButton, Qt::NoModifier, Cell(2, 2));
    EXPECT_EQ(cal->Day(), 8);
    // The move is built by hand so it carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(Cell(2, 5)), W()->mapToGlobal(QPointF(Cell(2, 5))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W(), &move);
    EXPECT_EQ(cal->Day(), 11);
    QTest::mouseRelease(W(), Qt::LeftButton, Qt::NoModifier, Cell(2, 5));
    EXPECT_EQ(cal->Day(), 11);
    // One change for the press and one for the move; the release on the same day adds none.
    EXPECT_EQ(changes, 2);
}

// Saves a picture of the calendar when CELLARIS_SHOTS names a folder.
TEST_F(CalendarTest, Picture) {
    cal->SetNonMonthDays(true);
    cal->SetSaturdayTextColor(clBlue);
    cal->SetSundayTextColor(clRed);
    cal->Relayout();
    Show();
    const QImage image = W()->grab().toImage();
    EXPECT_EQ(image.width(), cal->Width());
    // The selected day is drawn in its colour.
    const QPoint sel = Middle(cal->SelectedDayRect());
    // Sampled 3 pixels inside the left edge of the selected cell, at its middle height.
    EXPECT_EQ(image.pixelColor(sel.x() - cal->CellWidth() / 2 + 3, sel.y()), QColor(0, 0, 255));
    const QByteArray dir = qgetenv("CELLARIS_SHOTS");
    // Written only when the variable is set and not empty.
    if (!dir.isEmpty()) image.save(QDir(QString::fromLocal8Bit(dir)).filePath("calendar.png"));
}

} // namespace
