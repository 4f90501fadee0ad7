// Text indexes and text filters of table cursors against a real database: the
// rows a filter shows are exactly those FindTextMatch finds, in the order of
// the cursor's index, whether a text index finds them or the rows are read,
// and the index stays right through every kind of write.
#include "CursorWalk.h"
#include "DBEngine.h"
#include "QtPrinters.h"
#include "TestDatabase.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace DBEngine;

namespace {

constexpr auto P = TTextMatch::Prefix;
constexpr auto C = TTextMatch::Contains;
constexpr auto W = TTextMatch::WordStart;

const char* const kNames[] = {
    "Café de Flore",
    "Cafe Central",
    "café",
    "crème brûlée",
    "Crème Caramel",
    "Straße",
    "STRASSE",
    "Strasbourg",
    "İstanbul",
    "Diyarbakır",
    "ISPARTA",
    "Istria",
    "",
    "Grand Opera House",
    "Opera",
    "Smith-Jones",
    "Anna Annabel",
    "a",
    "ab",
    "Q",
    "x\U0001D400y",
    "Kraków Główny",
    "Ørsted Hall",
    "Mainz",
    "12 Main St",
};

class TextIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Data.IsValid());
        Db = TDatabase::Create(Data.Name());
    }

    // Places(Id autoinc, Name string, Note memo) in Name order (ByName,
    // without regard to case), with a text index over Name when `indexed`.
    void CreatePlaces(const char* name, bool indexed) {
        TTableSchema s;
        s.Name = QString::fromLatin1(name);
        s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                    {QStringLiteral("Name"), ftString, 40, false},
                    {QStringLiteral("Note"), ftMemo, 0, false}};
        s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false},
                     {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, true}};
        if (indexed) {
            TIndexDesc text{QStringLiteral("TextName"), {QStringLiteral("Name")}};
            text.Text = true;
            s.Indexes.push_back(text);
        }
        Db->CreateTable(s);
    }

    // The sample names, a null, and `fillers` more rows that all hold "Filler".
    static void Fill(TTableCursor& c, int fillers) {
        TWriteTransaction tx(c.Database());
        for (const char* n : kNames)
            c.Insert({TValue(), String::fromUtf8(n), TValue()});
        c.Insert({TValue(), TValue(), QStringLiteral("no name")});
        for (int i = 0; i < fillers; ++i)
            c.Insert({TValue(), QStringLiteral("Filler %1 Hall").arg(i, 4, 10, QLatin1Char('0')),
                      TValue()});
        tx.Commit();
    }

    static QStringList Names(const std::vector<TEngineRecord>& rows) {
        QStringList n;
        for (const auto& r : rows)
            n << (r.Values[1].isNull() ? QStringLiteral("<null>") : r.Values[1].toString());
        return n;
    }

    // What the filter must show: FindTextMatch row by row, in the cursor's order.
    static QStringList Expected(TTableCursor& c, const TTextFilter& f) {
        c.SetTextFilter(nullptr);
        std::vector<TEngineRecord> kept;
        for (TEngineRecord& r : Walk(c, true, 500))
            if (FindTextMatch(r.Values[size_t(f.Field)].toString(), f.Text, f.How, f.IgnoreAccents)
                    .Found())
                kept.push_back(r);
        return Names(kept);
    }

    TTestDatabase Data;
    TDatabasePtr Db;
};

TTextFilter NameFilter(const char* text, TTextMatch how, bool ignoreAccents) {
    return {1, String::fromUtf8(text), how, ignoreAccents};
}

