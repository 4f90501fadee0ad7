/*
 * Implements the lookup combo on two data links: FDataLink follows the bound field and FLookupLink
 * follows the lookup dataset, and both funnel into ActiveChange, DataChange and ShowDataValue,
 * which locate the bound value's lookup record and show its display field. Edits travel back
 * through NotifyChange, which puts the data link into edit, and UpdateData, which writes the link
 * field's value, clears the field, or hands unmatched text to OnNewRecord. FSyncEnabled and
 * FLinkEditsOnChange are switched off by scoped guards while the code moves the lookup cursor or
 * sets the text itself, so those moves do not feed back into a resync or an edit. The drop-down
 * grid is built on first use and handed to deleteLater when it hides.
 */
#include "IncDBLup.h"

#include "ScopedChange.h"
#include "WinApi.h"

// ---- Construction -----------------------------------------------------------------

TCustomDBIncLookupCombo::TCustomDBIncLookupCombo(TComponent* AOwner)
    : TCustomIncCombo(AOwner), FDataLink(std::make_unique<TIncSearchFieldDataLink>()),
      FLookupLink(std::make_unique<TLookupSourceDataLink>(this)) {
    // The static flag in RegisterDBLookupComboClasses makes every construction after the first a
    // no-op here.
    RegisterDBLookupComboClasses();
    ControlStyle.Include(csReplicatable);
    FSyncEnabled = true;
    FDataLink->SetControl(this);
    // The data link's three notifications route into this combo: the first two redisplay,
    // UpdateData writes the choice back.
    FDataLink->OnActiveChange = [this](TObject* sender) { ActiveChange(sender); };
    FDataLink->OnDataChange = [this](TObject* sender) { DataChange(sender); };
    FDataLink->OnUpdateData = [this](TObject* sender) { UpdateData(sender); };
    FGridParent = std::make_unique<TIncGridParent>(this);
    FDropDownOptions = std::make_unique<TDBDropDownOptions>(this);
    PublishEvent("OnCustomLocate", OnCustomLocate);
    PublishEvent("OnCustomSearch", OnCustomSearch);
    PublishEvent("OnCustomSearchRec", OnCustomSearchRec);
    PublishEvent("OnFilteredSearch", OnFilteredSearch);
    PublishEvent("OnNewRecord", OnNewRecord);
    PublishEvent("OnValidateLocate", OnValidateLocate);
    PublishEvent("OnValidateSearch", OnValidateSearch);
}

TCustomDBIncLookupCombo::~TCustomDBIncLookupCombo() {
    // Set first so Destroying() makes DataChange, ShowDataValue and ShowCurrentLookup return at
    // once while the links are torn down.
    FDestroying = true;
    // The filter leaves the lookup cursor; no new one is installed.
    try {
        // Any error is swallowed so the destructor itself never throws.
        UpdateFilter();
    } catch (...) {
    }
    if (FDropDownGrid) {
        FDropDownGrid->Detach();
        delete FDropDownGrid;
        FDropDownGrid = nullptr;
    }
    FGridParent.reset();
    // The handlers go before the source is detached, so detaching cannot call back into the
    // half-destroyed combo.
    FDataLink->OnActiveChange.Clear();
    FDataLink->OnDataChange.Clear();
    FDataLink->OnUpdateData.Clear();
    FDataLink->SetDataSource(nullptr);
    FDropDownOptions.reset();
    FLookupLink->SetDataSource(nullptr);
}

bool TCustomDBIncLookupCombo::Destroying() const {
    // True from the start of this destructor, or once the component framework marks the component
    // as destroying.
    return FDestroying || ComponentState().Contains(csDestroying);
}

void TCustomDBIncLookupCombo::CreateWnd() {
    TCustomIncCombo::CreateWnd();
    // Once the window exists, the text is brought in line with the current links.
    ActiveChange(this);
}

void TCustomDBIncLookupCombo::Loaded() {
    TCustomIncCombo::Loaded();
    if (ComponentState().Contains(csDesigning)) return;
    // The in-place grid editor activates only when both a grid and a field name are set.
    if (FGridParent->Grid() && !FGridParent->Field().isEmpty()) FGridParent->SetActive(true);
    // A filter handler bound by the form reader takes effect now.
    if (FFilteredSearch) UpdateFilter();
}

