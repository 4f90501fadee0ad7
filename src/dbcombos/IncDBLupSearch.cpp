// The lookup combo's search for typed text and its locate of a data value,
// each by the strategy that fits the lookup dataset and the settings, and
// the record filter behind FilteredSearch.
#include "IncDBLup.h"

#include "ScopedChange.h"

#include <exception>
#include <optional>

namespace {
template <class F> void CleanupStep(std::exception_ptr& first, F&& step) {
    try {
        step();
    } catch (...) {
        if (!first) first = std::current_exception();
    }
}

const TLocateOptions kSearchOptions{loCaseInsensitive, loPartialKey};

// A key typed past what the field can hold while ExtendedSearch appends
// digits: the engine's "invalid key value", or the field's conversion error
// for a number grown out of its range.
bool KeyOutOfRange(const std::exception_ptr& error, bool digitsAppended) {
    try {
        std::rethrow_exception(error);
    } catch (const EDBEngineError& e) {
        return e.ErrorCount() > 0 && e.ErrorCode(0) == DBEngine::ecInvalidKeyValue;
    } catch (const EConvertError&) {
        return digitsAppended;
    } catch (...) {
        return false;
    }
}
} // namespace

// ---- Index saving -----------------------------------------------------------------

void TCustomDBIncLookupCombo::SaveIndex() {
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
    if (!FSavedIndexFieldNames.isEmpty()) {
        if (table->IndexFieldNames() != FSavedIndexFieldNames)
            table->SetIndexFieldNames(FSavedIndexFieldNames);
    } else if (table->IndexName() != FSavedIndexName || !table->IndexFieldNames().isEmpty()) {
        table->SetIndexName(FSavedIndexName);
    }
}

void TCustomDBIncLookupCombo::SetMasterKeyFields(TTable* table) {
    TDataSource* master = table->MasterSource();
    if (!master || !master->DataSet()) return;
    const QStringList names = SplitFieldNames(table->MasterFields());
    for (int i = 0; i < names.size(); ++i) {
        TField* key = table->IndexFields(i);
        if (key) key->SetAsString(master->DataSet()->FieldByName(names[i])->AsString());
    }
}

void TCustomDBIncLookupCombo::ReapplyRange(TTable* table, bool keepRecord) {
    std::optional<TRecordBuffer> copy;
    if (keepRecord && table->ActiveBuffer() && !table->IsEmpty()) copy = *table->ActiveBuffer();
    table->ResetCursorRange();
    table->ApplyRange();
    if (!copy) return;
    table->GetRecordForKey(*copy);
    if (FDropDownGrid) FDropDownGrid->DataLink()->SetBufferCount(DropDownRowCount());
    table->Resync({rmExact, rmCenter});
}

// ---- Search -----------------------------------------------------------------------

void TCustomDBIncLookupCombo::IndexSearch(TTable* table, TField* display, const String& key,
                                          bool& indexChanged, bool& hasRange) {
    hasRange = table->RangeStartFieldCount() > 0;
    if (key.isEmpty()) {
        table->First();
        return;
    }
    if (!FLookupIndex.isEmpty()) {
        if (table->IndexName() != FLookupIndex || !table->IndexFieldNames().isEmpty()) {
            indexChanged = true;
            table->SetIndexName(FLookupIndex);
        }
    } else if (!FieldLeadsIndex(table, display->FieldName()) && !table->MasterSource()) {
        indexChanged = true;
        table->SetIndexFieldNames(display->FieldName());
    }
    if (indexChanged && table->MasterSource()) {
        table->ResetCursorRange();
        table->ApplyRange();
    }
    table->EditKey();
    SetMasterKeyFields(table);
    try {
        if (display->OnSetText.Assigned())
            display->OnSetText(display, key);
        else
            display->SetAsString(key);
    } catch (...) {
        // Under ExtendedSearch a key grown out of the field's range only
        // ends the extension; every other failure reaches the user.
        const std::exception_ptr error = std::current_exception();
        if (!(FExtendedSearch && KeyOutOfRange(error, key.size() > FSearchText.size())))
            std::rethrow_exception(error);
    }
    table->GotoNearest();
}