// Every rule with and without accents, texts of one, two, three and more
// characters, against FindTextMatch; by the index (candidates read and
// sorted when few, a walk when many) and by reading the rows of a table
// without one.
TEST_F(TextIndexTest, FilteredRowsAreExactlyWhatTextMatchingFinds) {
    CreatePlaces("Places", true);
    CreatePlaces("Plain", false);
    TTableCursor indexed(Db, QStringLiteral("Places")), plain(Db, QStringLiteral("Plain"));
    Fill(indexed, 4100); // "Filler" and "Hall" are in more rows than a search reads and sorts
    Fill(plain, 4100);
    indexed.SetIndex(QStringLiteral("ByName"));
    plain.SetIndex(QStringLiteral("ByName"));
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"one letter", "c"},
        {"one accented letter", "é"},
        {"one letter no row holds", "j"},
        {"two letters", "ca"},
        {"two letters that fold to one longer text", "ß"},
        {"three letters", "caf"},
        {"an accented word", "café"},
        {"a word without its accents", "cafe"},
        {"a word in capitals", "CRÈME"},
        {"sharp s against double s", "straße"},
        {"double s against sharp s", "strasse"},
        {"a dotted capital I", "İst"},
        {"a dotless i", "bakır"},
        {"a plain i for the Turkish letters", "is"},
        {"the middle of a word", "pera"},
        {"a second word", "hou"},
        {"after a hyphen", "jon"},
        {"a text longer than any name", "Grand Opera House of the city"},
        {"a letter outside the basic plane", "\U0001D400"},
        {"a text in many rows", "filler"},
        {"a short text in many rows", "l"},
        {"digits", "12"},
        {"a space", " "},
        {"a quote and a wildcard", "\"%_*"},
        {"a combining accent alone", "\u0301"},
    };
    for (const auto& k : cases)
        for (TTextMatch how : {P, C, W})
            for (bool ignoreAccents : {false, true}) {
                const TTextFilter f = NameFilter(k.text, how, ignoreAccents);
                SCOPED_TRACE(QStringLiteral("%1 (%2), rule %3%4")
                                 .arg(QString::fromLatin1(k.what), f.Text)
                                 .arg(int(how))
                                 .arg(ignoreAccents ? ", ignoring accents" : "")
                                 .toStdString());
                const QStringList expected = Expected(indexed, f);
                EXPECT_EQ(Expected(plain, f), expected);
                for (TTableCursor* c : {&indexed, &plain}) {
                    c->SetTextFilter(&f);
                    EXPECT_EQ(Names(Walk(*c, true, 7)), expected);
                    QStringList back = Names(Walk(*c, false, 5));
                    std::reverse(back.begin(), back.end());
                    EXPECT_EQ(back, expected);
                    EXPECT_EQ(c->RecordCount(), expected.size());
                }
                EXPECT_FALSE(plain.TextFilterUsesIndex());
            }
    // Which way the index took: every text that folds to something uses it;
    // few candidates are read and sorted, many are met on a walk.
    const struct {
        const char* text;
        TTextMatch how;
        bool usesIndex, gathers;
    } plans[] = {
        {"café", C, true, true},   {"c", C, true, true},    {"filler", C, true, false},
        {"l", W, true, false},     {"fil", P, true, false}, {"\u0301", C, false, false},
        {"ørsted", P, true, true},
    };
    for (const auto& p : plans) {
        const TTextFilter f = NameFilter(p.text, p.how, true);
        SCOPED_TRACE(f.Text.toStdString());
        indexed.SetTextFilter(&f);
        EXPECT_EQ(indexed.TextFilterUsesIndex(), p.usesIndex);
        EXPECT_EQ(indexed.TextFilterGathers(), p.gathers && !TTestDatabase::OnServer());
    }
}

// Matches that stand together far along the index's order: a walk from the
// start meets none for many rows, so the candidates are read and sorted
// instead; from inside the cluster the walk goes on. Either way the rows are
// exactly the matches, in order, both ways.
TEST_F(TextIndexTest, MatchesStandingTogetherFarAlongTheOrderAreFoundInOrder) {
    CreatePlaces("Places", true);
    TTableCursor c(Db, QStringLiteral("Places"));
    Fill(c, 0);
    // Before the matches in name order: twenty thousand names without them;
    // after them: some with the text inside a word.
    Db->Exec(QStringLiteral("INSERT INTO Places (Name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < 20000) SELECT 'Aaa ' || i FROM n"));
    Db->Exec(QStringLiteral("INSERT INTO Places (Name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < 2500) SELECT 'Zz Top ' || i FROM n"));
    Db->Exec(QStringLiteral("INSERT INTO Places (Name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < 50) SELECT 'Zzz Buzz ' || i FROM n"));
    c.SetIndex(QStringLiteral("ByName"));
    for (const TTextFilter& f : {NameFilter("zz", W, false), NameFilter("zz top", C, true)}) {
        SCOPED_TRACE(f.Text.toStdString());
        const QStringList expected = Expected(c, f);
        ASSERT_GE(expected.size(), 2500);
        c.SetTextFilter(&f);
        EXPECT_EQ(Names(c.Fetch(nullptr, true, 20)), expected.mid(0, 20));
        EXPECT_EQ(Names(Walk(c, true, 100)), expected);
        QStringList back = Names(Walk(c, false, 100));
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, expected);
    }
}

