#include "IncDBCmb.h"

#include "DBGrids.h"
#include "ScopedChange.h"

// ---- TDBIncCombo -------------------------------------------------------------------

TDBIncCombo::TDBIncCombo(TComponent* AOwner)
    : TCustomIncListBoxCombo(AOwner), FDataLink(std::make_unique<TIncComboFieldDataLink>(this)) {
    RegisterDBIncComboClasses();
    ControlStyle.Include(csReplicatable);
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink->OnActiveChange = [this](TObject*) { ActiveChange(); };
    FGridParent = std::make_unique<TIncGridParent>(this);
}

TDBIncCombo::~TDBIncCombo() {
    // Detaches from the grid first, while the combo is still whole.
    FGridParent.reset();
    FDataLink->Detach();
}

bool TDBIncCombo::Destroying() const {
    return ComponentState().Contains(csDestroying);
}

void TDBIncCombo::SetDataField(const String& value) {
    FDataLink->SetFieldName(value);
    ActiveChange();
}

void TDBIncCombo::SetDataSource(TDataSource* value) {
    AttachDataSource(this, *FDataLink, value);
}

void TDBIncCombo::Loaded() {
    TCustomIncListBoxCombo::Loaded();
    if (!ComponentState().Contains(csDesigning) && FGridParent->Grid() &&
        !FGridParent->Field().isEmpty())
        FGridParent->SetActive(true);
}

void TDBIncCombo::Notification(TComponent* component, TOperation operation) {
    TCustomIncListBoxCombo::Notification(component, operation);
    if (operation != opRemove) return;
    if (FDataLink && DataSourceRemoved(*FDataLink, component, operation)) SetDataSource(nullptr);
    if (FGridParent && component == FGridParent->Grid()) FGridParent->SetGrid(nullptr);
}

// ---- Reading the field --------------------------------------------------------------

bool TDBIncCombo::CanModify() {
    return TCustomIncListBoxCombo::CanModify() && FDataLink->CanModify();
}

// A copy painted into another row shows that row's value as its item.
void TDBIncCombo::GetDisplayText(bool paintCopy, String& s) {
    TField* f = FDataLink->Field();
    if (!paintCopy || !f) {
        s = Text();
        return;
    }
    if (!UseValues()) {
        s = f->DisplayText();
        return;
    }
    const int index = EntryIndex(Values(), f->AsString());
    s = index >= 0 && index < Items()->Count() ? Items()->Get(index) : String();
}

void TDBIncCombo::LoadFromField() {
    if (Destroying() || !FDataLink) return;
    TField* f = FDataLink->Field();
    TDataSet* data = FDataLink->DataSet();
    if (!f || !FDataLink->DataSource() || !data) {
        TCustomIncListBoxCombo::SyncWithText(true);
        return;
    }
    if (data->State() == dsSetKey || !FSyncEnabled) return;
    // A field value that is no item is shown as it is.
    const bool userChange = UserChange();
    const TComboStyle style = Style();
    SetUserChange(false);
    SetStyle(csIncSearchEdit);
    TFinally restore([&] {
        SetUserChange(userChange);
        SetStyle(style);
    });
    TScopedChange noSync(FSyncEnabled, false);
    SetMaxLength(f->DataType() == ftString ? f->Size() : 0);
    FSearchText.clear();
    if (!FModified) {
        if (UseValues())
            SetValue(f->AsString());
        else
            SetText(f->DisplayText());
    }
    NotifyChange();
}

void TDBIncCombo::DataChange() {
    if (Destroying() || !FDataLink || !FDataLink->DataSource()) return;
    TDataSet* data = FDataLink->DataSet();
    if (!data) return;
    if (data->State() != dsSetKey && FSyncEnabled) {
        FModified = false;
        CloseUp();
        LoadFromField();
    }
    if (data->State() == dsBrowse) SelectAll();
}

void TDBIncCombo::ActiveChange() {
    if (FDataLink->Active() && FDataLink->Field()) {
        DataChange();
        return;
    }
    // No field: no item and no value either, not even the first item that
    // an empty list combo would otherwise show.
    SetItemIndex(-1);
    if (ComponentState().Contains(csDesigning)) WithoutSync([&] { SetText(Name()); });
}

void TDBIncCombo::SyncWithText(bool force) {
    if (force)
        LoadFromField();
    else
        TCustomIncListBoxCombo::SyncWithText(force);
}

void TDBIncCombo::ItemsChanged() {
    // New items or values translate the field's value anew.
    DataChange();
}

void TDBIncCombo::Undo() {
    TCustomIncListBoxCombo::Undo();
    FDataLink->Reset();
}

// ---- Writing the field --------------------------------------------------------------

// The user's choice puts the record into edit mode; a record that cannot
// be edited gives the control the field's value back and fails the change.
void TDBIncCombo::NotifyChange() {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
    TCustomIncListBoxCombo::NotifyChange();
    if (!FDataLink->Field() || !UserChange()) return;
    try {
        if (!FDataLink->Edit()) Abort();
        FDataLink->Modified();
        FModified = true;
    } catch (...) {
        TScopedChange sync(FSyncEnabled, true);
        FModified = false;
        FDataLink->Reset();
        throw;
    }
}

// Runs when the record is written. A text that may be blank is stored as a
// null; a text that is no item goes through NewItem; any failure keeps the
// field's previous value and lets the record be written without it.
void TDBIncCombo::UpdateData() {
    FModified = false;
    TField* f = FDataLink->Field();
    if (!f || !FDataLink->Editing()) return;
    try {
        if (CanBeBlank() && Text().isEmpty()) {
            f->Clear();
            return;
        }
        if (!FFound) NewItem();
        const String v = UseValues() ? Value() : Text();
        if (f->OnSetText.Assigned())
            f->SetText(v);
        else
            f->SetAsString(v);
    } catch (...) {
        FDataLink->Reset();
    }
}

void TDBIncCombo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        m.Result = LRESULT(FDataLink.get());
        return;
    case CM_EXIT:
        LeaveSearch();
        // The record takes the value now; when it cannot, the user stays to
        // mend it.
        try {
            FDataLink->UpdateRecord();
        } catch (...) {
            SelectAll();
            if (CanFocus()) SetFocus();
            throw;
        }
        break;
    default:
        break;
    }
    TCustomIncListBoxCombo::WndProc(m);
}

void RegisterDBIncComboClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIncComboClasses();
    RegisterGridHostClasses();
    RegisterClasses<TDBIncCombo>();
}
