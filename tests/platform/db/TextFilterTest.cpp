// TTable's text filter over a real database: the records it shows, in the
// order of the current index, and how it holds together with navigation,
// ranges, master and detail, the other filters, edits and other users.
#include "DBTables.h"
#include "QtPrinters.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace DBEngine;

namespace {

// One-letter aliases keep the case table rows short: P for a prefix of the whole value, C for text
// anywhere in it, W for the start of any word.
constexpr auto P = TTextMatch::Prefix;
constexpr auto C = TTextMatch::Contains;
constexpr auto W = TTextMatch::WordStart;

// One seed record. A null name or note leaves that field unset, so it stays null instead of being
// stored as an empty string.
struct Place {
    int area;
    const char* name;
    const char* note;
};

// Seed rows: accented and unaccented spellings, case variants, sharp s against double s, dotted
// and dotless Turkish i, an empty name and a null name. Every count below is checked against the
// 14 rows here.
const Place kPlaces[] = {
    {1, "Café de Flore", "terrace"},
    {1, "Cafe Central", nullptr},
    {2, "café", "Terrace bar"},
    {2, "crème brûlée", nullptr},
    {3, "Straße", nullptr},
    {3, "STRASSE", "roof terrace"},
    {4, "İstanbul", nullptr},
    {4, "Istria", nullptr},
    {4, "ISPARTA", nullptr},
    {5, "Diyarbakır", nullptr},
    {5, "", nullptr},
    {5, nullptr, "no name"},
    {6, "Grand Opera House", nullptr},
    {6, "Opera", nullptr},
};

// Each test gets a fresh test database holding a Places table filled from kPlaces, so filters and
// edits never leak between tests.
class TextFilterTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any table is opened.
    static void SetUpTestSuite() { RegisterDBClasses(); }

    // ASSERT_TRUE in a void function only returns from SetUp, and gtest then skips the test body.
    // The schema gives Name both ordinary indexes and a text index, and gives Note none.
    void SetUp() override {
        ASSERT_TRUE(Data.IsValid());
        TTableSchema s;
        s.Name = QStringLiteral("Places");
        s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                    {QStringLiteral("Area"), ftInteger, 0, false},
                    {QStringLiteral("Name"), ftString, 40, false},
                    {QStringLiteral("Note"), ftMemo, 0, false}};
        // Marking the index as text is what keeps TextName out of the index names and IndexDefs in
        // the last test.
        TIndexDesc text{QStringLiteral("TextName"), {QStringLiteral("Name")}};
        text.Text = true;
        s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false},
                     {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, true},
                     {QStringLiteral("ByArea"),
                      {QStringLiteral("Area"), QStringLiteral("Name")},
                      false,
                      false,
                      true},
                     text};
        // The table must exist before any TTable opens it. The rows are then added through an
        // ordinary dataset opened on ByName.
        TTable::CreateTable(Data.Name(), s);
        TTable t(nullptr);
        Open(t, "ByName");
        for (const Place& p : kPlaces) {
            // Id is auto-increment, so it is never set. For {5, nullptr, "no name"} only Area and
            // Note are written, leaving Name null.
            t.Append();
            t.FieldByName(QStringLiteral("Area"))->SetAsInteger(p.area);
            if (p.name)
                t.FieldByName(QStringLiteral("Name"))->SetAsString(String::fromUtf8(p.name));
            if (p.note)
                t.FieldByName(QStringLiteral("Note"))->SetAsString(String::fromUtf8(p.note));
            t.Post();
        }
    }

    // The index is set before Open, so the first position and the order are already those of that
    // index.
    void Open(TTable& t, const char* index) {
        t.SetDatabaseName(Data.Name());
        t.SetTableName(QStringLiteral("Places"));
        t.SetIndexName(QString::fromLatin1(index));
        t.Open();
    }

    // The names of the records from the current one to the end.
    static QStringList Names(TDataSet& ds) {
        QStringList out;
        while (!ds.Eof()) {
            const TField* f = ds.FieldByName(QStringLiteral("Name"));
            out << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
            ds.Next();
        }
        return out;
    }

    // All starts from First, so the result never depends on where an earlier step left the cursor.
    static QStringList All(TDataSet& ds) {
        ds.First();
        return Names(ds);
    }

    String Name(TDataSet& ds) { return ds.FieldByName(QStringLiteral("Name"))->AsString(); }

    TTestDatabase Data;
};

