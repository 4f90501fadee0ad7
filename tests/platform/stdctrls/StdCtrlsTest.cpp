// The standard controls on a form read from a form resource: layout, round
// trip through the writer, and behaviour under real mouse and key input.
#include "FormStream.h"
#include "QtPrinters.h"
#include "SampleForm.h"
#include "WinApi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The form resource every StdCtrlsTest reads afresh. Its OnClick, OnTimer and OnChange values name
// the invokable methods of TSampleForm, whose counters the tests read. Only the first of the five
// pages lacks Visible = False. Label_Bottom sits at Top 400 inside a scroll box 170 high, so the
// box needs a vertical bar. With TabsPerRow = 4 the fifth page's tab starts a second row. The
// timer is disabled until a test enables it.
const char* const kSampleForm = R"(object SampleForm: TSampleForm
  Left = 120
  Top = 80
  Width = 580
  Height = 440
  Caption = 'Standard controls'
  BorderStyle = bsSingle
  Font.Height = -13
  object Panel_Close: TPanel
    Align = alBottom
    Height = 42
    BevelOuter = bvNone
    object BitBtn_Close: TBitBtn
      Left = 480
      Top = 8
      Width = 89
      Height = 27
      Kind = bkClose
      Caption = 'Close'
    end
  end
  object TabbedNotebook_Main: TTabbedNotebook
    Align = alClient
    TabsPerRow = 4
    OnClick = NotebookClick
    object TTabPage
      Caption = 'General'
      object Panel_Header: TPanel
        Align = alTop
        Height = 64
        BevelInner = bvLowered
        BevelWidth = 2
        BorderWidth = 3
        Color = clWhite
        object Label_Product: TLabel
          Left = 16
          Top = 10
          Caption = 'Cellaris'
          Font.Color = clNavy
          Font.Height = -21
          Font.Style = [fsBold]
          ParentFont = False
        end
        object Label_Tagline: TLabel
          Left = 16
          Top = 38
          Caption = 'Data-aware controls that feel at home in a grid.'
        end
      end
      object ScrollBox_Links: TScrollBox
        Left = 8
        Top = 72
        Width = 300
        Height = 170
        Color = clWhite
        object Label_Intro: TLabel
          Left = 8
          Top = 8
          Caption = 'Select a control below.'
        end
        object Label_Seekora: TLabel
          Left = 24
          Top = 36
          Cursor = crHandPoint
          Caption = 'Seekora'
          Font.Color = clBlue
          Font.Height = -13
          Font.Style = [fsUnderline]
          ParentFont = False
          OnClick = LinkClick
        end
        object Label_Kalendo: TLabel
          Left = 24
          Top = 60
          Cursor = crHandPoint
          Caption = 'Kalendo with  Drop Down Calendar'
          Font.Color = clBlue
          Font.Height = -13
          Font.Style = [fsUnderline]
          ParentFont = False
          OnClick = LinkClick
        end
        object Label_Description: TLabel
          Left = 8
          Top = 90
          Width = 260
          AutoSize = False
          Height = 80
          WordWrap = True
          Caption = 'Each control works on its own and floats over the current cell of a data grid column once its grid and field are set.'
        end
        object Label_Bottom: TLabel
          Left = 8
          Top = 400
          Caption = 'End of the list'
        end
      end
      object CheckBox_Sound: TCheckBox
        Left = 320
        Top = 72
        Width = 150
        Caption = 'Sound on click'
        OnClick = CheckBoxClick
      end
      object Memo_Notes: TMemo
        Left = 320
        Top = 100
        Width = 230
        Height = 142
        Lines.Strings = (
          'The memo keeps its lines'
          'in step with the widget.')
        ScrollBars = ssVertical
      end
    end
    object TTabPage
      Caption = 'Grid Support'
      Visible = False
      object SpeedButton_Alpha: TSpeedButton
        Left = 8
        Top = 8
        Width = 80
        Height = 25
        Caption = 'Alpha'
        GroupIndex = 1
        Down = True
        OnClick = SpeedButtonClick
      end
      object SpeedButton_Beta: TSpeedButton
        Left = 92
        Top = 8
        Width = 80
        Height = 25
        Caption = 'Beta'
        GroupIndex = 1
        OnClick = SpeedButtonClick
      end
      object SpeedButton_Gamma: TSpeedButton
        Left = 176
        Top = 8
        Width = 80
        Height = 25
        Caption = 'Gamma'
        GroupIndex = 1
        OnClick = SpeedButtonClick
      end
      object GroupBox_Options: TGroupBox
        Left = 8
        Top = 44
        Width = 250
        Height = 110
        Caption = 'Options'
        object ComboBox_Color: TComboBox
          Left = 12
          Top = 28
          Width = 150
          Style = csDropDownList
          Items.Strings = (
            'Red'
            'Green'
            'Blue')
          OnChange = ComboChange
        end
        object ScrollBar_Level: TScrollBar
          Left = 12
          Top = 70
          Width = 220
          Max = 200
          LargeChange = 20
          Position = 100
        end
      end
      object Bevel_Frame: TBevel
        Left = 270
        Top = 44
        Width = 200
        Height = 110
        Shape = bsFrame
      end
    end
    object TTabPage
      Caption = 'The Controls'
      Visible = False
    end
    object TTabPage
      Caption = 'Ordering Info'
      Visible = False
    end
    object TTabPage
      Caption = 'Pricing'
      Visible = False
    end
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 10
    OnTimer = TimerTick
  end
