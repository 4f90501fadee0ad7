// Qt input in, classic messages out: what a control's WindowProc sees for
// real key events, what the form does with dialog keys, and the events a
// double click gives.
#include "Button.h"
#include "CheckBox.h"
#include "DBCtrls.h"
#include "DialogButtons.h"
#include "Edit.h"
#include "Forms.h"
#include "Image.h"
#include "Panel.h"
#include "QtPrinters.h"
#include "SpeedButton.h"
#include "StdCtrls.h"
#include "WinApi.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

namespace {

// A double click, as the window system delivers it (press, release, press,
// release within the double-click time), is one Click for the first press
// and release and one DblClick for the second press, for every control
// whose Click comes from the mouse. A push button and a check box, whose
// Click is the native control's own notification, are pressed twice, as
// the native controls are (a check box double-clicked toggles twice).
TEST(DoubleClick, IsOneClickAndOneDblClick) {
    RegisterStdCtrlsClasses();
    RegisterDBCtrlsClasses();
    struct Case {
        const char* what;
        std::function<TControl*(TForm*)> make;
        int clicks;
        int dblClicks;
        QPoint at = {-1, -1}; // in the control; the centre when negative
    };
    const auto make = [](auto* control, TForm* form) -> TControl* {
        control->SetParent(form);
        control->SetBounds(20, 20, 120, 60);
        return control;
    };
    const Case cases[] = {
        {"a speed button", [&](TForm* f) { return make(new TSpeedButton(f), f); }, 1, 1},
        {"an edit", [&](TForm* f) { return make(new TEdit(f), f); }, 1, 1},
        {"a panel", [&](TForm* f) { return make(new TPanel(f), f); }, 1, 1},
        {"an image", [&](TForm* f) { return make(new TImage(f), f); }, 1, 1},
        {"a data-aware image without a field", [&](TForm* f) { return make(new TDBImage(f), f); },
         1, 1},
        {"a panel without double clicks: the second press is a click",
         [&](TForm* f) {
             auto* panel = new TPanel(f);
             panel->ControlStyle >> csDoubleClicks;
             return make(panel, f);
         },
         2, 0},
        {"a push button", [&](TForm* f) { return make(new TButton(f), f); }, 2, 1},
        {"a check box", [&](TForm* f) { return make(new TCheckBox(f), f); }, 2, 1, {8, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetBounds(100, 100, 300, 200);
        TControl* control = c.make(form.get());
        int clicks = 0, dblClicks = 0;
        control->OnClick = [&](TObject*) { ++clicks; };
        control->OnDblClick = [&](TObject*) { ++dblClicks; };
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        QWidget* top = form->Widget()->window();
        const QPoint at =
            control->Widget()->mapTo(top, c.at.x() < 0 ? control->Widget()->rect().center() : c.at);
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(dblClicks, c.dblClicks);
    }
}

} // namespace