bool TCustomDBIncLookupCombo::CheckCandidate(TDataSet* ds, TField* display, const String& value) {
    const bool query = qobject_cast<TQuery*>(ds) != nullptr;
    bool found = false, rejected = false, atEnd = false;
    do {
        rejected = false;
        FMatchText = display->DisplayText();
        found = PrefixMatch(FSearchText, FMatchText, false);
        if (!found) break;
        bool accept = true;
        OnValidateSearch(this, ds, FSearchText, accept);
        if (accept) break;
        rejected = true;
        ds->Next();
        if (ds->Eof()) break;
        if (query && !ScanLocate(ds, display->FieldName(), value, kSearchOptions, false))
            atEnd = true;
    } while (!atEnd);
    if (rejected || !found) {
        FMatchText.clear();
        return false;
    }
    return true;
}

void TCustomDBIncLookupCombo::FindItem(bool force) {
    TDataSet* ds = LookupDataSet();
    TField* display = DisplayField();
    if (!ds || !ds->Active() || !display) return;
    auto* table = qobject_cast<TTable*>(ds);
    auto* query = qobject_cast<TQuery*>(ds);
    bool found = false, exact = false, indexChanged = false, hasRange = false;
    // The position to give back when the search fails, whatever strategy runs.
    TBookmark bookmark = ds->GetBookmark();
    ds->DisableControls();
    SaveIndex();
    std::exception_ptr error;
    try {
        if (OnCustomSearch.Assigned()) {
            DoCustomSearch(ds, FSearchText);
            FMatchText = display->DisplayText();
            found = PrefixMatch(FSearchText, FMatchText, false);
        } else {
            if ((query && !query->UniDirectional()) || FExtendedSearch) ds->First();
            String key = FSearchText;
            String value;
            do {
                if (OnCustomSearchRec.Assigned()) {
                    DoCustomSearchRec(ds, key);
                } else if (!table || FSequentialSearch) {
                    value = key;
                    if (display->OnSetText.Assigned()) {
                        // The handler's conversion of typed text into the stored form.
                        ds->Insert();
                        TFinally cancel([ds] { ds->Cancel(); });
                        display->OnSetText(display, key);
                        value = display->AsString();
                    }
                    if (value.isEmpty())
                        ds->First();
                    else if (!FExtendedSearch && !FSequentialSearch)
                        ds->Locate(display->FieldName(), value, kSearchOptions);
                    else
                        ScanLocate(ds, display->FieldName(), value, kSearchOptions, true);
                } else {
                    IndexSearch(table, display, key, indexChanged, hasRange);
                }
                found = CheckCandidate(ds, display, value);
                key += QLatin1Char('0');
            } while (FExtendedSearch && !found && key.size() <= display->DisplayWidth() &&
                     !FSearchText.isEmpty());
        }
        FMatchValid = found;
        exact = PrefixMatch(FSearchText, FMatchText, true);
        if (force && !found && !exact && (!FSearchText.isEmpty() || Style() == csIncSearchEdit))
            force = false;
    } catch (...) {
        error = std::current_exception();
        force = false;
    }
    // Clean-up: every step runs; the first failure is raised afterwards.
    const bool keepRecord = found || exact || (FSearchText.isEmpty() && Style() == csIncSearch);
    CleanupStep(error, [&] {
        if (ds->State() == dsSetKey) ds->Cancel();
    });
    CleanupStep(error, [&] { RestoreIndex(); });
    CleanupStep(error, [&] {
        if (table && indexChanged && hasRange) ReapplyRange(table, keepRecord);
    });
    CleanupStep(error, [&] {
        if (bookmark && !force) {
            try {
                ds->GotoBookmark(bookmark);
            } catch (const EDatabaseError&) {
                // The record is gone: there is no position to give back.
            }
        }
        ds->FreeBookmark(bookmark);
    });
    CleanupStep(error, [&] { ds->EnableControls(); });
    if (FSearchText.isEmpty() && CanBeBlank()) FMatchText.clear();
    if (error) std::rethrow_exception(error);
}

// ---- Locate -----------------------------------------------------------------------

