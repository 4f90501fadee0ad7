// Writes the sample tables into a database:
//   cellaris_datagen <directory | postgresql:// URI | alias>
// The directory (or the server's database) must exist and hold no tables yet.
#include "SampleRows.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdio>

using namespace DBEngine;

namespace {

void WriteTable(const TDatabasePtr& db, const SampleTable& table) {
    db->CreateTable(table.Schema);
    TTableCursor cursor(db, table.Schema.Name);
    for (const auto& row : table.Rows) {
        std::vector<TValue> stored;
        for (size_t i = 0; i < row.size(); ++i)
            stored.push_back(ToStorage(table.Schema.Fields[i].Type, row[i]));
        cursor.Insert(stored);
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts for the posters
    // Qt SVG names each clip-art feature it leaves out (one fish's shading
    // gradient); the pictures are whole without them, and a file that
    // cannot be read at all is reported as an error.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.svg.warning=false"));
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: cellaris_datagen <data directory | postgresql:// URI | alias>\n");
        return 2;
    }
    try {
        TDatabasePtr db = TDatabase::Create(QString::fromLocal8Bit(argv[1]));
        TWriteTransaction transaction(db.get());
        for (const SampleTable& table : MakeSampleTables())
            WriteTable(db, table);
        transaction.Commit();
    } catch (const Exception& e) {
        std::fprintf(stderr, "cellaris_datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
