#pragma once
/// @file
/// The database engine under the datasets: one database per database name (a
/// folder holding an SQLite file, or a PostgreSQL server's database named by a
/// postgresql:// URI or an alias of one), tables with a stored schema, table
/// cursors that walk an index by keyset seeks, and query cursors.
///
/// Values travel in their stored form (TValue): an invalid QVariant is null,
/// integers are qint64, floats and currency double, strings, memos, dates and
/// times QString (dates as ISO text), Booleans qint64 0/1, blobs QByteArray.
/// ToStorage/FromStorage convert between that form and the values a field
/// presents (TDateTime as double, bool, ...).

#include "SysUtils.h"
#include "TextMatch.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DBTypes {
Q_NAMESPACE
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftAutoInc
};
Q_ENUM_NS(TFieldType)
} // namespace DBTypes
using namespace DBTypes;

namespace DBEngine {

using TValue = QVariant;

/// Error codes of EDBEngineError (the first code of an error). A failure that
/// SQLite reports carries SQLite's extended result code as the second code.
/// PostgreSQL's failures carry no second code; a lost connection to the
/// server is ecConnectionLost.
enum : int {
    ecRecordNotFound = 0x2202, // no record has the key or bookmark
    ecEndOfBlob = 0x2207,
    ecRecordChanged = 0x2208,   // modified by another cursor or process since it was read
    ecRecordDeleted = 0x2209,   // deleted by another cursor or process since it was read
    ecKeyViolation = 0x2601,    // a unique index already holds the key
    ecRequiredField = 0x2704,   // a required field has no value
    ecInvalidKeyValue = 0x2723, // a value that the key field cannot hold
    ecDirectoryNotFound = 0x2901,
    ecTableNotFound = 0x2904,
    ecIndexNotFound = 0x2905,
    ecFieldNotFound = 0x2906,
    ecTableExists = 0x2907,
    ecReadOnly = 0x2A04,         // the cursor cannot modify
    ecNotBidirectional = 0x2A05, // a unidirectional cursor cannot go back
    ecInvalidSchema = 0x2A06,
    ecConnectionLost = 0x2A08, // the database server cannot be reached
    ecEngineFailure = 0x3000,  // any other failure the server reports
    ecWorkLimit = 0x3001       // a statement stopped at the limit of work set for it
};

struct TFieldDesc {
    String Name;
    TFieldType Type = ftString;
    int Size = 0; // characters of a string field; 0 otherwise
    bool Required = false;
};

struct TIndexDesc {
    String Name; // empty for the primary index
    QStringList Fields;
    bool Primary = false;
    bool Unique = false;
    bool CaseInsensitive = false; // text keys compare without regard to ASCII case
    /// A text index over one string or memo field: it finds the rows whose
    /// text holds typed text (TTextFilter) and never orders a walk.
    bool Text = false;
};

struct TTableSchema {
    String Name;
    std::vector<TFieldDesc> Fields;
    std::vector<TIndexDesc> Indexes;

