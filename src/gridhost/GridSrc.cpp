/*
 * Hosts controls inside grid cells. A TGridSource, one per grid among its owner's components,
 * replaces the grid's window procedure while active and keeps a TFloaters list. Each TFloater
 * names a control and the field whose column it covers, and the source reparents that control onto
 * the grid, optionally inside a TGridPanel. On each paint, fields are mapped to columns, the live
 * control is placed in the current row, and copies are painted into other rows by moving the data
 * link's record. TGridParent creates or deletes a control's floater through RegisterFloater and
 * keeps its settings in step.
 */
#include "GridSrc.h"

#include "Forms.h"

#include "Gdi.h"
#include "PropSets.h"
#include "SavedClip.h"
#include "ScopedChange.h"
#include "WinApi.h"

namespace {

// A cell rectangle of all zeros is a cell that is not visible.
bool IsZeroRect(const TRect& r) {
    return r.Left == 0 && r.Top == 0 && r.Right == 0 && r.Bottom == 0;
}

bool IsDestroying(const TComponent* component) {
    // A missing component counts as going away, so callers skip work on it.
    return !component || component->ComponentState().Contains(csDestroying);
}

bool Designing(const TComponent* component) {
    // A null component counts as not designing.
    return component && component->ComponentState().Contains(csDesigning);
}

// The grid's own option set (a data grid maps its options onto it).
TGridOptions GridOptions(const TCustomGrid* grid) {
    // The qualified call bypasses any override of Options in a derived grid class.
    return grid->TCustomGrid::Options();
}

void SetGridOptions(TCustomGrid* grid, TGridOptions options) {
    grid->TCustomGrid::SetOptions(options);
}

// Element `index` of the published set "Options" of a grid that is not a
// data grid: element 2 means titles shown, element 3 the indicator column.
bool PublishedOptionsElement(const TCustomGrid* grid, int index) {
    // A grid without such a property, or without that element, counts as not having it.
    return SetPropContains(grid, QStringLiteral("Options"), index).value_or(false);
}

} // namespace

// ---- Unit operations --------------------------------------------------------------

TGridSource* FindGridSource(const TCustomGrid* grid) {
    // Only components of the grid's owner are searched.
    if (!grid || !grid->Owner()) return nullptr;
    for (TComponent* c : grid->Owner()->ComponentList())
        if (auto* source = qobject_cast<TGridSource*>(c); source && source->Grid() == grid)
            return source;
    return nullptr;
}

TFloater* FindFloater(const TWinControl* control) {
    if (!control || !control->Owner()) return nullptr;
    // Every grid source of the control's owner is searched; the first floater found for the
    // control is returned.
    for (TComponent* c : control->Owner()->ComponentList())
        if (auto* source = qobject_cast<TGridSource*>(c))
            if (TFloater* f = source->Floaters()->FindByControl(control)) return f;
    return nullptr;
}

void RegisterFloater(TFloater* floater, TCustomGrid* grid) {
    if (!floater || !grid || !grid->Owner()) return;
    TGridSource* source = FindGridSource(grid);
    // The first floater registered for a grid creates a source owned by the grid's owner; later
    // floaters reuse that source.
    if (!source) {
        source = new TGridSource(grid->Owner());
        source->SetGrid(grid);
    }
    // AddFloater hooks the grid if the source is not yet active, so the floater is adopted at
    // once.
    source->AddFloater(floater);
}

// ---- TGridParent ------------------------------------------------------------------

TGridParent::TGridParent(TWinControl* control) : FControl(control) {
}

TGridParent::~TGridParent() {
    // Deleting the floater takes it out of its source, which unhooks the grid when it was the last
    // floater.
    Detach();
}

TFloater* TGridParent::Floater() const {
    // The floater is looked up on every call, so no pointer to it is kept here.
    return FindFloater(FControl);
}

TGridSource* TGridParent::GridSource() const {
    TFloater* f = Floater();
    return f ? f->GridSource() : nullptr;
}

bool TGridParent::Active() const {
    TGridSource* source = GridSource();
    return source && source->Active();
}

void TGridParent::SetActive(bool value) {
    // Active follows the source's hook state, so it can be false while a floater exists but the
    // source is not hooked.
    if (value == Active()) return;
    if (value)
        Attach();
    else
        Detach();
}

void TGridParent::Attach() {
    // Nothing attaches at design time or without a control.
    if (!FControl || Designing(FControl)) return;
    Detach();
    // If Detach left a floater for this control (only the first one found is deleted), no second
    // floater is made.
    if (!FGrid || Floater()) return;
    auto floater = std::make_unique<TFloater>();
    // Settings are copied in before registration; SetUsePanel and SetVisible touch no windows yet,
    // as the floater has no source.
    floater->SetControl(FControl);
    floater->SetBevel(FBevel);
    floater->SetColor(FColor);
    floater->Field = FField;
    floater->AlwaysShowEditing = FAlwaysShowEditing;
    floater->SizeToCell = FSizeToCell;
    floater->CurrentCellOnly = FCurrentCellOnly;
    floater->SetUsePanel(FUsePanel);
    floater->SetVisible(FVisible);
    TFloater* registered = floater.get();
    // The grid source takes ownership; `registered` keeps a raw pointer to check the outcome.
    RegisterFloater(floater.release(), FGrid);
    // A grid without an owner has no grid source to hold the floater.
    if (!registered->GridSource()) delete registered;
}

