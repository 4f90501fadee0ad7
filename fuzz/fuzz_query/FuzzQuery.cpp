// Feeds arbitrary text to the readers that turn query text into a query:
// the parameter scan of TQuery.SQL, the simple-select reader that decides
// whether a query can be live, and opening the query live on a real
// database. Any text ends in an open query or one EDatabaseError /
// EDBEngineError, never a crash. Statements that would write, attach files
// or run away are refused by SQLite through an authorizer and a step budget,
// so the harness itself changes nothing on disk.
#include "DBTables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

using namespace DBEngine;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

int ReadOnly(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

int Steps = 0;
int Budget(void*) {
    return ++Steps > 2000 ? 1 : 0; // about two million virtual machine steps
}

struct Database {
    QTemporaryDir dir;
    TDatabasePtr db;
    Database() {
        TTableSchema s;
        s.Name = QStringLiteral("Items");
        s.Fields = {{QStringLiteral("Id"), ftAutoInc, 0, false},
                    {QStringLiteral("Name"), ftString, 20, false},
                    {QStringLiteral("Price"), ftCurrency, 0, false}};
        s.Indexes = {{QString(), {QStringLiteral("Id")}, true, true, false}};
        TTable::CreateTable(dir.path(), s);
        db = TDatabase::Open(dir.path());
        TTableCursor c(db, QStringLiteral("Items"));
        for (int i = 0; i < 3; ++i)
            c.Insert({TValue(), QStringLiteral("n%1").arg(i), 1.5 * i});
        sqlite3* h = db->Handle();
        sqlite3_set_authorizer(h, ReadOnly, nullptr);
        sqlite3_progress_handler(h, 1000, Budget, nullptr);
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Database database;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    // Whether the text is a simple select, and of which table.
    const String table = TQueryCursor::SimpleSelectTable(text);
    Check(table.isEmpty() || text.contains(QLatin1String("from"), Qt::CaseInsensitive),
          "a simple select has a FROM");

    TQuery q(nullptr);
    q.SetDatabaseName(database.dir.path());
    q.SQL()->SetText(text);
    for (int i = 0; i < q.ParamCount(); ++i) {
        const String p = q.Params().Items(i)->Name();
        Check(!p.isEmpty() && text.contains(QLatin1Char(':') + p, Qt::CaseInsensitive),
              "a parameter is a name after ':' in the text");
        q.Params().Items(i)->SetAsInteger(i);
    }
    q.SetRequestLive(true);
    Steps = 0;
    try {
        q.Open();
        Check(q.Active(), "an opened query is active");
        int n = 0;
        while (!q.Eof() && n++ < 50)
            q.Next();
        q.Close();
    } catch (const EDatabaseError&) {
        Check(!q.Active(), "a query that failed to open stays closed");
    } catch (const EConvertError&) {
        Check(!q.Active(), "a query that failed to open stays closed");
    }
    return 0;
}