TEST_F(TextFilterTest, ShowsTheRecordsThatHoldTheTextInTheOrderOfTheIndex) {
    // Each case names an index, a field, the text, the match mode, whether accents are ignored,
    // and the names expected in that index's order.
    const struct {
        const char* what;
        const char* index;
        const char* field;
        const char* text;
        TTextMatch how;
        bool ignoreAccents;
        QStringList names;
    } cases[] = {
        {"a word with its accents or without",
         "ByName",
         "Name",
         "cafe",
         C,
         true,
         {"Cafe Central", "café", "Café de Flore"}},
        {"a word as typed, ASCII case aside", "ByName", "Name", "CAFE", C, false, {"Cafe Central"}},
        {"the start of a later word", "ByName", "Name", "bru", W, true, {"crème brûlée"}},
        {"not the inside of a word", "ByName", "Name", "rule", W, true, {}},
        {"sharp s and double s alike", "ByName", "Name", "strasse", P, true, {"STRASSE", "Straße"}},
        {"sharp s only as typed", "ByName", "Name", "straße", P, false, {"Straße"}},
        {"the Turkish I with and without a dot",
         "ByName",
         "Name",
         "ist",
         P,
         true,
         {"Istria", "İstanbul"}},
        {"a dotless i", "ByName", "Name", "bakir", C, true, {"Diyarbakır"}},
        {"one letter in the order of another index",
         "ByArea",
         "Name",
         "o",
         W,
         false,
         {"Grand Opera House", "Opera"}},
        {"a memo field",
         "ByArea",
         "Note",
         "TERRACE",
         W,
         true,
         {"Café de Flore", "café", "STRASSE"}},
        {"a text no record holds", "ByName", "Name", "xyz", C, true, {}},
    };
    // A new table per case, so no filter or position carries over to the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTable t(nullptr);
        Open(t, c.index);
        t.SetTextFilter(QString::fromLatin1(c.field), String::fromUtf8(c.text), c.how,
                        c.ignoreAccents);
        EXPECT_TRUE(t.TextFiltered());
        EXPECT_EQ(Names(t), c.names); // it moved to the first record
        // RecordCount counts only the filtered records. For "cafe" with accents ignored it is 3,
        // not 14.
        EXPECT_EQ(t.RecordCount(), c.names.size());
        // Walking back from Last with Prior, and prepending each name, must rebuild the same list.
        // This proves the filter also holds when moving backwards.
        t.Last();
        QStringList back;
        while (!t.Bof()) {
            back.prepend(Name(t));
            t.Prior();
        }
        EXPECT_EQ(back, c.names);
        // Cancelling brings back all 14 records.
        t.CancelTextFilter();
        EXPECT_FALSE(t.TextFiltered());
        EXPECT_EQ(t.RecordCount(), std::size(kPlaces));
    }
}

// Moving, counting, bookmarks, Locate and key searches see the filtered
// records only; the filter stays when the table closes and opens again.
TEST_F(TextFilterTest, NavigationSearchesAndBookmarksStayInsideTheFilter) {
    TTable t(nullptr);
    Open(t, "ByName");
    // The bookmark is taken before the filter, on a record that "caf" will exclude.
    ASSERT_TRUE(t.Locate(QStringLiteral("Name"), QStringLiteral("Opera"), {}));
    const TBookmark opera = t.GetBookmark();
    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("caf"), C, true);
    EXPECT_EQ(Name(t), QStringLiteral("Cafe Central"));
    // Only two filtered records follow Cafe Central, so a move of 5 reports 2. It sets Eof but
    // stays on the last one, Café de Flore.
    EXPECT_EQ(t.MoveBy(5), 2);
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(Name(t), QStringLiteral("Café de Flore"));
    EXPECT_EQ(t.MoveBy(-1), -1);
    EXPECT_EQ(Name(t), QStringLiteral("café"));
    const TBookmark cafe = t.GetBookmark();
    // A bookmark to a record outside the filter is invalid, and going to it throws rather than
    // leaving the filter.
    EXPECT_FALSE(t.BookmarkValid(opera));
    EXPECT_THROW(t.GotoBookmark(opera), EDatabaseError);
    t.First();
    t.GotoBookmark(cafe);
    EXPECT_EQ(Name(t), QStringLiteral("café"));
    // Locate cannot reach the filtered-out Opera. The case-insensitive search still finds "Cafe
    // Central" inside the filter.
    EXPECT_FALSE(t.Locate(QStringLiteral("Name"), QStringLiteral("Opera"), {}));
    EXPECT_TRUE(
        t.Locate(QStringLiteral("Name"), QStringLiteral("cafe central"), {loCaseInsensitive}));
    // FindKey searches the ByName key, but only among filtered records.
    EXPECT_FALSE(t.FindKey({QStringLiteral("Opera")}));
    EXPECT_TRUE(t.FindKey({QStringLiteral("Café de Flore")}));
    // Closing and reopening keeps the text filter.
    t.Close();
    t.Open();
    EXPECT_EQ(All(t), QStringList({"Cafe Central", "café", "Café de Flore"}));
    // Another order keeps the filter.
    t.SetIndexName(QStringLiteral("ByArea"));
    // ByArea orders by Area, then Name: area 1 gives Cafe Central and Café de Flore, then area 2
    // gives café.
    EXPECT_EQ(All(t), QStringList({"Cafe Central", "Café de Flore", "café"}));
}

