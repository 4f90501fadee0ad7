// Datasets, fields and data links over real SQLite files in a temporary folder.
#include "DBFilter.h"
#include "DBTables.h"
#include "FormStream.h"

#include "TestDatabase.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DBEngine;

namespace {

// A form with the handlers its resource names.
class TTestForm : public TComponent {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the form reader construct a TTestForm from the class name the resource
    // gives.
    Q_INVOKABLE explicit TTestForm(TComponent* AOwner) : TComponent(AOwner) {}
    // The handler the resource names in OnCalcFields. It looks up the event's VenueNo in
    // Table_VenueGridCalc and copies that venue's name into the calculated Venue field. When the
    // lookup table is closed or the key is absent, Venue stays empty, as event 4 (venue 5) shows.
    Q_INVOKABLE void Table_GridCalcFields(TDataSet* DataSet) {
        auto* venues = qobject_cast<TTable*>(FindComponent(QStringLiteral("Table_VenueGridCalc")));
        if (!venues->Active()) return;
        // FindKey searches the lookup table's default index, which is keyed by VenueNo, so no
        // index name is set here.
        if (!venues->FindKey({DataSet->FieldByName(QStringLiteral("VenueNo"))->AsString()})) return;
        DataSet->FieldByName(QStringLiteral("Venue"))
            ->SetAsString(venues->FieldByName(QStringLiteral("Venue"))->AsString());
    }
};

// Records what a data link is told.
class TRecordingLink : public TDataLink {
    Q_OBJECT
public:
    // Notifications in arrival order. The tests clear it before each step they check.
    QStringList Calls;

protected:
    void ActiveChanged() override { Calls << QStringLiteral("active"); }
    void DataSetChanged() override { Calls << QStringLiteral("changed"); }
    void DataSetScrolled(int distance) override {
        Calls << QStringLiteral("scrolled %1").arg(distance);
    }
    // A null field is logged as '-'. Edit reports the record that way, while a field write names
    // the field.
    void RecordChanged(TField* field) override {
        Calls << QStringLiteral("record %1").arg(field ? field->FieldName() : QStringLiteral("-"));
    }
    // Editing() is formatted as a number, which gives 'editing 1' and 'editing 0'.
    void EditingChanged() override { Calls << QStringLiteral("editing %1").arg(Editing()); }
};

// Each test gets its own TTestDatabase, which SetUp fills with four venues and twelve events.
class DataSetTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the reader can resolve the DB component classes and TTestForm by
    // name.
    static void SetUpTestSuite() {
        RegisterDBClasses();
        RegisterClasses<TTestForm>();
    }

    void SetUp() override {
        ASSERT_TRUE(Data.IsValid());
        TTableSchema venues;
        venues.Name = QStringLiteral("Venues");
        // Each field entry holds a name, type, size and required flag. Events.Name is required,
        // and the refused insert in StatesPostAndCancel relies on that.
        venues.Fields = {{QStringLiteral("VenueNo"), ftInteger, 0, true},
                         {QStringLiteral("Venue"), ftString, 20, false}};
        // The unnamed index on VenueNo is the one FindKey uses when no IndexName is set, and
        // GetIndexNames leaves it out. ByVenue orders venues by name.
        venues.Indexes = {
            {QString(), {QStringLiteral("VenueNo")}, true, true, false},
            {QStringLiteral("ByVenue"), {QStringLiteral("Venue")}, false, false, true}};
        TTable::CreateTable(Data.Name(), venues);
        TTableSchema events;
        events.Name = QStringLiteral("Events");
        events.Fields = {{QStringLiteral("EventNo"), ftAutoInc, 0, false},
                         {QStringLiteral("VenueNo"), ftInteger, 0, false},
                         {QStringLiteral("Name"), ftString, 30, true},
                         {QStringLiteral("Date"), ftDate, 0, false},
                         {QStringLiteral("Price"), ftCurrency, 0, false},
                         {QStringLiteral("Sold Out"), ftBoolean, 0, false},
                         {QStringLiteral("Photo"), ftGraphic, 0, false},
                         {QStringLiteral("Capacity"), ftSmallint, 0, false}};
        // Events' ByVenue orders by VenueNo and then Name. A detail linked on VenueNo therefore
        // sees its rows in name order, and a key may give the venue alone.
        events.Indexes = {{QString(), {QStringLiteral("EventNo")}, true, true, false},
                          {QStringLiteral("ByVenue"),
                           {QStringLiteral("VenueNo"), QStringLiteral("Name")},
                           false,
                           false,
                           true},
                          {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, true}};
        TTable::CreateTable(Data.Name(), events);
        TTable v(nullptr);
        v.SetDatabaseName(Data.Name());
        // The tests open the tables as Venues, VENUES.DB, events, Events.DB and EVENTS, so a table
        // name is matched regardless of case or a .DB suffix.
        v.SetTableName(QStringLiteral("VENUES.DB"));
        v.Open();
        const char* names[] = {"Arena", "Blue Hall", "Cellar", "Dome"};
        for (int i = 0; i < 4; ++i) {
            v.Append();
            v.FieldByName(QStringLiteral("VenueNo"))->SetAsInteger(i + 1);
            v.FieldByName(QStringLiteral("Venue"))->SetAsString(QString::fromLatin1(names[i]));
            v.Post();
        }
        TTable e(nullptr);
        Open(e, "Events.DB");
        // Event i gets venue i % 5 + 1, so venues cycle from 1 to 5: Event 07 is at venue 3 and
        // Event 04 at venue 5. Date is day i + 1 of one month, Price is 10.5 * i, and
        // even-numbered events are sold out. Photo and Capacity stay null.
        for (int i = 0; i < 12; ++i) {
            e.Append();
            e.FieldByName(QStringLiteral("VenueNo"))
                ->SetAsInteger(i % 5 + 1); // venue 5 does not exist
            e.FieldByName(QStringLiteral("Name"))
                ->SetAsString(QStringLiteral("Event %1").arg(i, 2, 10, QLatin1Char('0')));
            e.FieldByName(QStringLiteral("Date"))->SetAsDateTime(EncodeDate(2024, 1, i + 1));
            e.FieldByName(QStringLiteral("Price"))->SetAsFloat(10.5 * i);
            e.FieldByName(QStringLiteral("Sold Out"))->SetAsBoolean(i % 2 == 0);
            e.Post();
        }
    }

    void Open(TTable& t, const char* name) {
        t.SetDatabaseName(Data.Name());
        t.SetTableName(QString::fromLatin1(name));
        t.Open();
    }

