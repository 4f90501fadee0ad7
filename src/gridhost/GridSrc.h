#pragma once
/// @file
/// Grid hosting. A control that publishes a grid parent floats over one
/// column of an ordinary grid: the grid's one TGridSource replaces the grid's
/// window procedure, puts the live control over the current cell of that
/// column after the grid paints, hides it before the grid scrolls or moves,
/// and paints copies of it into the column's other visible rows.

#include "DBGrids.h"
#include "Panel.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace GridSrc {
Q_NAMESPACE
enum TAlwaysShowEditing { seAuto, seTrue };
Q_ENUM_NS(TAlwaysShowEditing)
} // namespace GridSrc
using namespace GridSrc;

class TGridSource;
class TFloater;
class TGridPanel;

/// A floater's view of every message its grid receives, after the grid.
using TGridMessageEvent = TEvent<TGridSource*, TMessage&>;

// ---- TGridParent ------------------------------------------------------------------

/// A guarded reference to a grid. While the grid is being destroyed its class
/// is no longer TCustomGrid: the reference then gives the grid as a grid no
/// more (nullptr), but still as the window whose procedure is put back.
class TGridRef {
public:
    TGridRef& operator=(TCustomGrid* grid) {
        FObject = grid;
        return *this;
    }
    TCustomGrid* data() const { return qobject_cast<TCustomGrid*>(FObject.data()); }
    TWinControl* Window() const { return qobject_cast<TWinControl*>(FObject.data()); }
    bool Is(const QObject* object) const { return object && FObject.data() == object; }
    operator TCustomGrid*() const { return data(); }
    TCustomGrid* operator->() const { return data(); }

private:
    QPointer<QObject> FObject;
};

/// The options through which a control is hosted in a grid. The hosted
/// control owns one (a subclass that publishes what its family offers) and
/// activates it when its form has loaded.
class TGridParent : public TPersistent {
    Q_OBJECT
    /// Version of the grid-hosting options; read-only in effect, always "4.1".
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
public:
    explicit TGridParent(TWinControl* control);
    ~TGridParent() override;

    /// Creates this control's floater and registers it with the grid.
    virtual void Attach();
    /// Frees this control's floater; the grid source gives the control back.
    virtual void Detach();

    /// A floater exists, belongs to a grid source, and that source is hooked.
    bool Active() const;
    void SetActive(bool value);
    TGridSource* GridSource() const;
    /// The floater held for Control by a grid source of Control's owner.
    TFloater* Floater() const;

    String Version() const { return QStringLiteral("4.1"); }
    /// Any value read or written leaves "4.1".
    void SetVersion(const String&) {}
    TAlwaysShowEditing AlwaysShowEditing() const { return FAlwaysShowEditing; }
    void SetAlwaysShowEditing(TAlwaysShowEditing value);
    TPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TPanelBevel value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TCustomGrid* Grid() const { return FGrid; }
    void SetGrid(TCustomGrid* value);
    const String& Field() const { return FField; }
    void SetField(const String& value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TWinControl* Control() const { return FControl; }

    /// The placement switches; a subclass's constructor sets them once.
    bool SizeToCell() const { return FSizeToCell; }
    void SetSizeToCell(bool value);
    bool CurrentCellOnly() const { return FCurrentCellOnly; }
    void SetCurrentCellOnly(bool value);
    bool UsePanel() const { return FUsePanel; }
    void SetUsePanel(bool value);

private:
    TWinControl* FControl;
    TAlwaysShowEditing FAlwaysShowEditing = seAuto;
    TPanelBevel FBevel = bvRaised;
    TColor FColor = clBtnFace;
    TGridRef FGrid;
    String FField;
    bool FSizeToCell = false;
    bool FCurrentCellOnly = false;
    bool FUsePanel = false;
    bool FVisible = true;
};

// ---- TFloater ---------------------------------------------------------------------

/// One hosted control of a grid source, with its grid-parent settings and
/// the grid column its field was last found in.
class TFloater : public TPersistent {
    Q_OBJECT
public:
    TFloater();
    ~TFloater() override;
    void Assign(TPersistent* source) override;

    TGridSource* GridSource() const { return FGridSource; }
    TWinControl* Control() const { return FControl; }
    void SetControl(TWinControl* value) { FControl = value; }
    /// The cell panel wrapping the control, when its parent is one.
    TGridPanel* GetPanel() const;

    TAlwaysShowEditing AlwaysShowEditing = seAuto;
    String Field;
    bool SizeToCell = true;
    bool CurrentCellOnly = true;
    /// Absolute grid column (indicator counted); 0 until the field is found.
    int Column = 0;
    /// True while the control is painted as a copy into a row.
    bool Painting = false;
    /// Sees each message of the grid before the grid source handles it.
    TGridMessageEvent OnGridMessage;

    TPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TPanelBevel value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool UsePanel() const { return FUsePanel; }
    void SetUsePanel(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

private:
    friend class TGridSource;
    friend class TFloaters;
    void RepaintGrid() const;

    TGridSource* FGridSource = nullptr;
    TPanelBevel FBevel = bvNone;
    TColor FColor = clSilver;
    TWinControl* FControl = nullptr;
    bool FUsePanel = false;
    bool FVisible = true;
    QPointer<TWinControl> FSavedParent;
};

// ---- TFloaters --------------------------------------------------------------------

/// The list of controls floating over one grid, one TFloater each; kept by
/// the grid's TGridSource.
class TFloaters : public TPersistent {
    Q_OBJECT
public:
    explicit TFloaters(TGridSource* gridSource);
    ~TFloaters() override;
    void Assign(TPersistent* source) override;

    void Clear();
    int Count() const { return int(FList.size()); }
    TFloater* Items(int index) const { return FList.at(size_t(index)); }
    TFloater* FindByControl(const TWinControl* control) const;
    void Add(TFloater* floater);
    void Remove(TFloater* floater);

private:
    TGridSource* FGridSource;
    std::vector<TFloater*> FList;
};

// ---- TGridSource ------------------------------------------------------------------

/// The one component per grid that hosts controls in it. Created by the first
/// control that attaches, owned by the grid's owner.
class TGridSource : public TComponent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGridSource(TComponent* AOwner);
    ~TGridSource() override;
    void Loaded() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TCustomGrid* Grid() const { return FGrid; }
    /// Raises EInvalidOperation when another grid source of the owner has
    /// this grid already.
    void SetGrid(TCustomGrid* value);
    TFloaters* Floaters() const { return FFloaters.get(); }
    void AddFloater(TFloater* floater);
    void RemoveFloater(TFloater* floater);

    /// What the grid shows, read from a data grid or from the published
    /// "DataSource" and "Options" of another grid.
    int IndicatorOffset() const;
    int TitleOffset() const;
    String CurrentFieldName() const;
    TField* FieldAt(int index) const;
    TField* VisibleField(int index) const;
    TDataSource* FindDataSource() const;
    /// The link whose record window feeds the grid's rows.
    TDataLink* GetDataLink();
    bool RowChangedByKey() const { return FRowChangedByKey; }

    /// Placement of one floater; a cell rectangle in grid client coordinates.
    void ShowFloater(TFloater* floater, const TRect& cell, bool force, int col);
    void SizeFloater(TFloater* floater, const TRect& cell, int col);
    void HideFloater(TFloater* floater, bool quiet);
    /// Paints a copy of the floater's control at (x, y) of `dc` (nullptr: the
    /// grid's own) with the data link's active record at `record` (-1: left alone).
    void PaintFloater(TFloater* floater, HDC dc, int record, int x, int y);
    void HideAll(bool quiet);
    void HideOffscreen(bool quiet);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TFloaters;
    void Hook();
    void Unhook();
    void AdoptFloater(TFloater* floater);
    void ReleaseFloater(TFloater* floater);
    void GridWndProc(TMessage& message);
    void CallGridWndProc(TMessage& message);
    void PaintGrid(TMessage& message);
    void GridMouse(TMessage& message);
    /// Answers CM_ACCCELLTEXT for a hosted column.
    void AccCellText(TAccCellText& cell) const;
    void UpdateColumns();
    void RepositionCurrentRow();
    bool OnCurrentColumn(const TFloater* floater) const;
    /// Runs the grid's own procedure with its editing option removed, so
    /// that it cannot open its own cell editor meanwhile.
    void CallWithoutGridEditing(TMessage& message);

    bool FActive = false;
    std::unique_ptr<TFloaters> FFloaters;
    TGridRef FGrid;
    TWndMethod FOldWndProc;
    bool FRowChangedByKey = false;
    std::unique_ptr<TDataLink> FDataLink;
};

// ---- TGridPanel -------------------------------------------------------------------

/// The panel that wraps a hosted control and fills its cell: a click anywhere
/// in it is a click on the control.
class TGridPanel : public TPanel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGridPanel(TComponent* AOwner);
    void WndProc(TMessage& message) override;
};

// ---- Unit operations --------------------------------------------------------------

TGridSource* FindGridSource(const TCustomGrid* grid);
TFloater* FindFloater(const TWinControl* control);
void RegisterFloater(TFloater* floater, TCustomGrid* grid);

void RegisterGridHostClasses();