// The filter holds together with a range, the master's records, Filter and
// OnFilterRecord, and the record filters of the cursor.
TEST_F(TextFilterTest, CombinesWithRangesMastersAndOtherFilters) {
    TTable t(nullptr);
    Open(t, "ByArea");
    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("a"), C, true);
    // The range 1..2 keeps areas 1 and 2. Among them, "crème brûlée" lacks an "a", so three names
    // remain.
    t.SetRange({1}, {2});
    EXPECT_EQ(All(t), QStringList({"Cafe Central", "Café de Flore", "café"}));
    // Replacing the text filter keeps the range in force.
    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("flore"), C, true);
    EXPECT_TRUE(t.HasRange());
    EXPECT_EQ(All(t), QStringList({"Café de Flore"}));
    t.CancelRange();
    // "House" is the only word starting with h, so the range's removal is what lets area 6 in.
    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("h"), W, true);
    EXPECT_EQ(All(t), QStringList({"Grand Opera House"}));

    t.SetFilter(QStringLiteral("Area > 3"));
    t.SetFiltered(true);
    // Area > 3 and "s" together: area 4's three I-names in ByArea order, then Grand Opera House.
    // Diyarbakır, the empty name, the null name and Opera have no s.
    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("s"), C, true);
    EXPECT_EQ(All(t), QStringList({"ISPARTA", "Istria", "İstanbul", "Grand Opera House"}));
    // Latin 'I' does not match the dotted İ, so İstanbul passes this handler.
    t.OnFilterRecord = [](TDataSet* ds, bool& accept) {
        accept = !ds->FieldByName(QStringLiteral("Name"))->AsString().startsWith(QLatin1Char('I'));
    };
    // Clearing the expression while Filtered stays true leaves only OnFilterRecord. ISPARTA and
    // Istria drop out, and area 3's STRASSE and Straße come in.
    t.SetFilter(QString());
    EXPECT_EQ(All(t), QStringList({"STRASSE", "Straße", "İstanbul", "Grand Opera House"}));
    // Turning Filtered off drops both the expression and OnFilterRecord. The record filter added
    // next works on its own.
    t.SetFiltered(false);
    // The callback reads Area through the dataset rather than the buffer, and returns nonzero for
    // odd areas. Of areas 1, 3 and 5, only area 3 has names with an s.
    const TFilterHandle odd = t.AddRecordFilter(nullptr, 0, [&](void*, TRecordBuffer*, qint64) {
        return int(t.FieldByName(QStringLiteral("Area"))->AsInteger() % 2);
    });
    t.ActivateRecordFilter(odd, true);
    t.First();
    EXPECT_EQ(All(t), QStringList({"STRASSE", "Straße"}));
    t.DropRecordFilter(odd);

    // A detail shows its master's records that hold the text.
    TTable areas(nullptr);
    Open(areas, "ByArea");
    TDataSource master(nullptr);
    master.SetDataSet(&areas);
    TTable detail(nullptr);
    detail.SetDatabaseName(Data.Name());
    detail.SetTableName(QStringLiteral("Places"));
    detail.SetIndexName(QStringLiteral("ByArea"));
    // Master, master fields and text filter are all set before Open, so the first fetch is already
    // linked and filtered.
    detail.SetMasterSource(&master);
    detail.SetMasterFields(QStringLiteral("Area"));
    detail.SetTextFilter(QStringLiteral("Name"), QStringLiteral("e"), C, true);
    detail.Open();
    // The master starts on area 1, and both of its names contain an e.
    EXPECT_EQ(All(detail), QStringList({"Cafe Central", "Café de Flore"}));
    // Area 4's names hold no e, so the detail is empty.
    areas.Locate(QStringLiteral("Area"), 4, {});
    EXPECT_EQ(All(detail), QStringList());
    areas.Locate(QStringLiteral("Area"), 6, {});
    EXPECT_EQ(All(detail), QStringList({"Grand Opera House", "Opera"}));
    detail.SetMasterSource(nullptr);
}

