// The string grid driven with real keys and mouse, its geometry, scrolling
// through WM_VSCROLL and the in-place editor.
#include "Edit.h"
#include "Forms.h"
#include "Grids.h"
#include "QtPrinters.h"
#include "WinApi.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGridClasses();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 400, 300);
        grid = new TStringGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 300, 150); // 5 rows of 24 + lines fit, with a scroll bar
        grid->SetColCount(4);
        grid->SetRowCount(20);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 4; ++c)
                grid->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        grid->SetFocus();
        QTRY_VERIFY(grid->Focused());
    }
    void TearDown() override { delete form; }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }

    TForm* form = nullptr;
    TStringGrid* grid = nullptr;
};

TEST_F(GridTest, CellGeometryAndHitTesting) {
    const int line = grid->GridLineWidth();
    const int b = 2; // the sunken 3-D border
    EXPECT_EQ(grid->CellRect(0, 0), Rect(b, b, b + 64, b + 24));
    EXPECT_EQ(grid->CellRect(1, 1),
              Rect(b + 64 + line, b + 24 + line, b + 128 + line, b + 48 + line));
    EXPECT_EQ(grid->ClientRect().Left, b);
    EXPECT_EQ(grid->CellRect(1, 19), TRect()); // below the visible rows
    const TGridCoord hit = grid->MouseCoord(70, 30);
    EXPECT_EQ(hit, (TGridCoord{1, 1}));
    EXPECT_EQ(grid->MouseCoord(-5, 10), (TGridCoord{-1, -1}));
    EXPECT_GT(grid->VisibleRowCount(), 2);
    EXPECT_LT(grid->VisibleRowCount(), 19);
}

// Printable characters typed into a grid that is not editing move nothing:
// none of them arrives as an arrow, page, Home or End key.
TEST_F(GridTest, PrintableCharactersMoveNothing) {
    grid->SetCol(2);
    grid->SetRow(5);
    for (char ch = ' '; ch < 127; ++ch) {
        SCOPED_TRACE(std::string("typed '") + ch + "'");
        QTest::keyClick(QApplication::focusWidget(), ch);
        EXPECT_EQ(grid->Col(), 2);
        EXPECT_EQ(grid->Row(), 5);
    }
}

TEST_F(GridTest, KeyboardNavigationScrollsTheCurrentCellIntoView) {
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col, row;
    };
    const int page = grid->VisibleRowCount();
    const Step steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 2},
        {Qt::Key_Right, Qt::NoModifier, 2, 2},
        {Qt::Key_End, Qt::NoModifier, 3, 2},
        {Qt::Key_Home, Qt::NoModifier, 1, 2},
        {Qt::Key_PageDown, Qt::NoModifier, 1, 2 + page},
        {Qt::Key_End, Qt::ControlModifier, 1, 19},
        {Qt::Key_Up, Qt::NoModifier, 1, 18},
        {Qt::Key_Home, Qt::ControlModifier, 1, 1},
        {Qt::Key_Up, Qt::NoModifier, 1, 1}, // stays on the first data row
    };
    for (const Step& s : steps) {
        Key(s.key, s.mods);
        EXPECT_EQ(grid->Col(), s.col) << QTest::toString(s.key);
        EXPECT_EQ(grid->Row(), s.row) << QTest::toString(s.key);
        EXPECT_FALSE(IsRectEmpty(grid->CellRect(grid->Col(), grid->Row())))
            << "current cell out of view";
    }
}

TEST_F(GridTest, VerticalScrollMessagesMoveTheTopRow) {
    struct ScrollCase {
        int code, position, expectedTop;
    };
    const int maxTop = 20 - grid->VisibleRowCount();
    const ScrollCase cases[] = {
        {SB_LINEDOWN, 0, 2},      {SB_LINEDOWN, 0, 3},    {SB_LINEUP, 0, 2},
        {SB_THUMBPOSITION, 7, 7}, {SB_BOTTOM, 0, maxTop}, {SB_PAGEDOWN, 0, maxTop},
        {SB_TOP, 0, 1},           {SB_THUMBTRACK, 9, 1}, // no thumb tracking by default
    };
    for (const ScrollCase& c : cases) {
        grid->Perform(WM_VSCROLL, MakeWParam(c.code, c.position));
        EXPECT_EQ(grid->TopRow(), c.expectedTop) << "code " << c.code;
    }
    grid->SetOptions(grid->Options() + goThumbTracking);
    grid->Perform(WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 9));
    EXPECT_EQ(grid->TopRow(), 9);
}

