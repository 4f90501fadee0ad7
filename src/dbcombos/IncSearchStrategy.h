#pragma once
/// @file
/// The search for typed text that both database combos run: the lookup combo
/// on its lookup dataset, the search combo on its private clone of the
/// searched dataset. One strategy finds the candidate — the user's own
/// search, the user's record search, Locate or a scan, or a key search on a
/// table's index — each candidate is offered to OnValidateSearch, and under
/// ExtendedSearch numbers are found by their leading digits.
///
/// A range holds only on the index it was set on, and switching the index
/// drops it: a table with a range whose index does not serve the search is
/// searched within the range by Locate or a scan instead, so that nothing
/// outside the range is found. The lookup combo's locate of a link value
/// keeps to the range by the same rule.

#include "DBTables.h"
#include "IncBase.h"

#include <exception>
#include <functional>
#include <optional>

using TSearchNotifyEvent = TEvent<TObject*, TDataSet*, String>;
using TValidateEvent = TEvent<TObject*, TDataSet*, String, bool&>;
using TNewRecordEvent = TEvent<TObject*, TDataSet*, String>;

/// The search settings and events both combos publish, and the search.
class TIncSearchStrategy {
public:
    virtual ~TIncSearchStrategy() = default;

    /// ---- Properties (published by the concrete combos, which set
    /// LookupIndex themselves: they refuse it for a query).
    const String& LookupIndex() const { return FLookupIndex; }
    bool ExtendedSearch() const { return FExtendedSearch; }
    void SetExtendedSearch(bool value) { FExtendedSearch = value; }
    bool SequentialSearch() const { return FSequentialSearch; }
    void SetSequentialSearch(bool value) { FSequentialSearch = value; }

    /// Finds the best record for the typed text itself, instead of the
    /// built-in search.
    TSearchNotifyEvent OnCustomSearch;
    /// Tests one record against the typed text in a custom sequential search.
    TSearchNotifyEvent OnCustomSearchRec;
    /// Accepts or refuses the record a search found.
    TValidateEvent OnValidateSearch;

    virtual void DoCustomSearch(TDataSet* dataSet, const String& text);
    virtual void DoCustomSearchRec(TDataSet* dataSet, const String& text);

protected:
    /// The combo that searches: its SearchText, Style and drop-down, and the
    /// sender of the events.
    virtual TCustomIncCombo* SearchingCombo() = 0;

    /// Searches `dataSet`, whose display field is `display`, for the combo's
    /// SearchText. `matchText` takes the candidate's display text (empty when
    /// there is none) and `searchFound` whether an acceptable candidate was found,
    /// before the clean-up runs. With Force a successful search, and an empty
    /// text in csIncSearch, leave the dataset on the candidate; otherwise its
    /// position is given back. `restoreIndex` gives a table back the index it
    /// keeps between searches. Every clean-up step runs; the first failure is
    /// raised afterwards.
    void SearchDataSet(TDataSet* dataSet, TField* display, bool force, String& matchText,
                       bool& searchFound, const std::function<void()>& restoreIndex);

    /// A contains or word-start search: `dataSet`, a table, shows only the
    /// records whose display field `display` matches the combo's search text,
    /// in the order of its index, and stands on the first. `matchText` takes
    /// that record's display text, empty when nothing matches.
    void FilterDataSet(TDataSet* dataSet, TField* display, String& matchText);
    /// Ends the search's filter; with `keepRecord` the table stays on the
    /// record it stood on.
    void EndDataSetFilter(TDataSet* dataSet, bool keepRecord);
    /// The part of a display text the combo's search matches.
    TTextSpan MatchSpan(TField* field, TField* display, const String& text);

    String FLookupIndex;
    bool FExtendedSearch = false;
    bool FSequentialSearch = false;

private:
    /// The key search on the table's index for one key.
    void IndexSearch(TTable* table, TField* display, const String& key, bool& indexChanged,
                     bool& hasRange);
    /// The candidate check with OnValidateSearch, moving on while a matching
    /// candidate is rejected.
    bool CheckCandidate(TDataSet* ds, TField* display, const String& value, String& matchText);
};

// ---- Helpers of the search and the locate -----------------------------------------

/// Runs one clean-up step; its failure is kept in `first` unless an earlier
/// one is already there.
template <class F> void CleanupStep(std::exception_ptr& first, F&& step) {
    try {
        step();
    } catch (...) {
        if (!first) first = std::current_exception();
    }
}

/// Whether a table with a range is searched for `fieldName` within the
/// range rather than by a key search: its index does not serve the search —
/// `indexName` is given and the table is on another index, or, without
/// `indexName`, the field does not lead the current index.
bool SearchWithinRange(TTable* table, const String& fieldName, const String& indexName);

/// Puts the table on the index a key search for `fieldName` needs: the index
/// `indexName` when that is given, else an index on the field when the field
/// does not lead the current index and the table is no detail. True when the
/// index was switched.
bool SwitchToKeyIndex(TTable* table, const String& fieldName, const String& indexName);

/// Puts the master's values into a detail table's key buffer.
void SetMasterKeyFields(TTable* table);

/// Sets the table's range again on its restored index. Given a copy of a
/// record, the table goes to that record again in the restored order and the
/// combo's drop-down holds the rows it shows; an engine error propagates.
void ReapplyRange(TTable* table, const std::optional<TRecordBuffer>& record,
                  TCustomIncCombo* combo);
