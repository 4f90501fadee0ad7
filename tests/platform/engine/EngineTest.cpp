// The database engine against a real database: an SQLite file in a temporary
// folder, or a schema on the private PostgreSQL server.
#include "CursorWalk.h"
#include "DBEngine.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace DBEngine;

namespace {

TFieldDesc Fld(const char* name, TFieldType type, int size = 0, bool required = false) {
    return {QString::fromLatin1(name), type, size, required};
}

TIndexDesc Idx(const char* name, QStringList fields, bool primary = false, bool unique = false,
               bool noCase = false) {
    return {QString::fromLatin1(name), fields, primary, unique, noCase};
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Data.IsValid());
        Db = TDatabase::Create(Data.Name());
    }

    // Items(Id autoinc primary, Cat integer, Name string 20, Price currency,
    // Photo graphic) with a case-insensitive index ByCatName (Cat, Name).
    void CreateItems() {
        TTableSchema s;
        s.Name = QStringLiteral("Items");
        s.Fields = {Fld("Id", ftAutoInc), Fld("Cat", ftInteger), Fld("Name", ftString, 20, true),
                    Fld("Price", ftCurrency), Fld("Photo", ftGraphic)};
        s.Indexes = {Idx("", {"Id"}, true), Idx("ByCatName", {"Cat", "Name"}, false, false, true),
                     Idx("ByName", {"Name"}, false, true)};
        Db->CreateTable(s);
    }

    TEngineRecord Add(TTableCursor& c, qint64 cat, const String& name, double price = 1.0) {
        return c.Insert({TValue(), TValue(cat), TValue(name), TValue(price), TValue()});
    }

    static QStringList Names(const std::vector<TEngineRecord>& rows) {
        QStringList n;
        for (const auto& r : rows)
            n << r.Values[2].toString();
        return n;
    }

    TTestDatabase Data;
    TDatabasePtr Db;
};

// Tests of what a folder holds: the SQLite file, its journal, its catalog edited by hand.
#define ONLY_IN_A_FOLDER()                                                                         \
    if (TTestDatabase::OnServer()) GTEST_SKIP() << "a database folder of its own"

