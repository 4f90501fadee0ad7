// The lookup combo's search strategies on real SQLite tables: what the user
// sees while typing, which lookup record is current, and what is written
// into the bound field and read back after reopening.
#include "LookupTestSupport.h"

#include <QClipboard>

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

} // namespace
