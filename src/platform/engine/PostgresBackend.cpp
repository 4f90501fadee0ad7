// The PostgreSQL backend: one libpq connection per database, prepared
// statements, and the SQL in which PostgreSQL differs from SQLite.
//
// Tables keep SQLite's order and comparisons: text columns compare by bytes
// (COLLATE "C"), case-insensitive keys are lower() of their text (ASCII only
// under "C", as SQLite's NOCASE), nulls sort first, and a table without an
// auto-increment primary key gets a hidden identity column, rowid.
//
// A lost connection is reported once as ecConnectionLost. The next statement
// connects again, unless the connection was lost inside a transaction: then
// statements fail until the transaction's owner has rolled it back, so no
// part of a transaction is ever written on its own.

#include "BackendInternal.h"
#include "EngineInternal.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace DBEngine {

namespace {

enum : Oid {
    oidBool = 16,
    oidBytea = 17,
    oidInt8 = 20,
    oidInt2 = 21,
    oidInt4 = 23,
    oidOid = 26,
    oidFloat4 = 700,
    oidFloat8 = 701,
    oidDate = 1082,
    oidTime = 1083,
    oidTimestamp = 1114,
    oidNumeric = 1700
};

bool FoldsText(TFieldType type) {
    return type == ftString || type == ftMemo;
}

// A text as a literal of SQL.
String Literal(const String& text) {
    return QLatin1Char('\'') + String(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// "HH:MM:SS[.ffffff]" in the engine's stored form: milliseconds when there are any.
String StoredTime(const QByteArray& text) {
    const int dot = text.indexOf('.');
    String t = QString::fromLatin1(dot < 0 ? text : text.left(dot));
    if (dot >= 0) {
        const QByteArray ms = text.mid(dot + 1, 3).leftJustified(3, '0');
        if (ms != "000") t += QLatin1Char('.') + QString::fromLatin1(ms);
    }
    return t;
}

TValue StoredValue(Oid type, const char* text, int length) {
    const QByteArray raw = QByteArray::fromRawData(text, length);
    switch (type) {
    case oidInt2:
    case oidInt4:
    case oidInt8:
    case oidOid:
        return raw.toLongLong();
    case oidFloat4:
    case oidFloat8:
    case oidNumeric:
        if (raw == "Infinity") return std::numeric_limits<double>::infinity();
        if (raw == "-Infinity") return -std::numeric_limits<double>::infinity();
        if (raw == "NaN") return std::numeric_limits<double>::quiet_NaN();
        return raw.toDouble();
    case oidBool:
        return qint64(raw == "t" ? 1 : 0);
    case oidBytea:
        return raw.startsWith("\\x") ? QByteArray::fromHex(raw.mid(2)) : QByteArray(raw);
    case oidTime:
        return StoredTime(raw);
    case oidTimestamp: {
        const int space = raw.indexOf(' ');
        if (space < 0) return QString::fromLatin1(raw);
        return QString::fromLatin1(raw.left(space)) + QLatin1Char(' ') +
               StoredTime(raw.mid(space + 1));
    }
    default:
        return QString::fromUtf8(raw);
    }
}

// The text a parameter sends, and whether it goes as raw bytes.
struct TParamValue {
    bool Null = true;
    bool Binary = false;
    QByteArray Data;
};

TParamValue ParamOf(const TValue& value) {
    TParamValue p;
    if (IsNull(value)) return p;
    p.Null = false;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        p.Binary = true;
        p.Data = value.toByteArray();
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isinf(d))
            p.Data = d > 0 ? "Infinity" : "-Infinity";
        else if (std::isnan(d))
            p.Data = "NaN";
        else
            p.Data = QByteArray::number(d, 'g', 17);
        break;
    }
    default:
        p.Data =
            IsNumber(value) ? QByteArray::number(value.toLongLong()) : value.toString().toUtf8();
    }
    return p;
}

