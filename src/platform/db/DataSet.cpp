// Datasets: states, opening and closing, binding fields to the engine's
// schema, the window of record buffers shared by the data links, and navigation.
#include "DBInternal.h"

#include <cmath>
#include <limits>

using namespace DBEngine;
using DBDetail::IsNullV;

// ---- TDataSet -----------------------------------------------------------------

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {
    // Registers each event member through PublishEvent under its matching name.
    for (auto [name, ev] : std::initializer_list<std::pair<const char*, TEventBase*>>{
             {"AfterCancel", &AfterCancel},
             {"AfterClose", &AfterClose},
             {"AfterDelete", &AfterDelete},
             {"AfterEdit", &AfterEdit},
             {"AfterInsert", &AfterInsert},
             {"AfterOpen", &AfterOpen},
             {"AfterPost", &AfterPost},
             {"AfterScroll", &AfterScroll},
             {"BeforeCancel", &BeforeCancel},
             {"BeforeClose", &BeforeClose},
             {"BeforeDelete", &BeforeDelete},
             {"BeforeEdit", &BeforeEdit},
             {"BeforeInsert", &BeforeInsert},
             {"BeforeOpen", &BeforeOpen},
             {"BeforePost", &BeforePost},
             {"BeforeScroll", &BeforeScroll},
             {"OnCalcFields", &OnCalcFields},
             {"OnFilterRecord", &OnFilterRecord},
             {"OnNewRecord", &OnNewRecord}})
        PublishEvent(name, *ev);
    // The window starts with one buffer slot, before any link asks for more.
    FBuffers.resize(1);
}

TDataSet::~TDataSet() {
    Destroying();
    // The state is set directly, with no events. Sources are then detached and fields deleted
    // last. The loop relies on each deleted field leaving FFields.
    FState = dsInactive;
    CloseCursor();
    for (TDataSource* ds : std::vector<TDataSource*>(FDataSources))
        ds->SetDataSet(nullptr);
    while (!FFields.empty())
        delete FFields.back();
}

