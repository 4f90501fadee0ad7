/*
 * Runs the combos' search for typed text over a dataset and leaves the dataset on the result or
 * back where it was. SearchDataSet picks one strategy for each key: the custom search handler, the
 * per-record handler, Locate or a scan, or IndexSearch's key lookup through EditKey and
 * GotoNearest. CheckCandidate then passes each candidate to OnValidateSearch. Under ExtendedSearch
 * the key is padded with '0' until a candidate matches or the key outgrows the display width.
 * Clean-up steps then cancel the key buffer, restore the index, reapply a range the index switch
 * dropped, and return to the saved bookmark unless Force keeps the candidate; FilterDataSet and
 * EndDataSetFilter bracket a contains search.
 */
#include "IncSearchStrategy.h"

#include "IncMisc.h"
#include "ScopedChange.h"

namespace {
// Case-insensitive partial-key matching is shared by Locate, both scans and the re-locate after a
// rejected candidate, so "ab" finds "ABC".
const TLocateOptions kSearchOptions{loCaseInsensitive, loPartialKey};

// A key typed past what the field can hold while ExtendedSearch appends
// digits: the engine's "invalid key value", or the field's conversion error
// for a number grown out of its range.
bool KeyOutOfRange(const std::exception_ptr& error, bool digitsAppended) {
    try {
        // The stored exception is rethrown only so the catch clauses can test its type; every
        // clause returns, so nothing escapes this function.
        std::rethrow_exception(error);
    } catch (const EDBEngineError& e) {
        // Only the first engine error is checked, and an engine error with no entries counts as
        // not out of range.
        return e.ErrorCount() > 0 && e.ErrorCode(0) == DBEngine::ecInvalidKeyValue;
    } catch (const EConvertError&) {
        // A conversion error counts only when digits were appended, so a bad key the user typed
        // still reaches them.
        return digitsAppended;
    } catch (...) {
        return false;
    }
}

// The table is on another index than the one named.
bool OffIndex(TTable* table, const String& indexName) {
    // A non-empty IndexFieldNames means the table is ordered by a field list, so it counts as off
    // the named index even when IndexName still equals it.
    return table->IndexName() != indexName || !table->IndexFieldNames().isEmpty();
}
} // namespace

// ---- Contains and word-start searches ---------------------------------------------

void TIncSearchStrategy::FilterDataSet(TDataSet* dataSet, TField* display, String& matchText) {
    // Cleared first so that every early return means "no match".
    matchText.clear();
    auto* table = qobject_cast<TTable*>(dataSet);
    if (!table || !table->Active() || !display) return;
    TCustomIncCombo* combo = SearchingCombo();
    table->SetTextFilter(display->FieldName(), combo->SearchText(), combo->MatchRule(),
                         combo->IgnoreAccents());
    // After filtering, the table stands on the first matching record; an empty result leaves
    // matchText empty.
    if (!table->IsEmpty()) matchText = display->DisplayText();
}

void TIncSearchStrategy::EndDataSetFilter(TDataSet* dataSet, bool keepRecord) {
    auto* table = qobject_cast<TTable*>(dataSet);
    if (!table || !table->Active() || !table->TextFiltered()) return;
    // The bookmark is taken while the filtered record is still current; without keepRecord, or on
    // an empty table, there is nothing to return to.
    const TBookmark record = keepRecord && !table->IsEmpty() ? table->GetBookmark() : TBookmark();
    table->CancelTextFilter();
    // BookmarkValid guards the jump: an invalid bookmark leaves the table wherever cancelling the
    // filter put it.
    if (record && table->BookmarkValid(record)) table->GotoBookmark(record);
}

TTextSpan TIncSearchStrategy::MatchSpan(TField* field, TField* display, const String& text) {
    TCustomIncCombo* combo = SearchingCombo();
    // A span is given only while the combo filters and the field asked about is the display field
    // itself; otherwise the span is empty.
    if (!combo->Filtering() || !field || field != display) return {};
    return combo->MatchIn(text);
}

// ---- Helpers ----------------------------------------------------------------------

bool SearchWithinRange(TTable* table, const String& fieldName, const String& indexName) {
    if (!table || !table->HasRange()) return false;
    // With a lookup index named, the range is searched within when the table is off that index;
    // without one, when the field does not lead the current index. Example: a range on an index
    // led by CustNo and a search on Name gives true, so Locate or a scan is used.
    return indexName.isEmpty() ? !FieldLeadsIndex(table, fieldName) : OffIndex(table, indexName);
}

bool SwitchToKeyIndex(TTable* table, const String& fieldName, const String& indexName) {
    if (!indexName.isEmpty()) {
        // A table already on the named index is left alone, and false tells the caller there is
        // nothing to restore.
        if (!OffIndex(table, indexName)) return false;
        table->SetIndexName(indexName);
        return true;
    }
    // A table whose current index the field already leads is not switched, and neither is a detail
    // table.
    if (FieldLeadsIndex(table, fieldName) || table->MasterSource()) return false;
    table->SetIndexFieldNames(fieldName);
    return true;
}

