// The lookup combo's search for typed text (the strategy it shares with the
// search combo, run on the lookup dataset), its locate of a data value, each
// by the strategy that fits the lookup dataset and the settings, and the
// record filter behind FilteredSearch.
#include "IncDBLup.h"

#include "ScopedChange.h"

#include <exception>
#include <optional>

// ---- Index saving -----------------------------------------------------------------

void TCustomDBIncLookupCombo::SaveIndex() {
    // Both names are cleared first, so a lookup dataset that is not a TTable leaves no stale names
    // from an earlier table behind.
    FSavedIndexFieldNames.clear();
    FSavedIndexName.clear();
    if (auto* table = qobject_cast<TTable*>(LookupDataSet())) {
        FSavedIndexFieldNames = table->IndexFieldNames();
        FSavedIndexName = table->IndexName();
    }
}

// The table gets back exactly the index it had, the primary index (both
// names empty) included.
void TCustomDBIncLookupCombo::RestoreIndex() {
    auto* table = qobject_cast<TTable*>(LookupDataSet());
    if (!table) return;
    // A field-name index wins over an index name. Without one, the index name is set again
    // whenever it differs or a field-name index is active. Comparing first means nothing is set
    // when the table already has the saved index.
    if (!FSavedIndexFieldNames.isEmpty()) {
        if (table->IndexFieldNames() != FSavedIndexFieldNames)
            table->SetIndexFieldNames(FSavedIndexFieldNames);
    } else if (table->IndexName() != FSavedIndexName || !table->IndexFieldNames().isEmpty()) {
        table->SetIndexName(FSavedIndexName);
    }
}

// ---- Search -----------------------------------------------------------------------

void TCustomDBIncLookupCombo::FindItem(bool force) {
    TDataSet* ds = LookupDataSet();
    TField* display = DisplayField();
    if (!ds || !ds->Active() || !display) return;
    // In filtering mode the dataset is narrowed to the matching records rather than searched.
    // FMatchValid is true only when at least one record passes.
    if (Filtering()) {
        FilterDataSet(ds, display, FMatchText);
        FMatchValid = !ds->IsEmpty();
        return;
    }
    // A filter left from earlier filtering is ended before the search. The index is saved so that
    // RestoreIndex, handed to SearchDataSet, can bring it back after the search.
    EndDataSetFilter(ds, false);
    SaveIndex();
    // An empty text names no record in a combo that can be blank.
    TFinally blank([this] {
        if (FSearchText.isEmpty() && CanBeBlank()) FMatchText.clear();
    });
    SearchDataSet(ds, display, force, FMatchText, FMatchValid, [this] { RestoreIndex(); });
}

// ---- Contains and word-start searches ---------------------------------------------

bool TCustomDBIncLookupCombo::CanFilter() {
    // Filtering is offered only for a TTable lookup dataset that has a display field.
    return qobject_cast<TTable*>(LookupDataSet()) && DisplayField();
}

// The chosen record becomes the combo's, as a click on it in prefix mode:
// the table's whole contents come back with the record current.
bool TCustomDBIncLookupCombo::HasSelectedMatch() {
    TDataSet* ds = LookupDataSet();
    return ds && ds->Active() && !ds->IsEmpty();
}

void TCustomDBIncLookupCombo::ChooseMatch() {
    // Whether a match exists is read before the base ChooseMatch runs and the filter ends. The
    // result is passed on so that EndDataSetFilter keeps the chosen record current, and the record
    // is shown only when there was one.
    const bool any = HasSelectedMatch();
    TCustomIncCombo::ChooseMatch();
    WithoutSync([&] { EndDataSetFilter(LookupDataSet(), any); });
    if (any) ShowCurrentLookup(this);
}

void TCustomDBIncLookupCombo::EndFiltering() {
    if (!Filtering()) return;
    TCustomIncCombo::EndFiltering();
    WithoutSync([&] { EndDataSetFilter(LookupDataSet(), false); });
}