void TGridParent::Detach() {
    // Deleting runs the floater's destructor, which takes it out of its source's list; with no
    // floater, a null pointer is deleted and nothing happens.
    delete Floater();
}

void TGridParent::SetAlwaysShowEditing(TAlwaysShowEditing value) {
    // Each setter stores the value for a later Attach to copy, and forwards it to a live floater
    // if one exists.
    FAlwaysShowEditing = value;
    if (TFloater* f = Floater()) f->AlwaysShowEditing = value;
}

void TGridParent::SetBevel(TPanelBevel value) {
    FBevel = value;
    if (TFloater* f = Floater()) f->SetBevel(value);
}

void TGridParent::SetColor(TColor value) {
    FColor = value;
    if (TFloater* f = Floater()) f->SetColor(value);
}

void TGridParent::SetField(const String& value) {
    FField = value;
    if (TFloater* f = Floater()) f->Field = value;
}

void TGridParent::SetVisible(bool value) {
    FVisible = value;
    if (TFloater* f = Floater()) f->SetVisible(value);
}

void TGridParent::SetSizeToCell(bool value) {
    FSizeToCell = value;
    if (TFloater* f = Floater()) f->SizeToCell = value;
}

void TGridParent::SetCurrentCellOnly(bool value) {
    FCurrentCellOnly = value;
    if (TFloater* f = Floater()) f->CurrentCellOnly = value;
}

void TGridParent::SetUsePanel(bool value) {
    FUsePanel = value;
    if (TFloater* f = Floater()) f->SetUsePanel(value);
}

void TGridParent::SetGrid(TCustomGrid* value) {
    if (value == FGrid) return;
    // Changing the grid moves an attached floater to the new grid; a parent that was inactive
    // stays detached.
    const bool wasActive = Active();
    Detach();
    FGrid = value;
    if (wasActive) Attach();
}

// ---- TFloater ---------------------------------------------------------------------

TFloater::TFloater() = default;

TFloater::~TFloater() {
    // The floater leaves its source's list; the source unhooks when the list becomes empty.
    if (FGridSource) FGridSource->RemoveFloater(this);
}

TGridPanel* TFloater::GetPanel() const {
    // A panel exists only as the control's direct parent, and this is how the floater finds it.
    return FControl ? qobject_cast<TGridPanel*>(FControl->Parent()) : nullptr;
}

void TFloater::RepaintGrid() const {
    // Skipped while the grid is being destroyed.
    if (FGridSource && FGridSource->Grid() && !IsDestroying(FGridSource->Grid()))
        FGridSource->Grid()->Repaint();
}

void TFloater::SetBevel(TPanelBevel value) {
    FBevel = value;
    // Without a panel only the stored value changes; AdoptFloater uses it when it makes a panel.
    if (TGridPanel* panel = GetPanel()) {
        panel->SetBevelOuter(value);
        RepaintGrid();
    }
}

void TFloater::SetColor(TColor value) {
    FColor = value;
    if (TGridPanel* panel = GetPanel()) {
        panel->SetColor(value);
        RepaintGrid();
    }
}

void TFloater::SetUsePanel(bool value) {
    FUsePanel = value;
    TGridPanel* panel = GetPanel();
    // Windows are moved only while the source is hooked; otherwise only the flag is stored, for
    // AdoptFloater.
    const bool hooked = FGridSource && FGridSource->Active();
    if (value) {
        // The panel is built as AdoptFloater builds it and stays hidden until ShowFloater places
        // it.
        if (!panel && hooked && FControl) {
            auto* p = new TGridPanel(FControl->Owner());
            p->SetTabStop(false);
            p->SetColor(FColor);
            p->SetBevelOuter(FBevel);
            FControl->SetParent(p);
            p->SetVisible(false);
            p->SetParent(FGridSource->Grid());
        }
        return;
    }
    if (!panel) return;
    // Turning the panel off moves the control up to the panel's parent before the panel is freed.
    if (hooked) FControl->SetParent(panel->Parent());
    panel->SetParent(nullptr);
    Free(panel);
}

void TFloater::SetVisible(bool value) {
    FVisible = value;
    // With no source or grid, only the flag is kept.
    if (!FGridSource || !FGridSource->Grid()) return;
    TCustomGrid* grid = FGridSource->Grid();
    if (!value) {
        if (TGridPanel* panel = GetPanel())
            panel->SetVisible(false);
        else if (FControl)
            FControl->SetVisible(false);
    } else if (!Field.isEmpty() && SameText(Field, FGridSource->CurrentFieldName())) {
        // The grid's own editor is closed so it does not compete with the hosted control.
        grid->SetEditorMode(false);
        FGridSource->ShowFloater(this, grid->CellRect(grid->Col(), grid->Row()), false,
                                 grid->Col());
    }
    RepaintGrid();
}

void TFloater::Assign(TPersistent* source) {
    auto* other = qobject_cast<TFloater*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    AlwaysShowEditing = other->AlwaysShowEditing;
    SetBevel(other->FBevel);
    SetColor(other->FColor);
    FControl = other->FControl;
    Field = other->Field;
    SizeToCell = other->SizeToCell;
    CurrentCellOnly = other->CurrentCellOnly;
    // SetUsePanel and SetVisible run last, once the control and field are in place, since both act
    // on them.
    SetUsePanel(other->FUsePanel);
    SetVisible(other->FVisible);
}

// ---- TFloaters --------------------------------------------------------------------

TFloaters::TFloaters(TGridSource* gridSource) : FGridSource(gridSource) {
}