void SetMasterKeyFields(TTable* table) {
    TDataSource* master = table->MasterSource();
    if (!master || !master->DataSet()) return;
    // The i-th master field feeds the i-th index field; the loop stops at the count of master
    // names, and a missing index field is skipped.
    const QStringList names = SplitFieldNames(table->MasterFields());
    for (int i = 0; i < names.size(); ++i)
        if (TField* key = table->IndexFields(i))
            key->SetAsString(master->DataSet()->FieldByName(names[i])->AsString());
}

void ReapplyRange(TTable* table, const std::optional<TRecordBuffer>& record,
                  TCustomIncCombo* combo) {
    // Resetting and then applying sets the range again on the index the table is on now.
    table->ResetCursorRange();
    table->ApplyRange();
    if (!record) return;
    // This goes back to the saved record by its key in the new order; the buffer copy was taken
    // before the index was restored.
    table->GetRecordForKey(*record);
    // Sizing the grid's buffer to its visible rows lets Resync centre the record among those rows.
    if (auto* grid = qobject_cast<TDropDownGrid*>(combo->GetDropDownControl()))
        grid->DataLink()->SetBufferCount(grid->RowsToShow());
    table->Resync({rmExact, rmCenter});
}

// ---- Custom events ----------------------------------------------------------------

void TIncSearchStrategy::DoCustomSearch(TDataSet* dataSet, const String& text) {
    OnCustomSearch(SearchingCombo(), dataSet, text);
}

void TIncSearchStrategy::DoCustomSearchRec(TDataSet* dataSet, const String& text) {
    OnCustomSearchRec(SearchingCombo(), dataSet, text);
}

// ---- Search -----------------------------------------------------------------------

void TIncSearchStrategy::IndexSearch(TTable* table, TField* display, const String& key,
                                     bool& indexChanged, bool& hasRange) {
    // Whether a range was active is read before any index switch, so the caller knows a range must
    // be reapplied later.
    hasRange = table->RangeStartFieldCount() > 0;
    // For an empty key the search goes to the first record and the index is left untouched.
    if (key.isEmpty()) {
        table->First();
        return;
    }
    // indexChanged is only ever set here, never cleared, so it stays true on later ExtendedSearch
    // passes after the first switch.
    if (SwitchToKeyIndex(table, display->FieldName(), FLookupIndex)) indexChanged = true;
    if (indexChanged && table->MasterSource()) {
        // The master-detail range is set up again on the new index.
        table->ResetCursorRange();
        table->ApplyRange();
    }
    // EditKey leaves the table in dsSetKey; SearchDataSet's first clean-up step cancels that
    // state.
    table->EditKey();
    // The master values go in first so that the nearest key stays within the detail's master
    // record.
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
        const String& text = SearchingCombo()->SearchText();
        // key is longer than text only after ExtendedSearch appended zeros (for example text "12",
        // key "120"); a swallowed error still lets GotoNearest run on the key buffer as it stands.
        if (!(FExtendedSearch && KeyOutOfRange(error, key.size() > text.size())))
            std::rethrow_exception(error);
    }
    table->GotoNearest();
}

bool TIncSearchStrategy::CheckCandidate(TDataSet* ds, TField* display, const String& value,
                                        String& matchText) {
    TCustomIncCombo* combo = SearchingCombo();
    const String& text = combo->SearchText();
    const bool query = qobject_cast<TQuery*>(ds) != nullptr;
    bool found = false, rejected = false, atEnd = false;
    // Each pass reads the current record. A non-matching record ends the loop at once, an accepted
    // one ends it with success, and a rejected one moves the search on.
    do {
        rejected = false;
        matchText = display->DisplayText();
        // The false argument asks for a prefix match; SearchDataSet passes true for the exact
        // test.
        found = TCustomIncCombo::PrefixMatch(text, matchText, false);
        if (!found) break;
        bool accept = true;
        OnValidateSearch(combo, ds, text, accept);
        if (accept) break;
        rejected = true;
        ds->Next();
        if (ds->Eof()) break;
        // For a query, the next match is found by scanning on from the next record, and finding
        // none ends the loop. For any other dataset, the next record itself is checked.
        if (query && !ScanLocate(ds, display->FieldName(), value, kSearchOptions, false))
            atEnd = true;
    } while (!atEnd);
    // A loop that ends at Eof or atEnd after a rejection still fails. Example: for text "Sm",
    // Smith is rejected and Smyth accepted, so the result is true with matchText "Smyth".
    if (rejected || !found) {
        matchText.clear();
        return false;
    }
    return true;
}

