#include "IncDBSrc.h"

#include "Forms.h"
#include "ScopedChange.h"
#include "WinApi.h"

#include <utility>

namespace {
// Records of a table or a live query are the same by their row identity
// (whatever an edit changed); rows of other results by all their values.
bool SameEngineRecord(const DBEngine::TEngineRecord& a, const DBEngine::TEngineRecord& b) {
    if (a.RowId != 0 || b.RowId != 0) return a.RowId == b.RowId;
    if (a.Values.size() != b.Values.size()) return false;
    for (size_t i = 0; i < a.Values.size(); ++i)
        if (DBEngine::CompareValues(a.Values[i], b.Values[i], false) != 0) return false;
    return true;
}

bool Editing(const TDataSet* ds) {
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}
} // namespace

// ---- Construction -----------------------------------------------------------------

TCustomDBIncSearchCombo::TCustomDBIncSearchCombo(TComponent* AOwner)
    : TCustomIncCombo(AOwner), FDataLink(std::make_unique<TIncSearchFieldDataLink>()),
      FLookupLink(std::make_unique<TLookupSourceDataLink>(this)) {
    RegisterDBSearchComboClasses();
    FSyncEnabled = true;
    FDataLink->SetControl(this);
    FDataLink->OnActiveChange = [this](TObject* sender) { ActiveChange(sender); };
    FDataLink->OnDataChange = [this](TObject* sender) { DataChange(sender); };
    FDataLink->OnUpdateData = [this](TObject* sender) { UpdateData(sender); };
    FDropDownOptions = std::make_unique<TDBDropDownOptions>(this);
    PublishEvent("OnCustomSearch", OnCustomSearch);
    PublishEvent("OnCustomSearchRec", OnCustomSearchRec);
    PublishEvent("OnNewRecord", OnNewRecord);
    PublishEvent("OnValidateSearch", OnValidateSearch);
}

TCustomDBIncSearchCombo::~TCustomDBIncSearchCombo() {
    FDestroying = true;
    if (FDropDownGrid) {
        FDropDownGrid->Detach();
        delete FDropDownGrid;
        FDropDownGrid = nullptr;
    }
    // The clone's cursor goes with the combo, before the links let go.
    FreeClone();
    FDataLink->OnActiveChange.Clear();
    FDataLink->OnDataChange.Clear();
    FDataLink->OnUpdateData.Clear();
    FDataLink->SetDataSource(nullptr);
    FDropDownOptions.reset();
    FLookupLink->SetDataSource(nullptr);
}

bool TCustomDBIncSearchCombo::Destroying() const {
    return FDestroying || ComponentState().Contains(csDestroying);
}

void TCustomDBIncSearchCombo::CreateWnd() {
    TCustomIncCombo::CreateWnd();
    ActiveChange(this);
}

void TCustomDBIncSearchCombo::Notification(TComponent* component, TOperation operation) {
    TCustomIncCombo::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FDropDownGrid) FDropDownGrid = nullptr;
    if (component == FCloneSource) FCloneSource = nullptr;
    if (FLookupLink && component == FLookupLink->DataSource()) SetLookupSource(nullptr);
}

// ---- Properties -------------------------------------------------------------------

void TCustomDBIncSearchCombo::SetLookupSource(TDataSource* value) {
    if (value && qobject_cast<TQuery*>(value->DataSet())) FLookupIndex.clear();
    AttachDataSource(this, *FDataLink, value);
    AttachDataSource(this, *FLookupLink, value);
    // A source taken away closes nothing the link would report: the clone
    // of the old dataset goes now.
    if (!value) CreateClone();
}

void TCustomDBIncSearchCombo::SetLookupDisplay(const String& value) {
    if (value == FLookupDisplay) return;
    FDataLink->SetFieldName(SplitFieldNames(value).value(0));
    FLookupDisplay = value;
    LookupFieldsChanged();
}

void TCustomDBIncSearchCombo::SetLookupIndex(const String& value) {
    if (value != FLookupIndex && !value.isEmpty() && qobject_cast<TQuery*>(SearchedDataSet())) {
        FLookupIndex.clear();
        throw EInvalidOperation(QStringLiteral(
            "LookupIndex is not used when LookupSource Dataset inherits from TQuery."));
    }
    FLookupIndex = value;
}