    int FieldIndex(const String& name) const; // -1 when missing; ignores case
    const TIndexDesc* PrimaryIndex() const;
    /// The index a walk can take by name (ignoring case; "" is the primary):
    /// never a text index.
    const TIndexDesc* FindIndex(const String& name) const;
    /// The text index over a field, or null.
    const TIndexDesc* TextIndex(const String& fieldName) const;
};

/// One row as the engine holds it: stored values by schema field, plus its
/// identity. Bookmark is the row identity for tables and live queries, the row
/// number for read-only query results.
struct TEngineRecord {
    std::vector<TValue> Values;
    qint64 RowId = 0;
    qint64 Bookmark = 0;
};

/// Stored form of a value a field presents, and back. A value that does not
/// fit the type raises EConvertError.
TValue ToStorage(TFieldType type, const QVariant& value);
QVariant FromStorage(TFieldType type, const TValue& stored);
String FieldTypeName(TFieldType type);

/// SQLite's order of two stored values: null < numbers < text < blobs; text
/// by bytes of UTF-8, or with ASCII letters folded when `noCase`.
int CompareValues(const TValue& a, const TValue& b, bool noCase);

[[noreturn]] void RaiseEngineError(int code, const String& message, int sqliteCode = 0);

/// Asks the user for the password of a server connection (shown without
/// one); false when the user declines. The engine asks only when the server
/// wants a password that libpq's password file and environment do not give,
/// once per connection attempt, and keeps the answer nowhere.
using TPasswordPrompt = std::function<bool(const String& connection, String& password)>;
void SetPasswordPrompt(TPasswordPrompt prompt);
const TPasswordPrompt& PasswordPrompt();

/// What the engine asked of its databases since the process started:
/// statements run (each run of a prepared statement, each batch of SQL text)
/// and, on a server, the round trips to it (runs, preparations, descriptions).
/// Benchmarks read it to count what one user action costs.
struct TEngineCounters {
    qint64 Statements = 0;
    qint64 RoundTrips = 0;
};
TEngineCounters& EngineCounters();

class TDatabase;
using TDatabasePtr = std::shared_ptr<TDatabase>;
class TBackend;
class TBackendStatement;

/// A prepared statement owned by a cursor or the database, reset after each use.
class TStatement {
public:
    TStatement(TDatabase* db, const String& sql, const String& context);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    void Bind(int index, const TValue& value); // 1-based
    void Bind(const String& name, const TValue& value);
    int ParameterCount() const;
    String ParameterName(int index) const; // without its ':'; empty for '?'
    bool Step();                           // true while a row is ready
    void Reset();
    /// Limits each run that follows to about `units` thousand steps of the
    /// database's own engine (0: no limit): a run that needs more stops with
    /// EDBEngineError ecWorkLimit. A server that cannot count them ignores it.
    void LimitWork(int units);
    int ColumnCount() const;
    TValue Column(int index) const;
    /// Appends the values of the first `count` columns to `out`.
    void ReadValues(int count, std::vector<TValue>& out) const;
    /// An integer column (a row identity) without a TValue on the way.
    qint64 ColumnInt64(int index) const;
    String ColumnName(int index) const;
    /// The stored table and column a result column reads as it is, if any.
    bool ColumnOrigin(int index, String& table, String& column) const;
    /// The declared type of a computed result column (INTEGER, REAL, TEXT, BLOB) or empty.
    String ColumnDeclType(int index) const;
    /// Rows the last run inserted, changed or deleted.
    qint64 Changes() const;
    const String& Sql() const { return FSql; }

private:
    std::unique_ptr<TBackendStatement> FImpl;
    String FSql;
};

/// The database of a database name: the SQLite file of a directory, or a
/// PostgreSQL database. One per name per process, shared by all cursors on
/// it, and used by one thread at a time, as the datasets on it are.
class TDatabase : public std::enable_shared_from_this<TDatabase> {
public:
    /// The database of `name`: a directory, a postgresql:// URI, or an alias
    /// of one defined in databases.conf beside the program or in the user's
    /// configuration folder (cellaris/databases.conf). Opening creates and
    /// changes nothing: a database without the engine's catalog is a
    /// database without tables, and a table looked up there is reported
    /// missing, naming the database. Raises EDBEngineError
    /// ecDirectoryNotFound when the directory does not exist, and
    /// ecConnectionLost when the server cannot be reached.
    static TDatabasePtr Open(const String& name);
    /// As Open, creating the database (the SQLite file in WAL mode, and the
    /// catalog) when there is none. Only the paths that write new tables use it.
    static TDatabasePtr Create(const String& name);
    /// As Open, with a connection of its own that no other Open shares:
    /// another user of the same database within this process.
    static TDatabasePtr OpenSeparately(const String& name);
    static String DatabaseFileName(); // the SQLite file inside a directory
    ~TDatabase();

    /// The directory, or the server connection without its password.
    const String& Directory() const { return FDirectory; }
    TBackend& Backend() const { return *FBackend; }
    /// Whether the database is on a server rather than in a directory.
    bool IsServer() const { return FServer; }
    /// Whether there is a database (a directory may hold none).
    bool Exists() const;
    /// Raises EDBEngineError ecTableNotFound, naming the directory, when it holds no database.
    void CheckExists(const String& context) const;