TFloaters::~TFloaters() {
    Clear();
}

void TFloaters::Clear() {
    // Each floater takes itself out of the list as it goes.
    while (!FList.empty()) {
        // The back element is checked after the delete: if the floater's destructor removed it, it
        // is already gone; otherwise it is popped here so the loop ends.
        TFloater* last = FList.back();
        delete last;
        if (!FList.empty() && FList.back() == last) FList.pop_back();
    }
}

void TFloaters::Assign(TPersistent* source) {
    auto* other = qobject_cast<TFloaters*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The old floaters are deleted; each copy then goes through Add, so it is adopted if the
    // source is active.
    Clear();
    for (TFloater* f : other->FList) {
        auto* copy = new TFloater;
        copy->Assign(f);
        Add(copy);
    }
}

TFloater* TFloaters::FindByControl(const TWinControl* control) const {
    for (TFloater* f : FList)
        if (f->Control() == control) return f;
    return nullptr;
}

void TFloaters::Add(TFloater* floater) {
    // The back pointer is set first, so the floater's destructor can find its source.
    floater->FGridSource = FGridSource;
    FList.push_back(floater);
    // On an inactive source the floater waits in the list until Hook adopts it.
    if (FGridSource->Active()) {
        FGridSource->AdoptFloater(floater);
        if (FGridSource->Grid()) FGridSource->Grid()->Repaint();
    }
}

void TFloaters::Remove(TFloater* floater) {
    auto it = std::find(FList.begin(), FList.end(), floater);
    // Removing a floater that is not in the list does nothing.
    if (it == FList.end()) return;
    // The floater is released before it is erased, while it still holds its saved parent.
    if (FGridSource->Active()) FGridSource->ReleaseFloater(floater);
    FList.erase(std::find(FList.begin(), FList.end(), floater));
    // Cleared so the floater no longer points at this source.
    floater->FGridSource = nullptr;
    if (FGridSource->Active() && FGridSource->Grid() && !IsDestroying(FGridSource->Grid()))
        FGridSource->Grid()->Repaint();
}

// ---- TGridSource: life and registration -------------------------------------------

TGridSource::TGridSource(TComponent* AOwner)
    : TComponent(AOwner), FFloaters(std::make_unique<TFloaters>(this)) {
}

TGridSource::~TGridSource() {
    // Unhooking first gives the grid back its window procedure and returns each control to its
    // saved parent, before the floaters go.
    SetActive(false);
    FFloaters.reset();
    FDataLink.reset();
}

void TGridSource::Loaded() {
    // A source loaded from a form becomes active at run time once loading ends.
    if (!Designing(this)) SetActive(true);
    TComponent::Loaded();
}

void TGridSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The grid unhooked itself when its window went; forget it now.
    if (operation == opRemove && FGrid.Is(component)) {
        SetActive(false);
        FGrid = nullptr;
    }
}

void TGridSource::SetActive(bool value) {
    if (value == FActive) return;
    if (value)
        Hook();
    else
        Unhook();
}

void TGridSource::SetGrid(TCustomGrid* value) {
    if (value == FGrid) return;
    // A grid may have only one source among the owner's components; a second source raises an
    // error carrying the first one's name.
    if (Owner())
        for (TComponent* c : Owner()->ComponentList())
            if (auto* other = qobject_cast<TGridSource*>(c);
                other && value && other->Grid() == value)
                throw EInvalidOperation(
                    QStringLiteral("There is already a GridSource attached to this grid. <%1>")
                        .arg(other->Name()));
    // The new grid is hooked only if the source was active before.
    const bool wasActive = FActive;
    if (FGrid) SetActive(false);
    FGrid = value;
    if (FGrid) SetActive(wasActive);
}

void TGridSource::AddFloater(TFloater* floater) {
    FFloaters->Add(floater);
    // The first floater turns the source on even if it was never loaded, as happens for sources
    // made by RegisterFloater.
    if (FFloaters->Count() > 0 && !FActive) Hook();
}

void TGridSource::RemoveFloater(TFloater* floater) {
    FFloaters->Remove(floater);
    // Removing the last floater unhooks the grid and gives back its window procedure.
    if (FFloaters->Count() == 0) Unhook();
}

void TGridSource::Hook() {
    // An earlier hook is undone first, so FOldWndProc is not overwritten with this source's own
    // hook.
    if (FActive) Unhook();
    if (!FGrid || FActive) return;
    // A window handle is made first, as the swap, the reparenting and Repaint below need a window.
    FGrid->HandleNeeded();
    FOldWndProc = FGrid->WindowProc;
    // The lambda captures this, so the source must unhook before it goes; the destructor and
    // Notification do so.
    FGrid->WindowProc = [this](TMessage& m) { GridWndProc(m); };
    for (int i = 0; i < FFloaters->Count(); ++i)
        AdoptFloater(FFloaters->Items(i));
    FGrid->Repaint();
    FActive = true;
}

void TGridSource::Unhook() {
    TWinControl* grid = FGrid.Window();
    if (!grid || !FActive) return;
    // The grid object outlives its window, so its procedure is always put back.
    // Unhooking may run inside the hook itself (WM_DESTROY): every caller of a
    // window procedure runs a copy, so replacing it here is safe.
    grid->WindowProc = FOldWndProc;
    FOldWndProc = nullptr;
    // Floaters are released in list order; each release may not change the list.
    for (int i = 0; i < FFloaters->Count(); ++i)
        ReleaseFloater(FFloaters->Items(i));
    // A grid without a parent, or one being destroyed, is not repainted.
    if (grid->Parent() && !IsDestroying(grid)) grid->Repaint();
    FActive = false;
}