    // Opens the events in `t`, shown through `link` with a window of `buffers` records.
    void OpenShown(TTable& t, TDataSource& src, TDataLink& link, int buffers) {
        src.SetDataSet(&t);
        // The window size and the source are set before Open, so the link is already attached when
        // the table activates. The dataset then keeps that many record buffers.
        link.SetBufferCount(buffers);
        link.SetDataSource(&src);
        Open(t, "Events");
    }

    // Walks from First to Eof in the current index, range and filter, and leaves the cursor past
    // the last record. Callers must reposition before relying on the cursor.
    static QStringList Column(TDataSet& ds, const char* field) {
        QStringList out;
        ds.First();
        while (!ds.Eof()) {
            out << ds.FieldByName(QString::fromLatin1(field))->AsString();
            ds.Next();
        }
        return out;
    }

    TTestDatabase Data;
};

TEST_F(DataSetTest, StatesPostAndCancel) {
    TTable t(nullptr);
    EXPECT_EQ(t.State(), dsInactive);
    Open(t, "events");
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldCount(), 8); // default fields from the schema
    EXPECT_EQ(t.RecordCount(), 12);
    TField* name = t.FieldByName(QStringLiteral("Name"));

    // Writing a field needs edit mode.
    EXPECT_THROW(name->SetAsString(QStringLiteral("x")), EDatabaseError);
    t.Edit();
    EXPECT_EQ(t.State(), dsEdit);
    name->SetAsString(QStringLiteral("Changed"));
    EXPECT_TRUE(t.Modified());
    // Cancel throws the buffered change away and reads the stored record back.
    t.Cancel();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(name->AsString(), QStringLiteral("Event 00"));

    t.Edit();
    name->SetAsString(QStringLiteral("Changed"));
    t.Post();
    EXPECT_EQ(name->AsString(), QStringLiteral("Changed"));

    // A required field without a value: the post is refused and nothing is written.
    t.Insert();
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName(QStringLiteral("VenueNo"))->SetAsInteger(3);
    // Name is required and was never set, so Post refuses. The dataset stays in dsInsert, so the
    // record can still be completed or cancelled.
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 12);
    // Cancelling the insert returns to the record that was current before it.
    EXPECT_EQ(name->AsString(), QStringLiteral("Changed"));

    t.Append();
    name->SetAsString(QStringLiteral("Appended"));
    t.Post();
    EXPECT_EQ(t.RecordCount(), 13);
    EXPECT_EQ(name->AsString(), QStringLiteral("Appended"));
    // EventNo is autoincrement, so the engine assigns it on Post, and the value exceeds the twelve
    // numbers already used.
    EXPECT_GT(t.FieldByName(QStringLiteral("EventNo"))->AsInteger(), 12); // auto-increment assigned
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 12);

    // Moving while editing posts the change (CheckBrowseMode).
    t.First();
    t.Edit();
    name->SetAsString(QStringLiteral("Posted by Next"));
    t.Next();
    t.First();
    EXPECT_EQ(name->AsString(), QStringLiteral("Posted by Next"));
    t.Close();
    EXPECT_EQ(t.FieldCount(), 0); // default fields go with the cursor
}

TEST_F(DataSetTest, RecordChangedByAnotherCursorIsRefused) {
    // Another cursor changes or deletes the first record after `a` read it,
    // before or after `a` starts editing it: `a`'s Post writes nothing.
    auto rename = [](const char* name) {
        return [name](TTable& b) {
            b.Edit();
            b.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
            b.Post();
        };
    };
    const struct {
        const char* what;
        bool editFirst; // `a` starts editing before the other change
        std::function<void(TTable&)> change;
        int code;
        const char* after; // the first name `a` sees after Refresh
    } cases[] = {
        {"changed while editing", true, rename("B wins"), ecRecordChanged, "B wins"},
        {"changed before editing", false, rename("B again"), ecRecordChanged, "B again"},
        {"deleted before editing", false, [](TTable& b) { b.Delete(); }, ecRecordDeleted,
         "Event 01"},
    };
    // The cases share one database. The first sets the first name to B wins, the second sets it to
    // B again, and the third deletes that record, so Event 01 comes first afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTable a(nullptr), b(nullptr);
        Open(a, "Events");
        Open(b, "Events");
        // When editFirst is set, a already holds the record in dsEdit, and the Edit after the
        // change is a second call on a dataset that is already editing.
        if (c.editFirst) a.Edit();
        c.change(b);
        a.Edit();
        a.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A loses"));
        try {
            a.Post();
            ADD_FAILURE() << "a stale record was posted";
        } catch (const EDBEngineError& e) {
            // The first engine code tells a change apart from a deletion.
            EXPECT_EQ(e.ErrorCode(0), c.code);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("by another user")));
        }
        // The edit stays in the record buffer until cancelled.
        EXPECT_EQ(a.State(), dsEdit);
        EXPECT_EQ(a.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("A loses"));
        a.Cancel();
        // Refresh rereads the rows, so a now sees what b stored.
        a.Refresh();
        a.First();
        EXPECT_EQ(a.FieldByName(QStringLiteral("Name"))->AsString(), QString::fromLatin1(c.after));
    }
}