    QStringList TableNames() const;
    /// The stored name of a table named without regard to case and with or
    /// without the ".DB" suffix; empty when there is none.
    String FindTable(const String& name) const;
    // As FindTable, raising ecTableNotFound.
    String ResolveTable(const String& name) const;
    const TTableSchema& Schema(const String& name) const;

    /// Creates a table with its indexes; a text index (TIndexDesc::Text)
    /// has one string or memo field and is neither primary nor unique.
    void CreateTable(const TTableSchema& schema);
    void DeleteTable(const String& name);
    /// Gives a stored table a text index over a string or memo field, filled
    /// from its rows; a field that has one keeps it (and on a server, rows
    /// another program wrote get their folded text). Returns the index's name.
    String AddTextIndex(const String& table, const String& fieldName);

    void Exec(const String& sql, const String& context = String());

    /// Transactions nest: only the outermost begins and ends the SQLite one.
    void BeginRead();
    void EndRead();
    void BeginWrite();
    void Commit();
    void Rollback();
    bool InWrite() const { return FWriteDepth > 0; }

    /// Statements prepared once and shared by everyone using this database.
    TStatement& Cached(const String& sql, const String& context);

    /// Counts the writes made through this database: rows a cursor read
    /// ahead are good only while it stays the same.
    quint64 WriteStamp() const { return FWriteStamp; }
    void NoteWrite() { ++FWriteStamp; }
    /// Names the outermost read transaction now open (0: none).
    quint64 ReadSnapshot() const { return FReadDepth > 0 ? FReadSnapshot : 0; }

private:
    TDatabase(const String& key, const String& displayName, bool server);
    void Connect(bool create);
    void LoadSchema();
    void ValidateSchemas();
    void EnsureMetadata();
    void EnsureTextCatalog();
    void FoldUnfoldedRows(const TTableSchema& schema, const TIndexDesc& index);
    void InsertIndexEntry(const TTableSchema& schema, const TIndexDesc& index, qint64 no);
    bool HasCatalog() const; // the engine's catalog tables are stored

    String FKey; // the directory or the full connection text
    String FDirectory;
    bool FServer = false;
    std::unique_ptr<TBackend> FBackend;
    std::map<String, TTableSchema> FSchemas; // by lower-case name
    /// Tables whose catalog entries do not match the stored table, by
    /// lower-case name: what is wrong. Such a table cannot be opened.
    std::map<String, String> FSchemaErrors;
    std::map<String, std::unique_ptr<TStatement>> FStatements;
    quint64 FWriteStamp = 0;
    quint64 FReadSnapshot = 0;
    int FReadDepth = 0;
    int FWriteDepth = 0;
    bool FOwnRead = false;
    bool FWriteSavepoint = false;
};

/// Runs a block inside one read transaction of `db`.
class TReadTransaction {
public:
    explicit TReadTransaction(TDatabase* db) : FDb(db) { FDb->BeginRead(); }
    ~TReadTransaction() { FDb->EndRead(); }

private:
    TDatabase* FDb;
};

/// A write transaction, rolled back unless committed.
class TWriteTransaction {
public:
    explicit TWriteTransaction(TDatabase* db) : FDb(db) { FDb->BeginWrite(); }
    ~TWriteTransaction() {
        if (!FDone) FDb->Rollback();
    }
    void Commit() {
        FDone = true;
        FDb->Commit();
    }

private:
    TDatabase* FDb;
    bool FDone = false;
};

/// A record filter's verdict: non-zero accepts the record.
using TFilterCallback =
    std::function<int(void* clientData, const TEngineRecord& record, qint64 physRecNo)>;
using TFilterHandle = int;

/// A condition on one text field that SQLite tests before a row is read, so
/// that a search over many rows reads only its candidates. It holds for every
/// row whose first Length characters (the whole value for Length 0) equal
/// Value — without regard to ASCII case with NoCase — and, with NoCase, also
/// for every row whose compared text holds a character outside printable
/// ASCII; the caller decides those rows itself. Value is printable ASCII.
struct TTextPrefilter {
    int Field = -1;
    int Length = 0;
    bool NoCase = false;
    String Value;
};

/// Typed text that the rows a table cursor shows must hold in one string or
/// memo field, exactly as FindTextMatch(value, Text, How, IgnoreAccents)
/// finds it (a null value reads as an empty text). A field with a text index
/// is searched by the index; any other by reading the rows.
struct TTextFilter {
    int Field = -1;
    String Text; // not empty
    TTextMatch How = TTextMatch::Contains;
    bool IgnoreAccents = false;
};

/// What every cursor offers the datasets.
class TCursor {
public:
    virtual ~TCursor();
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    TDatabase* Database() const { return FDb.get(); }
    const TTableSchema& Schema() const { return FSchema; }
    /// How many cursors are open in this process: what a component that
    /// opens cursors of its own is checked against for leaks.
    static int OpenCount();