void TCustomDBIncLookupCombo::Notification(TComponent* component, TOperation operation) {
    TCustomIncCombo::Notification(component, operation);
    if (operation != opRemove) return;
    // The raw pointer is dropped when the grid is freed elsewhere, so later code does not touch
    // it.
    if (component == FDropDownGrid) FDropDownGrid = nullptr;
    if (FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
    else if (FLookupLink && component == FLookupLink->DataSource())
        SetLookupSource(nullptr);
    else if (FGridParent && component == FGridParent->Grid())
        FGridParent->SetGrid(nullptr);
}

// ---- Properties -------------------------------------------------------------------

void TCustomDBIncLookupCombo::SetDataSource(TDataSource* value) {
    AttachDataSource(this, *FDataLink, value);
}

void TCustomDBIncLookupCombo::SetDataField(const String& value) {
    FDataLink->SetFieldName(value);
}

void TCustomDBIncLookupCombo::SetLookupSource(TDataSource* value) {
    // For a query dataset both index names are emptied, since SetLinkIndex and SetLookupIndex
    // refuse them there.
    if (value && qobject_cast<TQuery*>(value->DataSet())) {
        FLinkIndex.clear();
        FLookupIndex.clear();
    }
    AttachDataSource(this, *FLookupLink, value);
    // An existing grid follows the new source.
    if (FDropDownGrid) FDropDownGrid->SetDataSource(value);
}

void TCustomDBIncLookupCombo::SetLinkField(const String& value) {
    // An unchanged name returns early, so the field check and redisplay run only on a real change.
    if (value == FLinkField) return;
    FLinkField = value;
    LookupFieldsChanged();
}

void TCustomDBIncLookupCombo::SetLookupDisplay(const String& value) {
    if (value == FLookupDisplay) return;
    FLookupDisplay = value;
    LookupFieldsChanged();
}

void TCustomDBIncLookupCombo::SetLinkIndex(const String& value) {
    // Only a new, non-empty name is refused for a query: assigning "ByName" empties FLinkIndex and
    // throws, while clearing it always succeeds.
    if (value != FLinkIndex && !value.isEmpty() && qobject_cast<TQuery*>(LookupDataSet())) {
        FLinkIndex.clear();
        throw EInvalidOperation(QStringLiteral(
            "LinkIndex is not used when LookupSource Dataset inherits from TQuery."));
    }
    FLinkIndex = value;
}

void TCustomDBIncLookupCombo::SetLookupIndex(const String& value) {
    if (value != FLookupIndex && !value.isEmpty() && qobject_cast<TQuery*>(LookupDataSet())) {
        FLookupIndex.clear();
        throw EInvalidOperation(QStringLiteral(
            "LookupIndex is not used when LookupSource Dataset inherits from TQuery."));
    }
    FLookupIndex = value;
}

void TCustomDBIncLookupCombo::SetFilteredSearch(bool value) {
    if (value == FFilteredSearch) return;
    FFilteredSearch = value;
    UpdateFilter();
}

TDataSet* TCustomDBIncLookupCombo::LookupDataSet() const {
    return FLookupLink && FLookupLink->DataSource() ? FLookupLink->DataSource()->DataSet()
                                                    : nullptr;
}

TField* TCustomDBIncLookupCombo::DisplayField() const {
    TDataSet* ds = LookupDataSet();
    if (!ds || !ds->Active()) return nullptr;
    // Only the first ";"-separated name counts: for "Name;City" the display field is Name.
    const String name = SplitFieldNames(FLookupDisplay).value(0);
    return name.isEmpty() ? nullptr : ds->FindField(name);
}

TField* TCustomDBIncLookupCombo::LinkFieldObject() const {
    TDataSet* ds = LookupDataSet();
    if (!ds || !ds->Active()) return nullptr;
    // An empty LinkField falls back to the first display field.
    const String name =
        FLinkField.isEmpty() ? SplitFieldNames(FLookupDisplay).value(0) : FLinkField;
    return name.isEmpty() ? nullptr : ds->FindField(name);
}

QVariant TCustomDBIncLookupCombo::FilterFieldValue(const String& fieldName) const {
    TDataSet* ds = LookupDataSet();
    TField* f = ds ? ds->FindField(fieldName) : nullptr;
    if (!f) return QVariant();
    // While OnFilteredSearch runs, FFilterRecordBuffer points at the candidate, so the value comes
    // from it instead of the current record.
    return FFilterRecordBuffer ? f->ValueOf(*FFilterRecordBuffer) : f->Value();
}

// ---- Fields and data --------------------------------------------------------------

void TCustomDBIncLookupCombo::CheckLookupFields() {
    TDataSet* ds = LookupDataSet();
    if (!ds || !ds->Active()) return;
    // Each name defaults to the other: an empty LookupDisplay takes LinkField, then an empty
    // LinkField takes the first display field.
    if (FLookupDisplay.isEmpty()) SetLookupDisplay(FLinkField);
    const String first = SplitFieldNames(FLookupDisplay).value(0);
    if (FLinkField.isEmpty()) SetLinkField(first);
    // Both names empty leaves nothing to check.
    if (FLookupDisplay.isEmpty()) return;
    if (!ds->FindField(first))
        throw EInvalidOperation(QStringLiteral("Field '%1' not found").arg(first));
    if (!ds->FindField(FLinkField))
        throw EInvalidOperation(QStringLiteral("Field '%1' not found").arg(FLinkField));
}

void TCustomDBIncLookupCombo::LookupFieldsChanged() {
    // The guard stops recursion, since CheckLookupFields calls setters that come back here.
    if (FInFieldsChanged) return;
    TScopedChange guard(FInFieldsChanged, true);
    CheckLookupFields();
    if (FDropDownGrid) FDropDownGrid->LayoutChanged();
    ActiveChange(this);
}

void TCustomDBIncLookupCombo::LookupActiveChanged(bool) {
    LookupFieldsChanged();
    UpdateFilter();
}

void TCustomDBIncLookupCombo::LookupDataSetChanged() {
    TDataSet* ds = LookupDataSet();
    // The combo follows cursor moves made by others only with AutoSync on, while focused and
    // editable, and not during key entry.
    if (ds && ds->State() != dsSetKey && FAutoSync && Focused() && CanModify())
        ShowCurrentLookup(FLookupLink.get());
}

void TCustomDBIncLookupCombo::LookupLayoutChanged() {
    LookupFieldsChanged();
    UpdateFilter();
}

void TCustomDBIncLookupCombo::ActiveChange(TObject*) {
    TDataSet* ds = LookupDataSet();
    TField* f = Field();
    // A full sync with the bound value needs both datasets usable; otherwise the text simply
    // follows the lookup cursor.
    if (f && f->DataSet() && f->DataSet()->State() != dsSetKey && FSyncEnabled &&
        LinkFieldObject() && DisplayField() && ds && ds->Active())
        DataChange(this);
    else
        ShowCurrentLookup(this);
}

void TCustomDBIncLookupCombo::DataChange(TObject*) {
    if (Destroying() || !FDataLink || !FDataLink->DataSet()) return;
    // In browse state the record is settled, so the pending change is dropped, the drop-down
    // closed and the new text selected.
    const bool browsing = FDataLink->DataSet()->State() == dsBrowse;
    if (browsing) {
        FModified = false;
        CloseUp();
    }
    ShowDataValue();
    if (browsing) SelectAll();
}

void TCustomDBIncLookupCombo::ShowDataValue() {
    if (Destroying() || !FDataLink) return;
    // A combo with neither field nor source behaves as a plain combo.
    if (!Field() && !DataSource()) {
        TCustomIncCombo::SyncWithText(true);
        return;
    }
    TField* f = Field();
    TDataSet* ds = LookupDataSet();
    TField* display = DisplayField();
    // If anything needed is missing, the current text is left as it is.
    if (!f || !f->DataSet() || f->DataSet()->State() == dsSetKey || !FSyncEnabled || !ds ||
        !ds->Active() || ds->State() == dsSetKey || !LinkFieldObject() || !display)
        return;
    const bool filtered = FFilteredSearch;
    // While the value is located, text changes neither start an edit of the bound field nor
    // trigger a resync.
    TScopedChange noEdits(FLinkEditsOnChange, false);
    TScopedChange noSync(FSyncEnabled, false);
    // The stored value is found even when the filter would hide its record.
    SetFilteredSearch(false);
    // The TFinally objects restore filter and style even if locating throws.
    TFinally refilter([this, filtered] { SetFilteredSearch(filtered); });
    const TComboStyle style = Style();
    // csIncSearchEdit takes free text, so SetText below is not held to a lookup record, even when
    // it is empty.
    SetStyle(csIncSearchEdit);
    TFinally restyle([this, style] { SetStyle(style); });
    // A 30-character string display field gives MaxLength 30; any other type gives 0, no limit.
    SetMaxLength(display->DataType() == ftString ? display->Size() : 0);
    FSearchText.clear();
    const bool ok = LocateLinkValue();
    SetText(ok ? display->DisplayText() : String());
    FFound = ok;
    // With FilteredSearch, a found record counts only if OnFilteredSearch accepts it;
    // FilterFieldValue reads it through the active buffer.
    if (FFound && filtered && OnFilteredSearch.Assigned()) {
        TScopedChange candidate(FFilterRecordBuffer,
                                static_cast<const TRecordBuffer*>(ds->ActiveBuffer()));
        bool accept = true;
        OnFilteredSearch(this, accept);
        FMatchValid = accept;
    } else {
        FMatchValid = FFound;
    }
    NotifyChange();
}

void TCustomDBIncLookupCombo::ShowCurrentLookup(TObject*) {
    FMatchValid = true;
    // FMatchValid is set before the early return; while the grid tracks scrolling, the text is not
    // touched.
    if (!FSyncEnabled || (FDropDownGrid && FDropDownGrid->ScrollTracking()) || Destroying()) return;
    {
        TScopedChange noSync(FSyncEnabled, false);
        TField* display = DisplayField();
        if (!display) {
            // At design time the combo shows its own name.
            SetText(ComponentState().Contains(csDesigning) ? Name() : String());
        } else {
            FFound = true;
            SetText(display->DisplayText());
            NotifyChange();
            SelectAll();
        }
    }
    // Clearing the search text makes the next keystroke start a new search.
    FSearchText.clear();
}

void TCustomDBIncLookupCombo::NotifyChange() {
    // Reentry guard: moving the lookup cursor below can notify a change again.
    if (FInNotifyChange) return;
    {
        TScopedChange guard(FInNotifyChange, true);
        TCustomIncCombo::NotifyChange();
        TDataSet* ds = LookupDataSet();
        // In csIncSearch, empty text that may not stay blank moves the cursor to the first record,
        // with sync on so the text follows it.
        if (ds && ds->Active() && Style() == csIncSearch && Text().isEmpty() && !CanBeBlank()) {
            TScopedChange sync(FSyncEnabled, true);
            if (!ds->IsEmpty()) ds->First();
        }
    }
    // ShowDataValue turns this off so that displaying a value never edits the record.
    if (!FLinkEditsOnChange) return;
    if (!Field()) {
        // An unbound combo only marks itself modified.
        FModified = true;
        return;
    }
    try {
        // Abort throws when the dataset cannot enter edit, which leads to the catch below.
        if (!FDataLink->Edit()) Abort();
        FDataLink->Modified();
        FModified = true;
    } catch (...) {
        // The field keeps its value and the edit shows it again.
        {
            TScopedChange sync(FSyncEnabled, true);
            FModified = false;
            FDataLink->Reset();
        }
        // Rethrown after the field is restored, so the caller still sees the failure.
        throw;
    }
}

void TCustomDBIncLookupCombo::UpdateData(TObject*) {
    // Cleared first so every exit leaves no pending change.
    FModified = false;
    TField* f = Field();
    if (!FDataLink || !f || !FDataLink->Editing()) return;
    try {
        // Empty text clears the field only when CanBeBlank is set.
        if (CanBeBlank() && Text().isEmpty()) {
            f->Clear();
        } else {
            // Unmatched text goes to OnNewRecord; without a handler NewItem aborts and the catch
            // resets the field.
            if (!FFound) {
                NewItem();
                FindNewItem();
            }
            // The bound field receives the link field's value as a string.
            if (FFound && LinkFieldObject()) f->SetAsString(LinkFieldObject()->AsString());
        }
    } catch (...) {
        // Nothing is written: the field keeps its value and is shown again.
        FDataLink->Reset();
    }
}

// A record that OnNewRecord added for the text counts only once it is found:
// the search moves the lookup dataset onto it, so its link value is written.
void TCustomDBIncLookupCombo::FindNewItem() {
    WithoutSync([&] {
        FSearchText = Text();
        FindItem(true);
        FFound = PrefixMatch(FSearchText, FMatchText, true);
    });
}

void TCustomDBIncLookupCombo::NewItem() {
    // Without a handler the text is refused by throwing through Abort.
    if (!OnNewRecord.Assigned()) Abort();
    OnNewRecord(this, LookupDataSet(), Text());
}

void TCustomDBIncLookupCombo::SyncWithText(bool force) {
    // A forced resync redisplays from the bound field, not from the typed text.
    if (force)
        ShowDataValue();
    else
        TCustomIncCombo::SyncWithText(force);
}

void TCustomDBIncLookupCombo::Undo() {
    TCustomIncCombo::Undo();
    // After the text is undone, the data link shows the stored value again.
    FDataLink->Reset();
}

void TCustomDBIncLookupCombo::GetDisplayText(bool paintCopy, String& s) {
    // Only a paint copy locates a record; otherwise the current text is returned.
    if (!paintCopy) {
        s = Text();
        return;
    }
    const bool filtered = FFilteredSearch;
    // The filter is off so the locate finds even a hidden record; the TFinally restores it.
    SetFilteredSearch(false);
    TFinally refilter([this, filtered] { SetFilteredSearch(filtered); });
    TField* display = DisplayField();
    s = display && LocateLinkValue() ? display->DisplayText() : String();
}

bool TCustomDBIncLookupCombo::CanModify() {
    // An unbound combo needs only the lookup side; a bound one also needs a modifiable data link.
    return TCustomIncCombo::CanModify() && FLookupLink->Active() && DisplayField() && FDataLink &&
           ((!Field() && !DataSource()) || FDataLink->CanModify());
}

// ---- The drop-down ----------------------------------------------------------------

bool TCustomDBIncLookupCombo::HasDropDown() {
    TDataSet* ds = LookupDataSet();
    return FLookupLink->Active() && ds && ds->Active();
}

TWinControl* TCustomDBIncLookupCombo::GetDropDownControl() {
    return FDropDownGrid;
}

TDropDownOptions* TCustomDBIncLookupCombo::GetDropDownOptions() {
    return FDropDownOptions.get();
}

void TCustomDBIncLookupCombo::CreateDropDown() {
    // The grid is built once and reused until HideDropDown removes it.
    if (FDropDownGrid) return;
    FDropDownGrid = new TDropDownGrid(this, this);
    FDropDownGrid->SetVisible(false);
    FDropDownGrid->SetParent(this);
    FDropDownGrid->SetDataSource(LookupSource());
}

void TCustomDBIncLookupCombo::ShowDropDown(TDropDownState state) {
    // Nothing happens without an active lookup dataset or when the grid is already shown.
    if (!HasDropDown() || (FDropDownGrid && FDropDownGrid->Visible())) return;
    if (!FDropDownGrid) CreateDropDown();
    TDropDownGrid* grid = FDropDownGrid;
    {
        TScopedChange noSync(FSyncEnabled, false);
        try {
            // Refresh runs with sync off so its cursor move does not retext the combo; a failed
            // refresh still lets the drop-down open.
            LookupDataSet()->Refresh();
        } catch (...) {
        }
    }
    FRowCount = grid->FitToRows();
    // The text is resynced to the bound value unless a filter search runs or the user typed text
    // that matches nothing.
    if (!Filtering() && (!FModified || FFound)) SyncWithText(true);
    // With titles shown, the top data row is 1, below the title row.
    if (FDropDownGrid) FDropDownGrid->SetTopRow(FDropDownOptions->Titles() ? 1 : 0);
    TCustomIncCombo::ShowDropDown(state);
}

void TCustomDBIncLookupCombo::HideDropDown() {
    if (!FDropDownGrid) return;
    // Scroll tracking ends before the grid is hidden.
    if (FDropDownGrid->Visible()) FDropDownGrid->EndScrollTracking();
    TCustomIncCombo::HideDropDown();
    // The grid may be in the middle of its own mouse handling: it goes once
    // that has returned.
    TDropDownGrid* grid = FDropDownGrid;
    // The pointer is cleared first so other methods see no grid; deleteLater defers the deletion.
    FDropDownGrid = nullptr;
    grid->Detach();
    grid->deleteLater();
}

// ---- The grid's view ---------------------------------------------------------------

String TCustomDBIncLookupCombo::HostRowValue() {
    TField* k = LinkFieldObject();
    return k ? k->AsString() : String();
}

bool TCustomDBIncLookupCombo::HostTrackedRowHighlighted(TDropDownGrid* grid, int) {
    TField* k = LinkFieldObject();
    // The current lookup record is highlighted when its link value equals the grid's tracked
    // value.
    return k && k->AsString() == grid->TrackedValue();
}

String TCustomDBIncLookupCombo::HostTrackingValue() {
    // An unmodified bound combo tracks the stored field value; otherwise the current lookup
    // record's link value.
    if (!FModified && Field()) return Field()->AsString();
    return HostRowValue();
}

void TCustomDBIncLookupCombo::HostEndTracking(TDropDownGrid*) {
    // Typed text that matches nothing stays as typed.
    if (!FModified || FFound) ShowDataValue();
}

// ---- Keyboard and focus ------------------------------------------------------------

void TCustomDBIncLookupCombo::KeyDown(WORD& key, TShiftState shift) {
    TCustomIncCombo::KeyDown(key, shift);
    // Only page and arrow keys are handled here; the others stay with the base combo.
    if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) return;
    if (Filtering() && DroppedDown()) {
        // The arrows move among the matches; the text stays as typed.
        if (CanModify() && FDropDownGrid) {
            FDropDownGrid->EndScrollTracking();
            WithoutSync([&] { FDropDownGrid->GridKeyDown(key, shift); });
            FMatchValid = true;
        }
    } else if (DroppedDown()) {
        if (CanModify() && FDropDownGrid) {
            FDropDownGrid->EndScrollTracking();
            FDropDownGrid->GridKeyDown(key, shift);
            ShowCurrentLookup(this);
        }
    } else {
        // With the drop-down closed, a page or arrow key opens it.
        DropDown(dsUser);
    }
    // The key is consumed so the edit does not also act on it.
    key = 0;
}