end
)";

// Looks the component up by name and checks its class with qobject_cast. A missing name or a wrong
// class records a non-fatal failure and returns nullptr, so the test goes on running after that
// failure.
template <class T> T* Find(TComponent* form, const char* name) {
    auto* c = qobject_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
    if (!c) ADD_FAILURE() << "no " << name << " of the expected class";
    return c;
}

// Runs `answer` on the first modal widget that appears while `block` runs.
void AnswerModal(const std::function<void(QWidget*)>& answer) {
    // The timer has no parent and polls every 5 ms on the event loop. Call this before the call
    // that opens the dialog: that call blocks in the dialog's own loop, which is what runs the
    // timer. The timer stops and is queued for deletion before `answer` runs, so `answer` runs
    // only once even if it spins the event loop itself.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

// Each test gets its own form, read from kSampleForm, so state such as a page, a check or a
// pressed button never leaks between tests.
class StdCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The classes must be registered before reading, or the reader cannot create the objects
        // the resource names.
        RegisterStdCtrlsClasses();
        Form = std::make_unique<TSampleForm>(nullptr);
        ReadComponentFromText(Form.get(), QString::fromUtf8(kSampleForm), "SampleForm.form");
        Form->Show();
        // Waits until the window is exposed, so that geometry, focus and grabs reflect a window
        // the system actually shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Widget()));
        Notebook = Find<TTabbedNotebook>(Form.get(), "TabbedNotebook_Main");
    }
    // Destroying the form also destroys the components it owns, including controls a test added to
    // it.
    void TearDown() override { Form.reset(); }

    std::unique_ptr<TSampleForm> Form;
    TTabbedNotebook* Notebook = nullptr;
};

