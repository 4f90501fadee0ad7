// Grid hosting on a real data grid over a SQLite table: where the hosted
// check box and the hosted list-combo editor are after the grid paints,
// what the other rows show, what keys and clicks do to them, and the grid
// source's registration and release.
#include "HostTestSupport.h"

#include <QApplication>

namespace {

// ---- Placement after a paint --------------------------------------------------------

enum class Act { None, F2, TypeB, Tab, Esc };

struct PlacementCase {
    const char* what;
    bool focusGrid;
    const char* field; // the current column
    int row;           // the current data row
    Act act = Act::None;
    bool alwaysShowEditing = false;
    bool gridAlwaysShowsEditor = false;
    // Afterwards:
    bool boxLive;    // the box's panel shown over its cell, the box focused
    bool comboShown; // the combo shown over the current cell
    bool comboFocused;
    const char* comboText = "";
};

TEST_F(HostedGridTest, ControlsFollowTheCurrentCell) {
    const PlacementCase cases[] = {
        {"an unfocused grid shows no control", false, "Active", 2, Act::None, false, false, false,
         false, false},
        {"the box column made current in a focused grid: box live and focused", true, "Active", 0,
         Act::None, false, false, true, false, false},
        {"the box live in a middle row", true, "Active", 5, Act::None, false, false, true, false,
         false},
        {"the box live in the last visible row", true, "Active", 12, Act::None, false, false, true,
         false, false},
        {"the editor column: shown without the focus", true, "Name", 3, Act::None, false, false,
         false, true, false},
        {"the editor column with AlwaysShowEditing: focused", true, "Name", 3, Act::None, true,
         false, false, true, true},
        {"the editor column in a grid that always shows its editor: focused", true, "Name", 3,
         Act::None, false, true, false, true, true},
        {"F2 opens the editor", true, "Name", 3, Act::F2, false, false, false, true, true},
        {"a typed character opens the editor and arrives in it", true, "Name", 3, Act::TypeB, false,
         false, false, true, true, "Banana"},
        {"Tab opens nothing and moves on", true, "Name", 3, Act::Tab, false, false, false, false,
         false},
        {"Esc opens nothing", true, "Name", 3, Act::Esc, false, false, false, true, false},
        {"the editor is hidden in an unfocused grid", false, "Name", 3, Act::None, false, false,
         false, false, false},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ComboParent->SetAlwaysShowEditing(c.alwaysShowEditing ? seTrue : seAuto);
        if (c.gridAlwaysShowsEditor) Grid->SetOptions(Grid->Options() + dgAlwaysShowEditor);
        ShowWith(c.focusGrid);
        GoTo(c.field, c.row);
        switch (c.act) {
        case Act::F2:
            Key(Qt::Key_F2);
            break;
        case Act::TypeB:
            Type("b");
            break;
        case Act::Tab:
            Key(Qt::Key_Tab);
            break;
        case Act::Esc:
            Key(Qt::Key_Escape);
            break;
        case Act::None:
            break;
        }
        Settle();
        const int boxCol = ColOf("Active");
        const int row = Grid->Row();
        EXPECT_EQ(PanelShownAt(boxCol, row), c.boxLive);
        if (c.boxLive) QTRY_VERIFY(Box->Focused());
        EXPECT_EQ(Combo->Widget()->isVisible(), c.comboShown);
        if (c.comboShown) {
            const TRect r = Grid->CellRect(Grid->Col(), row);
            EXPECT_EQ(Combo->BoundsRect(), r);
        }
        QTRY_COMPARE(Combo->Focused(), c.comboFocused);
        EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.comboText));
        EXPECT_FALSE(Grid->EditorMode()) << "the grid opened its own editor over a hosted column";
        // Every other fully visible row shows a painted box for its own
        // record: a check mark in the odd items' rows only.
        const QImage image = GridImage();
        image.save(QStringLiteral("/tmp/gridhost-%1.png").arg(int(&c - cases)));
        for (int r = Grid->FixedRows(); r <= Grid->VisibleRowCount(); ++r) {
            if (r == row && c.boxLive) continue;
            SCOPED_TRACE(r);
            EXPECT_GT(InkIn(image, boxCol, r, true), 20) << "no box painted";
            const bool checked = (r - Grid->FixedRows()) % 2 == 0;
            EXPECT_EQ(InkIn(image, boxCol, r) > 5, checked);
        }
        // One window for the hosted box, however many rows show it.
        EXPECT_EQ(Box->Widget()->parentWidget(), Panel()->Widget());
    }
}