TEST_F(EngineTest, TableNamesIgnoreCaseAndTheOldSuffix) {
    CreateItems();
    for (const char* name : {"Items", "ITEMS.DB", "items.db", "iTeMs"})
        EXPECT_EQ(Db->ResolveTable(QString::fromLatin1(name)), QStringLiteral("Items")) << name;
    try {
        TTableCursor c(Db, QStringLiteral("Missing.DB"));
        FAIL() << "opened a missing table";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(0), ecTableNotFound);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Missing.DB")));
    }
    // One connection per database.
    EXPECT_EQ(TDatabase::Open(Data.Name()), Db);
    if (TTestDatabase::OnServer()) return;
    const QDir Dir(Data.Folder());
    try {
        TDatabase::Open(Dir.filePath(QStringLiteral("nowhere")));
        FAIL() << "opened a missing directory";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(0), ecDirectoryNotFound);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nowhere")));
    }
    // One connection per directory; the schema is read back from the file.
    EXPECT_EQ(TDatabase::Open(Dir.path() + QStringLiteral("/.")), Db);
    sqlite3* raw = nullptr;
    ASSERT_EQ(
        sqlite3_open(QDir(Dir.path()).filePath(TDatabase::DatabaseFileName()).toUtf8().constData(),
                     &raw),
        SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(EngineTest, SchemaIsStoredWithTheTable) {
    CreateItems();
    const String path = Data.Name();
    Db.reset(); // the last user closes the connection
    Db = TDatabase::Open(path);
    const TTableSchema& s = Db->Schema(QStringLiteral("items.DB"));
    ASSERT_EQ(s.Fields.size(), 5u);
    EXPECT_EQ(s.Fields[2].Name, QStringLiteral("Name"));
    EXPECT_EQ(s.Fields[2].Size, 20);
    EXPECT_TRUE(s.Fields[2].Required);
    EXPECT_EQ(s.Fields[3].Type, ftCurrency);
    EXPECT_EQ(s.Fields[4].Type, ftGraphic);
    const TIndexDesc* ix = s.FindIndex(QStringLiteral("bycatname"));
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(ix->Fields, QStringList({"Cat", "Name"}));
    EXPECT_TRUE(ix->CaseInsensitive);
    ASSERT_NE(s.PrimaryIndex(), nullptr);
    EXPECT_EQ(s.PrimaryIndex()->Fields, QStringList({"Id"}));
}

TEST_F(EngineTest, StoredFormsOfValues) {
    struct Case {
        TFieldType type;
        QVariant in;
        QVariant stored;
    } cases[] = {
        {ftDate, 36526.0, QStringLiteral("2000-01-01")},
        {ftTime, 0.75, QStringLiteral("18:00:00")},
        {ftDateTime, 36526.5, QStringLiteral("2000-01-01 12:00:00")},
        {ftBoolean, true, qint64(1)},
        {ftInteger, QStringLiteral(" 42 "), qint64(42)},
        {ftCurrency, QStringLiteral("2.5"), 2.5},
    };
    for (const Case& c : cases) {
        const TValue stored = ToStorage(c.type, c.in);
        EXPECT_EQ(stored, c.stored) << FieldTypeName(c.type).toStdString();
        EXPECT_EQ(ToStorage(c.type, FromStorage(c.type, stored)), stored);
    }
    EXPECT_THROW(ToStorage(ftInteger, QStringLiteral("12a")), EConvertError);
    EXPECT_THROW(ToStorage(ftDate, QStringLiteral("2001-02-30")), EConvertError);
}

// Texts compare as SQLite compares their UTF-8 bytes (BINARY, or NOCASE
// folding ASCII letters): characters past U+FFFF, which UTF-16 stores as
// surrogates, come after U+E000..U+FFFF; a broken surrogate compares as the
// bytes it is stored as.
TEST(CompareValuesTest, TextsInTheOrderOfTheirStoredBytes) {
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("ab"),
        QStringLiteral("aB"),
        QStringLiteral("b"),
        QStringLiteral("["),                   // between the upper and the lower case letters
        QString::fromUtf8("\xc3\xa9"),         // U+00E9
        QString::fromUtf8("\xee\x80\x80"),     // U+E000
        QString::fromUtf8("\xef\xbf\xbd"),     // U+FFFD
        QString::fromUtf8("\xf0\x9f\x98\x80"), // U+1F600
        QString::fromUtf8("a\xf0\x9f\x98\x80"),
        QString::fromUtf8("a\xee\x80\x80"),
        QString(QChar(0xD800)), // a lone surrogate
        QStringLiteral("a") + QChar(0xDC00),
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    auto closeDb = qScopeGuard([&] { sqlite3_close(db); });
    for (const bool noCase : {false, true}) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     noCase ? "SELECT (?1 > ?2 COLLATE NOCASE) - (?1 < ?2 COLLATE "
                                              "NOCASE)"
                                            : "SELECT (?1 > ?2) - (?1 < ?2)",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        for (const QString& x : texts)
            for (const QString& y : texts) {
                const QByteArray bx = x.toUtf8(), by = y.toUtf8();
                sqlite3_bind_text(st, 1, bx.constData(), int(bx.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, by.constData(), int(by.size()), SQLITE_TRANSIENT);
                ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
                const int stored = sqlite3_column_int(st, 0);
                sqlite3_reset(st);
                EXPECT_EQ(CompareValues(x, y, noCase), stored)
                    << x.toStdString() << " / " << y.toStdString() << (noCase ? " nocase" : "");
            }
        sqlite3_finalize(st);
    }
}

TEST_F(EngineTest, KeysetPagingCrossesLongRunsOfEqualKeysBothWays) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    // Three categories of 150 rows each; names repeat within a category.
    std::vector<std::pair<qint64, String>> expected;
    for (int i = 0; i < 450; ++i) {
        const qint64 cat = (i * 7) % 3;
        const String name = QStringLiteral("n%1").arg(i % 2);
        const String unique = name + QStringLiteral("-%1").arg(i);
        Add(c, cat, unique);
    }
    c.SetIndexFields({QStringLiteral("Cat")});
    EXPECT_EQ(c.IndexName(), QStringLiteral("ByCatName"));
    c.SetIndex(QString());
    // Primary order, pages of 7, forward and backward.
    const auto fwd = Walk(c, true, 7);
    ASSERT_EQ(fwd.size(), 450u);
    for (size_t i = 1; i < fwd.size(); ++i)
        EXPECT_LT(fwd[i - 1].RowId, fwd[i].RowId);

    // A non-unique key with long runs: every row once, in (Cat, Name, rowid) order.
    TTableSchema s;
    s.Name = QStringLiteral("Runs");
    s.Fields = {Fld("K", ftInteger), Fld("V", ftString, 10)};
    s.Indexes = {Idx("ByK", {"K"})};
    Db->CreateTable(s);
    TTableCursor r(Db, QStringLiteral("Runs"));
    for (int i = 0; i < 600; ++i)
        r.Insert(
            {TValue(qint64(i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 3))), TValue(QString::number(i))});
    r.Insert({TValue(), TValue(QStringLiteral("null"))});
    r.SetIndex(QStringLiteral("ByK"));
    for (int page : {1, 5, 64, 1000}) {
        const auto f = Walk(r, true, page);
        const auto b = Walk(r, false, page);
        ASSERT_EQ(f.size(), 601u) << page;
        ASSERT_EQ(b.size(), 601u) << page;
        EXPECT_EQ(f.front().Values[1].toString(), QStringLiteral("null")); // nulls sort first
        for (size_t i = 1; i < f.size(); ++i) {
            EXPECT_LT(r.CompareRecords(f[i - 1], f[i]), 0) << page << " at " << i;
            EXPECT_EQ(f[i].RowId, b[b.size() - 1 - i].RowId);
        }
    }
    // Paging back from the middle of a run continues into the earlier run.
    const auto f = Walk(r, true, 50);
    const auto back = r.Fetch(&f[250], false, 3);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].RowId, f[249].RowId);
    EXPECT_EQ(back[2].RowId, f[247].RowId);
}