bool TCustomDBIncLookupCombo::ValidateLocated(TDataSet* ds, TField* link, const String& value) {
    const bool query = qobject_cast<TQuery*>(ds) != nullptr;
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
    if (FDropDownGrid && FDropDownGrid->ScrollTracking())
        value = FDropDownGrid->TrackedValue();
    else if (FModified)
        value = link->AsString();
    else
        value = Field()->AsString();
    if (value.isEmpty()) return false;
    auto* table = qobject_cast<TTable*>(ds);
    bool result = false, indexChanged = false, hasRange = false;
    SaveIndex();
    std::exception_ptr error;
    try {
        if (OnCustomLocate.Assigned()) {
            DoCustomLocate(ds, value);
            result = link->AsString() == value;
        } else {
            if (!table || FSequentialLocate) {
                result = FSequentialLocate ? ScanLocate(ds, link->FieldName(), value, {}, true)
                                           : ds->Locate(link->FieldName(), value, {});
            } else {
                hasRange = table->RangeStartFieldCount() > 0;
                if (!FLinkIndex.isEmpty()) {
                    if (table->IndexName() != FLinkIndex || !table->IndexFieldNames().isEmpty()) {
                        indexChanged = true;
                        table->SetIndexName(FLinkIndex);
                    }
                } else if (!FieldLeadsIndex(table, link->FieldName()) && !table->MasterSource()) {
                    indexChanged = true;
                    table->SetIndexFieldNames(link->FieldName());
                }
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
    CleanupStep(error, [&] {
        if (ds->State() == dsSetKey) ds->Cancel();
    });
    std::optional<TRecordBuffer> copy;
    if (table && indexChanged && hasRange && ds->ActiveBuffer()) copy = *ds->ActiveBuffer();
    CleanupStep(error, [&] { RestoreIndex(); });
    CleanupStep(error, [&] {
        if (copy) {
            table->ResetCursorRange();
            table->ApplyRange();
            table->GetRecordForKey(*copy);
            if (FDropDownGrid) FDropDownGrid->DataLink()->SetBufferCount(DropDownRowCount());
            table->Resync({rmExact, rmCenter});
        }
    });
    if (error) std::rethrow_exception(error);
    return result;
}

// ---- Custom events ----------------------------------------------------------------

void TCustomDBIncLookupCombo::DoCustomLocate(TDataSet* dataSet, const String& value) {
    OnCustomLocate(this, dataSet, value);
}

void TCustomDBIncLookupCombo::DoCustomSearch(TDataSet* dataSet, const String& text) {
    OnCustomSearch(this, dataSet, text);
}

void TCustomDBIncLookupCombo::DoCustomSearchRec(TDataSet* dataSet, const String& text) {
    OnCustomSearchRec(this, dataSet, text);
}

DBEngine::TCursor* TCustomDBIncLookupCombo::GetCursorHandle(TDataSet* dataSet) {
    return dataSet ? dataSet->Handle() : nullptr;
}

// ---- The record filter ------------------------------------------------------------

int TCustomDBIncLookupCombo::FilterRecordCallback(void* clientData, const TRecordBuffer* buffer) {
    if (!clientData || Destroying()) return 1;
    TScopedChange candidate(FFilterRecordBuffer, buffer);
    bool accept = true;
    OnFilteredSearch(this, accept);
    return accept ? 1 : 0;
}

void TCustomDBIncLookupCombo::UpdateFilter() {
    TDataSet* ds = LookupDataSet();
    if (!ds || ds->State() == dsSetKey) {
        // A closed or replaced dataset took its cursor, and the filter, along.
        if (!ds) {
            FFilterHandle = 0;
            FFilterCursor = nullptr;
        }
        return;
    }
    if (!Destroying() && ds->Active()) ds->CheckBrowseMode();
    TBookmark bookmark = ds->Active() ? ds->GetBookmark() : nullptr;
    std::exception_ptr error;
    try {
        if (FFilterHandle) {
            DBEngine::TCursor* cursor = GetCursorHandle(ds);
            if (cursor && cursor == FFilterCursor) cursor->DropFilter(FFilterHandle);
            FFilterHandle = 0;
            FFilterCursor = nullptr;
        }
        if (!Destroying() && ds->Active()) {
            DBEngine::TCursor* cursor = GetCursorHandle(ds);
            cursor->SetToBegin();
            if (FFilteredSearch && OnFilteredSearch.Assigned()) {
                if (auto* table = qobject_cast<TTable*>(ds)) {
                    // The table's fields read the candidate while the handler runs.
                    FFilterHandle = table->AddRecordFilter(
                        this, 1, [this](void* client, TRecordBuffer* buffer, qint64) {
                            return FilterRecordCallback(client, buffer);
                        });
                } else {
                    FFilterHandle = cursor->AddFilter(
                        this, 1, [this](void* client, const DBEngine::TEngineRecord& rec, qint64) {
                            TRecordBuffer buffer;
                            buffer.Rec = rec;
                            return FilterRecordCallback(client, &buffer);
                        });
                }
                if (FFilterHandle) {
                    cursor->ActivateFilter(FFilterHandle, true);
                    FFilterCursor = cursor;
                }
            }
            ds->First();
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (bookmark) {
        try {
            ds->GotoBookmark(bookmark);
        } catch (...) {
        }
        ds->FreeBookmark(bookmark);
    }
    if (error) std::rethrow_exception(error);
}
