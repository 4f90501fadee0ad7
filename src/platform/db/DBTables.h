#pragma once
/// @file
/// Tables and queries on the database engine.

#include "DB.h"

#include <optional>

// ---- Index definitions --------------------------------------------------------

struct TIndexDef {
    String Name;   // empty for the primary index
    String Fields; // "A;B"
    bool Primary = false;
    bool Unique = false;
    bool CaseInsensitive = false;
};

class TIndexDefs {
public:
    int Count() const { return int(FItems.size()); }
    const TIndexDef& Items(int index) const { return FItems.at(size_t(index)); }
    const TIndexDef* Find(const String& name) const;
    void Assign(const DBEngine::TTableSchema& schema);
    void Clear() { FItems.clear(); }
    bool Updated = false;

private:
    std::vector<TIndexDef> FItems;
};

// ---- Parameters ---------------------------------------------------------------

class TParam {
public:
    explicit TParam(const String& name = String()) : FName(name) {}
    const String& Name() const { return FName; }
    void SetName(const String& value) { FName = value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType value) { FDataType = value; }
    bool Bound() const { return FBound; }
    void SetBound(bool value) { FBound = value; }
    bool IsNull() const { return !FValue.isValid(); }
    void Clear();
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant& value);
    String AsString() const { return FValue.toString(); }
    void SetAsString(const String& value);
    int AsInteger() const { return FValue.toInt(); }
    void SetAsInteger(int value);
    double AsFloat() const { return FValue.toDouble(); }
    void SetAsFloat(double value);
    bool AsBoolean() const { return FValue.toBool(); }
    void SetAsBoolean(bool value);
    TDateTime AsDateTime() const { return FValue.toDouble(); }
    void SetAsDateTime(TDateTime value);
    void SetAsDate(TDateTime value);

private:
    String FName;
    TFieldType FDataType = ftUnknown;
    QVariant FValue;
    bool FBound = false;
};

class TParams {
public:
    int Count() const { return int(FItems.size()); }
    TParam* Items(int index) const { return FItems.at(size_t(index)).get(); }
    TParam* FindParam(const String& name) const;
    TParam* ParamByName(const String& name) const; // EDatabaseError when missing
    TParam* CreateParam(TFieldType type, const String& name);
    void Clear() { FItems.clear(); }
    /// Copies names, types and values.
    void Assign(const TParams& source);
    /// Keeps the values of parameters whose names stay.
    void Rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};

// ---- TTable -------------------------------------------------------------------

class TTable;

class TMasterDataLink : public TDataLink {
    Q_OBJECT
public:
    explicit TMasterDataLink(TTable* table) : FTable(table) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(TField* field) override;

private:
    TTable* FTable;
};

/// A record filter callback on a table's cursor: the dataset's fields read
/// the candidate record (`buffer`) while it runs. Non-zero accepts.
using TRecordFilterCallback =
    std::function<int(void* clientData, TRecordBuffer* buffer, qint64 physRecNo)>;

