// The date edit in a plain Qt window (TQtBridge): a QFormLayout with the date
// edit and a QLineEdit after it; real keys typed, each change of the date
// reported through the bridge's Qt signal, the date left in its property.
#include "ComboTestSupport.h"
#include "DatEdit.h"
#include "QtBridge.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>

namespace {

// Each row builds its own window, control and spy, so the signals of one row never reach another
// row's list.
TEST(KalendoInQt, EachChangeOfTheDateIsReported) {
    RegisterDateEditClasses();
    const struct {
        const char* what;
        QDate start;
        const char* keys;
        QDate shown;
        QList<QDate> reported; // dateChanged, in order
        // In the second and third rows, the first typed 2 already makes the day 2, and each row
        // expects that change to be reported before the 29th.
        int badDates;
    } rows[] = {
        {"a typed month",
         QDate(1997, 12, 31),
         "1{TAB}",
         QDate(1997, 1, 31),
         {QDate(1997, 1, 31)},
         0},
        {"a typed day follows each digit",
         QDate(1996, 2, 1),
         "{RIGHT}29{TAB}",
         QDate(1996, 2, 29),
         {QDate(1996, 2, 2), QDate(1996, 2, 29)},
         0},
        {"a day the month lacks is left out, and the date restored on leaving",
         QDate(1997, 2, 1),
         "{RIGHT}29{TAB}",
         QDate(1997, 2, 1),
         {QDate(1997, 2, 2), QDate(1997, 2, 1)},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QMainWindow window;
        auto* page = new QWidget;
        auto* layout = new QFormLayout(page);
        auto* date = new TQtControl<TKalendo>;
        date->Control()->SetEditFormat(DatEdit::efCustom);
        date->Control()->SetCustomEditFormat("MM/DD/YYYY");
        int badDates = 0;
        // baRestore puts the date on entry back. So in the third row, 29 February 1997 is reported
        // once and the date returns to 1 February, which is reported as a change too.
        date->Control()->OnBadDate = [&](TObject*, DatEdit::TBadDateAction& action) {
            ++badDates;
            action = DatEdit::baRestore;
        };
        layout->addRow("Date", date);
        auto* after = new QLineEdit;
        layout->addRow("After", after);
        window.setCentralWidget(page);
        // The start date goes in through the property, and the ASSERT makes sure it was taken
        // before any key is typed.
        date->setProperty("date", row.start);
        ASSERT_EQ(date->date(), row.start);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        // The spy is made after the start date is set, so only changes caused by typing are
        // recorded.
        QSignalSpy spy(date, &TQtBridge::dateChanged);
        // The keys go to whichever widget holds the focus, which may be a child inside the bridge.
        TypeKeys(QApplication::focusWidget(), row.keys);
        // Tab moves the focus to the line edit. Waiting for that lets leaving finish before the
        // spy and the property are read.
        QTRY_VERIFY(after->hasFocus());
        QList<QDate> reported;
        for (const QList<QVariant>& args : spy)
            reported << args.at(0).toDate();
        EXPECT_EQ(reported, row.reported);
        EXPECT_EQ(date->property("date").toDate(), row.shown);
        EXPECT_EQ(badDates, row.badDates);
    }
}

} // namespace