// ---- Clicks --------------------------------------------------------------------------

TEST_F(HostedGridTest, AClickOnADataCellHidesFirstAndMovesWithoutTheGridsEditor) {
    ShowWith(true);
    GoTo("Active", 1);
    ASSERT_TRUE(PanelShownAt(ColOf("Active"), Grid->Row()));
    int hiddenBeforeMove = -1;
    Table->BeforeScroll = [&](TDataSet*) {
        hiddenBeforeMove = Panel()->Widget()->isVisible() ? 0 : 1;
    };
    const TRect target = Grid->CellRect(ColOf("Qty"), Grid->FixedRows() + 4);
    QTest::mouseClick(Grid->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(target.Left + 5, target.Top + 5));
    Settle();
    Table->BeforeScroll = nullptr;
    EXPECT_EQ(hiddenBeforeMove, 1);
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_EQ(Grid->Col(), ColOf("Qty"));
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_TRUE(Grid->TCustomGrid::Options().Contains(goEditing));
    EXPECT_FALSE(Panel()->Widget()->isVisible());
}

// ---- Horizontal scrolling --------------------------------------------------------------

TEST_F(HostedGridTest, HorizontalScrollHidesAndShowsTheBox) {
    Grid->SetWidth(300);
    ShowWith(true);
    GoTo("Active", 2);
    const int boxCol = ColOf("Active");
    ASSERT_GT(Grid->LeftCol(), Grid->FixedCols());
    ASSERT_TRUE(PanelShownAt(boxCol, Grid->Row()));
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_LEFT, 0), 0);
    Settle();
    EXPECT_EQ(Grid->LeftCol(), Grid->FixedCols());
    EXPECT_FALSE(Panel()->Widget()->isVisible());
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_RIGHT, 0), 0);
    Settle();
    EXPECT_TRUE(PanelShownAt(boxCol, Grid->Row()));
}

// A column cut by the grid's right edge: the copies of the box, the current
// row's too, stay inside the cells and leave the grid's border alone.
TEST_F(HostedGridTest, CopiesInAColumnCutByTheEdgeStayInsideTheCells) {
    ShowWith(false);
    GoTo("Active", 1);
    const int boxCol = ColOf("Active");
    const TRect cell = Grid->CellRect(boxCol, Grid->Row());
    const int cut = Grid->Width() - Grid->ClientRect().Right;
    Grid->SetWidth(cell.Left + Grid->ColWidths(boxCol) / 2 + cut);
    Other->SetFocus();
    Grid->Repaint();
    Settle();
    ASSERT_LT(Grid->ClientRect().Right, cell.Left + Grid->ColWidths(boxCol));
    const QImage image = GridImage();
    int yellow = 0;
    for (int x = Grid->ClientRect().Right; x < Grid->Width(); ++x)
        for (int y = Grid->ClientRect().Top; y < Grid->ClientRect().Bottom; ++y)
            if (image.pixelColor(x, y) == ColorToQColor(clYellow)) ++yellow;
    EXPECT_EQ(yellow, 0);
    // The part inside the grid still shows the panel.
    EXPECT_EQ(image.pixelColor(cell.Left + 3, cell.Top + 3), ColorToQColor(clYellow));
}

// ---- Row-select colours ----------------------------------------------------------------

