// Datasets on a PostgreSQL server that goes away, refuses, or runs out of
// time: one clear error each, nothing half written, the edit kept in the
// record buffer, and everything working again once the server is back.
// Runs on a cluster of its own (scripts/with-postgres.sh), since it stops it.
#include "DBTables.h"
#include "TestDatabase.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace DBEngine;

namespace {

class ServerFaultTest : public ::testing::Test {
protected:
    // The database classes are registered once for the whole suite.
    static void SetUpTestSuite() { RegisterDBClasses(); }

    void SetUp() override {
        // An ASSERT failing in SetUp skips the test body, so nothing here touches a server that is
        // not the private one.
        ASSERT_TRUE(TTestDatabase::OnServer()) << "runs against the private server only";
        TTableSchema s;
        s.Name = QStringLiteral("Events");
        // EventNo numbers the records in the order they are inserted, so Opening gets 1 and
        // Premiere 2, and key order matches insertion order.
        s.Fields = {{QStringLiteral("EventNo"), ftAutoInc, 0, false},
                    {QStringLiteral("Name"), ftString, 30, true}};
        s.Indexes = {{QString(), {QStringLiteral("EventNo")}, true, true, false}};
        TTable::CreateTable(Data.Name(), s);
        Open(Table);
        for (const char* name : {"Opening", "Premiere"}) {
            Table.Append();
            Table.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(name));
            Table.Post();
        }
        // The fixture's table is left open on its first record, Opening, which several tests edit.
        Table.First();
    }

    // An empty name means the test database itself.
    void Open(TTable& t, const String& databaseName = String()) {
        t.SetDatabaseName(databaseName.isEmpty() ? Data.Name() : databaseName);
        t.SetTableName(QStringLiteral("Events"));
        t.Open();
    }

    // The names as another client reads them, in key order.
    QStringList StoredNames() {
        TTable other(nullptr);
        // The added application_name parameter makes this a separate connection, so it reads only
        // what was really stored.
        Open(other, Data.Name() + QStringLiteral("&application_name=other"));
        QStringList names;
        for (other.First(); !other.Eof(); other.Next())
            names << other.FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }

    // Returns the ErrorCode(0) of a thrown EDBEngineError, or 0 when the action succeeds. Other
    // exception types pass through. The message is copied only when a pointer is given.
    static int CodeOf(const std::function<void()>& action, String* message = nullptr) {
        try {
            action();
        } catch (const EDBEngineError& e) {
            if (message) *message = e.Message();
            return e.ErrorCode(0);
        }
        return 0;
    }

    TTestDatabase Data;
    TTable Table{nullptr};
};

TEST_F(ServerFaultTest, AServerThatCannotBeReachedIsOneErrorWithoutThePassword) {
    const struct {
        const char* what;
        String name;
    } cases[] = {
        {"a socket folder with no server",
         QStringLiteral("postgresql://cellaris:s3cret@/cellaris?host=/nonexistent-folder")},
        {"a password in the parameters",
         QStringLiteral("postgresql:///cellaris?host=/nonexistent-folder&password=s3cret")},
    };
    // Both URIs point at a socket folder with no server, one giving the password in the user part
    // and one as a parameter. The error must name the folder, must not contain the password, and
    // must leave the table closed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTable t(nullptr);
        String message;
        EXPECT_EQ(CodeOf([&] { Open(t, c.name); }, &message), ecConnectionLost);
        EXPECT_TRUE(message.contains(QStringLiteral("nonexistent-folder")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("s3cret"))) << message.toStdString();
        EXPECT_FALSE(t.Active());
    }
}