// A filter holds together with a range, a key search and bookmarks: a row
// outside the filter is not found.
TEST_F(TextIndexTest, FilterCombinesWithRangesKeysAndBookmarks) {
    CreatePlaces("Places", true);
    TTableCursor c(Db, QStringLiteral("Places"));
    Fill(c, 0);
    c.SetIndex(QStringLiteral("ByName"));
    const TTextFilter cafe = NameFilter("cafe", C, true);
    c.SetTextFilter(&cafe);
    // Keys compare by bytes, ASCII letters without case: "é" follows every ASCII letter.
    c.SetRange({QStringLiteral("c")}, false, {String::fromUtf8("café d")}, false);
    EXPECT_EQ(Names(Walk(c, true, 1)), QStringList({"Cafe Central", "café"}));
    EXPECT_EQ(c.RecordCount(), 2);
    c.ResetRange();
    EXPECT_EQ(Names(Walk(c, true, 2)), QStringList({"Cafe Central", "café", "Café de Flore"}));
    TEngineRecord rec;
    EXPECT_FALSE(c.FindKey({QStringLiteral("Opera")}, false, rec));
    ASSERT_TRUE(c.FindKey({QStringLiteral("Cafe D")}, true, rec));
    EXPECT_EQ(rec.Values[1].toString(), String::fromUtf8("café"));
    c.SetTextFilter(nullptr);
    ASSERT_TRUE(c.FindKey({QStringLiteral("Opera")}, false, rec));
    c.SetTextFilter(&cafe);
    EXPECT_FALSE(c.FetchBookmark(rec.Bookmark, rec));
    EXPECT_FALSE(c.Shows(rec));
}

