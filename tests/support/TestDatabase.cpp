/*
 * Gives each test a database of its own: a temporary SQLite folder by default, or a fresh schema
 * on the PostgreSQL server, reached through a URI that pins search_path to it. Helpers open a
 * separate libpq or SQLite connection per call and throw runtime_error with the SQL and the
 * driver's message. Static members drive the server's control script and edit pg_hba.conf, which
 * takes effect only after ReloadServer.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

String ServerUri() {
    const String uri = qEnvironmentVariable("CELLARIS_TEST_POSTGRES");
    if (uri.isEmpty())
        throw std::runtime_error("CELLARIS_TEST_POSTGRES is not set: run the server suites "
                                 "through scripts/run-tests.sh (scripts/with-postgres.sh)");
    return uri;
}

// Runs SQL on its own connection to `uri`; throws with the server's message.
void ExecOn(const String& uri, const String& sql) {
    PGconn* conn = PQconnectdb(uri.toUtf8().constData());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        // Discards notices, such as the one DROP SCHEMA IF EXISTS raises for a missing schema,
        // which libpq would otherwise print to stderr.
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        // PQexec accepts several semicolon-separated statements, which the constructor's
        // drop-and-create relies on.
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            error = PQresultErrorMessage(r);
        PQclear(r);
    }
    // Runs on the failure path too, since PQconnectdb returns a connection object even when
    // connecting fails.
    PQfinish(conn);
    if (!error.empty()) throw std::runtime_error(sql.toStdString() + ": " + error);
}

void Control(const char* command) {
    const String ctl = qEnvironmentVariable("CELLARIS_TEST_POSTGRES_CTL");
    if (ctl.isEmpty()) throw std::runtime_error("CELLARIS_TEST_POSTGRES_CTL is not set");
    QProcess p;
    p.start(ctl, {QString::fromLatin1(command)});
    // A run longer than 60 seconds counts as a failure, like a nonzero exit.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error(std::string("pg_ctl ") + command + " failed");
}

} // namespace

bool TTestDatabase::OnServer() {
    return qEnvironmentVariable("CELLARIS_TEST_ENGINE") == QLatin1String("postgresql");
}

TTestDatabase::TTestDatabase() {
    if (!OnServer()) {
        FDir = std::make_unique<QTemporaryDir>();
        if (FDir->isValid()) FName = FDir->path();
        return;
    }
    // The pid separates parallel test processes and the counter separates databases in one
    // process, so the second one in pid 4312 is t4312_2.
    static std::atomic<int> counter{0};
    FSchema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    const String uri = ServerUri();
    // Dropping first clears a schema that an earlier process with the same pid left behind.
    ExecOn(uri, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(FSchema));
    // %3D is the URL-encoded '=', so libpq passes -csearch_path=<schema>; '&' is used when the URI
    // already has a query.
    FName = uri + (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
            QStringLiteral("options=-csearch_path%3D") + FSchema;
}

TTestDatabase::~TTestDatabase() {
    // A folder database needs nothing here, because QTemporaryDir removes its folder.
    if (FSchema.isEmpty()) return;
    try {
        ExecOn(ServerUri(), QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(FSchema));
    } catch (const std::exception&) {
        // A server a test stopped drops the whole cluster at the end anyway.
    }
}

String TTestDatabase::Folder() const {
    return FDir ? FDir->path() : String();
}

void TTestDatabase::ExecAsOtherClient(const String& sql) const {
    if (!FSchema.isEmpty()) {
        ExecOn(FName, sql);
        return;
    }
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so this fails until the engine has created the file.
    const QByteArray file = (FDir->path() + QStringLiteral("/cellaris.sqlite")).toUtf8();
    std::string error;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else {
        // Waits up to 5 seconds when the engine holds the lock.
        sqlite3_busy_timeout(db, 5000);
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            error = message ? message : "failed";
        sqlite3_free(message);
    }
    sqlite3_close(db);
    if (!error.empty()) throw std::runtime_error(sql.toStdString() + ": " + error);
}

void TTestDatabase::StopServer() {
    Control("stop");
}

void TTestDatabase::StartServer() {
    Control("start");
}

void TTestDatabase::ReloadServer() {
    Control("reload");
}

void TTestDatabase::PrependAccessRule(const String& line) {
    const String path = qEnvironmentVariable("CELLARIS_TEST_POSTGRES_DATA") + "/pg_hba.conf";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read pg_hba.conf");
    const QByteArray rules = file.readAll();
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write pg_hba.conf");
    // The new line goes first because the server uses the first rule that matches.
    file.write(line.toUtf8() + '\n' + rules);
}