// A server that wants a password the password file and the environment do
// not give: the user is asked once per attempt, a wrong or declined password
// is one error, and no message holds the password.
TEST_F(ServerFaultTest, AServerThatAsksForAPasswordAsksTheUserOnce) {
    // The role with a password is created through another client and granted the test schema's
    // tables.
    Data.ExecAsOtherClient(
        QStringLiteral("CREATE ROLE login_test LOGIN PASSWORD 'right-pw'; GRANT USAGE ON SCHEMA "
                       "%1 TO login_test; GRANT ALL ON ALL TABLES IN SCHEMA %1 TO login_test")
            .arg(Data.Schema()));
    // pg_hba.conf rules are matched first to last, so the prepended rule applies to login_test
    // ahead of any other. ReloadServer makes the server read it.
    TTestDatabase::PrependAccessRule(QStringLiteral("local all login_test scram-sha-256"));
    TTestDatabase::ReloadServer();
    // The URI is the test database's, with the user swapped for the new role.
    const String uri =
        String(Data.Name())
            .replace(QStringLiteral("user=cellaris"), QStringLiteral("user=login_test"));
    // The prompt is cleared when the test ends, however it ends, so later tests never see it.
    auto forget = qScopeGuard([] { SetPasswordPrompt(nullptr); });
    const struct {
        const char* what;
        bool answers;
        const char* password;
        int code; // 0: the table opens
        const char* mentions;
    } cases[] = {
        {"the user declines", false, "", ecConnectionLost, "asks for a password"},
        {"a wrong password", true, "wrong-pw", ecConnectionLost, "password authentication failed"},
        {"the right password", true, "right-pw", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        String shown;
        // The prompt receives the connection text, fills in the password and returns whether the
        // user answered; each call is counted.
        SetPasswordPrompt([&](const String& connection, String& password) {
            ++asked;
            shown = connection;
            password = QString::fromLatin1(c.password);
            return c.answers;
        });
        TTable t(nullptr);
        String message;
        EXPECT_EQ(CodeOf([&] { Open(t, uri); }, &message), c.code);
        // Exactly one prompt per attempt is allowed. The connection shown must name the user, and
        // the message must never contain either password, both of which end in "-pw".
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(shown.contains(QStringLiteral("login_test"))) << shown.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.mentions))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("-pw"))) << message.toStdString();
        EXPECT_EQ(t.Active(), c.code == 0);
        if (t.Active())
            EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Opening"));
    }
}

