#pragma once
/// @file
/// The dataset model: datasets with states and a window of record buffers,
/// fields, data sources and data links.

#include "Classes.h"
#include "DBEngine.h"
#include "DateTime.h"

#include <QPointer>
#include <memory>

namespace DB {
Q_NAMESPACE
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };
Q_ENUM_NS(TDataSetState)
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
Q_ENUM_NS(TFieldKind)
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl
};
Q_ENUM_NS(TDataEvent)
enum TLocateOption { loCaseInsensitive, loPartialKey };
Q_ENUM_NS(TLocateOption)
enum TResyncMode { rmExact, rmCenter };
Q_ENUM_NS(TResyncMode)
enum TGetMode { gmCurrent, gmNext, gmPrior };
} // namespace DB
using namespace DB;

using TLocateOptions = TSet<TLocateOption>;
using TResyncModes = TSet<TResyncMode>;

class TDataSet;
class TDataSource;
class TField;

/// One record of the dataset's window: the engine's record (stored values of
/// the data fields and the record's identity) and the calculated values.
/// Buffers are plain values: copy one to keep a record.
struct TRecordBuffer {
    DBEngine::TEngineRecord Rec;
    std::vector<QVariant> Calc;
    bool Inserted = false; // a new record not yet written
};

struct TBookmarkData {
    qint64 Value = 0;
    DBEngine::TEngineRecord Record;
};
using TBookmark = std::shared_ptr<const TBookmarkData>;

using TDataSetNotifyEvent = TEvent<TDataSet*>;
using TFilterRecordEvent = TEvent<TDataSet*, bool&>;
using TDataChangeEvent = TEvent<TObject*, TField*>;
using TFieldNotifyEvent = TEvent<TField*>;
using TFieldGetTextEvent = TEvent<TField*, String&, bool>;
using TFieldSetTextEvent = TEvent<TField*, const String&>;

// ---- Fields -------------------------------------------------------------------

class TField : public TComponent {
    Q_OBJECT
    /// Alignment of the value in data-aware controls and grid columns.
    Q_PROPERTY(Classes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_CLASSINFO("default:Alignment", "taLeftJustify")
    /// Marks a field whose value is computed in OnCalcFields rather than read from the table.
    Q_PROPERTY(bool Calculated READ Calculated WRITE SetCalculated STORED false)
    /// The published values are the ones set; unset they follow FieldName and the field's type.
    Q_PROPERTY(QString DisplayLabel READ StoredDisplayLabel WRITE SetDisplayLabel)
    /// Width, in characters, of the field's column in a data grid.
    Q_PROPERTY(int DisplayWidth READ StoredDisplayWidth WRITE SetDisplayWidth)
    Q_CLASSINFO("default:DisplayWidth", "-1")
    /// Input mask that restricts what the user may type into the field.
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    /// Source of the value: the table (fkData), OnCalcFields (fkCalculated) or a lookup.
    Q_PROPERTY(DB::TFieldKind FieldKind READ FieldKind WRITE SetFieldKind)
    Q_CLASSINFO("default:FieldKind", "fkData")
    /// Name of the column in the table that the field stands for.
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    /// Position of the field among its dataset's fields, and of its column in a data grid.
    Q_PROPERTY(int Index READ Index WRITE SetIndex STORED false)
    /// Keeps the user and data-aware controls from changing the value.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Refuses to post the record while the field is empty.
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_CLASSINFO("default:Required", "False")
    /// Whether the field gets a column in a data grid.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    Q_INVOKABLE explicit TField(TComponent* AOwner);
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    TFieldType DataType() const { return FDataType; }
    int FieldNo() const { return FFieldNo; } // schema position + 1; 0 for calculated fields
    int Size() const { return FSize; }
    void SetSize(int value);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool Calculated() const { return FFieldKind == fkCalculated || FFieldKind == fkInternalCalc; }
    void SetCalculated(bool value);
    bool Lookup() const { return FFieldKind == fkLookup; }
    String DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& value);
    int DisplayWidth() const;
    void SetDisplayWidth(int value);
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& value) { FEditMask = value; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind value);
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& value);
    int Index() const;
    void SetIndex(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    bool CanModify() const;
    bool IsNull() const { return !GetStored().isValid(); }
    void Clear() { SetStored(QVariant()); }
    bool IsBlob() const;

    String AsString() const { return GetAsString(); }
    void SetAsString(const String& value) { SetAsStringValue(value); }
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    QVariant AsVariant() const; // null as an invalid QVariant
    void SetAsVariant(const QVariant& value);
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant& value) { SetAsVariant(value); }

    /// The text shown (DisplayText) or edited (Text); OnGetText decides when assigned.
    String DisplayText() const;
    String Text() const;
    void SetText(const String& value); // through OnSetText when assigned

    /// Moves the focus to the control that edits this field.
    void FocusControl();
    /// Raises when the record cannot be written with this field's value.
    void Validate();
    /// The field's value in a record buffer other than the active one.
    QVariant ValueOf(const TRecordBuffer& buffer) const;

    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    /// The dataset binds its data fields to the schema on open.
    void Bind(int fieldNo, TFieldType type, int calcIndex);
    int CalcIndex() const { return FCalcIndex; }

