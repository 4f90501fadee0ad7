#pragma once
// The database a test works on. By default a temporary folder, where the
// engine keeps an SQLite file; when the suite runs against the server
// (CELLARIS_TEST_ENGINE=postgresql, set by ctest for the "postgresql." copies
// of the suites), a schema of its own in the private PostgreSQL cluster that
// scripts/with-postgres.sh starts. The folder or the schema goes at the end.

#include "SysUtils.h"

#include <QTemporaryDir>
#include <memory>

class TTestDatabase {
public:
    TTestDatabase();
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    /// Whether this run's databases are on the server.
    static bool OnServer();
    bool IsValid() const { return !FName.isEmpty(); }
    /// What DatabaseName and TDatabase::Open take.
    const String& Name() const { return FName; }
    /// The folder of an SQLite database (empty on the server).
    String Folder() const;
    /// Runs SQL as another client of the same database would (its own
    /// connection), so the engine sees a change it did not make.
    void ExecAsOtherClient(const String& sql) const;
    /// The schema of this test on the server (empty in a folder).
    const String& Schema() const { return FSchema; }
    /// Stops, starts or reloads (its configuration) the server under the test.
    static void StopServer();
    static void StartServer();
    static void ReloadServer();
    /// Puts a line first in the server's pg_hba.conf (who connects, and how).
    static void PrependAccessRule(const String& line);

private:
    std::unique_ptr<QTemporaryDir> FDir;
    String FName;
    String FSchema;
};
