// The lookup combo floating over a data grid's column: typed into the grid,
// it shows the venue over the current cell, writes the venue's number into
// the record when the cell is left, and reads the grid's editing options.
#include "LookupTestSupport.h"

#include "DBGrids.h"
#include "FormStream.h"

#include <QDir>

namespace {

class LookupGridTest : public LookupTest {
protected:
    // Builds a grid on the form over the events, then hooks the combo to the grid's VenueNo column
    // through GridParent. The grid and the field are given before the hosting is switched on.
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
        // Walks every grid column, the indicator column included, to find the one bound to
        // VenueNo. SetSelectedIndex counts data columns only, so the indicator offset is
        // subtracted. With an offset of 1, the field in column 3 is selected as index 2.
        for (int c = 0; c < grid->ColCount(); ++c)
            if (TField* f = grid->FieldAt(c); f && f->FieldName() == "VenueNo")
                grid->SetSelectedIndex(c - grid->IndicatorOffset());
        // The grid needs the focus so that later keystrokes reach it rather than the combo.
        Focus(grid);
        Settle();
    }
    TDBGrid* grid = nullptr;
};

// A key typed in the venue cell moves the focus into the combo, which is parented to the grid and
// sits at the cell's top-left corner. Tab hands the focus back and hides the combo.
TEST_F(LookupGridTest, TypedIntoTheGridItFindsTheVenueAndPostsItsNumber) {
    Show();
    EnterVenueColumn(2);
    Type("z");
    QTRY_VERIFY(combo->Focused());
    EXPECT_EQ(combo->Parent(), grid);
    // Shown marks the caret with '|' and the selection with brackets. Here "Z" is typed and
    // "enith" is completed and selected.
    EXPECT_EQ(Shown(combo), "Z|[enith]");
    const TRect cell = grid->CellRect(grid->Col(), grid->Row());
    EXPECT_EQ(combo->Left(), cell.Left);
    EXPECT_EQ(combo->Top(), cell.Top);
    // A screenshot is saved only when the variable is set and not empty.
    if (const QByteArray dir = qgetenv("CELLARIS_SCREENSHOTS"); !dir.isEmpty())
        form->Widget()->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("grid-lookup.png"));
    Type("{TAB}");
    QTRY_VERIFY(grid->Focused());
    EXPECT_FALSE(combo->Visible());
    // Leaving the cell may or may not have posted the record. Posting only while it is still in
    // dsEdit lets StoredVenue read the written number either way.
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(StoredVenue(2), "7");
}

// Esc after typing gives the stored venue back; the next Esc reaches the
// grid, which cancels the record's edit, and the focus goes to the grid.
TEST_F(LookupGridTest, EscRevertsTheTextThenTheNextOneCancelsTheRecordsEdit) {
    Show();
    // Event 2 stores venue 5, as the final checks confirm.
    EnterVenueColumn(2); // O'Malley's Pub
    Type("z");
    QTRY_VERIFY(combo->Focused());
    ASSERT_EQ(combo->Text(), "Zenith");
    ASSERT_EQ(events->State(), dsEdit);
    // Each row is one Esc press and what must hold afterwards: the combo's text, which control has
    // the focus, and the events' dataset state.
    const struct {
        const char* what;
        const char* text;
        bool comboFocused;
        TDataSetState state;
    } steps[] = {
        {"the first Esc gives the stored venue back", "O'Malley's Pub", true, dsEdit},
        {"the second Esc cancels the record's edit", "O'Malley's Pub", false, dsBrowse},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Type("{ESC}");
        Settle();
        EXPECT_EQ(combo->Text(), QString::fromUtf8(step.text));
        EXPECT_EQ(combo->Focused(), step.comboFocused);
        // Exactly one of the combo and the grid holds the focus after each press.
        EXPECT_EQ(grid->Focused(), !step.comboFocused);
        EXPECT_EQ(events->State(), step.state);
    }
    // After the cancel, both the stored row and the current record still hold 5, not Zenith's 7.
    EXPECT_EQ(StoredVenue(2), "5");
    EXPECT_EQ(events->FieldByName("VenueNo")->AsInteger(), 5);
}

// The combo can modify only when the grid is not read-only and dgEditing is on. Either one alone
// forbids it.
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
    // Each case sets both ReadOnly and dgEditing again while the combo stays hosted, so no setting
    // carries over from the case before.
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

namespace {

// The text sets no GridParent.Active, yet the test expects it to be true once the resource has
// been read.
const char* const kLookupForm = R"(object LookupForm: TForm
  Left = 80
  Top = 60
  Width = 560
  Height = 360
  object Venues: TTable
    TableName = 'Venues'
  end
  object VenueSource: TDataSource
    DataSet = Venues
  end
  object Events: TTable
    TableName = 'Events'
  end
  object EventSource: TDataSource
    DataSet = Events
  end
  object Grid: TDBGrid
    Left = 10
    Top = 50
    Width = 520
    Height = 250
    DataSource = EventSource
  end
  object DBIncLookupCombo1: TDBIncLookupCombo
    Left = 10
    Top = 10
    Width = 180
    DataSource = EventSource
    DataField = 'VenueNo'
    LookupSource = VenueSource
    LinkField = 'VenueNo'
    LookupDisplay = 'Venue;Capacity'
    SequentialSearch = True
    DropDownOptions.Titles = True
    GridParent.Grid = Grid
    GridParent.Field = 'VenueNo'
  end
end
)";

// The settings a form resource gives the combo, as the demo's grid page
// will: read, hosted over the grid once loaded, and written back.
TEST_F(LookupTest, AFormResourceHostsTheComboOverTheGridColumn) {
    // The reader builds each object from its class name, so these classes are registered before
    // reading.
    RegisterClasses<TForm, TTable, TDataSource, TDBGrid>();
    TForm read(nullptr);
    ReadComponentFromText(&read, kLookupForm, "LookupForm.form");
    auto* lookup = qobject_cast<TDBIncLookupCombo*>(read.FindComponent("DBIncLookupCombo1"));
    auto* g = qobject_cast<TDBGrid*>(read.FindComponent("Grid"));
    ASSERT_TRUE(lookup && g);
    EXPECT_EQ(lookup->LookupDisplay(), "Venue;Capacity");
    EXPECT_TRUE(lookup->SequentialSearch());
    EXPECT_TRUE(lookup->DropDownOptions()->Titles());
    EXPECT_EQ(lookup->GridParent()->Grid(), g);
    EXPECT_TRUE(lookup->GridParent()->Active());
    // Both tables are opened against the test database, so the form is written back with live
    // datasets.
    for (const char* name : {"Venues", "Events"}) {
        auto* t = qobject_cast<TTable*>(read.FindComponent(name));
        t->SetDatabaseName(dir.Name());
        t->Open();
    }
    const String written = WriteComponentToText(&read);
    EXPECT_TRUE(written.contains("DropDownOptions.Titles = True"));
    EXPECT_TRUE(written.contains("GridParent.Field = 'VenueNo'"));
    EXPECT_TRUE(written.contains("LookupDisplay = 'Venue;Capacity'"));
    // Properties left at their default values are not written, which is why AutoSync and
    // DropDownOptions.ColLines must be absent.
    EXPECT_FALSE(written.contains("AutoSync")); // defaults are left out
    EXPECT_FALSE(written.contains("DropDownOptions.ColLines"));
}

} // namespace