void TGridSource::AdoptFloater(TFloater* floater) {
    TWinControl* control = floater->Control();
    if (!control) return;
    // The control's parent before adoption is kept, so ReleaseFloater can return the control
    // there.
    floater->FSavedParent = control->Parent();
    if (floater->UsePanel()) {
        auto* panel = new TGridPanel(control->Owner());
        panel->SetTabStop(false);
        panel->SetColor(floater->Color());
        panel->SetBevelOuter(floater->Bevel());
        control->SetParent(panel);
        // The panel starts hidden; ShowFloater shows and places it.
        panel->SetVisible(false);
        panel->SetParent(FGrid);
        // The panel alone decides the visibility from now on.
        control->SetVisible(true);
    } else {
        // Without a panel the control itself is hidden and moved onto the grid; ShowFloater shows
        // it.
        control->SetVisible(false);
        control->SetParent(FGrid);
    }
}

void TGridSource::ReleaseFloater(TFloater* floater) {
    TWinControl* control = floater->Control();
    if (!control) return;
    TGridPanel* panel = floater->GetPanel();
    // A control that is being destroyed is not reparented.
    if (!IsDestroying(control)) {
        control->SetVisible(false);
        control->SetParent(floater->FSavedParent);
    }
    floater->FSavedParent = nullptr;
    // A panel that is already being destroyed is not freed again.
    if (panel && !IsDestroying(panel)) {
        panel->SetParent(nullptr);
        Free(panel);
    }
}

// ---- TGridSource: what the grid shows ---------------------------------------------

int TGridSource::IndicatorOffset() const {
    // Gives 0 or 1, the number of columns before the first field. A data grid's indicator option
    // decides; other grids are asked through their published Options set.
    if (auto* db = qobject_cast<const TCustomDBGrid*>(FGrid.data()))
        return db->Options().Contains(dgIndicator) ? 1 : 0;
    return FGrid && PublishedOptionsElement(FGrid, 3) ? 1 : 0;
}

int TGridSource::TitleOffset() const {
    if (auto* db = qobject_cast<const TCustomDBGrid*>(FGrid.data()))
        return db->Options().Contains(dgTitles) ? 1 : 0;
    // Gives 1 when a title row comes before the first record row, else 0.
    return FGrid && PublishedOptionsElement(FGrid, 2) ? 1 : 0;
}

String TGridSource::CurrentFieldName() const {
    if (!FGrid) return {};
    if (auto* db = qobject_cast<const TCustomDBGrid*>(FGrid.data())) {
        // With nothing selected the name is empty, which no floater's Field can match.
        if (db->SelectedIndex() < 0 || !db->SelectedField()) return {};
        return db->SelectedField()->FieldName();
    }
    // For other grids, the current column minus the indicator column is an index among visible
    // fields; for example, Col 3 with an indicator is visible field 2.
    TField* f = VisibleField(FGrid->Col() - IndicatorOffset());
    return f ? f->FieldName() : String();
}

TField* TGridSource::FieldAt(int index) const {
    // A data grid maps the index through its own columns; other grids use the dataset's visible
    // fields.
    if (auto* db = qobject_cast<const TCustomDBGrid*>(FGrid.data())) return db->Fields(index);
    return VisibleField(index);
}

TField* TGridSource::VisibleField(int index) const {
    TDataSource* source = FindDataSource();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    // Bounds are checked against all fields, visible or not; the loop counts only visible ones, so
    // an index past the last visible field gives null.
    if (!ds || !ds->Active() || index < 0 || index >= ds->FieldCount()) return nullptr;
    int n = 0;
    for (TField* f : ds->FieldList()) {
        if (!f->Visible()) continue;
        // n counts only visible fields: with fields A (hidden), B and C, index 1 gives C.
        if (n++ == index) return f;
    }
    return nullptr;
}

TDataSource* TGridSource::FindDataSource() const {
    if (!FGrid) return nullptr;
    if (auto* db = qobject_cast<const TCustomDBGrid*>(FGrid.data())) return db->DataSource();
    // Other grids are asked for an object property named DataSource.
    return qobject_cast<TDataSource*>(FindObjectProp(FGrid, QStringLiteral("DataSource")));
}

TDataLink* TGridSource::GetDataLink() {
    if (!FGrid) return nullptr;
    // A data grid's own link is used; other grids get a private link made on first use.
    if (auto* db = qobject_cast<TCustomDBGrid*>(FGrid.data())) return db->DataLink();
    const bool first = !FDataLink;
    if (first) FDataLink = std::make_unique<TDataLink>();
    // The buffer holds one record per data row, and at least one; for example, 11 rows with a
    // title row give 10.
    FDataLink->SetBufferCount(std::max(1, FGrid->RowCount() - TitleOffset()));
    // The data source is set once, when the link is made.
    if (first) FDataLink->SetDataSource(FindDataSource());
    return FDataLink.get();
}

bool TGridSource::OnCurrentColumn(const TFloater* floater) const {
    // The names are compared without regard to case, and a floater without a field is never on the
    // current column.
    return !floater->Field.isEmpty() && SameText(floater->Field, CurrentFieldName());
}

// ---- TGridSource: placement --------------------------------------------------------

