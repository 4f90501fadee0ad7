#pragma once
// Shared pieces of the lookup combo tests: a venues lookup table and an
// events table in a temporary SQLite folder, a shown form with a lookup
// combo bound to the events' VenueNo, and reading back what was stored.

#include "ComboTestSupport.h"
#include "DBTables.h"
#include "IncDBLup.h"

#include "TestDatabase.h"

// The lookup combo with its protected search reachable from a test.
class TLookupProbe : public TDBIncLookupCombo {
    Q_OBJECT
public:
    explicit TLookupProbe(TComponent* AOwner) : TDBIncLookupCombo(AOwner) {}
    void Search(const String& text, bool force) {
        FSearchText = text;
        FindItem(force);
    }
};

// The venues, by number: the order of the primary index.
struct VenueRow {
    int no;
    const char* name;
    int capacity;
};
extern const VenueRow kVenueRows[];
extern const int kVenueCount;

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Show();
    void Focus(TWinControl* control);
    void Type(const String& keys) { TypeKeys(QApplication::focusWidget(), keys); }
    // Moves the events table to an event.
    void GoToEvent(int id);
    // The lookup source becomes the venues table or a query over it.
    void UseQuery();
    void UseTable();
    // VenueNo of the event as read from a freshly opened table; "<null>" for null.
    String StoredVenue(int id) const;
    // VenueNo of the lookup dataset's current record.
    int LookupNo() const;
    // Lets queued events (paints, deferred deletes) run.
    static void Settle();

    TTestDatabase dir;
    TForm* form = nullptr;
    TTable* venues = nullptr;
    TQuery* venueQuery = nullptr;
    TTable* events = nullptr;
    TDataSource* venueSource = nullptr;
    TDataSource* querySource = nullptr;
    TDataSource* eventSource = nullptr;
    TLookupProbe* combo = nullptr;
    TEdit* other = nullptr;
};