TEST_F(EngineTest, KeySearchExactAndNearestOnPrefixes) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    Add(c, 1, QStringLiteral("apple"));
    Add(c, 1, QStringLiteral("Banana"));
    Add(c, 2, QStringLiteral("cherry"));
    Add(c, 2, QStringLiteral("Date"));
    Add(c, 4, QStringLiteral("elder"));
    c.SetIndex(QStringLiteral("ByCatName"));
    struct Case {
        std::vector<TValue> key;
        bool nearest;
        bool found;
        const char* name;
    } cases[] = {
        {{qint64(1)}, false, true, "apple"},
        {{qint64(2), QStringLiteral("DATE")}, false, true, "Date"}, // case-insensitive index
        {{qint64(1), QStringLiteral("b")}, false, false, ""},
        {{qint64(1), QStringLiteral("b")}, true, true, "Banana"},
        {{qint64(3)}, false, false, ""},
        {{qint64(3)}, true, true, "elder"},
        {{qint64(5)}, true, false, ""},
        {{qint64(2), QStringLiteral("zzz")}, true, true, "elder"},
    };
    for (const Case& k : cases) {
        TEngineRecord rec;
        const bool found = c.FindKey(k.key, k.nearest, rec);
        EXPECT_EQ(found, k.found) << k.key[0].toString().toStdString() << " nearest " << k.nearest;
        if (found) {
            EXPECT_EQ(rec.Values[2].toString(), QString::fromLatin1(k.name));
        }
    }
    // The record for the key of a record buffer.
    TEngineRecord probe;
    probe.Values = {TValue(), qint64(2), QStringLiteral("CHERRY"), TValue(), TValue()};
    TEngineRecord rec;
    ASSERT_TRUE(c.SetToKeyOf(probe, rec));
    EXPECT_EQ(rec.Values[2].toString(), QStringLiteral("cherry"));
    TEngineRecord next;
    ASSERT_TRUE(c.GetNext(next));
    EXPECT_EQ(next.Values[2].toString(), QStringLiteral("Date"));
}

