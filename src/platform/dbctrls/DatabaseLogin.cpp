/*
 * Asks for a server connection's password in a modal box whose typed text shows as dots. Returns
 * false when there is no GUI application or the user cancels. Doubles each '&' so the label shows
 * it as written, then overwrites the box's text with spaces after reading it.
 */
#include "DatabaseLogin.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

bool AskDatabasePassword(const String& connection, String& password) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false; // no screen
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Database Login"));
    // A label would take "&" in a URI for an accelerator.
    box.setLabelText(QStringLiteral("Password for %1:")
                         .arg(String(connection).replace(QLatin1Char('&'), QStringLiteral("&&"))));
    box.setTextEchoMode(QLineEdit::Password);
    box.setInputMode(QInputDialog::TextInput);
    if (box.exec() != QDialog::Accepted) return false;
    password = box.textValue();
    box.setTextValue(String(password.size(), QLatin1Char(' ')));
    return true;
}
