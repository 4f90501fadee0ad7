// Database names: a folder, a postgresql:// URI, or an alias of one read from
// databases.conf; and connections as messages show them, without a password.
#include "BackendInternal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DBEngine;

namespace {

TEST(DatabaseNameTest, MessagesShowAConnectionWithoutItsPassword) {
    const struct {
        const char* connection;
        const char* shown;
    } cases[] = {
        {"postgresql://alice:s3cret@dbhost/events", "postgresql://alice@dbhost/events"},
        {"postgres://alice:s3cret@dbhost:5433/events?sslmode=require",
         "postgres://alice@dbhost:5433/events?sslmode=require"},
        {"postgresql://alice@dbhost/events", "postgresql://alice@dbhost/events"},
        {"postgresql:///events?host=/tmp/x&password=s3cret", "postgresql:///events?host=/tmp/x"},
        {"postgresql:///events?password=s3cret&host=/tmp/x", "postgresql:///events?host=/tmp/x"},
        {"postgresql:///events?password=s3cret", "postgresql:///events"},
        {"POSTGRESQL://bob:pw@h/db", "POSTGRESQL://bob@h/db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutPassword(QString::fromLatin1(c.connection)), QString::fromLatin1(c.shown))
            << c.connection;
}

TEST(DatabaseNameTest, AliasesComeFromTheUsersDatabasesConf) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("cellaris")));
    QFile file(config.filePath(QStringLiteral("cellaris/databases.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# the team's databases\n"
               "events = postgresql://alice@dbhost/events   # shared\n"
               "Sales=postgres:///sales?host=/run/pg\n"
               "notes = /home/alice/notes\n"
               "broken line without an equals sign\n");
    file.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const struct {
        const char* name;
        bool server;
        const char* connection;
    } cases[] = {
        {"events", true, "postgresql://alice@dbhost/events"},
        {"sales", true, "postgres:///sales?host=/run/pg"}, // aliases ignore case
        {"postgresql://bob@other/db", true, "postgresql://bob@other/db"},
        {"notes", false, ""},    // an alias must name a server
        {"unknown", false, ""},  // a folder name
        {"./events", false, ""}, // a path is never an alias
        {"/data/events", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        String connection;
        EXPECT_EQ(IsServerConnection(QString::fromLatin1(c.name), &connection), c.server) << c.name;
        EXPECT_EQ(connection, QString::fromLatin1(c.connection)) << c.name;
    }
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