TEST_F(EngineTest, RangesAndMasterDetailKeys) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    for (int cat = 1; cat <= 4; ++cat)
        for (const char* n : {"a", "b", "c"})
            Add(c, cat, QString::fromLatin1(n) + QString::number(cat));
    c.SetIndex(QStringLiteral("ByCatName"));
    struct Case {
        std::vector<TValue> start;
        bool startExcl;
        std::vector<TValue> end;
        bool endExcl;
        QStringList names;
    } cases[] = {
        {{qint64(2)},
         false,
         {qint64(2)},
         false,
         {"a2", "b2", "c2"}}, // master-detail: one master value
        {{qint64(2)}, false, {qint64(3)}, false, {"a2", "b2", "c2", "a3", "b3", "c3"}},
        {{qint64(2)}, true, {qint64(4)}, true, {"a3", "b3", "c3"}},
        {{qint64(1), QStringLiteral("b")},
         false,
         {qint64(2), QStringLiteral("a2")},
         false,
         {"b1", "c1", "a2"}},
        {{}, false, {qint64(1)}, false, {"a1", "b1", "c1"}},
        {{qint64(9)}, false, {}, false, {}},
    };
    for (const Case& k : cases) {
        c.SetRange(k.start, k.startExcl, k.end, k.endExcl);
        QStringList fwd = Names(Walk(c, true, 2));
        QStringList bwd = Names(Walk(c, false, 2));
        std::reverse(bwd.begin(), bwd.end());
        EXPECT_EQ(fwd, k.names);
        EXPECT_EQ(bwd, k.names);
        EXPECT_EQ(c.RecordCount(), k.names.size());
    }
    // Outside the range a key search finds nothing; a bookmark there is not valid.
    c.SetRange({qint64(2)}, false, {qint64(2)}, false);
    TEngineRecord rec;
    EXPECT_FALSE(c.FindKey({qint64(3)}, true, rec));
    ASSERT_TRUE(c.FindKey({qint64(1)}, true, rec)); // before the range: its first record
    EXPECT_EQ(rec.Values[2].toString(), QStringLiteral("a2"));
    c.ResetRange();
    ASSERT_TRUE(c.FindKey({qint64(4)}, false, rec));
    c.SetRange({qint64(2)}, false, {qint64(2)}, false);
    EXPECT_FALSE(c.FetchBookmark(rec.Bookmark, rec));
}

TEST_F(EngineTest, FiltersSkipRejectedRowsByPriority) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    for (int i = 1; i <= 40; ++i)
        Add(c, i, QStringLiteral("n%1").arg(i));
    c.SetIndex(QStringLiteral("ByCatName"));
    std::vector<int> calls;
    int client = 0;
    const TFilterHandle even =
        c.AddFilter(&client, 2, [&](void* data, const TEngineRecord& r, qint64) {
            EXPECT_EQ(data, &client);
            calls.push_back(2);
            return int(r.Values[1].toLongLong() % 2 == 0);
        });
    const TFilterHandle small = c.AddFilter(nullptr, 1, [&](void*, const TEngineRecord& r, qint64) {
        calls.push_back(1);
        return int(r.Values[1].toLongLong() <= 10);
    });
    // Added filters take part only once activated.
    EXPECT_EQ(c.RecordCount(), 40);
    c.ActivateFilter(even, true);
    c.ActivateFilter(small, true);
    calls.clear();
    TEngineRecord rec;
    ASSERT_TRUE(c.FindKey({qint64(1)}, true, rec));
    EXPECT_EQ(rec.Values[1].toLongLong(), 2);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], 1); // the lower priority runs first
    EXPECT_EQ(calls[1], 2);
    EXPECT_EQ(Names(Walk(c, true, 2)), QStringList({"n2", "n4", "n6", "n8", "n10"}));
    EXPECT_EQ(Names(Walk(c, false, 3)), QStringList({"n10", "n8", "n6", "n4", "n2"}));
    EXPECT_EQ(c.RecordCount(), 5);
    c.ActivateFilter(small, false);
    EXPECT_EQ(c.RecordCount(), 20);
    c.DropFilter(even);
    EXPECT_EQ(c.RecordCount(), 40);
    EXPECT_THROW(c.DropFilter(even), EDBEngineError);
}