TEST_F(StdCtrlsTest, SampleFormIsReadLaidOutAndPictured) {
    EXPECT_EQ(Notebook->Pages()->ToStringList(),
              QStringList({"General", "Grid Support", "The Controls", "Ordering Info", "Pricing"}));
    // Five pages at four tabs per row give two rows: four tabs in one, the fifth in the other.
    EXPECT_EQ(Notebook->RowCount(), 2);
    // The only page without Visible = False is "General", so it is the active one after reading.
    EXPECT_EQ(Notebook->ActivePage(), "General");
    EXPECT_TRUE(Notebook->Page(0)->Showing());
    EXPECT_FALSE(Notebook->Page(1)->Showing());

    // The header panel sits at the top of the page; its client area lies
    // inside border, outer bevel, border width and inner bevel (2 + 3 + 2).
    auto* header = Find<TPanel>(Form.get(), "Panel_Header");
    EXPECT_EQ(header->Top(), 0);
    // An alTop panel stretches across its parent, so its width equals the page's client width.
    EXPECT_EQ(header->Width(), Notebook->Page(0)->ClientWidth());
    // Worked number: 64 pixels high minus 7 at the bottom puts the client bottom at 57, and the
    // client area starts at (7, 7).
    EXPECT_EQ(header->ClientRect(), Rect(7, 7, header->Width() - 7, 64 - 7));

    // The bottom panel takes 42 pixels; the notebook fills the rest.
    auto* bottom = Find<TPanel>(Form.get(), "Panel_Close");
    // The alBottom panel ends exactly at the form's client bottom, and the alClient notebook ends
    // where the panel starts.
    EXPECT_EQ(bottom->Top() + bottom->Height(), Form->ClientHeight());
    EXPECT_EQ(Notebook->Top() + Notebook->Height(), bottom->Top());

    auto* memo = Find<TMemo>(Form.get(), "Memo_Notes");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->TextEdit()->toPlainText(),
              "The memo keeps its lines\nin step with the widget.");
    auto* link = Find<TLabel>(Form.get(), "Label_Seekora");
    // The link has AutoSize and its own font (ParentFont = False), so its width is the caption's
    // advance in that font.
    EXPECT_EQ(link->Width(), QFontMetrics(link->Font()->ToQFont()).horizontalAdvance("Seekora"));
    EXPECT_TRUE(link->Font()->ToQFont().underline());

    const QImage general = Form->Widget()->grab().toImage();
    // The grabs are saved to /tmp so they can be inspected. A failed save fails the test.
    ASSERT_TRUE(general.save("/tmp/stdctrls_sample_general.png"));
    // The link is drawn in blue somewhere inside its bounds.
    const QPoint linkAt = link->Widget()->mapTo(Form->Widget(), QPoint(0, 0));
    // Looks for an exact (0, 0, 255) pixel anywhere in the label's bounds, in form coordinates.
    // Both loops stop at the first match.
    bool blue = false;
    for (int y = 0; y < link->Height() && !blue; ++y)
        for (int x = 0; x < link->Width() && !blue; ++x)
            blue = general.pixelColor(linkAt + QPoint(x, y)) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);

    Notebook->SetActivePage("Grid Support");
    // Processes events after switching pages, so the newly shown page is laid out before the
    // second grab.
    QApplication::processEvents();
    ASSERT_TRUE(Form->Widget()->grab().save("/tmp/stdctrls_sample_grid.png"));
}