TEST_F(HostedGridTest, RowSelectPaintsTheSelectedRowsPanelInTheSelectionColour) {
    Grid->SetOptions(Grid->Options() + dgRowSelect);
    ShowWith(true);
    GoTo("Name", 3);
    const QImage image = GridImage();
    const int boxCol = ColOf("Active");
    auto cornerOf = [&](int row) {
        const TRect r = Grid->CellRect(boxCol, row);
        return image.pixelColor(r.Left + 3, r.Top + 3);
    };
    EXPECT_EQ(cornerOf(Grid->Row()), ColorToQColor(clHighlight));
    EXPECT_EQ(cornerOf(Grid->Row() + 2), ColorToQColor(clYellow));
    // The other rows keep the raised bevel: a highlight on the top edge.
    const TRect other = Grid->CellRect(boxCol, Grid->Row() + 2);
    EXPECT_EQ(image.pixelColor(other.Left + 3, other.Top), ColorToQColor(clBtnHighlight));
}

// ---- A field that is no column of the grid ----------------------------------------------

TEST_F(HostedGridTest, AFieldNotInTheGridIsNeverShownOrPainted) {
    Box->GridParent()->SetField(QStringLiteral("Missing"));
    Box->GridParent()->SetVisible(false);
    ShowWith(true);
    GoTo("Qty", 2);
    const QImage without = GridImage();
    Box->GridParent()->SetVisible(true);
    Grid->Repaint();
    Settle();
    EXPECT_FALSE(Panel()->Widget()->isVisible());
    EXPECT_EQ(Box->GridParent()->Floater()->Column, 0);
    EXPECT_EQ(GridImage(), without);
}

// ---- Registration and release -----------------------------------------------------------

TEST_F(HostedGridTest, OneGridSourcePerGridAndReleaseGivesEverythingBack) {
    TGridSource* source = Box->GridParent()->GridSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(ComboParent->GridSource(), source);
    EXPECT_EQ(source->Owner(), Form);
    source->SetName(QStringLiteral("GridSource1"));
    auto* second = new TGridSource(Form);
    try {
        second->SetGrid(Grid);
        ADD_FAILURE() << "a second grid source took the grid";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(String(e.Message()),
                  "There is already a GridSource attached to this grid. <GridSource1>");
    }
    EXPECT_EQ(second->Grid(), nullptr);
    Box->GridParent()->SetActive(true); // a second activation adds no floater
    EXPECT_EQ(source->Floaters()->Count(), 2);

    // A procedure of the grid's own, beneath the hook: while hooked it never
    // hears the swallowed background erase; once released it does again.
    int erases = 0;
    ComboParent->SetActive(false);
    Box->GridParent()->SetActive(false);
    TWndMethod gridProc = Grid->WindowProc;
    Grid->WindowProc = [&, gridProc](TMessage& m) {
        if (m.Msg == WM_ERASEBKGND) ++erases;
        gridProc(m);
    };
    Box->GridParent()->SetActive(true);
    EXPECT_EQ(Box->Parent(), Panel());
    EXPECT_EQ(Panel()->Parent(), Grid);
    Grid->Perform(WM_ERASEBKGND);
    EXPECT_EQ(erases, 0);
    Box->GridParent()->SetActive(false);
    Grid->Perform(WM_ERASEBKGND);
    EXPECT_EQ(erases, 1);
    EXPECT_EQ(Box->Parent(), Form);
    EXPECT_FALSE(Box->Visible());
    EXPECT_FALSE(source->Active());
    Grid->WindowProc = gridProc;
}

// A grid freed while controls float over it gives them back to their old
// parent, detached, and nothing refers to it afterwards.
TEST_F(HostedGridTest, FreeingTheGridGivesTheControlsBack) {
    ShowWith(true);
    GoTo("Active", 1);
    Settle();
    Free(Grid);
    Grid = nullptr;
    Settle();
    EXPECT_EQ(Box->Parent(), Form);
    EXPECT_EQ(Box->GridParent()->Grid(), nullptr);
    EXPECT_FALSE(Box->GridParent()->Active());
    EXPECT_EQ(ComboParent->Grid(), nullptr);
    Box->SetVisible(true); // still a working control of the form
    Box->SetFocus();
    Settle();
    EXPECT_TRUE(Box->Focused());
}

} // namespace
