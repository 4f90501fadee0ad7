/*
 * Builds and tears down the fixture that each date edit test runs against. SetUp zeroes the
 * counters and routes message beeps and the current time through test hooks. It then builds a form
 * holding a TKalendo, a TEdit and dialog buttons whose clicks go into clicks. TearDown deletes the
 * form and drops both hooks and the system metric overrides. A test can therefore call TearDown
 * and then SetUp to start over on fresh state.
 */
#include "DateTestSupport.h"

#include "Beep.h"
#include "DialogButtons.h"

#include <QApplication>

String Parts(const TCustomKalendo* edit) {
    return QStringLiteral("%1-%2-%3").arg(edit->Year()).arg(edit->Month()).arg(edit->Day());
}

void DateFormTest::SetUp() {
    beeps = badDates = changes = 0;
    badDateAction = DatEdit::baRestore;
    clicks.clear();
    SetMessageBeepHandler([this](unsigned) { ++beeps; });
    // Two-digit years land in the century of this clock.
    SetNowForTesting([] { return EncodeDate(2024, 6, 15) + 0.5; });
    RegisterDateEditClasses();
    RegisterButtonClasses();
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 420, 160);
    edit = new TKalendo(form);
    edit->SetName("DateEdit");
    edit->SetParent(form);
    edit->SetBounds(10, 10, 180, 25);
    edit->OnChange = [this](TObject*) { ++changes; };
    edit->OnBadDate = [this](TObject*, DatEdit::TBadDateAction& action) {
        ++badDates;
        // Whatever badDateAction holds at the moment of the call is handed back, so a test picks
        // the edit's reaction by setting the field first.
        action = badDateAction;
    };
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(220, 10, 100, 25);
    // The buttons record their clicks into clicks, so the returned handles are not needed.
    const DialogButtons buttons = AddDialogButtons(form, clicks);
    Q_UNUSED(buttons);
}

void DateFormTest::TearDown() {
    delete form;
    form = nullptr;
    SetMessageBeepHandler(nullptr);
    SetNowForTesting(nullptr);
    ClearSystemMetricOverrides();
}

void DateFormTest::ShowAndFocus() {
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    edit->SetFocus();
    QTRY_VERIFY(edit->Focused());
    Settle();
}

void DateFormTest::Settle() {
    // Five rounds of event processing, each with a 10 ms wait, give about 50 ms for queued work to
    // finish.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

void DateFormTest::Click(TWinControl* control, const QPoint& at) {
    QTest::mouseClick(control->Widget(), Qt::LeftButton, Qt::NoModifier, at);
}
