// A keystroke through the whole cycle of the lookup combo (key event in,
// search of the lookup table, drop-down grid repositioned and repainted,
// completion shown in the edit) over venues tables of 1,000 to 1,000,000
// generated rows, against a QLineEdit whose QCompleter completes inline over
// a QSqlQueryModel of the same table. Also the sequential-scan strategy for
// a prefix whose first match is the table's last row, and the resident size
// of the process after opening the combo over the smallest and the largest
// table. Times are wall-clock: what the user waits. The search combo's
// figures come from BenchSearch.cpp. A contains search (MatchMode
// mmContains) types the middle of names and lists every venue that holds
// them, through the table's text index.
//
// With CELLARIS_BENCH_DATABASE naming a PostgreSQL server (a URI or an
// alias), the venues tables are made there and the lookup combo is measured
// on the server; the SQLite peers and the search combo are left out.
#include "BenchReport.h"
#include "IncDBLup.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// The name of venue i of n: four letters (never a leading Q), " Hall ", the
// number; the last venue is "Quay End", the only name that starts with Q.
String VenueName(qint64 i, qint64 n) {
    if (i == n) return QStringLiteral("Quay End");
    int first = int((i * 7919) % 25);
    if (first >= 16) ++first;
    String s;
    s += QChar(char('A' + first));
    s += QChar(char('a' + (i * 31) % 26));
    s += QChar(char('a' + (i * 131) % 26));
    s += QChar(char('a' + (i * 1031) % 26));
    return s + QStringLiteral(" Hall ") + QString::number(i);
}

// The server named by CELLARIS_BENCH_DATABASE; empty for SQLite folders.
const String& Server() {
    static const String server = qEnvironmentVariable("CELLARIS_BENCH_DATABASE");
    return server;
}

// One generated venues table per size: in its own temporary folder, or on
// the server under a name of its own.
struct LookupTable {
    QTemporaryDir Dir;
    int Rows = 0;
    String DatabaseName() const { return Server().isEmpty() ? Dir.path() : Server(); }
    String TableName() const {
        return Server().isEmpty() ? QStringLiteral("Venues") : QStringLiteral("Venues%1").arg(Rows);
    }
};

// The same names as VenueName, generated inside the database.
const char* FillSql(bool server) {
    if (server)
        return "INSERT INTO %1 (VenueNo, Venue, Capacity) "
               "SELECT i, CASE WHEN i = :n THEN 'Quay End' ELSE "
               "chr((65 + (i * 7919) % 25 + CASE WHEN (i * 7919) % 25 >= 16 THEN 1 ELSE 0 "
               "END)::int)"
               " || chr((97 + (i * 31) % 26)::int) || chr((97 + (i * 131) % 26)::int) || "
               "chr((97 + (i * 1031) % 26)::int) || ' Hall ' || i END, (i * 37) % 20000 "
               "FROM generate_series(1::bigint, :n) AS i";
    return "INSERT INTO %1 (VenueNo, Venue, Capacity) "
           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < :n) "
           "SELECT i, CASE WHEN i = :n THEN 'Quay End' ELSE "
           "char(65 + (i * 7919) % 25 + ((i * 7919) % 25 >= 16)) || char(97 + (i * 31) % 26) || "
           "char(97 + (i * 131) % 26) || char(97 + (i * 1031) % 26) || ' Hall ' || i END, "
           "(i * 37) % 20000 FROM c";
}

LookupTable& TableOf(int rows) {
    static std::map<int, std::unique_ptr<LookupTable>> tables;
    auto& slot = tables[rows];
    if (slot) return *slot;
    slot = std::make_unique<LookupTable>();
    slot->Rows = rows;
    DBEngine::TTableSchema s;
    s.Name = slot->TableName();
    s.Fields = {{QStringLiteral("VenueNo"), ftInteger, 0, true},
                {QStringLiteral("Venue"), ftString, 30, false},
                {QStringLiteral("Capacity"), ftInteger, 0, false}};
    DBEngine::TIndexDesc text{QStringLiteral("TextVenue"), {QStringLiteral("Venue")}};
    text.Text = true;
    s.Indexes = {{QString(), {QStringLiteral("VenueNo")}, true, true, false},
                 {QStringLiteral("ByVenue"), {QStringLiteral("Venue")}, false, false, true},
                 text};
    TTable::CreateTable(slot->DatabaseName(), s);
    TQuery fill(nullptr);
    fill.SetDatabaseName(slot->DatabaseName());
    fill.SQL()->SetText(QString::fromLatin1(FillSql(!Server().isEmpty())).arg(s.Name));
    fill.ParamByName("n")->SetAsInteger(rows);
    fill.ExecSQL();
    return *slot;
}