TTextSpan TCustomDBIncLookupCombo::HostMatchSpan(TField* field, const String& text) {
    return MatchSpan(field, DisplayField(), text);
}

void TCustomDBIncLookupCombo::HostTakeRecord(TDropDownGrid* grid) {
    // While filtering, a record taken from the grid goes through ChooseMatch. Otherwise the grid's
    // current record is shown directly.
    if (Filtering())
        ChooseMatch();
    else
        ShowCurrentLookup(grid);
}

// ---- Locate -----------------------------------------------------------------------

bool TCustomDBIncLookupCombo::ValidateLocated(TDataSet* ds, TField* link, const String& value) {
    // A query is scanned forward for the next record holding the value; other datasets simply step
    // with Next.
    const bool query = qobject_cast<TQuery*>(ds) != nullptr;
    // Each located record is offered to the handler. For example, with value "7": if record A is
    // rejected, Next moves to B; B is offered if its link is also "7", and the locate fails
    // otherwise.
    for (;;) {
        bool accept = true;
        OnValidateLocate(this, ds, value, accept);
        if (accept) return true;
        ds->Next();
        if (ds->Eof()) return false;
        if (query && !ScanLocate(ds, link->FieldName(), value, {}, false)) return false;
        if (link->AsString() != value) return false;
    }
}