void TGridSource::ShowFloater(TFloater* floater, const TRect& cell, bool force, int col) {
    // Returns early, leaving the control where it is, when there is nothing to place.
    if (!floater->Visible() || floater->Field.isEmpty() || !floater->Control() || !FGrid) return;
    const TRect left = FGrid->CellRect(FGrid->LeftCol(), 0);
    // A cell at or left of the first scrolled column's left edge, other than that column itself,
    // lies under the fixed columns and is left alone.
    if (col != FGrid->LeftCol() && cell.Left <= left.Left) return;
    // A zero rectangle (a column scrolled out of view) or a column left of LeftCol hides the
    // control.
    if (IsZeroRect(cell) || col < FGrid->LeftCol()) {
        HideFloater(floater, false);
        return;
    }
    TWinControl* control = floater->Control();
    TGridPanel* panel = floater->GetPanel();
    TWinControl* target = panel ? static_cast<TWinControl*>(panel) : control;
    // The hosted control takes over editing when forced (F2 or a typed key), when the floater
    // always shows editing, or when the grid always shows its editor.
    const bool editing = force || floater->AlwaysShowEditing == seTrue ||
                         GridOptions(FGrid).Contains(goAlwaysShowEditor);
    // At design time the control is always placed. At run time it is placed only on the current
    // column, and then only when editing, when the grid is focused and the floater shows in every
    // row, or when the control or its panel has the focus.
    bool activate = Designing(this);
    if (!activate && OnCurrentColumn(floater))
        activate = editing || (FGrid->Focused() && !floater->CurrentCellOnly) ||
                   control->Focused() || (panel && panel->Focused());
    // Hosted controls never overlap one another, so a control already shown
    // keeps its place in the z-order; raising it again on every paint would
    // only ask for more paints.
    const bool shown = target->Visible() && IsWindowVisible(target);
    if (activate) {
        SizeFloater(floater, cell, col);
        // Moved without a size change, as SizeFloater above has already sized it.
        SetWindowPos(target, HWND_TOP, cell.Left, cell.Top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        target->SetVisible(true);
        if (!shown) target->BringToFront();
        if (Designing(this)) return;
        if (panel) {
            // In row-select mode the live panel gets its bevel back, which PaintFloater removes
            // from the current row's copy.
            if (GridOptions(FGrid).Contains(goRowSelect)) panel->SetBevelOuter(floater->Bevel());
            panel->SetColor(clHighlight);
        }
        // A control that cannot take the focus (a hidden form) is left as it is.
        if (control->CanFocus()) control->SetFocus();
        // Within a paint a repaint of the control is asked for, not forced.
        if (FRowChangedByKey) control->Invalidate();
        return;
    }
    // Shown in every row but not activated: the live control hides and a copy is painted at the
    // cell, as in the other rows.
    if (!floater->CurrentCellOnly) {
        HideFloater(floater, false);
        SizeFloater(floater, cell, col);
        PaintFloater(floater, nullptr, -1, cell.Left, cell.Top);
        return;
    }
    // A current-cell-only floater that is not activated fills the whole cell while the grid has
    // the focus, and hides otherwise.
    if (FGrid->Focused()) {
        SetWindowPos(target, HWND_TOP, cell.Left, cell.Top, cell.Width(), cell.Height(),
                     SWP_SHOWWINDOW | (shown ? SWP_NOZORDER : 0));
        target->SetVisible(true);
        if (FRowChangedByKey) target->Invalidate();
    } else {
        HideFloater(floater, false);
    }
}

void TGridSource::SizeFloater(TFloater* floater, const TRect& cell, int col) {
    TWinControl* control = floater->Control();
    if (!control || !FGrid) return;
    TGridPanel* panel = floater->GetPanel();
    if (panel) {
        // The panel spans the column's full width and the cell's height.
        panel->SetWidth(FGrid->ColWidths(col));
        panel->SetHeight(cell.Bottom - cell.Top);
    }
    if (floater->SizeToCell) {
        // A current-cell-only control takes the cell rectangle's width; others take the full
        // column width.
        control->SetWidth(floater->CurrentCellOnly ? cell.Right - cell.Left
                                                   : FGrid->ColWidths(col));
        control->SetHeight(cell.Bottom - cell.Top);
        return;
    }
    // Otherwise the control keeps its size and is centred; for example, a control 20 wide in an
    // area 100 wide gets Left = area.Left + 40.
    const TRect area = panel ? panel->ClientRect() : cell;
    control->SetLeft(area.Left + (area.Right - area.Left - control->Width()) / 2);
    control->SetTop(area.Top + (area.Bottom - area.Top - control->Height()) / 2);
}

void TGridSource::HideFloater(TFloater* floater, bool quiet) {
    TWinControl* control = floater->Control();
    if (!control) return;
    TGridPanel* panel = floater->GetPanel();
    TWinControl* target = panel ? static_cast<TWinControl*>(panel) : control;
    // A focused window that hides would hand the focus to some other
    // control; the grid keeps it instead. Behind a message box the control
    // has no focus now but is still its form's active control, which gets
    // the focus back when the box closes.
    const TCustomForm* form = FGrid ? GetParentForm(FGrid) : nullptr;
    // An active control inside the target counts as focus, for the message-box case above.
    const bool active = form && target->ContainsControl(form->ActiveControl());
    if ((target->Focused() || control->Focused() || active) && FGrid && FGrid->CanFocus())
        FGrid->SetFocus();
    // Quiet hiding hides the window without a redraw, before Visible is cleared.
    if (quiet) SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOREDRAW | SWP_HIDEWINDOW);
    target->SetVisible(false);
}

