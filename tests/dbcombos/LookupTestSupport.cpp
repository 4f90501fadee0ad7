/*
 * Creates the Venues and Events tables in the test folder and fills them. The events include one
 * venue number that has no venue and one null venue. It then builds a form on which a TLookupProbe
 * edits Events.VenueNo, looking it up in Venues and showing Venue and Capacity. Two data sources
 * offer the venues, either as the table or as a query ordered by VenueNo, and UseQuery and
 * UseTable switch the combo between them. Every component is owned by the form, so TearDown frees
 * them all by deleting it. StoredVenue reads through a separate table, so it sees only what was
 * posted.
 */
#include "LookupTestSupport.h"

#include <QApplication>

using namespace DBEngine;

// Listed in VenueNo order. The names include an apostrophe, a percent sign, a lowercase initial
// and several that start with "Bay".
const VenueRow kVenueRows[] = {
    {1, "Abbey Road Hall", 300},   {2, "Bayside Arena", 12000}, {3, "Bay Theatre", 800},
    {4, "Cathedral Square", 5000}, {5, "O'Malley's Pub", 80},   {6, "100% Club", 350},
    {7, "Zenith", 2000},           {8, "bayou Barn", 150},
};
// Derived from the array, so adding a row keeps the count right (8 now).
const int kVenueCount = int(std::size(kVenueRows));

void LookupTest::SetUp() {
    RegisterDBLookupComboClasses();
    TTableSchema v;
    v.Name = QStringLiteral("Venues");
    v.Fields = {{QStringLiteral("VenueNo"), ftInteger, 0, true},
                {QStringLiteral("Venue"), ftString, 30, false},
                {QStringLiteral("Capacity"), ftInteger, 0, false}};
    // The unnamed index on VenueNo is the primary one, and kVenueRows follows its order.
    v.Indexes = {{QString(), {QStringLiteral("VenueNo")}, true, true, false},
                 {QStringLiteral("ByVenue"), {QStringLiteral("Venue")}, false, false, true},
                 {QStringLiteral("ByCapacity"), {QStringLiteral("Capacity")}, false, false, false}};
    TTable::CreateTable(dir.Name(), v);
    TTableSchema e;
    e.Name = QStringLiteral("Events");
    e.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                {QStringLiteral("Name"), ftString, 20, false},
                {QStringLiteral("VenueNo"), ftInteger, 0, false}};
    e.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
    TTable::CreateTable(dir.Name(), e);
    {
        // The filling tables live only inside this block and are destroyed at its end, before the
        // fixture's own components are built.
        TTable t(nullptr);
        t.SetDatabaseName(dir.Name());
        t.SetTableName("Venues");
        t.Open();
        for (const VenueRow& r : kVenueRows) {
            t.Append();
            t.FieldByName("VenueNo")->SetAsInteger(r.no);
            t.FieldByName("Venue")->SetAsString(QString::fromUtf8(r.name));
            t.FieldByName("Capacity")->SetAsInteger(r.capacity);
            t.Post();
        }
        TTable ev(nullptr);
        ev.SetDatabaseName(dir.Name());
        ev.SetTableName("Events");
        ev.Open();
        const struct {
            const char* name;
            int venue; // 0: null
        } rows[] = {{"Opening", 2}, {"Jazz", 5}, {"Tour", 99}, {"Gala", 0}};
        for (const auto& r : rows) {
            ev.Append();
            ev.FieldByName("Name")->SetAsString(QString::fromLatin1(r.name));
            // A venue of 0 skips the assignment, so "Gala" keeps a null VenueNo.
            if (r.venue) ev.FieldByName("VenueNo")->SetAsInteger(r.venue);
            ev.Post();
        }
    }
    // Every component below gets the form as owner, so deleting the form in TearDown frees them
    // all.
    form = new TForm(nullptr);
    form->SetBounds(80, 60, 560, 360);
    venues = new TTable(form);
    venues->SetDatabaseName(dir.Name());
    venues->SetTableName("Venues");
    venueSource = new TDataSource(form);
    venueSource->SetDataSet(venues);
    venueQuery = new TQuery(form);
    venueQuery->SetDatabaseName(dir.Name());
    venueQuery->SQL()->SetText("select * from Venues order by VenueNo");
    querySource = new TDataSource(form);
    querySource->SetDataSet(venueQuery);
    events = new TTable(form);
    events->SetDatabaseName(dir.Name());
    events->SetTableName("Events");
    eventSource = new TDataSource(form);
    eventSource->SetDataSet(events);
    // The lookup source and link field come first, then the Venue;Capacity display, and only then
    // the data source and field whose VenueNo the combo shows and writes.
    combo = new TLookupProbe(form);
    combo->SetName("Lookup");
    combo->SetParent(form);
    combo->SetBounds(10, 10, 180, 25);
    combo->SetLookupSource(venueSource);
    combo->SetLinkField("VenueNo");
    combo->SetLookupDisplay("Venue;Capacity");
    combo->SetDataSource(eventSource);
    combo->SetDataField("VenueNo");
    // A plain edit that gives focus somewhere to go when it leaves the combo.
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(260, 10, 100, 25);
    // The datasets open only after all wiring is done.
    venues->Open();
    venueQuery->Open();
    events->Open();
}

void LookupTest::TearDown() {
    delete form;
    Settle();
}

// QApplication::processEvents does not deliver DeferredDelete events, so they are sent explicitly
// after three rounds of queued events.
void LookupTest::Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LookupTest::Show() {
    form->Show();
    // Keys and focus changes only reach an active window, so the test stops here if the form never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
}

void LookupTest::Focus(TWinControl* control) {
    control->SetFocus();
    // Focus arrives through the event loop, so QTRY_VERIFY polls until the control reports it or
    // the timeout fails the test.
    QTRY_VERIFY(control->Focused());
}

void LookupTest::GoToEvent(int id) {
    // Fails the test when no event has that Id, rather than leaving the cursor where it was.
    ASSERT_TRUE(events->Locate("Id", id, {}));
}

void LookupTest::UseQuery() {
    combo->SetLookupSource(querySource);
}

void LookupTest::UseTable() {
    combo->SetLookupSource(venueSource);
}

String LookupTest::StoredVenue(int id) const {
    TTable t(nullptr);
    t.SetDatabaseName(dir.Name());
    t.SetTableName("Events");
    t.Open();
    // "<no record>" when the Id is missing. A null VenueNo gives "<null>", so neither case is
    // confused with an empty string.
    if (!t.Locate("Id", id, {})) return QStringLiteral("<no record>");
    TField* f = t.FieldByName("VenueNo");
    return f->IsNull() ? QStringLiteral("<null>") : f->AsString();
}

int LookupTest::LookupNo() const {
    // Returns -1 when the combo has no lookup dataset or that dataset is empty.
    TDataSet* ds = combo->LookupDataSet();
    return ds && !ds->IsEmpty() ? ds->FieldByName("VenueNo")->AsInteger() : -1;
}
