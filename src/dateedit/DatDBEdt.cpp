/*
 * Binds the date edit to one field of a dataset through a field data link, whose three callbacks
 * drive it: DataChange loads the field's date into the control, UpdateData writes the control's
 * date back, and ActiveChange blanks or reloads the control as the link's field and dataset come
 * and go. SetModified puts the dataset into edit mode on the first tracked change, with FCanSync
 * cleared so the data change this causes does not reload the control. The DB format enums add a
 * "field display format" choice. That choice maps to the base custom slot, and FieldFormat
 * supplies its text. Every other DB value is cast straight to the base enum, so the leading values
 * of both enums must line up.
 */
#include "DatDBEdt.h"

#include "DBGrids.h"
#include "ScopedChange.h"

#include <QPointer>

// ---- TDBKalendo -----------------------------------------------------------------------

TDBKalendo::TDBKalendo(TComponent* AOwner)
    : TCustomKalendo(AOwner), FDataLink(std::make_unique<TDateEditFieldDataLink>(this)) {
    // Registration is guarded by a static flag, so each construction after the first returns at
    // once.
    RegisterDBDateEditClasses();
    ControlStyle.Include(csReplicatable);
    // The lambdas capture this, so the link must stop calling them before the control goes, which
    // the destructor sees to.
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink->OnActiveChange = [this](TObject*) { ActiveChange(); };
    FCanSync = true;
    // Both formats go through the setters so the base control's own display and edit formats are
    // set to match, not just the DB fields.
    SetDBDisplayFormat(DatDBEdt::dfEditFormat);
    SetDBEditFormat(DatDBEdt::efWindowsShort);
}

TDBKalendo::~TDBKalendo() {
    // Detach runs before the unique_ptr destroys the link and before the base destructor runs,
    // while the callbacks' this is still a whole control.
    FDataLink->Detach();
}

void TDBKalendo::SetDataField(const String& value) {
    FDataLink->SetFieldName(value);
    // A new field name blanks the control or reloads it from the new field at once.
    ActiveChange();
}

void TDBKalendo::SetDataSource(TDataSource* value) {
    AttachDataSource(this, *FDataLink, value);
}

void TDBKalendo::Notification(TComponent* component, TOperation operation) {
    TCustomKalendo::Notification(component, operation);
    // Only the link's own data source being removed clears it; FDataLink is tested because this
    // can run before or after it exists.
    if (FDataLink && DataSourceRemoved(*FDataLink, component, operation)) SetDataSource(nullptr);
}

// ---- Formats --------------------------------------------------------------------------

String TDBKalendo::FieldFormat() const {
    // qobject_cast yields null for any field that is not a date-time field (and for no field), so
    // those, like a date-time field with no display format, fall back to the locale's short date.
    if (auto* f = qobject_cast<TDateTimeField*>(Field()); f && !f->DisplayFormat().isEmpty())
        return f->DisplayFormat();
    return CurrentDateLocale().ShortDateFormat;
}

String TDBKalendo::GetCustomDisplayFormat() {
    if (FDBDisplayFormat == DatDBEdt::dfFieldDisplayFormat) return FieldFormat();
    return TCustomKalendo::GetCustomDisplayFormat();
}

String TDBKalendo::GetCustomEditFormat() {
    if (FDBEditFormat == DatDBEdt::efFieldDisplayFormat) return FieldFormat();
    return TCustomKalendo::GetCustomEditFormat();
}

void TDBKalendo::SetCustomDisplayFormat(const String& value) {
    TCustomKalendo::SetCustomDisplayFormat(value);
    // The base setter selects its custom format only outside loading; the DB value is then copied
    // from whatever the base holds, which outside loading is dfCustom in both enums.
    FDBDisplayFormat = DatDBEdt::TDBDisplayFormat(DisplayFormat());
}

void TDBKalendo::SetCustomEditFormat(const String& value) {
    TCustomKalendo::SetCustomEditFormat(value);
    FDBEditFormat = DatDBEdt::TDBEditFormat(EditFormat());
}

void TDBKalendo::SetDBDisplayFormat(DatDBEdt::TDBDisplayFormat value) {
    FDBDisplayFormat = value;
    // The field's format is shown through the base custom slot; GetCustomDisplayFormat above
    // returns FieldFormat for it instead of the stored custom text.
    SetDisplayFormat(value == DatDBEdt::dfFieldDisplayFormat ? DatEdit::dfCustom
                                                             : DatEdit::TDisplayFormat(value));
}

void TDBKalendo::SetDBEditFormat(DatDBEdt::TDBEditFormat value) {
    FDBEditFormat = value;
    SetEditFormat(value == DatDBEdt::efFieldDisplayFormat ? DatEdit::efCustom
                                                          : DatEdit::TEditFormat(value));
}

// ---- Editing --------------------------------------------------------------------------

bool TDBKalendo::CanModify() {
    // Both the base rules (ReadOnly, grid settings) and the link must allow a change.
    return TCustomKalendo::CanModify() && FDataLink->CanModify();
}