TEST_F(StdCtrlsTest, WrittenFormReadsBackToTheSameText) {
    // Beta shares GroupIndex 1 with Alpha, so pressing Beta releases Alpha. The copy checks that
    // this state survives writing.
    Find<TSpeedButton>(Form.get(), "SpeedButton_Beta")->SetDown(true);
    Notebook->SetPageIndex(1);
    const String first = WriteComponentToText(Form.get());
    // The pages are written as nested anonymous TTabPage objects, not as a Pages property, and the
    // active page is written as PageIndex.
    EXPECT_TRUE(first.contains("object TTabPage\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("TabsPerRow = 4"));
    EXPECT_TRUE(first.contains("PageIndex = 1"));
    EXPECT_FALSE(first.contains("Pages"));

    TSampleForm copy(nullptr);
    ReadComponentFromText(&copy, first, "SampleForm.written");
    // Writing the copy must give back exactly the text it was read from, which makes the written
    // form a fixed point of read and write.
    EXPECT_EQ(WriteComponentToText(&copy), first);
    auto* notebook = Find<TTabbedNotebook>(&copy, "TabbedNotebook_Main");
    EXPECT_EQ(notebook->PageCount(), 5);
    EXPECT_EQ(notebook->ActivePage(), "Grid Support");
    EXPECT_TRUE(Find<TSpeedButton>(&copy, "SpeedButton_Beta")->Down());
    EXPECT_FALSE(Find<TSpeedButton>(&copy, "SpeedButton_Alpha")->Down());
    EXPECT_EQ(Find<TComboBox>(&copy, "ComboBox_Color")->Items()->ToStringList(),
              QStringList({"Red", "Green", "Blue"}));
    EXPECT_EQ(Find<TScrollBar>(&copy, "ScrollBar_Level")->Position(), 100);
    EXPECT_EQ(Find<TTimer>(&copy, "Timer1")->Interval(), 10);
    // The pages keep their children.
    EXPECT_EQ(Find<TGroupBox>(&copy, "GroupBox_Options")->Parent(), notebook->Page(1));
}

TEST_F(StdCtrlsTest, CheckBoxTogglesOnceAClick) {
    auto* box = Find<TCheckBox>(Form.get(), "CheckBox_Sound");
    // The point 8 pixels from the left, at half the height, lands on the check indicator.
    const QPoint indicator(8, box->Height() / 2);
    struct Step {
        const char* input;
        bool checked;
    };
    // Each step is expected to toggle the check and fire OnClick exactly once, whether it comes
    // from a mouse click or the space key.
    const Step steps[] = {{"click", true}, {"click", false}, {"space", true}, {"space", false}};
    int clicks = 0;
    for (const Step& s : steps) {
        if (QString(s.input) == "click")
            QTest::mouseClick(box->Widget(), Qt::LeftButton, Qt::NoModifier, indicator);
        else
            QTest::keyClick(box->Widget(), Qt::Key_Space);
        // `clicks` counts the steps so far, which is the number of OnClick calls expected at that
        // point.
        ++clicks;
        EXPECT_EQ(box->Checked(), s.checked) << s.input << " " << clicks;
        EXPECT_EQ(Form->CheckBoxClicks, clicks) << s.input;
    }
    // Grayed is one of the states only when allowed: unchecked, grayed, checked.
    box->SetAllowGrayed(true);
    std::vector<TCheckBoxState> seen;
    // The earlier steps end unchecked, so three clicks with grayed allowed go grayed, then
    // checked, then unchecked.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(box->Widget(), Qt::LeftButton, Qt::NoModifier, indicator);
        seen.push_back(box->State());
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    // Code changes fire OnClick too, as on the classic platform.
    const int before = Form->CheckBoxClicks;
    // The box is unchecked here, so SetChecked(true) is a real change. It fires OnClick once, and
    // the Qt widget follows.
    box->SetChecked(true);
    EXPECT_EQ(Form->CheckBoxClicks, before + 1);
    EXPECT_EQ(box->CheckBox()->checkState(), Qt::Checked);
}

TEST_F(StdCtrlsTest, SpeedButtonsOfAGroupExcludeEachOther) {
    // Switches to the page holding the buttons and processes events, so the mouse clicks reach
    // visible widgets.
    Notebook->SetActivePage("Grid Support");
    QApplication::processEvents();
    auto* alpha = Find<TSpeedButton>(Form.get(), "SpeedButton_Alpha");
    auto* beta = Find<TSpeedButton>(Form.get(), "SpeedButton_Beta");
    auto* gamma = Find<TSpeedButton>(Form.get(), "SpeedButton_Gamma");
    struct Step {
        TSpeedButton* click;
        bool allowAllUp;
        const char* down; // the buttons down afterwards: a, b, g
    };
    // Trace: Beta goes down and releases Alpha; Gamma takes over; a second click on Gamma leaves
    // it down; with AllowAllUp, Alpha goes down, then a second click releases it and leaves no
    // button down.
    const Step steps[] = {
        {beta, false, "b"}, {gamma, false, "g"}, {gamma, false, "g"}, // the last one stays down
        {alpha, true, "a"}, {alpha, true, ""},                        // unless all may be up
    };
    for (const Step& s : steps) {
        // The flag is set on Alpha only, and the check on Beta below proves the group shares it.
        alpha->SetAllowAllUp(s.allowAllUp);
        Form->Clicked.clear();
        QTest::mouseClick(s.click->Widget(), Qt::LeftButton);
        QString down;
        if (alpha->Down()) down += "a";
        if (beta->Down()) down += "b";
        if (gamma->Down()) down += "g";
        EXPECT_EQ(down, s.down) << s.click->Name().toStdString();
        // Every click fires OnClick exactly once, even the repeated click on Gamma that changes
        // nothing.
        EXPECT_EQ(Form->Clicked, QStringList({s.click->Name()}));
        EXPECT_EQ(beta->AllowAllUp(), s.allowAllUp); // shared by the group
    }
    // A press released outside the button neither clicks nor changes it.
    Form->Clicked.clear();
    // All buttons are up after the last step, so Beta must stay up when the press is released 20
    // pixels above and left of it.
    QTest::mousePress(beta->Widget(), Qt::LeftButton);
    QTest::mouseMove(beta->Widget(), QPoint(-20, -20));
    QTest::mouseRelease(beta->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_FALSE(beta->Down());
    EXPECT_TRUE(Form->Clicked.isEmpty());
}

TEST_F(StdCtrlsTest, NotebookPagesByNameIndexAndTabClick) {
    struct ByName {
        const char* name;
        int index;
    };
    for (const ByName& c :
         {ByName{"Pricing", 4}, ByName{"grid support", 1}, ByName{"General", 0}}) {
        Notebook->SetActivePage(c.name);
        EXPECT_EQ(Notebook->PageIndex(), c.index) << c.name;
        for (int i = 0; i < Notebook->PageCount(); ++i)
            EXPECT_EQ(Notebook->Page(i)->Visible(), i == c.index) << c.name << " page " << i;
        // The active tab's row is the one next to the page.
        const TRect active = Notebook->TabRect(c.index);
        for (int i = 0; i < Notebook->PageCount(); ++i)
            EXPECT_LE(Notebook->TabRect(i).Top, active.Top + 2) << c.name;
    }
    // An unknown name throws and leaves the active page at index 0, where the loop left it.
    EXPECT_THROW(Notebook->SetActivePage("Nowhere"), EInvalidOperation);
    EXPECT_EQ(Notebook->PageIndex(), 0);
    // The indexes run from 0 to 4, so 5 throws EListError.
    EXPECT_THROW(Notebook->SetPageIndex(5), EListError);

    // A click on the "Pricing" tab, on the row away from the page.
    const TRect tab = Notebook->TabRect(4);
    // Before the click, "Pricing" sits alone in the second row, above the row of page 0.
    EXPECT_LT(tab.Top, Notebook->TabRect(0).Top);
    QTest::mouseClick(Notebook->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
    EXPECT_EQ(Notebook->ActivePage(), "Pricing");
    // The tab click fires the notebook's OnClick once, through TSampleForm::NotebookClick.
    EXPECT_EQ(Form->NotebookClicks, 1);
    EXPECT_TRUE(Notebook->Page(4)->Showing());
    EXPECT_GT(Notebook->TabRect(4).Top, Notebook->TabRect(0).Top); // its row moved down

    // OnChange may refuse the change.
    Notebook->OnChange = [](TObject*, int, bool& allow) { allow = false; };
    const TRect first = Notebook->TabRect(0);
    QTest::mouseClick(Notebook->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2));
    EXPECT_EQ(Notebook->PageIndex(), 4);
    EXPECT_EQ(Form->NotebookClicks, 1);
}

TEST_F(StdCtrlsTest, ScrollInViewScrollsAChildIntoView) {
    auto* box = Find<TScrollBox>(Form.get(), "ScrollBox_Links");
    auto* bottom = Find<TLabel>(Form.get(), "Label_Bottom");
    auto* intro = Find<TLabel>(Form.get(), "Label_Intro");
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    // The range covers Label_Bottom, which sits at Top 400 and adds its height, as the expected
    // formula here gives it.
    EXPECT_EQ(box->VertScrollBar()->Range(), 400 - 2 + bottom->Height());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);

    // Scrolling the bottom label into view puts its bottom edge on the box's client bottom. The
    // position is how far the content moved.
    box->ScrollInView(bottom);
    const int position = box->VertScrollBar()->Position();
    EXPECT_GT(position, 0);
    EXPECT_EQ(bottom->Top() + bottom->Height(), box->ClientRect().Bottom);
    // Worked number: Label_Intro was read at Top 8, so after a scroll of `position` its Top is 8 -
    // position.
    EXPECT_EQ(intro->Top(), 8 - position); // every child moved with the content
    // Processes events so the widget's own geometry catches up with the control's new bounds.
    QApplication::processEvents();
    EXPECT_EQ(bottom->Widget()->geometry().bottom() + 1, box->ClientRect().Bottom);

    box->ScrollInView(intro);
    // Scrolling back up puts the intro label's top on the client top.
    EXPECT_EQ(intro->Top(), box->ClientRect().Top);
    // The wheel scrolls as the bar does.
    const int before = box->VertScrollBar()->Position();
    // A vertical delta of -120 is one wheel notch downward, so the position must grow.
    QWheelEvent wheel(QPointF(50, 50), box->Widget()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->Widget(), &wheel);
    EXPECT_GT(box->VertScrollBar()->Position(), before);
    // A range of its own ends the automatic one.
    box->VertScrollBar()->SetRange(1000);
    EXPECT_FALSE(box->AutoScroll());
    EXPECT_EQ(box->VertScrollBar()->Range(), 1000);
}

TEST_F(StdCtrlsTest, TimerFiresOnTimerWhileEnabled) {
    auto* timer = Find<TTimer>(Form.get(), "Timer1");
    // The resource reads the timer with Enabled = False, so it starts inactive.
    EXPECT_FALSE(timer->Active());
    timer->SetEnabled(true);
    EXPECT_TRUE(timer->Active());
    // At a 10 ms interval, two ticks within the 5 second limit show the timer runs.
    QTRY_VERIFY_WITH_TIMEOUT(Form->Ticks >= 2, 5000);
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Active());
    // A negative interval throws and leaves the interval at 10.
    EXPECT_THROW(timer->SetInterval(-1), EInvalidOperation);
    EXPECT_EQ(timer->Interval(), 10);
}

TEST_F(StdCtrlsTest, MessageDlgReturnsTheClickedButton) {
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char* answer; // a button's name, or "Escape"
        int result;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {mtConfirmation, mbYesNoCancel, "mbNo", mrNo, QMessageBox::Question},
        {mtConfirmation, mbYesNoCancel, "mbYes", mrYes, QMessageBox::Question},
        {mtWarning, mbOKCancel, "Escape", mrCancel, QMessageBox::Warning},
        {mtError, mbAbortRetryIgnore, "mbRetry", mrRetry, QMessageBox::Critical},
        {mtInformation, TMsgDlgButtons{mbOK}, "Escape", mrOk, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        QStringList shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The answer is armed before MessageDlg, because MessageDlg blocks until the box closes.
        // ASSERT_TRUE inside the lambda returns only from the lambda.
        AnswerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                shown << b->objectName();
            // `answer` is either "Escape" or the object name of a QPushButton in the box, such as
            // "mbNo".
            if (QString(c.answer) == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->findChild<QPushButton*>(c.answer)->click();
        });
        // Escape gives mrCancel when Cancel is offered, and mrOk when OK is the only button.
        EXPECT_EQ(MessageDlg("Save the changes?", c.type, c.buttons, 0), c.result) << c.answer;
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(shown.size(), [&] {
            int n = 0;
            // Counts the members of the button set from mbYes to mbHelp. The box must show exactly
            // that many buttons.
            for (int b = mbYes; b <= mbHelp; ++b)
                n += c.buttons.Contains(TMsgDlgBtn(b));
            return n;
        }());
    }
    // A replaced handler answers without a window.
    auto previous = SetMessageDlgHandler(
        [](const String&, TMsgDlgType, TMsgDlgButtons) { return int(mrIgnore); });
    EXPECT_EQ(MessageDlg("x", mtWarning, mbAbortRetryIgnore, 0), mrIgnore);
    SetMessageDlgHandler(previous);
}