class TTable : public TDataSet {
    Q_OBJECT
    /// Keeps edits in a local cache until ApplyUpdates writes them to the table.
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE SetCachedUpdates)
    Q_CLASSINFO("default:CachedUpdates", "False")
    /// Alias or directory of the database the dataset belongs to.
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    /// Opens the table so that no other application can use it at the same time.
    Q_PROPERTY(bool Exclusive READ Exclusive WRITE SetExclusive)
    Q_CLASSINFO("default:Exclusive", "False")
    /// Fields, separated by ";", whose index orders the records; an alternative to IndexName.
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    /// Secondary index that orders the records; empty uses the primary index.
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    /// Fields, separated by ";", of the master dataset that this table's index must match.
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    /// Data source of the master dataset whose current record limits the records shown.
    Q_PROPERTY(TDataSource* MasterSource READ MasterSource WRITE SetMasterSource)
    /// Opens the table for reading only.
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_CLASSINFO("default:ReadOnly", "False")
    /// Name of the table in the database.
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
public:
    Q_INVOKABLE explicit TTable(TComponent* AOwner);
    ~TTable() override;

    const String& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& value);
    const String& TableName() const { return FTableName; }
    void SetTableName(const String& value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool value) { FExclusive = value; }
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool value) { FCachedUpdates = value; }

    /// Indexes: by name or by the fields they lead with; setting one clears the other.
    const String& IndexName() const { return FIndexName; }
    void SetIndexName(const String& value);
    const String& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const String& value);
    int IndexFieldCount() const;
    TField* IndexFields(int index) const; // null when the field is not among the dataset's fields
    TIndexDefs& IndexDefs();
    void GetIndexNames(TStrings* list);

    /// Master-detail: the detail shows the records whose leading index fields
    /// equal the master's MasterFields.
    TDataSource* MasterSource() const { return FMasterLink.DataSource(); }
    void SetMasterSource(TDataSource* value);
    const String& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const String& value);

    // Key buffers.
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    bool FindKey(const QVariantList& keyValues);
    void FindNearest(const QVariantList& keyValues);
    bool KeyExclusive() const;
    void SetKeyExclusive(bool value);
    int KeyFieldCount() const;
    void SetKeyFieldCount(int value);

    // Ranges.
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const QVariantList& startValues, const QVariantList& endValues);
    /// Key fields of the applied range start (0: no range).
    int RangeStartFieldCount() const { return int(FRangeStartKey.size()); }
    bool HasRange() const { return RangeStartFieldCount() > 0 || !FRangeEndKey.empty(); }
    /// Takes the range off the engine cursor only (the range buffers stay).
    void ResetCursorRange();

    /// Moves to the record another table component over the same table is on.
    void GotoCurrent(TTable* table);

    /// Shows only the records whose field `fieldName` holds `text` as `how` asks,
    /// by the field's text index when it has one, else by a scan with the same result.
    /// An empty text shows every record again. The dataset moves to its first record.
    /// It holds together with the range, the master's records and the filters,
    /// keeps the order of the current index, and stays set when the dataset
    /// closes and opens again.
    void SetTextFilter(const String& fieldName, const String& text, TTextMatch how,
                       bool ignoreAccents);
    void CancelTextFilter();
    bool TextFiltered() const { return FTextFilter.has_value(); }
    /// Whether the table has a text index over the field.
    bool HasTextIndex(const String& fieldName) const;

    /// The engine cursor's record filters with callbacks.
    DBEngine::TFilterHandle AddRecordFilter(void* clientData, int priority,
                                            TRecordFilterCallback callback);
    void ActivateRecordFilter(DBEngine::TFilterHandle handle, bool active);
    void DropRecordFilter(DBEngine::TFilterHandle handle);
    /// Sets the engine cursor before its first record.
    void SetToBegin();
    /// Puts the engine cursor on the record whose index key equals the key in
    /// `buffer`; raises EDBEngineError (ecRecordNotFound) when there is none.
    void GetRecordForKey(const TRecordBuffer& buffer);
    /// The committed value of a field of the current record (not the edit buffer).
    QVariant ReadStoredValue(TField* field);

    /// Creates the table from field and index descriptions, and the
    /// database file of the folder when it has none.
    static void CreateTable(const String& databaseName, const DBEngine::TTableSchema& schema);

    void MasterChanged();

