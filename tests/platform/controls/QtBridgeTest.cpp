// Cellaris controls in a plain Qt window through TQtBridge: a QMainWindow
// whose QFormLayout holds Qt line edits and bridged controls, driven with
// real key events on the X server.
#include "QtBridge.h"
#include "CheckBox.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "DBTables.h"
#include "Edit.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Every test in this fixture starts from one window: a form layout with four rows, in order a Qt
// line edit, a bridged TEdit, a bridged TCheckBox and another Qt line edit. Focus therefore passes
// between plain Qt widgets and bridged controls. The enters and exits counters are driven only by
// the edit's own OnEnter and OnExit handlers.
class QtBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* page = new QWidget;
        // The layout belongs to page, and setCentralWidget hands page to window, so the window
        // owns every widget here and the raw pointer members are never deleted by hand.
        auto* layout = new QFormLayout(page);
        first = new QLineEdit;
        // FocusName reports these object names, and the Tab test finds widgets by them, so they
        // must stay unique and match the strings in its rows.
        first->setObjectName("first");
        layout->addRow("First", first);
        edit = new TQtControl<TEdit>;
        edit->setObjectName("edit");
        // The counters are fed from the Cellaris control's events, not from Qt focus events, so
        // they show whether a Qt focus change reached the control as an enter or exit.
        edit->Control()->OnEnter = [this](TObject*) { ++enters; };
        edit->Control()->OnExit = [this](TObject*) { ++exits; };
        layout->addRow("Edit", edit);
        box = new TQtControl<TCheckBox>;
        box->setObjectName("box");
        box->Control()->SetCaption("Box");
        layout->addRow("Box", box);
        last = new QLineEdit;
        last->setObjectName("last");
        layout->addRow("Last", last);
        window.setCentralWidget(page);
        window.move(60, 60);
        window.show();
        // Later focus and key clicks need an active window, so the test stops here if the window
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The widget holding the keyboard focus, by object name (a bridged
    // control's widget by its bridge's name).
    static QString FocusName() {
        // The walk starts at the focus widget itself and goes up. Focus on a bridged control's
        // inner widget is reported under its bridge's name, so the edit's inner line edit reports
        // "edit". A plain QLineEdit has no bridge above it and reports its own name, such as
        // "first".
        QWidget* w = QApplication::focusWidget();
        for (QWidget* p = w; p; p = p->parentWidget())
            if (qobject_cast<TQtBridge*>(p)) return p->objectName();
        return w ? w->objectName() : QStringLiteral("<none>");
    }

    // QTRY_VERIFY keeps processing events until the focus has really arrived, and fails the test
    // if it never does.
    void FocusOn(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w->hasFocus());
    }

    QMainWindow window;
    QLineEdit* first = nullptr;
    TQtControl<TEdit>* edit = nullptr;
    TQtControl<TCheckBox>* box = nullptr;
    QLineEdit* last = nullptr;
    int enters = 0;
    int exits = 0;
};

TEST_F(QtBridgeTest, TabRunsThroughQtWidgetsAndCellarisControlsAlike) {
    const struct {
        const char* what;
        const char* from;
        Qt::Key key;
        const char* to;
        int enters, exits; // CM_ENTER and CM_EXIT of the Cellaris edit on the way
    } rows[] = {
        {"Tab from a Qt line edit enters the Cellaris edit", "first", Qt::Key_Tab, "edit", 1, 0},
        {"Tab from the Cellaris edit goes to the Cellaris check box", "edit", Qt::Key_Tab, "box", 0,
         1},
        {"Tab from the last control of the bridges goes on to a Qt line edit", "box", Qt::Key_Tab,
         "last", 0, 0},
        {"Shift+Tab from a Qt line edit comes back into the check box", "last", Qt::Key_Backtab,
         "box", 0, 0},
        {"Shift+Tab from the Cellaris edit goes back to the Qt line edit, leaving the edit", "edit",
         Qt::Key_Backtab, "first", 0, 1},
    };
    // Each row first puts the focus on its starting widget and clears the counters, so the counts
    // cover only the one key press.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FocusOn(window.findChild<QWidget*>(row.from));
        enters = exits = 0;
        // Backtab is sent together with Shift, as a real Shift+Tab arrives.
        QTest::keyClick(QApplication::focusWidget(), row.key,
                        row.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // Focus moves through the event loop, so this comparison is retried until it holds. Moving
        // from box to last gives zero enters and zero exits, because the edit takes no part in
        // that move.
        QTRY_COMPARE(FocusName(), QString::fromLatin1(row.to));
        EXPECT_EQ(enters, row.enters);
        EXPECT_EQ(exits, row.exits);
    }
}