void TGridSource::PaintFloater(TFloater* floater, HDC dc, int record, int x, int y) {
    TWinControl* control = floater->Control();
    if (!control || !FGrid) return;
    // Painting stays true for the rest of this call, early returns included.
    TScopedChange painting(floater->Painting, true);
    // When the record has no row in the grid, nothing is painted.
    if (FGrid->RowCount() <= record) return;
    // Record -1 paints the current record as it is; any other record is made active on the data
    // link for the paint.
    TDataLink* link = record != -1 ? GetDataLink() : nullptr;
    const int remembered = link ? link->ActiveRecord() : 0;
    // Without a given DC, one is taken from the grid and released when the call ends.
    HDC own = dc ? nullptr : GetDC(FGrid);
    TFinally releaseDC([&] {
        if (own) ReleaseDC(FGrid, own);
    });
    if (!dc) dc = own;
    // A copy shows only inside the cells' area, never over the grid's border,
    // as the live control is clipped there too.
    TSavedClip clip(dc);
    const TRect client = FGrid->ClientRect();
    IntersectClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
    // The guards unwind in reverse order: the record is put back first, then the clip is restored,
    // then the DC is released.
    if (link) link->SetActiveRecord(record);
    TFinally restoreRecord([&] {
        if (link) link->SetActiveRecord(remembered);
    });
    TGridPanel* panel = floater->GetPanel();
    if (!panel) {
        control->PaintTo(dc, x, y);
        return;
    }
    const bool rowSelect = GridOptions(FGrid).Contains(goRowSelect);
    // In row-select mode the current record's copy looks selected (highlight colour, no bevel);
    // other rows get the floater's bevel and colour.
    if (rowSelect && (record == -1 || record == remembered)) {
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clHighlight);
    } else {
        if (rowSelect) panel->SetBevelOuter(floater->Bevel());
        panel->SetColor(floater->Color());
    }
    panel->PaintTo(dc, x, y);
}

void TGridSource::HideAll(bool quiet) {
    // Only controls visible at the time are hidden, so HideFloater's focus move skips hidden ones.
    for (int i = 0; i < FFloaters->Count(); ++i) {
        TFloater* f = FFloaters->Items(i);
        if (!f->Control()) continue;
        TWinControl* target =
            f->GetPanel() ? static_cast<TWinControl*>(f->GetPanel()) : f->Control();
        if (target->Visible()) HideFloater(f, quiet);
    }
}

void TGridSource::HideOffscreen(bool quiet) {
    for (int i = 0; i < FFloaters->Count(); ++i) {
        TFloater* f = FFloaters->Items(i);
        if (!f->Control()) continue;
        TWinControl* target =
            f->GetPanel() ? static_cast<TWinControl*>(f->GetPanel()) : f->Control();
        if (!target->Visible()) continue;
        // Each visible floater is checked in the current row at its own column; a zero rectangle,
        // or a cell under the fixed columns, means it has scrolled off.
        const TRect r = FGrid->CellRect(f->Column, FGrid->Row());
        const TRect left = FGrid->CellRect(FGrid->LeftCol(), 0);
        if (IsZeroRect(r) || (f->Column != FGrid->LeftCol() && r.Left <= left.Left))
            HideFloater(f, quiet);
    }
}

// ---- TGridSource: the grid's messages ------------------------------------------------

void TGridSource::CallGridWndProc(TMessage& m) {
    if (FOldWndProc) FOldWndProc(m);
}

void TGridSource::CallWithoutGridEditing(TMessage& m) {
    const TGridOptions options = GridOptions(FGrid);
    // The grid's editing option is turned off around the call and back on afterwards, even if the
    // call throws; the QPointer skips the restore if the grid is gone.
    if (!options.Contains(goEditing)) {
        CallGridWndProc(m);
        return;
    }
    TGridOptions without = options;
    without.Exclude(goEditing);
    SetGridOptions(FGrid, without);
    QPointer<TCustomGrid> grid = FGrid.data();
    TFinally restore([&] {
        if (grid) SetGridOptions(grid, GridOptions(grid) + TGridOptions{goEditing});
    });
    CallGridWndProc(m);
}