protected:
    virtual String GetAsString() const;
    virtual void SetAsStringValue(const String& value);
    virtual String GetText(bool display) const;
    /// The value in its stored form (see DBEngine::ToStorage), from the active buffer.
    QVariant GetStored() const;
    void SetStored(const QVariant& stored);
    /// Converts a presented value to its stored form; raises the classic
    /// conversion errors for values that do not fit.
    virtual QVariant Convert(const QVariant& value) const;
    virtual int DefaultWidth() const { return 10; }
    [[noreturn]] void ConvertFailed(const String& text, const char* typeName) const;
    QVariant Presented() const { return DBEngine::FromStorage(FDataType, GetStored()); }
    void Notification(TComponent* component, TOperation operation) override;
    friend class TDataSet;

    TDataSet* FDataSet = nullptr;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;

private:
    int FFieldNo = 0;
    int FCalcIndex = -1;
    TAlignment FAlignment = taLeftJustify;
    String FDisplayLabel;
    int FDisplayWidth = -1;
    String FEditMask;
    TFieldKind FFieldKind = fkData;
    String FFieldName;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FVisible = true;
    const String& StoredDisplayLabel() const { return FDisplayLabel; }
    int StoredDisplayWidth() const { return FDisplayWidth; }
};

class TStringField : public TField {
    Q_OBJECT
    /// Most characters the field holds.
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_CLASSINFO("default:Size", "20")
public:
    Q_INVOKABLE explicit TStringField(TComponent* AOwner);

protected:
    QVariant Convert(const QVariant& value) const override;
    int DefaultWidth() const override { return FSize; }
};

class TNumericField : public TField {
    Q_OBJECT
    /// Format of the number while it is shown, such as "#,##0.00"; empty uses the default.
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    /// Format of the number while the user edits it; empty uses DisplayFormat.
    Q_PROPERTY(QString EditFormat READ EditFormat WRITE SetEditFormat)
public:
    Q_INVOKABLE explicit TNumericField(TComponent* AOwner);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& value);
    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& value);

protected:
    String FDisplayFormat, FEditFormat;
};

class TIntegerField : public TNumericField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIntegerField(TComponent* AOwner);
    int MinValue() const { return FMin; }
    int MaxValue() const { return FMax; }

protected:
    QVariant Convert(const QVariant& value) const override;
    String GetText(bool display) const override;
    int DefaultWidth() const override { return 11; }
    int FMin, FMax;
};

class TSmallintField : public TIntegerField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSmallintField(TComponent* AOwner);

protected:
    int DefaultWidth() const override { return 6; }
};

class TAutoIncField : public TIntegerField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAutoIncField(TComponent* AOwner);
};