TEST_F(DataSetTest, PersistentFieldsAndCalculatedLookupFromAFormResource) {
    // %1 becomes the database name for both tables. Table_Grid declares four persistent fields,
    // one of them calculated, and names the form's handler for OnCalcFields.
    const String form = QStringLiteral(R"(object Form1: TTestForm
  object Table_Grid: TTable
    DatabaseName = '%1'
    TableName = 'Events.DB'
    OnCalcFields = Table_GridCalcFields
    object Table_GridName: TStringField
      DisplayWidth = 27
      FieldName = 'Name'
      Size = 30
    end
    object Table_GridVenueNo: TIntegerField
      FieldName = 'VenueNo'
      Visible = False
    end
    object Table_GridVenue: TStringField
      FieldKind = fkCalculated
      FieldName = 'Venue'
      Size = 30
      Calculated = True
    end
    object Table_GridPrice: TCurrencyField
      FieldName = 'Price'
    end
  end
  object Table_VenueGridCalc: TTable
    DatabaseName = '%1'
    TableName = 'VENUES.DB'
  end
end
)")
                            .arg(Data.Name());
    TTestForm owner(nullptr);
    // The reader creates the components with the form as owner, so the fields end up owned by the
    // form and parented by their table.
    ReadComponentFromText(&owner, form, QStringLiteral("Test.form"));
    auto* grid = qobject_cast<TTable*>(owner.FindComponent(QStringLiteral("Table_Grid")));
    auto* venues =
        qobject_cast<TTable*>(owner.FindComponent(QStringLiteral("Table_VenueGridCalc")));
    ASSERT_TRUE(grid && venues);
    // The lookup table opens first, so the calculation can find venues from the grid's first
    // record on.
    venues->Open();
    grid->Open();
    // Declared fields replace the default ones, so Date has no field even though it is a column.
    ASSERT_EQ(grid->FieldCount(), 4); // only the declared fields
    TField* name = grid->Fields(0);
    EXPECT_EQ(name->Owner(), &owner);
    EXPECT_EQ(name->GetParentComponent(), grid);
    EXPECT_EQ(name->DisplayWidth(), 27);
    EXPECT_FALSE(grid->FieldByName(QStringLiteral("VenueNo"))->Visible());
    EXPECT_TRUE(grid->FieldByName(QStringLiteral("Venue"))->Calculated());
    EXPECT_EQ(grid->FindField(QStringLiteral("Date")), nullptr);
    // Event i shows venue i % 5 + 1. Venue 5 has no row, so every fifth record shows an empty
    // name.
    const QStringList expected = {"Arena", "Blue Hall", "Cellar", "Dome", ""}; // venue 5 is missing
    QStringList shown = Column(*grid, "Venue");
    ASSERT_EQ(shown.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(shown[i], expected[i % 5]) << i;
    // Writing the form back nests the fields under their dataset.
    const String written = WriteComponentToText(&owner);
    EXPECT_TRUE(written.contains(QStringLiteral("object Table_GridVenue: TStringField")));
    EXPECT_TRUE(written.contains(QStringLiteral("FieldKind = fkCalculated")));
    // The field objects are written inside their table's block, after its header.
    EXPECT_LT(written.indexOf(QStringLiteral("object Table_Grid: TTable")),
              written.indexOf(QStringLiteral("Table_GridName")));
    // A calculated field is written only while calculating.
    EXPECT_THROW(grid->FieldByName(QStringLiteral("Venue"))->SetAsString(QStringLiteral("x")),
                 EDatabaseError);
    // A declared field that the table lacks fails the open.
    grid->Close();
    // Owned by the form, so it is freed with the form.
    auto* stray = new TStringField(&owner);
    stray->SetFieldName(QStringLiteral("NoSuchField"));
    stray->SetDataSet(grid);
    EXPECT_THROW(grid->Open(), EDatabaseError);
    // A failed open leaves the table inactive.
    EXPECT_FALSE(grid->Active());
}

TEST_F(DataSetTest, FieldConversionsAndTexts) {
    TTable t(nullptr);
    Open(t, "Events");
    // Event 01 has venue 2, price 10.5 and is not sold out.
    t.Next(); // Event 01: price 10.5, not sold out
    // Cases run in order, and each accepted value is posted, so a later case on the same field
    // starts from it. For example, the refused Price 12x leaves 10.5, and the accepted 1234.5 then
    // stays.
    struct Case {
        const char* field;
        const char* input;
        const char* error; // empty: accepted
        const char* asString;
        const char* displayText;
    } cases[] = {
        {"VenueNo", "abc", "'abc' is not a valid integer value", "2", "2"},
        {"VenueNo", "42", "", "42", "42"},
        {"Capacity", "40000", "is not a valid value for field 'Capacity'", "", ""},
        {"Price", "12x", "'12x' is not a valid floating point value", "10.5", "$10.50"},
        {"Price", "1234.5", "", "1234.5", "$1,234.50"},
        {"Date", "31/31/2024", "'31/31/2024' is not a valid date", "1/2/2024", "1/2/2024"},
        {"Date", "2/29/2024", "", "2/29/2024", "2/29/2024"},
        {"Sold Out", "maybe", "'maybe' is not a valid boolean value", "False", "False"},
        {"Sold Out", "t", "", "True", "True"},
        {"Photo", "", "", "", "(Graphic)"},
    };
    for (const Case& c : cases) {
        // Capacity is a smallint, so 40000 is refused as out of range, and the null field keeps
        // showing empty.
        t.Edit();
        TField* f = t.FieldByName(QString::fromLatin1(c.field));
        const String before = f->AsString();
        try {
            f->SetAsString(QString::fromLatin1(c.input));
            // Reached only when the value was taken, so the case must expect no error.
            EXPECT_STREQ(c.error, "") << c.field << " took " << c.input;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.error))) << e.what();
            // An exception in a case that expects acceptance fails here.
            EXPECT_TRUE(*c.error) << e.what();
            EXPECT_EQ(f->AsString(), before) << "a refused value changed " << c.field;
            // The Capacity range error is not a conversion error. Every other refusal must be an
            // EConvertError.
            if (std::string(c.field) != "Capacity") {
                EXPECT_NE(dynamic_cast<const EConvertError*>(&e), nullptr) << e.what();
            }
        }
        EXPECT_EQ(f->AsString(), QString::fromLatin1(c.asString)) << c.field;
        // DisplayText applies the field's display format, such as $1,234.50 for a price of 1234.5,
        // or (Graphic) for a picture field.
        EXPECT_EQ(f->DisplayText(), QString::fromLatin1(c.displayText)) << c.field;
        t.Post();
    }
    TField* price = t.FieldByName(QStringLiteral("Price"));
    EXPECT_EQ(price->Text(), QStringLiteral("1234.50")); // edit text without the currency sign
    // OnGetText replaces the built-in formatting. display tells a DisplayText request apart from a
    // Text request.
    price->OnGetText = [](TField* f, String& text, bool display) {
        text = display ? QStringLiteral("<%1>").arg(f->AsString()) : f->AsString();
    };
    EXPECT_EQ(price->DisplayText(), QStringLiteral("<1234.5>"));
    t.Edit();
    // SetText goes through OnSetText, which doubles the number, so 3 is stored as 6.
    price->OnSetText = [](TField* f, const String& text) { f->SetAsFloat(text.toDouble() * 2); };
    price->SetText(QStringLiteral("3"));
    EXPECT_EQ(price->AsFloat(), 6.0);
    // Cancel keeps the doubled price out of the table.
    t.Cancel();
}