    /// Up to `count` records after (forward) or before `from`, or from the
    /// beginning (end) when `from` is null, skipping records the filters reject.
    virtual std::vector<TEngineRecord> Fetch(const TEngineRecord* from, bool forward,
                                             int count) = 0;
    /// The records around `center`: up to `behind` before it (nearest first)
    /// and up to `ahead` after it, read together where the cursor can.
    virtual void FetchAround(const TEngineRecord& center, int behind, int ahead,
                             std::vector<TEngineRecord>& before, std::vector<TEngineRecord>& after);
    /// The record of a bookmark, when it still exists and passes range and filters.
    virtual bool FetchBookmark(qint64 bookmark, TEngineRecord& record) = 0;
    virtual qint64 RecordCount() = 0;
    virtual bool CanModify() const = 0;
    virtual bool Bidirectional() const { return true; }

    /// Writes, each in its own transaction. Modify and Delete refuse a record
    /// that changed since `original` was read.
    virtual TEngineRecord Insert(const std::vector<TValue>& values);
    virtual TEngineRecord Modify(const TEngineRecord& original, const std::vector<TValue>& values);
    virtual void Delete(const TEngineRecord& original);
    /// The stored value of a field of a record, as committed (not an edit buffer).
    virtual TValue ReadStored(const TEngineRecord& record, int field);
    /// Whether a record written as `after` stays where `before` was among the
    /// records this cursor shows (same place in its order, inside its range,
    /// no filter to pass again), so a window holding it needs no refetch.
    virtual bool KeepsPlace(const TEngineRecord& before, const TEngineRecord& after) const {
        return !HasActiveFilters();
    }

    /// Rows that cannot meet the prefilter are skipped while it is set
    /// (null: none). Cursors that cannot test it in SQL ignore it.
    virtual void SetTextPrefilter(const TTextPrefilter* prefilter) {}
    /// Forgets rows read ahead, so the next fetch sees what other users did.
    virtual void DropReadAhead() {}
    /// Whether a record as stored is one this cursor shows (inside its range,
    /// accepted by its filters), judged without reading; false when only a
    /// read can tell.
    virtual bool Shows(const TEngineRecord& record) const { return false; }

    /// Record filters with callbacks: lower priorities run first; a filter
    /// takes part only while active.
    TFilterHandle AddFilter(void* clientData, int priority, TFilterCallback callback);
    void ActivateFilter(TFilterHandle handle, bool active);
    void DropFilter(TFilterHandle handle);
    bool HasActiveFilters() const;
    bool Accepts(const TEngineRecord& record) const;

    /// The cursor's own position, for the calls that work on "the cursor":
    /// set to beginning or end, step, and re-read the current record.
    void SetToBegin();
    void SetToEnd();
    bool GetNext(TEngineRecord& record);
    bool GetPrior(TEngineRecord& record);
    bool GetCurrent(TEngineRecord& record);
    void SetCurrent(const TEngineRecord& record);
    /// The record the cursor was last put on (it may since have changed or gone).
    const TEngineRecord* CurrentRecord() const { return FPos == posRecord ? &FCurrent : nullptr; }
    /// The committed value of a blob (or any) field of the current record.
    TValue ReadBlob(int field);

protected:
    explicit TCursor(TDatabasePtr db);
    TEngineRecord WriteTable(const String& table, const TTableSchema& schema,
                             const TEngineRecord* original, const std::vector<TValue>* values);
    TValue ReadTableValue(const String& table, const TTableSchema& schema, qint64 rowId, int field);