class TFloatField : public TNumericField {
    Q_OBJECT
    /// Formats the value as money when no DisplayFormat or EditFormat is set.
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
    Q_CLASSINFO("default:Currency", "False")
    /// Significant digits shown when no DisplayFormat is set.
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_CLASSINFO("default:Precision", "15")
public:
    Q_INVOKABLE explicit TFloatField(TComponent* AOwner);
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int value);

protected:
    QVariant Convert(const QVariant& value) const override;
    String GetText(bool display) const override;
    String GetAsString() const override;
    int DefaultWidth() const override { return 10; }
    bool FCurrency = false;
    int FPrecision = 15;
};

class TCurrencyField : public TFloatField {
    Q_OBJECT
    Q_CLASSINFO("default:Currency", "True")
public:
    Q_INVOKABLE explicit TCurrencyField(TComponent* AOwner);
};

class TBooleanField : public TField {
    Q_OBJECT
    /// Texts for true and false, separated by ";", as in "Yes;No".
    Q_PROPERTY(QString DisplayValues READ DisplayValues WRITE SetDisplayValues)
public:
    Q_INVOKABLE explicit TBooleanField(TComponent* AOwner);
    const String& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const String& value);

protected:
    QVariant Convert(const QVariant& value) const override;
    String GetText(bool display) const override;
    String GetAsString() const override { return GetText(false); }
    int DefaultWidth() const override { return 5; }
    String FDisplayValues;
    String FTrue = QStringLiteral("True"), FFalse = QStringLiteral("False");
};

class TDateTimeField : public TField {
    Q_OBJECT
    /// Format of the date and time while they are shown; empty uses the system's short format.
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
public:
    Q_INVOKABLE explicit TDateTimeField(TComponent* AOwner);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& value);

protected:
    QVariant Convert(const QVariant& value) const override;
    String GetText(bool display) const override;
    /// As many characters as the longest text the field shows.
    int DefaultWidth() const override;
    String FDisplayFormat;

private:
    String TextOf(TDateTime value, bool display) const;
};

class TDateField : public TDateTimeField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDateField(TComponent* AOwner);
};

class TTimeField : public TDateTimeField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTimeField(TComponent* AOwner);
};

class TBlobField : public TField {
    Q_OBJECT
    /// Bytes of the blob kept in the table's record; the rest is stored apart.
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_CLASSINFO("default:Size", "0")
public:
    Q_INVOKABLE explicit TBlobField(TComponent* AOwner);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value);
    /// The value as the engine holds it for the current record, not the edit buffer.
    QByteArray StoredBytes() const;

protected:
    String GetText(bool display) const override;
    String GetAsString() const override;
    QVariant Convert(const QVariant& value) const override;
    virtual String BlobLabel() const { return QStringLiteral("Blob"); }
};

class TMemoField : public TBlobField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemoField(TComponent* AOwner);

protected:
    String GetAsString() const override;
    QVariant Convert(const QVariant& value) const override;
    String BlobLabel() const override { return QStringLiteral("Memo"); }
};

class TGraphicField : public TBlobField {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphicField(TComponent* AOwner);

protected:
    String BlobLabel() const override { return QStringLiteral("Graphic"); }
};

// ---- Datasets -----------------------------------------------------------------

