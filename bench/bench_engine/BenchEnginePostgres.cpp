// The dataset layer on PostgreSQL against bare libpq, in the same run, over
// the same table of 1,000,000 rows, on the server named by
// CELLARIS_TEST_POSTGRES (scripts/with-postgres.sh starts a private one):
//   scripts/with-postgres.sh build/bench/bench_engine/bench_engine_postgres
// The bare baseline is what a hand-written program does: statements prepared
// once, one statement (its own short transaction) per action, the index's own
// order. Each of our actions also reports the statements and round trips it
// cost, from the engine's counters.

#include "BenchReport.h"
#include "DBTables.h"
#include "DatasetActions.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>

using namespace DBEngine;

namespace {

constexpr int kPage = 20;
constexpr qint64 kRows = 1000000;

String Uri() {
    return qEnvironmentVariable("CELLARIS_TEST_POSTGRES");
}

String NameOf(qint64 i) {
    return QStringLiteral("name%1").arg((i * 7919) % (kRows / 10), 8, 10, QLatin1Char('0'));
}

struct Fixture {
    TDatabasePtr db;
    std::vector<String> probes;
    qint64 inserted = 0;
};

Fixture& Data() {
    static Fixture f;
    if (f.db) return f;
    f.db = TDatabase::Create(Uri());
    if (!f.db->FindTable(QStringLiteral("Bench")).isEmpty())
        f.db->DeleteTable(QStringLiteral("Bench"));
    f.db->CreateTable(BenchActions::BenchSchema());
    // The rows are made by the server itself: a million inserts from here would take minutes.
    f.db->Exec(
        QStringLiteral("INSERT INTO bench (name, amount) SELECT 'name' || "
                       "lpad(((i::bigint * 7919) % %1)::text, 8, '0'), (i % 1000) / 4.0 FROM "
                       "generate_series(0, %2) AS i")
            .arg(kRows / 10)
            .arg(kRows - 1));
    f.db->Exec(QStringLiteral("VACUUM ANALYZE bench"));
    for (qint64 i = 0; i < 64; ++i)
        f.probes.push_back(NameOf(i * 104729 % kRows));
    return f;
}

// ---- Bare libpq -----------------------------------------------------------------

struct Bare {
    PGconn* conn = PQconnectdb(Uri().toUtf8().constData());
    int statements = 0;
    ~Bare() { PQfinish(conn); }
    std::string Prepare(const char* sql) {
        const std::string name = "bare" + std::to_string(++statements);
        PQclear(PQprepare(conn, name.c_str(), sql, 0, nullptr));
        return name;
    }
    // Runs a prepared statement with text parameters.
    PGresult* Exec(const std::string& name, std::initializer_list<QByteArray> params) {
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        PGresult* r = PQexecPrepared(conn, name.c_str(), int(values.size()), values.data(), nullptr,
                                     nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "bare: %s", PQresultErrorMessage(r));
        return r;
    }
    // Runs a prepared statement and reads its values as a program would; the rows it returned.
    int Run(const std::string& name, std::initializer_list<QByteArray> params) {
        PGresult* r = Exec(name, params);
        const int n = PQntuples(r);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < PQnfields(r); ++c)
                benchmark::DoNotOptimize(PQgetvalue(r, i, c));
        PQclear(r);
        return n;
    }
    // The first value a prepared statement returns.
    QByteArray Value(const std::string& name, std::initializer_list<QByteArray> params) {
        PGresult* r = Exec(name, params);
        const QByteArray v = PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
        PQclear(r);
        return v;
    }
};

void BM_PgBare_SeekWindow(benchmark::State& state) {
    Fixture& f = Data();
    Bare b;
    const std::string seek = b.Prepare("SELECT id, name, amount FROM bench WHERE name >= $1 "
                                       "ORDER BY name NULLS FIRST, id LIMIT 20");
    size_t i = 0;
    for (auto _ : state)
        b.Run(seek, {f.probes[i++ % f.probes.size()].toUtf8()});
}

// The window of 20 centred on the record found, as a program that shows it
// reads it in one round trip: the record and the 10 after it, and the 9
// before, as the two arms of one statement.
void BM_PgBare_SeekCentred(benchmark::State& state) {
    Fixture& f = Data();
    Bare b;
    const std::string seek = b.Prepare(
        "SELECT * FROM (SELECT id, name, amount FROM bench WHERE name >= $1 ORDER BY name NULLS "
        "FIRST, id LIMIT 11) AS ahead UNION ALL SELECT * FROM (SELECT id, name, amount FROM bench "
        "WHERE name < $1 ORDER BY name DESC NULLS LAST, id DESC LIMIT 9) AS behind");
    size_t i = 0;
    for (auto _ : state)
        b.Run(seek, {f.probes[i++ % f.probes.size()].toUtf8()});
}

void BM_PgBare_Page(benchmark::State& state) {
    Fixture& f = Data();
    Bare b;
    const std::string page = b.Prepare("SELECT id, name, amount FROM bench WHERE (name, id) > "
                                       "($1, $2) ORDER BY name NULLS FIRST, id LIMIT 20");
    const QByteArray name = f.probes[0].toUtf8();
    for (auto _ : state)
        b.Run(page, {name, "0"});
}

