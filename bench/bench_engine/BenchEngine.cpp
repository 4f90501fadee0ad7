// The engine and the dataset layer against bare SQLite, in the same run and
// over the same tables.
//
// 1. Table cursor costs at 1,000, 100,000 and 1,000,000 rows (open, first
//    page, next page from the middle, last page, key search) against a plain
//    paging query (ORDER BY ... LIMIT ? OFFSET ?) doing the same job.
// 2. At 1,000,000 rows, the cursor and the dataset (TTable with a window of
//    20 records, as a grid shows) against bare prepared SQLite: statements
//    prepared once, each action its own short read transaction (the targets'
//    baseline) or, for reference, reads inside one read transaction held for
//    the whole loop; each write its own transaction (as a post is).
// 3. The text filter's keystroke (BenchTextFilter.cpp).
// The ratios are printed at the end.

#include "BenchReport.h"
#include "DBTables.h"
#include "DatasetActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace DBEngine;

namespace {

constexpr int kPage = 20;          // rows a grid shows
constexpr qint64 kLarge = 1000000; // rows of the table the bare baselines use

struct Fixture {
    std::unique_ptr<QTemporaryDir> dir;
    TDatabasePtr db;
    std::vector<String> probes;           // keys to search for
    std::vector<TEngineRecord> positions; // the first record of each probe's key
    qint64 inserted = 0;                  // rows the write benchmarks added
};

String NameOf(qint64 i, qint64 rows) {
    // Runs of about ten equal names, spread over the table.
    return QStringLiteral("name%1").arg((i * 7919) % std::max<qint64>(rows / 10, 1), 8, 10,
                                        QLatin1Char('0'));
}

std::map<qint64, Fixture>& Fixtures() {
    static std::map<qint64, Fixture> cache;
    return cache;
}

std::unique_ptr<TTableCursor> OpenCursor(Fixture& f) {
    auto c = std::make_unique<TTableCursor>(f.db, QStringLiteral("bench.db"));
    c->SetIndex(QStringLiteral("ByName"));
    return c;
}

Fixture& Data(qint64 rows) {
    Fixture& f = Fixtures()[rows];
    if (f.db) return f;
    f.dir = std::make_unique<QTemporaryDir>();
    f.db = TDatabase::Create(f.dir->path());
    f.db->CreateTable(BenchActions::BenchSchema());
    TWriteTransaction tx(f.db.get());
    TStatement ins(f.db.get(), QStringLiteral("INSERT INTO Bench (Name, Amount) VALUES (?, ?)"),
                   QStringLiteral("fill"));
    for (qint64 i = 0; i < rows; ++i) {
        ins.Bind(1, NameOf(i, rows));
        ins.Bind(2, double(i % 1000) / 4);
        ins.Step();
        ins.Reset();
    }
    tx.Commit();
    f.db->Exec(QStringLiteral("ANALYZE"));
    // Every connection of the run caches the same 64 MB of pages, so the
    // comparisons measure work done, not which connection the OS serves first.
    f.db->Exec(QStringLiteral("PRAGMA cache_size=-65536"));
    for (qint64 i = 0; i < 64; ++i)
        f.probes.push_back(NameOf(i * 104729 % rows, rows));
    auto cursor = OpenCursor(f);
    for (const String& p : f.probes) {
        TEngineRecord r;
        cursor->FindKey({p}, false, r);
        f.positions.push_back(r);
    }
    return f;
}

// ---- Engine cursor ------------------------------------------------------------

void BM_Cursor_Open(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    for (auto _ : state) {
        TTableCursor c(f.db, QStringLiteral("bench.db"));
        c.SetIndex(QStringLiteral("ByName"));
        benchmark::DoNotOptimize(c.Fetch(nullptr, true, kPage));
    }
}

void BM_Cursor_FirstPage(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    auto cursor = OpenCursor(f);
    TTableCursor& c = *cursor;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Fetch(nullptr, true, kPage));
}

void BM_Cursor_NextPage(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    auto cursor = OpenCursor(f);
    TTableCursor& c = *cursor;
    TEngineRecord mid;
    c.FindKey({NameOf(state.range(0) / 2, state.range(0))}, true, mid);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Fetch(&mid, true, kPage));
}