TDataSet* TCustomDBIncSearchCombo::SearchedDataSet() const {
    return FLookupLink && FLookupLink->DataSource() ? FLookupLink->DataSource()->DataSet()
                                                    : nullptr;
}

TField* TCustomDBIncSearchCombo::DisplayField() const {
    TDataSet* clone = CloneDataSet();
    if (!clone || !clone->Active()) return nullptr;
    const String name = SplitFieldNames(FLookupDisplay).value(0);
    return name.isEmpty() ? nullptr : clone->FindField(name);
}

// ---- The clone --------------------------------------------------------------------

void TCustomDBIncSearchCombo::FreeClone() {
    if (!FCloneSource) return;
    if (FDropDownGrid) FDropDownGrid->SetDataSource(nullptr);
    TDataSource* source = FCloneSource;
    TDataSet* clone = source->DataSet();
    FCloneSource = nullptr;
    FTrackedRecord.reset();
    delete source;
    delete clone;
}

void TCustomDBIncSearchCombo::CopyIndex(TDataSet* source) {
    auto* from = qobject_cast<TTable*>(source);
    auto* clone = qobject_cast<TTable*>(CloneDataSet());
    if (!from || !clone) return;
    if (!from->IndexFieldNames().isEmpty()) {
        if (clone->IndexFieldNames() != from->IndexFieldNames())
            clone->SetIndexFieldNames(from->IndexFieldNames());
    } else if (!from->IndexName().isEmpty()) {
        if (clone->IndexName() != from->IndexName() || !clone->IndexFieldNames().isEmpty())
            clone->SetIndexName(from->IndexName());
    }
}

// A user's range on the searched table: the clone takes the same start and
// end keys on the same index.
void TCustomDBIncSearchCombo::CopyRange(TTable* searched, TTable* clone) {
    searched->DisableControls();
    TFinally enable([searched] { searched->EnableControls(); });
    const auto copyKeys = [&](void (TTable::*edit)(), void (TTable::*set)()) {
        (searched->*edit)();
        TFinally cancel([searched] { searched->Cancel(); });
        (clone->*set)();
        clone->SetKeyExclusive(searched->KeyExclusive());
        clone->SetKeyFieldCount(searched->KeyFieldCount());
        for (int i = 0; i < searched->IndexFieldCount(); ++i) {
            TField* from = searched->IndexFields(i);
            TField* to = clone->IndexFields(i);
            if (!from || !to) continue;
            if (from->IsNull())
                to->Clear();
            else
                to->SetAsString(from->AsString());
        }
    };
    copyKeys(&TTable::EditRangeStart, &TTable::SetRangeStart);
    copyKeys(&TTable::EditRangeEnd, &TTable::SetRangeEnd);
    clone->ApplyRange();
}

void TCustomDBIncSearchCombo::CreateClone() {
    FreeClone();
    TDataSet* searched = SearchedDataSet();
    if (!searched || !searched->Active() || Destroying()) return;
    auto* table = qobject_cast<TTable*>(searched);
    auto* query = qobject_cast<TQuery*>(searched);
    // Another kind of dataset has no clone: the combo shows its record but
    // neither drops down nor searches.
    if (!table && !query) return;
    FCloneSource = new TDataSource(this);
    TDataSet* clone = nullptr;
    try {
        if (table) {
            auto* t = new TTable(this);
            clone = t;
            FCloneSource->SetDataSet(t);
            t->SetDatabaseName(table->DatabaseName());
            t->SetTableName(table->TableName());
            t->SetMasterSource(table->MasterSource());
            t->SetMasterFields(table->MasterFields());
            t->SetReadOnly(table->ReadOnly());
            CopyIndex(table);
            t->SetCachedUpdates(table->CachedUpdates());
        } else {
            auto* q = new TQuery(this);
            clone = q;
            FCloneSource->SetDataSet(q);
            q->SetConstrained(query->Constrained());
            q->SetParamCheck(query->ParamCheck());
            q->SetDataSource(query->DataSource());
            q->SetDatabaseName(query->DatabaseName());
            q->SQL()->Assign(query->SQL());
            q->Params().Assign(query->Params());
            q->SetRequestLive(query->RequestLive());
            q->SetUniDirectional(query->UniDirectional());
        }
        clone->SetFilter(searched->Filter());
        clone->SetFiltered(searched->Filtered());
        clone->OnFilterRecord = std::as_const(searched->OnFilterRecord);
        clone->Open();
        for (TField* from : searched->FieldList()) {
            if (from->Calculated() || from->Lookup()) continue;
            TField* to = clone->FindField(from->FieldName());
            if (!to) continue;
            to->SetAlignment(from->Alignment());
            to->SetDisplayLabel(from->DisplayLabel());
            to->SetDisplayWidth(from->DisplayWidth());
            to->SetVisible(from->Visible());
            to->OnGetText = std::as_const(from->OnGetText);
            to->OnSetText = std::as_const(from->OnSetText);
        }
        if (table && table->HasRange() && !table->MasterSource())
            CopyRange(table, static_cast<TTable*>(clone));
    } catch (...) {
        // No half-made clone stays open.
        if (FCloneSource && !FCloneSource->DataSet() && clone) delete clone;
        FreeClone();
        throw;
    }
    if (FDropDownGrid) FDropDownGrid->SetDataSource(FCloneSource);
}