// The index follows every write: the cursor's own, another connection's of
// the engine, and on the server those of a program that knows nothing of
// it. On SQLite such a program cannot write the table at all.
TEST_F(TextIndexTest, TheIndexFollowsEveryWrite) {
    CreatePlaces("Places", true);
    TTableCursor c(Db, QStringLiteral("Places"));
    Fill(c, 0);
    c.SetIndex(QStringLiteral("ByName"));
    TDatabasePtr other = TDatabase::OpenSeparately(Data.Name());
    ASSERT_NE(other, Db);
    TTableCursor theirs(other, QStringLiteral("Places"));
    auto find = [](TTableCursor& cursor, const char* name) {
        TEngineRecord r;
        cursor.SetTextFilter(nullptr);
        cursor.SetIndex(QStringLiteral("ByName"));
        EXPECT_TRUE(cursor.FindKey({String::fromUtf8(name)}, false, r)) << name;
        return r;
    };
    auto setName = [](TTableCursor& cursor, const TEngineRecord& r, const char* name) {
        std::vector<TValue> v = r.Values;
        v[1] = name ? TValue(String::fromUtf8(name)) : TValue();
        cursor.Modify(r, v);
    };
    const struct {
        const char* what;
        std::function<void()> write;
        bool serverOnly;
    } steps[] = {
        {"the cursor inserts a match",
         [&] {
             c.Insert({TValue(), QStringLiteral("Zürich Café Odeon"), TValue()});
         },
         false},
        {"the cursor changes a text into a match",
         [&] { setName(c, find(c, "Opera"), "Opéra Café"); }, false},
        {"the cursor changes a text out of a match",
         [&] { setName(c, find(c, "Cafe Central"), "Central Bakery"); }, false},
        {"the cursor changes a text to null", [&] { setName(c, find(c, "café"), nullptr); }, false},
        {"the cursor deletes a match", [&] { c.Delete(find(c, "Café de Flore")); }, false},
        {"another connection inserts a match",
         [&] {
             theirs.Insert({TValue(), QStringLiteral("CAFÉ ROYAL"), TValue()});
         },
         false},
        {"another connection changes a text into a match",
         [&] { setName(theirs, find(theirs, "Mainz"), "Mainz Kaffee & Cafe"); }, false},
        {"another connection changes only the case of a match",
         [&] { setName(theirs, find(theirs, "CAFÉ ROYAL"), "Café Royal"); }, false},
        {"another connection deletes a match",
         [&] { theirs.Delete(find(theirs, "Zürich Café Odeon")); }, false},
        {"another client inserts a match",
         [&] {
             Data.ExecAsOtherClient(
                 QStringLiteral("INSERT INTO places (name) VALUES ('Le Petit Café')"));
         },
         true},
        {"another client changes a text into a match",
         [&] {
             Data.ExecAsOtherClient(
                 QStringLiteral("UPDATE places SET name = 'Bistro Cafe' WHERE name = 'Q'"));
         },
         true},
        {"another client changes a text out of a match",
         [&] {
             Data.ExecAsOtherClient(
                 QStringLiteral("UPDATE places SET name = 'Bistro' WHERE name = 'Opéra Café'"));
         },
         true},
        {"the index is added again, folding what others wrote",
         [&] {
             EXPECT_EQ(Db->AddTextIndex(QStringLiteral("Places"), QStringLiteral("name")),
                       QStringLiteral("TextName"));
         },
         false},
    };
    const TTextFilter filters[] = {NameFilter("cafe", C, true), NameFilter("caf", P, false),
                                   NameFilter("c", W, true), NameFilter("AFÉ", C, false)};
    for (const auto& s : steps) {
        if (s.serverOnly && !TTestDatabase::OnServer()) continue;
        SCOPED_TRACE(s.what);
        s.write();
        for (const TTextFilter& f : filters) {
            SCOPED_TRACE(f.Text.toStdString());
            const QStringList expected = Expected(c, f);
            c.SetTextFilter(&f);
            EXPECT_EQ(Names(Walk(c, true, 3)), expected);
        }
    }
    EXPECT_FALSE(Expected(c, filters[0]).isEmpty());
    if (TTestDatabase::OnServer()) return;
    // A program without the engine's functions is refused and writes nothing.
    const qint64 before = c.RecordCount();
    try {
        Data.ExecAsOtherClient(QStringLiteral("INSERT INTO Places (Name) VALUES ('Tea Room')"));
        ADD_FAILURE() << "a program without cellaris_fold wrote the table";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no such function: cellaris_fold"), std::string::npos)
            << e.what();
    }
    c.SetTextFilter(nullptr);
    EXPECT_EQ(c.RecordCount(), before);
}

