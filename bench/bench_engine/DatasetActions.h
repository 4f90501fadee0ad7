#pragma once
// The dataset actions both engine benchmarks time, the same way on either
// engine: a TTable over the bench table in name order with a grid's window of
// records, and one loop per action, each reporting the statements and round
// trips it cost.

#include "CountedLoop.h"
#include "DBTables.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace BenchActions {

constexpr int kWindow = 20; // rows a grid shows

// Bench(Id auto-increment primary, Name string 20, Amount currency) with the
// non-unique index ByName on Name.
inline DBEngine::TTableSchema BenchSchema() {
    using namespace DBEngine;
    TTableSchema s;
    s.Name = QStringLiteral("Bench");
    s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                {QStringLiteral("Name"), ftString, 20, false},
                {QStringLiteral("Amount"), ftCurrency, 0, false}};
    s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false},
                 {QStringLiteral("ByName"), {QStringLiteral("Name")}, false, false, false}};
    return s;
}

// A data link that asks for a grid's window of records.
class TWindowLink : public TDataLink {
public:
    TWindowLink() { SetBufferCount(kWindow); }
};

// TTable over the table Bench of `databaseName`, ordered by ByName.
struct TableView {
    TTable table{nullptr};
    TDataSource source{nullptr};
    TWindowLink link;
    explicit TableView(const String& databaseName) {
        table.SetDatabaseName(databaseName);
        table.SetTableName(QStringLiteral("Bench"));
        table.SetIndexName(QStringLiteral("ByName"));
        source.SetDataSet(&table);
        link.SetDataSource(&source);
    }
};

inline void FindNearest(benchmark::State& state, TTable& table, const std::vector<String>& probes) {
    size_t i = 0;
    TCountedLoop counted(state);
    for (auto _ : state)
        table.FindNearest({probes[i++ % probes.size()]});
}

// Next, twenty times: through one window's worth of records.
inline void NextPage(benchmark::State& state, TTable& table, const String& from) {
    table.FindNearest({from});
    TCountedLoop counted(state);
    for (auto _ : state) {
        for (int k = 0; k < kWindow; ++k)
            table.Next();
        if (table.Eof()) table.First();
    }
}

inline void EditPost(benchmark::State& state, TTable& table, const String& at) {
    TField* amount = table.FieldByName(QStringLiteral("Amount"));
    table.FindNearest({at});
    TCountedLoop counted(state);
    for (auto _ : state) {
        table.Edit();
        amount->SetAsFloat(amount->AsFloat() + 1);
        table.Post();
    }
}

// Appends records named "zz<n>", counting on from `inserted`.
inline void AppendPost(benchmark::State& state, TTable& table, qint64& inserted) {
    TField* name = table.FieldByName(QStringLiteral("Name"));
    TField* amount = table.FieldByName(QStringLiteral("Amount"));
    TCountedLoop counted(state);
    for (auto _ : state) {
        table.Append();
        name->SetAsString(QStringLiteral("zz%1").arg(inserted++));
        amount->SetAsFloat(1.5);
        table.Post();
    }
}

} // namespace BenchActions
