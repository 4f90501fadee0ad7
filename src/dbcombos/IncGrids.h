#pragma once
/// @file
/// The grid parent of the lookup combo and the data-aware list combo: the
/// combo floats over the current cell of its column, sized to that cell; the
/// grid paints the other rows itself.

#include "GridSrc.h"

/// The grid-parent options of the lookup combo and the data-aware list combo
/// (GridParent): how they float over a data grid's column.
class TIncGridParent : public TGridParent {
    Q_OBJECT
    Q_PROPERTY(GridSrc::TAlwaysShowEditing AlwaysShowEditing READ AlwaysShowEditing WRITE
                   SetAlwaysShowEditing)
    Q_CLASSINFO("default:AlwaysShowEditing", "seAuto")
    Q_PROPERTY(QString Field READ Field WRITE SetField)
    Q_PROPERTY(TCustomGrid* Grid READ Grid WRITE SetGrid)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    explicit TIncGridParent(TWinControl* combo);
};