void BM_PgBare_Update(benchmark::State& state) {
    Data();
    Bare b;
    const std::string update = b.Prepare("UPDATE bench SET amount = $1 WHERE id = $2");
    double amount = 0;
    for (auto _ : state)
        b.Run(update, {QByteArray::number(amount += 1), "500000"});
}

void BM_PgBare_Insert(benchmark::State& state) {
    Fixture& f = Data();
    Bare b;
    const std::string insert = b.Prepare("INSERT INTO bench (name, amount) VALUES ($1, $2)");
    for (auto _ : state)
        b.Run(insert, {QStringLiteral("zy%1").arg(f.inserted++).toUtf8(), "1.5"});
}

// Append+Post as a program that shows a grid does it: the last 19 records to
// show the new one under, the insert, and the 19 records before the new one
// to show it among.
void BM_PgBare_AppendShown(benchmark::State& state) {
    Fixture& f = Data();
    Bare b;
    const std::string lastPage = b.Prepare("SELECT id, name, amount FROM bench ORDER BY name DESC "
                                           "NULLS LAST, id DESC LIMIT 19");
    const std::string insert =
        b.Prepare("INSERT INTO bench (name, amount) VALUES ($1, $2) RETURNING id");
    const std::string before =
        b.Prepare("SELECT id, name, amount FROM bench WHERE (name, id) < "
                  "($1, $2) ORDER BY name DESC NULLS LAST, id DESC LIMIT 19");
    for (auto _ : state) {
        b.Run(lastPage, {});
        const QByteArray name = QStringLiteral("zy%1").arg(f.inserted++).toUtf8();
        b.Run(before, {name, b.Value(insert, {name, "1.5"})});
    }
}

// ---- The dataset layer ----------------------------------------------------------

struct TableView : BenchActions::TableView {
    TableView() : BenchActions::TableView(Uri()) { table.Open(); }
};

void BM_PgTable_FindNearest(benchmark::State& state) {
    Fixture& f = Data();
    TableView v;
    BenchActions::FindNearest(state, v.table, f.probes);
}

void BM_PgTable_NextPage(benchmark::State& state) {
    Fixture& f = Data();
    TableView v;
    BenchActions::NextPage(state, v.table, f.probes[0]);
}

void BM_PgTable_EditPost(benchmark::State& state) {
    Fixture& f = Data();
    TableView v;
    BenchActions::EditPost(state, v.table, f.probes[0]);
}

void BM_PgTable_AppendPost(benchmark::State& state) {
    Fixture& f = Data();
    TableView v;
    BenchActions::AppendPost(state, v.table, f.inserted);
}

#define US Unit(benchmark::kMicrosecond)
BENCHMARK(BM_PgBare_SeekWindow)->US;
BENCHMARK(BM_PgBare_SeekCentred)->US;
BENCHMARK(BM_PgTable_FindNearest)->US;
BENCHMARK(BM_PgBare_Page)->US;
BENCHMARK(BM_PgTable_NextPage)->US;
BENCHMARK(BM_PgBare_Update)->US;
BENCHMARK(BM_PgTable_EditPost)->US;
BENCHMARK(BM_PgBare_Insert)->US;
BENCHMARK(BM_PgBare_AppendShown)->US;
BENCHMARK(BM_PgTable_AppendPost)->US;

void PrintRatios(const TSummaryReporter& r) {
    std::printf("\nAgainst bare libpq at 1,000,000 rows over a local socket "
                "(ratio = ours / bare; run with --benchmark_repetitions for the spread):\n");
    const struct {
        const char* job;
        const char* ours;
        const char* bare;
        double target;
    } rows[] = {
        {"TTable FindNearest, window of 20 / same window", "BM_PgTable_FindNearest",
         "BM_PgBare_SeekCentred", 1.3},
        {"  (less work) / 20 rows from the key", "BM_PgTable_FindNearest", "BM_PgBare_SeekWindow",
         0},
        {"TTable Next x20 / keyset page of 20", "BM_PgTable_NextPage", "BM_PgBare_Page", 1.3},
        {"TTable Edit+Post / update", "BM_PgTable_EditPost", "BM_PgBare_Update", 1.5},
        {"TTable Append+Post / insert, pages shown", "BM_PgTable_AppendPost",
         "BM_PgBare_AppendShown", 1.5},
        {"  (less work) / insert alone", "BM_PgTable_AppendPost", "BM_PgBare_Insert", 0},
    };
    for (const auto& row : rows) {
        const TSummaryReporter::Result* ours = r.Find(row.ours);
        const double bare = r.Time(row.bare);
        if (!ours || bare <= 0) continue;
        const double ratio = ours->Time / bare;
        auto counter = [&](const char* name) {
            auto it = ours->Counters.find(name);
            return it == ours->Counters.end() ? 0.0 : it->second;
        };
        std::printf("  %-48s %9.2f us, bare %9.2f us, ratio %5.2f", row.job, ours->Time, bare,
                    ratio);
        if (row.target > 0)
            std::printf(" (target %.1f: %s)", row.target, ratio <= row.target ? "met" : "NOT met");
        std::printf("; %.2f statements, %.2f round trips\n", counter("statements"),
                    counter("round_trips"));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (Uri().isEmpty()) {
        std::fprintf(stderr, "bench_engine_postgres: CELLARIS_TEST_POSTGRES names no server; run "
                             "it through scripts/with-postgres.sh\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