TEST_F(EngineTest, BookmarksSurviveOtherRowsChanging) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    std::vector<TEngineRecord> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(Add(c, 1, QStringLiteral("n%1").arg(i)));
    const qint64 mark = rows[5].Bookmark;
    TTableCursor other(Db, QStringLiteral("Items"));
    other.Delete(rows[4]);
    other.Delete(rows[6]);
    for (int i = 0; i < 5; ++i)
        Add(other, 1, QStringLiteral("m%1").arg(i));
    TEngineRecord rec;
    ASSERT_TRUE(c.FetchBookmark(mark, rec));
    EXPECT_EQ(rec.Values[2].toString(), QStringLiteral("n5"));
    const auto next = c.Fetch(&rec, true, 1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].Values[2].toString(), QStringLiteral("n7"));
    other.Delete(rec);
    EXPECT_FALSE(c.FetchBookmark(mark, rec));
}

TEST_F(EngineTest, ModifyStoresTheChangedValuesAndKeepsTheOthers) {
    CreateItems();
    TTableCursor a(Db, QStringLiteral("Items"));
    TTableCursor byName(Db, QStringLiteral("Items"));
    byName.SetIndex(QStringLiteral("ByName"));
    Add(a, 1, QStringLiteral("other"), 1.0);
    TEngineRecord rec = Add(a, 2, QStringLiteral("first"), 3.5);
    const struct {
        const char* what;
        std::function<void(std::vector<TValue>&)> change;
    } cases[] = {
        {"nothing", [](std::vector<TValue>&) {}},
        {"an indexed text", [](std::vector<TValue>& v) { v[2] = QStringLiteral("renamed"); }},
        {"a currency given as an integer", [](std::vector<TValue>& v) { v[3] = 4; }},
        {"a value cleared", [](std::vector<TValue>& v) { v[3] = TValue(); }},
        {"a cleared value set, and a picture",
         [](std::vector<TValue>& v) {
             v[3] = 2.25;
             v[4] = QByteArray("\x89PNG", 4);
         }},
        {"two key fields",
         [](std::vector<TValue>& v) {
             v[1] = 7;
             v[2] = QStringLiteral("Again");
         }},
    };
    auto text = [](const TValue& x) {
        return !x.isValid() || x.isNull() ? QStringLiteral("<null>") : x.toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TValue> v = rec.Values;
        c.change(v);
        rec = a.Modify(rec, v);
        TEngineRecord stored;
        ASSERT_TRUE(a.FetchBookmark(rec.Bookmark, stored));
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(text(stored.Values[i]), text(v[i])) << "field " << i;
            EXPECT_EQ(text(rec.Values[i]), text(v[i])) << "field " << i;
        }
        // The name index finds the record by its name as stored now.
        TEngineRecord found;
        ASSERT_TRUE(byName.FindKey({v[2]}, false, found));
        EXPECT_EQ(found.RowId, rec.RowId);
    }
    EXPECT_EQ(a.RecordCount(), 2);
}

