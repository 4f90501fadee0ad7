// The search combo over a customers table of 1,000,000 generated rows, with
// a data grid and a data-aware edit on the searched table beside it:
// - a keystroke through the whole cycle (key event in, search on the clone,
//   drop-down grid repainted, completion shown in the edit), counting every
//   notification the searched table gives its links meanwhile (there must
//   be none: typing moves only the clone);
// - choosing the candidate with Enter (the searched table moved to the
//   clone's record, the grid and the edit on it repainted).
// Times are wall-clock, as the rest of this program's.
#include "BenchReport.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "IncDBSrc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 1000000;

// Counts every notification a data source gives its links.
class TCountingLink : public TDataLink {
public:
    long long Count = 0;

protected:
    void ActiveChanged() override { ++Count; }
    void DataSetChanged() override { ++Count; }
    void DataSetScrolled(int) override { ++Count; }
    void EditingChanged() override { ++Count; }
    void LayoutChanged() override { ++Count; }
    void RecordChanged(TField*) override { ++Count; }
};

// Company i: four letters, " Co ", the number (generated inside SQLite).
QString CompanyName(qint64 i) {
    QString s;
    s += QChar(char('A' + (i * 7919) % 26));
    s += QChar(char('a' + (i * 31) % 26));
    s += QChar(char('a' + (i * 131) % 26));
    s += QChar(char('a' + (i * 1031) % 26));
    return s + QStringLiteral(" Co ") + QString::number(i);
}

QTemporaryDir& CustomersDir() {
    static QTemporaryDir dir;
    static bool filled = false;
    if (filled) return dir;
    filled = true;
    DBEngine::TTableSchema s;
    s.Name = QStringLiteral("Customers");
    s.Fields = {{QStringLiteral("CustNo"), ftInteger, 0, true},
                {QStringLiteral("Company"), ftString, 30, false},
                {QStringLiteral("City"), ftString, 20, false}};
    s.Indexes = {{QString(), {QStringLiteral("CustNo")}, true, true, false},
                 {QStringLiteral("ByCompany"), {QStringLiteral("Company")}, false, false, true}};
    TTable::CreateTable(dir.path(), s);
    TQuery fill(nullptr);
    fill.SetDatabaseName(dir.path());
    fill.SQL()->SetText(
        "INSERT INTO Customers (CustNo, Company, City) "
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < :n) "
        "SELECT i, char(65 + (i * 7919) % 26) || char(97 + (i * 31) % 26) || "
        "char(97 + (i * 131) % 26) || char(97 + (i * 1031) % 26) || ' Co ' || i, "
        "'City ' || (i % 977) FROM c");
    fill.ParamByName("n")->SetAsInteger(kRows);
    fill.ExecSQL();
    return dir;
}

// The search combo, its drop-down open, over the customers in their primary
// order, with a grid and an edit bound to the same table.
struct SearchForm {
    SearchForm() : Form(nullptr) {
        Form.SetBounds(0, 0, 640, 480);
        Table = new TTable(&Form);
        Table->SetDatabaseName(CustomersDir().path());
        Table->SetTableName("Customers");
        Source = new TDataSource(&Form);
        Source->SetDataSet(Table);
        Combo = new TDBIncSearchCombo(&Form);
        Combo->SetParent(&Form);
        Combo->SetBounds(10, 10, 220, 25);
        Combo->SetLookupSource(Source);
        Combo->SetLookupDisplay("Company;City");
        Combo->SetAutoDropDown(adChanged);
        Combo->DropDownOptions()->SetTitles(true);
        City = new TDBEdit(&Form);
        City->SetParent(&Form);
        City->SetBounds(260, 10, 140, 25);
        City->SetDataSource(Source);
        City->SetDataField("City");
        Grid = new TDBGrid(&Form);
        Grid->SetParent(&Form);
        Grid->SetBounds(10, 220, 600, 240);
        Grid->SetDataSource(Source);
        Table->Open();
        Counter.SetDataSource(Source);
        Form.Show();
        Combo->Perform(CM_ENTER);
        Combo->DropDown(dsUser);
        QApplication::processEvents();
    }
    ~SearchForm() { Counter.SetDataSource(nullptr); }
    TForm Form;
    TTable* Table;
    TDataSource* Source;
    TDBIncSearchCombo* Combo;
    TDBEdit* City;
    TDBGrid* Grid;
    TCountingLink Counter;
};