// A date field is as wide as the longest text its format gives, so a grid
// column sized from it shows every date whole.
TEST_F(DataSetTest, DateFieldsAreAsWideAsTheirLongestText) {
    TTable t(nullptr);
    Open(t, "Events");
    auto* date = qobject_cast<TDateTimeField*>(t.FieldByName(QStringLiteral("Date")));
    ASSERT_NE(date, nullptr);
    const struct {
        const char* format;
        int width;
    } cases[] = {
        {"", 10},                 // 12/28/2000
        {"d mmm yyyy", 11},       // 28 Dec 2000
        {"mmmm d, yyyy", 18},     // September 28, 2000
        {"dddd d mmmm yyyy", 27}, // Wednesday 27 September 2000
    };
    // The width is the longest text the format can produce. The longest month name and the longest
    // weekday name each take nine letters, so dddd d mmmm yyyy gives 9 + 1 + 2 + 1 + 9 + 1 + 4 =
    // 27.
    for (const auto& c : cases) {
        date->SetDisplayFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(date->DisplayWidth(), c.width) << c.format;
    }
    date->SetDisplayWidth(6);
    EXPECT_EQ(date->DisplayWidth(), 6); // a width set by hand stays
}

TEST_F(DataSetTest, DataLinksFollowTheRecordWindow) {
    TTable t(nullptr);
    TDataSource src(nullptr);
    TRecordingLink link;
    // A window of three records; the dataset takes its buffer count from the link.
    OpenShown(t, src, link, 3);
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(t.BufferCount(), 3);
    // Trace from the first record. Next moves to row 1 without shifting the window (scrolled 0).
    // MoveBy(2) goes to record 3, shifting the window by one record, so the active row is 2
    // (scrolled 1). Last and First jump, so the whole window is rebuilt (changed).
    struct Step {
        std::function<void()> action;
        QStringList calls;
        int activeRecord;
    } steps[] = {
        {[&] { t.Next(); }, {"scrolled 0"}, 1},
        {[&] { t.MoveBy(2); }, {"scrolled 1"}, 2},
        {[&] { t.Prior(); }, {"scrolled 0"}, 1},
        {[&] { t.Last(); }, {"changed"}, 2},
        {[&] { t.First(); }, {"changed"}, 0},
        {[&] { t.Edit(); }, {"editing 1", "record -"}, 0},
        {[&] { t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("n")); },
         {"record Name"},
         0},
        {[&] { t.Cancel(); }, {"editing 0", "changed"}, 0},
        {[&] {
             // With controls disabled, the two moves send nothing. EnableControls then sends one
             // DataSetChanged for the net move.
             t.DisableControls();
             t.Next();
             t.Next();
             t.EnableControls();
         },
         {"changed"},
         2},
        {[&] { t.Close(); }, {"active"}, 0},
    };
    for (const Step& s : steps) {
        link.Calls.clear();
        s.action();
        EXPECT_EQ(link.Calls, s.calls);
        EXPECT_EQ(link.ActiveRecord(), s.activeRecord);
    }
    // The link's window shows the dataset's active record.
    Open(t, "Events");
    t.MoveBy(5);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Event 05"));
    const int active = link.ActiveRecord();
    // Setting the active row to 0 makes the fields read the window's first record. For instance,
    // if Event 05 sits at row 2, row 0 holds Event 03.
    link.SetActiveRecord(0);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(),
              QStringLiteral("Event 0%1").arg(5 - active));
    // Restores the row, so the dataset's current record is Event 05 again.
    link.SetActiveRecord(active);
}

// The names a window of records shows, from its first record to its last.
static QStringList WindowNames(TDataLink& link, TDataSet& ds, const char* field) {
    QStringList out;
    // The active row is saved and restored, so reading the window leaves the current record where
    // it was.
    const int active = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
        link.SetActiveRecord(i);
        out << ds.FieldByName(QString::fromLatin1(field))->AsString();
    }
    link.SetActiveRecord(active);
    return out;
}

TEST_F(DataSetTest, KeySearchesShowTheWindowAroundTheRecordFound) {
    TTable t(nullptr);
    TDataSource src(nullptr);
    TDataLink link;
    OpenShown(t, src, link, 5);
    // Equal keys, and a null venue, which comes first.
    for (const auto& [venue, name] : {std::pair{QVariant(), "Event 04"},
                                      {QVariant(3), "Event 07"},
                                      {QVariant(3), "event 07"}}) {
        // Three more events are appended. One has a null venue, and two tie under ByVenue with the
        // existing Event 07 at venue 3, one of them differing only in case. That gives 15 records.
        t.Append();
        t.FieldByName(QStringLiteral("VenueNo"))->SetAsVariant(venue);
        t.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
        t.Post();
    }
    // Exact cases use FindKey and stop when it fails. The others use FindNearest, which lands on
    // the first record not below the key, or on the last record when the key is past every entry.
    struct Case {
        const char* index;
        QVariantList key;
        bool exact;
        bool found; // of an exact search
        const char* name;
        const char* venue;
    } cases[] = {
        {"ByName", {QStringLiteral("")}, false, true, "Event 00", "1"},
        {"ByName", {QStringLiteral("event 05")}, true, true, "Event 05", "1"},
        {"ByName", {QStringLiteral("EVENT 07")}, false, true, "Event 07", "3"},
        {"ByName", {QStringLiteral("Event 06x")}, false, true, "Event 07", "3"},
        {"ByName", {QStringLiteral("Event 11")}, true, true, "Event 11", "2"},
        {"ByName", {QStringLiteral("Event 1")}, true, false, nullptr, nullptr},
        {"ByName", {QStringLiteral("Event 99")}, false, true, "Event 11", "2"},
        {"ByVenue", {3}, false, true, "Event 02", "3"},
        {"ByVenue", {3, QStringLiteral("event 07")}, true, true, "Event 07", "3"},
        {"ByVenue", {QVariant()}, false, true, "Event 04", ""},
        {"ByVenue", {5}, true, true, "Event 04", "5"},
        {"ByVenue", {6}, false, true, "Event 09", "5"},
    };
    // Examples: under ByName, Event 06x falls between Event 06 and Event 07 and lands on Event 07.
    // Under ByVenue, a null venue sorts first, and 6 is past every venue, so the search lands on
    // Event 09, the last record of venue 5 in name order. Keys compare regardless of case, so
    // event 05 finds Event 05.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QString::fromLatin1(c.index),
                              QVariant(c.key).toStringList().join(QLatin1Char('/')))
                         .toStdString());
        t.SetIndexName(QString::fromLatin1(c.index));
        // The records in index order, as Next walks them.
        const QStringList names = Column(t, "Name"), venues = Column(t, "VenueNo");
        t.First();
        if (c.exact) {
            ASSERT_EQ(t.FindKey(c.key), c.found);
            if (!c.found) continue;
        } else {
            t.FindNearest(c.key);
        }
        EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QString::fromLatin1(c.name));
        EXPECT_EQ(t.FieldByName(QStringLiteral("VenueNo"))->AsString(),
                  QString::fromLatin1(c.venue));
        // The window is full and is the stretch of the order around the record found.
        ASSERT_EQ(link.RecordCount(), 5);
        // Names repeat across venues, so the record found is located by name and venue together.
        int at = 0;
        while (at < names.size() && !(names[at] == QString::fromLatin1(c.name) &&
                                      venues[at] == QString::fromLatin1(c.venue)))
            ++at;
        ASSERT_LT(at, names.size());
        // The window starts the active-row count before the record, clamped so the window stays
        // full. With 15 records and the record at position 14, the start is at most 10.
        const int first = std::clamp(at - link.ActiveRecord(), 0, int(names.size()) - 5);
        EXPECT_EQ(first + link.ActiveRecord(), at);
        EXPECT_EQ(WindowNames(link, t, "Name"), names.mid(first, 5));
        EXPECT_EQ(WindowNames(link, t, "VenueNo"), venues.mid(first, 5));
        // Stepping on from the window reads the records that follow and precede it.
        t.MoveBy(5);
        EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(),
                  names[std::min(at + 5, int(names.size()) - 1)]);
        t.MoveBy(-10);
        EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(),
                  names[std::max(std::min(at + 5, int(names.size()) - 1) - 10, 0)]);
    }
}

