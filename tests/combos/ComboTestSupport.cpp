/*
 * Helpers for the combo tests. Shown renders an edit's text with its selection and caret. TypeKeys
 * turns a key script into real key clicks. ComboFormTest builds a form holding a TIncCombo, a
 * second edit and OK/Cancel buttons, and counts the combo's OnChange calls and the button clicks.
 * ChooseFromContextMenu right-clicks a widget and picks a menu item by its object name.
 */
#include "ComboTestSupport.h"

#include "DialogButtons.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

String Shown(TCustomEdit* edit) {
    QLineEdit* e = edit->LineEdit();
    const String text = e->text();
    const int caret = e->cursorPosition();
    // Without a selection the caret is marked alone: "Visa" with the caret at 2 gives "Vi|sa".
    if (!e->hasSelectedText()) return text.left(caret) + "|" + text.mid(caret);
    const int start = e->selectionStart();
    const int end = start + int(e->selectedText().size());
    // With "Banana", selection start 1 and length 5, end is 6 and s is "B[anana]". The two
    // brackets shift the end by 2, so a caret at the end goes at index 8, giving "B[anana]|".
    String s = text.left(start) + "[" + text.mid(start, end - start) + "]" + text.mid(end);
    // The caret sits at one end of the selection.
    return caret == start ? s.insert(start, "|") : s.insert(end + 2, "|");
}

void TypeKeys(QWidget* widget, const String& keys) {
    static const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } special[] = {
        {"BS", Qt::Key_Backspace, Qt::NoModifier},     {"DEL", Qt::Key_Delete, Qt::NoModifier},
        {"INS", Qt::Key_Insert, Qt::NoModifier},       {"UP", Qt::Key_Up, Qt::NoModifier},
        {"DOWN", Qt::Key_Down, Qt::NoModifier},        {"PGUP", Qt::Key_PageUp, Qt::NoModifier},
        {"PGDN", Qt::Key_PageDown, Qt::NoModifier},    {"HOME", Qt::Key_Home, Qt::NoModifier},
        {"END", Qt::Key_End, Qt::NoModifier},          {"ENTER", Qt::Key_Return, Qt::NoModifier},
        {"ESC", Qt::Key_Escape, Qt::NoModifier},       {"TAB", Qt::Key_Tab, Qt::NoModifier},
        {"S-TAB", Qt::Key_Backtab, Qt::ShiftModifier}, {"LEFT", Qt::Key_Left, Qt::NoModifier},
        {"RIGHT", Qt::Key_Right, Qt::NoModifier},      {"^V", Qt::Key_V, Qt::ControlModifier},
        {"^A", Qt::Key_A, Qt::ControlModifier},        {"^Z", Qt::Key_Z, Qt::ControlModifier},
        {"S-INS", Qt::Key_Insert, Qt::ShiftModifier},  {"S-DEL", Qt::Key_Delete, Qt::ShiftModifier},
        {"^INS", Qt::Key_Insert, Qt::ControlModifier},
    };
    for (int i = 0; i < keys.size(); ++i) {
        // The focus is looked up again before each key, because a key such as Tab or Enter can
        // move it and the next key must reach the new owner.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
        if (keys[i] == '{') {
            const int close = keys.indexOf('}', i);
            const String name = keys.mid(i + 1, close - i - 1);
            bool known = false;
            // A name that matches no entry leaves known false; the test then fails, but the
            // remaining keys are still typed.
            for (const auto& k : special)
                if (name == QLatin1String(k.name)) {
                    QTest::keyClick(target, k.key, k.modifiers);
                    known = true;
                }
            EXPECT_TRUE(known) << "unknown key " << name.toStdString();
            // The index jumps to the closing brace, so the loop's increment resumes right after
            // it.
            i = close;
            continue;
        }
        // A plain character is sent as its Latin-1 byte.
        QTest::keyClick(target, keys[i].toLatin1());
    }
}

void ComboFormTest::SetUp() {
    changes = 0;
    clicks.clear();
    RegisterIncComboClasses();
    RegisterButtonClasses();
    form = new TComboTestForm(nullptr);
    form->SetBounds(100, 100, 360, 160);
    combo = new TIncCombo(form);
    combo->SetName("Combo");
    combo->SetParent(form);
    combo->SetBounds(10, 10, 150, 25);
    // changes counts OnChange calls; clicks collects "ok" or "cancel" from the dialog buttons.
    combo->OnChange = [this](TObject*) { ++changes; };
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(200, 10, 100, 25);
    const DialogButtons buttons = AddDialogButtons(form, clicks);
    ok = buttons.Ok;
    cancel = buttons.Cancel;
}

void ComboFormTest::TearDown() {
    delete form;
    // Resets the system metric overrides so a test's settings do not carry into the next test.
    ClearSystemMetricOverrides();
}

void ComboFormTest::ShowAndFocus() {
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    combo->SetFocus();
    QTRY_VERIFY(combo->Focused());
}

void ChooseFromContextMenu(QWidget* widget, const char* action) {
    // A right click on the window, as the window system delivers it: Qt
    // makes the context-menu event of it.
    QWidget* top = widget->window();
    // The point is 10 pixels in from the widget's left edge and halfway down it, mapped into the
    // top-level window, because the click goes to the window handle.
    const QPoint at = widget->mapTo(top, QPoint(10, widget->height() / 2));
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* chosen = nullptr;
    // If more than one action has the name, the last one wins.
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(action)) chosen = a;
    ASSERT_NE(chosen, nullptr) << "no menu item " << action;
    // A disabled item closes the menu and returns without failing the test.
    if (!chosen->isEnabled()) {
        menu->close();
        return;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    // Waits until no popup is left, so the next step does not land on the menu.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}
