// The search combo's search for typed text: the lookup combo's strategies
// run on the clone, so the searched dataset stays where it is. The clone
// takes back the searched table's index afterwards (when that names one).
#include "IncDBSrc.h"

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

// A key grown past what the field can hold while ExtendedSearch appends
// digits: the engine's "invalid key value", or the field's conversion error.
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

void SetMasterKeyFields(TTable* table) {
    TDataSource* master = table->MasterSource();
    if (!master || !master->DataSet()) return;
    const QStringList names = SplitFieldNames(table->MasterFields());
    for (int i = 0; i < names.size(); ++i)
        if (TField* key = table->IndexFields(i))
            key->SetAsString(master->DataSet()->FieldByName(names[i])->AsString());
}
} // namespace

void TCustomDBIncSearchCombo::ReapplyRange(TTable* table, bool keepRecord) {
    std::optional<TRecordBuffer> copy;
    if (keepRecord && table->ActiveBuffer() && !table->IsEmpty()) copy = *table->ActiveBuffer();
    table->ResetCursorRange();
    table->ApplyRange();
    if (!copy) return;
    table->GetRecordForKey(*copy);
    if (FDropDownGrid) FDropDownGrid->DataLink()->SetBufferCount(DropDownRowCount());
    table->Resync({rmExact, rmCenter});
}

void TCustomDBIncSearchCombo::IndexSearch(TTable* table, TField* display, const String& key,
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
        const std::exception_ptr error = std::current_exception();
        if (!(FExtendedSearch && KeyOutOfRange(error, key.size() > FSearchText.size())))
            std::rethrow_exception(error);
    }
    table->GotoNearest();
}

bool TCustomDBIncSearchCombo::CheckCandidate(TDataSet* ds, TField* display, const String& value) {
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

// Force: the clone stays on the candidate when the search succeeded (the
// drop-down highlights it and choosing it moves the searched dataset);
// otherwise, and always without Force, the clone goes back where it was.
void TCustomDBIncSearchCombo::FindItem(bool force) {
    TDataSet* ds = CloneDataSet();
    TField* display = DisplayField();
    if (!ds || !ds->Active() || !display) return;
    auto* table = qobject_cast<TTable*>(ds);
    auto* query = qobject_cast<TQuery*>(ds);
    bool found = false, exact = false, indexChanged = false, hasRange = false;
    TBookmark bookmark = ds->GetBookmark();
    // A range holds only on the index it was set on, and switching the
    // index drops it: a clone with a range whose index does not lead with
    // the display field is searched by locating within the range instead,
    // so that nothing outside the range is found.
    const bool locateInRange =
        table && table->HasRange() &&
        (FLookupIndex.isEmpty()
             ? !FieldLeadsIndex(table, display->FieldName())
             : table->IndexName() != FLookupIndex || !table->IndexFieldNames().isEmpty());
    ds->DisableControls();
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
                } else if (query || FSequentialSearch || locateInRange) {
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
                } else if (table) {
                    IndexSearch(table, display, key, indexChanged, hasRange);
                }
                found = CheckCandidate(ds, display, value);
                key += QLatin1Char('0');
            } while (FExtendedSearch && !found && key.size() <= display->DisplayWidth() &&
                     !FSearchText.isEmpty());
        }
        exact = PrefixMatch(FSearchText, FMatchText, true);
        const bool keep = found || exact || (FSearchText.isEmpty() && Style() == csIncSearch);
        if (!keep) force = false;
    } catch (...) {
        error = std::current_exception();
        force = false;
    }
    const bool keepRecord = found || exact || (FSearchText.isEmpty() && Style() == csIncSearch);
    CleanupStep(error, [&] {
        if (ds->State() == dsSetKey) ds->Cancel();
    });
    CleanupStep(error, [&] { CopyIndex(SearchedDataSet()); });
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
    if (error) std::rethrow_exception(error);
}