// A jump to a bookmark and the writes that move or remove a record rebuild
// the window from the record's position: it is the stretch of the order
// around the record, which stays where the dataset wants it as far as the
// ends of the order allow.
TEST_F(DataSetTest, JumpsAndWritesShowTheWindowAroundTheirRecord) {
    TTable t(nullptr);
    TDataSource src(nullptr);
    TDataLink link;
    OpenShown(t, src, link, 5);
    t.SetIndexName(QStringLiteral("ByName"));
    TField* name = t.FieldByName(QStringLiteral("Name"));
    // Row 2 of the five, where a jump puts its record when the ends of the order allow.
    constexpr int kCentre = 2; // the window's middle row
    // Each action returns the row the dataset keeps its record at.
    auto jumpTo = [&](const char* n) {
        t.First();
        while (!t.Eof() && name->AsString() != QString::fromLatin1(n))
            t.Next();
        const TBookmark at = t.GetBookmark();
        t.First();
        t.GotoBookmark(at);
        return kCentre;
    };
    // The wanted row is where the record stood before the edit. Once Post moves the record in name
    // order, it stays on that row.
    auto rename = [&](const char* from, const char* to) {
        jumpTo(from);
        const int row = link.ActiveRecord();
        t.Edit();
        name->SetAsString(QString::fromLatin1(to));
        t.Post();
        return row;
    };
    // After Delete, the next record takes the deleted one's row.
    auto remove = [&](const char* n) {
        jumpTo(n);
        const int row = link.ActiveRecord();
        t.Delete();
        return row;
    };
    auto append = [&](const char* n) {
        t.Append();
        name->SetAsString(QString::fromLatin1(n));
        // The row is taken before Post, because the new record keeps the row it was typed on once
        // it moves into order.
        const int row = link.ActiveRecord();
        t.Post();
        return row;
    };
    struct Case {
        const char* action;
        std::function<int()> act;
        const char* shown;
    } cases[] = {
        {"jump to the first", [&] { return jumpTo("Event 00"); }, "Event 00"},
        {"jump to the second", [&] { return jumpTo("Event 01"); }, "Event 01"},
        {"jump to the middle", [&] { return jumpTo("Event 06"); }, "Event 06"},
        {"jump to the last but one", [&] { return jumpTo("Event 10"); }, "Event 10"},
        {"jump to the last", [&] { return jumpTo("Event 11"); }, "Event 11"},
        {"rename towards the end", [&] { return rename("Event 03", "Event 09a"); }, "Event 09a"},
        {"rename to the very start", [&] { return rename("Event 08", "Event 0"); }, "Event 0"},
        {"rename to the very end", [&] { return rename("Event 05", "Event 99"); }, "Event 99"},
        {"delete in the middle", [&] { return remove("Event 06"); }, "Event 07"},
        {"delete the last", [&] { return remove("Event 99"); }, "Event 11"},
        {"append in the middle", [&] { return append("Event 04a"); }, "Event 04a"},
        {"append at the start", [&] { return append("Event"); }, "Event"},
    };
    // Worked with twelve names: jumping to Event 06, at position 6, gives a start of clamp(6 - 2,
    // 0, 7) = 4 and row 2. Event 10 gives start 7 and row 3, and Event 11 gives start 7 and row 4.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.action);
        const int wanted = c.act();
        const int row = link.ActiveRecord();
        const QStringList window = WindowNames(link, t, "Name");
        EXPECT_EQ(name->AsString(), QString::fromLatin1(c.shown));
        const QStringList names = Column(t, "Name");
        const int at = int(names.indexOf(QString::fromLatin1(c.shown)));
        ASSERT_GE(at, 0);
        EXPECT_EQ(window, names.mid(at - row, 5));
        // The window's start must equal the record's position minus the wanted row, kept between 0
        // and the size minus 5.
        EXPECT_EQ(at - row, std::clamp(at - wanted, 0, int(names.size()) - 5));
    };
    for (const Case& c : cases)
        check(c);
    // Inside a range the window holds the range's records only: Event 01 to Event 09.
    t.SetRange({QStringLiteral("Event 01")}, {QStringLiteral("Event 09")});
    const Case inRange[] = {
        {"jump to the range's first", [&] { return jumpTo("Event 01"); }, "Event 01"},
        {"jump to the range's last", [&] { return jumpTo("Event 09"); }, "Event 09"},
        {"rename inside the range", [&] { return rename("Event 04", "Event 08"); }, "Event 08"},
        {"delete the range's last", [&] { return remove("Event 09"); }, "Event 08"},
    };
    // With six records the window cannot centre the ends. Event 09, at position 5, gives a start
    // of clamp(3, 0, 1) = 1, so it sits on row 4.
    for (const Case& c : inRange)
        check(c);
}

