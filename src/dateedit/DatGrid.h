#pragma once
/// @file
/// The grid parent of both date edits: an in-place editor sized to the
/// current cell of its column and shown over that cell only; the grid paints
/// the other rows itself.

#include "GridSrc.h"

/// The date edits' grid-parent options (GridParent): how a date edit floats
/// over a data grid's date column.
class TDateEditGridParent : public TGridParent {
    Q_OBJECT
    Q_PROPERTY(GridSrc::TAlwaysShowEditing AlwaysShowEditing READ AlwaysShowEditing WRITE
                   SetAlwaysShowEditing)
    Q_CLASSINFO("default:AlwaysShowEditing", "seAuto")
    Q_PROPERTY(QString Field READ Field WRITE SetField)
    Q_PROPERTY(TCustomGrid* Grid READ Grid WRITE SetGrid)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    explicit TDateEditGridParent(TWinControl* dateEdit);
};