bool TCustomDBIncSearchCombo::CloneOnSearchedRecord() const {
    TDataSet* searched = SearchedDataSet();
    TDataSet* clone = CloneDataSet();
    if (!searched || !clone || !searched->Active() || !clone->Active()) return false;
    const TRecordBuffer* a = searched->ActiveBuffer();
    const TRecordBuffer* b = clone->ActiveBuffer();
    if (!a || !b || a->Inserted || searched->IsEmpty() || clone->IsEmpty()) return false;
    return SameEngineRecord(a->Rec, b->Rec);
}

bool TCustomDBIncSearchCombo::GotoSameRecord(TDataSet* target, TDataSet* source) {
    const TRecordBuffer* wanted = source->ActiveBuffer();
    if (!wanted) return false;
    const DBEngine::TEngineRecord record = wanted->Rec;
    TBookmark bookmark = source->GetBookmark();
    bool there = false;
    try {
        target->GotoBookmark(bookmark);
        there = target->ActiveBuffer() && SameEngineRecord(target->ActiveBuffer()->Rec, record);
    } catch (const EDatabaseError&) {
    }
    source->FreeBookmark(bookmark);
    if (there) return true;
    // The two results numbered their rows differently: find the record
    // itself, by its row identity and values.
    return target->LocateRecord(
        [&] {
            return target->ActiveBuffer() && SameEngineRecord(target->ActiveBuffer()->Rec, record);
        },
        true);
}

void TCustomDBIncSearchCombo::SyncCloneRecord() {
    TDataSet* searched = SearchedDataSet();
    TDataSet* clone = CloneDataSet();
    if (!searched || !clone || !searched->Active() || !clone->Active()) return;
    // Only a record at rest is followed: moving onto another control's
    // unsaved edit would post it.
    if (!searched->IsEmpty() && searched->State() == dsBrowse && !CloneOnSearchedRecord()) {
        auto* table = qobject_cast<TTable*>(clone);
        if (table && qobject_cast<TTable*>(searched)) {
            // The clone of a detail shares its master, whose move may reach
            // the searched table first: the clone takes the master's range
            // before it looks for the searched record in it.
            if (table->MasterSource()) table->MasterChanged();
            table->GotoCurrent(static_cast<TTable*>(searched));
        } else if (!GotoSameRecord(clone, searched)) {
            // A record the clone's result does not hold yet (added through
            // the searched query): the clone's query runs again.
            clone->Refresh();
            GotoSameRecord(clone, searched);
        }
    }
    if (TField* display = DisplayField()) FSyncedText = display->DisplayText();
}

void TCustomDBIncSearchCombo::ApplyCloneRecord() {
    TDataSet* searched = SearchedDataSet();
    TDataSet* clone = CloneDataSet();
    if (!searched || !clone || !searched->Active() || !clone->Active()) return;
    TScopedChange noFollow(FCloneSyncAllowed, false);
    TField* display = DisplayField();
    const String cloneText = display ? display->DisplayText() : String();
    if (searched->State() == dsInsert) {
        CancelPendingEdit();
    } else if (searched->State() == dsEdit) {
        // The record being edited is the one chosen: its edit stays.
        if (cloneText == FSyncedText && CloneOnSearchedRecord()) return;
        CancelPendingEdit();
    }
    if (!clone->IsEmpty() && !CloneOnSearchedRecord()) {
        auto* table = qobject_cast<TTable*>(searched);
        if (table && qobject_cast<TTable*>(clone))
            table->GotoCurrent(static_cast<TTable*>(clone));
        else
            GotoSameRecord(searched, clone);
    }
    FSyncedText = cloneText;
}