TEST_F(DataSetTest, FieldDataLinkEditsThroughItsField) {
    TTable t(nullptr);
    TDataSource src(nullptr);
    src.SetDataSet(&t);
    TFieldDataLink link;
    String shown;
    // Called when the record or field changes. It mirrors the field's display text, or gives an
    // empty string when there is no field.
    link.OnDataChange = [&](TObject*) {
        shown = link.Field() ? link.Field()->DisplayText() : String();
    };
    // Called when the dataset collects the control's value before posting.
    link.OnUpdateData = [&](TObject*) { link.Field()->SetAsString(QStringLiteral("typed")); };
    link.SetDataSource(&src);
    // The source and field are set before Open, so the first record is shown as soon as the table
    // activates.
    link.SetFieldName(QStringLiteral("Name"));
    Open(t, "Events");
    EXPECT_EQ(shown, QStringLiteral("Event 00"));
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(t.State(), dsEdit);
    // Marks the link as changed, so the coming Post asks it for its value through OnUpdateData.
    link.Modified();
    t.Post(); // asks the link for its value
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("typed"));
    t.Next();
    EXPECT_EQ(shown, QStringLiteral("Event 01"));
    // With the dataset open, an unknown field name is refused at once.
    EXPECT_THROW(link.SetFieldName(QStringLiteral("Nope")), EDatabaseError);
    // Read-only sources refuse editing.
    TTable ro(nullptr);
    ro.SetReadOnly(true);
    Open(ro, "Events");
    TDataSource roSrc(nullptr);
    roSrc.SetDataSet(&ro);
    TFieldDataLink roLink;
    roLink.SetDataSource(&roSrc);
    roLink.SetFieldName(QStringLiteral("Name"));
    // A read-only table leaves the link unable to modify and makes Edit raise.
    EXPECT_FALSE(roLink.CanModify());
    EXPECT_THROW(ro.Edit(), EDatabaseError);
}

TEST_F(DataSetTest, KeysRangesAndMasterDetail) {
    TTable venues(nullptr), events(nullptr);
    Open(venues, "Venues");
    // With no index name set, the unnamed VenueNo index is searched.
    EXPECT_TRUE(venues.FindKey({3}));
    EXPECT_EQ(venues.FieldByName(QStringLiteral("Venue"))->AsString(), QStringLiteral("Cellar"));
    EXPECT_FALSE(venues.FindKey({9}));
    EXPECT_EQ(venues.FieldByName(QStringLiteral("Venue"))->AsString(),
              QStringLiteral("Cellar")); // did not move
    venues.SetIndexName(QStringLiteral("ByVenue"));
    // SetKey switches the dataset into key entry, so the field write that follows fills the search
    // key rather than a record.
    venues.SetKey();
    venues.FieldByName(QStringLiteral("Venue"))->SetAsString(QStringLiteral("b"));
    // GotoKey wants an exact match, and no venue is named b.
    EXPECT_FALSE(venues.GotoKey());
    venues.EditKey(); // keeps "b"
    // Nearest lands on Blue Hall, because, compared regardless of case, b sorts after Arena and
    // before Blue Hall.
    venues.GotoNearest();
    EXPECT_EQ(venues.FieldByName(QStringLiteral("Venue"))->AsString(), QStringLiteral("Blue Hall"));
    EXPECT_EQ(venues.IndexFieldCount(), 1);
    EXPECT_EQ(venues.IndexFields(0)->FieldName(), QStringLiteral("Venue"));
    // Choosing index fields clears the index name, and the unnamed VenueNo index is used.
    venues.SetIndexFieldNames(QStringLiteral("VenueNo"));
    EXPECT_TRUE(venues.IndexName().isEmpty());
    QStringList names;
    TStringList indexNames;
    venues.GetIndexNames(&indexNames);
    // Only named indexes are listed.
    EXPECT_EQ(indexNames.ToStringList(), QStringList({"ByVenue"}));

    // Both range ends are included, so venues 2 and 3 show.
    venues.SetRange({2}, {3});
    EXPECT_TRUE(venues.HasRange());
    EXPECT_EQ(Column(venues, "Venue"), QStringList({"Blue Hall", "Cellar"}));
    venues.CancelRange();
    EXPECT_FALSE(venues.HasRange());
    EXPECT_EQ(venues.RecordCount(), 4);

    // Events of the current venue, following the master as it moves.
    TDataSource master(nullptr);
    master.SetDataSet(&venues);
    events.SetIndexName(QStringLiteral("ByVenue"));
    events.SetMasterSource(&master);
    // Events are limited to rows whose VenueNo equals the master's, in ByVenue order, so within
    // one venue they come by name.
    events.SetMasterFields(QStringLiteral("VenueNo"));
    Open(events, "Events");
    venues.First();
    // Venue 1 has events 0, 5 and 10, the ones whose i % 5 is 0; venue 2 has events 1, 6 and 11.
    EXPECT_EQ(Column(events, "Name"), QStringList({"Event 00", "Event 05", "Event 10"}));
    venues.Next();
    EXPECT_EQ(Column(events, "Name"), QStringList({"Event 01", "Event 06", "Event 11"}));
    EXPECT_EQ(events.RecordCount(), 3);
    // A key search within the detail keeps the master's value in the key.
    events.EditKey();
    events.FieldByName(QStringLiteral("VenueNo"))->SetAsInteger(2);
    events.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("event 06"));
    EXPECT_TRUE(events.GotoKey());
    EXPECT_EQ(events.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Event 06"));
    // A master cannot follow its own detail.
    TDataSource detail(nullptr);
    detail.SetDataSet(&events);
    // venues would follow events while events follows venues, so the link is refused.
    EXPECT_THROW(venues.SetMasterSource(&detail), EDatabaseError);
}

TEST_F(DataSetTest, ADetailShowsItsMastersRecordsFromTheMomentItOpens) {
    const struct {
        const char* what;
        bool masterFirst;
    } cases[] = {
        {"the master open before its detail", true},
        {"the detail open before its master", false},
    };
    // Both opening orders must show venue 1's three events straight away, without either dataset
    // moving.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTable venues(nullptr), events(nullptr);
        TDataSource master(nullptr);
        master.SetDataSet(&venues);
        events.SetIndexName(QStringLiteral("ByVenue"));
        events.SetMasterSource(&master);
        events.SetMasterFields(QStringLiteral("VenueNo"));
        if (c.masterFirst) {
            Open(venues, "Venues");
            Open(events, "Events");
        } else {
            Open(events, "Events");
            Open(venues, "Venues");
        }
        // Neither has moved since it opened.
        EXPECT_EQ(venues.FieldByName(QStringLiteral("VenueNo"))->AsInteger(), 1);
        EXPECT_EQ(events.RecordCount(), 3);
        EXPECT_EQ(Column(events, "Name"), QStringList({"Event 00", "Event 05", "Event 10"}));
        venues.Next();
        EXPECT_EQ(Column(events, "Name"), QStringList({"Event 01", "Event 06", "Event 11"}));
        // Unlinks the detail before the iteration's locals are destroyed. master goes first, since
        // it was declared last.
        events.SetMasterSource(nullptr);
    }
}

