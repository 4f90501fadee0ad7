// The grid drop-down under real mouse and key events: its columns and
// widths, the focus staying in the combo whatever is clicked in it, the
// choice of a row, and the title row and lines of its options.
#include "LookupTestSupport.h"

#include <QScreen>
#include <QScrollBar>

namespace {

class DropDownGridTest : public LookupTest {
protected:
    TDropDownGrid* Grid() const { return combo->DropDownGrid(); }
    // A press and release on the combo's button.
    void ClickButton() {
        QWidget* w = combo->Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                          QPoint(w->width() - combo->ButtonWidth() / 2 - 2, w->height() / 2));
        Settle();
    }
    // The centre of a grid row, in the grid's widget.
    QPoint RowCentre(int row) const {
        const TRect r = Grid()->CellRect(0, row);
        return QPoint(r.Left + 10, (r.Top + r.Bottom) / 2);
    }
    void SaveScreenshot(const char* name) {
        Settle();
        QTest::qWait(100);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        shot.save(QStringLiteral("/tmp/%1.png").arg(QString::fromLatin1(name)));
    }
};

TEST_F(DropDownGridTest, ColumnsComeFromLookupDisplayAndFillTheGrid) {
    Show();
    GoToEvent(1);
    const int displayWidth = venues->FieldByName("Venue")->DisplayWidth();
    combo->DropDown(IncBase::dsUser);
    ASSERT_NE(Grid(), nullptr);
    EXPECT_TRUE(Grid()->Visible());
    ASSERT_EQ(Grid()->FieldCount(), 2);
    EXPECT_EQ(Grid()->Fields(0)->FieldName(), "Venue");
    EXPECT_EQ(Grid()->Fields(1)->FieldName(), "Capacity");
    // The columns, the scroll bar and the frame exactly fill the grid.
    const int columns = Grid()->ColWidths(0) + Grid()->ColWidths(1);
    EXPECT_EQ(columns + GetSystemMetrics(SM_CXVSCROLL) + 4, Grid()->Width());
    EXPECT_GE(Grid()->Width(), combo->GetDefaultDropDownWidth());
    // Seven rows (MaxRows) and the lookup record highlighted.
    EXPECT_EQ(combo->RowCount(), 7);
    EXPECT_EQ(Grid()->DataLink()->RecordCount(), 7);
    EXPECT_EQ(LookupNo(), 2);
    // Filling the grid changed no field's width.
    EXPECT_EQ(venues->FieldByName("Venue")->DisplayWidth(), displayWidth);
    combo->CloseUp();
    Settle();
    EXPECT_EQ(Grid(), nullptr);
}

TEST_F(DropDownGridTest, ClicksInTheDropDownLeaveTheFocusInTheCombo) {
    Show();
    GoToEvent(1);
    Focus(combo);
    ClickButton();
    ASSERT_NE(Grid(), nullptr);
    EXPECT_TRUE(Grid()->Visible());
    EXPECT_TRUE(combo->Focused());
    // The scroll bar moves the lookup table; the focus stays.
    auto* bar = Grid()->Widget()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar->width() / 2, bar->height() - 5));
    Settle();
    EXPECT_TRUE(combo->Focused());
    EXPECT_TRUE(Grid()->ScrollTracking());
    // A click on a row chooses it and closes the drop-down.
    QTest::mouseClick(Grid()->Widget(), Qt::LeftButton, Qt::NoModifier, RowCentre(2));
    Settle();
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(Grid(), nullptr);
    const String chosen = combo->Text();
    EXPECT_EQ(venues->FieldByName("Venue")->AsString(), chosen);
    Focus(other);
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(StoredVenue(1), venues->FieldByName("VenueNo")->AsString());
}

TEST_F(DropDownGridTest, ArrowKeysOpenTheDropDownAndMoveItsSelection) {
    Show();
    GoToEvent(1); // Bayside Arena, number 2
    Focus(combo);
    Type("{DOWN}");
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(combo->Text(), "Bayside Arena");
    Type("{DOWN}");
    EXPECT_EQ(combo->Text(), "Bay Theatre");
    EXPECT_EQ(LookupNo(), 3);
    Type("{ENTER}");
    Settle();
    EXPECT_EQ(Grid(), nullptr);
    Focus(other);
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(StoredVenue(1), "3");
}

TEST_F(DropDownGridTest, TitlesAndLinesFollowTheOptions) {
    combo->DropDownOptions()->SetTitles(true);
    combo->DropDownOptions()->SetColLines(true);
    combo->DropDownOptions()->SetRowLines(true);
    combo->DropDownOptions()->SetTitleColor(clYellow);
    Show();
    GoToEvent(2);
    SaveScreenshot("lookup_closed");
    Focus(combo);
    ClickButton();
    ASSERT_NE(Grid(), nullptr);
    const TDBGridOptions o = Grid()->Options();
    EXPECT_TRUE(o.Contains(dgTitles));
    EXPECT_TRUE(o.Contains(dgColLines));
    EXPECT_TRUE(o.Contains(dgRowLines));
    EXPECT_EQ(Grid()->FixedColor(), clYellow);
    EXPECT_EQ(Grid()->TopRow(), 1);
    EXPECT_EQ(Grid()->DataLink()->RecordCount(), 7);
    SaveScreenshot("lookup_dropped");
    // The options of a closed drop-down reach only the next one.
    combo->CloseUp();
    Settle();
    combo->DropDownOptions()->SetTitles(false);
    ClickButton();
    ASSERT_NE(Grid(), nullptr);
    EXPECT_FALSE(Grid()->Options().Contains(dgTitles));
    EXPECT_EQ(Grid()->TopRow(), 0);
}

} // namespace