void TIncSearchStrategy::SearchDataSet(TDataSet* ds, TField* display, bool force, String& matchText,
                                       bool& searchFound,
                                       const std::function<void()>& restoreIndex) {
    TCustomIncCombo* combo = SearchingCombo();
    const String& text = combo->SearchText();
    auto* table = qobject_cast<TTable*>(ds);
    auto* query = qobject_cast<TQuery*>(ds);
    bool found = false, exact = false, indexChanged = false, hasRange = false;
    // The position to give back when the search fails, whatever strategy runs.
    TBookmark bookmark = ds->GetBookmark();
    // This is decided before any index switch, so it rests on the table's index as the caller left
    // it.
    const bool withinRange = SearchWithinRange(table, display->FieldName(), FLookupIndex);
    // This is paired with EnableControls in the last clean-up step, which runs even on failure.
    ds->DisableControls();
    std::exception_ptr error;
    try {
        if (OnCustomSearch.Assigned()) {
            DoCustomSearch(ds, text);
            // The record the handler leaves is the candidate, without the validation event.
            matchText = display->DisplayText();
            found = TCustomIncCombo::PrefixMatch(text, matchText, false);
        } else {
            // Bidirectional queries and ExtendedSearch scans start from the first record; a
            // unidirectional query cannot go back.
            if ((query && !query->UniDirectional()) || FExtendedSearch) ds->First();
            // key grows on each ExtendedSearch pass, while text stays what the user typed.
            String key = text;
            String value;
            do {
                if (OnCustomSearchRec.Assigned()) {
                    DoCustomSearchRec(ds, key);
                } else if (!table || FSequentialSearch || withinRange) {
                    value = key;
                    if (display->OnSetText.Assigned()) {
                        // The handler's conversion of typed text into the stored form.
                        ds->Insert();
                        // The inserted record is cancelled when the block ends, even if the
                        // handler throws, so the dataset never keeps it.
                        TFinally cancel([ds] { ds->Cancel(); });
                        display->OnSetText(display, key);
                        value = display->AsString();
                    }
                    // An empty value goes to the first record; otherwise Locate runs when neither
                    // flag is set, and a scan from the start runs when either is.
                    if (value.isEmpty())
                        ds->First();
                    else if (!FExtendedSearch && !FSequentialSearch)
                        ds->Locate(display->FieldName(), value, kSearchOptions);
                    else
                        ScanLocate(ds, display->FieldName(), value, kSearchOptions, true);
                } else {
                    IndexSearch(table, display, key, indexChanged, hasRange);
                }
                // On the paths that do not set value, it keeps whatever the previous pass left,
                // and CheckCandidate uses it only for a query's re-locate.
                found = CheckCandidate(ds, display, value, matchText);
                // Example with width 4 and text "12": the keys "12", "120" and "1200" are tried,
                // then "12000" exceeds 4 and the loop ends. An empty text gets one pass.
                key += QLatin1Char('0');
            } while (FExtendedSearch && !found && key.size() <= display->DisplayWidth() &&
                     !text.isEmpty());
        }
        searchFound = found;
        exact = TCustomIncCombo::PrefixMatch(text, matchText, true);
    } catch (...) {
        // A failure clears force, so the clean-up gives the position back; the error is raised
        // after the clean-up.
        error = std::current_exception();
        force = false;
    }
    // A found or exactly named record, or the first record for an empty
    // text in csIncSearch, stays current with Force.
    const bool keep = found || exact || (text.isEmpty() && combo->Style() == IncBase::csIncSearch);
    if (!keep) force = false;
    // Clean-up: every step runs; the first failure is raised afterwards.
    CleanupStep(error, [&] {
        // This cancels the dsSetKey state IndexSearch entered, before the index is restored.
        if (ds->State() == dsSetKey) ds->Cancel();
    });
    // The index is restored before the range is reapplied, because ReapplyRange works on the
    // restored index.
    CleanupStep(error, restoreIndex);
    CleanupStep(error, [&] {
        // A range is reapplied only when IndexSearch switched the index of a table that had a
        // range.
        if (!table || !indexChanged || !hasRange) return;
        std::optional<TRecordBuffer> record;
        // The current record is copied before ReapplyRange moves the cursor, and only when the
        // candidate is kept.
        if (keep && table->ActiveBuffer() && !table->IsEmpty()) record = *table->ActiveBuffer();
        ReapplyRange(table, record, combo);
    });
    CleanupStep(error, [&] {
        if (bookmark && !force) {
            try {
                ds->GotoBookmark(bookmark);
            } catch (const EDatabaseError&) {
                // The record is gone: there is no position to give back.
            }
        }
        // The bookmark is freed in every case, including when Force keeps the candidate.
        ds->FreeBookmark(bookmark);
    });
    CleanupStep(error, [&] { ds->EnableControls(); });
    // Only the first failure, from the search or from a clean-up step, is raised.
    if (error) std::rethrow_exception(error);
}
