// The main window's handlers over a copy of the sample tables: the
// calculated venue column, the page shown on activation, where the
// demonstration windows open, and which bullets react to clicks.
#include "CheckBox.h"
#include "Chkdmfrm.h"
#include "ComboBox.h"
#include "DBTables.h"
#include "DemoFixture.h"
#include "DemoSupport.h"
#include "GridForm.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "QtPrinters.h"
#include "ScopedChange.h"
#include "ScrollBox.h"
#include "TabbedNotebook.h"
#include "Tickora.h"
#include "WinApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST_F(DemoTest, VenueColumnIsLookedUpAndEmptyForAnUnknownVenue) {
    auto* table = Find<TTable>("Table_Grid");
    ASSERT_TRUE(table && table->Active());
    int checked = 0, unknown = 0;
    for (table->First(); !table->Eof(); table->Next()) {
        const String venue = table->FieldByName("Venue")->AsString();
        if (table->FieldByName("VenueNo")->AsInteger() == 99) {
            EXPECT_EQ(venue, "");
            ++unknown;
        } else {
            EXPECT_FALSE(venue.isEmpty()) << table->FieldByName("Name")->AsString().toStdString();
            ++checked;
        }
    }
    EXPECT_EQ(unknown, 1);
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(DemoTest, EveryActivationShowsTheGeneralPage) {
    auto* notebook = Find<TTabbedNotebook>("TabbedNotebook_Main");
    notebook->SetActivePage("Grid Support");
    EXPECT_EQ(notebook->ActivePage(), "Grid Support");
    Form->Perform(CM_ACTIVATE);
    EXPECT_EQ(notebook->ActivePage(), "General");
}

