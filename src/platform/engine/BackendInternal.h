#pragma once
// What a database server gives the engine: prepared statements, transactions,
// the stored tables' shape, and the few pieces of SQL in which servers differ.
// The engine writes its statements with '?' parameters in the common SQL both
// servers read; a backend answers for everything else.

#include "DBEngine.h"

namespace DBEngine {

/// One prepared statement of a backend. Parameters are 1-based, columns 0-based.
class TBackendStatement {
public:
    virtual ~TBackendStatement() = default;
    virtual void Bind(int index, const TValue& value) = 0;
    virtual int ParameterCount() const = 0;
    /// The parameter's name without its ':', or empty for a positional one.
    virtual String ParameterName(int index) const = 0;
    /// Runs the statement on the first call after Reset; true while a row is ready.
    virtual bool Step() = 0;
    /// Ends the run and forgets the bound values.
    virtual void Reset() = 0;
    /// See TStatement::LimitWork.
    virtual void LimitWork(int units) {}
    virtual int ColumnCount() const = 0;
    virtual TValue Column(int index) const = 0;
    /// See TStatement::ReadValues and ColumnInt64.
    virtual void ReadValues(int count, std::vector<TValue>& out) const {
        for (int i = 0; i < count; ++i)
            out.push_back(Column(i));
    }
    virtual qint64 ColumnInt64(int index) const { return Column(index).toLongLong(); }
    virtual String ColumnName(int index) const = 0;
    /// The stored table and column a result column reads as it is, if any.
    virtual bool ColumnOrigin(int index, String& table, String& column) const = 0;
    /// The declared type of a computed result column, in SQLite's words
    /// (INTEGER, REAL, TEXT, BLOB), or empty.
    virtual String ColumnDeclType(int index) const = 0;
    /// Rows the last run inserted, changed or deleted.
    virtual qint64 Changes() const = 0;
};

/// The SQL with which a table cursor finds the rows of a text filter. The
/// statements take the values in the order their conditions are written.
struct TTextSearch {
    /// A condition that holds for every row the filter shows and for few
    /// others, answered by the field's text index; empty when there is none
    /// or the text cannot use it.
    String Candidates;
    std::vector<TValue> CandidateValues;
    /// A statement counting the candidates, up to the value it takes after
    /// CandidateValues; empty when they are not counted.
    String CountCandidates;
    /// A condition that holds exactly for the rows the filter shows; empty
    /// when the cursor checks each row it reads itself.
    String Exact;
    std::vector<TValue> ExactValues;
    /// How a statement that reads all the candidates and sorts them names
    /// the table (empty: the server chooses its own way to them).
    String GatherHint;
};

/// A connection to one database, with the SQL its server speaks.
class TBackend {
public:
    virtual ~TBackend() = default;

    /// The database as messages name it (never with a password).
    virtual String DisplayName() const = 0;
    /// Whether there is a database: a folder without the SQLite file has none.
    virtual bool Exists() const = 0;
    virtual std::unique_ptr<TBackendStatement> Prepare(const String& sql,
                                                       const String& context) = 0;
    virtual void Exec(const String& sql, const String& context) = 0;
    /// Runs a statement whose failure can lose nothing (ending a transaction
    /// that is already lost); never raises.
    virtual void ExecQuietly(const char* sql) = 0;
    virtual bool InTransaction() const = 0;
    /// A read transaction the backend begins and ends its own way (true), or
    /// with the statements of BeginReadSql and COMMIT (false).
    virtual bool BeginReadLazily() { return false; }
    virtual bool EndReadWithoutWaiting() { return false; }