TEST_F(QtBridgeTest, SignalsReportTypingClicksAndCode) {
    // The spies exist for the whole test and are cleared before each row, so each row sees only
    // the signals its own action caused.
    QSignalSpy text(edit, &TQtBridge::textChanged);
    QSignalSpy checked(box, &TQtBridge::checkedChanged);
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList texts;  // textChanged arguments, in order
        QList<bool> checks; // checkedChanged arguments
        QString shownText;
        bool shownChecked;
    } rows[] = {
        {"typing into the edit reports each change",
         [&] {
             // Later rows build on this one. Backspace relies on the focus still being in the edit
             // and on the text "ab", which it cuts to "a".
             FocusOn(edit);
             QTest::keyClicks(QApplication::focusWidget(), "ab");
         },
         {"a", "ab"},
         {},
         "ab",
         false},
        {"Backspace is a change too",
         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace); },
         {"a"},
         {},
         "a",
         false},
        {"the text property set by code",
         [&] { edit->setProperty("text", "set"); },
         {"set"},
         {},
         "set",
         false},
        {"Space in the check box checks it",
         [&] {
             // The focus leaves the edit here, and its text stays "set" for the remaining rows.
             FocusOn(box);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         },
         {},
         {true},
         "set",
         true},
        {"the checked property set by code",
         [&] { box->setProperty("checked", false); },
         {},
         {false},
         "set",
         false},
        {"setting the value it has reports nothing",
         [&] { box->setChecked(false); },
         {},
         {},
         "set",
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        text.clear();
        checked.clear();
        row.act();
        QStringList texts;
        // Each spy entry is the argument list of one signal, and its first argument is the new
        // text or the new checked state.
        for (const QList<QVariant>& args : text)
            texts << args.at(0).toString();
        QList<bool> checks;
        for (const QList<QVariant>& args : checked)
            checks << args.at(0).toBool();
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(checks, row.checks);
        // After every row, the Qt property and the Cellaris control's own value must agree.
        EXPECT_EQ(edit->property("text").toString(), row.shownText);
        EXPECT_EQ(edit->Control()->Text(), row.shownText);
        EXPECT_EQ(box->property("checked").toBool(), row.shownChecked);
        EXPECT_EQ(box->Control()->Checked(), row.shownChecked);
    }
}

TEST_F(QtBridgeTest, ReadOnlyIsTheControlsOwn) {
    // The readOnly property set on the bridge is expected to reach the control's own ReadOnly.
    edit->setProperty("readOnly", true);
    EXPECT_TRUE(edit->Control()->ReadOnly());
    FocusOn(edit);
    QTest::keyClicks(QApplication::focusWidget(), "xy");
    // Typing into a read-only edit leaves its text empty.
    EXPECT_EQ(edit->text(), "");
    edit->setReadOnly(false);
    EXPECT_FALSE(edit->property("readOnly").toBool());
    // A control without ReadOnly answers false and ignores the setting.
    box->setProperty("readOnly", true);
    EXPECT_FALSE(box->isReadOnly());
}