class TDataSet : public TComponent {
    Q_OBJECT
    /// Opens the dataset when set, fetching its records; closes it when cleared.
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_CLASSINFO("default:Active", "False")
    /// Fires OnCalcFields on every field change while editing, not only on fetching a record.
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)
    Q_CLASSINFO("default:AutoCalcFields", "True")
    /// Condition that records must meet to be seen while Filtered is set.
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    /// Hides the records that do not meet Filter or OnFilterRecord.
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_CLASSINFO("default:Filtered", "False")
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // State and opening.
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    bool CanModify() const;
    bool IsEmpty() const { return FRecordCount == 0; }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    virtual qint64 RecordCount();
    /// Whether the dataset knows the number of its active record and its
    /// record count without walking its records (a query result does; a
    /// table walked by keyset seeks does not).
    virtual bool IsSequenced() { return false; }
    /// The 1-based number of the active record, or -1 when not known.
    virtual int RecNo() { return -1; }
    void Refresh();
    void Resync(TResyncModes mode);
    void UpdateCursorPos(); // puts the engine cursor on the active record

    // Editing.
    void Edit();
    void Insert();
    void Append();
    virtual void Post();
    virtual void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();
    void ClearFields();

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Fields.
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int index) const;
    const std::vector<TField*>& FieldList() const { return FFields; }
    TField* FieldByName(const String& name) const;
    TField* FindField(const String& name) const;
    void GetFieldNames(TStrings* list) const;
    bool DefaultFields() const { return FDefaultFields; }

    // Bookmarks.
    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) { bookmark.reset(); }
    bool BookmarkValid(const TBookmark& bookmark);
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // Search and filter.
    bool Locate(const String& keyFields, const QVariant& keyValues, TLocateOptions options);
    /// Moves to the first record, in the dataset's order, for which `matches`
    /// holds while the fields read that record: from the first record, or
    /// from the current one (included). Records are read in pages, not one
    /// Next at a time; without a match the dataset stays where it was. A
    /// prefilter lets the engine skip rows that cannot match; `matches`
    /// still decides every row it reads.
    bool LocateRecord(const std::function<bool()>& matches, bool fromFirst,
                      const DBEngine::TTextPrefilter* prefilter = nullptr);
    const String& Filter() const { return FFilterText; }
    void SetFilter(const String& value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);

    /// The record window shared by the data links.
    int BufferCount() const { return FBufferCount; }
    int ActiveRecord() const { return FActiveRecord; }
    void SetActiveRecord(int value);
    int WindowRecordCount() const { return FRecordCount; }
    TRecordBuffer* ActiveBuffer() const;
    TRecordBuffer* Buffer(int index) { return &FBuffers[size_t(index)]; }
    int RecordSize() const; // bytes of a record's data
    DBEngine::TCursor* Handle() const { return FCursor.get(); }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TFilterRecordEvent OnFilterRecord;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void Loaded() override;

    /// Used by fields and links.
    void DataEvent(TDataEvent event, qintptr info);
    void SetFieldStored(TField* field, const QVariant& stored);
    QVariant FieldStored(const TField* field) const;