// The engine's SQL with '?', '?NNN' and ':name' parameters in PostgreSQL's
// $n form; names[n - 1] is the name of $n (empty for '?').
String TranslateParameters(const String& sql, QStringList& names) {
    String out;
    out.reserve(sql.size() + 16);
    const int n = int(sql.size());
    auto place = [&](const String& name) {
        if (!name.isEmpty()) {
            const int at = names.indexOf(name);
            if (at >= 0) return QStringLiteral("$%1").arg(at + 1);
        }
        names << name;
        return QStringLiteral("$%1").arg(names.size());
    };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = sql.indexOf(QLatin1Char('\n'), i);
            const int end = j < 0 ? n : j;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            const int end = j < 0 ? n : j + 2;
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('?')) {
            int j = i + 1;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j > i + 1) {
                // ?NNN: the NNNth value, as SQLite numbers them.
                const int number = sql.mid(i + 1, j - i - 1).toInt();
                while (names.size() < number)
                    names << QString::number(names.size() + 1);
                out += QStringLiteral("$%1").arg(number);
            } else {
                out += place(String());
            }
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                   (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            out += place(sql.mid(i + 1, j - i - 1));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

class TPostgresBackend;

class TPostgresStatement : public TBackendStatement {
public:
    TPostgresStatement(TPostgresBackend* backend, const String& sql, const String& context);
    ~TPostgresStatement() override;

    void Bind(int index, const TValue& value) override {
        if (index < 1 || index > int(FParams.size()))
            RaiseEngineError(ecEngineFailure,
                             QStringLiteral("%1: no parameter %2").arg(FContext).arg(index));
        FParams[size_t(index - 1)] = ParamOf(value);
    }
    int ParameterCount() const override { return int(FParams.size()); }
    String ParameterName(int index) const override {
        return index >= 1 && index <= FNames.size() ? FNames[index - 1] : String();
    }
    bool Step() override;
    void Reset() override {
        PQclear(FResult);
        FResult = nullptr;
        FRow = -1;
        for (TParamValue& p : FParams)
            p = TParamValue();
    }
    int ColumnCount() const override { return PQnfields(FDescription); }
    TValue Column(int index) const override {
        if (!FResult || FRow < 0 || FRow >= PQntuples(FResult) || index < 0 ||
            index >= PQnfields(FResult) || PQgetisnull(FResult, FRow, index))
            return TValue();
        return StoredValue(PQftype(FResult, index), PQgetvalue(FResult, FRow, index),
                           PQgetlength(FResult, FRow, index));
    }
    String ColumnName(int index) const override {
        return QString::fromUtf8(PQfname(FDescription, index));
    }
    bool ColumnOrigin(int index, String& table, String& column) const override;
    String ColumnDeclType(int index) const override {
        switch (PQftype(FDescription, index)) {
        case oidInt2:
        case oidInt4:
        case oidInt8:
        case oidBool:
            return QStringLiteral("INTEGER");
        case oidFloat4:
        case oidFloat8:
        case oidNumeric:
            return QStringLiteral("REAL");
        case oidBytea:
            return QStringLiteral("BLOB");
        default:
            return QStringLiteral("TEXT");
        }
    }
    qint64 Changes() const override { return FChanges; }

private:
    void PrepareOnServer();

    TPostgresBackend* FBackend;
    String FSql; // in PostgreSQL's form
    QByteArray FName;
    String FContext;
    QStringList FNames;
    std::vector<TParamValue> FParams;
    PGresult* FDescription = nullptr;
    PGresult* FResult = nullptr;
    int FRow = -1;
    qint64 FChanges = 0;
    quint64 FGeneration = 0; // the connection the statement is prepared on
};

class TPostgresBackend : public TBackend {
public:
    explicit TPostgresBackend(const String& connection)
        : FDisplayName(WithoutPassword(connection)) {
        FConn = PQconnectdb(connection.toUtf8().constData());
        // A server that asks for a password the password file and the
        // environment do not give gets it from the user, once. The password
        // goes to libpq only; it is wiped here and never stored or shown.
        if (PQstatus(FConn) != CONNECTION_OK && PQconnectionNeedsPassword(FConn)) {
            String typed;
            if (const TPasswordPrompt& prompt = PasswordPrompt();
                prompt && prompt(FDisplayName, typed)) {
                QByteArray password = typed.toUtf8();
                typed.fill(QLatin1Char(' '));
                const QByteArray uri = connection.toUtf8();
                const char* keywords[] = {"dbname", "password", nullptr};
                const char* values[] = {uri.constData(), password.constData(), nullptr};
                PQfinish(FConn);
                FConn = PQconnectdbParams(keywords, values, 1);
                password.fill('\0');
            }
        }
        if (PQstatus(FConn) != CONNECTION_OK) {
            const String why = ErrorText();
            const bool needsPassword = PQconnectionNeedsPassword(FConn);
            PQfinish(FConn);
            FConn = nullptr;
            RaiseEngineError(
                ecConnectionLost,
                needsPassword
                    ? QStringLiteral("Cannot connect to the database server %1: it asks for a "
                                     "password (give it when asked, or in the password file "
                                     "~/.pgpass or PGPASSWORD)")
                          .arg(FDisplayName)
                    : QStringLiteral("Cannot connect to the database server %1: %2")
                          .arg(FDisplayName, why));
        }
        SetUpSession();
    }

    ~TPostgresBackend() override {
        FColumns.reset();
        FObjects.reset();
        FAttribute.reset();
        FTriggers.reset();
        PQfinish(FConn);
    }

    PGconn* Connection() const { return FConn; }
    static void CountRoundTrip(bool statement) {
        ++EngineCounters().RoundTrips;
        if (statement) ++EngineCounters().Statements;
    }
    quint64 Generation() const { return FGeneration; }
    String NextStatementName() { return QStringLiteral("cellaris_%1").arg(++FStatementCount); }

    // Makes sure there is a live connection for the next statement.
    void EnsureConnected() {
        if (FLostInTransaction)
            RaiseEngineError(
                ecConnectionLost,
                QStringLiteral("The connection to the database server %1 was lost; the unfinished "
                               "transaction was not written")
                    .arg(FDisplayName));
        if (!CommitInFlight()) Settle();
        if (PQstatus(FConn) == CONNECTION_OK) return;
        Settle();
        FPendingBegin = false;
        PQreset(FConn);
        if (PQstatus(FConn) != CONNECTION_OK)
            RaiseEngineError(ecConnectionLost,
                             QStringLiteral("Cannot reach the database server %1: %2")
                                 .arg(FDisplayName, ErrorText()));
        SetUpSession();
    }

    // Raises the error of a failed result, after noting a lost connection.
    [[noreturn]] void RaiseResult(const PGresult* result, bool wasInTransaction,
                                  const String& context) {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QByteArray sqlState = state ? QByteArray(state) : QByteArray();
        const char* primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const String detail = primary ? QString::fromUtf8(primary) : ErrorText();
        if (PQstatus(FConn) != CONNECTION_OK || sqlState.startsWith("08") ||
            sqlState.startsWith("57P")) {
            if (wasInTransaction) FLostInTransaction = true;
            RaiseEngineError(ecConnectionLost,
                             QStringLiteral("%1: the connection to the database server %2 was "
                                            "lost (%3)")
                                 .arg(context, FDisplayName, detail));
        }
        if (sqlState == "23505")
            RaiseEngineError(ecKeyViolation,
                             QStringLiteral("Key violation in %1 (%2)").arg(context, detail));
        if (sqlState == "23502")
            RaiseEngineError(
                ecRequiredField,
                QStringLiteral("A required field has no value in %1 (%2)").arg(context, detail));
        if (sqlState == "40001" || sqlState == "40P01")
            RaiseEngineError(ecRecordChanged,
                             QStringLiteral("Record changed by another user (%1)").arg(context));
        if (sqlState == "25006")
            RaiseEngineError(ecReadOnly, QStringLiteral("%1: %2").arg(context, detail));
        if (sqlState == "57014")
            RaiseEngineError(ecEngineFailure,
                             QStringLiteral("%1: the database server stopped the statement (%2)")
                                 .arg(context, detail));
        RaiseEngineError(ecEngineFailure, QStringLiteral("%1: %2").arg(context, detail));
    }

    bool InTransactionNow() const {
        if (CommitInFlight()) return FPendingBegin;
        Settle();
        if (FPendingBegin) return true;
        const PGTransactionStatusType s = PQtransactionStatus(FConn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    // ---- Read transactions without waiting ----
    // BEGIN waits to travel with the transaction's first statement, and
    // COMMIT is sent in a pipeline without waiting for its answer: the next
    // prepared statement joins that pipeline and reads the answer first, any
    // other command waits for it. A read transaction costs no round trip of
    // its own.

    bool CommitInFlight() const {
        return FAwaitingReply && PQpipelineStatus(FConn) != PQ_PIPELINE_OFF;
    }

    bool BeginReadLazily() override {
        if (!CommitInFlight()) Settle();
        FPendingBegin = true;
        return true;
    }

    bool EndReadWithoutWaiting() override {
        FLostInTransaction = false; // a read transaction loses nothing
        if (FPendingBegin) {
            FPendingBegin = false; // it never reached the server
            return true;
        }
        Settle();
        const PGTransactionStatusType s = PQtransactionStatus(FConn);
        if (PQstatus(FConn) != CONNECTION_OK || (s != PQTRANS_INTRANS && s != PQTRANS_INERROR))
            return true;
        ++EngineCounters().Statements;
        const char* end = s == PQTRANS_INTRANS ? "COMMIT" : "ROLLBACK";
        FAwaitingReply =
            PQenterPipelineMode(FConn) == 1 &&
            PQsendQueryParams(FConn, end, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
            PQpipelineSync(FConn) == 1;
        if (!FAwaitingReply) {
            LeavePipeline();
            FAwaitingReply = PQsendQuery(FConn, end) == 1;
        }
        return true;
    }

    // Reads the answer of a command sent without waiting.
    void Settle() const {
        if (!FAwaitingReply) return;
        FAwaitingReply = false;
        if (PQpipelineStatus(FConn) == PQ_PIPELINE_OFF) {
            while (PGresult* r = PQgetResult(FConn))
                PQclear(r);
            return;
        }
        ReadToSync();
        LeavePipeline();
    }

    // Reads and drops the results of a pipeline up to its next sync point.
    void ReadToSync() const {
        for (int idle = 0; idle < 2;) {
            PGresult* r = PQgetResult(FConn);
            if (!r) {
                if (PQstatus(FConn) != CONNECTION_OK) return;
                ++idle; // between the results of two commands
                continue;
            }
            idle = 0;
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) return;
        }
    }

    // Sends the BEGIN a read transaction put off, on its own (before a
    // command that cannot carry it).
    void BeginNow(const String& context) {
        Settle();
        if (!FPendingBegin) return;
        FPendingBegin = false;
        CountRoundTrip(true);
        PGresult* r = PQexec(FConn, BeginReadSql().toUtf8().constData());
        auto clear = qScopeGuard([r] { PQclear(r); });
        if (PQresultStatus(r) != PGRES_COMMAND_OK) RaiseResult(r, false, context);
    }

    // Runs a prepared statement; the BEGIN a read transaction put off goes
    // in the same round trip, pipelined ahead of it.
    PGresult* ExecPrepared(const QByteArray& name, int count, const char* const* values,
                           const int* lengths, const int* formats, const String& context) {
        const bool afterCommit = CommitInFlight();
        if (!afterCommit) Settle();
        CountRoundTrip(true);
        if (!FPendingBegin && !afterCommit)
            return PQexecPrepared(FConn, name.constData(), count, values, lengths, formats, 0);
        const bool begin = FPendingBegin;
        FPendingBegin = false;
        if (begin) ++EngineCounters().Statements;
        const QByteArray beginSql = begin ? BeginReadSql().toUtf8() : QByteArray();
        if ((!afterCommit && PQenterPipelineMode(FConn) != 1) ||
            (begin && PQsendQueryParams(FConn, beginSql.constData(), 0, nullptr, nullptr, nullptr,
                                        nullptr, 0) != 1) ||
            PQsendQueryPrepared(FConn, name.constData(), count, values, lengths, formats, 0) != 1 ||
            PQpipelineSync(FConn) != 1) {
            FAwaitingReply = false;
            LeavePipeline();
            RaiseResult(nullptr, begin, context);
        }
        if (afterCommit) {
            // The previous read transaction's end: it can lose nothing.
            FAwaitingReply = false;
            ReadToSync();
        }
        std::vector<PGresult*> results; // the first result of each command
        for (int command = 0; command < (begin ? 2 : 1); ++command) {
            PGresult* first = PQgetResult(FConn);
            if (!first) break;
            while (PGresult* more = PQgetResult(FConn))
                PQclear(more);
            results.push_back(first);
        }
        LeavePipeline();
        if (!begin) return results.empty() ? nullptr : results[0];
        if (results.size() < 2 || PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
            PGresult* failed = results.empty() ? nullptr : results[0];
            auto clear = qScopeGuard([&] {
                for (PGresult* r : results)
                    PQclear(r);
            });
            RaiseResult(failed, true, context);
        }
        PQclear(results[0]);
        return results[1];
    }

    // Reads what is left up to the pipeline's end and leaves pipeline mode.
    void LeavePipeline() const {
        for (int guard = 0; guard < 16 && PQpipelineStatus(FConn) != PQ_PIPELINE_OFF; ++guard) {
            if (PQexitPipelineMode(FConn) == 1) return;
            if (PGresult* r = PQgetResult(FConn)) {
                const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (sync) continue;
            } else if (PQstatus(FConn) != CONNECTION_OK) {
                return;
            }
        }
    }

    String DisplayName() const override { return FDisplayName; }
    bool Exists() const override { return true; }

    std::unique_ptr<TBackendStatement> Prepare(const String& sql, const String& context) override {
        return std::make_unique<TPostgresStatement>(this, sql, context);
    }

    void Exec(const String& sql, const String& context) override {
        EnsureConnected();
        BeginNow(context);
        const bool inTransaction = InTransactionNow();
        CountRoundTrip(true);
        PGresult* r = PQexec(FConn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            auto clear = qScopeGuard([r] { PQclear(r); });
            RaiseResult(r, inTransaction, context);
        }
        PQclear(r);
    }

    void ExecQuietly(const char* sql) override {
        const bool endsTransaction =
            std::strncmp(sql, "ROLLBACK", 8) == 0 && std::strstr(sql, " TO ") == nullptr;
        if (endsTransaction) FLostInTransaction = false;
        Settle();
        if (endsTransaction && FPendingBegin) {
            FPendingBegin = false; // the transaction never reached the server
            return;
        }
        if (PQstatus(FConn) != CONNECTION_OK) return;
        try {
            BeginNow(String());
        } catch (const EDBEngineError&) {
            return;
        }
        CountRoundTrip(true);
        PQclear(PQexec(FConn, sql));
    }

    bool InTransaction() const override { return FLostInTransaction || InTransactionNow(); }

    // Names are stored in lower case, as PostgreSQL folds the unquoted names
    // of hand-written queries: "select * from parts" finds the table Parts.
    String Ident(const String& name) const override { return QuoteIdent(name.toLower()); }

    String BeginReadSql() const override {
        // One snapshot for the statements of one action.
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ");
    }
    String BeginWriteSql() const override { return QStringLiteral("BEGIN"); }

    String ColumnDefinition(const TTableSchema& schema, const TFieldDesc& f) const override {
        const String name = Ident(f.Name);
        if (IntegerPrimaryKey(schema) && SameText(f.Name, schema.PrimaryIndex()->Fields[0]))
            return name + QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        return name + QLatin1Char(' ') + SqlType(f) +
               (f.Required ? QStringLiteral(" NOT NULL") : String());
    }

    String RowIdDefinition(const TTableSchema& schema) const override {
        if (IntegerPrimaryKey(schema)) return {};
        return QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    }

    QStringList CreateIndexSql(const TTableSchema& schema, const TIndexDesc& ix) const override {
        if (ix.Primary && IntegerPrimaryKey(schema)) return {};
        QStringList cols;
        for (const String& f : ix.Fields) {
            const TFieldDesc& fd = schema.Fields[size_t(schema.FieldIndex(f))];
            cols << KeyExpr(Ident(fd.Name), ix.CaseInsensitive && FoldsText(fd.Type)) +
                        QStringLiteral(" NULLS FIRST");
        }
        // Equal keys are walked in row order: the row identity ends a non-unique key.
        if (!ix.Unique) cols << RowId(schema);
        return {QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(ix.Unique ? QStringLiteral("UNIQUE ") : String(),
                         Ident(SqlIndexName(schema.Name, ix)), Ident(schema.Name),
                         cols.join(QStringLiteral(", ")))};
    }

    bool FoldsCase(TFieldType type) const override { return FoldsText(type); }

    String RowId(const TTableSchema& schema) const override {
        return IntegerPrimaryKey(schema) ? Ident(schema.PrimaryIndex()->Fields[0])
                                         : QStringLiteral("rowid");
    }

    String SameAs(const String& expr, const String& param) const override {
        return expr + QStringLiteral(" IS NOT DISTINCT FROM ") + param;
    }
    String KeyEquals(const String& expr, const String& param, bool valueIsNull) const override {
        // "=" lets the index find the rows; only a null key needs the null-safe form.
        return valueIsNull ? SameAs(expr, param) : expr + QStringLiteral(" = ") + param;
    }
    String KeyExpr(const String& column, bool noCase) const override {
        return noCase ? QStringLiteral("lower(%1)").arg(column) : column;
    }
    String KeyParam(bool noCase) const override {
        return noCase ? QStringLiteral("lower(?::text COLLATE \"C\")") : QStringLiteral("?");
    }
    String OrderSuffix(bool forward) const override {
        return forward ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" DESC NULLS LAST");
    }
    String IndexHint(const TTableSchema&, const TIndexDesc*) const override { return {}; }
    bool SeeksRowValues() const override { return true; }

    TValue LowestValue(TFieldType type) const override {
        switch (type) {
        case ftString:
        case ftMemo:
            return QString(QLatin1String(""));
        case ftSmallint:
            return qint64(std::numeric_limits<qint16>::min());
        case ftInteger:
        case ftAutoInc:
            return qint64(std::numeric_limits<qint32>::min());
        case ftBoolean:
            return qint64(0);
        case ftDate:
        case ftDateTime:
            return QStringLiteral("-infinity");
        case ftTime:
            return QStringLiteral("00:00:00");
        case ftBlob:
        case ftGraphic:
            return QByteArray("");
        default:
            return -std::numeric_limits<double>::infinity();
        }
    }

    String TextPrefilterSql(const String& column, int length, bool noCase) const override {
        const String text =
            length > 0 ? QStringLiteral("left(%1, %2)").arg(column).arg(length) : column;
        if (!noCase) return QStringLiteral("%1 = ?").arg(text);
        return QStringLiteral("(lower(%1) = lower(?::text COLLATE \"C\") OR %1 ~ '[^ -~]')")
            .arg(text);
    }

    String InsertRowIdValue(const TTableSchema& schema) const override {
        return QStringLiteral("COALESCE(?, nextval(%1))").arg(Sequence(schema));
    }

    String AfterExplicitKeySql(const TTableSchema& schema) const override {
        // A key given by the caller moves the sequence past it, as SQLite's AUTOINCREMENT does.
        return QStringLiteral("SELECT setval(%1, GREATEST(?::bigint, "
                              "COALESCE(pg_sequence_last_value(%1), 0), 1))")
            .arg(Sequence(schema));
    }

    // ---- Text indexes ----
    //
    // The folded text of a text index's field lives in a hidden column,
    // "<field>$fold", that the engine writes with every row (FoldedIndexText),
    // under a trigram GIN index of pg_trgm when the server has it. A program
    // that writes the field without folding leaves the column null (its
    // inserts leave it out; a trigger clears it when the text changes and
    // the folded copy does not); such rows are candidates of every search,
    // found by a partial index, until AddTextIndex folds them.

    void PrepareTextIndexes() override {
        FTrigrams = TrigramSchema();
        if (!FTrigrams.isEmpty()) return;
        // In a schema that stays: the extension outlives the schema of any
        // one database user. Without it (a user who may not create it) the
        // folded texts are searched without an index. Inside a transaction
        // the failure is undone alone.
        const bool inTransaction = InTransactionNow();
        auto run = [this](const char* sql) {
            CountRoundTrip(true);
            PGresult* r = PQexec(FConn, sql);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            return ok;
        };
        if (inTransaction) run("SAVEPOINT cellaris_trigrams");
        const bool created = run("CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public");
        if (inTransaction && !created) run("ROLLBACK TO SAVEPOINT cellaris_trigrams");
        if (inTransaction) run("RELEASE SAVEPOINT cellaris_trigrams");
        FTrigrams = TrigramSchema(); // another session may have created it meanwhile
    }

    QStringList CreateTextIndexSql(const TTableSchema& schema,
                                   const TIndexDesc& ix) const override {
        const String t = Ident(schema.Name);
        const String field = Ident(ix.Fields[0]);
        const String fold = FoldColumn(schema, ix);
        const String function = Ident(SqlIndexName(schema.Name, ix) + QStringLiteral("$fold"));
        String body = QStringLiteral("BEGIN IF NEW.%1 IS DISTINCT FROM OLD.%1 AND NEW.%2 IS NOT "
                                     "DISTINCT FROM OLD.%2 THEN NEW.%2 := NULL; END IF; RETURN "
                                     "NEW; END")
                          .arg(field, fold);
        String tag = QStringLiteral("$cellaris$");
        while (body.contains(tag))
            tag.insert(1, QLatin1Char('_'));
        QStringList sql{
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 text COLLATE \"C\"").arg(t, fold),
            QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                           "%2%3%2")
                .arg(function, tag, body),
            QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW EXECUTE "
                           "FUNCTION %1()")
                .arg(function, field, t),
            QStringLiteral("CREATE INDEX %1 ON %2 (%3) WHERE %4 IS NULL AND %5 IS NOT NULL")
                .arg(Ident(SqlIndexName(schema.Name, ix) + QStringLiteral("$unfolded")), t,
                     RowId(schema), fold, field)};
        if (!FTrigrams.isEmpty())
            sql << QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 %4.gin_trgm_ops)")
                       .arg(Ident(SqlIndexName(schema.Name, ix)), t, fold, QuoteIdent(FTrigrams));
        return sql;
    }

    QStringList DropTextIndexSql(const TTableSchema& schema, const TIndexDesc& ix) const override {
        return {QStringLiteral("DROP FUNCTION IF EXISTS %1()")
                    .arg(Ident(SqlIndexName(schema.Name, ix) + QStringLiteral("$fold")))};
    }

    bool TextIndexStored(const TTableSchema& schema, const TIndexDesc& ix) override {
        if (!StoredColumns(schema.Name)
                 .contains(ix.Fields.value(0).toLower() + QStringLiteral("$fold")))
            return false;
        if (!FTriggers)
            FTriggers = std::make_unique<TPostgresStatement>(
                this,
                QStringLiteral("SELECT 1 FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class c "
                               "ON c.oid = g.tgrelid WHERE g.tgname = ? AND c.relname = ? AND "
                               "c.relnamespace = current_schema()::regnamespace"),
                FDisplayName);
        auto reset = qScopeGuard([&] { FTriggers->Reset(); });
        FTriggers->Bind(1, (SqlIndexName(schema.Name, ix) + QStringLiteral("$fold")).toLower());
        FTriggers->Bind(2, schema.Name.toLower());
        return FTriggers->Step();
    }

    String FoldColumn(const TTableSchema&, const TIndexDesc& ix) const override {
        return Ident(ix.Fields.value(0) + QStringLiteral("$fold"));
    }

    TTextSearch TextSearch(const TTableSchema& schema, const TIndexDesc* ix,
                           const TTextFilter& filter) const override {
        TTextSearch search;
        const String folded = FoldedKey(filter.Text, true);
        if (!ix || folded.isEmpty()) return search;
        String like = folded;
        like.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        like = (filter.How == TTextMatch::Prefix ? String() : QStringLiteral("%")) + like +
               QLatin1Char('%');
        const String fold = FoldColumn(schema, *ix);
        search.Candidates =
            QStringLiteral("(%1 LIKE ? ESCAPE '\\' OR (%1 IS NULL AND %2 IS NOT NULL))")
                .arg(fold, Ident(ix->Fields[0]));
        search.CandidateValues = {like};
        return search;
    }

    QStringList StoredColumns(const String& table) override {
        if (!FColumns)
            FColumns = std::make_unique<TPostgresStatement>(
                this,
                QStringLiteral("SELECT a.attname FROM pg_catalog.pg_attribute a JOIN "
                               "pg_catalog.pg_class c ON c.oid = a.attrelid WHERE c.relname = ? "
                               "AND c.relnamespace = current_schema()::regnamespace AND a.attnum "
                               "> 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                FDisplayName);
        QStringList stored;
        auto reset = qScopeGuard([&] { FColumns->Reset(); });
        FColumns->Bind(1, table.toLower());
        while (FColumns->Step())
            stored << FColumns->Column(0).toString();
        return stored;
    }

    String ObjectType(const String& name) override {
        if (!FObjects)
            FObjects = std::make_unique<TPostgresStatement>(
                this,
                QStringLiteral("SELECT CASE relkind WHEN 'r' THEN 'table' WHEN 'i' THEN 'index' "
                               "ELSE relkind::text END FROM pg_catalog.pg_class WHERE relname = ? "
                               "AND relnamespace = current_schema()::regnamespace"),
                FDisplayName);
        auto reset = qScopeGuard([&] { FObjects->Reset(); });
        FObjects->Bind(1, name.toLower());
        return FObjects->Step() ? FObjects->Column(0).toString() : String();
    }

    // The table and column of a relation's attribute, cached.
    bool AttributeName(Oid table, int column, String& tableName, String& columnName) {
        const auto key = std::make_pair(table, column);
        auto it = FAttributes.find(key);
        if (it == FAttributes.end()) {
            if (!FAttribute)
                FAttribute = std::make_unique<TPostgresStatement>(
                    this,
                    QStringLiteral("SELECT c.relname, a.attname FROM pg_catalog.pg_class c JOIN "
                                   "pg_catalog.pg_attribute a ON a.attrelid = c.oid WHERE c.oid "
                                   "= ? AND a.attnum = ?"),
                    FDisplayName);
            auto reset = qScopeGuard([&] { FAttribute->Reset(); });
            FAttribute->Bind(1, qint64(table));
            FAttribute->Bind(2, qint64(column));
            std::pair<String, String> names;
            if (FAttribute->Step())
                names = {FAttribute->Column(0).toString(), FAttribute->Column(1).toString()};
            it = FAttributes.emplace(key, names).first;
        }
        tableName = it->second.first;
        columnName = it->second.second;
        return !tableName.isEmpty();
    }

private:
    // The schema pg_trgm is installed in, or empty.
    String TrigramSchema() {
        EnsureConnected();
        BeginNow(FDisplayName);
        PGresult* r = PQexec(FConn, "SELECT n.nspname FROM pg_catalog.pg_extension e JOIN "
                                    "pg_catalog.pg_namespace n ON n.oid = e.extnamespace WHERE "
                                    "e.extname = 'pg_trgm'");
        String schema;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            schema = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return schema;
    }

    // libpq breaks its messages into lines with tabs: a message box shows one line.
    String ErrorText() const { return QString::fromUtf8(PQerrorMessage(FConn)).simplified(); }

    void SetUpSession() {
        ++FGeneration;
        PQsetNoticeProcessor(
            FConn, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(FConn, "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; "
                                    "SET extra_float_digits TO 3; SET plan_cache_mode TO "
                                    "force_generic_plan; SET IntervalStyle TO "
                                    "'iso_8601'");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            RaiseEngineError(ecEngineFailure,
                             QStringLiteral("Cannot set up the connection to %1: %2")
                                 .arg(FDisplayName, ErrorText()));
    }

    static String SqlType(const TFieldDesc& f) {
        switch (f.Type) {
        // A string field's size is the catalog's, as on SQLite: the server stores any length.
        case ftString:
        case ftMemo:
            return QStringLiteral("text COLLATE \"C\"");
        case ftSmallint:
            return QStringLiteral("smallint");
        case ftInteger:
        case ftAutoInc:
            return QStringLiteral("integer");
        case ftBoolean:
            return QStringLiteral("boolean");
        case ftFloat:
        case ftCurrency:
            return QStringLiteral("double precision");
        case ftDate:
            return QStringLiteral("date");
        case ftTime:
            return QStringLiteral("time");
        case ftDateTime:
            return QStringLiteral("timestamp");
        case ftBlob:
        case ftGraphic:
            return QStringLiteral("bytea");
        default:
            return QStringLiteral("text");
        }
    }

    // The sequence of an auto-increment primary key, as an SQL expression.
    static String Sequence(const TTableSchema& schema) {
        return QStringLiteral("pg_get_serial_sequence(%1, %2)")
            .arg(Literal(QuoteIdent(schema.Name.toLower())),
                 Literal(schema.PrimaryIndex()->Fields[0].toLower()));
    }

    String FDisplayName;
    PGconn* FConn = nullptr;
    quint64 FGeneration = 0;
    quint64 FStatementCount = 0;
    bool FLostInTransaction = false;
    bool FPendingBegin = false;          // a read transaction's BEGIN not sent yet
    mutable bool FAwaitingReply = false; // a COMMIT sent without waiting
    std::unique_ptr<TPostgresStatement> FColumns, FObjects, FAttribute, FTriggers;
    String FTrigrams; // the schema of pg_trgm, empty when the server has none
    std::map<std::pair<Oid, int>, std::pair<String, String>> FAttributes;
};

TPostgresStatement::TPostgresStatement(TPostgresBackend* backend, const String& sql,
                                       const String& context)
    : FBackend(backend), FContext(context) {
    FSql = TranslateParameters(sql, FNames);
    FParams.resize(size_t(FNames.size()));
    FBackend->EnsureConnected();
    PrepareOnServer();
}

TPostgresStatement::~TPostgresStatement() {
    PQclear(FResult);
    PQclear(FDescription);
    PGconn* conn = FBackend->Connection();
    FBackend->Settle();
    if (FGeneration == FBackend->Generation() && PQstatus(conn) == CONNECTION_OK &&
        PQtransactionStatus(conn) != PQTRANS_INERROR) {
        TPostgresBackend::CountRoundTrip(false);
        PQclear(PQexec(conn, ("DEALLOCATE \"" + FName + '"').constData()));
    }
}

void TPostgresStatement::PrepareOnServer() {
    PGconn* conn = FBackend->Connection();
    FBackend->Settle();
    const bool inTransaction = FBackend->InTransactionNow();
    FName = FBackend->NextStatementName().toUtf8();
    TPostgresBackend::CountRoundTrip(false);
    PGresult* r =
        PQprepare(conn, FName.constData(), FSql.toUtf8().constData(), int(FParams.size()), nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        auto clear = qScopeGuard([r] { PQclear(r); });
        FBackend->RaiseResult(r, inTransaction, FContext);
    }
    PQclear(r);
    PQclear(FDescription);
    TPostgresBackend::CountRoundTrip(false);
    FDescription = PQdescribePrepared(conn, FName.constData());
    if (PQresultStatus(FDescription) != PGRES_COMMAND_OK) {
        PGresult* d = FDescription;
        FDescription = nullptr;
        auto clear = qScopeGuard([d] { PQclear(d); });
        FBackend->RaiseResult(d, inTransaction, FContext);
    }
    // The server may find more parameters than were written ($n in a query's own text).
    const int serverParams = PQnparams(FDescription);
    if (serverParams > int(FParams.size())) {
        FParams.resize(size_t(serverParams));
        while (FNames.size() < serverParams)
            FNames << QString::number(FNames.size() + 1);
    }
    FGeneration = FBackend->Generation();
}

bool TPostgresStatement::Step() {
    if (!FResult) {
        FBackend->EnsureConnected();
        if (FGeneration != FBackend->Generation()) PrepareOnServer();
        std::vector<const char*> values(FParams.size());
        std::vector<int> lengths(FParams.size()), formats(FParams.size());
        for (size_t i = 0; i < FParams.size(); ++i) {
            const TParamValue& p = FParams[i];
            values[i] = p.Null ? nullptr : (p.Data.isNull() ? "" : p.Data.constData());
            lengths[i] = int(p.Data.size());
            formats[i] = p.Binary ? 1 : 0;
        }
        const bool inTransaction = FBackend->InTransactionNow();
        PGresult* r = FBackend->ExecPrepared(FName, int(values.size()), values.data(),
                                             lengths.data(), formats.data(), FContext);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            auto clear = qScopeGuard([r] { PQclear(r); });
            FBackend->RaiseResult(r, inTransaction, FContext);
        }
        FResult = r;
        FRow = -1;
        const char* changed = PQcmdTuples(r);
        FChanges = changed && *changed ? QByteArray(changed).toLongLong() : 0;
    }
    return ++FRow < PQntuples(FResult);
}

bool TPostgresStatement::ColumnOrigin(int index, String& table, String& column) const {
    const Oid t = PQftable(FDescription, index);
    if (t == InvalidOid) return false;
    return FBackend->AttributeName(t, PQftablecol(FDescription, index), table, column);
}

} // namespace

std::unique_ptr<TBackend> OpenPostgresBackend(const String& connection) {
    return std::make_unique<TPostgresBackend>(connection);
}

} // namespace DBEngine