void TDataSet::DatabaseError(const String& message) const {
    // A nonempty component name prefixes the message, so a dataset named X reports "X: message".
    throw EDatabaseError(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
    // The check is skipped during destruction so teardown can go on.
    if (FState != dsInactive && !ComponentState().Contains(csDestroying))
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

// While loading, only the requested value is stored, and Loaded opens the dataset afterwards. If
// opening fails, the cursor is closed and the exception passes on with the state still inactive.
// BeforeClose and AfterClose are skipped during destruction.
void TDataSet::SetActive(bool value) {
    if (ComponentState().Contains(csLoading)) {
        FActiveOnLoad = value;
        return;
    }
    if (value == Active()) return;
    if (value) {
        BeforeOpen(this);
        try {
            OpenCursor();
        } catch (...) {
            CloseCursor();
            throw;
        }
        // The state becomes browse before AfterOpen, so handlers see an open dataset.
        SetState(dsBrowse);
        AfterOpen(this);
        AfterScroll(this);
    } else {
        if (!ComponentState().Contains(csDestroying)) BeforeClose(this);
        // Links hear of the inactive state before the cursor and buffers are cleared.
        SetState(dsInactive);
        CloseCursor();
        if (!ComponentState().Contains(csDestroying)) AfterClose(this);
    }
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FActiveOnLoad) {
        FActiveOnLoad = false;
        SetActive(true);
    }
}

// The order matters. Fields bind to the new cursor's schema before the filter is installed and the
// first page is read, so calculated fields and filters work on bound fields.
void TDataSet::OpenCursor() {
    FCursor = CreateCursor();
    BindFields();
    FFilterHandle = 0;
    InstallCursorFilter();
    CursorOpened();
    OpenFromCursor();
}

void TDataSet::OpenFromCursor() {
    // The window is rebuilt at the current buffer count, then the first page is read into it.
    FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
    ReadFirstPage();
}

// Leaves an empty window with BOF and EOF both set. Fields that BindFields created for this
// opening are deleted, so the next opening builds them again from its schema. Persistent fields
// stay.
void TDataSet::CloseCursor() {
    if (FCursor) CursorClosing();
    FCursor.reset();
    FFilterHandle = 0;
    FRecordCount = 0;
    FActiveRecord = 0;
    FBof = FEof = true;
    FModified = false;
    FHasInsertReturn = false;
    for (TRecordBuffer& b : FBuffers)
        b = TRecordBuffer();
    if (FDefaultFields) {
        FDefaultFields = false;
        while (!FFields.empty())
            delete FFields.back();
    }
}

namespace {

// Whether a field class can present a column of `type`.
bool FieldFits(const TField* f, TFieldType type) {
    // Integer columns also fit float and currency fields, and string fields accept memo columns.
    // Every other type must match exactly. For example, an ftFloat field over an ftInteger column
    // fits, but an ftInteger field over an ftFloat column does not.
    switch (f->DataType()) {
    case ftString:
        return type == ftString || type == ftMemo;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return type == ftSmallint || type == ftInteger || type == ftAutoInc;
    case ftFloat:
    case ftCurrency:
        return type == ftFloat || type == ftCurrency || type == ftInteger || type == ftSmallint;
    case ftBlob:
    case ftGraphic:
        return type == ftBlob || type == ftGraphic;
    default:
        return f->DataType() == type;
    }
}

TField* CreateDefaultField(const TFieldDesc& d, TDataSet* owner) {
    TField* f = nullptr;
    switch (d.Type) {
    case ftString:
        f = new TStringField(owner);
        break;
    case ftSmallint:
        f = new TSmallintField(owner);
        break;
    case ftInteger:
        f = new TIntegerField(owner);
        break;
    case ftAutoInc:
        f = new TAutoIncField(owner);
        break;
    case ftBoolean:
        f = new TBooleanField(owner);
        break;
    case ftFloat:
        f = new TFloatField(owner);
        break;
    case ftCurrency:
        f = new TCurrencyField(owner);
        break;
    case ftDate:
        f = new TDateField(owner);
        break;
    case ftTime:
        f = new TTimeField(owner);
        break;
    case ftDateTime:
        f = new TDateTimeField(owner);
        break;
    case ftMemo:
        f = new TMemoField(owner);
        break;
    case ftGraphic:
        f = new TGraphicField(owner);
        break;
    // Types without a case here get a blob field.
    default:
        f = new TBlobField(owner);
        break;
    }
    return f;
}

} // namespace

// Fields are built from the schema only when none exist, and they are marked default so
// CloseCursor deletes them. Calculated and lookup fields take numbered calc slots in field order.
// Data fields take their schema position plus one, so FieldNo 0 means unbound. For example, schema
// (ID, NAME) with fields NAME and a calculated TOTAL gives NAME FieldNo 2 and TOTAL calc index 0.
void TDataSet::BindFields() {
    const TTableSchema& schema = FCursor->Schema();
    FCalcCount = 0;
    if (FFields.empty()) {
        FDefaultFields = true;
        for (const TFieldDesc& d : schema.Fields) {
            TField* f = CreateDefaultField(d, this);
            f->SetFieldName(d.Name);
            // Only string fields take the column size from the schema.
            if (d.Type == ftString) f->FSize = d.Size;
            f->SetRequired(d.Required);
            // Auto-increment fields start read-only.
            if (d.Type == ftAutoInc) f->SetReadOnly(true);
            AddField(f);
        }
    }
    for (TField* f : FFields) {
        if (f->Calculated() || f->Lookup()) {
            f->Bind(0, ftUnknown, FCalcCount++);
            continue;
        }
        const int n = schema.FieldIndex(f->FieldName());
        // A persistent field absent from the schema stops the opening, and SetActive then closes
        // the cursor.
        if (n < 0) DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        const TFieldDesc& d = schema.Fields[size_t(n)];
        if (!FieldFits(f, d.Type))
            DatabaseError(
                QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                    .arg(f->FieldName(), FieldTypeName(f->DataType()), FieldTypeName(d.Type)));
        f->Bind(n + 1, d.Type, -1);
    }
}

void TDataSet::AddField(TField* field) {
    FFields.push_back(field);
    field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field) {
    FFields.erase(std::remove(FFields.begin(), FFields.end(), field), FFields.end());
    field->FDataSet = nullptr;
    // Links are told the layout changed so that field links rebind by name.
    if (Active() && !ComponentState().Contains(csDestroying)) DataEvent(deLayoutChange, 0);
}

void TDataSet::SetFieldIndex(TField* field, int index) {
    auto it = std::find(FFields.begin(), FFields.end(), field);
    if (it == FFields.end()) return;
    FFields.erase(it);
    // The index is clamped after removal. With 4 fields, for example, any index above 3 moves the
    // field to the end.
    index = std::clamp(index, 0, int(FFields.size()));
    FFields.insert(FFields.begin() + index, field);
    DataEvent(deLayoutChange, 0);
}

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FFields[size_t(index)];
}