TEST_F(QtBridgeTest, LayoutsSizeAndPlaceTheControls) {
    // Pending events are processed first, so the form layout has placed and sized the bridges
    // before they are measured.
    QApplication::processEvents();
    // The designed size is the one the control has on a Cellaris form: its
    // default width, and for the edit the height its font gives it.
    TForm reference(nullptr);
    auto* refEdit = new TEdit(&reference);
    refEdit->SetParent(&reference);
    auto* refBox = new TCheckBox(&reference);
    refBox->SetParent(&reference);
    // HandleNeeded creates the windows, so the edit gets its font-based height before the widths
    // are pinned at 121 and 97. If those defaults change, the test stops here.
    reference.HandleNeeded();
    ASSERT_EQ(refEdit->Width(), 121);
    ASSERT_EQ(refBox->Width(), 97);
    const struct {
        const char* what;
        TQtBridge* bridge;
        QSize designed;
    } rows[] = {
        {"an edit hints its designed size", edit, QSize(refEdit->Width(), refEdit->Height())},
        {"a check box hints its designed size", box, QSize(refBox->Width(), refBox->Height())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.bridge->sizeHint(), row.designed);
        EXPECT_GT(row.bridge->minimumSizeHint().width(), 0);
        // The minimum height equals the designed height, so the layout cannot squeeze a control
        // vertically.
        EXPECT_EQ(row.bridge->minimumSizeHint().height(), row.designed.height());
        // The layout placed it at its height, inside the window, and the
        // control fills the place it was given.
        EXPECT_EQ(row.bridge->height(), row.designed.height());
        EXPECT_GT(row.bridge->width(), 0);
        EXPECT_TRUE(row.bridge->isVisible());
        // The bridge's rectangle, mapped into window coordinates, must lie wholly inside the
        // window.
        const QRect inWindow(row.bridge->mapTo(&window, QPoint(0, 0)), row.bridge->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y();
        TWinControl* control = row.bridge->WinControl();
        // The inner Cellaris control has the bridge's size and sits at the bridge's origin.
        EXPECT_EQ(QSize(control->Width(), control->Height()), row.bridge->size());
        EXPECT_EQ(control->Widget()->mapTo(row.bridge, QPoint(0, 0)), QPoint(0, 0));
    }
    // Rows follow each other down the form.
    EXPECT_LT(first->mapTo(&window, QPoint(0, 0)).y(), edit->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_LT(edit->mapTo(&window, QPoint(0, 0)).y(), box->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_LT(box->mapTo(&window, QPoint(0, 0)).y(), last->mapTo(&window, QPoint(0, 0)).y());
}

TEST_F(QtBridgeTest, ASizeTheControlTakesItselfIsItsNewHint) {
    edit->Control()->SetBounds(0, 0, 200, 40);
    // The hint changes at once to 200 by 40, while the height only follows once the layout has
    // reacted, hence the retry.
    EXPECT_EQ(edit->sizeHint(), QSize(200, 40));
    QTRY_COMPARE(edit->height(), 40);
}

TEST_F(QtBridgeTest, TheFormIsActivatedWhenTheFocusEntersIt) {
    int activations = 0;
    edit->Form()->OnActivate = [&](TObject*) { ++activations; };
    // Putting the focus on a plain Qt widget activates nothing. Only tabbing into the bridged edit
    // activates its form, and it does so once.
    FocusOn(first);
    EXPECT_EQ(activations, 0);
    QTest::keyClick(first, Qt::Key_Tab);
    QTRY_COMPARE(FocusName(), QString("edit"));
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(edit->Form()->Active());
}

TEST(QtBridgeDialog, EnterAndEscNoControlTakesAreTheDialogs) {
    const struct {
        const char* what;
        Qt::Key key;
        int result;
    } rows[] = {
        {"Enter presses the dialog's default button", Qt::Key_Return, QDialog::Accepted},
        {"Esc cancels the dialog", Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row builds a fresh dialog on the stack, which is destroyed when the iteration ends,
        // so the rows share no state.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new TQtControl<TEdit>;
        layout->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // A result of -1 is neither Accepted nor Rejected, so the final result can only come from
        // the key press.
        dialog.setResult(-1);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The key goes to the bridged edit. Since the edit does not take Enter or Esc, the
        // dialog's buttons must act on them.
        QTest::keyClick(QApplication::focusWidget(), row.key);
        QTRY_VERIFY(!dialog.isVisible());
        EXPECT_EQ(dialog.result(), row.result);
    }
}

// A data-aware edit over a real SQLite table: the value the user's edit
// wrote into the record is reported as chosen; a record shown by code is not.
TEST(QtBridgeData, ChosenValuesAreTheUsersOwn) {
    // The table file lives in a temporary directory that is removed when dir goes out of scope.
    QTemporaryDir dir;
    DBEngine::TTableSchema schema;
    schema.Name = "Items";
    schema.Fields = {{"Id", ftInteger, 0, true}, {"Name", ftString, 20, false}};
    schema.Indexes = {{QString(), {"Id"}, true, true, false}};
    TTable::CreateTable(dir.path(), schema);
    // data owns the table and the data source. It is declared before window, so the window and its
    // data-aware edit are destroyed first, while the source still exists.
    TComponent data(nullptr);
    auto* table = new TTable(&data);
    table->SetDatabaseName(dir.path());
    table->SetTableName("Items");
    table->Open();
    // Two records are appended: Id 1 named "item 1" and Id 2 named "item 2".
    for (int id : {1, 2}) {
        table->Append();
        table->FieldByName("Id")->SetAsInteger(id);
        table->FieldByName("Name")->SetAsString(QStringLiteral("item %1").arg(id));
        table->Post();
    }
    // The cursor returns to the first record, so the edit starts out showing "item 1".
    table->First();
    auto* source = new TDataSource(&data);
    source->SetDataSet(table);

    QMainWindow window;
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    auto* name = new TQtControl<TDBEdit>;
    name->Control()->SetDataSource(source);
    name->Control()->SetDataField("Name");
    layout->addRow("Name", name);
    auto* other = new QLineEdit;
    layout->addRow("Other", other);
    window.setCentralWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The spies are created after the window is shown, so the first record's display is not
    // counted.
    QSignalSpy chosen(name, &TQtBridge::recordChosen);
    QSignalSpy text(name, &TQtBridge::textChanged);

    // Moving the cursor by code changes the shown text once, to "item 2", but reports no record as
    // chosen.
    table->Next(); // shown by code
    EXPECT_EQ(name->text(), "item 2");
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(chosen.count(), 0);

    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    // End puts the caret after the text, so the typed "b" appends and gives "item 2b".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), "b");
    EXPECT_EQ(chosen.count(), 0); // typed, not yet written
    // Leaving the edit with Tab writes the typed value into the record. Only then does
    // recordChosen fire, once, carrying "item 2b", which the field now also holds.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "item 2b");
    EXPECT_EQ(table->FieldByName("Name")->AsString(), "item 2b");
}

} // namespace