bool TCustomDBIncLookupCombo::LocateLinkValue() {
    TDataSet* ds = LookupDataSet();
    TField* link = LinkFieldObject();
    if (!FDataLink || !Field() || !link || !ds || !ds->Active()) return false;
    String value;
    // The value comes from the grid row while the scroll bar is tracked, from the lookup link
    // field once the combo was modified, and from the data field otherwise.
    if (FDropDownGrid && FDropDownGrid->ScrollTracking())
        value = FDropDownGrid->TrackedValue();
    else if (FModified)
        value = link->AsString();
    else
        value = Field()->AsString();
    // An empty value is never looked up, and the dataset is not moved.
    if (value.isEmpty()) return false;
    auto* table = qobject_cast<TTable*>(ds);
    bool result = false, indexChanged = false, hasRange = false;
    SaveIndex();
    std::exception_ptr error;
    try {
        // The handler moves the dataset itself. Success means only that the link field now holds
        // the value.
        if (OnCustomLocate.Assigned()) {
            DoCustomLocate(ds, value);
            result = link->AsString() == value;
        } else {
            // A table whose range the index switch would drop is searched
            // within the range: a value outside it is not found.
            if (!table || FSequentialLocate ||
                SearchWithinRange(table, link->FieldName(), FLinkIndex)) {
                result = FSequentialLocate ? ScanLocate(ds, link->FieldName(), value, {}, true)
                                           : ds->Locate(link->FieldName(), value, {});
            } else {
                // Whether a range is set is read before SwitchToKeyIndex, since the range must
                // later be rebuilt on the restored index.
                hasRange = table->RangeStartFieldCount() > 0;
                indexChanged = SwitchToKeyIndex(table, link->FieldName(), FLinkIndex);
                // EditKey puts the table into dsSetKey. The key buffer takes the master key fields
                // and the value, and GotoKey then seeks it.
                table->EditKey();
                SetMasterKeyFields(table);
                link->SetAsString(value);
                result = table->GotoKey();
            }
            if (result) result = ValidateLocated(ds, link, value);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Every cleanup step runs even after an error. A search that threw can leave the table in
    // dsSetKey, and that is cancelled before the index is restored.
    CleanupStep(error, [&] {
        if (ds->State() == dsSetKey) ds->Cancel();
    });
    std::optional<TRecordBuffer> copy;
    // The located record's buffer is copied before RestoreIndex, so that ReapplyRange can rebuild
    // the range around that record afterwards.
    if (table && indexChanged && hasRange && ds->ActiveBuffer()) copy = *ds->ActiveBuffer();
    CleanupStep(error, [&] { RestoreIndex(); });
    CleanupStep(error, [&] {
        if (copy) ReapplyRange(table, copy, this);
    });
    // The saved error is rethrown only after all cleanup has run.
    if (error) std::rethrow_exception(error);
    return result;
}

// ---- Custom events ----------------------------------------------------------------

void TCustomDBIncLookupCombo::DoCustomLocate(TDataSet* dataSet, const String& value) {
    OnCustomLocate(this, dataSet, value);
}

DBEngine::TCursor* TCustomDBIncLookupCombo::GetCursorHandle(TDataSet* dataSet) {
    return dataSet ? dataSet->Handle() : nullptr;
}

// ---- The record filter ------------------------------------------------------------

int TCustomDBIncLookupCombo::FilterRecordCallback(void* clientData, const TRecordBuffer* buffer) {
    // With no client data, or during destruction, every record is accepted without asking the
    // handler.
    if (!clientData || Destroying()) return 1;
    // FFilterRecordBuffer points at the candidate only while the handler runs, and TScopedChange
    // puts its previous value back.
    TScopedChange candidate(FFilterRecordBuffer, buffer);
    bool accept = true;
    OnFilteredSearch(this, accept);
    return accept ? 1 : 0;
}

void TCustomDBIncLookupCombo::UpdateFilter() {
    TDataSet* ds = LookupDataSet();
    // While a key is being edited the filter is left as it is.
    if (!ds || ds->State() == dsSetKey) {
        // A closed or replaced dataset took its cursor, and the filter, along.
        if (!ds) {
            FFilterHandle = 0;
            FFilterCursor = nullptr;
        }
        return;
    }
    if (!Destroying() && ds->Active()) ds->CheckBrowseMode();
    // The bookmark lets the dataset return to its record after First moves it.
    TBookmark bookmark = ds->Active() ? ds->GetBookmark() : nullptr;
    std::exception_ptr error;
    try {
        if (FFilterHandle) {
            DBEngine::TCursor* cursor = GetCursorHandle(ds);
            // The old filter is dropped only from the cursor it was added to. The handle is
            // forgotten in either case.
            if (cursor && cursor == FFilterCursor) cursor->DropFilter(FFilterHandle);
            FFilterHandle = 0;
            FFilterCursor = nullptr;
        }
        if (!Destroying() && ds->Active()) {
            DBEngine::TCursor* cursor = GetCursorHandle(ds);
            cursor->SetToBegin();
            // A new filter is added only when FilteredSearch is on and a handler is assigned.
            // Otherwise the dataset stays unfiltered.
            if (FFilteredSearch && OnFilteredSearch.Assigned()) {
                if (auto* table = qobject_cast<TTable*>(ds)) {
                    // The table's fields read the candidate while the handler runs.
                    FFilterHandle = table->AddRecordFilter(
                        this, 1, [this](void* client, TRecordBuffer* buffer, qint64) {
                            return FilterRecordCallback(client, buffer);
                        });
                } else {
                    // A non-table cursor hands over an engine record, which is wrapped in a
                    // temporary buffer for the callback.
                    FFilterHandle = cursor->AddFilter(
                        this, 1, [this](void* client, const DBEngine::TEngineRecord& rec, qint64) {
                            TRecordBuffer buffer;
                            buffer.Rec = rec;
                            return FilterRecordCallback(client, &buffer);
                        });
                }
                // FFilterCursor records which cursor holds the handle, for the drop above.
                if (FFilterHandle) {
                    cursor->ActivateFilter(FFilterHandle, true);
                    FFilterCursor = cursor;
                }
            }
            // First moves to the start of the newly filtered records.
            ds->First();
        }
    } catch (...) {
        error = std::current_exception();
    }
    // The bookmarked record may now be filtered out, so a failed return is ignored and the dataset
    // stays on the first record. The bookmark is freed either way.
    if (bookmark) {
        try {
            ds->GotoBookmark(bookmark);
        } catch (...) {
        }
        ds->FreeBookmark(bookmark);
    }
    if (error) std::rethrow_exception(error);
}
