#pragma once
// A shown form with a data grid over the items table, a check box hosted in
// its "Active" column and a list combo hosted as the cell editor of its
// "Name" column, and ways to look at what the grid shows.

#include "DBTestData.h"
#include "IncCombo.h"
#include "QtPrinters.h"
#include "Tickora.h"

#include <QImage>
#include <QTest>

// The grid parent of an in-place editor: sized to the cell, shown over the
// current cell only.
class TEditorGridParent : public TGridParent {
    Q_OBJECT
public:
    explicit TEditorGridParent(TWinControl* control) : TGridParent(control) {
        SetSizeToCell(true);
        SetCurrentCellOnly(true);
        SetUsePanel(false);
    }
};

class HostedGridTest : public DBFormTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Grid column of a field (indicator counted).
    int ColOf(const char* field) const;
    // Shows the form; with `focusGrid` the grid takes the focus, else the
    // other edit; then waits until the grid has painted.
    void ShowWith(bool focusGrid);
    // Moves the grid to (field's column, data row `row` counted from 0).
    void GoTo(const char* field, int row);
    // Lets queued paints and focus changes run.
    void Settle();
    QImage GridImage() const;
    // Dark pixels in the middle of a cell (a check mark), or with `white`
    // white ones (a box's inside on the coloured panel).
    int InkIn(const QImage& image, int col, int row, bool white = false) const;
    TGridPanel* Panel() const;
    bool PanelShownAt(int col, int row) const;

    TDBGrid* Grid = nullptr;
    TTickora* Box = nullptr;
    TIncCombo* Combo = nullptr;
    std::unique_ptr<TEditorGridParent> ComboParent;
    TEdit* Other = nullptr;
};
