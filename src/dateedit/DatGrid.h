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
    /// seTrue: the control takes the focus as soon as its cell is the current cell; seAuto: as the
    /// grid's goAlwaysShowEditor option says. Default: seAuto.
    Q_PROPERTY(GridSrc::TAlwaysShowEditing AlwaysShowEditing READ AlwaysShowEditing WRITE
                   SetAlwaysShowEditing)
    Q_CLASSINFO("default:AlwaysShowEditing", "seAuto")
    /// Field name of the grid column the control floats over.
    Q_PROPERTY(QString Field READ Field WRITE SetField)
    /// The data grid the control floats in.
    Q_PROPERTY(TCustomGrid* Grid READ Grid WRITE SetGrid)
    /// False keeps the control from being shown or painted in the grid. Default: true.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    explicit TDateEditGridParent(TWinControl* dateEdit);
};