// A form with a lookup combo over one generated table, its drop-down open.
struct LookupForm {
    explicit LookupForm(int rows, bool sequential, TMatchMode mode = mmPrefix) : Form(nullptr) {
        LookupTable& t = TableOf(rows);
        Form.SetBounds(0, 0, 400, 300);
        Table = new TTable(&Form);
        Table->SetDatabaseName(t.DatabaseName());
        Table->SetTableName(t.TableName());
        Source = new TDataSource(&Form);
        Source->SetDataSet(Table);
        Combo = new TDBIncLookupCombo(&Form);
        Combo->SetParent(&Form);
        Combo->SetBounds(10, 10, 200, 25);
        Combo->SetLookupSource(Source);
        Combo->SetLinkField("VenueNo");
        Combo->SetLookupDisplay("Venue;Capacity");
        Combo->SetSequentialSearch(sequential);
        Combo->SetMatchMode(mode);
        Combo->SetAutoDropDown(adChanged);
        Combo->DropDownOptions()->SetTitles(true);
        Table->Open();
        Form.Show();
        Combo->Perform(CM_ENTER);
        Combo->DropDown(dsUser);
        QApplication::processEvents();
    }
    TForm Form;
    TTable* Table;
    TDataSource* Source;
    TDBIncLookupCombo* Combo;
};

void SendChar(QWidget* widget, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Paints what the keystroke changed now, not at the next event loop turn.
void Repaint(TDBIncLookupCombo* combo) {
    if (TDropDownGrid* grid = combo->DropDownGrid()) grid->Widget()->repaint();
    combo->Widget()->repaint();
}

// Three-letter prefixes of names spread over the table.
QStringList Words(int rows) {
    QStringList words;
    for (int k = 0; k < 256; ++k)
        words << VenueName(1 + (qint64(k) * 104729) % (rows - 1), rows).left(3).toLower();
    return words;
}

// Three letters from the middle of names spread over the table: each is in a
// few hundred names at most.
QStringList Middles(int rows) {
    QStringList words;
    for (int k = 0; k < 256; ++k)
        words << VenueName(1 + (qint64(k) * 104729) % (rows - 1), rows).mid(1, 3);
    return words;
}

// Types one word after another into the combo, each over the whole text;
// `shown` checks what a word left on the screen and in the table.
template <class Shown>
void TypeWords(benchmark::State& state, LookupForm& f, const QStringList& words, Shown shown,
               const char* failure) {
    QWidget* edit = f.Combo->Handle();
    int w = 0;
    long long keys = 0;
    for (auto _ : state) {
        const QString& word = words[w++ % words.size()];
        f.Combo->SelectAll();
        for (QChar c : word) {
            SendChar(edit, c);
            Repaint(f.Combo);
        }
        keys += word.size();
        if (!f.Combo->DropDownGrid() || !f.Combo->DropDownGrid()->Visible() || !shown(word)) {
            state.SkipWithError(failure);
            break;
        }
    }
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LookupIndexKeystroke(benchmark::State& state) {
    const int rows = int(state.range(0));
    LookupForm f(rows, false);
    TypeWords(
        state, f, Words(rows),
        [&](const QString& word) { return f.Combo->Text().startsWith(word, Qt::CaseInsensitive); },
        "the combo did not complete the word");
}

void BM_LookupContainsKeystroke(benchmark::State& state) {
    const int rows = int(state.range(0));
    LookupForm f(rows, false, mmContains);
    TypeWords(
        state, f, Middles(rows),
        [&](const QString& word) {
            return f.Combo->Text() == word &&
                   f.Table->FieldByName("Venue")->AsString().contains(word);
        },
        "the combo did not list the venues holding the word");
}

void BM_LookupScanKeystroke(benchmark::State& state) {
    const int rows = int(state.range(0));
    LookupForm f(rows, true);
    QWidget* edit = f.Combo->Handle();
    long long keys = 0;
    for (auto _ : state) {
        f.Combo->SelectAll();
        SendChar(edit, 'q'); // only the last row starts with Q
        Repaint(f.Combo);
        ++keys;
        if (f.Combo->Text() != QLatin1String("Quay End")) {
            state.SkipWithError("the scan did not reach the last row");
            break;
        }
        // Back to the first row, so the next scan starts from there again.
        state.PauseTiming();
        f.Table->First();
        state.ResumeTiming();
    }
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A line edit completing inline over a query model of the table.
struct CompleterPeer {
    explicit CompleterPeer(int rows) {
        static int serial = 0;
        Name = QStringLiteral("peer%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", Name);
        db.setDatabaseName(
            QDir(TableOf(rows).Dir.path()).filePath(DBEngine::TDatabase::DatabaseFileName()));
        db.open();
        Model = std::make_unique<QSqlQueryModel>();
        Model->setQuery("SELECT Venue FROM Venues", db);
        Completer = std::make_unique<QCompleter>();
        Completer->setModel(Model.get());
        Completer->setModelSorting(QCompleter::UnsortedModel);
        Completer->setCaseSensitivity(Qt::CaseInsensitive);
        Completer->setCompletionMode(QCompleter::InlineCompletion);
        Edit = std::make_unique<QLineEdit>();
        Edit->setCompleter(Completer.get());
        Edit->show();
    }
    ~CompleterPeer() {
        Edit.reset();
        Completer.reset();
        Model.reset();
        QSqlDatabase::database(Name).close();
        QSqlDatabase::removeDatabase(Name);
    }
    String Name;
    std::unique_ptr<QSqlQueryModel> Model;
    std::unique_ptr<QCompleter> Completer;
    std::unique_ptr<QLineEdit> Edit;
};

// The first keystroke of a fresh completer, which reads the whole model.
void BM_QCompleterFirstKeystroke(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QStringList words = Words(rows);
    int w = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto peer = std::make_unique<CompleterPeer>(rows);
        const QString word = words[w++ % words.size()];
        state.ResumeTiming();
        SendChar(peer->Edit.get(), word[0]);
        peer->Edit->repaint();
        state.PauseTiming();
        if (!peer->Edit->text().startsWith(word[0], Qt::CaseInsensitive))
            state.SkipWithError("QCompleter did not complete");
        peer.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_key"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keystrokes once the model has been read.
void BM_QCompleterKeystroke(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QStringList words = Words(rows);
    CompleterPeer peer(rows);
    SendChar(peer.Edit.get(), 'a'); // reads the model
    int w = 0;
    long long keys = 0;
    for (auto _ : state) {
        const QString& word = words[w++ % words.size()];
        peer.Edit->selectAll();
        for (QChar c : word) {
            SendChar(peer.Edit.get(), c);
            peer.Edit->repaint();
        }
        keys += word.size();
        if (!peer.Edit->text().startsWith(word, Qt::CaseInsensitive)) {
            state.SkipWithError("QCompleter did not complete the word");
            break;
        }
    }
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_LookupIndexKeystroke)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupContainsKeystroke)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupScanKeystroke)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCompleterFirstKeystroke)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCompleterKeystroke)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Resident size of the process in kilobytes.
long ResidentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Opens the combo with its drop-down over a table and types into it.
long ResidentAfterOpening(int rows) {
    LookupForm f(rows, false);
    SendChar(f.Combo->Handle(), 'm');
    Repaint(f.Combo);
    QApplication::processEvents();
    return ResidentKb();
}

