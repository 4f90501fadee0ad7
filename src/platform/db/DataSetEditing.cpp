// Datasets: editing, bookmarks, Locate and filters.
#include "DBFilter.h"
#include "DBInternal.h"

#include <QScopeGuard>
#include <optional>

using namespace DBEngine;
using DBDetail::IsNullV;

// ---- Editing ------------------------------------------------------------------

void TDataSet::Edit() {
    CheckActive();
    // A second call while editing or inserting does nothing and keeps the pending changes.
    if (FState == dsEdit || FState == dsInsert) return;
    // With no record in the window there is nothing to edit, so Edit falls back to Insert and the
    // dataset ends up in dsInsert instead.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    CheckBrowseMode();
    BeforeEdit(this);
    UpdateCursorPos();
    // The record is edited as it was read: Post writes it only if nobody has
    // changed or deleted it since (the check is part of the UPDATE itself).
    FEditOriginal = FBuffers[size_t(FActiveRecord)];
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    AfterEdit(this);
}

void TDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    BeforeInsert(this);
    BeforeScroll(this);
    // The record that was current is remembered so Cancel can return to it; an empty dataset has
    // none, and Cancel then reads the first page.
    FHasInsertReturn = FRecordCount > 0;
    if (FHasInsertReturn) FInsertReturn = FBuffers[size_t(FActiveRecord)].Rec;
    if (FRecordCount == 0) {
        FActiveRecord = 0;
        FRecordCount = 1;
    } else if (FRecordCount < FBufferCount) {
        std::rotate(FBuffers.begin() + FActiveRecord, FBuffers.begin() + FRecordCount,
                    FBuffers.begin() + FRecordCount + 1);
        ++FRecordCount;
    } else {
        std::rotate(FBuffers.begin() + FActiveRecord, FBuffers.begin() + FRecordCount - 1,
                    FBuffers.begin() + FRecordCount);
    }
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    // The reused buffer is reset and sized to the schema's values and to the calculated slots, so
    // every field index is in range for the new row.
    b = TRecordBuffer();
    b.Inserted = true;
    b.Rec.Values.resize(FCursor->Schema().Fields.size());
    b.Calc.resize(size_t(FCalcCount));
    SetState(dsInsert);
    // If an OnNewRecord handler fails, Cancel rolls the insert back before the exception goes on,
    // so the dataset never stays in dsInsert with a half-built row.
    try {
        OnNewRecord(this);
    } catch (...) {
        Cancel();
        throw;
    }
    // Values set by OnNewRecord don't count as changes, so CheckBrowseMode cancels a new row that
    // was left untouched instead of posting it.
    FModified = false;
    CalculateFields(b);
    DataEvent(deDataSetChange, 0);
    AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    BeforeInsert(this);
    BeforeScroll(this);
    // As in Insert, the current record is kept for Cancel.
    FHasInsertReturn = FRecordCount > 0;
    if (FHasInsertReturn) FInsertReturn = FBuffers[size_t(FActiveRecord)].Rec;
    // A bidirectional cursor refills the window with up to FBufferCount - 1 rows, which leaves
    // exactly one buffer for the new row; other cursors show only the new row.
    std::vector<TEngineRecord> rows = FCursor->Bidirectional()
                                          ? FCursor->Fetch(nullptr, false, FBufferCount - 1)
                                          : std::vector<TEngineRecord>();
    ClearWindow();
    // The rows arrive in the reverse of window order, so they are copied from back to front.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TRecordBuffer& b = FBuffers[size_t(FRecordCount++)];
        b.Rec = *it;
        CalculateFields(b);
    }
    FActiveRecord = FRecordCount++;
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    b = TRecordBuffer();
    b.Inserted = true;
    b.Rec.Values.resize(FCursor->Schema().Fields.size());
    b.Calc.resize(size_t(FCalcCount));
    // The appended row sits past the last record, so the dataset reports Eof while it is
    // inserting.
    FEof = true;
    FBof = false;
    SetState(dsInsert);
    try {
        OnNewRecord(this);
    } catch (...) {
        Cancel();
        throw;
    }
    FModified = false;
    CalculateFields(b);
    DataEvent(deDataSetChange, 0);
    AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::CheckFieldsForPost() {
    // Calculated fields are skipped; the Validate of any other field can throw and stop the post
    // before anything is written.
    for (TField* f : FFields)
        if (!f->Calculated()) f->Validate();
}