    TDatabasePtr FDb;
    TTableSchema FSchema;

private:
    struct TWriteSql; // the write statements' text for FSchema, built once
    std::unique_ptr<TWriteSql> FWriteSql;
    struct Filter {
        TFilterHandle Handle;
        void* ClientData;
        int Priority;
        TFilterCallback Callback;
        bool Active;
    };
    std::vector<Filter> FFilters;
    int FNextFilter = 1;
    enum { posBegin, posEnd, posRecord } FPos = posBegin;
    TEngineRecord FCurrent;
};

/// A table walked in the order of one of its indexes (or of row identity).
/// Every movement is a keyset seek: the cursor never reads rows it does not
/// return, apart from rows that filters reject.
class TTableCursor : public TCursor {
public:
    TTableCursor(TDatabasePtr db, const String& tableName, bool readOnly = false);
    ~TTableCursor() override;

    const String& TableName() const { return FSchema.Name; }
    bool ReadOnly() const { return FReadOnly; }

    /// Order by the named index ("" = primary index, or row identity when the
    /// table has none), or by the index whose leading fields are `fields`.
    void SetIndex(const String& indexName);
    void SetIndexFields(const QStringList& fields);
    const TIndexDesc* CurrentIndex() const {
        return FIndexNo >= 0 ? &FSchema.Indexes[size_t(FIndexNo)] : nullptr;
    }
    String IndexName() const;
    const QStringList& KeyFields() const { return FKeyNames; }
    int KeyFieldNo(int keyIndex) const { return FKeyFields[size_t(keyIndex)]; }
    std::vector<TValue> KeyOf(const TEngineRecord& record) const;

    /// Keys are prefixes of the index key in stored form. An empty start or
    /// end leaves that side open.
    void SetRange(const std::vector<TValue>& start, bool startExclusive,
                  const std::vector<TValue>& end, bool endExclusive);
    void ResetRange();
    bool HasRange() const { return !FRangeStart.empty() || !FRangeEnd.empty(); }

    std::vector<TEngineRecord> Fetch(const TEngineRecord* from, bool forward, int count) override;
    /// Serves what was read ahead first; otherwise, unfiltered, reads both
    /// sides together (one statement where the backend joins seeks).
    void FetchAround(const TEngineRecord& center, int behind, int ahead,
                     std::vector<TEngineRecord>& before,
                     std::vector<TEngineRecord>& after) override;
    bool FetchBookmark(qint64 bookmark, TEngineRecord& record) override;
    qint64 RecordCount() override;
    bool CanModify() const override { return !FReadOnly; }
    void SetTextPrefilter(const TTextPrefilter* prefilter) override;
    bool KeepsPlace(const TEngineRecord& before, const TEngineRecord& after) const override;
    bool Shows(const TEngineRecord& record) const override {
        return InRange(record) && HoldsText(record) && Accepts(record);
    }

    /// Shows only the rows that hold the filter's text (null: every row),
    /// together with the range and the record filters.
    void SetTextFilter(const TTextFilter* filter);
    bool HasTextFilter() const { return FText != nullptr; }
    /// Whether the current text filter finds its rows by a text index, and
    /// whether it reads all of them and sorts them (few), rather than
    /// walking the current index and testing each row (many, or no index).
    bool TextFilterUsesIndex() const;
    bool TextFilterGathers();
    void DropReadAhead() override {
        for (TReadAhead& a : FAhead)
            a = TReadAhead();
    }

    /// The first record whose key prefix equals `key` (exact) or is >= it
    /// (nearest). Exact search returns false when there is none; nearest
    /// returns false only when no record follows.
    /// `before`, `after`: records the caller shows before and after the one
    /// found; they are read by the same statement and kept for the fetches
    /// that follow (dropped on any write).
    bool FindKey(const std::vector<TValue>& key, bool nearest, TEngineRecord& record,
                 int before = 0, int after = 0);
    /// Whether the rows a key search reads around its record stay good for
    /// the fetches that follow outside its read transaction (on a server:
    /// until the next write); on a file they do only inside it.
    bool KeepsReadAheadAlone() const { return FDb->IsServer(); }
    /// Positions the cursor on the record whose full index key equals the key
    /// of `keyRecord` (first by row identity among equal keys).
    bool SetToKeyOf(const TEngineRecord& keyRecord, TEngineRecord& record);