TEST_F(ServerFaultTest, AnEditWhoseServerStopsKeepsItsValuesAndPostsOnceTheServerIsBack) {
    Table.Edit();
    Table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Gala"));
    // The scope guard restarts the server if an assertion ends the test early. It is dismissed
    // before the explicit start so the server is not started twice.
    TTestDatabase::StopServer();
    auto start = qScopeGuard([] { TTestDatabase::StartServer(); });
    String message;
    // While the server is down, Post fails and names the table. The dataset stays in dsEdit with
    // "Gala" still in its buffer.
    EXPECT_EQ(CodeOf([&] { Table.Post(); }, &message), ecConnectionLost);
    EXPECT_TRUE(message.contains(QStringLiteral("Events"))) << message.toStdString();
    EXPECT_EQ(Table.State(), dsEdit);
    EXPECT_EQ(Table.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Gala"));
    // Still down: the next try fails the same way and loses nothing.
    EXPECT_EQ(CodeOf([&] { Table.Post(); }), ecConnectionLost);
    EXPECT_EQ(Table.State(), dsEdit);

    start.dismiss();
    TTestDatabase::StartServer();
    Table.Post();
    EXPECT_EQ(Table.State(), dsBrowse);
    // The kept edit replaced Opening, and key order puts it first.
    EXPECT_EQ(StoredNames(), QStringList({"Gala", "Premiere"}));
}

TEST_F(ServerFaultTest, AConnectionLostInsideATransactionWritesNoneOfIt) {
    TDatabasePtr db = TDatabase::Open(Data.Name());
    TTableCursor cursor(db, QStringLiteral("Events"));
    {
        // Stopping and starting the server between the two inserts drops the connection while the
        // transaction is open.
        TWriteTransaction tx(db.get());
        cursor.Insert({TValue(), QStringLiteral("First half")});
        TTestDatabase::StopServer();
        TTestDatabase::StartServer();
        // The server came back, but the transaction is gone: its second half is refused.
        EXPECT_EQ(CodeOf([&] {
                      cursor.Insert({TValue(), QStringLiteral("Second half")});
                  }),
                  ecConnectionLost);
    } // rolled back
    cursor.Insert({TValue(), QStringLiteral("After")});
    // Neither half was stored. The insert made after the transaction is stored, so the connection
    // works again.
    EXPECT_EQ(StoredNames(), QStringList({"Opening", "Premiere", "After"}));
}

TEST_F(ServerFaultTest, AServerLostWhileAReadsCommitIsOnItsWayFailsOneActionOnly) {
    TDatabasePtr db = TDatabase::Open(Data.Name());
    TTableCursor cursor(db, QStringLiteral("Events"));
    auto readAll = [&] {
        TReadTransaction rt(db.get());
        return int(cursor.Fetch(nullptr, true, 10).size());
    };
    // Each read ends with a COMMIT that nobody waits for; the server goes
    // away and comes back before the next read.
    ASSERT_EQ(readAll(), 2);
    TTestDatabase::StopServer();
    TTestDatabase::StartServer();
    String message;
    // The first read after the restart may or may not notice the lost connection. If it fails, it
    // must be one connection-lost error mentioning "lost", and the next read must work.
    const int code = CodeOf([&] { readAll(); }, &message);
    if (code) {
        EXPECT_EQ(code, ecConnectionLost);
        EXPECT_TRUE(message.contains(QStringLiteral("lost"))) << message.toStdString();
    }
    EXPECT_EQ(readAll(), 2);
    // A key search, whose one statement runs without a transaction, after the same.
    TTestDatabase::StopServer();
    TTestDatabase::StartServer();
    TEngineRecord found;
    // A key search right after the restart may fail once. When it does succeed, it must find
    // Premiere, whose Name is Values[1], after EventNo.
    if (!CodeOf([&] { cursor.FindKey({TValue(qint64(2))}, false, found, 1, 1); }))
        EXPECT_EQ(found.Values[1].toString(), QStringLiteral("Premiere"));
    ASSERT_TRUE(cursor.FindKey({TValue(qint64(2))}, false, found, 1, 1));
    EXPECT_EQ(found.Values[1].toString(), QStringLiteral("Premiere"));
    EXPECT_EQ(cursor.Fetch(&found, false, 5).size(), 1u);
}

TEST_F(ServerFaultTest, AStatementOverItsTimeLimitIsOneErrorAndTheNextOneRuns) {
    TQuery q(nullptr);
    // The test database's name ends with its options (the schema): one more joins them.
    q.SetDatabaseName(Data.Name() + QStringLiteral("%20-cstatement_timeout%3D200"));
    q.SQL()->SetText(QStringLiteral("select pg_sleep(5), Name from Events"));
    String message;
    // A timeout is ecEngineFailure and not ecConnectionLost; the next query runs on the same
    // dataset.
    EXPECT_EQ(CodeOf([&] { q.Open(); }, &message), ecEngineFailure);
    EXPECT_TRUE(message.contains(QStringLiteral("timeout"))) << message.toStdString();
    EXPECT_FALSE(q.Active());
    q.SQL()->SetText(QStringLiteral("select Name from Events order by Name"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Opening"));
}

TEST_F(ServerFaultTest, AnotherUsersChangesAreSeenOnRefreshAndRefusedOnStaleEdits) {
    const String other = Data.Name() + QStringLiteral("&application_name=other");
    TTable second(nullptr);
    // The second user reads and writes through its own connection.
    Open(second, other);
    const struct {
        const char* what;
        std::function<void()> change; // by the second user
        int code;                     // editing the first record then, 0: allowed
        QStringList after;            // what the first user sees after Refresh
    } cases[] = {
        {"a record added by another user appears on Refresh",
         [&] {
             second.Append();
             second.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Encore"));
             second.Post();
         },
         0,
         {"Opening", "Premiere", "Encore"}},
        {"a record changed by another user refuses the stale edit",
         [&] {
             second.First();
             second.Edit();
             second.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Matinee"));
             second.Post();
         },
         ecRecordChanged,
         {"Matinee", "Premiere", "Encore"}},
        {"a record deleted by another user gives a clear error",
         [&] {
             second.First();
             second.Delete();
         },
         ecRecordDeleted,
         {"Premiere", "Encore"}},
    };
    // The cases build on each other. Encore from the first case is in every later list, and the
    // record renamed Matinee in the second case is the one deleted in the third.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table.Refresh();
        Table.First();
        Table.Edit();
        Table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Mine"));
        c.change();
        // When a conflict is expected, Post must fail with exactly that code. Cancel runs in every
        // case, so "Mine" is never stored and the next case starts in browse state.
        if (c.code) {
            EXPECT_EQ(CodeOf([&] { Table.Post(); }), c.code);
            Table.Cancel();
        } else {
            Table.Cancel();
        }
        Table.Refresh();
        QStringList seen;
        for (Table.First(); !Table.Eof(); Table.Next())
            seen << Table.FieldByName(QStringLiteral("Name"))->AsString();
        EXPECT_EQ(seen, c.after);
    }
}

} // namespace
