// Window procedures, focus notifications, painting copies, timers and modal forms.
#include "Button.h"
#include "Edit.h"
#include "Forms.h"
#include "Gdi.h"
#include "QtPrinters.h"
#include "WinApi.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEditClasses();
        RegisterButtonClasses();
    }
};

TEST_F(WindowTest, ReplacedWindowProcSeesBeforeAndAfterAndCanSwallow) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->HandleNeeded();
    QStringList log;
    TWndMethod original = edit->WindowProc;
    edit->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CHAR && m.WParam == 'z') return; // swallowed
        if (m.Msg == WM_CHAR) log << "before " + edit->Text();
        original(m);
        if (m.Msg == WM_CHAR) log << "after " + edit->Text();
    };
    edit->Perform(WM_CHAR, 'a');
    edit->Perform(WM_CHAR, 'z');
    EXPECT_EQ(log, QStringList({"before ", "after a"}));
    EXPECT_EQ(edit->Text(), "a");
}

// What a self-removing handler sees after it put the previous WindowProc
// back. Kept outside the handler: the handler's own captures are what is at stake.
std::weak_ptr<int> RemovedHandlerState;
bool RemovedHandlerStillAlive = false;

TEST_F(WindowTest, AHandlerThatRemovesItselfKeepsRunningToItsEnd) {
    // Sent by code (Perform) and arriving from Qt (a key event on the widget).
    const struct {
        const char* what;
        std::function<void(TEdit*)> send;
    } routes[] = {
        {"Perform", [](TEdit* edit) { edit->Perform(WM_CHAR, 'a'); }},
        {"Qt key event", [](TEdit* edit) { QTest::keyClick(edit->Widget(), Qt::Key_A); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        TForm form(nullptr);
        auto* edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->HandleNeeded();
        const TWndMethod original = edit->WindowProc;
        auto state = std::make_shared<int>(0);
        RemovedHandlerState = state;
        RemovedHandlerStillAlive = false;
        edit->WindowProc = [edit, original, state](TMessage& m) {
            if (m.Msg != WM_CHAR) return original(m);
            edit->WindowProc = original; // removes this handler while it runs
            // The handler's captures (here `state`) must still exist.
            RemovedHandlerStillAlive = !RemovedHandlerState.expired();
            original(m);
        };
        state.reset(); // the handler holds the only reference now
        route.send(edit);
        EXPECT_TRUE(RemovedHandlerStillAlive);
        EXPECT_TRUE(RemovedHandlerState.expired()); // freed once the call has ended
        EXPECT_EQ(edit->Text(), "a");
    }
}

TEST_F(WindowTest, SubclasserIsToldOfWindowDestructionFirst) {
    auto* form = new TForm(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->HandleNeeded();
    bool restored = false;
    bool widgetAliveAtDestroy = false;
    TWndMethod original = edit->WindowProc;
    edit->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_DESTROY) {
            widgetAliveAtDestroy = edit->Widget() != nullptr;
            edit->WindowProc = original; // restore before the window goes
            restored = true;
        }
        original(m);
    };
    delete form;
    EXPECT_TRUE(restored);
    EXPECT_TRUE(widgetAliveAtDestroy);
}

// Logs focus messages with the control's name.
class TFocusPanel : public TWinControl {
public:
    TFocusPanel(TComponent* owner, QStringList* log) : TWinControl(owner), FLog(log) {}
    void WndProc(TMessage& m) override {
        if (m.Msg == CM_ENTER) *FLog << "enter " + Name();
        if (m.Msg == CM_EXIT) *FLog << "exit " + Name();
        TWinControl::WndProc(m);
    }
    QStringList* FLog;
};

class TFocusEdit : public TEdit {
public:
    TFocusEdit(TComponent* owner, QStringList* log) : TEdit(owner), FLog(log) {}
    void WndProc(TMessage& m) override {
        if (m.Msg == CM_ENTER) *FLog << "enter " + Name();
        if (m.Msg == CM_EXIT) *FLog << "exit " + Name();
        if (m.Msg == WM_SETFOCUS) *FLog << "setfocus " + Name();
        if (m.Msg == WM_KILLFOCUS) *FLog << "killfocus " + Name();
        TEdit::WndProc(m);
    }
    QStringList* FLog;
};

TEST_F(WindowTest, FocusNotificationsFollowTheParentChain) {
    QStringList log;
    TForm form(nullptr);
    form.SetBounds(50, 50, 400, 200);
    auto* panelA = new TFocusPanel(&form, &log);
    panelA->SetName("PanelA");
    panelA->SetParent(&form);
    panelA->SetBounds(0, 0, 200, 100);
    auto* editA = new TFocusEdit(&form, &log);
    editA->SetName("EditA");
    editA->SetParent(panelA);
    auto* panelB = new TFocusPanel(&form, &log);
    panelB->SetName("PanelB");
    panelB->SetParent(&form);
    panelB->SetBounds(200, 0, 200, 100);
    auto* editB = new TFocusEdit(&form, &log);
    editB->SetName("EditB");
    editB->SetParent(panelB);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    editA->SetFocus();
    QTRY_VERIFY(editA->Focused());
    log.clear();
    editB->SetFocus();
    QTRY_VERIFY(editB->Focused());
    // The new control sees WM_SETFOCUS first; passing it on moves the
    // form's focus record, which sends the exits and entries.
    EXPECT_EQ(log, QStringList({"killfocus EditA", "setfocus EditB", "exit EditA", "exit PanelA",
                                "enter PanelB", "enter EditB"}));
    EXPECT_EQ(form.ActiveControl(), editB);
}

TEST_F(WindowTest, AWindowedChildFreedDirectlyLeavesTheTabOrder) {
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    auto* first = new TEdit(&form);
    first->SetParent(&form);
    auto* freed = new TEdit(&form);
    freed->SetParent(&form);
    freed->SetTop(40);
    delete freed;
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    EXPECT_EQ(form.FindNextControl(first, true, true, false), first);
}

// Paints a fixed picture: red background with a blue square.
class TSwatch : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(ControlState.Contains(csPaintCopy) ? clGreen : clRed);
        Canvas()->FillRect(ClientRect());
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(Rect(5, 5, 10, 10));
    }
};

