/*
 * Builds, on the database form fixture, a 940 x 420 form holding an edit, a data grid over the
 * shared data source, a TTickora check box hosted in the grid's "Active" column on a yellow panel,
 * and a TIncCombo hosted as the in-place editor of the "Name" column. Tests call ShowWith to show
 * the form and pick the focus, GoTo to move the grid's current cell, and then GridImage, InkIn and
 * PanelShownAt to check what the grid paints and where the box's panel sits.
 */
#include "HostTestSupport.h"

#include <QApplication>

void HostedGridTest::SetUp() {
    DBFormTest::SetUp();
    RegisterCheckBoxClasses();
    Form->SetBounds(60, 40, 940, 420);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 10, 120, 24);
    Grid = new TDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 44, 900, 330);
    Grid->SetDataSource(Source);
    Box = new TTickora(Form);
    Box->SetParent(Form);
    Box->SetBounds(700, 10, 80, 20);
    Box->SetCaption(QStringLiteral("Active"));
    Box->SetDataSource(Source);
    Box->SetDataField(QStringLiteral("Active"));
    Box->GridParent()->SetField(QStringLiteral("Active"));
    Box->GridParent()->SetGrid(Grid);
    Box->GridParent()->SetColor(clYellow);
    Combo = new TIncCombo(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(500, 10, 120, 24);
    Combo->Items()->SetStrings({QStringLiteral("Apple"), QStringLiteral("Banana")});
    ComboParent = std::make_unique<TEditorGridParent>(Combo);
    ComboParent->SetField(QStringLiteral("Name"));
    ComboParent->SetGrid(Grid);
    // Both hosts are switched on last, once their field and grid are set.
    Box->GridParent()->SetActive(true);
    ComboParent->SetActive(true);
}

void HostedGridTest::TearDown() {
    // The combo's grid parent is held here rather than by the form, so it is released explicitly,
    // ahead of the base teardown.
    ComboParent.reset();
    DBFormTest::TearDown();
}

// Scans every grid column, indicator included, and matches the column's field by name; gives -1
// when no column shows the field.
int HostedGridTest::ColOf(const char* field) const {
    for (int c = 0; c < Grid->ColCount(); ++c)
        if (TField* f = Grid->FieldAt(c); f && f->FieldName() == QLatin1String(field)) return c;
    return -1;
}

// Five rounds of event processing with 10 ms waits, about 50 ms in all, so that paints or focus
// changes queued by earlier rounds also run.
void HostedGridTest::Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

void HostedGridTest::ShowWith(bool focusGrid) {
    ShowForm();
    // The two operands have different types, so the grid is cast to the common base for the
    // conditional to compile.
    TWinControl* focus = focusGrid ? static_cast<TWinControl*>(Grid) : Other;
    focus->SetFocus();
    Settle();
}

// The row counts from the first record. The selected index excludes the indicator, so column 3
// with an indicator offset of 1 selects index 2.
void HostedGridTest::GoTo(const char* field, int row) {
    Table->First();
    Table->MoveBy(row);
    Grid->SetSelectedIndex(ColOf(field) - Grid->IndicatorOffset());
    Settle();
}

QImage HostedGridTest::GridImage() const {
    return Grid->Widget()->grab().toImage();
}

// Counts within a 13 x 13 square around the cell's centre, so at most 169 pixels. For a cell from
// x 100 to x 140, cx is 120 and x runs from 114 to 126.
int HostedGridTest::InkIn(const QImage& image, int col, int row, bool white) const {
    const TRect r = Grid->CellRect(col, row);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    int count = 0;
    for (int y = cy - 6; y <= cy + 6; ++y)
        for (int x = cx - 6; x <= cx + 6; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (white ? c.red() > 240 && c.green() > 240 && c.blue() > 240 : qGray(c.rgb()) < 110)
                ++count;
        }
    return count;
}

// Null when the box's parent is not a grid panel.
TGridPanel* HostedGridTest::Panel() const {
    return qobject_cast<TGridPanel*>(Box->Parent());
}

// Only the panel's top-left corner is compared with the cell's; its size is not checked.
bool HostedGridTest::PanelShownAt(int col, int row) const {
    TGridPanel* panel = Panel();
    if (!panel || !panel->Widget() || !panel->Widget()->isVisible()) return false;
    const TRect r = Grid->CellRect(col, row);
    return panel->Left() == r.Left && panel->Top() == r.Top;
}
