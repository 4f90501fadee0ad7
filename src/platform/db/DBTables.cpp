/*
 * Builds table and query datasets over the database engine, plus the index-definition and
 * SQL-parameter lists they use. A TTable makes an engine table cursor in CreateCursor, and
 * CursorOpened then applies, in order, the index, the master range and the text filter. Key
 * lookups and ranges are typed through the dataset's own fields while the table is in dsSetKey,
 * because CurrentBuffer then hands out one of three key buffers; KeyOf turns a buffer into engine
 * key values. A TQuery rebuilds its parameters from the SQL text, and fills any it has no value
 * for from its master's current record. When that record changes, the query reopens.
 */
#include "DBTables.h"

#include <optional>

#include "TypInfo.h"

using namespace DBEngine;

namespace {

bool IsNullV(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The parameter names of an SQL text (":name" outside quotes), in order.
QStringList ParamNames(const String& sql) {
    QStringList names;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes, only the matching closing quote matters. A doubled quote closes the text
        // and opens it again, so it stays inside.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() &&
            (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
            (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // Names are compared case-insensitively, so ":Id" after ":id" adds nothing; the first
            // spelling is kept.
            const String name = sql.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const String& n : names)
                seen = seen || SameText(n, name);
            if (!seen) names << name;
            // Jumps past the name; the loop's ++i then lands on the first character after it.
            i = j - 1;
        }
    }
    return names;
}

} // namespace

// ---- Index definitions and parameters -----------------------------------------

const TIndexDef* TIndexDefs::Find(const String& name) const {
    for (const TIndexDef& d : FItems)
        if (SameText(d.Name, name)) return &d;
    return nullptr;
}

void TIndexDefs::Assign(const TTableSchema& schema) {
    FItems.clear();
    // Text indexes find records by their text; they give no order to choose.
    for (const TIndexDesc& ix : schema.Indexes)
        if (!ix.Text)
            FItems.push_back({ix.Name, ix.Fields.join(QLatin1Char(';')), ix.Primary, ix.Unique,
                              ix.CaseInsensitive});
    // Marks the list as current, so IndexDefs does not read the schema again until a database or
    // table name change clears the flag.
    Updated = true;
}

// A cleared parameter still counts as bound, so BoundParams sends it as null instead of taking the
// master's field value.
void TParam::Clear() {
    FValue = QVariant();
    FBound = true;
}

void TParam::SetValue(const QVariant& value) {
    FValue = value;
    FBound = true;
}

void TParam::SetAsString(const String& value) {
    FDataType = ftString;
    SetValue(value);
}

void TParam::SetAsInteger(int value) {
    FDataType = ftInteger;
    // Integers are stored as qint64 whatever width the caller passes.
    SetValue(qint64(value));
}

void TParam::SetAsFloat(double value) {
    FDataType = ftFloat;
    SetValue(value);
}

void TParam::SetAsBoolean(bool value) {
    FDataType = ftBoolean;
    SetValue(value);
}

void TParam::SetAsDateTime(TDateTime value) {
    FDataType = ftDateTime;
    SetValue(value);
}

void TParam::SetAsDate(TDateTime value) {
    FDataType = ftDate;
    SetValue(value);
}