// The first change puts the dataset into edit mode; CanSync keeps the
// resulting data change from reloading the control in mid-keystroke.
void TDBKalendo::SetModified(bool value) {
    // With tracking off (DataChange, Undo of the base) or no field bound, only the base flag is
    // set.
    if (FTrackModified && FDataLink->Field()) {
        if (value) {
            // FCanSync is false only inside this block, so the data change raised by Edit returns
            // early in DataChange instead of rewriting the text mid-keystroke.
            TScopedChange noSync(FCanSync, false);
            FDataLink->Edit();
            // Modified is flagged only if Edit really left the dataset in edit state.
            if (FDataLink->Editing()) FDataLink->Modified();
        } else {
            FDataLink->Reset();
        }
    }
    // The base flag is set in every case, still subject to FTrackModified.
    TCustomKalendo::SetModified(value);
}

void TDBKalendo::Undo() {
    // Unlike the base Undo, the entry date is not restored here; with a bound field and tracking
    // on, SetModified(false) resets the link instead.
    SetModified(false);
    SelectAll();
}

void TDBKalendo::GetDisplayText(bool paintCopy, String& s) {
    TField* f = FDataLink->Field();
    // A painted copy (as a grid draws its replicated cells) shows the field's own value in the
    // display format, not this control's state; for example a field holding 5 March 2024 with
    // format dd/MM/yyyy paints "05/03/2024", and an empty field paints nothing.
    if (paintCopy && f) {
        if (f->Text().isEmpty()) {
            s.clear();
        } else {
            uint16_t y, m, d;
            DecodeDate(f->AsDateTime(), y, m, d);
            s = FormatDateFields(GetCustomDisplayFormat(), y, m, d);
        }
        return;
    }
    TCustomKalendo::GetDisplayText(paintCopy, s);
}

void TDBKalendo::DataChange() {
    TField* f = FDataLink->Field();
    // Ignored while destroying, with no field, or while SetModified has sync suppressed.
    if (ComponentState().Contains(csDestroying) || !f || !FCanSync) return;
    // While the dataset is in set-key state the control is not reloaded.
    if (TDataSet* data = FDataLink->DataSet(); data && data->State() == dsSetKey) return;
    // Cleared directly, because the tracked path below is switched off.
    FModified = false;
    CloseUp();
    // Tracking is off so SetBlank and SetDate, which call SetModified(true), neither mark the
    // control nor put the dataset into edit mode.
    TScopedChange noTracking(FTrackModified, false);
    // A string field limits typing to its size; any other type gets 0, which means no limit.
    SetMaxLength(f->DataType() == ftString ? f->Size() : 0);
    if (f->Text().isEmpty())
        SetBlank(true);
    else
        SetDate(f->AsDateTime());
}

// A date that does not exist is never written; an error while writing
// gives the control the field's value again and goes no further.
void TDBKalendo::UpdateData() {
    TField* f = FDataLink->Field();
    // Nothing is written unless the link is editing.
    if (!f || !FDataLink->Editing()) return;
    try {
        // An emptied text becomes a null only where CanBeBlank allows it; otherwise an invalid
        // date leaves the field untouched.
        if (CanBeBlank() && Text().isEmpty())
            f->Clear();
        else if (IsValidDate(FYear, FMonth, FDay))
            f->SetAsDateTime(FDate);
    } catch (...) {
        // Any exception from the field is swallowed here and the link is reset.
        FDataLink->Reset();
    }
}

void TDBKalendo::ActiveChange() {
    // With no field or an inactive dataset the control is blanked without marking it modified; at
    // design time it shows its component name.
    if (!FDataLink->Field() || !FDataLink->Active()) {
        {
            TScopedChange noTracking(FTrackModified, false);
            SetBlank(true);
        }
        SetText(ComponentState().Contains(csDesigning) ? Name() : String());
        return;
    }
    DataChange();
    // At run time a focused control keeps the edit format, otherwise the display format applies.
    const bool editing = Focused() && !ComponentState().Contains(csDesigning);
    ApplyFormat(editing ? EffectiveEditFormat() : EffectiveDisplayFormat());
}

void TDBKalendo::ExitValidated(DatEdit::TBadDateAction action) {
    // Only the baRestore path posts to the record; baKeepFocus reaches here while the focus is
    // sent back, so nothing is written yet.
    if (action == DatEdit::baRestore) {
        try {
            FDataLink->UpdateRecord();
        } catch (...) {
            // The record refused the value: the user stays to mend it.
            if (CanFocus()) SetFocus();
        }
    }
    // The base exit steps run whether or not the record accepted the value.
    TCustomKalendo::ExitValidated(action);
}

void TDBKalendo::WndProc(TMessage& m) {
    // The data link is answered directly and the message goes no further.
    if (m.Msg == CM_GETDATALINK) {
        m.Result = LRESULT(FDataLink.get());
        return;
    }
    TCustomKalendo::WndProc(m);
}

void RegisterDBDateEditClasses() {
    // The flag makes this run once; later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterDateEditClasses();
    RegisterClasses<TDBKalendo>();
}
