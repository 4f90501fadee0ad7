#pragma once
// Shared pieces of the date edit tests: a shown form with a date edit, a
// second edit and dialog buttons; beeps and OnBadDate calls counted.

#include "Button.h"
#include "ComboTestSupport.h"
#include "DatEdit.h"

#include <QTest>
#include <gtest/gtest.h>

class DateFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the form and puts the focus into the date edit.
    void ShowAndFocus();
    void Type(const String& keys) { TypeKeys(QApplication::focusWidget(), keys); }
    // Lets queued paints and focus changes run.
    static void Settle();
    // A press and release at a point of a control's window.
    static void Click(TWinControl* control, const QPoint& at);

    TForm* form = nullptr;
    TKalendo* edit = nullptr;
    TEdit* other = nullptr;
    int beeps = 0;
    int badDates = 0;
    int changes = 0;
    DatEdit::TBadDateAction badDateAction = DatEdit::baRestore;
    QStringList clicks;
};

// The parts as "y-m-d".
String Parts(const TCustomKalendo* edit);
