// The lookup combo's search strategies on real SQLite tables: what the user
// sees while typing, which lookup record is current, and what is written
// into the bound field and read back after reopening.
#include "LookupTestSupport.h"

#include "ScopedChange.h"

#include <QClipboard>

#include <functional>

namespace {

enum Strategy { Index, Scan, Locate, ScanQuery, CustomSearch, CustomSearchRec };

struct TypeCase {
    const char* what;
    Strategy strategy;
    IncBase::TComboStyle style;
    int event;
    const char* keys;
    const char* shown; // the edit after typing, selection in brackets, caret '|'
    bool found;
    int lookup;         // VenueNo of the lookup dataset's current record
    const char* stored; // VenueNo written, read back after reopening
};

class LookupStrategyTest : public LookupTest {
protected:
    void Configure(Strategy s) {
        combo->SetSequentialSearch(s == Scan || s == ScanQuery);
        combo->OnCustomSearch.Clear();
        combo->OnCustomSearchRec.Clear();
        if (s == Locate || s == ScanQuery)
            UseQuery();
        else
            UseTable();
        if (s == CustomSearch) {
            // Digits find a number of seats; other text a name, case-sensitively.
            combo->OnCustomSearch = [](TObject*, TDataSet* ds, String text) {
                bool digits = false;
                const int seats = text.toInt(&digits);
                if (digits)
                    ds->Locate("Capacity", seats, {});
                else
                    ds->Locate("Venue", text, {loPartialKey});
            };
        }
        if (s == CustomSearchRec) {
            // The record-finding step only: the last venue whose name starts so.
            combo->OnCustomSearchRec = [](TObject*, TDataSet* ds, String text) {
                ds->Last();
                while (!ds->Bof() &&
                       !ds->FieldByName("Venue")->AsString().startsWith(text, Qt::CaseInsensitive))
                    ds->Prior();
            };
        }
    }
};

TEST_F(LookupStrategyTest, TypedKeysFindTheRecordTheStrategyDefinesAndPostItsLinkValue) {
    const TypeCase cases[] = {
        {"index search follows the name index (a space sorts before letters)", Index,
         IncBase::csIncSearch, 1, "ba", "Ba|[y Theatre]", true, 3, "3"},
        {"index search completes in the record's own case", Index, IncBase::csIncSearch, 1, "BAYO",
         "bayo|[u Barn]", true, 8, "8"},
        {"a sequential scan takes the first match in the table's order", Scan, IncBase::csIncSearch,
         1, "ba", "Ba|[yside Arena]", true, 2, "2"},
        {"Locate on a query starts from its first record", Locate, IncBase::csIncSearch, 2, "ba",
         "Ba|[yside Arena]", true, 2, "2"},
        {"a scan over a query", ScanQuery, IncBase::csIncSearch, 1, "bayo", "bayo|[u Barn]", true,
         8, "8"},
        {"a quote is only a character to match", Index, IncBase::csIncSearch, 1, "o'm",
         "O'M|[alley's Pub]", true, 5, "5"},
        {"a percent sign is only a character to match", Scan, IncBase::csIncSearch, 1, "100%",
         "100%|[ Club]", true, 6, "6"},
        {"a percent sign on the index", Index, IncBase::csIncSearch, 1, "100% c", "100% C|[lub]",
         true, 6, "6"},
        {"a keystroke that leads nowhere is dropped", Index, IncBase::csIncSearch, 1, "bq",
         "B|[ay Theatre]", true, 3, "3"},
        {"a value without lookup record is replaced by a typed one", Index, IncBase::csIncSearch, 3,
         "zq", "Z|[enith]", true, 7, "7"},
        {"SQL typed as free text matches nothing and changes nothing", Index,
         IncBase::csIncSearchEdit, 2, "'; DROP TABLE Venues; --", "'; DROP TABLE Venues; --|",
         false, 2, "2"},
        {"SQL typed into a query lookup is data too", Locate, IncBase::csIncSearchEdit, 2,
         "x%' OR '1'='1", "x%' OR '1'='1|", false, 2, "2"},
        {"SQL typed into a scan", Scan, IncBase::csIncSearchEdit, 2, "%'; DELETE FROM Venues",
         "%'; DELETE FROM Venues|", false, 2, "2"},
        {"custom search moves by its own rule", CustomSearch, IncBase::csIncSearch, 1, "Bay ",
         "Bay |[Theatre]", true, 3, "3"},
        {"a custom search whose record does not start with the text gives the position back",
         CustomSearch, IncBase::csIncSearchEdit, 1, "80", "80|", false, 3, "3"},
        {"custom record search takes the last venue that starts so", CustomSearchRec,
         IncBase::csIncSearch, 1, "ba", "ba|[you Barn]", true, 8, "8"},
    };
    Show();
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.strategy);
        combo->SetStyle(c.style);
        GoToEvent(c.event);
        Focus(combo);
        Type(QString::fromUtf8(c.keys));
        EXPECT_EQ(Shown(combo), QString::fromUtf8(c.shown));
        EXPECT_EQ(combo->Found(), c.found);
        EXPECT_EQ(LookupNo(), c.lookup);
        Focus(other);
        if (events->State() == dsEdit) events->Post();
        EXPECT_EQ(StoredVenue(c.event), QString::fromLatin1(c.stored));
        EXPECT_EQ(venues->RecordCount(), kVenueCount);
    }
}