void TCustomDBIncSearchCombo::CancelPendingEdit() {
    TDataSet* searched = SearchedDataSet();
    if (Editing(searched)) {
        if (FAutoSuppressCancel && (FInsertStarted || FEditStarted)) {
            TDataSetNotifyEvent handler;
            handler = std::as_const(searched->BeforeCancel);
            searched->BeforeCancel = nullptr;
            TFinally restore([&] { searched->BeforeCancel = std::as_const(handler); });
            searched->Cancel();
        } else {
            searched->Cancel();
        }
    }
    FInsertStarted = false;
    FEditStarted = false;
}

void TCustomDBIncSearchCombo::CancelForeignEdit() {
    if (Editing(SearchedDataSet()) && !FInsertStarted && !FEditStarted) CancelPendingEdit();
}

void TCustomDBIncSearchCombo::CancelOwnEdit() {
    if (FInsertStarted || FEditStarted) CancelPendingEdit();
}

// ---- Showing records --------------------------------------------------------------

void TCustomDBIncSearchCombo::ShowCloneRecord() {
    TField* display = DisplayField();
    if (!display) return;
    WithoutSync([&] {
        FFound = true;
        SetText(display->DisplayText());
        NotifyChange();
        SelectAll();
    });
    FSearchText.clear();
}

void TCustomDBIncSearchCombo::ShowCurrentRecord(TObject*) {
    TDataSet* searched = SearchedDataSet();
    if (!FSyncEnabled || (FDropDownGrid && FDropDownGrid->ScrollTracking()) || Destroying() ||
        !searched || searched->State() == dsInsert)
        return;
    {
        TScopedChange noSync(FSyncEnabled, false);
        TField* display = DisplayField();
        if (display && searched->Active() && !searched->IsEmpty()) {
            if (FCloneSyncAllowed) SyncCloneRecord();
            FFound = true;
            // The searched record's own text, should the clone not hold it.
            TField* own = FDataLink->Field();
            SetText(own && !CloneOnSearchedRecord() ? own->DisplayText() : display->DisplayText());
            NotifyChange();
            SelectAll();
        } else {
            SetText(ComponentState().Contains(csDesigning) ? Name() : String());
        }
    }
    FSearchText.clear();
}

void TCustomDBIncSearchCombo::ActiveChange(TObject*) {
    ShowCurrentRecord(this);
}

void TCustomDBIncSearchCombo::DataChange(TObject*) {
    TField* f = FDataLink->Field();
    if (!f || !f->DataSet() || f->DataSet()->State() == dsSetKey || !FSyncEnabled) return;
    TScopedChange noSync(FSyncEnabled, false);
    FFound = true;
    SetMaxLength(f->DataType() == ftString ? f->Size() : 0);
    SetText(f->DisplayText());
}

void TCustomDBIncSearchCombo::UpdateData(TObject*) {
    TField* f = FDataLink->Field();
    if (FInUpdateData || !f || !FDataLink->Editing()) return;
    TScopedChange guard(FInUpdateData, true);
    try {
        if (!FFound) NewItem();
        if (FInsertStarted) {
            if (f->OnSetText.Assigned())
                f->OnSetText(f, Text());
            else
                f->SetAsString(Text());
        }
    } catch (...) {
        // Nothing of the free text is kept: the combo's own insert or edit
        // is taken back and the current record shown again.
        try {
            CancelOwnEdit();
        } catch (...) {
        }
        FDataLink->Reset();
        ShowCurrentRecord(this);
    }
}

void TCustomDBIncSearchCombo::LookupActiveChanged(bool) {
    CreateClone();
    LookupFieldsChanged();
}

void TCustomDBIncSearchCombo::LookupDataSetChanged() {
    TDataSet* searched = SearchedDataSet();
    // The text and the clone follow the searched dataset whoever moved it,
    // also in a read-only combo.
    if (searched && searched->State() != dsSetKey && FLookupLink->Active() && DisplayField())
        ShowCurrentRecord(FLookupLink.get());
}

void TCustomDBIncSearchCombo::LookupLayoutChanged() {
    CreateClone();
    LookupFieldsChanged();
}