TEST_F(DemoTest, DemonstrationWindowsOpenTwentyPixelsRightAndBelow) {
    Form->SetBounds(100, 80, Form->Width(), Form->Height());
    const QPoint where =
        OpenedWindowPosition([&] { Find<TLabel>("Label_Tickora")->OnClick(Form); });
    EXPECT_EQ(where, QPoint(120, 100));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

TEST_F(DemoTest, OnlyTheFirstBulletOpensAWindow) {
    struct BulletCase {
        const char* bullet;
        bool opens;
    };
    for (const BulletCase& c : {BulletCase{"Image_Bullet1", true},
                                {"Image_Bullet2", false},
                                {"Image_Bullet3", false},
                                {"Image_Bullet4", false},
                                {"Image_Bullet5", true},
                                {"Image_Bullet6", false}}) {
        auto* bullet = Find<TImage>(c.bullet);
        ASSERT_TRUE(bullet) << c.bullet;
        EXPECT_EQ(bool(bullet->OnClick), c.opens) << c.bullet;
        EXPECT_EQ(bullet->Cursor(), crHand) << c.bullet;
        // The hand installed at creation is what the widget shows.
        EXPECT_EQ(bullet->Widget()->cursor().shape(), Screen()->CursorShape(crHand).shape())
            << c.bullet;
    }
}

// The events grid is right when its page is first shown: the vertical bar
// at the right edge with its thumb at the top on the first record, the
// client area beside it, and a horizontal bar, where the columns need one,
// beside the vertical bar and not under it.
TEST_F(DemoTest, GridSupportPageIsRightAtItsFirstPaint) {
    Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Grid Support");
    auto* grid = Find<TWinControl>("DBGrid");
    ASSERT_TRUE(grid);
    QTest::qWait(50);
    QScrollBar *vert = nullptr, *horz = nullptr;
    for (QScrollBar* bar : grid->Widget()->findChildren<QScrollBar*>())
        (bar->orientation() == Qt::Vertical ? vert : horz) = bar;
    ASSERT_TRUE(vert && horz);
    EXPECT_TRUE(Find<TWinControl>("Memo_GridInfo")->Widget()->isVisible());
    ASSERT_TRUE(vert->isVisible());
    EXPECT_EQ(vert->value(), vert->minimum());
    EXPECT_LT(vert->minimum(), vert->maximum());
    const QRect v = vert->geometry(), h = horz->geometry();
    const TRect client = grid->ClientRect();
    EXPECT_EQ(client.Right, v.left());
    EXPECT_EQ(v.right(), grid->Widget()->width() - 1 - client.Left); // inside the 3-D border
    if (horz->isVisible()) {
        EXPECT_LE(v.bottom(), h.top() - 1) << "the bars overlap";
        EXPECT_LE(h.right(), v.left() - 1) << "the horizontal bar runs under the vertical one";
    } else {
        EXPECT_EQ(v.height(), client.Height());
    }
}

// The ordering page: the end label marks the bottom of the last text panel,
// and the page's text fits, so there is nothing to scroll by a few pixels.
TEST_F(DemoTest, OrderingPageRangeEndsAtItsLastPanel) {
    Find<TTabbedNotebook>("TabbedNotebook_Main")->SetActivePage("Ordering Info");
    QTest::qWait(20);
    auto* box = Find<TScrollBox>("ScrollBox_Order");
    auto* last = Find<TPanel>("Panel_OrderLast");
    auto* end = Find<TLabel>("Label_OrderEnd");
    ASSERT_TRUE(box && last && end);
    EXPECT_EQ(end->Top(), last->Top() + last->Height());
    EXPECT_EQ(box->VertScrollBar()->MaxPosition(), 0);
}

TEST_F(DemoTest, MissingDataFolderIsReportedOnceAndTheWindowStaysUsable) {
    Free(Form);
    Form = nullptr;
    QDir(DataDir).removeRecursively();
    Messages.clear();
    Form = new TForm_GridMain(nullptr);
    Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    QTest::qWait(20);
    ASSERT_EQ(Messages.size(), 1) << Messages.join("; ").toStdString();
    EXPECT_TRUE(Messages[0].contains("Data")) << Messages[0].toStdString();
    EXPECT_EQ(Screen()->Cursor(), crDefault);
    EXPECT_FALSE(Find<TTable>("Table_Grid")->Active());
    EXPECT_EQ(Find<TTabbedNotebook>("TabbedNotebook_Main")->ActivePage(), "General");
}

// The check box window: its settings show the cell panel's and apply to it
// at once; a colour that does not exist is refused and changes nothing.
TEST_F(DemoTest, TickoraSettingsApplyToTheFloatingCheckBox) {
    auto* window = new TForm_TickoraMain(Form);
    const TFinally free([window] { Free(window); });
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
    const auto find = [window](const char* name) {
        return window->FindComponent(QString::fromLatin1(name));
    };
    auto* box = qobject_cast<TTickora*>(find("Tickora"));
    auto* bevel = qobject_cast<TComboBox*>(find("ComboBox_Bevel"));
    auto* colour = qobject_cast<TComboBox*>(find("ComboBox_Color"));
    auto* visible = qobject_cast<TCheckBox*>(find("CheckBox_Visible"));
    ASSERT_TRUE(box && bevel && colour && visible);
    EXPECT_EQ(window->Caption(), "Tickora");
    EXPECT_EQ(QSize(window->ClientWidth(), window->ClientHeight()), QSize(601, 438));
    EXPECT_TRUE(qobject_cast<TTable*>(find("Table_Grid"))->Active());
    EXPECT_TRUE(box->GridParent()->Active());

    EXPECT_EQ(colour->Items()->Count(), 42);
    EXPECT_EQ(colour->Items()->Strings(0), "Black");
    EXPECT_EQ(bevel->ItemIndex(), int(box->GridParent()->Bevel()));
    EXPECT_TRUE(visible->Checked());

    bevel->SetItemIndex(2);
    window->ComboBox_BevelChange(bevel);
    EXPECT_EQ(box->GridParent()->Bevel(), bvRaised);
    colour->SetText("Yellow"); // the text's change runs the handler
    EXPECT_EQ(box->GridParent()->Color(), clYellow);
    EXPECT_THROW(colour->SetText("Yello"), EConvertError);
    EXPECT_EQ(box->GridParent()->Color(), clYellow);
    visible->SetChecked(false); // fires its OnClick
    EXPECT_FALSE(box->GridParent()->Visible());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join("; ").toStdString();
}

} // namespace
