// The data-aware image over the sample fish pictures (200 x 150 and 200 x 130
// PNGs in the biolife table, copied to a temporary folder).
//
// A 20-row data grid over the table is repainted (the grid widget rendered
// into an image) with its Graphic column hosted by TPictora, which paints
// every row's picture, against the same grid without the hosted column,
// which shows "(GRAPHIC)". The hosted repaint is also measured with the
// decoded pictures dropped before each repaint, to show what decoding once
// per record saves. The Qt peer is a QTableView whose Graphic column shows
// the same pictures as decorations.
//
// One enlargement is measured from Enlarge to the pop-up's first paint, and
// its peer is a frameless QLabel that decodes and shows the same picture.

#include "DBGrids.h"
#include "DBTables.h"
#include "Forms.h"
#include "Pictora.h"
#include "WinApi.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr int kRows = 20;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TForm> form;
    TTable* table = nullptr;
    TDataSource* source = nullptr;
    TDBGrid* grid = nullptr;
    TPictora* image = nullptr;
    QImage canvas;
    bool ok = false;
};

// Made on first use; freed before the application object goes.
std::unique_ptr<Fixture>& TheFixture() {
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture& Data() {
    if (!TheFixture()) TheFixture() = std::make_unique<Fixture>();
    Fixture& f = *TheFixture();
    if (f.form) return f;
    QFile::copy(QStringLiteral(CELLARIS_SAMPLE_DATA), f.dir.filePath("cellaris.sqlite"));
    f.form = std::make_unique<TForm>(nullptr);
    f.form->SetBounds(0, 0, 1000, 800);
    f.table = new TTable(f.form.get());
    f.table->SetDatabaseName(f.dir.path());
    f.table->SetTableName(QStringLiteral("biolife"));
    f.source = new TDataSource(f.form.get());
    f.source->SetDataSet(f.table);
    f.table->Open();
    f.grid = new TDBGrid(f.form.get());
    f.grid->SetParent(f.form.get());
    f.grid->SetBounds(0, 0, 900, 200);
    f.grid->SetDataSource(f.source);
    f.grid->HandleNeeded();
    int height = 200;
    while (f.grid->DataLink()->BufferCount() < kRows) {
        height += 4;
        f.grid->SetHeight(height);
        f.grid->Perform(WM_SIZE, 0, MakeLParam(f.grid->Width(), height));
    }
    while (f.grid->DataLink()->BufferCount() > kRows) {
        f.grid->SetHeight(--height);
        f.grid->Perform(WM_SIZE, 0, MakeLParam(f.grid->Width(), height));
    }
    // The Graphic column in view: the grid starts at the Common_Name column.
    f.grid->SetLeftCol(f.grid->IndicatorOffset() + 2);
    f.canvas = QImage(f.grid->Width(), f.grid->Height(), QImage::Format_RGB32);
    f.image = new TPictora(f.form.get());
    f.image->SetParent(f.form.get());
    f.image->SetBounds(10, 10, 80, 40);
    f.image->SetDataSource(f.source);
    f.image->SetDataField(QStringLiteral("Graphic"));
    f.image->SetStretch(true);
    f.image->GridParent()->SetField(QStringLiteral("Graphic"));
    f.image->GridParent()->SetGrid(f.grid);
    f.ok = f.grid->DataLink()->RecordCount() == kRows;
    return f;
}

void Render(Fixture& f) {
    f.grid->Widget()->render(&f.canvas);
    benchmark::DoNotOptimize(f.canvas.constBits());
}

void BM_Grid_PlainRepaint(benchmark::State& state) {
    Fixture& f = Data();
    f.image->GridParent()->SetActive(false);
    if (!f.ok) state.SkipWithError("the grid does not show 20 rows");
    for (auto _ : state)
        Render(f);
}

void BM_Grid_HostedRepaint(benchmark::State& state) {
    Fixture& f = Data();
    f.image->GridParent()->SetActive(true);
    if (!f.ok || !f.image->GridParent()->Active()) state.SkipWithError("not hosted");
    Render(f);
    const int decoded = f.image->PictureCache().DecodeCount();
    for (auto _ : state)
        Render(f);
    state.counters["decodes"] = f.image->PictureCache().DecodeCount() - decoded;
    f.image->GridParent()->SetActive(false);
}

// The same repaint when every picture has to be decoded again.
void BM_Grid_HostedRepaintUncached(benchmark::State& state) {
    Fixture& f = Data();
    f.image->GridParent()->SetActive(true);
    for (auto _ : state) {
        const_cast<TPictureCache&>(f.image->PictureCache()).Clear();
        Render(f);
    }
    f.image->GridParent()->SetActive(false);
}

void BM_QtTableView_PictureRepaint(benchmark::State& state) {
    Fixture& f = Data();
    QStandardItemModel model(kRows, 5);
    f.table->First();
    const char* names[] = {"Common_Name", "Species Name", "Length (cm)", "Length_In", "Graphic"};
    for (int r = 0; r < kRows; ++r, f.table->Next())
        for (int c = 0; c < 5; ++c) {
            TField* field = f.table->FieldByName(QString::fromLatin1(names[c]));
            auto* item = new QStandardItem;
            if (c == 4) {
                QPixmap pixmap;
                pixmap.loadFromData(qobject_cast<TBlobField*>(field)->AsBytes());
                item->setData(pixmap, Qt::DecorationRole);
            } else {
                item->setText(field->DisplayText());
            }
            model.setItem(r, c, item);
        }
    QTableView view;
    view.setModel(&model);
    view.resize(f.grid->Width(), f.grid->Height());
    view.verticalHeader()->setDefaultSectionSize(f.grid->DefaultRowHeight());
    view.setIconSize(QSize(f.grid->ColWidths(f.grid->ColCount() - 1), f.grid->DefaultRowHeight()));
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Enlarge to the pop-up's first paint (a fresh pop-up each time, as each
// enlargement after a close makes one).
void BM_Pictora_Enlarge(benchmark::State& state) {
    Fixture& f = Data();
    f.image->GridParent()->SetActive(false);
    f.form->Show();
    f.table->First();
    const TPoint at = f.image->ClientToScreen(TPoint(0, 0));
    for (auto _ : state) {
        f.image->Enlarge(at);
        f.image->EnlargeImage()->Widget()->repaint();
        state.PauseTiming();
        f.image->HideEnlarged();
        f.image->DestroyEnlargeImage();
        state.ResumeTiming();
    }
    if (f.image->EnlargeImage()) state.SkipWithError("the pop-up stayed");
    f.form->Hide();
}

void BM_QLabel_ShowPicture(benchmark::State& state) {
    Fixture& f = Data();
    f.table->First();
    const QByteArray bytes =
        qobject_cast<TBlobField*>(f.table->FieldByName(QStringLiteral("Graphic")))->AsBytes();
    for (auto _ : state) {
        QLabel label;
        label.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        label.setAttribute(Qt::WA_ShowWithoutActivating);
        QPixmap pixmap;
        pixmap.loadFromData(bytes);
        label.setPixmap(pixmap);
        label.setGeometry(100, 100, pixmap.width(), pixmap.height());
        label.show();
        label.repaint();
        state.PauseTiming();
        label.hide();
        state.ResumeTiming();
    }
}

// ---- Memory scrolling a grid of large pictures ---------------------------------

// The process's resident memory and its peak since the last reset, in KB.
long StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ')[0].toLong();
    return -1;
}
void ResetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// 35 bytes of GIF whose logical screen is 8000 x 4000 pixels around a 1 x 1
// frame: decoded, the whole screen is filled (125 MB). `tag` (the frame's
// left edge) makes each blob different, as different records' blobs are.
QByteArray HugeGif(int tag) {
    QByteArray gif("GIF89a");
    QByteArray screen(7, '\0');
    qToLittleEndian<quint16>(8000, screen.data());
    qToLittleEndian<quint16>(4000, screen.data() + 2);
    screen[4] = char(0x80); // a global colour table of two colours
    gif += screen;
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    QByteArray frame("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    qToLittleEndian<quint16>(quint16(tag), frame.data() + 1);
    gif += frame;
    gif += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

// A real 2000 x 1500 picture (12 MB decoded) in a colour of its own.
QByteArray LargePng(int tag) {
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((tag * 37) % 360, 180, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Scrolls a 20-row grid with a hosted picture column through 24 records,
// one row at a time, painting the grid at each step; reports the growth of
// the peak resident memory over the scroll. Argument 0: blobs whose headers
// declare huge images; 1: real large pictures. Each pass starts with an empty
// picture cache.
void BM_Grid_ScrollLargePictures(benchmark::State& state) {
    constexpr int kRecords = 24;
    QTemporaryDir dir;
    DBEngine::TTableSchema schema;
    schema.Name = QStringLiteral("Pictures");
    schema.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                     {QStringLiteral("Graphic"), ftGraphic, 0, false}};
    schema.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
    TTable::CreateTable(dir.path(), schema);
    {
        TTable t(nullptr);
        t.SetDatabaseName(dir.path());
        t.SetTableName(schema.Name);
        t.Open();
        for (int i = 0; i < kRecords; ++i) {
            t.Append();
            qobject_cast<TBlobField*>(t.FieldByName(QStringLiteral("Graphic")))
                ->SetAsBytes(state.range(0) == 0 ? HugeGif(i) : LargePng(i));
            t.Post();
        }
    }
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 500);
    auto* table = new TTable(&form);
    table->SetDatabaseName(dir.path());
    table->SetTableName(schema.Name);
    auto* source = new TDataSource(&form);
    source->SetDataSet(table);
    table->Open();
    auto* grid = new TDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 420);
    grid->SetDataSource(source);
    grid->HandleNeeded();
    auto* image = new TPictora(&form);
    image->SetParent(&form);
    image->SetBounds(450, 10, 80, 40);
    image->SetDataSource(source);
    image->SetDataField(QStringLiteral("Graphic"));
    image->SetStretch(true);
    image->GridParent()->SetField(QStringLiteral("Graphic"));
    image->GridParent()->SetGrid(grid);
    image->GridParent()->SetActive(true);
    QImage canvas(grid->Width(), grid->Height(), QImage::Format_RGB32);
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const_cast<TPictureCache&>(image->PictureCache()).Clear();
        table->First();
        const long before = StatusKb("VmRSS:");
        ResetPeakMemory();
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) {
            grid->Widget()->render(&canvas);
            table->Next();
        }
        state.PauseTiming();
        peakMb = std::max(peakMb, (StatusKb("VmHWM:") - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MB"] = peakMb;
    state.counters["decodes"] = image->PictureCache().DecodeCount();
}

BENCHMARK(BM_Grid_PlainRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_HostedRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_HostedRepaintUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtTableView_PictureRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pictora_Enlarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QLabel_ShowPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_ScrollLargePictures)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                Times[r.benchmark_name()] = r.GetAdjustedRealTime(); // us
                auto peak = r.counters.find("peak_rss_growth_MB");
                if (peak != r.counters.end()) PeakMb[r.benchmark_name()] = peak->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
    std::map<std::string, double> PeakMb;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterDBCtrlsClasses();
    RegisterImageClasses();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const char* name) {
        auto it = reporter.Times.find(name);
        return it == reporter.Times.end() ? -1.0 : it->second;
    };
    const double plain = time("BM_Grid_PlainRepaint"), hosted = time("BM_Grid_HostedRepaint"),
                 uncached = time("BM_Grid_HostedRepaintUncached"),
                 peer = time("BM_QtTableView_PictureRepaint"), enlarge = time("BM_Pictora_Enlarge"),
                 label = time("BM_QLabel_ShowPicture");
    std::printf("\nRepaint of %d rows: plain %.1f us, hosted pictures %.1f us, ratio %.2f "
                "(target: at most 3)\n",
                kRows, plain, hosted, plain > 0 ? hosted / plain : 0.0);
    std::printf("  decoding every picture again each repaint: %.1f us (%.1fx the cached repaint)\n",
                uncached, hosted > 0 ? uncached / hosted : 0.0);
    std::printf("  Qt peer, QTableView with picture decorations: %.1f us (hosted / peer %.2f)\n",
                peer, peer > 0 ? hosted / peer : 0.0);
    std::printf("Enlargement, open to first paint: %.2f ms (target: under 30 ms); "
                "QLabel peer %.2f ms\n",
                enlarge / 1000.0, label / 1000.0);
    auto peak = [&](const char* name) {
        auto it = reporter.PeakMb.find(name);
        return it == reporter.PeakMb.end() ? -1.0 : it->second;
    };
    std::printf("Scrolling 24 records of large pictures, peak memory growth: %.0f MB for blobs "
                "declaring 8000 x 4000 pixels, %.0f MB for real 2000 x 1500 pictures "
                "(target: within the picture cache's 32 MB and one picture)\n",
                peak("BM_Grid_ScrollLargePictures/0/iterations:2"),
                peak("BM_Grid_ScrollLargePictures/1/iterations:2"));
    TheFixture().reset();
    return 0;
}
