#pragma once
/// @file
/// The grid check box: the data-aware check box made able to float over a
/// data grid's column. In a grid it sits at the size of a bare check mark,
/// centred in a cell panel; the panel's whole cell acts as the box, and the
/// navigation keys go back to the grid.

#include "DBCtrls.h"
#include "GridSrc.h"

class TTickora;

/// The check box's grid-parent options: a cell panel with a bevel and a
/// colour, a copy painted in every row, and the box shrunk to its check mark.
class TChkGridParent : public TGridParent {
    Q_OBJECT
    /// Outer bevel of the cell panel that holds the check box. Default: bvRaised.
    Q_PROPERTY(StdTypes::TBevelCut Bevel READ Bevel WRITE SetBevel)
    Q_CLASSINFO("default:Bevel", "bvRaised")
    /// Colour of the cell panel that holds the check box. Default: clBtnFace.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Field name of the grid column the control floats over.
    Q_PROPERTY(QString Field READ Field WRITE SetField)
    /// The data grid the control floats in.
    Q_PROPERTY(TCustomGrid* Grid READ Grid WRITE SetGrid)
    /// Shrinks the box to its bare check mark, centred in the cell panel. Default: true.
    Q_PROPERTY(bool Shrink READ Shrink WRITE SetShrink)
    Q_CLASSINFO("default:Shrink", "True")
    /// False keeps the control from being shown or painted in the grid. Default: true.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    explicit TChkGridParent(TTickora* box);

    bool Shrink() const { return FShrink; }
    void SetShrink(bool value);
    void Attach() override;

private:
    void ShrinkBox();
    bool FShrink = true;
};

/// The data-aware check box made able to float over a data grid's column
/// (GridParent); in its own place it is an ordinary TDBCheckBox.
class TTickora : public TDBCheckBox {
    Q_OBJECT
    /// Floats the check box over a data grid's column (GridParent.Grid, GridParent.Field) in a cell
    /// panel painted into every row.
    Q_PROPERTY(TChkGridParent* GridParent READ GridParent)
public:
    Q_INVOKABLE explicit TTickora(TComponent* AOwner);
    ~TTickora() override;

    TChkGridParent* GridParent() const { return FGridParent.get(); }
    /// Set by a click; while set, Esc resets the box instead of reaching the grid.
    bool Toggled() const { return FToggled; }

    void Loaded() override;
    void WndProc(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool ClickAllowed() const;
    bool RewriteMouse(TMessage& message) const;

    std::unique_ptr<TChkGridParent> FGridParent;
    bool FToggled = false;
};

void RegisterCheckBoxClasses();