TField* TDataSet::FindField(const String& name) const {
    // Names match without regard to case. The first match wins when names repeat.
    for (TField* f : FFields)
        if (SameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const String& name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

void TDataSet::GetFieldNames(TStrings* list) const {
    list->Clear();
    for (TField* f : FFields)
        list->Add(f->FieldName());
}

void TDataSet::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    for (TField* f : FFields)
        if (f->Owner() == root) proc(f);
}

bool TDataSet::CanModify() const {
    // False while no cursor is open.
    return FCursor && FCursor->CanModify();
}

TRecordBuffer* TDataSet::CurrentBuffer() const {
    // While FTempBuffer is set, field reads and writes go to it instead of the active window row.
    if (FTempBuffer) return FTempBuffer;
    return ActiveBuffer();
}

TRecordBuffer* TDataSet::ActiveBuffer() const {
    // Null when the window is empty or the index is out of range.
    if (FRecordCount == 0 || FActiveRecord < 0 || FActiveRecord >= int(FBuffers.size()))
        return nullptr;
    return const_cast<TRecordBuffer*>(&FBuffers[size_t(FActiveRecord)]);
}

// String columns count their size plus one and other columns count 8, plus the buffer struct. For
// example, a 20-character string and an integer give 21 + 8 + sizeof(TRecordBuffer).
int TDataSet::RecordSize() const {
    int n = 0;
    if (FCursor)
        for (const TFieldDesc& d : FCursor->Schema().Fields)
            n += d.Type == ftString ? d.Size + 1 : 8;
    return n + int(sizeof(TRecordBuffer));
}

QVariant TDataSet::FieldStored(const TField* field) const {
    const TRecordBuffer* b = CurrentBuffer();
    if (!b) return QVariant();
    if (field->Calculated() || field->Lookup()) {
        const int i = field->CalcIndex();
        return i >= 0 && size_t(i) < b->Calc.size() ? b->Calc[size_t(i)] : QVariant();
    }
    const int n = field->FieldNo();
    return n > 0 && size_t(n) <= b->Rec.Values.size() ? b->Rec.Values[size_t(n - 1)] : QVariant();
}

// Calculated fields may be written only while calculating or filtering. Data fields need edit,
// insert, key or filter state. Read-only fields may still be written in key and filter states.
void TDataSet::SetFieldStored(TField* field, const QVariant& stored) {
    const bool calc = field->Calculated() || field->Lookup();
    if (calc) {
        if (FState != dsCalcFields && FState != dsFilter)
            DatabaseError(
                QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    } else {
        if (FState != dsEdit && FState != dsInsert && FState != dsSetKey && FState != dsFilter)
            DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
        if (field->ReadOnly() && FState != dsSetKey && FState != dsFilter)
            DatabaseError(
                QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    }
    TRecordBuffer* b = CurrentBuffer();
    if (!b) DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    QVariant* slot = nullptr;
    if (calc) {
        const int i = field->CalcIndex();
        if (i < 0) return;
        // Calc grows to the full calc count, so later indexes fit too.
        if (size_t(i) >= b->Calc.size()) b->Calc.resize(size_t(FCalcCount));
        slot = &b->Calc[size_t(i)];
    } else {
        const int n = field->FieldNo();
        if (n <= 0)
            DatabaseError(QStringLiteral("Field '%1' is not bound").arg(field->FieldName()));
        // Values grows to the schema's column count, not just to n.
        if (size_t(n) > b->Rec.Values.size()) b->Rec.Values.resize(FCursor->Schema().Fields.size());
        slot = &b->Rec.Values[size_t(n - 1)];
    }
    // OnValidate runs after the value is stored so it can read the new value. If it throws, the
    // old value is restored and the exception passes on.
    const QVariant old = *slot;
    *slot = stored;
    if (FState == dsEdit || FState == dsInsert) {
        try {
            field->OnValidate(field);
        } catch (...) {
            *slot = old;
            throw;
        }
    }
    // Writes made while calculating or filtering raise no change events, so they do not trigger
    // DataEvent's recalculation or notify links.
    if (FState == dsCalcFields || FState == dsFilter) return;
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
    field->OnChange(field);
}

int TDataSet::CallWithBuffer(TRecordBuffer* buffer, TDataSetState state,
                             const std::function<int()>& fn) {
    return WithBuffer(buffer, state, fn);
}

void TDataSet::ReopenCursor() {
    // The current record is copied before the old cursor is replaced. The new cursor is then
    // placed on that record, if there was one. The window itself is not re-read here.
    const TEngineRecord* at = FCursor ? FCursor->CurrentRecord() : nullptr;
    const TEngineRecord keep = at ? *at : TEngineRecord();
    const bool had = at != nullptr;
    std::unique_ptr<TCursor> fresh = CreateCursor();
    FCursor = std::move(fresh);
    FFilterHandle = 0;
    InstallCursorFilter();
    if (had) FCursor->SetCurrent(keep);
}

void TDataSet::CalculateFields(TRecordBuffer& buffer) {
    // Calc slots are cleared every time. The handler runs only when one is assigned or calculated
    // fields exist. FInCalc keeps the handler's own writes from starting another calculation.
    buffer.Calc.assign(size_t(FCalcCount), QVariant());
    if (FInCalc || (!OnCalcFields && FCalcCount == 0)) return;
    FInCalc = true;
    try {
        WithBuffer(&buffer, dsCalcFields, [&] { OnCalcFields(this); });
    } catch (...) {
        FInCalc = false;
        throw;
    }
    FInCalc = false;
}

void TDataSet::SetState(TDataSetState value) {
    if (FState == value) return;
    FState = value;
    // Any state change clears FModified.
    FModified = false;
    DataEvent(deUpdateState, 0);
}

void TDataSet::DataEvent(TDataEvent event, qintptr info) {
    // A field change during edit or insert marks the record modified. With AutoCalcFields on, it
    // also recomputes calculated fields for the active row, unless the changed field is itself
    // calculated.
    if (event == deFieldChange) {
        auto* field = reinterpret_cast<TField*>(info);
        if (FState == dsEdit || FState == dsInsert) {
            FModified = true;
            if (FAutoCalcFields && field && !field->Calculated() &&
                (FCalcCount > 0 || OnCalcFields))
                if (TRecordBuffer* b = ActiveBuffer()) CalculateFields(*b);
        }
    }
    // While controls are disabled, only the events that write back records, check browse mode or
    // request focus reach the sources.
    if (ControlsDisabled() && event != deUpdateRecord && event != deCheckBrowseMode &&
        event != deFocusControl)
        return;
    // Iterates over a copy because a handler may detach sources.
    for (TDataSource* ds : std::vector<TDataSource*>(FDataSources))
        ds->DataEvent(event, info);
}

void TDataSet::DisableControls() {
    // Calls nest. The state at the first disable is kept for comparison at the final enable.
    if (FDisableCount++ == 0) FDisableState = FState;
}

void TDataSet::EnableControls() {
    // Extra enables are ignored. On the last one, a state notice goes out only if the state
    // changed while controls were disabled. A full data change goes out only if the dataset was
    // open then and is open now.
    if (FDisableCount == 0) return;
    if (--FDisableCount == 0) {
        if (FDisableState != FState) DataEvent(deUpdateState, 0);
        if (FDisableState != dsInactive && FState != dsInactive) DataEvent(deDataSetChange, 0);
    }
}

// The count is the largest any link asks for, at least 1. While closed, editing or inserting,
// buffers only grow, so the row being edited stays. Otherwise, an empty window re-reads the first
// page and a nonempty one is rebuilt around the active record. For example, shrinking from 10 to 4
// with active record 7 on a bidirectional cursor puts that record at index 3.
void TDataSet::UpdateBufferCount() {
    int wanted = 1;
    for (TDataSource* ds : FDataSources)
        for (TDataLink* l : ds->DataLinks())
            wanted = std::max(wanted, l->FBufferCount);
    if (wanted == FBufferCount) return;
    FBufferCount = wanted;
    if (!Active() || FState == dsInsert || FState == dsEdit) {
        if (int(FBuffers.size()) < FBufferCount) FBuffers.resize(size_t(FBufferCount));
        return;
    }
    if (FRecordCount == 0) {
        FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
        ReadFirstPage();
        return;
    }
    const TEngineRecord center = FBuffers[size_t(FActiveRecord)].Rec;
    const int index = std::min(FActiveRecord, FBufferCount - 1);
    // The current record stays current: so do its beginning and end marks.
    const bool bof = FBof, eof = FEof;
    FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
    FillWindowAround(center, index);
    FBof = bof;
    FEof = eof;
}

// ---- Window of records --------------------------------------------------------

void TDataSet::ClearWindow() {
    // The buffers keep their count; only their contents are reset.
    FRecordCount = 0;
    FActiveRecord = 0;
    for (TRecordBuffer& b : FBuffers)
        b = TRecordBuffer();
}

// Reads the first FBufferCount rows from the start, with the first row active. BOF is always set,
// and EOF only when nothing came back.
void TDataSet::ReadFirstPage() {
    if (int(FBuffers.size()) < FBufferCount) FBuffers.resize(size_t(FBufferCount));
    std::vector<TEngineRecord> rows = FCursor->Fetch(nullptr, true, FBufferCount);
    ClearWindow();
    for (TEngineRecord& r : rows) {
        TRecordBuffer& b = FBuffers[size_t(FRecordCount++)];
        b.Rec = std::move(r);
        CalculateFields(b);
    }
    FActiveRecord = 0;
    FBof = true;
    FEof = FRecordCount == 0;
    // The engine cursor follows the active row.
    UpdateCursorPos();
}

// Puts center at position index when the cursor can move backward; a forward-only cursor puts it
// first. For example, with 5 buffers and index 2, it asks for 2 rows on each side. If only 1
// follows, missing is 1 and one more row is read backward past the earliest one. The window stays
// full and center lands at index 3.
void TDataSet::FillWindowAround(const TEngineRecord& center, int index) {
    if (int(FBuffers.size()) < FBufferCount) FBuffers.resize(size_t(FBufferCount));
    const int behind = FCursor->Bidirectional() ? std::clamp(index, 0, FBufferCount - 1) : 0;
    const int ahead = FBufferCount - 1 - behind;
    std::vector<TEngineRecord> before, after;
    FCursor->FetchAround(center, behind, ahead, before, after);
    // Near either end of the order, the other side fills the rest of the window.
    const int missing = FBufferCount - 1 - int(before.size()) - int(after.size());
    auto fillFrom = [&](std::vector<TEngineRecord>& side, bool forward) {
        std::vector<TEngineRecord> more =
            FCursor->Fetch(side.empty() ? &center : &side.back(), forward, missing);
        side.insert(side.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    };
    // Extra rows come from the side that filled completely. Reading extra rows backward needs a
    // bidirectional cursor.
    if (missing > 0 && int(before.size()) == behind && int(after.size()) < ahead &&
        FCursor->Bidirectional())
        fillFrom(before, false);
    else if (missing > 0 && int(after.size()) == ahead && int(before.size()) < behind)
        fillFrom(after, true);
    ClearWindow();
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        FBuffers[size_t(FRecordCount++)].Rec = std::move(*it);
    // The center row is active at the index the rows before it leave, which near the start can be
    // below the requested index.
    FActiveRecord = FRecordCount;
    FBuffers[size_t(FRecordCount++)].Rec = center;
    for (TEngineRecord& r : after)
        FBuffers[size_t(FRecordCount++)].Rec = std::move(r);
    for (int i = 0; i < FRecordCount; ++i)
        CalculateFields(FBuffers[size_t(i)]);
    // Both marks are cleared even when the window touches an end of the order.
    FBof = FEof = false;
    UpdateCursorPos();
}

// First, a just-written record that the cursor still shows is used as it is. Next, the record is
// re-read by bookmark under a read transaction. Failing that, the nearest following row, then the
// nearest preceding one, is used. If none is found, the window is emptied with both marks set.
void TDataSet::PositionNear(const TEngineRecord& record, int index, bool justWritten) {
    // A record this dataset has just written is the stored one: when the
    // cursor shows it, it needs no reading back.
    if (justWritten && FCursor->Shows(record)) {
        FillWindowAround(record, index);
        return;
    }
    TReadTransaction rt(FCursor->Database());
    TEngineRecord visible;
    if (FCursor->FetchBookmark(record.Bookmark, visible)) {
        FillWindowAround(visible, index);
        return;
    }
    std::vector<TEngineRecord> r = FCursor->Fetch(&record, true, 1);
    if (r.empty() && FCursor->Bidirectional()) r = FCursor->Fetch(&record, false, 1);
    if (r.empty()) {
        ClearWindow();
        FBof = FEof = true;
        return;
    }
    FillWindowAround(r[0], index);
}

void TDataSet::UpdateCursorPos() {
    // Inserted buffers are not pushed to the cursor.
    if (FCursor && FRecordCount > 0 && FActiveRecord < FRecordCount &&
        !FBuffers[size_t(FActiveRecord)].Inserted)
        FCursor->SetCurrent(FBuffers[size_t(FActiveRecord)].Rec);
}

void TDataSet::SetActiveRecord(int value) {
    // Out-of-range values are ignored, and 0 is accepted on an empty window.
    if (value >= 0 && value < std::max(FRecordCount, 1)) FActiveRecord = value;
}

void TDataSet::DoAfterScroll() {
    AfterScroll(this);
}

void TDataSet::First() {
    // CheckBrowseMode settles any pending edit before the window moves.
    CheckBrowseMode();
    BeforeScroll(this);
    ReadFirstPage();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

// Reads the last FBufferCount rows backward and reverses them, so the window is in order with the
// last row active. EOF is set, and BOF only when the window is empty.
void TDataSet::Last() {
    CheckBrowseMode();
    if (!FCursor->Bidirectional())
        DatabaseError(QStringLiteral("Operation not applicable to a unidirectional dataset"));
    BeforeScroll(this);
    std::vector<TEngineRecord> rows = FCursor->Fetch(nullptr, false, FBufferCount);
    ClearWindow();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TRecordBuffer& b = FBuffers[size_t(FRecordCount++)];
        b.Rec = *it;
        CalculateFields(b);
    }
    FActiveRecord = std::max(FRecordCount - 1, 0);
    FEof = true;
    FBof = FRecordCount == 0;
    UpdateCursorPos();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

// Moves within the window first, then reads past its edge in chunks of up to FBufferCount rows.
// Forward rows enter at the end and push the oldest out; backward rows enter at the front. scroll
// nets the buffer shifts, positive forward, and is sent with deDataSetScroll. The return value is
// the signed count actually moved.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    if (distance == 0) return 0;
    if (distance < 0 && !FCursor->Bidirectional())
        DatabaseError(QStringLiteral("Operation not applicable to a unidirectional dataset"));
    BeforeScroll(this);
    int moved = 0, scroll = 0;
    const bool forward = distance > 0;
    int left = std::abs(distance);
    // Moving forward clears BOF unless already at EOF, and moving backward clears EOF unless
    // already at BOF.
    if (forward ? !FEof : !FBof) {
        if (forward)
            FBof = false;
        else
            FEof = false;
    }
    while (left > 0 && FRecordCount > 0) {
        if (forward && FActiveRecord < FRecordCount - 1) {
            ++FActiveRecord;
            --left;
            ++moved;
            continue;
        }
        if (!forward && FActiveRecord > 0) {
            --FActiveRecord;
            --left;
            ++moved;
            continue;
        }
        // At a window edge that is also the end of the order, the move stops short.
        if (forward ? FEof : FBof) break;
        const int want = std::min(left, FBufferCount);
        const TEngineRecord& from = FBuffers[size_t(forward ? FRecordCount - 1 : 0)].Rec;
        std::vector<TEngineRecord> rows = FCursor->Fetch(&from, forward, want);
        for (TEngineRecord& r : rows) {
            if (forward) {
                if (FRecordCount < FBufferCount) {
                    ++FRecordCount;
                } else {
                    // With the window full, the first buffer rotates to the back, where the new
                    // row overwrites it.
                    std::rotate(FBuffers.begin(), FBuffers.begin() + 1,
                                FBuffers.begin() + FRecordCount);
                    ++scroll;
                }
                FActiveRecord = FRecordCount - 1;
            } else {
                if (FRecordCount < FBufferCount)
                    ++FRecordCount;
                else
                    --scroll;
                // The last used buffer rotates to the front for the new row. When the window is
                // full, this drops the last row.
                std::rotate(FBuffers.begin(), FBuffers.begin() + FRecordCount - 1,
                            FBuffers.begin() + FRecordCount);
                FActiveRecord = 0;
            }
            TRecordBuffer& b = FBuffers[size_t(FActiveRecord)];
            b = TRecordBuffer();
            b.Rec = std::move(r);
            CalculateFields(b);
            --left;
            ++moved;
        }
        // A short read means the end of the order was reached.
        if (int(rows.size()) < want) {
            (forward ? FEof : FBof) = true;
            break;
        }
    }
    if (FRecordCount == 0) FBof = FEof = true;
    UpdateCursorPos();
    // Links hear of the scroll only when the position changed, but AfterScroll fires either way.
    if (moved) DataEvent(deDataSetScroll, scroll);
    DoAfterScroll();
    return forward ? moved : -moved;
}

qint64 TDataSet::RecordCount() {
    CheckActive();
    // The count comes from the cursor, not from the window.
    return FCursor->RecordCount();
}

// Rebuilds the window around the engine's current record. If that record cannot be fetched,
// rmExact raises an error. Otherwise the window goes near the cursor's last record, or to the
// first page. With rmCenter, the active index comes from WindowBefore instead of the current one.
void TDataSet::Resync(TResyncModes mode) {
    CheckActive();
    TEngineRecord current;
    if (!FCursor->GetCurrent(current)) {
        if (mode.Contains(rmExact))
            DatabaseError(QStringLiteral("Record not found or changed by another user"));
        if (const TEngineRecord* at = FCursor->CurrentRecord())
            PositionNear(*at, mode.Contains(rmCenter) ? WindowBefore() : FActiveRecord);
        else
            ReadFirstPage();
    } else {
        FillWindowAround(current, mode.Contains(rmCenter) ? WindowBefore() : FActiveRecord);
    }
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
    // Edits are settled and the cursor is set to the active row before re-reading, so Resync can
    // find that row again. BOF and EOF are restored only when the same bookmark is still active.
    CheckBrowseMode();
    UpdateCursorPos();
    // When the same record stays current, so do its beginning and end marks
    // (a grid's thumb stays at the top on the first record).
    const bool bof = FBof, eof = FEof;
    const bool hadRecord = FRecordCount > 0;
    const qint64 current = hadRecord ? FBuffers[size_t(FActiveRecord)].Rec.Bookmark : 0;
    FCursor->DropReadAhead(); // other users' changes show
    InternalRefresh();
    Resync({});
    if (hadRecord && FRecordCount > 0 && FBuffers[size_t(FActiveRecord)].Rec.Bookmark == current) {
        FBof = bof;
        FEof = eof;
    }
}