TEST_F(EngineTest, WritesAndRefusalOfRowsChangedElsewhere) {
    CreateItems();
    TTableCursor a(Db, QStringLiteral("Items"));
    TTableCursor b(Db, QStringLiteral("Items"));
    const TEngineRecord ins = Add(a, 1, QStringLiteral("first"), 3.5);
    EXPECT_EQ(ins.Values[0].toLongLong(), ins.RowId); // auto-increment is the row identity
    EXPECT_EQ(ins.Values[3].toDouble(), 3.5);

    std::vector<TValue> v = ins.Values;
    v[2] = QStringLiteral("second");
    const TEngineRecord mod = b.Modify(ins, v);
    EXPECT_EQ(mod.Values[2].toString(), QStringLiteral("second"));

    // Cursor a still holds the record as it read it: both writes are refused.
    v[2] = QStringLiteral("third");
    for (int op = 0; op < 2; ++op) {
        try {
            if (op == 0)
                a.Modify(ins, v);
            else
                a.Delete(ins);
            FAIL() << "a stale record was written";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(0), ecRecordChanged);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("changed by another user")));
        }
    }
    TEngineRecord now;
    ASSERT_TRUE(a.FetchBookmark(ins.Bookmark, now));
    EXPECT_EQ(now.Values[2].toString(), QStringLiteral("second"));

    // Another client changes the row through its own connection.
    Data.ExecAsOtherClient(QStringLiteral("UPDATE Items SET Price = 9 WHERE Name = 'second'"));
    EXPECT_THROW(a.Modify(now, v), EDBEngineError);
    ASSERT_TRUE(a.FetchBookmark(ins.Bookmark, now));
    EXPECT_EQ(now.Values[3].toDouble(), 9.0);
    a.Delete(now);
    EXPECT_EQ(a.RecordCount(), 0);
    try {
        a.Delete(now);
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(0), ecRecordDeleted);
    }
}

TEST_F(EngineTest, EngineErrorsCarryCodesAndNames) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    Add(c, 1, QStringLiteral("same"));
    struct Case {
        std::function<void()> action;
        int code;
        const char* mentions;
    } cases[] = {
        {[&] { Add(c, 2, QStringLiteral("same")); }, ecKeyViolation, "Items"},
        {[&] {
             c.Insert({TValue(), qint64(1), TValue(), TValue(), TValue()});
         },
         ecRequiredField, "Name"},
        {[&] { c.SetIndex(QStringLiteral("NoSuch")); }, ecIndexNotFound, "NoSuch"},
        {[&] { c.SetIndexFields({QStringLiteral("Price")}); }, ecIndexNotFound, "Price"},
        {[&] {
             TQueryCursor q(Db, QStringLiteral("select nonsense from Items"), {}, false, false);
         },
         ecEngineFailure, "select nonsense from Items"},
        {[&] { TTableCursor(Db, QStringLiteral("Items"), true).Insert({}); }, ecReadOnly, "Items"},
        // A double-quoted name that is no column is an error, never the text "Nope".
        {[&] {
             TQueryCursor q(Db, QStringLiteral("select \"Nope\" from Items"), {}, false, false);
         },
         ecEngineFailure, "Nope"},
        {[&] {
             TQueryCursor::ExecSQL(Db.get(), QStringLiteral("create index Bad on Items(\"Nope\")"),
                                   {});
         },
         ecEngineFailure, "Nope"},
    };
    for (const Case& k : cases) {
        try {
            k.action();
            ADD_FAILURE() << "no error for " << k.mentions;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(0), k.code) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(k.mentions))) << e.what();
        }
    }
    if (!TTestDatabase::OnServer()) try {
            Add(c, 2, QStringLiteral("same"));
        } catch (const EDBEngineError& e) {
            ASSERT_EQ(e.ErrorCount(), 2);
            EXPECT_EQ(e.ErrorCode(1), SQLITE_CONSTRAINT_UNIQUE);
        }
    EXPECT_EQ(c.RecordCount(), 1);
}

