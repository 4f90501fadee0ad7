// A combo whose parent is a grid: it wants Tab, hands Tab and a plain Esc
// to the grid, follows the grid's read-only state and editing option, looks
// like a selected cell while it has no focus, and hides itself on exit. The
// grids are real ones; two small grids below publish what the data grid
// publishes (a ReadOnly flag, an Options set of its own).
#include "ComboTestSupport.h"

#include "Grids.h"

#include <QApplication>

// A draw grid that publishes a ReadOnly flag, as the data grid does.
class TReadOnlyDrawGrid : public TDrawGrid {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TReadOnlyDrawGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

private:
    bool FReadOnly = false;
};

// A grid that publishes its options as a set of its own whose editing member
// is dgEditing, and a ReadOnly flag: the shape of the data grid.
class TDataShapedGrid : public TCustomGrid {
    Q_OBJECT
public:
    enum TDataGridOption { dgEditing, dgTitles, dgTabs };
    Q_ENUM(TDataGridOption)
    using TDataGridOptions = TSet<TDataGridOption>;

private:
    Q_PROPERTY(TDataGridOptions Options READ DataOptions WRITE SetDataOptions)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDataShapedGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
        static const bool known = (RegisterSetType<TDataGridOption>(), true);
        (void)known;
    }
    TDataGridOptions DataOptions() const { return FDataOptions; }
    void SetDataOptions(TDataGridOptions value) {
        FDataOptions = value;
        TGridOptions o = Options();
        value.Contains(dgEditing) ? o.Include(goEditing) : o.Exclude(goEditing);
        value.Contains(dgTabs) ? o.Include(goTabs) : o.Exclude(goTabs);
        SetOptions(o);
    }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

private:
    TDataGridOptions FDataOptions;
    bool FReadOnly = false;
};

namespace {

const QStringList kFruit = {"Apple", "Banana", "Blueberry"};

enum class Host { Form, StringGrid, ReadOnlyGrid, DataGrid };

struct GridSetup {
    Host host = Host::StringGrid;
    bool editing = true;   // goEditing (dgEditing) in the grid's options
    bool tabs = true;      // goTabs (dgTabs)
    bool readOnly = false; // the grid's published ReadOnly, where it has one
    int col = 2;           // the cell the combo floats over
};

class GridParentTest : public ComboFormTest {
protected:
    void SetUp() override {
        ComboFormTest::SetUp();
        grid = nullptr;
        gridKeys.clear();
        exits = 0;
        form->SetBounds(100, 100, 560, 330);
        combo->Items()->SetStrings(kFruit);
        combo->OnExit = [this](TObject*) { ++exits; };
    }

    // Makes the grid, puts the combo over cell (setup.col, 2) and makes
    // that cell the grid's current one; with Host::Form the combo stays on
    // the form.
    void Place(const GridSetup& setup) {
        if (setup.host == Host::Form) return;
        switch (setup.host) {
        case Host::StringGrid:
            grid = new TStringGrid(form);
            break;
        case Host::ReadOnlyGrid: {
            auto* g = new TReadOnlyDrawGrid(form);
            g->SetReadOnly(setup.readOnly);
            grid = g;
            break;
        }
        default: {
            auto* g = new TDataShapedGrid(form);
            TDataShapedGrid::TDataGridOptions o{TDataShapedGrid::dgTitles};
            if (setup.editing) o.Include(TDataShapedGrid::dgEditing);
            if (setup.tabs) o.Include(TDataShapedGrid::dgTabs);
            g->SetDataOptions(o);
            g->SetReadOnly(setup.readOnly);
            grid = g;
            break;
        }
        }
        if (setup.host != Host::DataGrid) {
            TGridOptions o = grid->Options();
            if (setup.editing) o.Include(goEditing);
            if (setup.tabs) o.Include(goTabs);
            grid->SetOptions(o);
        }
        grid->SetParent(form);
        grid->SetBounds(10, 140, 530, 150);
        grid->SetDefaultColWidth(100);
        grid->SetDefaultRowHeight(25);
        grid->SetCol(setup.col);
        grid->SetRow(2);
        grid->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
            const String name = key == VK_TAB      ? QStringLiteral("Tab")
                                : key == VK_ESCAPE ? QStringLiteral("Esc")
                                                   : QString::number(key);
            gridKeys << (shift.Contains(ssShift) ? "Shift+" + name : name);
        };
        combo->SetParent(grid);
        const TRect r = grid->CellRect(setup.col, 2);
        combo->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }

    // Shows the form with the grid focused and the combo shown over its
    // cell without the focus, as a grid shows its cell editor.
    void ShowUnfocused(TWinControl* focus) {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        focus->SetFocus();
        QTRY_VERIFY(focus->Focused());
        combo->SetVisible(true);
    }

    TCustomGrid* grid = nullptr;
    QStringList gridKeys;
    int exits = 0;
};

// ---- Dialog codes ---------------------------------------------------------------------

struct DialogCodeCase {
    const char* what;
    Host host;
    bool wantsTab;
};