void TGridSource::GridWndProc(TMessage& m) {
    QPointer<TGridSource> self(this);
    switch (m.Msg) {
    case WM_DESTROY: {
        // The old procedure is kept before Unhook clears FOldWndProc, so the grid still handles
        // its own WM_DESTROY.
        const TWndMethod gridProc = FOldWndProc;
        Unhook();
        if (gridProc) gridProc(m);
        break;
    }
    case WM_SIZE:
        CallGridWndProc(m);
        // After a size change the whole grid repaints, as hosted controls may now belong
        // elsewhere.
        if (FGrid) FGrid->Repaint();
        break;
    case WM_PAINT:
        PaintGrid(m);
        break;
    case WM_ERASEBKGND:
        // Background erasing is swallowed; the grid's paint, passed on by PaintGrid, draws the
        // area.
        break;
    case WM_KEYDOWN: {
        const WORD key = WORD(m.WParam);
        bool taken = false;
        // Tab and the paging and arrow keys move the current cell, so every hosted control hides
        // first.
        if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) HideAll(false);
        // F2 opens each visible hosted control on the current column, forced into editing.
        if (key == VK_F2) {
            for (int i = 0; i < FFloaters->Count(); ++i) {
                TFloater* f = FFloaters->Items(i);
                if (!f->Visible() || !OnCurrentColumn(f)) continue;
                ShowFloater(f, FGrid->CellRect(FGrid->Col(), FGrid->Row()), true, FGrid->Col());
                taken = true;
            }
        }
        // F2 opened a hosted editor: the grid must not open its own over it.
        if (taken)
            CallWithoutGridEditing(m);
        else
            CallGridWndProc(m);
        // Vertical keys mark the row as changed by key, except on the one grid class named, so
        // ShowFloater invalidates the control; PaintGrid clears the mark.
        if (FGrid && !SameText(FGrid->ClassName(), QStringLiteral("twwDBGrid")) &&
            (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN))
            FRowChangedByKey = true;
        break;
    }
    case WM_CHAR: {
        bool taken = false;
        // Two character codes pass straight to the grid.
        if (m.WParam != 9 && m.WParam != 27) {
            for (int i = 0; i < FFloaters->Count(); ++i) {
                TFloater* f = FFloaters->Items(i);
                if (!f->Visible() || !OnCurrentColumn(f)) continue;
                ShowFloater(f, FGrid->CellRect(FGrid->Col(), FGrid->Row()), true, FGrid->Col());
                // The character is re-sent to the hosted control, so the first key typed reaches
                // it.
                SendMessage(f->Control(), WM_CHAR, m.WParam, m.LParam);
                taken = true;
                // The control's handling may destroy this source or the grid; if so, nothing more
                // is touched.
                if (!self || !FGrid) return;
            }
        }
        // The character went to a hosted editor; the grid sees it without
        // opening its own cell editor for it.
        if (taken)
            CallWithoutGridEditing(m);
        else
            CallGridWndProc(m);
        break;
    }
    case WM_HSCROLL:
        // Before scrolling, all hosted controls hide without a redraw; after it, those whose
        // column left the view are hidden and the grid is invalidated.
        HideAll(true);
        CallGridWndProc(m);
        HideOffscreen(false);
        if (FGrid) FGrid->Invalidate();
        break;
    case CM_EXIT:
        CallGridWndProc(m);
        // When the grid loses the focus, the hosted controls hide after the grid has handled it.
        HideAll(false);
        break;
    case CM_ACCCELLTEXT:
        CallGridWndProc(m);
        // The grid answers first, then a hosted control on that cell's field may replace the text.
        AccCellText(*reinterpret_cast<TAccCellText*>(m.LParam));
        break;
    default:
        // Messages in the mouse range go through GridMouse.
        if (m.Msg >= WM_MOUSEMOVE && m.Msg <= WM_MBUTTONDBLCLK)
            GridMouse(m);
        else
            CallGridWndProc(m);
        break;
    }
    // If a handler destroyed this source, the floaters' message callbacks are not called.
    if (!self) return;
    // Every floater with a message callback sees each message after the grid.
    for (int i = 0; i < FFloaters->Count(); ++i)
        if (TFloater* f = FFloaters->Items(i); f->OnGridMessage) f->OnGridMessage(this, m);
}

// A hosted control speaks for its column's cells in every row, as it paints
// them there: the grid has made the row's record active for the question.
void TGridSource::AccCellText(TAccCellText& cell) const {
    // Title rows have no record, so they are left as they are.
    if (!FGrid || cell.Row < TitleOffset()) return;
    TField* field = FieldAt(cell.Col - IndicatorOffset());
    if (!field) return;
    for (int i = 0; i < FFloaters->Count(); ++i) {
        TFloater* f = FFloaters->Items(i);
        if (!f->Visible() || !f->Control() || !SameText(f->Field, field->FieldName())) continue;
        // An empty copy text leaves the grid's own text; with several floaters on one field, the
        // last non-empty text wins.
        if (String text = f->Control()->AccCopyText(); !text.isEmpty()) cell.Text = text;
    }
}

void TGridSource::GridMouse(TMessage& m) {
    bool restoreEditing = false;
    for (int i = 0; i < FFloaters->Count(); ++i) {
        TFloater* f = FFloaters->Items(i);
        // A visible hosted control on the current column closes the grid's own editor, and editing
        // is put back after the message.
        if (OnCurrentColumn(f) && f->Visible() && GridOptions(FGrid).Contains(goEditing)) {
            restoreEditing = true;
            FGrid->SetEditorMode(false);
            break;
        }
    }
    const TGridCoord cell = FGrid->MouseCoord(GetXLParam(m.LParam), GetYLParam(m.LParam));
    // A left click on a data row turns off the grid's editing for the click, so the grid's editor
    // does not open; ValidateRect drops the repaint that the option change asked for.
    if (m.Msg == WM_LBUTTONDOWN && cell.Y >= FGrid->FixedRows()) {
        const TGridOptions options = GridOptions(FGrid);
        if (options.Contains(goEditing) && !options.Contains(goRowSelect)) {
            restoreEditing = true;
            FGrid->Update();
            TGridOptions without = options;
            without.Exclude(goEditing);
            SetGridOptions(FGrid, without);
            ValidateRect(FGrid, nullptr);
        }
        // Every hosted control hides before the grid moves its current cell.
        HideAll(false);
    }
    QPointer<TCustomGrid> grid = FGrid.data();
    TFinally restore([&] {
        if (!restoreEditing || !grid) return;
        grid->Update();
        SetGridOptions(grid, GridOptions(grid) + TGridOptions{goEditing});
        ValidateRect(grid, nullptr);
    });
    CallGridWndProc(m);
    // Skipped if the grid went away or the source unhooked while handling the click.
    if (grid && FActive) HideOffscreen(false);
}