TParam* TParams::FindParam(const String& name) const {
    for (const auto& p : FItems)
        if (SameText(p->Name(), name)) return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const String& name) const {
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam* TParams::CreateParam(TFieldType type, const String& name) {
    FItems.push_back(std::make_unique<TParam>(name));
    FItems.back()->SetDataType(type);
    return FItems.back().get();
}

void TParams::Assign(const TParams& source) {
    // Assigning a list to itself would clear the source before copying, so it returns first.
    if (&source == this) return;
    FItems.clear();
    for (const auto& p : source.FItems)
        FItems.push_back(std::make_unique<TParam>(*p));
}

// Each kept parameter is moved, with its type, value and bound flag, into the new order; names not
// found get a fresh, unbound parameter. A later duplicate name finds the moved-out null slot,
// which the lambda skips, so it also gets a fresh one.
void TParams::Rebuild(const QStringList& names) {
    std::vector<std::unique_ptr<TParam>> items;
    for (const String& n : names) {
        auto it = std::find_if(FItems.begin(), FItems.end(),
                               [&](const auto& p) { return p && SameText(p->Name(), n); });
        items.push_back(it != FItems.end() ? std::move(*it) : std::make_unique<TParam>(n));
    }
    FItems = std::move(items);
}

// ---- TTable -------------------------------------------------------------------

void TMasterDataLink::ActiveChanged() {
    FTable->MasterChanged();
}
void TMasterDataLink::DataSetChanged() {
    FTable->MasterChanged();
}
void TMasterDataLink::DataSetScrolled(int) {
    FTable->MasterChanged();
}
void TMasterDataLink::RecordChanged(TField* field) {
    // A null field means the whole record changed; edits to a single field of the master do not
    // move the detail.
    if (!field) FTable->MasterChanged();
}

// FMasterLink is constructed with this table, so its events reach MasterChanged.
TTable::TTable(TComponent* AOwner) : TDataSet(AOwner), FMasterLink(this) {
}

TTable::~TTable() {
    Destroying();
    Close();
    // Detaching the link last stops master events from reaching a table that is going away.
    FMasterLink.SetDataSource(nullptr);
}

TTableCursor* TTable::Cursor() const {
    return static_cast<TTableCursor*>(Handle());
}

void TTable::CheckTableName() const {
    // A name made only of spaces counts as missing.
    if (FTableName.trimmed().isEmpty()) DatabaseError(QStringLiteral("Missing TableName property"));
}

void TTable::SetDatabaseName(const String& value) {
    if (value == FDatabaseName) return;
    CheckInactive();
    FDatabaseName = value;
    // Invalidates the cached index definitions so IndexDefs rereads them from the new database.
    FIndexDefs.Updated = false;
}

void TTable::SetTableName(const String& value) {
    if (value == FTableName) return;
    CheckInactive();
    FTableName = value;
    FIndexDefs.Updated = false;
}

void TTable::SetReadOnly(bool value) {
    CheckInactive();
    FReadOnly = value;
}

std::unique_ptr<TCursor> TTable::CreateCursor() {
    CheckTableName();
    TDatabasePtr db = TDatabase::Open(FDatabaseName);
    auto cursor = std::make_unique<TTableCursor>(db, FTableName, FReadOnly);
    // The index definitions come from the cursor's schema, so they match the table just opened.
    FIndexDefs.Assign(cursor->Schema());
    return cursor;
}

// The key buffers are emptied on every open, since their value vectors are sized to the previous
// schema.
void TTable::CursorOpened() {
    for (TKeyBuffer& k : FKeys)
        k = TKeyBuffer();
    FRangeStartKey.clear();
    FRangeEndKey.clear();
    FMasterApplied = false;
    // The index goes first because ApplyMasterRange reads the key fields of the current index; the
    // text filter is applied last.
    ApplyIndex();
    ApplyMasterRange();
    ApplyTextFilter();
}

void TTable::ApplyIndex() {
    if (!FIndexFieldNames.isEmpty())
        Cursor()->SetIndexFields(FIndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    else
        Cursor()->SetIndex(FIndexName);
}

// Changing the index keeps the user on the same record when there is one; on an unsaved insert, or
// with no record, it reads the first page instead.
void TTable::SwitchIndex() {
    if (!Active()) return;
    CheckBrowseMode();
    // Syncs the cursor with the active record before that record is read as the anchor.
    UpdateCursorPos();
    const TRecordBuffer* b = ActiveBuffer();
    const bool had = b && !b->Inserted;
    const TEngineRecord keep = had ? b->Rec : TEngineRecord();
    ApplyIndex(); // a new order drops the range
    FRangeStartKey.clear();
    FRangeEndKey.clear();
    // Clearing the flag forces the master range onto the new index even when the master's key
    // values have not changed.
    FMasterApplied = false;
    ApplyMasterRange();
    if (had)
        PositionNear(keep, FActiveRecord);
    else
        ReadFirstPage();
    DataEvent(deDataSetChange, 0);
}

void TTable::SetIndexName(const String& value) {
    // Returns early only when nothing would change; the same name still switches when index field
    // names were in use.
    if (value == FIndexName && FIndexFieldNames.isEmpty()) return;
    FIndexName = value;
    FIndexFieldNames.clear();
    SwitchIndex();
}

void TTable::SetIndexFieldNames(const String& value) {
    if (value == FIndexFieldNames && FIndexName.isEmpty()) return;
    FIndexFieldNames = value;
    FIndexName.clear();
    SwitchIndex();
}

int TTable::IndexFieldCount() const {
    return Active() ? int(Cursor()->KeyFields().size()) : 0;
}

TField* TTable::IndexFields(int index) const {
    if (!Active() || index < 0 || index >= IndexFieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // May return null when the key field has no field object in the dataset.
    return FindField(Cursor()->KeyFields()[index]);
}

TIndexDefs& TTable::IndexDefs() {
    // Loads lazily, and only when both names are set; otherwise the list stays as last filled,
    // possibly empty.
    if (!FIndexDefs.Updated && !FDatabaseName.isEmpty() && !FTableName.isEmpty()) {
        TDatabasePtr db = TDatabase::Open(FDatabaseName);
        FIndexDefs.Assign(db->Schema(db->ResolveTable(FTableName)));
    }
    return FIndexDefs;
}

void TTable::GetIndexNames(TStrings* list) {
    list->Clear();
    TIndexDefs& defs = IndexDefs();
    for (int i = 0; i < defs.Count(); ++i)
        if (!defs.Items(i).Name.isEmpty()) list->Add(defs.Items(i).Name);
}

void TTable::SetMasterSource(TDataSource* value) {
    if (value == MasterSource()) return;
    if (value && value->IsLinkedTo(this))
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    // Drops the free notifications in both directions on the old source before linking the new
    // one.
    if (TDataSource* old = MasterSource()) {
        old->RemoveFreeNotification(this);
        RemoveFreeNotification(old);
    }
    FMasterLink.SetDataSource(value);
    if (value) value->FreeNotification(this);
    FMasterApplied = false;
    // Removing the master from an open table shows all records again, starting from the first.
    if (Active() && !value) {
        ResetCursorRange();
        First();
    }
}

void TTable::SetMasterFields(const String& value) {
    if (value == FMasterFields) return;
    FMasterFields = value;
    FMasterApplied = false;
    MasterChanged();
}

void TTable::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    // A master source being destroyed is unlinked, so the link holds no dangling pointer.
    if (operation == opRemove && component == MasterSource()) SetMasterSource(nullptr);
}

// The master's values of MasterFields, stored as the detail's key fields take them.
// It needs the cursor only: a detail opening while its master is open gets its
// range from CursorOpened, before the table is in browse state and reads its
// first records.
void TTable::ApplyMasterRange() {
    TDataSet* master = FMasterLink.DataSet();
    // Needs a cursor, an active master and non-empty MasterFields; otherwise it leaves the current
    // range unchanged.
    if (!Handle() || !master || !FMasterLink.Active() || FMasterFields.trimmed().isEmpty()) return;
    const QStringList names = FMasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    TTableCursor* c = Cursor();
    if (names.size() > c->KeyFields().size())
        DatabaseError(
            QStringLiteral("MasterFields '%1' has more fields than the index").arg(FMasterFields));
    std::vector<TValue> key;
    // A master with no records, or one in key-entry state, gives null key values, so the detail's
    // range holds only null-keyed records.
    const bool empty = master->WindowRecordCount() == 0 || master->State() == dsSetKey;
    for (int i = 0; i < names.size(); ++i) {
        // Each master value is converted to the type of the detail's i-th key field. For example,
        // MasterFields "CustNo" on an index CustNo;OrderNo with master CustNo 1001 gives the range
        // [1001]..[1001], which covers every order of 1001.
        const TFieldType type = c->Schema().Fields[size_t(c->KeyFieldNo(i))].Type;
        const QVariant v =
            empty ? QVariant() : master->FieldByName(names[i].trimmed())->AsVariant();
        key.push_back(ToStorage(type, v));
    }
    // Skips the cursor call when the same key is already applied.
    if (FMasterApplied && key == FMasterKey) return;
    FMasterKey = key;
    FMasterApplied = true;
    // Both ends are inclusive and equal, so only records matching the leading key fields are
    // shown.
    c->SetRange(key, false, key, false);
}

void TTable::MasterChanged() {
    // Master events are ignored while closed, while a key is being typed, or during destruction.
    if (!Active() || State() == dsSetKey || ComponentState().Contains(csDestroying)) return;
    const std::vector<TValue> before = FMasterKey;
    const bool wasApplied = FMasterApplied;
    // Settles any pending edit of this detail before its range moves.
    if (FMasterLink.Active()) CheckBrowseMode();
    ApplyMasterRange();
    // Moves to the first record only when the range was applied for the first time or its key
    // changed; repeated master events with the same key leave the position alone.
    if (FMasterApplied && (!wasApplied || before != FMasterKey)) First();
}

void TTable::SetKeyBuffer(TKeyIndex index, bool clear) {
    CheckBrowseMode();
    TKeyBuffer& k = FKeys[index];
    // A buffer whose value count does not match the schema was never used, or was filled against
    // another schema, so it is rebuilt even when `clear` is false.
    if (clear || k.Buf.Rec.Values.size() != Cursor()->Schema().Fields.size()) {
        k = TKeyBuffer();
        k.Buf.Rec.Values.resize(Cursor()->Schema().Fields.size());
    }
    FKeyIndex = index;
    // In dsSetKey, CurrentBuffer returns FKeys[FKeyIndex], so field writes land in the key buffer.
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

TRecordBuffer* TTable::CurrentBuffer() const {
    // A temporary buffer takes precedence, so filter callbacks read the candidate record even in
    // key state.
    if (FState == dsSetKey && !FTempBuffer)
        return const_cast<TRecordBuffer*>(&FKeys[FKeyIndex].Buf);
    return TDataSet::CurrentBuffer();
}

void TTable::SetKey() {
    SetKeyBuffer(kiLookup, true);
}
void TTable::EditKey() {
    SetKeyBuffer(kiLookup, false);
}

std::vector<TValue> TTable::KeyOf(const TKeyBuffer& key) const {
    const TTableCursor* c = Cursor();
    const int m = int(c->KeyFields().size());
    int n = key.FieldCount;
    // A count of 0 or less means up to the last non-null key field. Example: on index A;B;C with
    // A=1, B null and C=3, n becomes 3 and the key is [1,null,3]; with FieldCount 2 it is
    // [1,null].
    if (n <= 0)
        for (int i = 0; i < m; ++i)
            if (size_t(c->KeyFieldNo(i)) < key.Buf.Rec.Values.size() &&
                !IsNullV(key.Buf.Rec.Values[size_t(c->KeyFieldNo(i))]))
                n = i + 1;
    // A count larger than the index has key fields is clipped to the key field count.
    n = std::min(n, m);
    std::vector<TValue> out;
    for (int i = 0; i < n; ++i) {
        const size_t f = size_t(c->KeyFieldNo(i));
        out.push_back(f < key.Buf.Rec.Values.size() ? key.Buf.Rec.Values[f] : TValue());
    }
    return out;
}

bool TTable::KeyExclusive() const {
    return FKeys[FKeyIndex].Exclusive;
}

void TTable::SetKeyExclusive(bool value) {
    if (FState != dsSetKey) DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    FKeys[FKeyIndex].Exclusive = value;
}

int TTable::KeyFieldCount() const {
    return FKeys[FKeyIndex].FieldCount;
}

void TTable::SetKeyFieldCount(int value) {
    if (FState != dsSetKey) DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    FKeys[FKeyIndex].FieldCount = value;
}

void TTable::PositionOn(const TEngineRecord& record) {
    FillWindowAround(record, WindowBefore());
    DataEvent(deDataSetChange, 0);
    AfterScroll(this);
}

bool TTable::GotoKey() {
    CheckActive();
    CheckBrowseMode();
    const std::vector<TValue> key = KeyOf(FKeys[kiLookup]);
    // An empty key fails without moving.
    if (key.empty()) return false;
    // The search and the window around its record share a snapshot; where
    // the search's own statement reads the window, it needs no transaction.
    std::optional<TReadTransaction> rt;
    if (!Cursor()->KeepsReadAheadAlone()) rt.emplace(Cursor()->Database());
    TEngineRecord rec;
    // An exact match only; when none is found the position stays as it was.
    if (!Cursor()->FindKey(key, false, rec, WindowBefore(), WindowAfter())) return false;
    BeforeScroll(this);
    PositionOn(rec);
    return true;
}

void TTable::GotoNearest() {
    CheckActive();
    CheckBrowseMode();
    const TKeyBuffer& k = FKeys[kiLookup];
    std::vector<TValue> key = KeyOf(k);
    // The search and the window around its record share a snapshot; where
    // the search's own statement reads the window, it needs no transaction.
    std::optional<TReadTransaction> rt;
    if (!Cursor()->KeepsReadAheadAlone()) rt.emplace(Cursor()->Database());
    TEngineRecord rec;
    bool found = Cursor()->FindKey(key, true, rec, WindowBefore(), WindowAfter());
    // An exclusive key skips the records equal to it.
    while (found && k.Exclusive && !key.empty() && Cursor()->CompareKeyPrefix(rec, key) == 0) {
        std::vector<TEngineRecord> next = Cursor()->Fetch(&rec, true, 1);
        found = !next.empty();
        if (found) rec = next[0];
    }
    if (!found) {
        // When no record is at or after the key, the dataset goes to its last record.
        Last();
        return;
    }
    BeforeScroll(this);
    PositionOn(rec);
}

bool TTable::FindKey(const QVariantList& keyValues) {
    CheckActive();
    SetKey();
    try {
        for (int i = 0; i < keyValues.size(); ++i) {
            TField* f = IndexFields(i);
            if (!f)
                DatabaseError(QStringLiteral("Field '%1' not found").arg(Cursor()->KeyFields()[i]));
            f->SetAsVariant(keyValues[i]);
        }
        // Only as many key fields as values given take part, so later key fields are not matched.
        FKeys[kiLookup].FieldCount = int(keyValues.size());
    } catch (...) {
        // Any failure, including an EListError for more values than index fields, leaves key state
        // before rethrowing.
        Cancel();
        throw;
    }
    return GotoKey();
}

void TTable::FindNearest(const QVariantList& keyValues) {
    CheckActive();
    SetKey();
    try {
        for (int i = 0; i < keyValues.size(); ++i) {
            TField* f = IndexFields(i);
            if (!f)
                DatabaseError(QStringLiteral("Field '%1' not found").arg(Cursor()->KeyFields()[i]));
            f->SetAsVariant(keyValues[i]);
        }
        FKeys[kiLookup].FieldCount = int(keyValues.size());
    } catch (...) {
        Cancel();
        throw;
    }
    GotoNearest();
}

void TTable::SetRangeStart() {
    SetKeyBuffer(kiRangeStart, true);
}
void TTable::SetRangeEnd() {
    SetKeyBuffer(kiRangeEnd, true);
}
void TTable::EditRangeStart() {
    SetKeyBuffer(kiRangeStart, false);
}
void TTable::EditRangeEnd() {
    SetKeyBuffer(kiRangeEnd, false);
}

void TTable::ApplyRange() {
    CheckActive();
    CheckBrowseMode();
    // A range end was set only if its buffer was sized by SetKeyBuffer; an untouched end gives an
    // empty key, meaning unbounded on that side.
    const bool hasStart =
        FKeys[kiRangeStart].Buf.Rec.Values.size() == Cursor()->Schema().Fields.size();
    const bool hasEnd = FKeys[kiRangeEnd].Buf.Rec.Values.size() == Cursor()->Schema().Fields.size();
    FRangeStartKey = hasStart ? KeyOf(FKeys[kiRangeStart]) : std::vector<TValue>();
    FRangeEndKey = hasEnd ? KeyOf(FKeys[kiRangeEnd]) : std::vector<TValue>();
    FRangeStartExclusive = FKeys[kiRangeStart].Exclusive;
    FRangeEndExclusive = FKeys[kiRangeEnd].Exclusive;
    // With neither end set, a detail falls back to its master range instead of showing all
    // records.
    if (FRangeStartKey.empty() && FRangeEndKey.empty() && MasterSource()) {
        // Without a range of its own a detail shows its master's records.
        FMasterApplied = false;
        ApplyMasterRange();
    } else {
        Cursor()->SetRange(FRangeStartKey, FRangeStartExclusive, FRangeEndKey, FRangeEndExclusive);
    }
    First();
}

void TTable::CancelRange() {
    CheckActive();
    CheckBrowseMode();
    FKeys[kiRangeStart] = TKeyBuffer();
    FKeys[kiRangeEnd] = TKeyBuffer();
    FRangeStartKey.clear();
    FRangeEndKey.clear();
    Cursor()->ResetRange();
    // The master range is applied again after the reset, so a detail keeps showing only its
    // master's records.
    FMasterApplied = false;
    ApplyMasterRange();
    First();
}

void TTable::ResetCursorRange() {
    CheckActive();
    Cursor()->ResetRange();
    // Clearing the flag makes the next ApplyMasterRange set the range even for an unchanged key.
    FMasterApplied = false;
}

void TTable::SetRange(const QVariantList& startValues, const QVariantList& endValues) {
    // `begin` picks the start or end buffer and sets FKeyIndex, which the FieldCount line below
    // relies on.
    auto fill = [&](void (TTable::*begin)(), const QVariantList& values) {
        (this->*begin)();
        try {
            for (int i = 0; i < values.size(); ++i) {
                TField* f = IndexFields(i);
                if (!f)
                    DatabaseError(
                        QStringLiteral("Field '%1' not found").arg(Cursor()->KeyFields()[i]));
                f->SetAsVariant(values[i]);
            }
            FKeys[FKeyIndex].FieldCount = int(values.size());
        } catch (...) {
            Cancel();
            throw;
        }
    };
    fill(&TTable::SetRangeStart, startValues);
    fill(&TTable::SetRangeEnd, endValues);
    ApplyRange();
}

void TTable::GotoCurrent(TTable* table) {
    CheckBrowseMode();
    table->CheckBrowseMode();
    const String mine = TDatabase::Open(FDatabaseName)->Directory();
    const String theirs = TDatabase::Open(table->FDatabaseName)->Directory();
    // Both components must resolve to the same database directory and the same table name,
    // compared without regard to case.
    if (mine != theirs || !SameText(Cursor()->TableName(), table->Cursor()->TableName()))
        DatabaseError(
            QStringLiteral("Tables %1 and %2 are not the same").arg(FTableName, table->FTableName));
    const TRecordBuffer* b = table->ActiveBuffer();
    // When the other table has no active record, nothing moves.
    if (!b) return;
    TEngineRecord rec;
    if (!Cursor()->FetchBookmark(b->Rec.Bookmark, rec))
        DatabaseError(QStringLiteral("Record not found"));
    BeforeScroll(this);
    PositionOn(rec);
}

// ---- Text filter ----

// The table's schema as the database stores it now (its text indexes
// included), whether or not the table is open.
TTableSchema TTable::StoredSchema() const {
    CheckTableName();
    TDatabasePtr db =
        Active() ? Cursor()->Database()->shared_from_this() : TDatabase::Open(FDatabaseName);
    return db->Schema(db->ResolveTable(FTableName));
}

void TTable::SetTextFilter(const String& fieldName, const String& text, TTextMatch how,
                           bool ignoreAccents) {
    if (text.isEmpty()) {
        CancelTextFilter();
        return;
    }
    // The filter is checked before anything changes: a wrong field loses nothing.
    const TTableSchema schema = Active() ? Cursor()->Schema() : StoredSchema();
    const int field = schema.FieldIndex(fieldName);
    if (field < 0) DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const TFieldType type = schema.Fields[size_t(field)].Type;
    // Only string and memo fields can be searched.
    if (type != ftString && type != ftMemo)
        DatabaseError(QStringLiteral("Field '%1' holds no text to search").arg(fieldName));
    if (Active()) CheckBrowseMode();
    FTextFilter = TTextFilter{field, text, how, ignoreAccents};
    // A closed table only stores the filter; CursorOpened applies it on the next open.
    if (!Active()) return;
    ApplyTextFilter();
    First();
}

void TTable::CancelTextFilter() {
    // With no filter set, it does nothing, not even a move to the first record.
    if (!FTextFilter) return;
    if (Active()) CheckBrowseMode();
    FTextFilter.reset();
    if (!Active()) return;
    ApplyTextFilter();
    First();
}

void TTable::ApplyTextFilter() {
    // Passes a pointer into the optional, or null to take the filter off.
    if (Handle()) Cursor()->SetTextFilter(FTextFilter ? &*FTextFilter : nullptr);
}

bool TTable::HasTextIndex(const String& fieldName) const {
    return StoredSchema().TextIndex(fieldName) != nullptr;
}

TFilterHandle TTable::AddRecordFilter(void* clientData, int priority,
                                      TRecordFilterCallback callback) {
    CheckActive();
    return Cursor()->AddFilter(
        clientData, priority, [this, callback](void* data, const TEngineRecord& rec, qint64 phys) {
            // Each candidate gets its own buffer, which lives only for that call.
            TRecordBuffer tmp;
            tmp.Rec = rec;
            // The callback runs with the fields reading `tmp` in dsFilter state, and its int
            // result is passed back to the cursor unchanged.
            return CallWithBuffer(&tmp, dsFilter, [&] { return callback(data, &tmp, phys); });
        });
}

void TTable::ActivateRecordFilter(TFilterHandle handle, bool active) {
    CheckActive();
    Cursor()->ActivateFilter(handle, active);
}

void TTable::DropRecordFilter(TFilterHandle handle) {
    CheckActive();
    Cursor()->DropFilter(handle);
}

void TTable::SetToBegin() {
    CheckActive();
    Cursor()->SetToBegin();
}

void TTable::GetRecordForKey(const TRecordBuffer& buffer) {
    CheckActive();
    TEngineRecord rec;
    // Raises when no record has the buffer's key; the engine cursor's position on success is left
    // to the cursor.
    if (!Cursor()->SetToKeyOf(buffer.Rec, rec))
        RaiseEngineError(ecRecordNotFound,
                         QStringLiteral("Record/key not found in table %1").arg(FTableName));
}

QVariant TTable::ReadStoredValue(TField* field) {
    CheckActive();
    const TRecordBuffer* b = ActiveBuffer();
    // FieldNo is 1-based and the engine is 0-based; fields with no number and records not yet
    // posted have no stored value, so the result is null.
    if (!field || field->FieldNo() <= 0 || !b || b->Inserted) return QVariant();
    return FromStorage(field->DataType(), Cursor()->ReadStored(b->Rec, field->FieldNo() - 1));
}

void TTable::CreateTable(const String& databaseName, const TTableSchema& schema) {
    TDatabase::Create(databaseName)->CreateTable(schema);
}

// ---- TQuery -------------------------------------------------------------------

void TQueryDataLink::ActiveChanged() {
    FQuery->ParamsChangedByMaster();
}
void TQueryDataLink::RecordChanged(TField* field) {
    if (!field) FQuery->ParamsChangedByMaster();
}

TQuery::TQuery(TComponent* AOwner) : TDataSet(AOwner), FSQL(new TStringList), FDataLink(this) {
    // The query is the list's parent, so the list is deleted with the query.
    FSQL->setParent(this);
    FSQL->OnChange = [this](TObject*) { SQLChanged(); };
}

TQuery::~TQuery() {
    Destroying();
    Close();
    FDataLink.SetDataSource(nullptr);
}

void TQuery::SetDatabaseName(const String& value) {
    if (value == FDatabaseName) return;
    CheckInactive();
    FDatabaseName = value;
}

void TQuery::SetSQL(TStrings* value) {
    if (value && value != FSQL) FSQL->Assign(value);
}

void TQuery::SQLChanged() {
    // Any change to the SQL text closes an open query and marks it unprepared.
    if (Active()) Close();
    FPrepared = false;
    // With ParamCheck on, parameters whose names are still in the text keep their values.
    if (FParamCheck) FParams.Rebuild(ParamNames(FSQL->Text()));
}

void TQuery::SetRequestLive(bool value) {
    CheckInactive();
    FRequestLive = value;
}

void TQuery::SetUniDirectional(bool value) {
    CheckInactive();
    FUniDirectional = value;
}

void TQuery::SetDataSource(TDataSource* value) {
    if (value && value->IsLinkedTo(this))
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    if (TDataSource* old = FDataLink.DataSource()) {
        old->RemoveFreeNotification(this);
        RemoveFreeNotification(old);
    }
    FDataLink.SetDataSource(value);
    if (value) value->FreeNotification(this);
}

void TQuery::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation == opRemove && component == FDataLink.DataSource()) SetDataSource(nullptr);
}

void TQuery::Prepare() {
    if (FSQL->Text().trimmed().isEmpty())
        DatabaseError(QStringLiteral("No SQL statement available"));
    // Prepare checks only that the text is non-blank and that the database opens.
    TDatabase::Open(FDatabaseName);
    FPrepared = true;
}

void TQuery::UnPrepare() {
    FPrepared = false;
}

std::vector<std::pair<String, TValue>> TQuery::BoundParams() const {
    std::vector<std::pair<String, TValue>> out;
    TDataSet* master = FDataLink.DataSet();
    for (int i = 0; i < FParams.Count(); ++i) {
        const TParam* p = FParams.Items(i);
        QVariant v = p->Value();
        // Only unbound parameters are filled from an active master's field of the same name; a
        // parameter with no value and no matching field is sent as null.
        if (!p->Bound() && master && master->Active())
            if (TField* f = master->FindField(p->Name())) v = f->AsVariant();
        const TFieldType type = p->DataType();
        out.emplace_back(p->Name(),
                         type == ftUnknown || IsNullV(v)
                             ? (v.typeId() == QMetaType::Bool ? QVariant(qint64(v.toBool())) : v)
                             : ToStorage(type, v));
    }
    return out;
}

std::unique_ptr<TCursor> TQuery::CreateCursor() {
    const String sql = FSQL->Text();
    if (sql.trimmed().isEmpty()) DatabaseError(QStringLiteral("No SQL statement available"));
    TDatabasePtr db = TDatabase::Open(FDatabaseName);
    // Opening the cursor counts as preparing.
    FPrepared = true;
    return std::make_unique<TQueryCursor>(db, sql, BoundParams(), FRequestLive, FUniDirectional);
}

void TQuery::InternalRefresh() {
    // A refresh reruns the statement, taking the parameters and master values as they are now.
    ReopenCursor();
}

int TQuery::ExecSQL() {
    // Runs only while the query is closed; the count is kept for RowsAffected.
    CheckInactive();
    const String sql = FSQL->Text();
    if (sql.trimmed().isEmpty()) DatabaseError(QStringLiteral("No SQL statement available"));
    TDatabasePtr db = TDatabase::Open(FDatabaseName);
    FRowsAffected = TQueryCursor::ExecSQL(db.get(), sql, BoundParams());
    return FRowsAffected;
}

bool TQuery::IsSequenced() {
    // False when there is no open cursor or it is not a query cursor.
    auto* cursor = dynamic_cast<DBEngine::TQueryCursor*>(Handle());
    return cursor && !cursor->Live() && cursor->Bidirectional() && !cursor->HasActiveFilters();
}

int TQuery::RecNo() {
    if (!IsSequenced() || State() == dsInsert) return -1;
    const TRecordBuffer* b = ActiveBuffer();
    // The rows of a read-only result are numbered from 1 by their bookmarks.
    return b ? int(b->Rec.Bookmark) : -1;
}

void TQuery::ParamsChangedByMaster() {
    // Only an open query in browse state reopens, so pending edits and inserts are not thrown
    // away.
    if (!Active() || ComponentState().Contains(csDestroying) || State() != dsBrowse) return;
    DisableControls();
    try {
        ReopenCursor();
        First();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// ---- Registration -------------------------------------------------------------

void RegisterDBClasses() {
    RegisterClasses<TDataSource, TTable, TQuery, TStringField, TIntegerField, TSmallintField,
                    TAutoIncField, TFloatField, TCurrencyField, TBooleanField, TDateField,
                    TTimeField, TDateTimeField, TMemoField, TBlobField, TGraphicField>();
}