// A catalog that does not match the stored table (edited by hand, or by
// another program) is refused when the table is opened, naming the table and
// the faulty item; other tables of the database still open.
TEST_F(EngineTest, CatalogFaultsAreReportedWhenTheTableOpens) {
    const struct {
        const char* what;
        const char* sql; // run by another client while the engine has no connection open
        const char* table;
        const char* index; // opened on this index
        const char* mentions;
    } cases[] = {
        {"an index names a field the table lacks",
         "update \"cellaris$indexes\" set fields = 'Nope' where tbl = 'Items' and name = 'ByName'",
         "Items", "ByName", "Nope"},
        {"the primary index names a field the table lacks",
         "update \"cellaris$indexes\" set fields = 'Nope' where tbl = 'Items' and is_primary = 1",
         "Items", "", "Nope"},
        {"an index names a field among others the table lacks",
         "update \"cellaris$indexes\" set fields = 'Cat;Nope' where tbl = 'Items' and name = "
         "'ByCatName'",
         "Items", "", "ByCatName"},
        {"a listed field is no column of the table",
         "insert into \"cellaris$fields\" values ('Items', 9, 'Ghost', 'ftString', 10, 0)", "Items",
         "", "Ghost"},
        {"a field has a type the engine does not know",
         "update \"cellaris$fields\" set type = 'ftNope' where tbl = 'Items' and name = 'Price'",
         "Items", "", "Price"},
        {"a listed table is not stored",
         "insert into \"cellaris$fields\" values ('Phantom', 0, 'A', 'ftInteger', 0, 0)", "Phantom",
         "", "Phantom"},
        // The server keeps names in lower case.
        {"an index is not stored",
         TTestDatabase::OnServer() ? "drop index \"items$byname\"" : "drop index \"Items$ByName\"",
         "Items", "ByName", "ByName"},
    };
    const String path = Data.Name();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTestDatabase data;
        Db = TDatabase::Create(data.Name());
        CreateItems();
        TTableSchema other;
        other.Name = QStringLiteral("Other");
        other.Fields = {Fld("A", ftInteger)};
        Db->CreateTable(other);
        Db.reset(); // the catalog is read when the database opens
        data.ExecAsOtherClient(QString::fromLatin1(c.sql));
        Db = TDatabase::Open(data.Name());
        try {
            TTableCursor cursor(Db, QString::fromLatin1(c.table));
            cursor.SetIndex(QString::fromLatin1(c.index));
            cursor.Fetch(nullptr, true, 20);
            ADD_FAILURE() << "the table opened";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(0), ecInvalidSchema) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.table))) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.mentions))) << e.what();
        }
        TTableCursor good(Db, QStringLiteral("Other"));
        EXPECT_TRUE(good.Fetch(nullptr, true, 20).empty());
        Db.reset();
    }
    Db = TDatabase::Open(path);
}