TEST_F(StdCtrlsTest, FontDialogChangesTheFontOnlyWhenConfirmed) {
    TFontDialog dialog(Form.get());
    // Each round starts from -13: the rejected round leaves it, and the confirmed round comes
    // second.
    dialog.Font()->SetHeight(-13);
    for (bool confirm : {false, true}) {
        AnswerModal([&](QWidget* modal) {
            auto* fonts = qobject_cast<QFontDialog*>(modal);
            ASSERT_TRUE(fonts);
            // The dialog's current font is set to 20 points before it is accepted or rejected.
            QFont f = fonts->currentFont();
            f.setPointSize(20);
            fonts->setCurrentFont(f);
            if (confirm)
                fonts->accept();
            else
                fonts->reject();
        });
        EXPECT_EQ(dialog.Execute(), confirm);
        // 20 points at 96 pixels per inch.
        EXPECT_EQ(dialog.Font()->Height(), confirm ? -27 : -13);
    }
}

TEST_F(StdCtrlsTest, LabelAutoSizeFollowsItsCaption) {
    auto* label = Find<TLabel>(Form.get(), "Label_Intro");
    const QFontMetrics fm(label->Font()->ToQFont());
    struct Case {
        const char* caption;
        TAlignment alignment;
    };
    for (const Case& c :
         {Case{"Short", taLeftJustify}, Case{"A much longer caption", taLeftJustify},
          Case{"Right", taRightJustify}}) {
        // The alignment is set before the caption changes, and the old edges are read before it,
        // so the check shows which edge stays put.
        label->SetAlignment(c.alignment);
        const int right = label->Left() + label->Width(), left = label->Left();
        label->SetCaption(c.caption);
        // AutoSize makes the width the caption's advance and the height one line of the label's
        // font.
        EXPECT_EQ(label->Width(), fm.horizontalAdvance(c.caption)) << c.caption;
        EXPECT_EQ(label->Height(), fm.height()) << c.caption;
        // A right-justified label keeps its right edge; other labels keep their left edge.
        if (c.alignment == taRightJustify)
            EXPECT_EQ(label->Left() + label->Width(), right);
        else
            EXPECT_EQ(label->Left(), left);
    }
    // With WordWrap the width stays and the lines add height.
    label->SetWordWrap(true);
    // With WordWrap, the width set here stays fixed and the six words wrap onto more than two
    // lines.
    label->SetWidth(60);
    label->SetCaption("one two three four five six");
    EXPECT_EQ(label->Width(), 60);
    EXPECT_GT(label->Height(), 2 * fm.height());
    // Without AutoSize nothing moves.
    label->SetAutoSize(false);
    // With AutoSize off, a much shorter caption leaves the width at 60.
    label->SetCaption("x");
    EXPECT_EQ(label->Width(), 60);
}