    // ---- The server's SQL ----
    /// A table, field or index name as a quoted identifier of this server.
    virtual String Ident(const String& name) const = 0;
    virtual String BeginReadSql() const = 0;
    virtual String BeginWriteSql() const = 0;
    /// A column definition of CREATE TABLE for a field.
    virtual String ColumnDefinition(const TTableSchema& schema, const TFieldDesc& field) const = 0;
    /// Columns CREATE TABLE adds for the row identity (empty when none).
    virtual String RowIdDefinition(const TTableSchema& schema) const = 0;
    /// Statements that create a table's index on the given key columns.
    virtual QStringList CreateIndexSql(const TTableSchema& schema,
                                       const TIndexDesc& index) const = 0;
    /// Whether a case-insensitive index compares a field of this type without case.
    virtual bool FoldsCase(TFieldType type) const = 0;
    /// The row identity of a table's rows in a statement over it.
    virtual String RowId(const TTableSchema& schema) const = 0;
    /// `expr` equal to `param` (a parameter), nulls equal to each other.
    virtual String SameAs(const String& expr, const String& param = QStringLiteral("?")) const = 0;
    /// A key field equal to a parameter of a seek whose statement knows
    /// whether the value is null.
    virtual String KeyEquals(const String& expr, const String& param, bool valueIsNull) const = 0;
    /// A key field as the index orders it, and a parameter compared with it.
    virtual String KeyExpr(const String& column, bool noCase) const = 0;
    virtual String KeyParam(bool noCase) const = 0;
    /// What follows a key term of ORDER BY: nulls always come first going up.
    virtual String OrderSuffix(bool forward) const = 0;
    /// How a table cursor's SELECT names the index it walks (may be empty).
    virtual String IndexHint(const TTableSchema& schema, const TIndexDesc* index) const = 0;
    /// The value below every non-null value of a field, for a seek that starts after null.
    virtual TValue LowestValue(TFieldType type) const = 0;
    /// Whether an index seek on a row value, (k1, ..., rowid) > (v1, ..., r),
    /// starts at the position itself rather than walking the keys equal to v1.
    virtual bool SeeksRowValues() const { return false; }
    /// Whether the seeks of a movement run as one statement, their arms under
    /// one limit (a round trip saved), or each as its own statement inside one
    /// read transaction, the later ones only while rows are still wanted (no
    /// round trips to save, and no rows copied between the arms).
    virtual bool JoinsSeeks() const { return true; }
    /// A condition with one text parameter that holds for every row that can
    /// meet a text prefilter (see TTextPrefilter); empty when the server cannot test it.
    virtual String TextPrefilterSql(const String& column, int length, bool noCase) const = 0;
    /// The value an INSERT gives the auto-increment row identity for a bound
    /// null; "?" when the server assigns it for a null of its own accord.
    virtual String InsertRowIdValue(const TTableSchema& schema) const = 0;
    /// A statement with one parameter, the key given by the caller, run after
    /// an INSERT that gave the auto-increment key itself; empty when none is needed.
    virtual String AfterExplicitKeySql(const TTableSchema& schema) const = 0;

    // ---- Text indexes ----
    /// Makes ready what text indexes need on this server, before the write
    /// transaction that creates one begins.
    virtual void PrepareTextIndexes() {}
    /// Statements that create a text index over a stored table and fill it
    /// from the table's rows.
    virtual QStringList CreateTextIndexSql(const TTableSchema& schema,
                                           const TIndexDesc& index) const = 0;
    /// Statements that drop what a text index keeps beside its table, run
    /// after the table itself is dropped.
    virtual QStringList DropTextIndexSql(const TTableSchema& schema,
                                         const TIndexDesc& index) const = 0;
    /// Whether everything a text index needs is stored.
    virtual bool TextIndexStored(const TTableSchema& schema, const TIndexDesc& index) = 0;
    /// The hidden column into which the engine writes the folded text of a
    /// text index's field with every row it writes (FoldedIndexText), as an
    /// identifier; empty when the database keeps the index up to date itself.
    virtual String FoldColumn(const TTableSchema& schema, const TIndexDesc& index) const = 0;
    /// How a table cursor finds the rows of a text filter on a field, by the
    /// field's text index (null: it has none).
    virtual TTextSearch TextSearch(const TTableSchema& schema, const TIndexDesc* index,
                                   const TTextFilter& filter) const = 0;

    // ---- The stored tables ----
    /// The columns of a stored table, and whether a name is a "table", an "index" or neither.
    virtual QStringList StoredColumns(const String& table) = 0;
    virtual String ObjectType(const String& name) = 0;
};

/// The text a hidden fold column holds for a field's value: the value
/// folded without regard to case and accents (null for null).
TValue FoldedIndexText(const TValue& value);

std::unique_ptr<TBackend> OpenSqliteBackend(const String& directory, bool create);
std::unique_ptr<TBackend> OpenPostgresBackend(const String& connection);

/// Whether a database name is a server connection (a postgresql:// URI or
/// an alias of one), and the connection it names.
bool IsServerConnection(const String& databaseName, String* connection = nullptr);
/// A connection text as messages show it: the password left out.
String WithoutPassword(const String& connection);

} // namespace DBEngine