// Opening a folder never writes to it: without a database file there is no
// table, reported by name and folder, and the folder is left as it was.
TEST_F(EngineTest, OpeningAFolderCreatesAndChangesNoFile) {
    ONLY_IN_A_FOLDER();
    const struct {
        const char* what;
        std::function<void(const QDir&)> prepare;
    } cases[] = {
        {"an empty folder", [](const QDir&) {}},
        {"a folder with other files",
         [](const QDir& d) {
             QFile f(d.filePath(QStringLiteral("notes.txt")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a database");
         }},
        {"an empty database file",
         [](const QDir& d) {
             QFile f(d.filePath(TDatabase::DatabaseFileName()));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
    };
    auto listing = [](const QDir& d) {
        QStringList out;
        for (const QFileInfo& f :
             d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            out << QStringLiteral("%1 %2").arg(f.fileName()).arg(f.size());
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        c.prepare(dir);
        const QStringList before = listing(dir);
        {
            TDatabasePtr db = TDatabase::Open(dir.path());
            EXPECT_TRUE(db->TableNames().isEmpty());
            try {
                TTableCursor cursor(db, QStringLiteral("customer"));
                ADD_FAILURE() << "opened a table that does not exist";
            } catch (const EDBEngineError& e) {
                EXPECT_EQ(e.ErrorCode(0), ecTableNotFound);
                EXPECT_TRUE(e.Message().contains(QStringLiteral("customer"))) << e.what();
                EXPECT_TRUE(e.Message().contains(dir.canonicalPath())) << e.what();
            }
            EXPECT_THROW(
                TQueryCursor(db, QStringLiteral("select * from customer"), {}, false, false),
                EDBEngineError);
        }
        EXPECT_EQ(listing(dir), before);
    }
    // Creating is explicit, and a created database opens as any other.
    QTemporaryDir tmp;
    TDatabase::Create(tmp.path())->CreateTable({QStringLiteral("T"), {Fld("A", ftInteger)}, {}});
    EXPECT_EQ(TDatabase::Open(tmp.path())->TableNames(), QStringList({"T"}));
}

TEST_F(EngineTest, BlobReadsTheStoredValue) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    const QByteArray picture("\x89PNG\0\x01\x02", 7);
    TEngineRecord r = c.Insert({TValue(), qint64(1), QStringLiteral("pic"), 1.0, picture});
    TEngineRecord at;
    ASSERT_TRUE(c.FindKey({qint64(r.RowId)}, false, at));
    EXPECT_EQ(c.ReadBlob(4).toByteArray(), picture);
    // A buffer edited but not written does not change what is read.
    r.Values[4] = QByteArray("edited");
    EXPECT_EQ(c.ReadStored(r, 4).toByteArray(), picture);
}

TEST_F(EngineTest, QueriesLiveAndReadOnlyWithBoundParameters) {
    CreateItems();
    TTableCursor c(Db, QStringLiteral("Items"));
    for (int i = 1; i <= 5; ++i)
        Add(c, i, QStringLiteral("n%1").arg(i), i * 10.0);
    struct Case {
        const char* sql;
        bool live;
    } cases[] = {
        {"select * from items", true},
        {"SELECT Name, Price FROM Items i WHERE Cat > :c ORDER BY Name", true},
        {"select Name, count(*) from Items group by Name", false},
        {"select distinct Cat from Items", false},
        {"select a.Name from Items a, Items b", false},
        {"select upper(Name) from Items", false},
    };
    for (const Case& k : cases) {
        TQueryCursor q(Db, QString::fromLatin1(k.sql), {{QStringLiteral("C"), qint64(2)}}, true,
                       false);
        EXPECT_EQ(q.Live(), k.live) << k.sql;
        EXPECT_EQ(q.CanModify(), k.live) << k.sql;
    }
    TQueryCursor q(
        Db, QStringLiteral("select Name, Price from Items where Cat >= :lo order by Cat desc"),
        {{QStringLiteral("lo"), qint64(4)}}, true, false);
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Schema().Fields[1].Type, ftCurrency);
    auto rows = q.Fetch(nullptr, true, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Values[0].toString(), QStringLiteral("n5"));
    // A value with quotes and a statement in it stays data.
    const String evil = QStringLiteral("x'); DROP TABLE Items; --\"");
    q.Modify(rows[0], {evil, 55.0});
    TQueryCursor check(Db, QStringLiteral("select Name from Items where Name = ?"),
                       {{String(), evil}}, false, false);
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.Fetch(nullptr, true, 1)[0].Values[0].toString(), evil);
    EXPECT_FALSE(Db->FindTable(QStringLiteral("Items")).isEmpty());
    EXPECT_THROW(check.Modify(check.Fetch(nullptr, true, 1)[0], {QStringLiteral("z")}),
                 EDBEngineError);
    // Unidirectional results walk forward only.
    TQueryCursor uni(Db, QStringLiteral("select Name from Items order by Cat"), {}, false, true);
    const auto first = uni.Fetch(nullptr, true, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(uni.Fetch(&first[1], true, 10).size(), 3u);
    EXPECT_THROW(uni.Fetch(&first[1], false, 1), EDBEngineError);
    EXPECT_THROW(TQueryCursor(Db, QStringLiteral("select * from Items where Cat = :missing"), {},
                              false, false),
                 EDBEngineError);
}

} // namespace
