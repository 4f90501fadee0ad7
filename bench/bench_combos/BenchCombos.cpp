// A keystroke through the whole search cycle of a TIncCombo (key event in,
// search, completion shown in the edit), against a QLineEdit whose QCompleter
// completes the same prefixes inline over the same strings (unsorted model,
// case-insensitive): the same key events in, the same completion shown.
#include "BenchReport.h"
#include "IncCombo.h"

#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// Deterministic words of 4 to 12 letters, first letter upper case.
QStringList MakeItems(int count) {
    QRandomGenerator rng(4711);
    QStringList items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int length = 4 + int(rng.bounded(9));
        QString s;
        for (int j = 0; j < length; ++j)
            s += QChar(char((j == 0 ? 'A' : 'a') + rng.bounded(26)));
        items << s;
    }
    return items;
}

// The words typed: three-letter lower-case prefixes of items spread over
// the list, so each keystroke extends a prefix that exists.
QStringList MakeWords(const QStringList& items) {
    QStringList words;
    for (int i = 0; i < 512; ++i)
        words << items[int((qint64(i) * 7919) % items.size())].left(3).toLower();
    return words;
}

void SendChar(QWidget* widget, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

void BM_IncComboKeystroke(benchmark::State& state) {
    const int count = int(state.range(0));
    const QStringList items = MakeItems(count);
    const QStringList words = MakeWords(items);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* combo = new TIncCombo(&form);
    combo->SetParent(&form);
    combo->SetBounds(10, 10, 150, 25);
    combo->Items()->SetStrings(items);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    QWidget* edit = combo->Handle();
    combo->Perform(CM_ENTER);
    // The first search builds the item index; that belongs to loading.
    SendChar(edit, 'a');
    int w = 0;
    long long keys = 0;
    for (auto _ : state) {
        const QString& word = words[w++ % words.size()];
        combo->SelectAll();
        for (QChar c : word)
            SendChar(edit, c);
        keys += word.size();
        if (!combo->Text().startsWith(word, Qt::CaseInsensitive)) {
            state.SkipWithError("the combo did not complete the word");
            break;
        }
    }
    state.SetItemsProcessed(keys);
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(changes);
}

void BM_QCompleterKeystroke(benchmark::State& state) {
    const int count = int(state.range(0));
    const QStringList items = MakeItems(count);
    const QStringList words = MakeWords(items);
    QStringListModel model(items);
    QCompleter completer;
    completer.setModel(&model);
    completer.setModelSorting(QCompleter::UnsortedModel);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setCompletionMode(QCompleter::InlineCompletion);
    // The standard way: a line edit with the completer; typed keys complete
    // inline, the completion selected after the typed prefix.
    QLineEdit edit;
    edit.setCompleter(&completer);
    edit.setText(items[0]);
    int w = 0;
    long long keys = 0;
    for (auto _ : state) {
        const QString& word = words[w++ % words.size()];
        edit.selectAll();
        for (QChar c : word)
            SendChar(&edit, c);
        keys += word.size();
        if (!edit.text().startsWith(word, Qt::CaseInsensitive)) {
            state.SkipWithError("QCompleter did not complete the word");
            break;
        }
    }
    state.SetItemsProcessed(keys);
    state.counters["us_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_IncComboKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QCompleterKeystroke)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterIncComboClasses();
    benchmark::Initialize(&argc, argv);
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per keystroke by item count, from the mean rows when repeated.
    std::map<int, double> combo, completer;
    for (const auto& [name, result] : reporter.Results()) {
        const auto slash = name.find('/');
        auto perKey = result.Counters.find("us_per_key");
        if (slash == std::string::npos || perKey == result.Counters.end()) continue;
        const int size = std::stoi(name.substr(slash + 1));
        if (name.rfind("BM_IncCombo", 0) == 0) combo[size] = perKey->second * 1e6;
        if (name.rfind("BM_QCompleter", 0) == 0) completer[size] = perKey->second * 1e6;
    }
    std::printf("\nTime per keystroke (microseconds) and ratio combo / QCompleter:\n");
    for (const auto& [size, comboTime] : combo) {
        const auto it = completer.find(size);
        if (it == completer.end()) continue;
        std::printf("  %7d items: TIncCombo %8.2f us, QCompleter %8.2f us, ratio %.3f%s\n", size,
                    comboTime, it->second, comboTime / it->second,
                    comboTime <= it->second ? "" : "  (slower than QCompleter)");
    }
    benchmark::Shutdown();
    return 0;
}
