// Qt input in, classic messages out: what a control's WindowProc sees for
// real key events, and what the form does with dialog keys.
#include "Button.h"
#include "DialogButtons.h"
#include "Edit.h"
#include "Forms.h"
#include "QtPrinters.h"
#include "WinApi.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

String MessageName(UINT msg) {
    switch (msg) {
    case WM_KEYDOWN:
        return "KEYDOWN";
    case WM_KEYUP:
        return "KEYUP";
    case WM_CHAR:
        return "CHAR";
    case WM_GETDLGCODE:
        return "GETDLGCODE";
    case WM_PASTE:
        return "PASTE";
    case WM_CUT:
        return "CUT";
    case WM_COPY:
        return "COPY";
    default:
        return {};
    }
}

// Records the keyboard messages a control receives, by subclassing it. A log
// going out of scope gives the control its previous WindowProc back, so a
// control that outlives its log never calls into a destroyed one.
struct MessageLog {
    QStringList entries;
    TWndMethod previous;
    QPointer<TWinControl> attached;
    ~MessageLog() { Detach(); }
    void Detach() {
        if (attached) attached->WindowProc = previous;
        attached = nullptr;
    }
    void Attach(TWinControl* control) {
        Detach();
        attached = control;
        previous = control->WindowProc;
        control->WindowProc = [this](TMessage& m) {
            const String name = MessageName(m.Msg);
            if (!name.isEmpty() && m.Msg != WM_KEYUP)
                entries << (m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR
                                ? QStringLiteral("%1 %2").arg(name).arg(m.WParam)
                                : name);
            previous(m);
        };
    }
};

// An edit that asks for Tab itself, as the combos do on a grid.
class TTabEdit : public TEdit {
public:
    using TEdit::TEdit;
    void WndProc(TMessage& m) override {
        TEdit::WndProc(m);
        if (m.Msg == WM_GETDLGCODE) m.Result |= DLGC_WANTTAB;
    }
};

class KeyForm : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEditClasses();
        RegisterButtonClasses();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 300, 200);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 120, 24);
        tabEdit = new TTabEdit(form);
        tabEdit->SetParent(form);
        tabEdit->SetBounds(10, 40, 120, 24);
        const DialogButtons buttons = AddDialogButtons(form, clicks);
        ok = buttons.Ok;
        cancel = buttons.Cancel;
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        edit->SetFocus();
        QTRY_VERIFY(edit->Focused());
        log.Attach(edit);
    }
    void TearDown() override { delete form; }

    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TTabEdit* tabEdit = nullptr;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    MessageLog log;
    QStringList clicks;
};

struct KeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* startText;
    QStringList messages;
    const char* endText;
    QStringList clicks;
};

