// The grid check box on a real data grid over a SQLite table: its size and
// place in the cell, the keys it hands back to the grid, clicks anywhere in
// its cell, clicks a grid that cannot edit refuses, Esc, and values posted
// into the table file. Also read from a form resource.
#include "HostTestSupport.h"

#include "FormStream.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

class TickoraTest : public HostedGridTest {
protected:
    // The box live over (Active, row) of a focused grid.
    void Live(int row) {
        ShowWith(true);
        GoTo("Active", row);
        ASSERT_TRUE(PanelShownAt(ColOf("Active"), Grid->Row()));
        QTRY_VERIFY(Box->Focused());
    }
    bool StoredActive(int id) const { return Data->StoredValue(id, "Active").toBool(); }
};

// ---- Size ------------------------------------------------------------------------------

TEST_F(TickoraTest, ShrinkGivesTheCheckMarkSizeCentredInTheCell) {
    const struct {
        const char* what;
        bool shrink;
        int width, height;
    } cases[] = {
        {"shrunk to 13 by 14", true, 13, 14},
        {"kept at its designed size", false, 80, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Box->GridParent()->SetActive(false);
        Box->SetBounds(700, 10, 80, 20);
        Box->GridParent()->SetShrink(c.shrink);
        Box->GridParent()->SetActive(true);
        Live(2);
        EXPECT_EQ(Box->Width(), c.width);
        EXPECT_EQ(Box->Height(), c.height);
        const TRect inside = Panel()->ClientRect();
        EXPECT_EQ(Box->Left(), inside.Left + (inside.Width() - c.width) / 2);
        EXPECT_EQ(Box->Top(), inside.Top + (inside.Height() - c.height) / 2);
        EXPECT_EQ(Panel()->Width(), Grid->ColWidths(ColOf("Active")));
    }
}

// ---- Keys ------------------------------------------------------------------------------

struct KeyCase {
    const char* what;
    Qt::Key key;
    int id;            // the current record afterwards; 0: a page on from item 3
    const char* field; // the current column afterwards
    bool boxLive;      // the box live and focused again over the new cell
};

TEST_F(TickoraTest, NavigationKeysActOnTheGrid) {
    const KeyCase cases[] = {
        {"Down moves to the next record", Qt::Key_Down, 4, "Active", true},
        {"Up moves to the previous record", Qt::Key_Up, 2, "Active", true},
        {"PgDn moves a page", Qt::Key_PageDown, 0, "Active", true},
        {"Left moves to the previous column", Qt::Key_Left, 3, "Price", false},
        {"Right moves to the next column", Qt::Key_Right, 3, "Notes", false},
        {"Tab moves to the next column", Qt::Key_Tab, 3, "Notes", false},
        {"Home moves to the first column", Qt::Key_Home, 3, "Id", false},
        {"Delete goes to the grid, which deletes nothing without Ctrl", Qt::Key_Delete, 3, "Active",
         true},
        {"Esc without a click goes to the grid", Qt::Key_Escape, 3, "Active", true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Live(2);
        const int page = Grid->VisibleRowCount();
        Key(c.key);
        Settle();
        EXPECT_EQ(CurrentId(), c.id ? c.id : 3 + page);
        EXPECT_EQ(Grid->Col(), ColOf(c.field));
        EXPECT_EQ(PanelShownAt(ColOf("Active"), Grid->Row()), c.boxLive);
        if (c.boxLive)
            QTRY_VERIFY(Box->Focused());
        else
            QTRY_VERIFY(Grid->Focused());
        EXPECT_EQ(Data->StoredCount(), TItemsData::kRows);
    }
}

// ---- Clicks ----------------------------------------------------------------------------

struct ClickCase {
    const char* what;
    bool readOnlyGrid;
    bool editingGrid;
    QPoint where; // from the panel's top-left; (-1, -1): the box's middle
    bool toggles;
};

TEST_F(TickoraTest, AClickAnywhereInTheCellTogglesWhenTheGridCanEdit) {
    const ClickCase cases[] = {
        {"on the box", false, true, {-1, -1}, true},
        {"in the cell's corner", false, true, {3, 3}, true},
        {"on a read-only grid", true, true, {-1, -1}, false},
        {"on a grid without editing", false, false, {3, 3}, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Grid->SetReadOnly(c.readOnlyGrid);
        if (!c.editingGrid) Grid->SetOptions(Grid->Options() - dgEditing);
        Live(2); // item 3: active
        ASSERT_TRUE(Box->Checked());
        if (c.where.x() < 0)
            QTest::mouseClick(Box->Widget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(Box->Width() / 2, Box->Height() / 2));
        else
            QTest::mouseClick(Panel()->Widget(), Qt::LeftButton, Qt::NoModifier, c.where);
        Settle();
        EXPECT_EQ(Box->Checked(), !c.toggles);
        EXPECT_EQ(Table->State() == dsEdit, c.toggles);
        EXPECT_TRUE(Box->Toggled());
    }
}

TEST_F(TickoraTest, AClickInAnotherRowMovesThereFirst) {
    Live(2);
    const TRect other = Grid->CellRect(ColOf("Active"), Grid->FixedRows() + 5);
    const QPoint middle((other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2);
    QTest::mouseClick(Grid->Widget(), Qt::LeftButton, Qt::NoModifier, middle);
    Settle();
    EXPECT_EQ(CurrentId(), 6);
    EXPECT_FALSE(Box->Checked());
    ASSERT_TRUE(PanelShownAt(ColOf("Active"), Grid->Row()));
    QTest::mouseClick(Grid->Widget()->childAt(middle), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(Box->Checked());
}

// ---- Esc -------------------------------------------------------------------------------

TEST_F(TickoraTest, EscAfterAClickResetsTheBoxAndTheNextOneReachesTheGrid) {
    Live(2);
    QTest::mouseClick(Panel()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_FALSE(Box->Checked());
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(Box->Checked());
    EXPECT_TRUE(Box->Focused());
    EXPECT_EQ(Table->State(), dsEdit);
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_TRUE(StoredActive(3));
}

// A post that another user's change refuses shows its message box and
// keeps the edit; when the box closes the box is live and focused again,
// so the keys still reach it and the grid: the first Esc resets the box
// (it was clicked), the second gives the record back.
TEST_F(TickoraTest, AfterARefusedPostTheKeysStillReachTheBoxAndTheGrid) {
    Live(2); // item 3
    Key(Qt::Key_Space);
    ASSERT_EQ(Table->State(), dsEdit);
    {
        TTable other(nullptr);
        other.SetDatabaseName(Data->Path());
        other.SetTableName(QStringLiteral("Items"));
        other.Open();
        ASSERT_TRUE(other.Locate(QStringLiteral("Id"), 3, {}));
        other.Edit();
        other.FieldByName(QStringLiteral("Qty"))->SetAsInteger(999);
        other.Post();
    }
    // The real message box, closed with Enter as a user would.
    Application()->MessageSink = nullptr;
    QString shown;
    QTimer::singleShot(300, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    Key(Qt::Key_Down);
    Application()->MessageSink = [this](const String& m) { Messages << m; };
    Settle();
    EXPECT_TRUE(shown.contains(QStringLiteral("changed by another user"))) << shown.toStdString();
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(CurrentId(), 3);
    QTRY_VERIFY(Box->Focused());
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Box->Toggled());
    EXPECT_EQ(Table->State(), dsEdit);
    Key(Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Data->StoredValue(3, "Qty").toInt(), 999);
    EXPECT_TRUE(StoredActive(3));
}

// ---- Posting into the table file --------------------------------------------------------

TEST_F(TickoraTest, ClickAndSpaceArePostedIntoTheTable) {
    Live(2);
    QTest::mouseClick(Panel()->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    Key(Qt::Key_Down);
    Settle();
    QTRY_VERIFY(Box->Focused());
    EXPECT_EQ(CurrentId(), 4);
    Key(Qt::Key_Space);
    Key(Qt::Key_Up);
    Settle();
    EXPECT_EQ(Table->State(), dsBrowse);
    // Read back from a fresh connection to the file.
    EXPECT_FALSE(StoredActive(3));
    EXPECT_TRUE(StoredActive(4));
    EXPECT_TRUE(StoredActive(5));
}

// ---- Form resource ---------------------------------------------------------------------

TEST_F(TickoraTest, AttachesFromAFormResourceWhateverVersionItStores) {
    TearDown();
    RegisterDBCtrlsClasses();
    RegisterCheckBoxClasses();
    Data = std::make_unique<TItemsData>();
    const String text = QStringLiteral(R"(object Form1: TForm
  Left = 60
  Top = 40
  Width = 700
  Height = 400
  object Grid1: TDBGrid
    Left = 8
    Top = 8
    Width = 660
    Height = 320
    DataSource = Source1
  end
  object Tickora1: TTickora
    Left = 600
    Top = 340
    DataSource = Source1
    DataField = 'Active'
    GridParent.Version = '3.0'
    GridParent.Field = 'Active'
    GridParent.Grid = Grid1
  end
  object Source1: TDataSource
    DataSet = Table1
  end
  object Table1: TTable
    DatabaseName = '%1'
    TableName = 'Items'
  end
end
)")
                            .arg(Data->Path());
    Form = new TForm(nullptr);
    ReadComponentFromText(Form, text, QStringLiteral("Form1"));
    Table = qobject_cast<TTable*>(Form->FindComponent(QStringLiteral("Table1")));
    Source = qobject_cast<TDataSource*>(Form->FindComponent(QStringLiteral("Source1")));
    Table->Open();
    auto* box = qobject_cast<TTickora*>(Form->FindComponent(QStringLiteral("Tickora1")));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GridParent()->Version(), "4.1");
    EXPECT_TRUE(box->GridParent()->Active());
    EXPECT_EQ(box->GridParent()->Grid(), Form->FindComponent(QStringLiteral("Grid1")));
    EXPECT_EQ(box->Width(), 13);
    EXPECT_TRUE(qobject_cast<TGridPanel*>(box->Parent()));
    Grid = nullptr;
    Box = nullptr;
    Combo = nullptr;
}

} // namespace
