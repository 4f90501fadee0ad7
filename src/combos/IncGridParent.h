#pragma once
// The grid parent of the combos that float over a data-grid column (the
// data-aware list combo and the lookup combo): an in-place editor sized to
// the current cell of its column and shown over that cell only.

#include "GridSrc.h"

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