TEST_F(GridTest, ClickSelectsAndShiftClickExtendsTheRange) {
    const TRect a = grid->CellRect(2, 2);
    QTest::mouseClick(grid->Widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(a.Left + 5, a.Top + 5));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    const TRect b = grid->CellRect(3, 4);
    QTest::mouseClick(grid->Widget(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(b.Left + 5, b.Top + 5));
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 3, 4}));
    // A click on a fixed cell changes nothing.
    QTest::mouseClick(grid->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(GridTest, TypingEditsTheCellAndEscLeavesTheEditor) {
    grid->SetOptions(grid->Options() + goEditing);
    QTest::keyClicks(grid->Widget(), "xy");
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "xy");
    Key(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_TRUE(grid->Focused());
    Key(Qt::Key_Down);
    Key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "1:2");
    Key(Qt::Key_Down); // the editor hands row moves to the grid
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->InplaceEditor()->Text(), "1:3");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
}

// A Tab key-down sent to the grid (as a control floating in it does) moves
// to the next cell with goTabs; without, it changes nothing and the focus
// stays in the grid.
TEST_F(GridTest, SentTabMovesOnlyWithGoTabs) {
    const struct {
        bool tabs;
        int col;
    } cases[] = {{false, 1}, {true, 2}};
    auto* next = new TEdit(form); // where a focus move would go
    next->SetParent(form);
    next->SetBounds(0, 200, 100, 24);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tabs ? "goTabs" : "no goTabs");
        grid->SetOptions(c.tabs ? grid->Options() + goTabs : grid->Options() - goTabs);
        grid->SetCol(1);
        SendMessage(grid, WM_KEYDOWN, VK_TAB, 0);
        QApplication::processEvents();
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_TRUE(grid->Focused());
    }
}

TEST_F(GridTest, ColumnSizingByDraggingTheTitleBorder) {
    grid->SetOptions(grid->Options() + goColSizing);
    const TRect title = grid->CellRect(1, 0);
    QWidget* w = grid->Widget();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(title.Right, 10));
    QTest::mouseMove(w, QPoint(title.Right + 30, 10));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(title.Right + 30, 10));
    EXPECT_EQ(grid->ColWidths(1), 94);
}

// A child window over a partly visible cell shows only what lies inside the
// cells' area, as the window system clips a child to its parent's client
// area; when the scroll bar goes away, the child shows there again.
TEST_F(GridTest, ChildWindowsShowOnlyInsideTheCells) {
    auto* child = new TEdit(form);
    child->SetParent(grid);
    const TRect client = grid->ClientRect();
    ASSERT_LT(client.Right, grid->Width() - 10); // the vertical bar is shown
    const auto shownPart = [&] {
        const QRegion mask = child->Widget()->mask();
        const QRect all(0, 0, child->Width(), child->Height());
        return mask.isEmpty() ? all : mask.boundingRect().intersected(all);
    };
    const struct {
        const char* what;
        TRect bounds;
        QRect shown;
    } cases[] = {
        {"inside the cells", Rect(10, 30, 60, 50), QRect(0, 0, 50, 20)},
        {"reaching over the bar", Rect(client.Right - 20, 30, client.Right + 30, 50),
         QRect(0, 0, 20, 20)},
        {"reaching over the bottom border", Rect(10, client.Bottom - 5, 60, client.Bottom + 15),
         QRect(0, 0, 50, 5)},
        {"wholly over the bar", Rect(client.Right + 1, 30, client.Right + 11, 50), QRect()},
    };
    for (const auto& c : cases) {
        child->SetBounds(c.bounds.Left, c.bounds.Top, c.bounds.Width(), c.bounds.Height());
        EXPECT_EQ(shownPart(), c.shown) << c.what;
    }
    child->SetBounds(client.Right - 20, 30, 30, 20);
    grid->SetRowCount(2);
    ASSERT_GE(grid->ClientRect().Right, client.Right + 10);
    EXPECT_EQ(shownPart(), QRect(0, 0, 30, 20));
}

} // namespace