void TCustomDBIncLookupCombo::KeyPress(QChar& key) {
    const ushort k = key.unicode();
    // Control characters other than backspace (8) go straight to the base; printable keys and
    // backspace are dropped when the combo cannot be modified.
    if (k < 32 && k != 8) {
        TCustomIncCombo::KeyPress(key);
        return;
    }
    if (!CanModify()) {
        key = QChar();
        return;
    }
    // Typing ends any scroll tracking in the grid.
    if (FDropDownGrid) FDropDownGrid->EndScrollTracking();
    TCustomIncCombo::KeyPress(key);
}

void TCustomDBIncLookupCombo::ExitMessage(TMessage& m) {
    LeaveSearch();
    if (Field() && FDataLink->DataSource()) {
        try {
            // Writing the record calls UpdateData, which stores the chosen link value.
            FDataLink->UpdateRecord();
        } catch (...) {
            // The focus stays in the combo for the user to correct.
            SelectAll();
            if (CanFocus()) SetFocus();
            throw;
        }
    } else if ((!CanBeBlank() || !Text().isEmpty()) && !FFound) {
        try {
            NewItem();
            FindNewItem();
        } catch (...) {
            // As every change of the text: the search follows it and
            // OnChange fires.
            SetText(EntryText());
        }
    }
    // The base combo then handles the exit message itself.
    TCustomIncCombo::WndProc(m);
}

void TCustomDBIncLookupCombo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
        // The data link pointer is returned as the message result.
        m.Result = LRESULT(FDataLink.get());
        return;
    case CM_EXIT:
        ExitMessage(m);
        return;
    default:
        break;
    }
    TCustomIncCombo::WndProc(m);
}

// ---- TDBIncLookupCombo ------------------------------------------------------------

TDBIncLookupCombo::TDBIncLookupCombo(TComponent* AOwner) : TCustomDBIncLookupCombo(AOwner) {
}

void RegisterDBLookupComboClasses() {
    // The static flag makes registration run at most once per process.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIncBaseClasses();
    RegisterDBClasses();
    RegisterClasses<TDBIncLookupCombo>();
}