TEST_F(KeyForm, KeysBecomeTheClassicMessages) {
    QApplication::clipboard()->setText("pasted");
    const KeyCase cases[] = {
        {"a character", Qt::Key_A, Qt::NoModifier, "", {"KEYDOWN 65", "CHAR 97"}, "a", {}},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "ab", {"KEYDOWN 8", "CHAR 8"}, "a", {}},
        {"delete has no character", Qt::Key_Delete, Qt::NoModifier, "ab", {"KEYDOWN 46"}, "ab", {}},
        {"ctrl+v pastes through WM_PASTE",
         Qt::Key_V,
         Qt::ControlModifier,
         "",
         {"KEYDOWN 17", "KEYDOWN 86", "CHAR 22", "PASTE"},
         "pasted",
         {}},
        {"enter goes to the default button",
         Qt::Key_Return,
         Qt::NoModifier,
         "x",
         {"GETDLGCODE"},
         "x",
         {"ok"}},
        {"esc goes to the cancel button",
         Qt::Key_Escape,
         Qt::NoModifier,
         "x",
         {"GETDLGCODE"},
         "x",
         {"cancel"}},
        {"an arrow the edit wants",
         Qt::Key_Left,
         Qt::NoModifier,
         "ab",
         {"GETDLGCODE", "KEYDOWN 37"},
         "ab",
         {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetText(c.startText);
        edit->SetSelStart(int(edit->Text().size()));
        log.entries.clear();
        clicks.clear();
        QTest::keyClick(edit->Widget(), c.key, c.modifiers);
        EXPECT_EQ(log.entries, c.messages);
        EXPECT_EQ(edit->Text(), c.endText);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// A key goes to the focused control only: one that its widget leaves alone
// does not travel on to the parent window.
TEST_F(KeyForm, KeysStayWithTheFocusedControl) {
    MessageLog formLog;
    formLog.Attach(form);
    const struct {
        Qt::Key key;
        const char* message;
    } cases[] = {{Qt::Key_PageDown, "KEYDOWN 34"}, {Qt::Key_Shift, "KEYDOWN 16"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        log.entries.clear();
        QTest::keyClick(edit->Widget(), c.key);
        EXPECT_EQ(log.entries, QStringList({c.message}));
        EXPECT_EQ(formLog.entries, QStringList());
    }
}

// A US keyboard's printable characters, each typed as a real key event,
// arrive as that character and never as a navigation or editing key (the
// virtual keys 0x21 to 0x2F: page, end, home, arrows, select... delete).
TEST_F(KeyForm, EveryPrintableCharacterArrivesAsItself) {
    for (char ch = ' '; ch < 127; ++ch) {
        SCOPED_TRACE(std::string("typed '") + ch + "'");
        edit->SetText("");
        log.entries.clear();
        QTest::keyClick(edit->Widget(), ch);
        EXPECT_EQ(edit->Text(), QString(QLatin1Char(ch)));
        EXPECT_TRUE(log.entries.contains(QStringLiteral("CHAR %1").arg(int(ch))))
            << log.entries.join(", ").toStdString();
        for (const QString& entry : log.entries) {
            if (!entry.startsWith("KEYDOWN ")) continue;
            const int vk = entry.mid(8).toInt();
            EXPECT_FALSE(vk >= VK_PRIOR && vk <= VK_HELP) << entry.toStdString();
        }
    }
}

TEST_F(KeyForm, TabMovesOnUnlessTheControlWantsIt) {
    QTest::keyClick(edit->Widget(), Qt::Key_Tab);
    EXPECT_EQ(log.entries, QStringList({"GETDLGCODE"}));
    QTRY_VERIFY(tabEdit->Focused());

    MessageLog tabLog;
    tabLog.Attach(tabEdit);
    QTest::keyClick(tabEdit->Widget(), Qt::Key_Tab);
    EXPECT_EQ(tabLog.entries, QStringList({"GETDLGCODE", "KEYDOWN 9", "CHAR 9"}));
    QApplication::processEvents();
    EXPECT_TRUE(tabEdit->Focused());
    EXPECT_EQ(tabEdit->Text(), ""); // a tab character types nothing into a line edit
    tabEdit->WindowProc = tabLog.previous;
}

TEST_F(KeyForm, KeyHandlersCanChangeOrSwallowKeys) {
    edit->OnKeyPress = [](TObject*, QChar& key) {
        if (key == QLatin1Char('x'))
            key = QChar(); // refused
        else
            key = key.toUpper();
    };
    QTest::keyClicks(edit->Widget(), "axb");
    EXPECT_EQ(edit->Text(), "AB");
    edit->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == VK_BACK) key = 0;
    };
    QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    // The key-down is swallowed, but the backspace character still comes.
    EXPECT_EQ(edit->Text(), "A");
}

TEST_F(KeyForm, MessagesSentByCodeReachTheWidget) {
    edit->SetText("");
    SendMessage(edit, WM_CHAR, 'q');
    SendMessage(edit, WM_CHAR, 'r');
    SendMessage(edit, WM_CHAR, 8);
    EXPECT_EQ(edit->Text(), "q");
    edit->SetText("hello");
    SendMessage(edit, EM_SETSEL, 4, 1); // the caret at the anchor's left: a backwards selection
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 3);
    EXPECT_EQ(edit->LineEdit()->cursorPosition(), 1);
    SendMessage(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(edit->SelLength(), 5);
}

} // namespace