    /// Compares the index keys of two records (then their row identities).
    int CompareRecords(const TEngineRecord& a, const TEngineRecord& b) const;
    /// Compares the first key.size() key fields of `record` with `key`.
    int CompareKeyPrefix(const TEngineRecord& record, const std::vector<TValue>& key) const;

private:
    /// What one seek adds to "the first eqCount key fields equal the key".
    /// RowAfter: the whole key and the row identity after the key's values
    /// and a row identity, as one row value (EqCount 0).
    enum class TSeekBound { None, RowId, KeyAfter, KeyFrom, KeyNull, RowAfter };
    struct TSeek {
        int EqCount;
        TSeekBound Bound;
    };
    /// A condition every seek adds, with the values it takes.
    struct TCondition {
        String Sql;
        std::vector<TValue> Values;
    };
    struct TTextState;
    std::vector<TEngineRecord> FetchRaw(const std::vector<TValue>& key, const qint64* rowId,
                                        bool forward, bool inclusive, int count);
    /// The seeks of one walk of the index from a key, the value each binds
    /// after the key, and the statement's shape (direction, start, and which
    /// key values are null).
    struct TWalk {
        std::string Shape;
        std::vector<TSeek> Seeks;
        std::vector<TValue> Bounds;
        bool Forward = true;
    };
    TWalk PlanWalk(const std::vector<TValue>& key, const qint64* rowId, bool forward,
                   bool inclusive) const;
    String WalkSql(const TWalk& walk, const std::vector<TValue>& key) const;
    void BindSeek(TStatement& st, int& at, const TWalk& walk, size_t seek,
                  const std::vector<TValue>& key) const;
    /// One seek's values, the added conditions' and the seek's limit.
    void BindArm(TStatement& st, int& at, const TWalk& walk, size_t seek,
                 const std::vector<TValue>& key, const std::vector<const TCondition*>& added,
                 int count) const;
    void BindWalk(TStatement& st, int& at, const TWalk& walk, const std::vector<TValue>& key,
                  int count) const;
    std::string SlotKey(std::string shape, bool gather) const;
    TStatement& SeekStatement(const std::string& slotKey, const std::function<String()>& sql);
    /// The walks forward and back from a key (with a row identity: a
    /// position), as one statement where the backend joins seeks.
    void ReadAround(const std::vector<TValue>& key, const qint64* rowId, int ahead, int behind,
                    std::vector<TEngineRecord>& after, std::vector<TEngineRecord>& before);
    QStringList SeekConditions(const TSeek& seek, const std::vector<TValue>& key,
                               bool forward) const;
    String SeekSql(const TSeek& seek, const std::vector<TValue>& key, bool forward) const;
    String GatherSql(const std::vector<TSeek>& seeks, const std::vector<TValue>& key,
                     bool forward) const;
    String OrderBy(bool forward) const;
    /// The conditions every seek adds now: the prefilter's, the text filter's.
    std::vector<const TCondition*> AddedConditions(bool gather) const;
    /// Whether the rows a fetch reads must pass a test the cursor makes itself.
    bool ChecksRows() const;
    /// How a text filter finds its rows: Gather reads and sorts all its
    /// candidates; Walk walks the index, testing each row; Probe walks, and
    /// gathers where the walk meets too few matches.
    enum class TTextPlan { Undecided, Gather, Probe, Walk };
    TTextPlan TextPlan();
    qint64 CountCandidates(qint64 limit);
    bool HoldsText(const TEngineRecord& record) const;
    bool Passes(const TEngineRecord& record) const { return HoldsText(record) && Accepts(record); }
    bool InRange(const TEngineRecord& record) const;
    bool BeforeRange(const TEngineRecord& record, bool forward) const;
    TStatement& Statement(const String& sql);
    TEngineRecord ReadRow(TStatement& st) const;
    /// Compares the index keys of two records.
    int CompareKeys(const TEngineRecord& a, const TEngineRecord& b) const;
    String KeyExpr(int keyIndex) const;
    String KeyParam(int keyIndex) const; // a parameter compared with a key field
    bool KeyNoCase(int keyIndex) const;
    void ApplyOrder(int indexNo);