void BM_Cursor_Last(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    auto cursor = OpenCursor(f);
    TTableCursor& c = *cursor;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Fetch(nullptr, false, kPage));
}

void BM_Cursor_KeySearch(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    auto cursor = OpenCursor(f);
    TTableCursor& c = *cursor;
    size_t i = 0;
    TEngineRecord r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.FindKey({f.probes[i++ % f.probes.size()]}, true, r));
        benchmark::DoNotOptimize(c.Fetch(&r, true, kPage));
    }
}

// The jobs the bare baselines do too (1,000,000 rows).

void BM_Cursor_Seek(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    auto cursor = OpenCursor(f);
    size_t i = 0;
    TEngineRecord r;
    for (auto _ : state)
        benchmark::DoNotOptimize(cursor->FindKey({f.probes[i++ % f.probes.size()]}, true, r));
}

void BM_Cursor_Page(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    auto cursor = OpenCursor(f);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            cursor->Fetch(&f.positions[i++ % f.positions.size()], true, kPage));
}

void BM_Cursor_Count(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    auto cursor = OpenCursor(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(cursor->RecordCount());
}

void BM_Cursor_Modify(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    auto cursor = OpenCursor(f);
    size_t i = 0;
    std::vector<TEngineRecord> rows; // as stored now (other benchmarks change them)
    for (const TEngineRecord& p : f.positions) {
        TEngineRecord r;
        cursor->FetchBookmark(p.Bookmark, r);
        rows.push_back(r);
    }
    for (auto _ : state) {
        TEngineRecord& r = rows[i++ % rows.size()];
        std::vector<TValue> values = r.Values;
        values[2] = r.Values[2].toDouble() + 1;
        r = cursor->Modify(r, values);
    }
}

void BM_Cursor_Insert(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    auto cursor = OpenCursor(f);
    for (auto _ : state)
        cursor->Insert({TValue(), QStringLiteral("zz%1").arg(f.inserted++), 1.5});
}

// ---- Plain SQLite paging by OFFSET, the same jobs -----------------------------

struct OffsetPager {
    sqlite3* db = nullptr;
    sqlite3_stmt* page = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* rank = nullptr;
    explicit OffsetPager(Fixture& f) {
        sqlite3_open(
            QDir(f.dir->path()).filePath(TDatabase::DatabaseFileName()).toUtf8().constData(), &db);
        sqlite3_prepare_v2(
            db, "SELECT Id, Name, Amount, rowid FROM Bench ORDER BY Name, rowid LIMIT ? OFFSET ?",
            -1, &page, nullptr);
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Bench", -1, &count, nullptr);
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Bench WHERE Name < ?", -1, &rank, nullptr);
    }
    ~OffsetPager() {
        sqlite3_finalize(page);
        sqlite3_finalize(count);
        sqlite3_finalize(rank);
        sqlite3_close(db);
    }
    int Page(qint64 offset) {
        sqlite3_bind_int(page, 1, kPage);
        sqlite3_bind_int64(page, 2, offset);
        int n = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(page, 1));
            ++n;
        }
        sqlite3_reset(page);
        return n;
    }
    qint64 Scalar(sqlite3_stmt* st) {
        sqlite3_step(st);
        const qint64 v = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        return v;
    }
};

void BM_Offset_Open(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    for (auto _ : state) {
        OffsetPager p(f);
        benchmark::DoNotOptimize(p.Page(0));
    }
}