// ---- TGridSource: painting ---------------------------------------------------------

void TGridSource::UpdateColumns() {
    const int indicator = IndicatorOffset();
    // Fields are walked until FieldAt returns null; the first floater on each field gets that
    // field's index plus the indicator offset as its column, so field 2 with an indicator is
    // column 3.
    for (int i = 0;; ++i) {
        TField* field = FieldAt(i);
        if (!field) break;
        for (int k = 0; k < FFloaters->Count(); ++k) {
            TFloater* f = FFloaters->Items(k);
            if (f->Field != field->FieldName()) continue;
            // A column past the grid's last leaves Column as it was.
            if (indicator + i < FGrid->ColCount()) {
                f->Column = indicator + i;
                FGrid->SetTabStops(f->Column, true);
            }
            break;
        }
    }
}

void TGridSource::RepositionCurrentRow() {
    for (int i = 0; i < FFloaters->Count(); ++i) {
        TFloater* f = FFloaters->Items(i);
        if (f->Field.isEmpty() || !f->Visible()) continue;
        // A current-cell-only floater is placed only when its field is the current one, at the
        // grid's current column; other floaters are placed at their own column.
        if (f->CurrentCellOnly && !OnCurrentColumn(f)) continue;
        const int col = f->CurrentCellOnly ? FGrid->Col() : f->Column;
        ShowFloater(f, FGrid->CellRect(col, FGrid->Row()), false, col);
    }
}

void TGridSource::PaintGrid(TMessage& m) {
    UpdateColumns();
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    // A DC passed in the message is used as given; otherwise painting begins here and ends when
    // the call ends, even on a throw.
    HDC begun = dc ? nullptr : BeginPaint(FGrid);
    QPointer<TCustomGrid> grid = FGrid.data();
    TFinally endPaint([&] {
        if (!begun) return;
        m.WParam = 0;
        if (grid) EndPaint(grid, begun);
    });
    if (!dc) dc = begun;
    // The grid's own paint below gets the same DC.
    m.WParam = WPARAM(dc);

    TSavedClip clip(dc);

    const bool focused = FGrid->Focused();
    // Rows run from the first data row through VisibleRowCount; for example, one fixed row and 10
    // visible rows cover rows 1 to 10.
    for (int row = FGrid->FixedRows(); row <= FGrid->VisibleRowCount(); ++row) {
        for (int i = 0; i < FFloaters->Count(); ++i) {
            TFloater* f = FFloaters->Items(i);
            const TRect r = FGrid->CellRect(f->Column, row);
            const TRect left = FGrid->CellRect(FGrid->LeftCol(), row);
            // Cells outside the update region, hidden floaters and cells under the fixed columns
            // are skipped.
            if (!RectVisible(dc, r) || !f->Visible() ||
                (f->Column != FGrid->LeftCol() && r.Left <= left.Left))
                continue;
            // A current-cell-only floater whose field is not the current one is hidden.
            if (f->CurrentCellOnly && !f->Field.isEmpty() && !OnCurrentColumn(f))
                HideFloater(f, false);
            // The current row gets the live control, and its cell is cut out of the clip so the
            // grid's paint does not draw over it.
            if (row == FGrid->Row() && (!f->CurrentCellOnly || (OnCurrentColumn(f) && focused))) {
                ShowFloater(f, r, false, f->Column);
                ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
                continue;
            }
            // Other rows of an every-row floater get a painted copy of record row - FixedRows, and
            // their cells are cut out of the clip too.
            if (!f->CurrentCellOnly) {
                SizeFloater(f, r, f->Column);
                PaintFloater(f, dc, row - FGrid->FixedRows(), r.Left, r.Top);
                ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
            }
        }
    }
    // The grid paints last, wherever the clip still allows.
    CallGridWndProc(m);
    // Controls are placed again after the grid's paint; this is skipped if the grid went away.
    if (grid) RepositionCurrentRow();
    // The key mark lasts for one paint.
    FRowChangedByKey = false;
}

// ---- TGridPanel -------------------------------------------------------------------

TGridPanel::TGridPanel(TComponent* AOwner) : TPanel(AOwner) {
}

void TGridPanel::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_PAINT: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        HDC begun = dc ? nullptr : BeginPaint(this);
        TFinally endPaint([&] {
            if (!begun) return;
            m.WParam = 0;
            EndPaint(this, begun);
        });
        if (!dc) dc = begun;
        m.WParam = WPARAM(dc);
        TSavedClip clip(dc);
        // Child windows are cut out of the clip, so the panel's paint does not draw over the
        // hosted control.
        for (TControl* c : ControlList())
            if (qobject_cast<TWinControl*>(c))
                ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(),
                                c->Top() + c->Height());
        TPanel::WndProc(m);
        return;
    }
    case WM_ERASEBKGND:
        // Background erasing is swallowed.
        return;
    default:
        break;
    }
    if (m.Msg >= WM_MOUSEMOVE && m.Msg <= WM_MBUTTONDBLCLK) {
        // A click anywhere in the cell is a click on the hosted control.
        if (ControlCount() > 0) SendMessage(Controls(0), m.Msg, m.WParam, MakeLParam(1, 1));
        return;
    }
    TPanel::WndProc(m);
}

void RegisterGridHostClasses() {
    // Registration runs once per process; later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClasses<TGridSource, TGridPanel>();
}