double PerKeyMs(const TSummaryReporter& r, const std::string& name) {
    const TSummaryReporter::Result* result = r.Find(name + "/real_time");
    if (!result) return -1;
    auto it = result->Counters.find("us_per_key");
    return it == result->Counters.end() ? -1 : it->second * 1e3;
}

} // namespace

// The search combo's part of this program (BenchSearch.cpp).
void PrepareSearchBench();
void PrintSearchSummary(const TSummaryReporter& reporter);
void FinishSearchBench();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterDBLookupComboClasses();
    const bool server = !Server().isEmpty();
    if (!server) PrepareSearchBench();
    benchmark::Initialize(&argc, argv);
    const int sizes[] = {1000, 100000, 1000000};
    for (int rows : sizes)
        TableOf(rows);
    // Memory first, before the peers' models have grown the heap.
    const long small = ResidentAfterOpening(1000);
    const long large = ResidentAfterOpening(1000000);
    TSummaryReporter reporter;
    if (server) {
        // The peers and the search combo work on SQLite files only.
        benchmark::RunSpecifiedBenchmarks(&reporter, "BM_Lookup");
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }

    std::printf("\nLookup combo keystroke, whole cycle (ms), against QCompleter over "
                "QSqlQueryModel:\n");
    for (int rows : sizes) {
        const std::string n = "/" + std::to_string(rows);
        const double index = PerKeyMs(reporter, "BM_LookupIndexKeystroke" + n);
        const double scan = PerKeyMs(reporter, "BM_LookupScanKeystroke" + n);
        const double first =
            PerKeyMs(reporter, "BM_QCompleterFirstKeystroke" + n + "/iterations:3");
        const double later = PerKeyMs(reporter, "BM_QCompleterKeystroke" + n);
        const double contains = PerKeyMs(reporter, "BM_LookupContainsKeystroke" + n);
        std::printf("  %8d rows: index %8.3f ms (target <= 16: %s)\n", rows, index,
                    index >= 0 && index <= 16 ? "met" : "MISSED");
        std::printf("                 contains search %8.3f ms (target <= 16: %s)\n", contains,
                    contains >= 0 && contains <= 16 ? "met" : "MISSED");
        if (server) {
            std::printf("                 sequential scan to the last row %8.3f ms\n", scan);
            continue;
        }
        std::printf("                 QCompleter first keystroke %10.3f ms, ratio %8.1fx "
                    "(target >= 20x: %s)\n",
                    first, first / index, first / index >= 20 ? "met" : "MISSED");
        std::printf("                 QCompleter later keystrokes %9.3f ms, ratio %8.2fx\n", later,
                    later / index);
        std::printf("                 sequential scan to the last row %8.3f ms%s\n", scan,
                    rows == 1000000
                        ? (scan <= 100 ? " (target <= 100: met)" : " (target <= 100: MISSED)")
                        : "");
    }
    std::printf("\nResident size after opening the combo: %ld kB over 1,000 rows, %ld kB over "
                "1,000,000 rows, difference %.1f MB (target <= 10 MB: %s)\n",
                small, large, (large - small) / 1024.0,
                (large - small) <= 10 * 1024 ? "met" : "MISSED");
    if (!server) {
        PrintSearchSummary(reporter);
        FinishSearchBench();
    }
    benchmark::Shutdown();
    return 0;
}
