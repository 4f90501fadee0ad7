// Database names: a directory, a postgresql:// URI, or an alias of a URI.
//
// Aliases live in a small text file, databases.conf, beside the program or in
// the user's configuration folder (~/.config/cellaris/databases.conf); the
// user's file wins. Each line is "alias = postgresql://..."; '#' starts a
// comment. A password never belongs there: libpq takes it from its password
// file (~/.pgpass) or the environment.

#include "BackendInternal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace DBEngine {

namespace {

bool IsUri(const String& name) {
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QStringList AliasFiles() {
    QStringList files;
    const String user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!user.isEmpty()) files << QDir(user).filePath(QStringLiteral("cellaris/databases.conf"));
    if (QCoreApplication::instance())
        files << QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral("databases.conf"));
    return files;
}

// The URI of an alias from one file, or empty.
String AliasIn(const String& path, const String& alias) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!file.atEnd()) {
        const String line = QString::fromUtf8(file.readLine()).section(QLatin1Char('#'), 0, 0);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(alias, Qt::CaseInsensitive) != 0) continue;
        const String uri = line.mid(eq + 1).trimmed();
        if (IsUri(uri)) return uri;
    }
    return {};
}

} // namespace

bool IsServerConnection(const String& databaseName, String* connection) {
    const String name = databaseName.trimmed();
    if (IsUri(name)) {
        if (connection) *connection = name;
        return true;
    }
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const String& file : AliasFiles()) {
        const String uri = AliasIn(file, name);
        if (!uri.isEmpty()) {
            if (connection) *connection = uri;
            return true;
        }
    }
    return false;
}

String WithoutPassword(const String& connection) {
    String shown = connection;
    // postgresql://user:secret@host/db -> postgresql://user@host/db
    static const QRegularExpression userInfo(
        QStringLiteral("^(postgres(?:ql)?://[^:@/?]*):[^@/?]*@"),
        QRegularExpression::CaseInsensitiveOption);
    shown.replace(userInfo, QStringLiteral("\\1@"));
    static const QRegularExpression parameter(QStringLiteral("([?&])password=[^&]*&?"),
                                              QRegularExpression::CaseInsensitiveOption);
    shown.replace(parameter, QStringLiteral("\\1"));
    if (shown.endsWith(QLatin1Char('?')) || shown.endsWith(QLatin1Char('&'))) shown.chop(1);
    return shown;
}

} // namespace DBEngine
