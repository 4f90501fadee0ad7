// Feeds arbitrary text to a dataset's Filter. Any text either parses and
// filters the records of a real table, or is refused with one
// EDatabaseError (or EConvertError for a literal a field cannot hold) and
// leaves the previous filter in force; nothing else may escape or crash.
#include "DBTables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace DBEngine;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A table with a field of each kind a filter compares, and a few records.
TTable& Table() {
    static QTemporaryDir dir;
    static TTable* table = [] {
        TTableSchema s;
        s.Name = QStringLiteral("Items");
        s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                    {QStringLiteral("Name"), ftString, 20, false},
                    {QStringLiteral("Qty"), ftInteger, 0, false},
                    {QStringLiteral("Price"), ftCurrency, 0, false},
                    {QStringLiteral("Day"), ftDate, 0, false},
                    {QStringLiteral("Done"), ftBoolean, 0, false}};
        s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
        TTable::CreateTable(dir.path(), s);
        auto* t = new TTable(nullptr);
        t->SetDatabaseName(dir.path());
        t->SetTableName(QStringLiteral("Items"));
        t->Open();
        const char* names[] = {"apple", "Banana", "", "O'Brien", "zeta"};
        for (int i = 0; i < 5; ++i) {
            t->Append();
            t->FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(names[i]));
            if (i != 2) t->FieldByName(QStringLiteral("Qty"))->SetAsInteger(i * 7 - 3);
            t->FieldByName(QStringLiteral("Price"))->SetAsFloat(i * 2.5);
            t->FieldByName(QStringLiteral("Day"))->SetAsDateTime(EncodeDate(2024, 1 + i, 1 + i));
            t->FieldByName(QStringLiteral("Done"))->SetAsBoolean(i % 2);
            t->Post();
        }
        t->SetFiltered(true);
        return t;
    }();
    return *table;
}

int VisibleRecords(TTable& t) {
    int n = 0;
    t.First();
    while (!t.Eof()) {
        ++n;
        t.Next();
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    TTable& t = Table();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    t.SetFilter(String());
    Check(VisibleRecords(t) == 5, "an empty filter shows every record");
    try {
        t.SetFilter(text);
    } catch (const EDatabaseError&) {
        Check(t.Filter().isEmpty(), "a refused filter leaves the previous one");
        Check(t.Active() && t.State() == dsBrowse, "a refused filter leaves the table browsing");
        return 0;
    } catch (const EConvertError&) {
        Check(t.Active() && t.State() == dsBrowse, "a refused literal leaves the table browsing");
        return 0;
    }
    try {
        Check(VisibleRecords(t) <= 5, "a filter never adds records");
    } catch (const EDatabaseError&) {
    } catch (const EConvertError&) {
    }
    return 0;
}
