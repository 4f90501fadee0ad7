// The lookup combo floating over a data grid's column: typed into the grid,
// it shows the venue over the current cell, writes the venue's number into
// the record when the cell is left, and reads the grid's editing options.
#include "LookupTestSupport.h"

#include "DBGrids.h"

#include <QDir>

namespace {

class LookupGridTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 50, 520, 250);
        grid->SetDataSource(eventSource);
        combo->DropDownOptions()->SetTitles(true);
        combo->SetSequentialSearch(true);
        combo->GridParent()->SetGrid(grid);
        combo->GridParent()->SetField("VenueNo");
        combo->GridParent()->SetActive(true);
    }
    // Makes the VenueNo column current and gives the grid the focus.
    void EnterVenueColumn(int event) {
        GoToEvent(event);
        for (int c = 0; c < grid->ColCount(); ++c)
            if (TField* f = grid->FieldAt(c); f && f->FieldName() == "VenueNo")
                grid->SetSelectedIndex(c - grid->IndicatorOffset());
        Focus(grid);
        Settle();
    }
    TDBGrid* grid = nullptr;
};

TEST_F(LookupGridTest, TypedIntoTheGridItFindsTheVenueAndPostsItsNumber) {
    Show();
    EnterVenueColumn(2);
    Type("z");
    QTRY_VERIFY(combo->Focused());
    EXPECT_EQ(combo->Parent(), grid);
    EXPECT_EQ(Shown(combo), "Z|[enith]");
    const TRect cell = grid->CellRect(grid->Col(), grid->Row());
    EXPECT_EQ(combo->Left(), cell.Left);
    EXPECT_EQ(combo->Top(), cell.Top);
    if (const QByteArray dir = qgetenv("CELLARIS_SCREENSHOTS"); !dir.isEmpty())
        form->Widget()->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("grid-lookup.png"));
    Type("{TAB}");
    QTRY_VERIFY(grid->Focused());
    EXPECT_FALSE(combo->Visible());
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(StoredVenue(2), "7");
}

TEST_F(LookupGridTest, TheGridsOwnEditingOptionsDecideWhetherItCanChange) {
    struct Case {
        const char* what;
        bool readOnly;
        bool editing;
        bool canModify;
    };
    const Case cases[] = {
        {"an editing grid", false, true, true},
        {"a read-only grid", true, true, false},
        {"a grid without dgEditing", false, false, false},
    };
    Show();
    EnterVenueColumn(1);
    Type("c");
    QTRY_VERIFY(combo->Focused());
    ASSERT_EQ(combo->Parent(), grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->SetReadOnly(c.readOnly);
        TDBGridOptions o = grid->Options();
        if (c.editing)
            o.Include(dgEditing);
        else
            o.Exclude(dgEditing);
        grid->SetOptions(o);
        EXPECT_EQ(combo->CanModify(), c.canModify);
    }
}

} // namespace