// Alt with a label's underlined letter focuses the control the label names,
// or clicks a label that names none (a link); a label out of sight, a letter
// no label underlines and a doubled '&' do nothing.
TEST_F(StdCtrlsTest, LabelAcceleratorsFocusTheirControlOrClickTheLink) {
    auto* panel = Find<TPanel>(Form.get(), "Panel_Close");
    // The edit and the labels sit on Panel_Close, whose page is never hidden, so only `hidden`
    // puts a label out of sight.
    auto* edit = new TEdit(Form.get());
    edit->SetParent(panel);
    edit->SetBounds(200, 8, 80, 24);
    int opened = 0, hiddenOpened = 0, plainOpened = 0;
    auto label = [&](TWinControl* parent, const char* caption, int left) {
        auto* l = new TLabel(Form.get());
        l->SetParent(parent);
        l->SetLeft(left);
        l->SetTop(12);
        l->SetCaption(QString::fromLatin1(caption));
        return l;
    };
    // This label names a control, so its accelerator moves focus there instead of clicking the
    // label.
    label(panel, "&Name", 10)->SetFocusControl(edit);
    label(panel, "&Open", 60)->OnClick = [&](TObject*) { ++opened; };
    // "&&" shows a literal '&', so no letter of this caption is underlined.
    label(panel, "&&Plain", 110)->OnClick = [&](TObject*) { ++plainOpened; };
    auto* hidden = new TPanel(Form.get());
    hidden->SetParent(panel);
    // The hidden panel keeps its label out of sight, so Alt+H must not click it.
    hidden->SetVisible(false);
    label(hidden, "&Hidden", 0)->OnClick = [&](TObject*) { ++hiddenOpened; };
    auto* close = Find<TBitBtn>(Form.get(), "BitBtn_Close");
    const struct {
        const char* what;
        Qt::Key key;
        bool editFocused;
        int opened, hiddenOpened, plainOpened;
    } cases[] = {
        {"Alt+O clicks the link once", Qt::Key_O, false, 1, 0, 0},
        {"Alt+H reaches no label out of sight", Qt::Key_H, false, 1, 0, 0},
        {"Alt+P: a doubled '&' underlines nothing", Qt::Key_P, false, 1, 0, 0},
        {"Alt+N focuses the label's control", Qt::Key_N, true, 1, 0, 0},
    };
    // The counters add up across the cases, which is why `opened` stays 1 after the first case.
    // Alt+N comes last, since it moves focus to the edit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Focus starts on the close button each time, so a result cannot come from focus a
        // previous case left behind.
        close->SetFocus();
        QTRY_VERIFY(close->Focused());
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->Focused(), c.editFocused);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(hiddenOpened, c.hiddenOpened);
        EXPECT_EQ(plainOpened, c.plainOpened);
    }
}