void TCustomDBIncSearchCombo::CheckLookupFields() {
    TDataSet* clone = CloneDataSet();
    if (!clone || !clone->Active() || !SearchedDataSet()) return;
    const String first = SplitFieldNames(FLookupDisplay).value(0);
    if (!first.isEmpty() && !clone->FindField(first))
        throw EInvalidOperation(QStringLiteral("Field '%1' not found").arg(first));
}

void TCustomDBIncSearchCombo::LookupFieldsChanged() {
    if (FInFieldsChanged) return;
    TScopedChange guard(FInFieldsChanged, true);
    CheckLookupFields();
    if (FDropDownGrid) FDropDownGrid->LayoutChanged();
    ActiveChange(this);
}

// ---- The search -------------------------------------------------------------------

// The strategy shared with the lookup combo runs on the clone, so the
// searched dataset stays where it is; the clone takes back the searched
// table's index afterwards (when that names one). Force: the clone stays on
// the candidate when the search succeeded (the drop-down highlights it and
// choosing it moves the searched dataset); otherwise, and always without
// Force, the clone goes back where it was.
void TCustomDBIncSearchCombo::FindItem(bool force) {
    TDataSet* ds = CloneDataSet();
    TField* display = DisplayField();
    if (!ds || !ds->Active() || !display) return;
    if (Filtering()) {
        FilterDataSet(ds, display, FMatchText);
        return;
    }
    EndDataSetFilter(ds, false);
    bool found = false;
    SearchDataSet(ds, display, force, FMatchText, found, [this] { CopyIndex(SearchedDataSet()); });
}

bool TCustomDBIncSearchCombo::CanFilter() {
    return qobject_cast<TTable*>(CloneDataSet()) && DisplayField();
}

// The chosen match becomes the searched dataset's current record, as a
// click on it does in prefix mode.
bool TCustomDBIncSearchCombo::HasSelectedMatch() {
    TDataSet* clone = CloneDataSet();
    return clone && clone->Active() && !clone->IsEmpty();
}

void TCustomDBIncSearchCombo::ChooseMatch() {
    const bool any = HasSelectedMatch();
    TCustomIncCombo::ChooseMatch();
    WithoutSync([&] { EndDataSetFilter(CloneDataSet(), any); });
    if (!any) return;
    ApplyCloneRecord();
    ShowCloneRecord();
    FModified = true;
}

void TCustomDBIncSearchCombo::EndFiltering() {
    if (!Filtering()) return;
    TCustomIncCombo::EndFiltering();
    WithoutSync([&] {
        EndDataSetFilter(CloneDataSet(), false);
        SyncCloneRecord();
    });
}

TTextSpan TCustomDBIncSearchCombo::HostMatchSpan(TField* field, const String& text) {
    return MatchSpan(field, DisplayField(), text);
}

// ---- Changes of the text ----------------------------------------------------------

void TCustomDBIncSearchCombo::NotifyChange() {
    if (FInNotifyChange) return;
    TScopedChange guard(FInNotifyChange, true);
    TCustomIncCombo::NotifyChange();
    TDataSet* searched = SearchedDataSet();
    if (!FLookupLink->Active() || !searched) return;
    // Text that names no record, in csIncSearchEdit: the combo edits the
    // current record, or inserts one with AutoInsert. (An empty text in
    // csIncSearch needs nothing here: the search put the clone on the
    // first record, which becomes current when chosen.)
    if (FFound || Style() != csIncSearchEdit || searched->State() == dsInsert) return;
    if (FInsertStarted || FEditStarted) return;
    try {
        // Another control's unsaved change is not taken over by the combo.
        CancelForeignEdit();
        if (FAutoInsert) {
            searched->Insert();
            if (searched->State() == dsInsert) {
                if (!FDataLink->Edit()) Abort();
                FDataLink->Modified();
                FInsertStarted = true;
            }
        } else {
            if (!FDataLink->Edit()) Abort();
            FDataLink->Modified();
            FEditStarted = true;
        }
    } catch (...) {
        try {
            CancelOwnEdit();
            if (searched->State() == dsInsert && !FInsertStarted) searched->Cancel();
        } catch (...) {
        }
        FFound = true;
        WithoutSync([&] {
            SetText(FSyncedText);
            SelectAll();
        });
    }
}

