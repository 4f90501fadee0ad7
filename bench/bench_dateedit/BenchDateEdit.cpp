// A keystroke through the date edit (key event in, field read and checked,
// parts updated, every field rewritten, text and selection shown) against a
// QDateEdit taking the same digits into its month section; and a full
// repaint of the calendar panel against one of a QCalendarWidget of the
// same size, both rendered through grab().
#include "DatEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// A function-local static, so the map exists before the first benchmark reports. RatioReporter
// fills it with microseconds per counted unit under each run's benchmark name, and PrintRatio and
// main read it back after the run.
std::map<std::string, double>& Times() {
    static std::map<std::string, double> times;
    return times;
}

void SendChar(QWidget* widget, QChar c) {
    // Press and release are delivered synchronously through sendEvent, so the edit has handled
    // both before the next line runs. The key code is the character's own code, which for the
    // digits typed here matches Qt's Key_0 to Key_9.
    QKeyEvent press(QEvent::KeyPress, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// The month typed alternates between 12 and 10: two keystrokes each time.
const char* const kMonths[] = {"12", "10"};

void BM_KalendoKeystroke(benchmark::State& state) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* edit = new TKalendo(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 150, 25);
    edit->SetCustomEditFormat("MM/DD/YYYY");
    edit->SetDate(EncodeDate(1997, 12, 31));
    QWidget* w = edit->Handle();
    edit->Perform(CM_ENTER);
    long long keys = 0;
    int i = 0;
    for (auto _ : state) {
        // Alternating between "12" and "10" makes each iteration change the month, so every
        // iteration does the full update rather than retyping the same value.
        const char* month = kMonths[i++ % 2];
        edit->Perform(EM_SETSEL, 2, 0); // the month field selected
        SendChar(w, QChar(month[0]));
        SendChar(w, QChar(month[1]));
        keys += 2;
        // The second digit tells the two words apart: "12" must give 12 and "10" must give 10. On
        // a mismatch the run stops with an error instead of timing keystrokes that did nothing.
        if (edit->Month() != (month[1] == '2' ? 12 : 10)) {
            state.SkipWithError("the date edit did not take the month");
            break;
        }
    }
    // kIsRate divides the key count by the elapsed seconds and kInvert turns that into seconds per
    // key. For example, 200,000 keys in one second gives 5e-6, which RatioReporter prints as 5 us.
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QDateEditKeystroke(benchmark::State& state) {
    QDateEdit edit(QDate(1997, 12, 31));
    // Qt's spelling of the same month/day/year layout, so both edits show the same text.
    edit.setDisplayFormat("MM/dd/yyyy");
    edit.resize(150, 25);
    long long keys = 0;
    int i = 0;
    for (auto _ : state) {
        const char* month = kMonths[i++ % 2];
        // Selecting the month section puts the typed digits in the same field that EM_SETSEL
        // selects in the other edit.
        edit.setSelectedSection(QDateTimeEdit::MonthSection);
        SendChar(&edit, QChar(month[0]));
        SendChar(&edit, QChar(month[1]));
        keys += 2;
        if (edit.date().month() != (month[1] == '2' ? 12 : 10)) {
            state.SkipWithError("QDateEdit did not take the month");
            break;
        }
    }
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A long custom format (developers' and locales' formats are not bounded):
// setting it rewrites every field of the text, and so does entering the edit.
// The work per field must not grow with the number of fields, so the time per
// field stays flat from 2,000 to 20,000 characters.
void BM_KalendoLongFormat(benchmark::State& state) {
    const int length = int(state.range(0));
    const String unit = QStringLiteral("MMM DD, YYYY - DDDD / ");
    String format;
    // The 22-character unit is repeated until the format is at least `length` long and then cut to
    // exactly `length`. At 2000, 91 units give 2002 characters, truncated to 2000, so the last
    // field may be cut short.
    while (format.size() < length)
        format += unit;
    format.truncate(length);
    const String shortFormat = QStringLiteral("MM/DD/YYYY");
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* edit = new TKalendo(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 150, 25);
    edit->SetCustomEditFormat(shortFormat);
    edit->SetDate(EncodeDate(1997, 12, 31));
    // The short format and the window handle are set up before the loop, so the first timed
    // iteration performs the same short-to-long switch as all later ones.
    edit->HandleNeeded();
    for (auto _ : state) {
        edit->SetCustomEditFormat(format); // set
        edit->Perform(CM_ENTER);           // focus
        // The check and the reset run with the timer paused, so only setting the format and
        // entering the edit are measured.
        state.PauseTiming();
        if (edit->Text().size() < length / 2 || edit->Month() != 12) {
            state.SkipWithError("the date edit did not show the long format");
            break;
        }
        // Leaving the edit and restoring the short format lets the next iteration switch to the
        // long format again.
        edit->Perform(CM_EXIT);
        edit->SetCustomEditFormat(shortFormat);
        state.ResumeTiming();
    }
    const int fields = FieldCount(format);
    state.counters["fields"] = fields;
    // Iterations times the field count, taken as an inverted rate, gives the time per field of one
    // set-and-focus.
    state.counters["us_per_field"] =
        benchmark::Counter(double(state.iterations()) * fields,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// This size is shared by the two calendar benchmarks. BM_CalendarRepaint records its widget's
// size, and BM_QCalendarWidgetRepaint uses it when it is valid, falling back to 290x190 otherwise.
QSize& CalendarSize() {
    static QSize size;
    return size;
}

void BM_CalendarRepaint(benchmark::State& state) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* cal = new TCustomCalendarEdit(&form);
    cal->SetParent(&form);
    cal->SetDate(EncodeDate(1997, 12, 17));
    cal->Relayout();
    QWidget* w = cal->Handle();
    CalendarSize() = w->size();
    for (auto _ : state) {
        QPixmap p = w->grab();
        benchmark::DoNotOptimize(p);
    }
    state.counters["us_per_paint"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QCalendarWidgetRepaint(benchmark::State& state) {
    QCalendarWidget cal;
    cal.setSelectedDate(QDate(1997, 12, 17));
    cal.resize(CalendarSize().isValid() ? CalendarSize() : QSize(290, 190));
    // Polishing here keeps style setup out of the first timed grab.
    cal.ensurePolished();
    for (auto _ : state) {
        QPixmap p = cal.grab();
        benchmark::DoNotOptimize(p);
    }
    state.counters["us_per_paint"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_KalendoKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QDateEditKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KalendoLongFormat)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QCalendarWidgetRepaint)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // Each benchmark sets only one of these counters. Runs that ended with an error are
            // skipped.
            for (const char* counter : {"us_per_key", "us_per_paint", "us_per_field"}) {
                auto it = run.counters.find(counter);
                if (it != run.counters.end())
                    Times()[run.benchmark_name()] = it->second.value * 1e6;
            }
        }
    }
};

// Nothing is printed when either benchmark has no recorded time. For example, 6 us against 4 us
// gives a ratio of 1.5, which is within the target of 2.
void PrintRatio(const char* what, const std::string& ours, const std::string& qts) {
    const auto a = Times().find(ours), b = Times().find(qts);
    if (a == Times().end() || b == Times().end()) return;
    const double ratio = a->second / b->second;
    std::printf("  %-10s %s %8.2f us, %s %8.2f us, ratio %.3f (target 2)%s\n", what, ours.c_str(),
                a->second, qts.c_str(), b->second, ratio, ratio <= 2 ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv) {
    // Without a display, Qt uses the offscreen platform, so the widgets can still be created and
    // grabbed.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterDateEditClasses();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nDate edit against Qt's peers (ours / Qt's):\n");
    PrintRatio("keystroke", "BM_KalendoKeystroke", "BM_QDateEditKeystroke");
    PrintRatio("repaint", "BM_CalendarRepaint", "BM_QCalendarWidgetRepaint");
    const auto a = Times().find("BM_KalendoLongFormat/2000"),
               b = Times().find("BM_KalendoLongFormat/20000");
    // Growth is the 20,000-character time divided by the 2,000-character one. For example, 0.6 us
    // against 0.5 us gives 1.2; a flat cost per field gives about 1.
    if (a != Times().end() && b != Times().end())
        std::printf("  long format, set and focus: %.2f us per field at 2,000 characters, "
                    "%.2f us at 20,000 (growth %.2f, target: flat)\n",
                    a->second, b->second, b->second / a->second);
    benchmark::Shutdown();
    return 0;
}