protected:
    std::unique_ptr<DBEngine::TCursor> CreateCursor() override;
    void CursorOpened() override;
    TRecordBuffer* CurrentBuffer() const override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCount };
    struct TKeyBuffer {
        TRecordBuffer Buf;
        bool Exclusive = false;
        int FieldCount = 0; // 0: up to the last assigned key field
    };
    DBEngine::TTableCursor* Cursor() const;
    void SetKeyBuffer(TKeyIndex index, bool clear);
    std::vector<DBEngine::TValue> KeyOf(const TKeyBuffer& key) const;
    void ApplyIndex();
    void SwitchIndex();
    void ApplyMasterRange();
    void PositionOn(const DBEngine::TEngineRecord& record);
    void CheckTableName() const;
    DBEngine::TTableSchema StoredSchema() const;
    void ApplyTextFilter();

    String FDatabaseName;
    String FTableName;
    bool FReadOnly = false;
    bool FExclusive = false;
    bool FCachedUpdates = false;
    String FIndexName;
    String FIndexFieldNames;
    String FMasterFields;
    TMasterDataLink FMasterLink;
    TKeyBuffer FKeys[kiCount];
    TKeyIndex FKeyIndex = kiLookup;
    std::vector<DBEngine::TValue> FRangeStartKey, FRangeEndKey;
    bool FRangeStartExclusive = false, FRangeEndExclusive = false;
    std::vector<DBEngine::TValue> FMasterKey;
    bool FMasterApplied = false;
    TIndexDefs FIndexDefs;
    std::optional<DBEngine::TTextFilter> FTextFilter; // Field: number in the table's schema
};

// ---- TQuery -------------------------------------------------------------------

class TQuery;

class TQueryDataLink : public TDataLink {
    Q_OBJECT
public:
    explicit TQueryDataLink(TQuery* query) : FQuery(query) {}

protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;

private:
    TQuery* FQuery;
};

class TQuery : public TDataSet {
    Q_OBJECT
    /// Asks to check live edits against the WHERE clause; stored, but not enforced yet.
    Q_PROPERTY(bool Constrained READ Constrained WRITE SetConstrained)
    Q_CLASSINFO("default:Constrained", "False")
    /// Alias or directory of the database the dataset belongs to.
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    /// Data source whose current record fills the query's parameters of the same name.
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    /// Rebuilds the parameter list whenever the SQL text changes.
    Q_PROPERTY(bool ParamCheck READ ParamCheck WRITE SetParamCheck)
    Q_CLASSINFO("default:ParamCheck", "True")
    /// Asks for an editable result set instead of a read-only one.
    Q_PROPERTY(bool RequestLive READ RequestLive WRITE SetRequestLive)
    Q_CLASSINFO("default:RequestLive", "False")
    /// Text of the SQL statement the query runs.
    Q_PROPERTY(TStrings* SQL READ SQL WRITE SetSQL)
    /// Moves only forward through the result, saving memory.
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE SetUniDirectional)
    Q_CLASSINFO("default:UniDirectional", "False")
public:
    Q_INVOKABLE explicit TQuery(TComponent* AOwner);
    ~TQuery() override;

    const String& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& value);
    TStrings* SQL() const { return FSQL; }
    void SetSQL(TStrings* value);
    TParams& Params() { return FParams; }
    TParam* ParamByName(const String& name) const { return FParams.ParamByName(name); }
    int ParamCount() const { return FParams.Count(); }
    bool RequestLive() const { return FRequestLive; }
    void SetRequestLive(bool value);
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value);
    bool Constrained() const { return FConstrained; }
    void SetConstrained(bool value) { FConstrained = value; }
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool value) { FParamCheck = value; }
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);
    /// Whether the open result can be edited (a live single-table select).
    bool CanModifyResult() const { return CanModify(); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return FPrepared; }
    /// Runs a statement that returns no rows; returns the rows it changed.
    int ExecSQL();
    int RowsAffected() const { return FRowsAffected; }

    void ParamsChangedByMaster();

    /// A read-only, bidirectional, unfiltered result numbers its rows.
    bool IsSequenced() override;
    int RecNo() override;

protected:
    std::unique_ptr<DBEngine::TCursor> CreateCursor() override;
    void InternalRefresh() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<std::pair<String, DBEngine::TValue>> BoundParams() const;
    void SQLChanged();

    String FDatabaseName;
    TStringList* FSQL;
    TParams FParams;
    TQueryDataLink FDataLink;
    bool FRequestLive = false;
    bool FUniDirectional = false;
    bool FConstrained = false;
    bool FParamCheck = true;
    bool FPrepared = false;
    int FRowsAffected = 0;
};