TEST_F(GridParentTest, WantsTabOnlyOnAGrid) {
    const DialogCodeCase cases[] = {
        {"on a form", Host::Form, false},
        {"on a string grid", Host::StringGrid, true},
        {"on a grid with a ReadOnly flag", Host::ReadOnlyGrid, true},
        {"on a grid with a data grid's options", Host::DataGrid, true},
    };
    for (const DialogCodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place({c.host});
        const LRESULT code = combo->Perform(WM_GETDLGCODE, VK_TAB, 0);
        EXPECT_TRUE(code & DLGC_WANTALLKEYS);
        EXPECT_EQ((code & DLGC_WANTTAB) != 0, c.wantsTab);
        EXPECT_EQ(combo->ParentIsGrid(), c.wantsTab);
    }
}

// ---- Keys handed to the grid ---------------------------------------------------------

struct GridKeyCase {
    const char* what;
    GridSetup setup;
    const char* keys;
    QStringList gridKeys; // what the grid's key-down saw
    int col, row;         // the grid's current cell afterwards
    bool gridFocused;     // else the combo keeps the focus
    const char* text;
    bool open = false;
    bool noItems = false;
};

TEST_F(GridParentTest, TabAndEscGoToTheGrid) {
    const GridKeyCase cases[] = {
        {"tab moves to the next cell", {}, "{TAB}", {"Tab"}, 3, 2, true, ""},
        {"shift+tab moves to the previous cell", {}, "{S-TAB}", {"Shift+Tab"}, 1, 2, true, ""},
        {"tab in the last column wraps to the next row",
         {.col = 4},
         "{TAB}",
         {"Tab"},
         1,
         3,
         true,
         ""},
        {"tab keeps the chosen value", {}, "b{TAB}", {"Tab"}, 3, 2, true, "Banana"},
        {"tab on a grid without goTabs only gives it the focus",
         {.tabs = false},
         "{TAB}",
         {"Tab"},
         2,
         2,
         true,
         ""},
        {"tab on a grid with dgTabs", {.host = Host::DataGrid}, "{TAB}", {"Tab"}, 3, 2, true, ""},
        {"esc without a change goes to the grid", {}, "{ESC}", {"Esc"}, 2, 2, true, ""},
        {"esc after a change only reverts it", {}, "b{ESC}", {}, 2, 2, false, ""},
        {"the second esc goes to the grid", {}, "b{ESC}{ESC}", {"Esc"}, 2, 2, true, ""},
        {"esc with the drop-down open only closes it", {}, "{DOWN}{ESC}", {}, 2, 2, false, ""},
        {"up and down choose in the combo",
         {},
         "b{DOWN}{DOWN}",
         {},
         2,
         2,
         false,
         "Blueberry",
         true},
        {"left and right move the caret", {}, "b{LEFT}{RIGHT}{RIGHT}", {}, 2, 2, false, "Banana"},
        {"keys the edit leaves alone stay out of the grid",
         {},
         "{PGDN}{DOWN}{UP}",
         {},
         2,
         2,
         false,
         "",
         false,
         true},
    };
    for (const GridKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place(c.setup);
        if (c.noItems) combo->Items()->Clear();
        ShowAndFocus();
        gridKeys.clear();
        Type(c.keys);
        EXPECT_EQ(gridKeys, c.gridKeys);
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), c.row);
        EXPECT_EQ(grid->Focused(), c.gridFocused);
        EXPECT_EQ(combo->Focused(), !c.gridFocused);
        // Leaving for the grid hides the combo until the grid shows it again.
        EXPECT_EQ(combo->Visible(), !c.gridFocused);
        EXPECT_EQ(combo->Widget()->isVisible(), !c.gridFocused);
        EXPECT_EQ(exits, c.gridFocused ? 1 : 0);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo->DroppedDown(), c.open);
    }
}

// ---- Read-only by the grid -----------------------------------------------------------

struct GridReadOnlyCase {
    const char* what;
    GridSetup setup;
    bool comboReadOnly;
    bool canModify;
};

// Characters, Delete, Backspace and the arrows change nothing and fire no
// OnChange when the grid does not allow editing; Tab still moves on.
TEST_F(GridParentTest, ReadOnlyByTheGridsFlagAndOptions) {
    const GridReadOnlyCase cases[] = {
        {"string grid with goEditing", {}, false, true},
        {"string grid without goEditing", {.editing = false}, false, false},
        {"the combo's own ReadOnly on an editable grid", {}, true, false},
        {"grid whose ReadOnly is False", {.host = Host::ReadOnlyGrid}, false, true},
        {"grid whose ReadOnly is True",
         {.host = Host::ReadOnlyGrid, .readOnly = true},
         false,
         false},
        {"grid whose ReadOnly is False, without goEditing",
         {.host = Host::ReadOnlyGrid, .editing = false},
         false,
         false},
        {"data grid options with dgEditing", {.host = Host::DataGrid}, false, true},
        {"data grid options without dgEditing",
         {.host = Host::DataGrid, .editing = false},
         false,
         false},
        {"data grid whose ReadOnly is True",
         {.host = Host::DataGrid, .readOnly = true},
         false,
         false},
    };
    for (const GridReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place(c.setup);
        combo->SetItemIndex(1);
        combo->SetReadOnly(c.comboReadOnly);
        ShowAndFocus();
        changes = 0;
        EXPECT_EQ(combo->CanModify(), c.canModify);
        Type("a{DEL}{BS}{DOWN}");
        EXPECT_EQ(combo->Text(), c.canModify ? "Apple" : "Banana");
        EXPECT_EQ(changes, c.canModify ? 1 : 0);
        EXPECT_EQ(combo->DroppedDown(), c.canModify);
        Type("{TAB}");
        EXPECT_EQ(grid->Col(), 3);
        EXPECT_TRUE(grid->Focused());
        EXPECT_FALSE(combo->Visible());
        EXPECT_FALSE(combo->DroppedDown());
    }
}