TEST_F(WindowTest, PaintToDrawsACopyAtTheOffset) {
    TForm form(nullptr);
    auto* swatch = new TSwatch(&form);
    swatch->SetParent(&form);
    swatch->SetBounds(0, 0, 20, 20);
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        swatch->PaintTo(&canvas, 30, 25);
        canvas.Release();
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(31, 26), QColor(0, 128, 0)); // the copy paints in its copy colours
    EXPECT_EQ(image.pixelColor(37, 32), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(49, 44), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(51, 46), QColor(Qt::white));
    EXPECT_FALSE(swatch->ControlState.Contains(csPaintCopy));
}

// Records whether its own top-left corner was inside the area to paint.
class TCornerProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Paints = 0;
    bool CornerVisible = false;

protected:
    void Paint() override {
        ++Paints;
        CornerVisible = RectVisible(Canvas(), Rect(0, 0, 4, 4));
    }
};

TEST_F(WindowTest, PaintAreaIsInTheControlsOwnCoordinates) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* probe = new TCornerProbe(&form);
    probe->SetParent(&form);
    probe->SetBounds(120, 90, 60, 40); // well away from the window's corner
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    probe->Repaint();
    ASSERT_GT(probe->Paints, 0);
    EXPECT_TRUE(probe->CornerVisible);
}

// A graphic control that fills itself with red.
class TRedShape : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
};

TEST_F(WindowTest, GraphicControlsPaintBeneathWindowedSiblings) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 100);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 100, 30);
    auto* shape = new TRedShape(&form); // made later, yet it lies under the edit
    shape->SetParent(&form);
    shape->SetBounds(0, 0, 150, 60);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    const QImage image = form.Widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(130, 50), QColor(Qt::red)); // the shape beside the edit
    EXPECT_NE(image.pixelColor(60, 25), QColor(Qt::red));  // the edit over the shape
}

TEST_F(WindowTest, TimersDeliverTheirIdentifiers) {
    TForm form(nullptr);
    auto* control = new TCustomControl(&form);
    control->SetParent(&form);
    std::vector<WPARAM> ids;
    TWndMethod original = control->WindowProc;
    control->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_TIMER) {
            ids.push_back(m.WParam);
            KillTimer(control, UINT(m.WParam));
        }
        original(m);
    };
    SetTimer(control, 1, 10);
    SetTimer(control, 7, 30);
    QTRY_COMPARE(ids.size(), size_t(2));
    EXPECT_EQ(ids, (std::vector<WPARAM>{1, 7}));
    QTest::qWait(60);
    EXPECT_EQ(ids.size(), size_t(2)); // killed timers stay quiet
}