// Edits, inserts and deletes by the dataset, and another user's, show in
// the filtered records as they would in a range.
TEST_F(TextFilterTest, EditsAndOtherUsersChangesShowAsTheyHappen) {
    TTable t(nullptr);
    Open(t, "ByName");
    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("opera"), C, true);
    EXPECT_EQ(All(t), QStringList({"Grand Opera House", "Opera"}));
    // A second, unfiltered dataset on the same table, used later to edit a record the filtered
    // table cannot reach.
    TTable other(nullptr);
    other.SetDatabaseName(Data.Name());
    other.SetTableName(QStringLiteral("Places"));
    // The steps run in order on one table, and each starts where the previous All left the cursor,
    // which is the last filtered record.
    const struct {
        const char* what;
        std::function<void()> change;
        QStringList names;
        const char* current; // the record the filtered table is on afterwards
    } steps[] = {
        {"a record edited out of the filter leaves it",
         [&] {
             // The first record, Grand Opera House, loses "Opera" and leaves the filter. The table
             // moves to Opera.
             t.First();
             t.Edit();
             t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Grand House"));
             t.Post();
         },
         {"Opera"},
         "Opera"},
        {"a record inserted into the filter joins it",
         [&] {
             // Accents are ignored, so "Opéra" matches "opera". Area is left null.
             t.Append();
             t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Opéra Bastille"));
             t.Post();
         },
         {"Opera", "Opéra Bastille"},
         "Opéra Bastille"},
        {"a record inserted outside the filter is not shown",
         [&] {
             // Odeon is posted but does not match, so the cursor returns to Opera.
             t.Append();
             t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Odeon"));
             t.Post();
         },
         {"Opera", "Opéra Bastille"},
         "Opera"},
        {"another user's record shows on Refresh",
         [&] {
             // A separate connection inserts the row, so the table only sees it after Refresh. The
             // null TValue lets Id auto-increment.
             TDatabasePtr own = TDatabase::OpenSeparately(Data.Name());
             TTableCursor c(own, QStringLiteral("Places"));
             c.Insert({TValue(), qint64(7), QStringLiteral("Royal Opera"), TValue()});
             t.Refresh();
         },
         {"Opera", "Opéra Bastille", "Royal Opera"},
         "Opéra Bastille"},
        {"another user's edit into the filter shows on Refresh",
         [&] {
             // The unfiltered dataset can find Odeon. Renaming it to include "Opera" brings it
             // into the filter on Refresh.
             other.Open();
             ASSERT_TRUE(other.Locate(QStringLiteral("Name"), QStringLiteral("Odeon"), {}));
             other.Edit();
             other.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Odeon Opera"));
             other.Post();
             other.Close();
             t.Refresh();
         },
         {"Odeon Opera", "Opera", "Opéra Bastille", "Royal Opera"},
         "Royal Opera"},
        {"a deleted record leaves it",
         [&] { t.Delete(); },
         {"Odeon Opera", "Opera", "Opéra Bastille"},
         "Opéra Bastille"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(Name(t), String::fromUtf8(s.current));
        EXPECT_EQ(All(t), s.names);
    }
}

// A text index gives no order: it is not among the index names and cannot
// be chosen. Bad input is refused and changes nothing.
TEST_F(TextFilterTest, TheTextIndexIsNoOrderAndBadInputChangesNothing) {
    // The unnamed Id index and the text index are both absent from the names. Only ByName and
    // ByArea are listed.
    TTable t(nullptr);
    Open(t, "ByName");
    TStringList names;
    t.GetIndexNames(&names);
    EXPECT_EQ(names.ToStringList(), QStringList({"ByName", "ByArea"}));
    EXPECT_EQ(t.IndexDefs().Find(QStringLiteral("TextName")), nullptr);
    EXPECT_THROW(t.SetIndexName(QStringLiteral("TextName")), EDBEngineError);
    // After the failed switch, ByName is chosen again explicitly.
    t.SetIndexName(QStringLiteral("ByName"));
    // The field name is matched regardless of case, so "name" finds Name.
    EXPECT_TRUE(t.HasTextIndex(QStringLiteral("name")));
    EXPECT_FALSE(t.HasTextIndex(QStringLiteral("Note")));

    t.SetTextFilter(QStringLiteral("Name"), QStringLiteral("opera"), C, true);
    // Being on Opera lets the loop check that a refused call does not move the cursor.
    t.Last();
    const struct {
        const char* what;
        const char* field;
    } bad[] = {
        {"a field the table lacks", "Nope"},
        {"a field that holds no text", "Area"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            t.SetTextFilter(QString::fromLatin1(b.field), QStringLiteral("x"), C, true);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            // The error message must name the rejected field.
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(b.field))) << e.what();
        }
        EXPECT_EQ(Name(t), QStringLiteral("Opera"));
        EXPECT_EQ(All(t), QStringList({"Grand Opera House", "Opera"}));
    }
    // An empty text shows every record again.
    t.SetTextFilter(QStringLiteral("Name"), String(), C, true);
    EXPECT_FALSE(t.TextFiltered());
    EXPECT_EQ(t.RecordCount(), std::size(kPlaces));
}

} // namespace