// A keystroke dropped because it leads to no record leaves a text that is
// no record unfound: leaving writes nothing, not the link value of whatever
// lookup record happens to be current.
TEST_F(LookupStrategyTest, ADroppedKeystrokeNeverCountsAsFound) {
    Show();
    GoToEvent(3); // VenueNo 99 has no venue
    Focus(combo);
    Type("a");
    EXPECT_EQ(Shown(combo), "A|[bbey Road Hall]");
    QApplication::clipboard()->setText("zz");
    Type("{^V}");
    EXPECT_EQ(combo->Text(), "Azz");
    EXPECT_FALSE(combo->Found());
    Type("q");
    EXPECT_EQ(combo->Text(), "Azz");
    EXPECT_FALSE(combo->Found());
    Focus(other);
    if (events->State() == dsEdit) events->Post();
    EXPECT_EQ(StoredVenue(3), "99");
}

// A user's range on the lookup table, set on an index that does not lead
// with the field searched for: switching the index would drop the range, so
// the search and the locate keep within it. Neither finds a venue outside
// the range, no error is shown, and the table keeps its index, its range and
// its order.
TEST_F(LookupStrategyTest, ATablesRangeHidesItsOutsideFromSearchAndLocate) {
    struct Case {
        const char* what;
        int from, to; // seats; 0: that end is open
        const char* lookupIndex;
        int venue;              // the event's VenueNo before typing; 0: null
        const char* textBefore; // the combo's text for that venue
        const char* keys;
        const char* shown;
        int lookup;
        const char* stored;
        const char* records; // the venues' seats in the table's order afterwards
    };
    const Case cases[] = {
        {"a venue inside the range is found", 500, 6000, "", 0, "", "bay", "Bay|[ Theatre]", 3, "3",
         "800,2000,5000"},
        {"Bayside Arena lies outside: the keystroke leads nowhere", 500, 6000, "", 0, "", "bays",
         "Bay|[ Theatre]", 3, "3", "800,2000,5000"},
        {"Abbey Road Hall lies outside", 500, 6000, "", 0, "", "az", "Z|[enith]", 7, "7",
         "800,2000,5000"},
        {"LookupIndex switches no index either", 500, 6000, "ByVenue", 0, "", "bays",
         "Bay|[ Theatre]", 3, "3", "800,2000,5000"},
        {"the range's order decides between matches", 0, 1000, "", 0, "", "ba", "ba|[you Barn]", 8,
         "8", "80,150,300,350,800"},
        {"a stored venue inside the range is shown", 500, 6000, "", 7, "Zenith", "c",
         "C|[athedral Square]", 4, "4", "800,2000,5000"},
        {"a stored venue outside the range is as one without record", 500, 6000, "", 2, "", "c",
         "C|[athedral Square]", 4, "4", "800,2000,5000"},
        {"a stored venue outside the range is kept when nothing is typed", 500, 6000, "", 5, "", "",
         "|", -1, "5", "800,2000,5000"},
    };
    QStringList errors;
    Application()->MessageSink = [&](const String& m) { errors << m; };
    TFinally unsink([] { Application()->MessageSink = nullptr; });
    const auto guarded = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        combo->SetLookupIndex(QString::fromLatin1(c.lookupIndex));
        Focus(other);
        guarded([&] {
            venues->CancelRange();
            venues->SetIndexName("ByCapacity");
            const QVariantList from = c.from ? QVariantList{c.from} : QVariantList{};
            const QVariantList to = c.to ? QVariantList{c.to} : QVariantList{};
            venues->SetRange(from, to);
            GoToEvent(4);
            events->Edit();
            if (c.venue)
                events->FieldByName("VenueNo")->SetAsInteger(c.venue);
            else
                events->FieldByName("VenueNo")->Clear();
            events->Post();
        });
        EXPECT_EQ(combo->Text(), QString::fromLatin1(c.textBefore));
        Focus(combo);
        Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(Shown(combo), QString::fromLatin1(c.shown));
        if (c.lookup >= 0) {
            EXPECT_EQ(LookupNo(), c.lookup);
        }
        guarded([&] {
            Focus(other);
            if (events->State() == dsEdit) events->Post();
        });
        EXPECT_EQ(StoredVenue(4), QString::fromLatin1(c.stored));
        EXPECT_EQ(venues->IndexName(), "ByCapacity");
        QStringList seats;
        guarded([&] {
            for (venues->First(); !venues->Eof(); venues->Next())
                seats << venues->FieldByName("Capacity")->AsString();
        });
        EXPECT_EQ(seats.join(","), QString::fromLatin1(c.records));
        EXPECT_EQ(errors.join(" / "), String());
    }
}

} // namespace