// A text index is no order: it is not found by name, not chosen by fields,
// and stored apart from the indexes a walk takes. It is kept in the catalog,
// checked when the database opens, added to a table with rows and dropped
// with its table.
TEST_F(TextIndexTest, TheIndexIsStoredCheckedAddedAndDroppedWithItsTable) {
    CreatePlaces("Places", true);
    {
        TTableCursor c(Db, QStringLiteral("Places"));
        Fill(c, 0);
        EXPECT_THROW(c.SetIndex(QStringLiteral("TextName")), EDBEngineError);
        c.SetIndexFields({QStringLiteral("Name")});
        EXPECT_EQ(c.IndexName(), QStringLiteral("ByName"));
    }
    // Only a text index leads with the field: no order by it.
    TTableSchema notes;
    notes.Name = QStringLiteral("Notes");
    notes.Fields = {{QStringLiteral("Text"), ftMemo, 0, false}};
    TIndexDesc onText{QStringLiteral("TextText"), {QStringLiteral("Text")}};
    onText.Text = true;
    notes.Indexes = {onText};
    Db->CreateTable(notes);
    {
        TTableCursor c(Db, QStringLiteral("Notes"));
        try {
            c.SetIndexFields({QStringLiteral("Text")});
            ADD_FAILURE() << "ordered by a text index";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(0), ecIndexNotFound);
        }
        EXPECT_EQ(c.CurrentIndex(), nullptr);
    }
    const String path = Data.Name();
    Db.reset();
    Db = TDatabase::Open(path);
    const TTableSchema& s = Db->Schema(QStringLiteral("places"));
    ASSERT_NE(s.TextIndex(QStringLiteral("NAME")), nullptr);
    EXPECT_EQ(s.TextIndex(QStringLiteral("Name"))->Name, QStringLiteral("TextName"));
    EXPECT_EQ(s.FindIndex(QStringLiteral("TextName")), nullptr);
    EXPECT_EQ(s.TextIndex(QStringLiteral("Note")), nullptr);

    // Added to a table that has rows; a second time it is the same index.
    CreatePlaces("Later", false);
    {
        TTableCursor c(Db, QStringLiteral("Later"));
        Fill(c, 10);
        const TTextFilter f = NameFilter("hall", C, false);
        c.SetTextFilter(&f);
        EXPECT_FALSE(c.TextFilterUsesIndex());
        EXPECT_EQ(Db->AddTextIndex(QStringLiteral("Later"), QStringLiteral("Note")),
                  QStringLiteral("TextNote"));
        EXPECT_EQ(Db->AddTextIndex(QStringLiteral("later"), QStringLiteral("name")),
                  QStringLiteral("TextName"));
        EXPECT_EQ(Db->AddTextIndex(QStringLiteral("Later"), QStringLiteral("Name")),
                  QStringLiteral("TextName"));
        c.SetTextFilter(&f);
        EXPECT_TRUE(c.TextFilterUsesIndex());
        EXPECT_EQ(Names(Walk(c, true, 4)).size(), 11); // ten fillers and "Ørsted Hall"
    }

    // What cannot be a text index is refused, naming the reason.
    const struct {
        const char* what;
        QStringList fields;
        bool unique;
        const char* mentions;
    } refused[] = {
        {"a field that holds no text", {"Id"}, false, "holds no text"},
        {"two fields", {"Name", "Note"}, false, "more than one field"},
        {"a unique index", {"Name"}, true, "primary or unique"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        TTableSchema bad;
        bad.Name = QStringLiteral("Bad");
        bad.Fields = {{QStringLiteral("Id"), ftInteger, 0, false},
                      {QStringLiteral("Name"), ftString, 10, false},
                      {QStringLiteral("Note"), ftMemo, 0, false}};
        TIndexDesc ix{QStringLiteral("TextBad"), r.fields, false, r.unique};
        ix.Text = true;
        bad.Indexes = {ix};
        try {
            Db->CreateTable(bad);
            ADD_FAILURE() << "created";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(0), ecInvalidSchema);
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(r.mentions))) << e.what();
        }
        EXPECT_TRUE(Db->FindTable(QStringLiteral("Bad")).isEmpty());
    }
    EXPECT_THROW(Db->AddTextIndex(QStringLiteral("Later"), QStringLiteral("Id")), EDBEngineError);
    EXPECT_THROW(Db->AddTextIndex(QStringLiteral("Later"), QStringLiteral("Nope")), EDBEngineError);

    // Deleting the table leaves nothing of its text indexes behind.
    Db->DeleteTable(QStringLiteral("Later"));
    CreatePlaces("Later", true);
    TTableCursor again(Db, QStringLiteral("Later"));
    const TTextFilter f = NameFilter("caf", C, true);
    again.SetTextFilter(&f);
    EXPECT_TRUE(Walk(again, true, 5).empty());
}

// A text index whose stored parts are gone makes its table refuse to open,
// naming the index; the database's other tables still open.
TEST_F(TextIndexTest, AMissingTextIndexIsReportedWhenTheTableOpens) {
    CreatePlaces("Places", true);
    CreatePlaces("Plain", false);
    Db.reset();
    Data.ExecAsOtherClient(TTestDatabase::OnServer()
                               ? QStringLiteral("DROP TRIGGER \"places$textname$fold\" ON places")
                               : QStringLiteral("DROP TABLE \"Places$TextName\""));
    Db = TDatabase::Open(Data.Name());
    try {
        TTableCursor c(Db, QStringLiteral("Places"));
        ADD_FAILURE() << "the table opened";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(0), ecInvalidSchema);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TextName"))) << e.what();
    }
    TTableCursor plain(Db, QStringLiteral("Plain"));
    EXPECT_TRUE(plain.Fetch(nullptr, true, 5).empty());
}

} // namespace
