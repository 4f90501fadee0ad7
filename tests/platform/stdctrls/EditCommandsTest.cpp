// The clipboard and undo commands of the text controls travel as messages:
// keys and the context menu's items reach the control's WindowProc as
// WM_PASTE, WM_CUT, WM_COPY, WM_CLEAR, WM_UNDO, and a control that drops
// the message drops the command however it was asked for.
#include "ComboBox.h"
#include "Edit.h"
#include "Forms.h"
#include "Memo.h"
#include "QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEditClasses();
        form = new TForm(nullptr);
        form->SetBounds(120, 100, 400, 220);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 200, 25);
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBounds(10, 50, 200, 100);
        for (TWinControl* c : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(memo)}) {
            const TWndMethod inner = c->WindowProc;
            c->WindowProc = [this, inner](TMessage& m) {
                if (m.Msg >= WM_CUT && m.Msg <= WM_UNDO) {
                    seen << m.Msg;
                    if (refuse) return;
                }
                inner(m);
            };
        }
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    }
    void TearDown() override { delete form; }
    void Start(TWinControl* c, const String& text) {
        if (c == edit)
            edit->SetText(text);
        else
            memo->Lines()->SetText(text);
        c->SetFocus();
        QTRY_VERIFY(c->Focused());
        c->Perform(EM_SETSEL, 0, -1);
        QApplication::clipboard()->setText("pasted");
        seen.clear();
    }
    String TextOf(TWinControl* c) const {
        return c == edit ? edit->Text() : memo->Lines()->Text().trimmed();
    }
    // Opens the widget's context menu with a right click and clicks
    // the item Qt names `action`.
    void ChooseFromMenu(TWinControl* c, const char* action) {
        // A right click on the window, as the window system delivers it: Qt
        // makes the context-menu event of it.
        QWidget* top = c->Widget()->window();
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {},
                          c->Widget()->mapTo(top, QPoint(20, 10)));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(action)) chosen = a;
        ASSERT_NE(chosen, nullptr) << "no menu item " << action;
        ASSERT_TRUE(chosen->isEnabled()) << action;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    QList<UINT> seen;
    bool refuse = false;
};

struct CommandCase {
    const char* what;
    const char* action; // a context-menu item, or nullptr for the key
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    UINT msg;
    const char* text;        // after the command, "text" all selected before it
    const char* refusedText; // after the command when the control drops its message
};

const CommandCase kCases[] = {
    {"Shift+Insert pastes", nullptr, Qt::Key_Insert, Qt::ShiftModifier, WM_PASTE, "pasted", "text"},
    {"Shift+Delete cuts", nullptr, Qt::Key_Delete, Qt::ShiftModifier, WM_CUT, "", "text"},
    {"Ctrl+Insert copies", nullptr, Qt::Key_Insert, Qt::ControlModifier, WM_COPY, "text", "text"},
    {"Ctrl+Z undoes", nullptr, Qt::Key_Z, Qt::ControlModifier, WM_UNDO, "text", "text"},
    {"the menu's Paste", "edit-paste", Qt::Key_unknown, {}, WM_PASTE, "pasted", "text"},
    {"the menu's Cut", "edit-cut", Qt::Key_unknown, {}, WM_CUT, "", "text"},
    {"the menu's Copy", "edit-copy", Qt::Key_unknown, {}, WM_COPY, "text", "text"},
    {"the menu's Delete", "edit-delete", Qt::Key_unknown, {}, WM_CLEAR, "", "text"},
};

TEST_F(EditCommandsTest, KeysAndMenuItemsArriveAsMessages) {
    for (TWinControl* c : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(memo)}) {
        for (const bool refused : {false, true}) {
            for (const CommandCase& k : kCases) {
                SCOPED_TRACE(std::string(k.what) + (c == edit ? " in the edit" : " in the memo") +
                             (refused ? ", refused" : ""));
                refuse = refused;
                Start(c, "text");
                if (k.action)
                    ChooseFromMenu(c, k.action);
                else
                    QTest::keyClick(c->Widget(), k.key, k.modifiers);
                EXPECT_EQ(seen, QList<UINT>{k.msg});
                EXPECT_EQ(TextOf(c), QString::fromLatin1(refused ? k.refusedText : k.text));
                if (k.msg == WM_COPY || k.msg == WM_CUT) {
                    EXPECT_EQ(QApplication::clipboard()->text(),
                              refused ? QStringLiteral("pasted") : QStringLiteral("text"));
                }
            }
        }
    }
}

// The menu's Undo is WM_UNDO too, and the menu offers no redo, which no
// message carries.
TEST_F(EditCommandsTest, TheMenusUndoIsAMessageAndThereIsNoRedo) {
    Start(edit, "text");
    QTest::keyClicks(edit->LineEdit(), "new");
    seen.clear();
    ChooseFromMenu(edit, "edit-undo");
    EXPECT_EQ(seen, QList<UINT>{WM_UNDO});
    EXPECT_EQ(edit->Text(), "text");
    QWidget* top = edit->Widget()->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {},
                      edit->Widget()->mapTo(top, QPoint(5, 5)));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    for (QAction* a : menu->actions())
        EXPECT_NE(a->objectName(), QStringLiteral("edit-redo"));
    menu->close();
}

} // namespace

namespace {

// Ctrl+A selects the whole text wherever the text can be edited, as the
// edit menu's "Select All" says: in an edit and in the edit of a combo box
// that has one, with the caret anywhere in it.
TEST_F(EditCommandsTest, CtrlASelectsTheWholeText) {
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(220, 10, 150, 25);
    combo->SetStyle(csDropDown);
    combo->Items()->SetStrings({"Red", "Green", "Blue"});
    const struct {
        const char* what;
        TWinControl* control;
        QLineEdit* line;
    } cases[] = {
        {"an edit", edit, edit->LineEdit()},
        {"an editable combo box", combo, combo->Combo()->lineEdit()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.line, nullptr);
        c.line->setText("Green tea");
        c.control->SetFocus();
        QTRY_VERIFY(c.control->Focused());
        for (const int caret : {0, 3, 9}) {
            SCOPED_TRACE(caret);
            c.line->setCursorPosition(caret);
            ASSERT_FALSE(c.line->hasSelectedText());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(c.line->selectedText(), QStringLiteral("Green tea"));
            EXPECT_EQ(c.line->text(), QStringLiteral("Green tea"));
        }
    }
}

} // namespace