// ---- Colours -------------------------------------------------------------------------

QColor Near(const QImage& image, const QRect& area, const QColor& color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <=
                60)
                return c;
        }
    return {};
}

struct PaintCase {
    const char* what;
    Host host;
    bool focused;
    bool highlight; // drawn as a selected cell, with a focus rectangle
};

// An unfocused combo on a grid is drawn in the highlight colours with a
// focus rectangle round its text area; focused, or on a form, it is drawn
// in its own colours.
TEST_F(GridParentTest, HighlightColoursOnAGridWithoutTheFocus) {
    const PaintCase cases[] = {
        {"on a form, unfocused", Host::Form, false, false},
        {"on a grid, unfocused", Host::StringGrid, false, true},
        {"on a grid, focused", Host::StringGrid, true, false},
        {"on a form, focused", Host::Form, true, false},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place({c.host});
        combo->SetColor(clYellow);
        combo->SetItemIndex(1);
        if (c.focused) {
            ShowAndFocus();
            combo->Perform(EM_SETSEL, 6, 6); // the text in its own colours
        } else
            ShowUnfocused(grid ? static_cast<TWinControl*>(grid) : other);
        const QImage image = combo->Widget()->grab().toImage();
        const String name = QStringLiteral("/tmp/gridparent-%1-%2.png")
                                .arg(c.host == Host::Form ? "form" : "grid")
                                .arg(c.focused ? "focused" : "unfocused");
        image.save(name);
        if (grid) grid->Widget()->grab().toImage().save(name.left(name.size() - 4) + "-cell.png");
        // The text area inside the border, left of the button.
        const int e = 2 * GetSystemMetrics(SM_CXBORDER);
        const QRect textArea(e, e, combo->Width() - 2 * e - combo->ButtonWidth(),
                             combo->Height() - 2 * e);
        const QColor brush = ColorToQColor(c.highlight ? clHighlight : clYellow);
        const QColor ink = ColorToQColor(c.highlight ? clHighlightText : combo->Font()->Color());
        EXPECT_EQ(image.pixelColor(combo->Width() / 2, textArea.bottom() - 1), brush);
        EXPECT_EQ(image.pixelColor(textArea.left() + 1, textArea.bottom() - 1), brush);
        EXPECT_TRUE(Near(image, textArea.adjusted(1, 1, -1, -1), ink).isValid())
            << "no text in " << ink.name().toStdString();
        if (c.focused) continue;
        // The focus rectangle: every other pixel of the text area's top edge
        // inverted on a grid, none on a form.
        int inverted = 0;
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            if (image.pixelColor(x, textArea.top()) != brush) ++inverted;
        if (c.highlight)
            EXPECT_GE(inverted, textArea.width() / 2 - 1);
        else
            EXPECT_EQ(inverted, 0);
    }
}

// ---- Leaving -------------------------------------------------------------------------

struct ExitCase {
    const char* what;
    Host host;
    bool byClick; // else by SetFocus of the other edit
    bool staysVisible;
};

TEST_F(GridParentTest, LeavingHidesTheComboOnAGridOnly) {
    const ExitCase cases[] = {
        {"on a form, by focus", Host::Form, false, true},
        {"on a form, by a click", Host::Form, true, true},
        {"on a grid, by focus", Host::StringGrid, false, false},
        {"on a grid, by a click", Host::StringGrid, true, false},
        {"on a grid with a ReadOnly flag, by a click", Host::ReadOnlyGrid, true, false},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Place({c.host});
        ShowAndFocus();
        const QRect where = combo->Widget()->geometry();
        Type("b{DOWN}");
        ASSERT_TRUE(combo->DroppedDown());
        if (c.byClick)
            QTest::mouseClick(other->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        else
            other->SetFocus();
        QTRY_VERIFY(other->Focused());
        EXPECT_EQ(exits, 1);
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(combo->Visible(), c.staysVisible);
        EXPECT_EQ(combo->Widget()->isVisible(), c.staysVisible);
        // Hidden where it was, with its value.
        EXPECT_EQ(combo->Widget()->geometry(), where);
        EXPECT_EQ(combo->Text(), "Banana");
    }
}

} // namespace

#include "GridParentTest.moc"
