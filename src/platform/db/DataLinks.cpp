// Data links and data sources: how controls follow a dataset's records and states.
#include "DBInternal.h"

using namespace DBEngine;

// ---- TDataLink ----------------------------------------------------------------

TDataLink::TDataLink() = default;

// Detaching through SetDataSource removes this link from its source's list, so the source keeps no
// pointer to a destroyed link.
TDataLink::~TDataLink() {
    SetDataSource(nullptr);
}

// The source's AddDataLink and RemoveDataLink set FDataSource and call UpdateState, so this method
// never writes the field itself. Moving to a new source leaves the old one first.
void TDataLink::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    if (FDataSource) FDataSource->RemoveDataLink(this);
    if (value) value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value) {
    if (FReadOnly == value) return;
    FReadOnly = value;
    UpdateState();
}

// Values below 1 become 1. While active, the dataset recomputes its buffer count as the largest
// any link asks for, and then this link's view is refitted around the active record.
void TDataLink::SetBufferCount(int value) {
    value = std::max(value, 1);
    if (FBufferCount == value) return;
    FBufferCount = value;
    if (FActive) {
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

// Converts the dataset's window index into this link's view. For example, with FFirstRecord 2 and
// dataset active record 4, the link sees record 2. In key-editing state the link sees one record,
// at 0.
int TDataLink::ActiveRecord() const {
    if (!FActive || FDataSource->State() == dsSetKey) return 0;
    return DataSet()->ActiveRecord() - FFirstRecord;
}

void TDataLink::SetActiveRecord(int value) {
    if (FActive && FDataSource->State() != dsSetKey)
        DataSet()->SetActiveRecord(value + FFirstRecord);
}

int TDataLink::RecordCount() const {
    if (!FActive) return 0;
    if (FDataSource->State() == dsSetKey) return 1;
    // The result lies between 0 and this link's buffer count. For example, with a window of 10
    // records, a first record of 7 and a buffer count of 5, the result is 3. In key-editing state
    // there is exactly one record.
    return std::clamp(DataSet()->WindowRecordCount() - FFirstRecord, 0, FBufferCount);
}

// This only asks the source to edit, which happens when the source auto-edits and is browsing. The
// result is FEditing as refreshed by the state events that follow.
bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    return FEditing;
}

// FUpdating makes DataEvent ignore the field changes raised while UpdateData writes values back.
// It is reset on both the normal path and the exception path.
void TDataLink::UpdateRecord() {
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

// Slides the view just enough to keep the dataset's active record inside it. For example, with
// buffer count 3, FFirstRecord 0 and active record 4, first becomes 2. With a window count of 5,
// min(2, 5-3) keeps it at 2.
void TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (!ds) return;
    const int active = ds->ActiveRecord();
    int first = FFirstRecord;
    if (active > first + FBufferCount - 1) first = active - FBufferCount + 1;
    if (active < first) first = active;
    // Show a full window when the dataset holds one.
    first = std::min(first, std::max(ds->WindowRecordCount() - FBufferCount, 0));
    // The result is never negative, which matters when the window holds fewer records than the
    // buffer count.
    FFirstRecord = std::max(first, 0);
}

// Editing also counts dsSetKey. It requires an active link that is not read-only.
void TDataLink::UpdateState() {
    const bool active = FDataSource && FDataSource->State() != dsInactive;
    SetActive(active);
    const TDataSetState s = FDataSource ? FDataSource->State() : dsInactive;
    SetEditing(active && !FReadOnly && (s == dsEdit || s == dsInsert || s == dsSetKey));
}

// Going active makes the dataset size its buffers for this link before the range is computed.
// Going inactive resets the view to the window start. ActiveChanged runs after the new value is
// stored.
void TDataLink::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    if (value) {
        DataSet()->UpdateBufferCount();
        UpdateRange();
    } else {
        FFirstRecord = 0;
    }
    ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
    if (FEditing == value) return;
    FEditing = value;
    EditingChanged();
}

// deUpdateState is handled even while inactive, because it is the event that can make the link
// active.
void TDataLink::DataEvent(TDataEvent event, qintptr info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        // Changes raised during this link's own UpdateRecord are skipped, so the control is not
        // reloaded with what it just wrote. info carries the changed field, or 0 for the whole
        // record.
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        int count = 0;
        if (FDataSource->State() != dsSetKey) {
            // For a scroll, info is how far the dataset's buffers shifted, positive forward. The
            // view is first shifted back by that amount, then refitted. For example, info 2 and
            // FFirstRecord 3 give 1. If UpdateRange keeps 1, the count passed on is 2+1-3 = 0.
            const int before = FFirstRecord;
            if (event == deDataSetScroll) FFirstRecord = std::max(FFirstRecord - int(info), 0);
            UpdateRange();
            // Records moved up by the dataset's scroll and by the link's own shift.
            count = event == deDataSetScroll ? int(info) + FFirstRecord - before : 0;
        }
        if (event == deDataSetChange)
            DataSetChanged();
        else if (event == deDataSetScroll)
            DataSetScrolled(count);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        // info points to a field pointer, which a link may clear to claim the focus request.
        FocusControl(reinterpret_cast<TField**>(info));
        break;
    default:
        break;
    }
}

// ---- TFieldDataLink -----------------------------------------------------------