TEST_F(DataSetTest, LocateBookmarksAndGotoCurrent) {
    TTable t(nullptr);
    Open(t, "Events");
    struct Case {
        const char* fields;
        QVariant values;
        TLocateOptions options;
        const char* found; // empty: not found
    } cases[] = {
        {"Name", QStringLiteral("Event 07"), {}, "Event 07"},
        {"Name", QStringLiteral("event 07"), {}, ""},
        {"Name", QStringLiteral("event 07"), {loCaseInsensitive}, "Event 07"},
        {"Name", QStringLiteral("Event 1"), {loPartialKey}, "Event 10"},
        {"VenueNo;Sold Out", QVariantList{3, true}, {}, "Event 02"},
        {"VenueNo", 9, {}, ""},
    };
    // Each search starts from First. A prefix search for Event 1 returns Event 10, the first name
    // with that prefix.
    for (const Case& c : cases) {
        t.First();
        // Several fields are separated by ';' and take a list of values. Venue 3 matches Event 02
        // and Event 07, and of those only the even-numbered Event 02 is sold out.
        const bool found = t.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        // An empty expected name means no match.
        EXPECT_EQ(found, *c.found != 0) << c.fields;
        if (found) {
            EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(),
                      QString::fromLatin1(c.found));
        }
    }
    t.Locate(QStringLiteral("Name"), QStringLiteral("Event 04"), {});
    TBookmark mark = t.GetBookmark();
    t.First();
    t.Edit(); // a change of another record does not disturb the bookmark
    t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("First"));
    t.Post();
    t.Last();
    ASSERT_TRUE(t.BookmarkValid(mark));
    t.GotoBookmark(mark);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Event 04"));
    // The comma operator steps to Event 05 before taking the bookmark, so later comes after mark.
    TBookmark later = (t.Next(), t.GetBookmark());
    EXPECT_LT(t.CompareBookmarks(mark, later), 0);

    TTable clone(nullptr);
    clone.SetIndexName(QStringLiteral("ByName"));
    Open(clone, "EVENTS");
    // GotoCurrent moves the clone to t's current record, Event 05, even though the clone orders by
    // name.
    clone.GotoCurrent(&t);
    EXPECT_EQ(clone.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Event 05"));
    TTable venues(nullptr);
    Open(venues, "Venues");
    // A dataset on another table cannot give the clone a current record.
    EXPECT_THROW(clone.GotoCurrent(&venues), EDatabaseError);

    t.GotoBookmark(mark);
    t.Delete();
    EXPECT_FALSE(t.BookmarkValid(mark));
    EXPECT_THROW(t.GotoBookmark(mark), EDatabaseError);
    // FreeBookmark releases the handle and sets it to null.
    t.FreeBookmark(mark);
    EXPECT_EQ(mark, nullptr);
}

TEST_F(DataSetTest, FiltersOfTheDatasetAndOfTheCursor) {
    TTable t(nullptr);
    Open(t, "Events");
    // 'Event 1*' matches names beginning with Event 1. Together with venue 2 (Event 01, 06 and
    // 11), the union in primary order is 01, 06, 10 and 11.
    t.SetFilter(QStringLiteral("VenueNo = 2 or Name = 'Event 1*'"));
    t.SetFiltered(true);
    EXPECT_EQ(Column(t, "Name"), QStringList({"Event 01", "Event 06", "Event 10", "Event 11"}));
    // The handler and the filter text must both accept. Venues above 3 give events 3, 4, 8 and 9,
    // and of those the sold-out even ones are 4 and 8.
    t.OnFilterRecord = [](TDataSet* ds, bool& accept) {
        accept = ds->FieldByName(QStringLiteral("Sold Out"))->AsBoolean();
    };
    t.SetFilter(QStringLiteral("VenueNo > 3"));
    EXPECT_EQ(Column(t, "Name"), QStringList({"Event 04", "Event 08"}));
    EXPECT_EQ(t.RecordCount(), 2);
    // A text that does not parse raises and leaves the previous filter in place.
    EXPECT_THROW(t.SetFilter(QStringLiteral("VenueNo >")), EDatabaseError);
    EXPECT_EQ(t.Filter(), QStringLiteral("VenueNo > 3"));
    // Setting Filtered to false turns off both the text filter and the handler.
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 12);

    // A record filter on the cursor reads the candidate through the fields.
    int client = 7;
    QStringList seen;
    // The callback gets the client pointer back. It sees the dataset in dsFilter, so fields read
    // the candidate, and it accepts by returning nonzero. Values[1] is the second column, VenueNo,
    // so venue 1 passes.
    const TFilterHandle h =
        t.AddRecordFilter(&client, 1, [&](void* data, TRecordBuffer* buffer, qint64) {
            EXPECT_EQ(data, &client);
            EXPECT_EQ(t.State(), dsFilter);
            seen << t.FieldByName(QStringLiteral("Name"))->AsString();
            return int(buffer->Rec.Values[1].toLongLong() == 1);
        });
    EXPECT_EQ(t.RecordCount(), 12); // not yet active
    // Activating applies the filter, and First then rereads under it.
    t.ActivateRecordFilter(h, true);
    t.First();
    EXPECT_EQ(Column(t, "Name"), QStringList({"Event 00", "Event 05", "Event 10"}));
    // Rejected candidates pass through the callback too.
    EXPECT_TRUE(seen.contains(QStringLiteral("Event 03")));
    EXPECT_EQ(t.State(), dsBrowse);
    t.DropRecordFilter(h);
    t.First();
    EXPECT_EQ(t.RecordCount(), 12);
}

