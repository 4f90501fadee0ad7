// The data grid at 1,000 and 1,000,000 rows: a full repaint of 30 rows by
// 6 columns (the grid widget rendered into an image) and a page-down. A grid
// reads only the rows it shows, so the large table should cost about what
// the small one does; the ratios are printed at the end. A QTableView over a
// model holding the same 30 x 6 texts is rendered in the same run as the Qt
// peer of the repaint.
//
// The same grid with controls hosted in it (a check box painted into every
// row of the Boolean column, an editor over the City column) is repainted
// against the plain grid; its peer is a QTableView whose Boolean column is a
// check-state column and whose City column uses the default delegate.

#include "BenchReport.h"
#include "DBGrids.h"
#include "DBTables.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Tickora.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace DBEngine;

namespace {

// Number of data rows the grid is sized to show; Data resizes the grid until its link buffers this
// many records, and BM_Grid_Repaint skips unless the link's record count equals it.
constexpr int kRows = 30;

// The grid parent of an in-place editor: sized to the cell, over the
// current cell only.
class TEditorGridParent : public TGridParent {
public:
    explicit TEditorGridParent(TWinControl* control) : TGridParent(control) {
        SetSizeToCell(true);
        SetCurrentCellOnly(true);
    }
};

// State for one row count, built once by Data and then reused by every benchmark run for that
// count. dir holds the database folder. The table, data source and grid are created with the form
// as their owner. widgetsBefore and widgetsAfter count the grid widget's Qt children before and
// after Host.
struct Fixture {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TForm> form;
    TTable* table = nullptr;
    TDBGrid* grid = nullptr;
    QImage image;
    // Hosted controls, made on first use.
    TTickora* box = nullptr;
    TEdit* editor = nullptr;
    std::unique_ptr<TEditorGridParent> editorParent;
    int widgetsBefore = 0, widgetsAfter = 0;
};

// Keyed by row count, so 1,000 and 1,000,000 each get one database and grid. main clears it while
// the QApplication is still alive.
std::map<qint64, Fixture>& Fixtures() {
    static std::map<qint64, Fixture> cache;
    return cache;
}

// Creates Bench with six fields and inserts `rows` records in one write transaction, reusing one
// statement via Bind, Step and Reset. For i = 12 the record is: Name "Customer 00000012", City
// cities[5] = "Bergen", Qty 12, Price 3.0, Active 0.
void FillTable(const String& path, qint64 rows) {
    TDatabasePtr db = TDatabase::Create(path);
    TTableSchema s;
    s.Name = QStringLiteral("Bench");
    s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                {QStringLiteral("Name"), ftString, 20, false},
                {QStringLiteral("City"), ftString, 14, false},
                {QStringLiteral("Qty"), ftInteger, 0, false},
                {QStringLiteral("Price"), ftCurrency, 0, false},
                {QStringLiteral("Active"), ftBoolean, 0, false}};
    s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
    db->CreateTable(s);
    const char* cities[] = {"Lisbon", "Oslo", "Turin", "Ghent", "Porto", "Bergen", "Lyon"};
    TWriteTransaction tx(db.get());
    TStatement ins(db.get(),
                   QStringLiteral("INSERT INTO Bench (Name, City, Qty, Price, Active) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   QStringLiteral("fill"));
    for (qint64 i = 0; i < rows; ++i) {
        ins.Bind(1, QStringLiteral("Customer %1").arg(i, 8, 10, QLatin1Char('0')));
        ins.Bind(2, QString::fromLatin1(cities[i % 7]));
        ins.Bind(3, qint64(i % 977));
        // Price cycles from 0 to 2499.75 in quarter steps (9999 / 4 at the top).
        ins.Bind(4, double(i % 10000) / 4);
        ins.Bind(5, qint64(i % 2));
        ins.Step();
        ins.Reset();
    }
    // A single commit after the loop, rather than one per insert.
    tx.Commit();
}

// A non-null grid marks the fixture as built, so only the first call for a row count pays for
// filling the table. That call happens before any timed loop.
Fixture& Data(qint64 rows) {
    Fixture& f = Fixtures()[rows];
    if (f.grid) return f;
    f.dir = std::make_unique<QTemporaryDir>();
    FillTable(f.dir->path(), rows);
    f.form = std::make_unique<TForm>(nullptr);
    f.form->SetBounds(0, 0, 1000, 800);
    f.table = new TTable(f.form.get());
    f.table->SetDatabaseName(f.dir->path());
    f.table->SetTableName(QStringLiteral("Bench"));
    auto* source = new TDataSource(f.form.get());
    source->SetDataSet(f.table);
    f.table->Open();
    f.grid = new TDBGrid(f.form.get());
    f.grid->SetParent(f.form.get());
    f.grid->SetBounds(0, 0, 760, 200);
    f.grid->SetDataSource(source);
    f.grid->HandleNeeded();
    // Grow the grid until exactly 30 data rows fit.
    int height = 200;
    // Grows the grid 4 pixels at a time until at least kRows rows fit, then shrinks it one pixel
    // at a time. Each height change is also sent as WM_SIZE, with width and height packed into the
    // lParam.
    while (f.grid->DataLink()->BufferCount() < kRows) {
        height += 4;
        f.grid->SetHeight(height);
        f.grid->Perform(WM_SIZE, 0, MakeLParam(f.grid->Width(), height));
    }
    while (f.grid->DataLink()->BufferCount() > kRows) {
        f.grid->SetHeight(--height);
        f.grid->Perform(WM_SIZE, 0, MakeLParam(f.grid->Width(), height));
    }
    // Sized to the grid and reused by every render on this fixture.
    f.image = QImage(f.grid->Width(), f.grid->Height(), QImage::Format_RGB32);
    return f;
}

void BM_Grid_Repaint(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    // Guards the shape of the measured work. Without this check, a grid showing other than 30 x 6
    // cells would still report a time.
    if (f.grid->DataLink()->RecordCount() != kRows || f.grid->FieldCount() != 6) {
        state.SkipWithError("the grid does not show 30 rows of 6 columns");
        return;
    }
    for (auto _ : state) {
        f.grid->Widget()->render(&f.image);
        // Touching the rendered bits keeps the render from being optimised away.
        benchmark::DoNotOptimize(f.image.constBits());
    }
    // For example, 30 rows x 6 fields reports 180 cells.
    state.counters["cells"] = double(kRows * f.grid->FieldCount());
}

// Attaches the check box and the editor to the grid of `f`.
void Host(Fixture& f) {
    // Does nothing if the controls are already hosted. widgetsBefore is counted first, so the
    // difference reflects only the two hosted controls.
    if (f.box) return;
    f.widgetsBefore = int(f.grid->Widget()->findChildren<QWidget*>().size());
    auto* source = f.grid->DataSource();
    // The check box is bound to Active through the grid's own data source and hosted in the Active
    // column. The editor below is hosted in the City column through TEditorGridParent.
    f.box = new TTickora(f.form.get());
    f.box->SetParent(f.form.get());
    f.box->SetDataSource(source);
    f.box->SetDataField(QStringLiteral("Active"));
    f.box->GridParent()->SetField(QStringLiteral("Active"));
    f.box->GridParent()->SetGrid(f.grid);
    f.box->GridParent()->SetActive(true);
    f.editor = new TEdit(f.form.get());
    f.editor->SetParent(f.form.get());
    f.editorParent = std::make_unique<TEditorGridParent>(f.editor);
    f.editorParent->SetField(QStringLiteral("City"));
    f.editorParent->SetGrid(f.grid);
    f.editorParent->SetActive(true);
    f.widgetsAfter = int(f.grid->Widget()->findChildren<QWidget*>().size());
}

// The grid parent built over the editor is released before the editor is deleted. The pointers are
// then nulled so a later Host call builds the controls again.
void Unhost(Fixture& f) {
    if (!f.box) return;
    f.editorParent.reset();
    delete f.editor;
    delete f.box;
    f.box = nullptr;
    f.editor = nullptr;
}

void BM_Grid_HostedRepaint(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    Host(f);
    // If the grid parent did not become active, the measurement would just be a plain repaint, so
    // the run is skipped.
    if (!f.box->GridParent()->Active()) {
        state.SkipWithError("the check box did not attach");
        return;
    }
    f.grid->SetSelectedIndex(1); // the hosted editor's column is current
    for (auto _ : state) {
        f.grid->Widget()->render(&f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
    state.counters["widgets"] = f.widgetsAfter - f.widgetsBefore;
    // Unhosts after the loop so that later benchmarks on this fixture paint the plain grid.
    Unhost(f);
}

void BM_Grid_PageDown(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    // Starts at the first record. When paging reaches the end, the rewind is done with timing
    // paused, so only page-downs are measured.
    f.table->First();
    for (auto _ : state) {
        if (f.table->Eof()) {
            state.PauseTiming();
            f.table->First();
            state.ResumeTiming();
        }
        // Sends a Page Down keystroke to the grid.
        f.grid->Perform(WM_KEYDOWN, VK_NEXT);
    }
}

void BM_Grid_PageDownAndRepaint(benchmark::State& state) {
    Fixture& f = Data(state.range(0));
    f.table->First();
    for (auto _ : state) {
        if (f.table->Eof()) {
            state.PauseTiming();
            f.table->First();
            state.ResumeTiming();
        }
        f.grid->Perform(WM_KEYDOWN, VK_NEXT);
        f.grid->Widget()->render(&f.image);
    }
}

// The Qt peer: a table view over a model with the same 30 x 6 texts.
void BM_QtTableView_Repaint(benchmark::State& state) {
    // Uses the 1,000-row fixture. The loop copies the display texts of the first 30 records into
    // the model, and its increment advances the table one record per model row.
    Fixture& f = Data(1000);
    QStandardItemModel model(kRows, 6);
    f.table->First();
    for (int r = 0; r < kRows; ++r, f.table->Next())
        for (int c = 0; c < 6; ++c)
            model.setItem(r, c, new QStandardItem(f.table->Fields(c)->DisplayText()));
    QTableView view;
    view.setModel(&model);
    view.resize(f.grid->Width(), f.grid->Height());
    // Uses the grid's row height, so the view lays out rows at the same height as the grid.
    view.verticalHeader()->setDefaultSectionSize(f.grid->DefaultRowHeight());
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Each Arg is a separate run named like "BM_Grid_Repaint/1000". main looks results up by these
// names.
BENCHMARK(BM_Grid_Repaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_HostedRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_PageDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_PageDownAndRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtTableView_Repaint)->Unit(benchmark::kMicrosecond);

// The Qt peer of the hosted grid: the Boolean column as check states, the
// City column drawn by the default delegate.
void BM_QtTableView_CheckRepaint(benchmark::State& state) {
    Fixture& f = Data(1000);
    QStandardItemModel model(kRows, 6);
    f.table->First();
    for (int r = 0; r < kRows; ++r, f.table->Next())
        for (int c = 0; c < 6; ++c) {
            TField* field = f.table->Fields(c);
            auto* item = new QStandardItem;
            // The Active field becomes a checkable item with no text. Every other field becomes
            // text.
            if (field->FieldName() == QLatin1String("Active")) {
                item->setCheckable(true);
                item->setCheckState(field->AsBoolean() ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(field->DisplayText());
            }
            model.setItem(r, c, item);
        }
    QTableView view;
    view.setModel(&model);
    view.resize(f.grid->Width(), f.grid->Height());
    view.verticalHeader()->setDefaultSectionSize(f.grid->DefaultRowHeight());
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtTableView_CheckRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

// The QApplication is created first because the fixtures build widgets. The reporter keeps each
// run's time, and the summary afterwards prints the ratios and targets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterGridClasses();
    RegisterCheckBoxClasses();
    benchmark::Initialize(&argc, argv);
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n1,000,000-row time / 1,000-row time (target: at most 1.5):\n");
    for (const char* job : {"Repaint", "PageDown", "PageDownAndRepaint"}) {
        auto small = reporter.Results().find(std::string("BM_Grid_") + job + "/1000");
        auto large = reporter.Results().find(std::string("BM_Grid_") + job + "/1000000");
        // A ratio is printed only when both sizes ran and the small time is positive, so a missing
        // or zero result never divides.
        if (small != reporter.Results().end() && large != reporter.Results().end() &&
            small->second.Time > 0)
            std::printf("  %-20s 1,000 rows %9.1f us, 1,000,000 rows %9.1f us, ratio %5.2f\n", job,
                        small->second.Time, large->second.Time,
                        large->second.Time / small->second.Time);
    }
    // The full-repaint figure uses the 1,000,000-row run. Its time is in microseconds, so dividing
    // by 1000 gives milliseconds.
    auto repaint = reporter.Results().find("BM_Grid_Repaint/1000000");
    auto peer = reporter.Results().find("BM_QtTableView_Repaint");
    if (repaint != reporter.Results().end())
        std::printf("Full repaint of 30 rows x 6 columns: %.2f ms (target: under 5 ms)\n",
                    repaint->second.Time / 1000.0);
    if (repaint != reporter.Results().end() && peer != reporter.Results().end() &&
        peer->second.Time > 0)
        std::printf("QTableView repaint of the same cells: %.2f ms (grid / peer %.2f)\n",
                    peer->second.Time / 1000.0, repaint->second.Time / peer->second.Time);
    std::printf(
        "\nHosted check box and editor / plain grid (target: at most 2; peer: at most 1):\n");
    const double check = reporter.Time("BM_QtTableView_CheckRepaint");
    for (const char* size : {"1000", "1000000"}) {
        const double plain = reporter.Time(std::string("BM_Grid_Repaint/") + size);
        const double hosted = reporter.Time(std::string("BM_Grid_HostedRepaint/") + size);
        // Times that are not positive are skipped, such as a filtered-out run. The same check
        // guards the peer ratio below.
        if (plain <= 0 || hosted <= 0) continue;
        std::printf("  %8s rows: plain %8.1f us, hosted %8.1f us, hosted / plain %5.2f", size,
                    plain, hosted, hosted / plain);
        if (check > 0) std::printf(", hosted / QTableView with check states %5.2f", hosted / check);
        std::printf("\n");
    }
    // Only fixtures where Host ran have a non-zero widgetsAfter.
    for (auto& [rows, f] : Fixtures())
        if (f.widgetsAfter)
            std::printf("  Qt widgets added to the grid by two hosted controls: %d (target: 2 "
                        "plus the check box's cell panel)\n",
                        f.widgetsAfter - f.widgetsBefore);
    std::fflush(stdout);
    benchmark::Shutdown();
    // Destroys the fixtures' forms and temporary folders while the QApplication still exists.
    Fixtures().clear();
    return 0;
}