TFieldDataLink::TFieldDataLink() = default;

// The field is rebound at once. When the link is active, FieldByName raises an error for an
// unknown name.
void TFieldDataLink::SetFieldName(const String& value) {
    if (FFieldName == value) return;
    FFieldName = value;
    UpdateField();
}

// Without a bound field this is false.
bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && FField && FField->CanModify();
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

// Changing the field re-evaluates field editing, then tells the control to reload its value.
void TFieldDataLink::SetField(TField* value) {
    if (FField == value) return;
    FField = value;
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField() {
    // An inactive link or an empty name leaves the link without a field.
    SetField(Active() && !FFieldName.isEmpty() ? DataSet()->FieldByName(FFieldName) : nullptr);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    OnActiveChange(this);
}

// FFieldEditing combines the link's editing state with whether the field can be modified. Each
// change clears FModified, so an edit started under the old state is not written back.
void TFieldDataLink::EditingChanged() {
    const bool editing = TDataLink::Editing() && CanModify();
    if (editing == FFieldEditing) return;
    FFieldEditing = editing;
    FModified = false;
    OnEditingChange(this);
}

void TFieldDataLink::FocusControl(TField** field) {
    // Only a link that shows the requested field and has a control takes the request. Clearing
    // *field keeps later links from also taking it.
    if (field && *field && *field == FField && FControl) {
        *field = nullptr;
        OnFocusRequest(this);
    }
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field means the whole record changed. Any other field matters only when it is this
    // link's field. The pending edit flag is dropped because the control reloads.
    if (!field || field == FField) {
        FModified = false;
        OnDataChange(this);
    }
}

void TFieldDataLink::UpdateData() {
    // Values go back only when the control marked them modified, and only through a bound field.
    // The flag is cleared either way.
    if (FModified) {
        if (FField) OnUpdateData(this);
        FModified = false;
    }
}

// ---- TDataSource --------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {
    PublishEvent("OnDataChange", OnDataChange);
    PublishEvent("OnStateChange", OnStateChange);
    PublishEvent("OnUpdateData", OnUpdateData);
}

TDataSource::~TDataSource() {
    Destroying();
    // Each SetDataSource(nullptr) ends in RemoveDataLink, which erases that link, so the loop
    // empties the list.
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

// Links follow the source, so buffer counts are recomputed on both the old and the new dataset.
// The dataset's destructor detaches its sources. Notification handles a dataset that is freed
// first.
void TDataSource::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    if (FDataSet) {
        auto& list = FDataSet->FDataSources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FDataSet->RemoveFreeNotification(this);
        RemoveFreeNotification(FDataSet);
        FDataSet->UpdateBufferCount();
    }
    FDataSet = value;
    if (value) {
        value->FDataSources.push_back(this);
        value->FreeNotification(this);
        value->UpdateBufferCount();
    }
    UpdateState();
}

// A disabled source reports dsInactive, which deactivates every link.
void TDataSource::SetEnabled(bool value) {
    FEnabled = value;
    UpdateState();
}

// Starts editing only from browse state with AutoEdit on; otherwise the call does nothing.
void TDataSource::Edit() {
    if (FAutoEdit && FDataSet && FState == dsBrowse) FDataSet->Edit();
}

// Walks from this source's dataset through each dataset's MasterSource property. The walk stops at
// a source without a dataset, at a master that is missing or not a TDataSource, or at a master
// that is the source itself.
bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
    // A master source links datasets into a chain: follow it.
    for (const TDataSource* s = this; s && s->FDataSet;) {
        if (s->FDataSet == dataSet) return true;
        const TDataSource* next = nullptr;
        if (QObject* p = s->FDataSet->property("MasterSource").value<QObject*>())
            next = qobject_cast<const TDataSource*>(p);
        if (next == s) break;
        s = next;
    }
    return false;
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Drops a dataset that is being freed, so no pointer to it remains.
    if (operation == opRemove && component == FDataSet) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* link) {
    FDataLinks.push_back(link);
    link->FDataSource = this;
    // The buffer count is recomputed before UpdateState, so a link going active finds the dataset
    // already sized for it.
    if (FDataSet) FDataSet->UpdateBufferCount();
    link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
    // FDataSource is cleared before UpdateState, so the link sees no source and goes inactive. The
    // dataset then resizes to the needs of the remaining links.
    link->FDataSource = nullptr;
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), link), FDataLinks.end());
    link->UpdateState();
    if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent event, qintptr info) {
    // Iterates over a copy because a handler may add or remove links. Each link is checked against
    // the live list, so one removed during the loop is skipped.
    for (TDataLink* l : std::vector<TDataLink*>(FDataLinks))
        if (std::find(FDataLinks.begin(), FDataLinks.end(), l) != FDataLinks.end())
            l->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info) {
    // State updates pass even while inactive, since they may activate the source. Every other
    // event is dropped while inactive.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive) return;
    // Links get the event before the source's own OnDataChange and OnUpdateData handlers.
    NotifyDataLinks(event, info);
    switch (event) {
    case deFieldChange:
        OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::UpdateState() {
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
    if (FState == value) return;
    FState = value;
    // Links learn of the state through deUpdateState before OnStateChange fires.
    NotifyDataLinks(deUpdateState, 0);
    OnStateChange(this);
}