// Filters of any length, and nesting up to the limit, parse and evaluate;
// deeper nesting is refused with an error naming the limit. Nothing recurses
// once per term, so none of them exhausts the stack. A refused filter, for
// its form or for what it names, leaves the filter in force.
TEST_F(DataSetTest, FiltersOfAnySizeWorkAndRefusedFiltersChangeNothing) {
    // Joins n copies of part with sep, to build very long filter texts.
    auto repeat = [](const String& part, int n, const String& sep) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << part;
        return parts.join(sep);
    };
    // 30,000 false terms followed by one true for venue 2, so only venue 2's events pass.
    const String orTerms = repeat(QStringLiteral("VenueNo = 9"), 30000, QStringLiteral(" or ")) +
                           QStringLiteral(" or VenueNo = 2");
    // Every VenueNo is below 9, so the last term alone decides.
    const String andTerms = repeat(QStringLiteral("VenueNo < 9"), 30000, QStringLiteral(" and ")) +
                            QStringLiteral(" and VenueNo = 2");
    const String nots = repeat(QStringLiteral("not"), 30000, QStringLiteral(" ")) +
                        QStringLiteral(" VenueNo <> 2"); // an even count cancels out
    // depth pairs of parentheses around one comparison.
    auto nested = [&](int depth) {
        return repeat(QStringLiteral("("), depth, String()) + QStringLiteral("VenueNo = 2") +
               repeat(QStringLiteral(")"), depth, String());
    };
    const QStringList venue2({"Event 01", "Event 06", "Event 11"});
    const QStringList notVenue2({"Event 00", "Event 02", "Event 03", "Event 04", "Event 05",
                                 "Event 07", "Event 08", "Event 09", "Event 10"});
    const struct {
        const char* what;
        String filter;
        QStringList shown; // empty: refused
        const char* error;
    } cases[] = {
        {"30,000 OR terms", orTerms, venue2, ""},
        {"30,000 AND terms", andTerms, venue2, ""},
        {"30,000 NOTs", nots, notVenue2, ""},
        {"parentheses at the nesting limit", nested(kMaxFilterNesting), venue2, ""},
        {"parentheses one past the limit", nested(kMaxFilterNesting + 1), {}, "100"},
        {"30,000 nested parentheses", nested(30000), {}, "100"},
        {"30,000 unclosed parentheses", repeat(QStringLiteral("("), 30000, String()), {}, "100"},
        {"a field the table lacks", QStringLiteral("VenueNo = 2 or Nope = 1"), {}, "Nope"},
        {"a date the field cannot hold", QStringLiteral("Date = 'someday'"), {}, "someday"},
    };
    TTable t(nullptr);
    Open(t, "Events");
    t.SetFiltered(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A known filter is set first, so a refused filter can be seen to leave it in force.
        t.SetFilter(QStringLiteral("Name = 'Event 00'"));
        if (c.shown.isEmpty()) {
            try {
                t.SetFilter(c.filter);
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.error))) << e.what();
                // The message stays short even for a text of 30,000 terms.
                EXPECT_LT(e.Message().size(), 400) << "the message quotes the whole text";
            }
            EXPECT_EQ(t.Filter(), QStringLiteral("Name = 'Event 00'"));
            EXPECT_EQ(Column(t, "Name"), QStringList({"Event 00"}));
        } else {
            t.SetFilter(c.filter);
            EXPECT_EQ(Column(t, "Name"), c.shown);
        }
    }
}

TEST_F(DataSetTest, QueriesLiveAndReadOnly) {
    TQuery q(nullptr);
    q.SetDatabaseName(Data.Name());
    // :venue is a parameter. It is bound by name below, where the name is matched regardless of
    // case.
    q.SQL()->SetText(
        QStringLiteral("select Name, Price from Events where VenueNo = :venue order by Name"));
    ASSERT_EQ(q.ParamCount(), 1);
    q.ParamByName(QStringLiteral("VENUE"))->SetAsInteger(2);
    // A live request over a single table gives an editable result.
    q.SetRequestLive(true);
    q.Open();
    EXPECT_TRUE(q.CanModify());
    EXPECT_EQ(Column(q, "Name"), QStringList({"Event 01", "Event 06", "Event 11"}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Price"))->DataType(), ftCurrency);
    q.First();
    q.Edit();
    // The quote and semicolon are data. The later Locate on the table finds this exact text, so
    // the write stored the value as written.
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("It's; DROP TABLE Events"));
    q.Post();
    q.Close();

    TQuery ro(nullptr);
    ro.SetDatabaseName(Data.Name());
    ro.SQL()->Add(QStringLiteral("select VenueNo, count(*) as N from Events"));
    ro.SQL()->Add(QStringLiteral("group by VenueNo"));
    // A grouped result cannot be edited, even though a live request is made. It has one row per
    // venue, 1 to 5.
    ro.SetRequestLive(true);
    ro.Open();
    EXPECT_FALSE(ro.CanModify());
    EXPECT_THROW(ro.Edit(), EDatabaseError);
    EXPECT_EQ(ro.RecordCount(), 5);

    TTable t(nullptr);
    Open(t, "Events");
    EXPECT_TRUE(t.Locate(QStringLiteral("Name"), QStringLiteral("It's; DROP TABLE Events"), {}));

    // An open dataset takes its own database name again without complaint
    // (a window pointing its datasets at the data folder on every
    // activation); another name needs it closed.
    EXPECT_NO_THROW(ro.SetDatabaseName(Data.Name()));
    EXPECT_NO_THROW(t.SetDatabaseName(Data.Name()));
    // A different name on an open dataset raises and leaves the dataset open.
    EXPECT_THROW(ro.SetDatabaseName(Data.Name() + QStringLiteral("/other")), EDatabaseError);
    EXPECT_TRUE(ro.Active());
}

// A table or query opened on a folder without a database fails once, with
// one error naming the table and the folder, and leaves the folder empty.
TEST_F(DataSetTest, OpeningOnAFolderWithoutADatabaseCreatesNothing) {
    if (TTestDatabase::OnServer()) GTEST_SKIP() << "a database folder of its own";
    QTemporaryDir empty;
    const QDir dir(empty.path());
    TTable t(nullptr);
    t.SetDatabaseName(empty.path());
    t.SetTableName(QStringLiteral("customer"));
    TQuery q(nullptr);
    q.SetDatabaseName(empty.path());
    q.SQL()->SetText(QStringLiteral("select * from customer"));
    const struct {
        const char* what;
        TDataSet* dataSet;
        const char* mentions;
    } cases[] = {{"table", &t, "customer"}, {"query", &q, "customer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.dataSet->Open();
            ADD_FAILURE() << "opened";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(0), ecTableNotFound);
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.mentions))) << e.what();
            // The folder is named by its canonical path, with links resolved.
            EXPECT_TRUE(e.Message().contains(dir.canonicalPath())) << e.what();
        }
        EXPECT_FALSE(c.dataSet->Active());
        // Hidden entries count as well, so no file of any kind may be left behind.
        EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

} // namespace

#include "DataSetTest.moc"