void TCustomDBIncSearchCombo::NewItem() {
    if (OnNewRecord.Assigned()) {
        TDataSet* searched = SearchedDataSet();
        OnNewRecord(this, searched, Text());
        if (searched && searched->State() == dsBrowse) {
            try {
                if (TDataSet* clone = CloneDataSet()) clone->Refresh();
            } catch (...) {
            }
            SyncCloneRecord();
        }
    } else if (!FAutoInsert) {
        Abort();
    }
}

void TCustomDBIncSearchCombo::SyncWithText(bool force) {
    TDataSet* searched = SearchedDataSet();
    if (force && (!searched || searched->State() == dsInsert)) {
        FFound = false;
        return;
    }
    // The text still names the current record: the clone goes to that very
    // record, not to the first one with the same text.
    if (force && FSyncEnabled && Text() == FSyncedText && searched->Active() &&
        !searched->IsEmpty() && DisplayField()) {
        WithoutSync([&] {
            SyncCloneRecord();
            FSearchText = Text();
            FMatchText = FSyncedText;
            FFound = true;
        });
        return;
    }
    TCustomIncCombo::SyncWithText(force);
}

void TCustomDBIncSearchCombo::Undo() {
    EndFiltering();
    CancelOwnEdit();
    WithoutSync([&] {
        SyncCloneRecord();
        FFound = true;
        FModified = false;
        SetText(FSyncedText);
        SelectAll();
    });
    FSearchText.clear();
}

void TCustomDBIncSearchCombo::ChooseCandidate() {
    if (!FFound || !DisplayField()) return;
    if (!PrefixMatch(Text(), DisplayField()->DisplayText(), true)) return;
    ApplyCloneRecord();
    ShowCloneRecord();
    FModified = true;
}

bool TCustomDBIncSearchCombo::CanModify() {
    return TCustomIncCombo::CanModify() && FLookupLink->Active() && DisplayField();
}

// ---- The drop-down ----------------------------------------------------------------

bool TCustomDBIncSearchCombo::HasDropDown() {
    TDataSet* searched = SearchedDataSet();
    TDataSet* clone = CloneDataSet();
    return FLookupLink->Active() && searched && searched->Active() && clone && clone->Active();
}

TWinControl* TCustomDBIncSearchCombo::GetDropDownControl() {
    return FDropDownGrid;
}

TDropDownOptions* TCustomDBIncSearchCombo::GetDropDownOptions() {
    return FDropDownOptions.get();
}

void TCustomDBIncSearchCombo::CreateDropDown() {
    if (FDropDownGrid) return;
    FDropDownGrid = new TDropDownGrid(this, this);
    FDropDownGrid->SetVisible(false);
    FDropDownGrid->SetParent(this);
    FDropDownGrid->SetDataSource(FCloneSource);
}

void TCustomDBIncSearchCombo::ShowDropDown(TDropDownState state) {
    if (!HasDropDown() || (FDropDownGrid && FDropDownGrid->Visible())) return;
    if (!FDropDownGrid) CreateDropDown();
    TDropDownGrid* grid = FDropDownGrid;
    // The clone is read again; the searched dataset, which the user has not
    // chosen to move, is left alone.
    if (SearchedDataSet()->State() == dsBrowse) {
        TScopedChange noSync(FSyncEnabled, false);
        try {
            CloneDataSet()->Refresh();
        } catch (...) {
        }
    }
    FRowCount = grid->FitToRows();
    if (!Filtering()) SyncWithText(true);
    if (FDropDownGrid) FDropDownGrid->SetTopRow(FDropDownOptions->Titles() ? 1 : 0);
    TCustomIncCombo::ShowDropDown(state);
}

void TCustomDBIncSearchCombo::HideDropDown() {
    if (!FDropDownGrid) return;
    // Tracking simply ends: the clone stays where the scroll bar left it
    // until the next search or synchronisation.
    if (FDropDownGrid->Visible() && FDropDownGrid->ScrollTracking()) FTrackedRecord.reset();
    TCustomIncCombo::HideDropDown();
    TDropDownGrid* grid = FDropDownGrid;
    FDropDownGrid = nullptr;
    grid->Detach();
    grid->deleteLater();
}

// ---- The grid's view ---------------------------------------------------------------

String TCustomDBIncSearchCombo::HostRowValue() {
    TField* display = DisplayField();
    return display ? display->DisplayText() : String();
}