void TDataSet::Post() {
    CheckActive();
    // Post ends a pending key edit without writing anything.
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert) return;
    // deUpdateRecord and then deCheckBrowseMode are broadcast before BeforePost and field
    // validation read the buffer.
    UpdateRecord();
    DataEvent(deCheckBrowseMode, 0);
    BeforePost(this);
    CheckFieldsForPost();
    TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
    const bool inserting = FState == dsInsert;
    // The record returned by the cursor replaces the buffer's record, so the window shows what
    // storage holds, not just the values that were typed.
    const TEngineRecord stored = inserting ? FCursor->Insert(b.Rec.Values)
                                           : FCursor->Modify(FEditOriginal.Rec, b.Rec.Values);
    FHasInsertReturn = false;
    b.Inserted = false;
    b.Rec = stored;
    // The state goes back to browse before the cursor is moved and the window rebuilt.
    SetState(dsBrowse);
    FCursor->SetCurrent(stored);
    // An edited record that keeps its place needs no new window around it.
    if (!inserting && FCursor->KeepsPlace(FEditOriginal.Rec, stored))
        CalculateFields(b);
    else
        PositionNear(stored, FActiveRecord, true);
    DataEvent(deDataSetChange, 0);
    AfterPost(this);
}

void TDataSet::Cancel() {
    CheckActive();
    // As in Post, a pending key edit simply ends.
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    BeforeCancel(this);
    const bool inserting = FState == dsInsert;
    SetState(dsBrowse);
    // For an insert, the new row's buffer is dropped by rereading the window around the remembered
    // record, or the first page when there was none.
    if (inserting) {
        if (FHasInsertReturn)
            PositionNear(FInsertReturn, FActiveRecord);
        else
            ReadFirstPage();
        FHasInsertReturn = false;
    } else {
        // For an edit, the copy taken by Edit replaces the buffer, which undoes the changes
        // without a fetch.
        FBuffers[size_t(FActiveRecord)] = FEditOriginal;
    }
    FModified = false;
    DataEvent(deDataSetChange, 0);
    AfterCancel(this);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a row that was never posted just discards it.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecordCount == 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify()) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    DataEvent(deCheckBrowseMode, 0);
    BeforeDelete(this);
    BeforeScroll(this);
    // While editing, the buffer may hold changed values, so the record as read at Edit identifies
    // the row to delete.
    const TEngineRecord original =
        FState == dsEdit ? FEditOriginal.Rec : FBuffers[size_t(FActiveRecord)].Rec;
    FCursor->Delete(original);
    SetState(dsBrowse);
    // The window is rebuilt near the deleted row's place, keeping the active slot.
    PositionNear(original, FActiveRecord);
    DataEvent(deDataSetChange, 0);
    AfterDelete(this);
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (FState) {
    case dsEdit:
    case dsInsert:
        // Pending values are gathered first so that FModified reflects them; an edit with no
        // changes is cancelled instead of written.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    for (TField* f : FFields)
        if (!f->Calculated() && !f->ReadOnly()) f->Clear();
}

// ---- Bookmarks ----------------------------------------------------------------

