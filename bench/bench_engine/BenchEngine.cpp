// Table cursor costs at 1,000, 100,000 and 1,000,000 rows: open, first page,
// next page from the middle, last page, key search. Each is compared in the
// same run with a plain SQLite paging query (ORDER BY ... LIMIT ? OFFSET ?)
// doing the same job; the ratios are printed at the end.

#include "DBEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace DBEngine;

namespace {

constexpr int kPage = 20; // rows a grid shows

struct Fixture {
    std::unique_ptr<QTemporaryDir> dir;
    TDatabasePtr db;
    std::vector<String> probes; // keys to search for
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

Fixture& Data(qint64 rows) {
    Fixture& f = Fixtures()[rows];
    if (f.db) return f;
    f.dir = std::make_unique<QTemporaryDir>();
    f.db = TDatabase::Create(f.dir->path());
    TTableSchema s;
    s.Name = QStringLiteral("Bench");
    s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                {QStringLiteral("Name"), ftString, 20, false},
                {QStringLiteral("Amount"), ftCurrency, 0, false}};
    s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false},
                 {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, false}};
    f.db->CreateTable(s);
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
    for (qint64 i = 0; i < 64; ++i)
        f.probes.push_back(NameOf(i * 104729 % rows, rows));
    return f;
}

std::unique_ptr<TTableCursor> OpenCursor(Fixture& f) {
    auto c = std::make_unique<TTableCursor>(f.db, QStringLiteral("bench.db"));
    c->SetIndex(QStringLiteral("ByName"));
    return c;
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

// Remembers every result so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nOFFSET paging time / keyset cursor time (higher means the cursor is faster):\n");
    for (const char* job : {"Open", "FirstPage", "NextPage", "Last", "KeySearch"})
        for (const char* size : {"1000", "100000", "1000000"}) {
            const std::string suffix = std::string(job) + "/" + size;
            auto c = reporter.Times.find("BM_Cursor_" + suffix);
            auto o = reporter.Times.find("BM_Offset_" + suffix);
            if (c != reporter.Times.end() && o != reporter.Times.end() && c->second > 0)
                std::printf("  %-10s %8s rows: cursor %10.2f us, offset %12.2f us, ratio %8.1f\n",
                            job, size, c->second, o->second, o->second / c->second);
        }
    std::fflush(stdout);
    benchmark::Shutdown();
    Fixtures().clear();
    return 0;
}