TEST_F(StdCtrlsTest, MemoAndComboFollowTheirWidgets) {
    auto* memo = Find<TMemo>(Form.get(), "Memo_Notes");
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->SetFocus();
    QTRY_VERIFY(memo->Focused());
    // Ctrl+End moves the caret to the end of the last line, so Return starts a third line.
    QTest::keyClick(memo->Widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo->Widget(), Qt::Key_Return);
    QTest::keyClicks(memo->Widget(), "typed");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), "typed");
    // Worked number: one change for Return plus one for each of the five typed letters gives 6.
    EXPECT_EQ(changes, 6);
    memo->Lines()->Delete(0);
    memo->Lines()->Add("added");
    // Deleting and adding through Lines changes the widget's text too.
    EXPECT_EQ(memo->TextEdit()->toPlainText(), "in step with the widget.\ntyped\nadded");

    Notebook->SetActivePage("Grid Support");
    auto* combo = Find<TComboBox>(Form.get(), "ComboBox_Color");
    // The csDropDownList combo is read with no selection.
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetFocus();
    QTRY_VERIFY(combo->Focused());
    // The Down key selects the first item, and that user change fires OnChange once.
    QTest::keyClick(combo->Widget(), Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "Red");
    EXPECT_EQ(Form->ComboChanges, 1);
    combo->SetItemIndex(2); // code selects without events
    EXPECT_EQ(combo->Text(), "Blue");
    EXPECT_EQ(Form->ComboChanges, 1);
    // Sorting reorders both the items and the widget, and the selection stays on "Blue".
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->ToStringList(), QStringList({"Blue", "Green", "Red"}));
    EXPECT_EQ(combo->Combo()->itemText(0), "Blue");
    EXPECT_EQ(combo->Text(), "Blue");
    // With three items the valid indexes are 0 to 2, so 3 throws.
    EXPECT_THROW(combo->SetItemIndex(3), EInvalidOperation);

    auto* bar = Find<TScrollBar>(Form.get(), "ScrollBar_Level");
    std::vector<int> seen;
    bar->OnChange = [&](TObject*) { seen.push_back(bar->Position()); };
    // Trace: starting from Position 100, Right gives 101. PageDown proposes 120 with LargeChange
    // 20, and the handler cuts it to 110. SetPosition(500) is held at Max, 200. OnChange reports
    // each result.
    bar->OnScroll = [](TObject*, TScrollCode code, int& pos) {
        if (code == scPageDown) pos = std::min(pos, 110); // a handler may hold the thumb back
    };
    bar->SetFocus();
    QTRY_VERIFY(bar->Focused());
    QTest::keyClick(bar->Widget(), Qt::Key_Right);
    QTest::keyClick(bar->Widget(), Qt::Key_PageDown);
    bar->SetPosition(500); // kept in range
    EXPECT_EQ(seen, (std::vector<int>{101, 110, 200}));
}