    bool FReadOnly;
    int FIndexNo = -1;           // -1: row identity order
    std::vector<int> FKeyFields; // schema field numbers of the key
    QStringList FKeyNames;
    bool FRowIdKey = false; // the key is the integer primary key itself
    std::vector<TValue> FRangeStart, FRangeEnd;
    bool FStartExclusive = false, FEndExclusive = false;
    String FSelect;   // "SELECT cols, rowid FROM t INDEXED BY ..."
    String FColumns;  // "cols, rowid"
    String FRowIdSql; // the row identity in the server's SQL
    std::map<String, std::unique_ptr<TStatement>> FStatements;
    /// The statements of the current order, by the shape of the walk they do.
    std::map<std::string, std::unique_ptr<TStatement>> FSeeks;
    std::unique_ptr<TStatement> FByRowId;
    TCondition FPrefilter; // empty Sql when none
    std::unique_ptr<TTextState> FText;
    /// On a server, a short fetch reads a page and keeps the rest, one store
    /// per direction: the rows that follow From, valid while the database's
    /// write stamp stays Stamp (on a file, only inside the read transaction
    /// they were read in). End: no row follows them.
    struct TReadAhead {
        bool Valid = false;
        std::vector<TEngineRecord> Rows;
        TEngineRecord From;
        bool End = false;
        quint64 Stamp = 0;
        quint64 Snapshot = 0; // the read transaction they were read in
    };
    bool ServeReadAhead(const TEngineRecord* from, bool forward, int count,
                        std::vector<TEngineRecord>& out);
    void KeepReadAhead(std::vector<TEngineRecord>& rows, size_t next, bool forward,
                       bool lastOfTable, const TEngineRecord& from);
    TReadAhead FAhead[2]; // [0] going back, [1] going forward
};

/// The result of an SQL statement with bound parameters. A single-table
/// "select ... from t [where ...] [order by ...]" may be opened live: its rows
/// keep the table's row identity and can be changed; any other statement is
/// read-only.
class TQueryCursor : public TCursor {
public:
    TQueryCursor(TDatabasePtr db, const String& sql,
                 const std::vector<std::pair<String, TValue>>& params, bool requestLive,
                 bool uniDirectional);
    ~TQueryCursor() override;

    bool Live() const { return !FTable.isEmpty(); }
    const String& LiveTable() const { return FTable; }
    bool Bidirectional() const override { return !FUniDirectional; }

    std::vector<TEngineRecord> Fetch(const TEngineRecord* from, bool forward, int count) override;
    bool FetchBookmark(qint64 bookmark, TEngineRecord& record) override;
    qint64 RecordCount() override;
    bool CanModify() const override { return Live(); }
    TEngineRecord Insert(const std::vector<TValue>& values) override;
    TEngineRecord Modify(const TEngineRecord& original, const std::vector<TValue>& values) override;
    void Delete(const TEngineRecord& original) override;
    TValue ReadStored(const TEngineRecord& record, int field) override;

    /// Runs a statement that returns no rows (insert, update, create ...);
    /// returns the number of rows changed.
    static int ExecSQL(TDatabase* db, const String& sql,
                       const std::vector<std::pair<String, TValue>>& params);

    /// The table of a simple single-table select, or empty.
    static String SimpleSelectTable(const String& sql);

private:
    bool ReadMore(qint64 upTo);
    void Restart();

    String FSql;
    std::unique_ptr<TStatement> FStmt;
    std::vector<std::pair<String, TValue>> FParams;
    String FTable; // the live table
    TTableSchema FTableSchema;
    std::vector<int> FTableField; // result column -> table field
    int FRowIdColumn = -1;
    std::vector<bool> FHidden; // result columns that are no field (a server's row identity)
    bool FUniDirectional;
    bool FDone = false;
    qint64 FBase = 0; // row number of FRows[0] (unidirectional results drop rows)
    std::vector<TEngineRecord> FRows;
    std::vector<bool> FDeleted;
};

} // namespace DBEngine