TBookmark TDataSet::GetBookmark() {
    const TRecordBuffer* b = ActiveBuffer();
    // There is no bookmark for an inactive dataset, an empty window or a row not yet posted, since
    // such a row has no stored position.
    if (!Active() || !b || b->Inserted) return nullptr;
    auto data = std::make_shared<TBookmarkData>();
    data->Value = b->Rec.Bookmark;
    // The whole record is kept with the value so CompareBookmarks can order table bookmarks by
    // their records.
    data->Record = b->Rec;
    return data;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    // A null bookmark is ignored without an error.
    if (!bookmark) return;
    // Pending edits are posted or cancelled before the move.
    CheckBrowseMode();
    BeforeScroll(this);
    TEngineRecord rec;
    if (!FCursor->FetchBookmark(bookmark->Value, rec))
        DatabaseError(QStringLiteral("Record not found"));
    FillWindowAround(rec, WindowBefore());
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
    TEngineRecord rec;
    // The terms are checked left to right, so a null bookmark or an inactive dataset never reaches
    // the cursor.
    return bookmark && Active() && FCursor->FetchBookmark(bookmark->Value, rec);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // A null bookmark sorts before any other and two nulls are equal; for example, (null, b) gives
    // -1.
    if (!a || !b) return a == b ? 0 : (!a ? -1 : 1);
    // Table cursors order bookmarks by their records, so the result follows the table's order;
    // other cursors compare the raw values. Either way the result is reduced to -1, 0 or 1.
    if (auto* t = dynamic_cast<TTableCursor*>(FCursor.get())) {
        const int c = t->CompareRecords(a->Record, b->Record);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a->Value < b->Value ? -1 : (a->Value > b->Value ? 1 : 0);
}

// ---- Locate and filters -------------------------------------------------------

bool TDataSet::Locate(const String& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    // Names are split on ';', with empty parts dropped and spaces trimmed; for example, "Last;
    // First;" names two fields.
    for (const String& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(FieldByName(name.trimmed()));
    QVariantList values;
    // With one field, the whole of keyValues is that field's value, even when it is a list; with
    // several fields it must be a list of the same length.
    if (fields.size() == 1)
        values << keyValues;
    else
        values = keyValues.toList();
    if (fields.empty() || size_t(values.size()) != fields.size())
        DatabaseError(
            QStringLiteral("Locate needs one value for each of the fields '%1'").arg(keyFields));

    // Values in the form each field compares them.
    std::vector<QVariant> wanted;
    for (size_t i = 0; i < fields.size(); ++i) {
        TField* f = fields[i];
        // String and memo fields, and every field once any option is given, compare as text; other
        // fields use their Convert form, which can throw for a value the field cannot hold.
        const bool text = f->DataType() == ftString || f->DataType() == ftMemo || !options.Empty();
        wanted.push_back(IsNullV(values[int(i)]) ? QVariant()
                         : text                  ? QVariant(values[int(i)].toString())
                                                 : f->Convert(values[int(i)]));
    }
    auto matches = [&](TRecordBuffer& buffer) {
        return WithBuffer(&buffer, dsFilter, [&] {
            for (size_t i = 0; i < fields.size(); ++i) {
                TField* f = fields[i];
                // A null key value matches only a null field, and a non-null key value never
                // matches a null field.
                if (IsNullV(wanted[i])) {
                    if (!f->IsNull()) return false;
                    continue;
                }
                if (f->IsNull()) return false;
                if (wanted[i].typeId() == QMetaType::QString &&
                    (f->DataType() == ftString || f->DataType() == ftMemo || !options.Empty())) {
                    const String v = wanted[i].toString();
                    String s = f->AsString();
                    // With loPartialKey only the field's first v.size() characters are compared,
                    // so the key "Sm" matches "Smith".
                    if (options.Contains(loPartialKey)) s = s.left(v.size());
                    const int c = options.Contains(loCaseInsensitive) ? AnsiCompareText(v, s)
                                                                      : AnsiCompareStr(v, s);
                    if (c != 0) return false;
                } else if (CompareValues(f->GetStored(), wanted[i], false) != 0) {
                    return false;
                }
            }
            return true;
        });
    };
    // The whole cursor is scanned from its start: 64 rows first, then 256 at a time after the last
    // row seen. Calculated fields are computed for each row, so key fields may name them.
    std::vector<TEngineRecord> page = FCursor->Fetch(nullptr, true, 64);
    while (!page.empty()) {
        for (TEngineRecord& r : page) {
            TRecordBuffer tmp;
            tmp.Rec = r;
            CalculateFields(tmp);
            if (matches(tmp)) {
                BeforeScroll(this);
                // The first match becomes the current record; if nothing matches, the position is
                // left alone and false is returned.
                FillWindowAround(r, WindowBefore());
                DataEvent(deDataSetChange, 0);
                DoAfterScroll();
                return true;
            }
        }
        const TEngineRecord last = page.back();
        page = FCursor->Fetch(&last, true, 256);
    }
    return false;
}

bool TDataSet::LocateRecord(const std::function<bool()>& matches, bool fromFirst,
                            const DBEngine::TTextPrefilter* prefilter) {
    CheckBrowseMode();
    // When searching on, the current record is tested first and counts as a match.
    if (!fromFirst) {
        // At its end the dataset has no current record left to examine.
        TRecordBuffer* current = ActiveBuffer();
        if (FEof || !current || FRecordCount == 0) return false;
        if (WithBuffer(current, dsFilter, [&] { return matches(); })) return true;
    }
    // The scan then starts after the current record, or at the start when fromFirst is set.
    const TEngineRecord start =
        fromFirst || FRecordCount == 0 ? TEngineRecord() : ActiveBuffer()->Rec;
    std::optional<TEngineRecord> found;
    {
        // The prefilter applies only to this scan; the scope guard clears it on every exit,
        // including an exception.
        FCursor->SetTextPrefilter(prefilter);
        auto off = qScopeGuard([this] { FCursor->SetTextPrefilter(nullptr); });
        // The scan runs inside one read transaction, which ends with the block before the window
        // is rebuilt.
        TReadTransaction rt(FCursor->Database());
        std::vector<TEngineRecord> page = FCursor->Fetch(fromFirst ? nullptr : &start, true, 64);
        while (!page.empty() && !found) {
            for (TEngineRecord& r : page) {
                TRecordBuffer tmp;
                tmp.Rec = r;
                CalculateFields(tmp);
                if (WithBuffer(&tmp, dsFilter, [&] { return matches(); })) {
                    found = std::move(r);
                    break;
                }
            }
            if (found) break;
            const TEngineRecord last = page.back();
            // Later pages grow to 1024 rows.
            page = FCursor->Fetch(&last, true, 1024);
        }
    }
    if (!found) return false;
    BeforeScroll(this);
    FillWindowAround(*found, WindowBefore());
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
    return true;
}

void TDataSet::SetFilter(const String& value) {
    // Assigning the same text does nothing, not even a refresh.
    if (value == FFilterText) return;
    // A malformed expression, or one naming a field the dataset lacks, changes nothing.
    if (Active() && FFiltered && !value.trimmed().isEmpty())
        ParseFilterExpression(value).Check(this);
    FFilterText = value;
    if (Active() && FFiltered) {
        // Pending edits are settled, the new filter is installed and the dataset moves to its
        // first record.
        CheckBrowseMode();
        InstallCursorFilter();
        First();
    }
}

void TDataSet::SetFiltered(bool value) {
    if (value == FFiltered) return;
    // Turning filtering on checks the text the same way SetFilter does; turning it off needs no
    // check.
    if (Active() && value && !FFilterText.trimmed().isEmpty())
        ParseFilterExpression(FFilterText).Check(this);
    FFiltered = value;
    if (Active()) {
        CheckBrowseMode();
        InstallCursorFilter();
        First();
    }
}

void TDataSet::InstallCursorFilter() {
    if (!FCursor) return;
    // A handle of 0 means no filter is installed; the old filter is dropped before a new one is
    // added.
    if (FFilterHandle) {
        FCursor->DropFilter(FFilterHandle);
        FFilterHandle = 0;
    }
    if (!FFiltered) return;
    // The parsed expression is shared with the callback, so it lives as long as the cursor keeps
    // the filter.
    auto expression = std::make_shared<TFilterExpression>(ParseFilterExpression(FFilterText));
    FFilterHandle =
        FCursor->AddFilter(this, 0, [this, expression](void*, const TEngineRecord& rec, qint64) {
            TRecordBuffer tmp;
            tmp.Rec = rec;
            CalculateFields(tmp);
            return int(WithBuffer(&tmp, dsFilter, [&] {
                // A row passes when the expression, if there is one, holds and OnFilterRecord then
                // leaves accept true; with an empty expression only the handler decides.
                if (!expression->Empty() && !expression->Evaluate(this)) return false;
                bool accept = true;
                OnFilterRecord(this, accept);
                return accept;
            }));
        });
    FCursor->ActivateFilter(FFilterHandle, true);
}