protected:
    /// What a concrete dataset supplies: its engine cursor.
    virtual std::unique_ptr<DBEngine::TCursor> CreateCursor() = 0;
    virtual void CursorOpened() {}
    virtual void CursorClosing() {}
    /// The record buffer fields read from (the key buffer in dsSetKey ...).
    virtual TRecordBuffer* CurrentBuffer() const;

    void CheckActive() const;
    void CheckInactive() const;
    [[noreturn]] void DatabaseError(const String& message) const;
    void SetState(TDataSetState value);
    /// Rebuilds the window around `center` (kept at `index` when possible).
    void FillWindowAround(const DBEngine::TEngineRecord& center, int index);
    /// Records a window centred on its current record shows before and after it.
    int WindowBefore() const { return (FBufferCount - 1) / 2; }
    int WindowAfter() const { return FBufferCount - 1 - WindowBefore(); }
    /// As FillWindowAround, or around the nearest visible record when `record`
    /// is gone, filtered out or out of range.
    void PositionNear(const DBEngine::TEngineRecord& record, int index, bool justWritten = false);
    void ClearWindow();
    /// Re-reads the data from the engine (a query runs again).
    virtual void InternalRefresh() {}
    void OpenFromCursor(); // (re)reads the first page after the cursor changed
    /// Replaces the engine cursor (a query runs again), keeping the position
    /// it was on for a following Resync.
    void ReopenCursor();
    /// Calls `fn` with the fields reading from `buffer`, in `state`.
    int CallWithBuffer(TRecordBuffer* buffer, TDataSetState state, const std::function<int()>& fn);
    void ReadFirstPage();
    void CalculateFields(TRecordBuffer& buffer);
    void InstallCursorFilter();
    bool RecordAccepted(const DBEngine::TEngineRecord& record);
    void DoAfterScroll();
    /// Runs `fn` with the fields reading from `buffer`, in `state`.
    template <class F> auto WithBuffer(TRecordBuffer* buffer, TDataSetState state, F&& fn);

    std::unique_ptr<DBEngine::TCursor> FCursor;
    std::vector<TRecordBuffer> FBuffers;
    int FBufferCount = 1;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    bool FBof = true, FEof = true;
    TDataSetState FState = dsInactive;
    TRecordBuffer* FTempBuffer = nullptr; // fields read this buffer when set
    bool FModified = false;

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;
    void OpenCursor();
    void CloseCursor();
    void BindFields();
    void AddField(TField* field);
    void RemoveField(TField* field);
    void SetFieldIndex(TField* field, int index);
    void UpdateBufferCount();
    void CheckFieldsForPost();
    bool EvaluateFilter(const TRecordBuffer& buffer);

    std::vector<TField*> FFields;
    std::vector<TDataSource*> FDataSources;
    bool FDefaultFields = false;
    bool FAutoCalcFields = true;
    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    bool FActiveOnLoad = false;
    String FFilterText;
    bool FFiltered = false;
    DBEngine::TFilterHandle FFilterHandle = 0;
    TRecordBuffer FEditOriginal;           // the active record before Edit
    DBEngine::TEngineRecord FInsertReturn; // where Cancel of an insert returns
    bool FHasInsertReturn = false;
    int FCalcCount = 0;
    bool FInCalc = false;
};

// ---- Data links and sources ---------------------------------------------------

class TDataLink : public TPersistent {
    Q_OBJECT
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value);
    /// The link's window over the dataset's buffers.
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    int RecordCount() const;
    bool Edit();
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    friend class TDataSet;
    void DataEvent(TDataEvent event, qintptr info);
    void SetActive(bool value);
    void SetEditing(bool value);
    void UpdateRange();
    void UpdateState();

    TDataSource* FDataSource = nullptr;
    int FFirstRecord = 0;
    int FBufferCount = 1;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};

class TFieldDataLink : public TDataLink {
    Q_OBJECT
public:
    TFieldDataLink();

    TField* Field() const { return FField; }
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& value);
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* value) { FControl = value; }
    bool CanModify() const;
    /// Editing, and the field can be changed.
    bool Editing() const { return FFieldEditing; }
    /// Marks the control's value as changed: UpdateData will write it.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    /// Gives the control the field's value again, dropping its change.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;
    /// The field asked for the focus (TField::FocusControl) and this link's control should take it.
    TNotifyEvent OnFocusRequest;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* value);
    TField* FField = nullptr;
    String FFieldName;
    TComponent* FControl = nullptr;
    bool FModified = false;
    bool FFieldEditing = false;
};

class TDataSource : public TComponent {
    Q_OBJECT
    /// Puts the dataset into edit mode as soon as the user starts changing a data-aware control.
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_CLASSINFO("default:AutoEdit", "True")
    /// Dataset whose records the data source passes to its linked controls.
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    /// Connects the linked controls to DataSet; cleared, they show nothing.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_CLASSINFO("default:Enabled", "True")
public:
    Q_INVOKABLE explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TDataSetState State() const { return FState; }
    void Edit();
    bool IsLinkedTo(TDataSet* dataSet) const;
    const std::vector<TDataLink*>& DataLinks() const { return FDataLinks; }

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void DataEvent(TDataEvent event, qintptr info);
    void NotifyDataLinks(TDataEvent event, qintptr info);
    void SetState(TDataSetState value);
    void UpdateState();

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
};

/// Registers every component class of the data access units for form resources.
void RegisterDBClasses();
