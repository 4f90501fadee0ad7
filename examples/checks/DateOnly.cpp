// Links only Cellaris::DateEdit: a date edit in a plain Qt widget, its date
// set through the Qt property and read back as text.
#include <cellaris/DatEdit.h>
#include <cellaris/QtBridge.h>

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TQtControl<TKalendo> date;
    date.setProperty("date", QDate(2024, 2, 29));
    const QDate back = date.property("date").toDate();
    std::printf("%s\n", qPrintable(back.toString(Qt::ISODate)));
    return back == QDate(2024, 2, 29) ? 0 : 1;
}