TEST_F(WindowTest, ShowModalReturnsTheButtonsModalResult) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 100);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetModalResult(mrOk);
    auto* cancel = new TButton(&form);
    cancel->SetParent(&form);
    cancel->SetLeft(100);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    QTimer::singleShot(50, [&] { QTest::mouseClick(button->Widget(), Qt::LeftButton); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.Widget()->isVisible());
    QTimer::singleShot(50, [&] { QTest::keyClick(button->Widget(), Qt::Key_Escape); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// Closes every message box that appears, counting them.
struct MessageBoxCloser {
    int shown = 0;
    QTimer timer;
    MessageBoxCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++shown;
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(100);
    }
};

// A form is activated when the activation comes to it from another form of
// the program; a message box that closes activates nothing again, and an
// error raised by the activation code is shown once.
TEST_F(WindowTest, FormsActivateWhenComingFromAnotherFormOnly) {
    TForm main(nullptr);
    main.SetBounds(100, 100, 300, 200);
    int activations = 0, deactivations = 0;
    bool failActivation = true;
    main.OnActivate = [&](TObject*) {
        ++activations;
        if (failActivation) throw EDatabaseError("Table not found");
    };
    main.OnDeactivate = [&](TObject*) { ++deactivations; };
    MessageBoxCloser boxes;
    main.Show();
    QTRY_COMPARE(boxes.shown, 1);
    QTest::qWait(800); // time enough for a box that comes back
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(activations, 1);

    failActivation = false;
    QMessageBox::information(main.Widget(), "Cellaris", "A message");
    QTRY_VERIFY(main.Widget()->isActiveWindow());
    QTest::qWait(300);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deactivations, 0);

    // A modal form of the program takes the activation and gives it back.
    TForm second(nullptr);
    second.SetBounds(150, 150, 200, 100);
    int secondActivations = 0;
    second.OnActivate = [&](TObject*) { ++secondActivations; };
    QTimer::singleShot(400, [&] { second.Close(); });
    second.ShowModal();
    QTRY_COMPARE(activations, 2);
    EXPECT_EQ(secondActivations, 1);
    EXPECT_EQ(deactivations, 1);
}

// Left and Top of a top-level form are its frame's position, when it is
// placed before its window exists and afterwards, whatever its border.
TEST_F(WindowTest, FormLeftAndTopAreTheFramePosition) {
    for (const TFormBorderStyle border : {bsSizeable, bsSingle, bsDialog}) {
        for (const bool modal : {false, true}) {
            SCOPED_TRACE(QStringLiteral("border %1, %2")
                             .arg(int(border))
                             .arg(modal ? "modal" : "shown")
                             .toStdString());
            TForm form(nullptr);
            form.SetBorderStyle(border);
            form.SetBounds(140, 120, 300, 200);
            QPoint frame, placed, moved, movedFrame;
            const auto check = [&] {
                QTRY_VERIFY(form.Widget()->isVisible());
                QTest::qWait(300);
                frame = form.Widget()->frameGeometry().topLeft();
                placed = QPoint(form.Left(), form.Top());
                form.SetBounds(200, 160, 300, 200);
                QTest::qWait(300);
                movedFrame = form.Widget()->frameGeometry().topLeft();
                moved = QPoint(form.Left(), form.Top());
            };
            if (modal) {
                QTimer::singleShot(0, [&] {
                    check();
                    form.Close();
                });
                form.ShowModal();
            } else {
                form.Show();
                check();
            }
            EXPECT_EQ(frame, QPoint(140, 120));
            EXPECT_EQ(placed, QPoint(140, 120));
            EXPECT_EQ(movedFrame, QPoint(200, 160));
            EXPECT_EQ(moved, QPoint(200, 160));
        }
    }
}

// A window asked for deep down a tree of controls without windows makes
// every window once, each inside its parent's, whatever asks first.
TEST_F(WindowTest, WindowsAreMadeOnceInsideTheirParents) {
    TForm form(nullptr);
    auto* outer = new TWinControl(&form);
    outer->SetParent(&form);
    auto* inner = new TWinControl(&form);
    inner->SetParent(outer);
    auto* deep = new TEdit(&form);
    deep->SetParent(inner);
    auto* sibling = new TEdit(&form);
    sibling->SetParent(outer); // made before the deep one asks
    deep->HandleNeeded();
    const struct {
        TWinControl* child;
        TWinControl* parent;
    } pairs[] = {{outer, &form}, {inner, outer}, {deep, inner}, {sibling, outer}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.child->ClassName().toStdString());
        ASSERT_TRUE(p.child->HandleAllocated());
        EXPECT_EQ(p.child->Widget()->parentWidget(), p.parent->Widget());
    }
}

TEST_F(WindowTest, SystemMetricsCanBePinned) {
    SetSystemMetricForTesting(SM_CXSCREEN, 800);
    SetSystemMetricForTesting(SM_CYSCREEN, 600);
    EXPECT_EQ(Screen()->Width(), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    ClearSystemMetricOverrides();
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
}

} // namespace