void BM_Offset_FirstPage(benchmark::State& state) {
    OffsetPager p(Data(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Page(0));
}

void BM_Offset_NextPage(benchmark::State& state) {
    OffsetPager p(Data(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Page(state.range(0) / 2 + kPage));
}

void BM_Offset_Last(benchmark::State& state) {
    OffsetPager p(Data(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Page(std::max<qint64>(p.Scalar(p.count) - kPage, 0)));
}

void BM_Offset_KeySearch(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    OffsetPager p(f);
    size_t i = 0;
    for (auto _ : state) {
        // Position of the key, then the page at that offset.
        const QByteArray key = f.probes[i++ % f.probes.size()].toUtf8();
        sqlite3_bind_text(p.rank, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(p.Page(p.Scalar(p.rank)));
    }
}

// ---- Bare SQLite: the fastest way to do each job ------------------------------

// A row read into plain values, as the engine hands a record on.
struct BareRow {
    qint64 id, rowId;
    std::string name;
    double amount;
};

struct Bare {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
    sqlite3_stmt *begin = nullptr, *beginWrite = nullptr, *commit = nullptr;
    explicit Bare(Fixture& f) {
        // One thread uses the connection, as the engine's: no lock around each call.
        sqlite3_open_v2(
            QDir(f.dir->path()).filePath(TDatabase::DatabaseFileName()).toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
        begin = Prepare("BEGIN");
        beginWrite = Prepare("BEGIN IMMEDIATE");
        commit = Prepare("COMMIT");
    }
    ~Bare() {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bare: %s: %s\n", sql, sqlite3_errmsg(db));
        statements.push_back(st);
        return st;
    }
    void Exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // A statement over the bench rows in name order: `tail` follows
    // "SELECT Id, Name, Amount, rowid FROM Bench INDEXED BY ...".
    sqlite3_stmt* ByName(const char* tail) {
        return Prepare(
            (std::string("SELECT Id, Name, Amount, rowid FROM Bench INDEXED BY \"Bench$ByName\" ") +
             tail)
                .c_str());
    }
    // Runs a prepared statement that returns no rows.
    static void Once(sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    // Runs `body` in one short transaction, as a program runs each action.
    template <class Body> void InTransaction(bool write, Body body) {
        Once(write ? beginWrite : begin);
        body();
        Once(commit);
    }
    static void Text(sqlite3_stmt* st, int at, const String& s) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    // Reads up to `limit` rows of a statement that returns Id, Name, Amount, rowid.
    static int Rows(sqlite3_stmt* st, std::vector<BareRow>& out, int limit) {
        int n = 0;
        while (n < limit && sqlite3_step(st) == SQLITE_ROW) {
            out.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 3),
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                           sqlite3_column_double(st, 2)});
            ++n;
        }
        sqlite3_reset(st);
        return n;
    }
};

// A key search that reads `count` rows from the record found, in one
// statement. range(0) = 0: each statement its own transaction, as each user
// action is (the baseline); 1: the whole loop in one read transaction.
void BareSeek(benchmark::State& state, int count) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* seek = b.ByName("WHERE Name >= ? ORDER BY Name, rowid LIMIT ?");
    if (state.range(0)) b.Exec("BEGIN");
    size_t i = 0;
    std::vector<BareRow> rows;
    for (auto _ : state) {
        rows.clear();
        Bare::Text(seek, 1, f.probes[i++ % f.probes.size()]);
        sqlite3_bind_int(seek, 2, count);
        benchmark::DoNotOptimize(Bare::Rows(seek, rows, count));
    }
    b.Exec("COMMIT");
}

void BM_Bare_Seek(benchmark::State& state) {
    BareSeek(state, 1);
}

// The window of 20 rows from the record found, as the PostgreSQL baseline reads it.
void BM_Bare_SeekWindow(benchmark::State& state) {
    BareSeek(state, kPage);
}

// The 20 rows after a position (key, rowid). SQLite 3.40 seeks a row value
// on its first column only, so the fastest correct form is the one that
// seeks twice: the rest of the position's run of equal keys, then the keys
// after it.
void BM_Bare_Page(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* sameKey =
        b.ByName("WHERE Name = ?1 AND rowid > ?2 ORDER BY Name, rowid LIMIT ?3");
    sqlite3_stmt* nextKeys = b.ByName("WHERE Name > ?1 ORDER BY Name, rowid LIMIT ?2");
    if (state.range(0)) b.Exec("BEGIN");
    size_t i = 0;
    std::vector<BareRow> rows;
    for (auto _ : state) {
        const TEngineRecord& at = f.positions[i++ % f.positions.size()];
        const String key = at.Values[1].toString();
        rows.clear();
        Bare::Text(sameKey, 1, key);
        sqlite3_bind_int64(sameKey, 2, at.RowId);
        sqlite3_bind_int(sameKey, 3, kPage);
        const int n = Bare::Rows(sameKey, rows, kPage);
        if (n < kPage) {
            Bare::Text(nextKeys, 1, key);
            sqlite3_bind_int(nextKeys, 2, kPage - n);
            Bare::Rows(nextKeys, rows, kPage - n);
        }
        benchmark::DoNotOptimize(rows.data());
    }
    b.Exec("COMMIT");
}

// The same page by one row-value comparison: one statement, but it walks
// the equal keys before the position (cheap here, where runs are short).
void BM_Bare_PageRowValue(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* page = b.ByName("WHERE (Name, rowid) > (?1, ?2) ORDER BY Name, rowid LIMIT ?3");
    if (state.range(0)) b.Exec("BEGIN");
    size_t i = 0;
    std::vector<BareRow> rows;
    for (auto _ : state) {
        const TEngineRecord& at = f.positions[i++ % f.positions.size()];
        rows.clear();
        Bare::Text(page, 1, at.Values[1].toString());
        sqlite3_bind_int64(page, 2, at.RowId);
        sqlite3_bind_int(page, 3, kPage);
        benchmark::DoNotOptimize(Bare::Rows(page, rows, kPage));
    }
    b.Exec("COMMIT");
}

void BM_Bare_Count(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* count = b.Prepare("SELECT count(*) FROM Bench");
    b.Exec("BEGIN");
    for (auto _ : state) {
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
    }
    b.Exec("COMMIT");
}

void BM_Bare_Update(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* update = b.Prepare("UPDATE Bench SET Amount = Amount + 1 WHERE rowid = ?");
    size_t i = 0;
    for (auto _ : state)
        b.InTransaction(true, [&] {
            sqlite3_bind_int64(update, 1, f.positions[i++ % f.positions.size()].RowId);
            Bare::Once(update);
        });
}

void BM_Bare_Insert(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* insert = b.Prepare("INSERT INTO Bench (Name, Amount) VALUES (?, 1.5)");
    for (auto _ : state)
        b.InTransaction(true, [&] {
            Bare::Text(insert, 1, QStringLiteral("zz%1").arg(f.inserted++));
            Bare::Once(insert);
        });
}

// The window of 20 centred on the record found, as a program that shows it
// reads it: the record and the 10 after it, then the 9 before, in one read
// transaction.
void BM_Bare_SeekCentred(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* ahead = b.ByName("WHERE Name >= ? ORDER BY Name, rowid LIMIT 11");
    sqlite3_stmt* behind = b.ByName("WHERE Name < ? ORDER BY Name DESC, rowid DESC LIMIT 9");
    size_t i = 0;
    std::vector<BareRow> rows;
    for (auto _ : state) {
        rows.clear();
        const String& probe = f.probes[i++ % f.probes.size()];
        b.InTransaction(false, [&] {
            Bare::Text(ahead, 1, probe);
            Bare::Rows(ahead, rows, 11);
            Bare::Text(behind, 1, probe);
            Bare::Rows(behind, rows, 9);
        });
        benchmark::DoNotOptimize(rows.data());
    }
}

// Append+Post as a program that shows a grid does it: the last 19 records to
// show the new one under, the insert, and the 19 records before the new one
// to show it among, read in the insert's own transaction.
void BM_Bare_AppendShown(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    Bare b(f);
    sqlite3_stmt* lastPage = b.ByName("ORDER BY Name DESC, rowid DESC LIMIT 19");
    sqlite3_stmt* insert = b.Prepare("INSERT INTO Bench (Name, Amount) VALUES (?, 1.5)");
    sqlite3_stmt* sameKey =
        b.ByName("WHERE Name = ?1 AND rowid < ?2 ORDER BY Name DESC, rowid DESC LIMIT ?3");
    sqlite3_stmt* lesser = b.ByName("WHERE Name < ?1 ORDER BY Name DESC, rowid DESC LIMIT ?2");
    std::vector<BareRow> rows;
    for (auto _ : state) {
        rows.clear();
        Bare::Rows(lastPage, rows, 19);
        const String name = QStringLiteral("zz%1").arg(f.inserted++);
        b.InTransaction(true, [&] {
            Bare::Text(insert, 1, name);
            Bare::Once(insert);
            rows.clear();
            Bare::Text(sameKey, 1, name);
            sqlite3_bind_int64(sameKey, 2, sqlite3_last_insert_rowid(b.db));
            sqlite3_bind_int(sameKey, 3, 19);
            const int n = Bare::Rows(sameKey, rows, 19);
            if (n < 19) {
                Bare::Text(lesser, 1, name);
                sqlite3_bind_int(lesser, 2, 19 - n);
                Bare::Rows(lesser, rows, 19 - n);
            }
        });
        benchmark::DoNotOptimize(rows.data());
    }
}

// ---- The dataset layer --------------------------------------------------------

// A TTable over the bench table, in name order, with a 20-record window.
struct TableView : BenchActions::TableView {
    explicit TableView(Fixture& f) : BenchActions::TableView(f.dir->path()) {}
};

void BM_Table_Open(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    TableView v(f);
    for (auto _ : state) {
        v.table.Open();
        benchmark::DoNotOptimize(v.table.WindowRecordCount());
        v.table.Close();
    }
}

void BM_Table_FindNearest(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    TableView v(f);
    v.table.Open();
    BenchActions::FindNearest(state, v.table, f.probes);
}

void BM_Table_NextPage(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    TableView v(f);
    v.table.Open();
    BenchActions::NextPage(state, v.table, f.probes[0]);
}

void BM_Table_EditPost(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    TableView v(f);
    v.table.Open();
    BenchActions::EditPost(state, v.table, f.probes[0]);
}

void BM_Table_AppendPost(benchmark::State& state) {
    Fixture& f = Data(kLarge);
    TableView v(f);
    v.table.Open();
    BenchActions::AppendPost(state, v.table, f.inserted);
}

#define SIZES Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Cursor_Open)->SIZES;
BENCHMARK(BM_Offset_Open)->SIZES;
BENCHMARK(BM_Cursor_FirstPage)->SIZES;
BENCHMARK(BM_Offset_FirstPage)->SIZES;
BENCHMARK(BM_Cursor_NextPage)->SIZES;
BENCHMARK(BM_Offset_NextPage)->SIZES;
BENCHMARK(BM_Cursor_Last)->SIZES;
BENCHMARK(BM_Offset_Last)->SIZES;
BENCHMARK(BM_Cursor_KeySearch)->SIZES;
BENCHMARK(BM_Offset_KeySearch)->SIZES;
#define US Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Bare_Seek)->Arg(1)->Arg(0)->US;
BENCHMARK(BM_Cursor_Seek)->US;
BENCHMARK(BM_Bare_Page)->Arg(1)->Arg(0)->US;
BENCHMARK(BM_Bare_PageRowValue)->Arg(1)->Arg(0)->US;
BENCHMARK(BM_Bare_SeekWindow)->Arg(1)->Arg(0)->US;
BENCHMARK(BM_Bare_SeekCentred)->US;
BENCHMARK(BM_Cursor_Page)->US;
BENCHMARK(BM_Bare_Count)->US;
BENCHMARK(BM_Cursor_Count)->US;
BENCHMARK(BM_Bare_Update)->US;
BENCHMARK(BM_Cursor_Modify)->US;
BENCHMARK(BM_Bare_Insert)->US;
BENCHMARK(BM_Bare_AppendShown)->US;
BENCHMARK(BM_Cursor_Insert)->US;
BENCHMARK(BM_Table_Open)->US;
BENCHMARK(BM_Table_FindNearest)->US;
BENCHMARK(BM_Table_NextPage)->US;
BENCHMARK(BM_Table_EditPost)->US;
BENCHMARK(BM_Table_AppendPost)->US;

void PrintRatios(const TSummaryReporter& r) {
    std::printf("\nOFFSET paging time / keyset cursor time (higher means the cursor is faster):\n");
    for (const char* job : {"Open", "FirstPage", "NextPage", "Last", "KeySearch"})
        for (const char* size : {"1000", "100000", "1000000"}) {
            const std::string suffix = std::string(job) + "/" + size;
            const double c = r.Time("BM_Cursor_" + suffix), o = r.Time("BM_Offset_" + suffix);
            if (c > 0 && o > 0)
                std::printf("  %-10s %8s rows: cursor %10.2f us, offset %12.2f us, ratio %8.1f\n",
                            job, size, c, o, o / c);
        }

    // The bare baselines as the targets take them: prepared statements, each
    // action its own short read transaction, as a hand-written program does.
    // The same jobs inside one read transaction held over the whole loop
    // (which no program that lets others write can do) follow for reference.
    std::printf("\nAgainst bare SQLite at 1,000,000 rows, each action its own read transaction "
                "(ratio = ours / bare; target where set):\n");
    auto fastest = [&](std::initializer_list<const char*> names) {
        double best = 1e300;
        for (const char* n : names)
            if (const double t = r.Time(n); t > 0) best = std::min(best, t);
        return best;
    };
    const double barePage = fastest({"BM_Bare_Page/0", "BM_Bare_PageRowValue/0"});
    const double barePageHeld = fastest({"BM_Bare_Page/1", "BM_Bare_PageRowValue/1"});
    const struct {
        const char* job;
        double ours, bare, target;
    } rows[] = {
        {"key seek (cursor FindKey)", r.Time("BM_Cursor_Seek"), r.Time("BM_Bare_Seek/0"), 0},
        {"keyset page of 20 (cursor Fetch)", r.Time("BM_Cursor_Page"), barePage, 1.3},
        {"count(*) (cursor RecordCount)", r.Time("BM_Cursor_Count"), r.Time("BM_Bare_Count"), 0},
        {"update by rowid (cursor Modify)", r.Time("BM_Cursor_Modify"), r.Time("BM_Bare_Update"),
         0},
        {"insert (cursor Insert)", r.Time("BM_Cursor_Insert"), r.Time("BM_Bare_Insert"), 0},
        {"TTable FindNearest, window of 20 / same window", r.Time("BM_Table_FindNearest"),
         r.Time("BM_Bare_SeekCentred"), 1.3},
        {"  (less work) / 20 rows from the key", r.Time("BM_Table_FindNearest"),
         r.Time("BM_Bare_SeekWindow/0"), 0},
        {"TTable Next x20 / page of 20", r.Time("BM_Table_NextPage"), barePage, 0},
        {"TTable Edit+Post / update", r.Time("BM_Table_EditPost"), r.Time("BM_Bare_Update"), 1.5},
        {"TTable Append+Post / insert, pages shown", r.Time("BM_Table_AppendPost"),
         r.Time("BM_Bare_AppendShown"), 1.5},
        {"  (less work) / insert alone", r.Time("BM_Table_AppendPost"), r.Time("BM_Bare_Insert"),
         0},
        {"(held) key seek", r.Time("BM_Cursor_Seek"), r.Time("BM_Bare_Seek/1"), 0},
        {"(held) keyset page of 20", r.Time("BM_Cursor_Page"), barePageHeld, 0},
        {"(held) TTable FindNearest / seek+window", r.Time("BM_Table_FindNearest"),
         r.Time("BM_Bare_SeekWindow/1"), 0},
    };
    for (const auto& row : rows) {
        if (row.ours <= 0 || row.bare <= 0 || row.bare >= 1e300) continue;
        const double ratio = row.ours / row.bare;
        std::printf("  %-48s %9.2f us, bare %9.2f us, ratio %5.2f", row.job, row.ours, row.bare,
                    ratio);
        if (row.target > 0)
            std::printf("  (target %.1f: %s)", row.target, ratio <= row.target ? "met" : "NOT met");
        std::printf("\n");
    }
    std::printf("\nStatements each dataset action costs:\n");
    for (const char* job :
         {"BM_Table_FindNearest", "BM_Table_NextPage", "BM_Table_EditPost", "BM_Table_AppendPost"})
        if (const TSummaryReporter::Result* res = r.Find(job)) {
            auto it = res->Counters.find("statements");
            if (it != res->Counters.end()) std::printf("  %-48s %5.2f\n", job, it->second);
        }
    if (const double open = r.Time("BM_Table_Open"); open > 0)
        std::printf("  %-48s %9.3f ms (target 2 ms: %s)\n", "TTable Open to first page of 20",
                    open / 1000, open <= 2000 ? "met" : "NOT met");
}

} // namespace

// The text filter's part of this program (BenchTextFilter.cpp).
void PrintTextFilterSummary(const TSummaryReporter& reporter);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    PrintTextFilterSummary(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    Fixtures().clear();
    return 0;
}