// Made once, freed by FinishSearchBench while the application still exists.
std::unique_ptr<SearchForm> gForm;

SearchForm& Form() {
    if (!gForm) gForm = std::make_unique<SearchForm>();
    return *gForm;
}

void SendKey(QWidget* widget, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

void SendChar(QWidget* widget, QChar c) {
    SendKey(widget, Qt::Key(c.toUpper().unicode()), QString(c));
}

// Three-letter prefixes of companies spread over the table.
QStringList Words() {
    QStringList words;
    for (int k = 0; k < 256; ++k)
        words << CompanyName(1 + (qint64(k) * 104729) % (kRows - 1)).left(3).toLower();
    return words;
}

// Types a word into the combo, painting after every key what it changed.
void TypeWord(SearchForm& f, const QString& word) {
    f.Combo->SelectAll();
    for (QChar c : word) {
        SendChar(f.Combo->Handle(), c);
        if (TDropDownGrid* grid = f.Combo->DropDownGrid()) grid->Widget()->repaint();
        f.Combo->Widget()->repaint();
    }
}

long long gTypingNotifications = -1;

void BM_SearchKeystroke(benchmark::State& state) {
    SearchForm& f = Form();
    const QStringList words = Words();
    const String before = f.Table->FieldByName("Company")->AsString();
    f.Counter.Count = 0;
    int w = 0;
    long long keys = 0;
    for (auto _ : state) {
        const QString& word = words[w++ % words.size()];
        TypeWord(f, word);
        keys += word.size();
        if (!f.Combo->Text().startsWith(word, Qt::CaseInsensitive) || !f.Combo->DropDownGrid() ||
            !f.Combo->DropDownGrid()->Visible()) {
            state.SkipWithError("the combo did not complete the word");
            break;
        }
    }
    gTypingNotifications = f.Counter.Count;
    if (f.Table->FieldByName("Company")->AsString() != before)
        state.SkipWithError("typing moved the searched table");
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SearchChoose(benchmark::State& state) {
    SearchForm& f = Form();
    const QStringList words = Words();
    int w = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TypeWord(f, words[w++ % words.size()]);
        const String candidate = f.Combo->Text();
        state.ResumeTiming();
        SendKey(f.Combo->Handle(), Qt::Key_Return, QStringLiteral("\r"));
        f.Grid->Widget()->repaint();
        f.City->Widget()->repaint();
        f.Combo->Widget()->repaint();
        state.PauseTiming();
        if (f.Table->FieldByName("Company")->AsString() != candidate ||
            f.City->Text() != f.Table->FieldByName("City")->AsString()) {
            state.SkipWithError("the choice did not move the searched table");
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SearchKeystroke)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchChoose)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

void PrepareSearchBench() {
    RegisterDBSearchComboClasses();
    CustomersDir();
}

void PrintSearchSummary(const TSummaryReporter& reporter) {
    // Wall-clock runs carry the suffix in their names.
    const auto find = [&](const std::string& name) {
        const TSummaryReporter::Result* r = reporter.Find(name + "/real_time");
        return r ? r : reporter.Find(name);
    };
    const TSummaryReporter::Result* key = find("BM_SearchKeystroke");
    const TSummaryReporter::Result* choose = find("BM_SearchChoose");
    const double keyMs =
        key && key->Counters.count("us_per_key") ? key->Counters.at("us_per_key") * 1e3 : -1;
    const double chooseMs = choose ? choose->Time : -1;
    std::printf("\nSearch combo over %d rows, a grid and an edit on the searched table:\n", kRows);
    std::printf("  keystroke (search on the clone, drop-down repainted, completion) %8.3f ms "
                "(target <= 16: %s)\n",
                keyMs, keyMs >= 0 && keyMs <= 16 ? "met" : "MISSED");
    std::printf("  choosing with Enter (table moved, grid and edit repainted)       %8.3f ms "
                "(target <= 16: %s)\n",
                chooseMs, chooseMs >= 0 && chooseMs <= 16 ? "met" : "MISSED");
    std::printf("  notifications to the searched table's links while typing: %lld (target 0: "
                "%s)\n",
                gTypingNotifications, gTypingNotifications == 0 ? "met" : "MISSED");
}

void FinishSearchBench() {
    gForm.reset();
}