TEST(StdCtrlsResourceTest, BadValuesNameTheLineAndLoseNothing) {
    RegisterStdCtrlsClasses();
    struct Case {
        const char* property;
        const char* fragment;
    };
    const Case cases[] = {
        {"TabsPerRow = 0", "TabsPerRow must be at least 1"},
        {"TabFont.Style = [fsBogus]", "not a member"},
        {"ActivePage = 'Missing'", "has no page 'Missing'"},
    };
    // Each case reads a one-page notebook with a single bad property inside.
    for (const Case& c : cases) {
        const String text = QStringLiteral("object SampleForm: TSampleForm\n"
                                           "  object Notebook: TTabbedNotebook\n"
                                           "    %1\n"
                                           "    object TTabPage\n"
                                           "      Caption = 'Only'\n"
                                           "    end\n"
                                           "  end\n"
                                           "end\n")
                                .arg(c.property);
        TSampleForm form(nullptr);
        try {
            // A successful read counts as a failure. Otherwise the exception's message must
            // contain the expected fragment.
            ReadComponentFromText(&form, text, "Bad.form");
            ADD_FAILURE() << "no error for " << c.property;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.fragment))
                << c.property << ": " << e.Message().toStdString();
        }
        // A read that throws must leave the form without any components.
        EXPECT_EQ(form.ComponentCount(), 0) << c.property; // the failed read left nothing
    }
}

} // namespace
