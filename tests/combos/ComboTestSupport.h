#pragma once
// Shared pieces of the combo tests: a shown form with a combo, buttons and a
// second edit, real key events, and the combo's visible state in one string.

#include "Button.h"
#include "IncCombo.h"
#include "QtPrinters.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// A form whose resource binds handlers by name.
class TComboTestForm : public TForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TComboTestForm(TComponent* AOwner) : TForm(AOwner) {}
    Q_INVOKABLE void ComboChange(TObject* Sender) {
        Changes << qobject_cast<TComponent*>(Sender)->Name();
    }
    QStringList Changes;
};

// The edit's text with the selection in brackets and the caret as '|':
// "B|[anana]" is "Banana" with "anana" selected and the caret after "B".
String Shown(TCustomEdit* edit);

// Types `keys` into the widget that has the focus, as real key events.
// Plain characters type themselves; {BS} {DEL} {INS} {UP} {DOWN} {PGUP}
// {PGDN} {HOME} {END} {LEFT} {RIGHT} {ENTER} {ESC} {TAB}, {S-TAB} (Shift+Tab)
// {^V} (Ctrl+V), {^A} (Ctrl+A), {^Z} (Ctrl+Z), {S-INS} (Shift+Insert),
// {S-DEL} (Shift+Delete) and {^INS} (Ctrl+Insert) are keys.
void TypeKeys(QWidget* widget, const String& keys);

// Opens the widget's context menu with a right click and clicks the item
// Qt names `action` ("edit-paste", "edit-cut"...); a disabled item is not
// clicked and the menu is closed.
void ChooseFromContextMenu(QWidget* widget, const char* action);

class ComboFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the form and puts the focus into the combo.
    void ShowAndFocus();
    void Type(const String& keys) { TypeKeys(QApplication::focusWidget(), keys); }
    QLineEdit* Edit() const { return combo->LineEdit(); }

    TComboTestForm* form = nullptr;
    TIncCombo* combo = nullptr;
    TEdit* other = nullptr;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    int changes = 0;
    QStringList clicks;
};