bool TCustomDBIncSearchCombo::HostTrackedRowHighlighted(TDropDownGrid* grid, int) {
    // The row of the record that was the candidate when tracking began.
    TDataSet* clone = CloneDataSet();
    const TRecordBuffer* row = clone ? clone->ActiveBuffer() : nullptr;
    return grid && row && FTrackedRecord && SameEngineRecord(row->Rec, FTrackedRecord->Record);
}

String TCustomDBIncSearchCombo::HostTrackingValue() {
    TDataSet* clone = CloneDataSet();
    FTrackedRecord = clone && !clone->IsEmpty() ? clone->GetBookmark() : nullptr;
    return HostRowValue();
}

void TCustomDBIncSearchCombo::HostEndTracking(TDropDownGrid*) {
    // The clone comes back to the candidate the scroll bar left.
    TDataSet* clone = CloneDataSet();
    TBookmark tracked = std::move(FTrackedRecord);
    if (!clone || !tracked) return;
    try {
        clone->GotoBookmark(tracked);
    } catch (const EDatabaseError&) {
        SyncCloneRecord();
    }
}

void TCustomDBIncSearchCombo::HostTakeRecord(TDropDownGrid*) {
    if (Filtering()) {
        ChooseMatch();
        return;
    }
    ApplyCloneRecord();
    ShowCloneRecord();
    FModified = true;
}

// ---- Keyboard and focus ------------------------------------------------------------

void TCustomDBIncSearchCombo::KeyDown(WORD& key, TShiftState shift) {
    TCustomIncCombo::KeyDown(key, shift);
    if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) return;
    if (!DroppedDown()) {
        DropDown(dsUser);
    } else if (CanModify() && FDropDownGrid && Filtering()) {
        // The arrows move among the matches; the text stays as typed.
        FDropDownGrid->EndScrollTracking();
        WithoutSync([&] { FDropDownGrid->GridKeyDown(key, shift); });
    } else if (CanModify() && FDropDownGrid) {
        FDropDownGrid->EndScrollTracking();
        FDropDownGrid->GridKeyDown(key, shift);
        HostTakeRecord(FDropDownGrid);
    }
    key = 0;
}

void TCustomDBIncSearchCombo::KeyPress(QChar& key) {
    const ushort k = key.unicode();
    if (k == 8 || k >= 32) {
        if (!CanModify()) {
            key = QChar();
            return;
        }
        if (FSyncEnabled && FDropDownGrid) FDropDownGrid->EndScrollTracking();
        TCustomIncCombo::KeyPress(key);
        return;
    }
    if (k == 13) {
        // Enter chooses the record the text leads to, or a search's match.
        TCustomEdit::KeyPress(key);
        if (key.isNull()) return;
        if (Filtering())
            ChooseMatch();
        else
            ChooseCandidate();
        key = QChar();
        if (DroppedDown())
            CloseUp();
        else if (TCustomForm* form = GetParentForm(this))
            form->Perform(CM_DIALOGKEY, VK_RETURN, 0);
        return;
    }
    if (k == 27) {
        TCustomEdit::KeyPress(key);
        if (key.isNull()) return;
        key = QChar();
        if (DroppedDown()) {
            CloseUp();
            return;
        }
        QPointer<TCustomDBIncSearchCombo> self(this);
        if (Text() == FSyncedText) {
            if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
        }
        if (self) Undo();
        return;
    }
    TCustomIncCombo::KeyPress(key);
}

void TCustomDBIncSearchCombo::ExitMessage(TMessage& m) {
    LeaveSearch();
    try {
        if (FFound) {
            // Leaving on a found record chooses it.
            ChooseCandidate();
            FDataLink->UpdateRecord();
        } else if (!FDataLink->Editing()) {
            try {
                NewItem();
            } catch (...) {
                ShowCurrentRecord(this);
            }
        } else {
            FDataLink->UpdateRecord();
        }
    } catch (...) {
        SelectAll();
        if (CanFocus()) SetFocus();
        throw;
    }
    TCustomIncCombo::WndProc(m);
    FInsertStarted = false;
    FEditStarted = false;
}

void TCustomDBIncSearchCombo::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_GETDATALINK:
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

// ---- TDBIncSearchCombo ------------------------------------------------------------

TDBIncSearchCombo::TDBIncSearchCombo(TComponent* AOwner) : TCustomDBIncSearchCombo(AOwner) {
}

void RegisterDBSearchComboClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIncBaseClasses();
    RegisterDBClasses();
    RegisterClasses<TDBIncSearchCombo>();
}
