// The SQLite backend: one database file, cellaris.sqlite, in a directory.

#include "BackendInternal.h"
#include "EngineInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cctype>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace DBEngine {

namespace {

bool IsTextType(TFieldType type) {
    return type == ftString || type == ftMemo || type == ftDate || type == ftTime ||
           type == ftDateTime;
}

// text_prefilter(text, length, nocase, value): whether a row's text can
// meet a TTextPrefilter. The first `length` characters of the text (all of
// it for 0) equal the printable ASCII `value`, without regard to ASCII case
// when `nocase`; with `nocase` a text holding any other character there is
// a candidate too, for the caller to decide.
void TextPrefilterFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_int(context, 0);
        return;
    }
    const int length = sqlite3_value_int(argv[1]);
    const bool noCase = sqlite3_value_int(argv[2]) != 0;
    const auto* value = sqlite3_value_text(argv[3]);
    const int valueLength = sqlite3_value_bytes(argv[3]);
    int n = 0;
    for (; (length == 0 || n < length) && text[n]; ++n)
        if (text[n] < 0x20 || text[n] > 0x7E) {
            sqlite3_result_int(context, noCase ? 1 : 0);
            return;
        }
    bool equal = value && n == valueLength;
    for (int i = 0; equal && i < n; ++i) {
        unsigned char a = text[i], b = value[i];
        if (noCase) {
            if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
            if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
        }
        equal = a == b;
    }
    sqlite3_result_int(context, equal ? 1 : 0);
}

// ---- Text indexes ----------------------------------------------------------------
//
// A text index is an FTS5 table of trigrams, "<table>$<index>", holding each
// row's text as cellaris_fold makes it, under the row's rowid; triggers keep
// it in step with every write to the table, whoever makes it. The engine's
// connections know cellaris_fold; a program without it cannot write the
// table ("no such function") and so cannot leave the index behind.
//
// The folded text stands between one mark in front and two behind. Every
// non-null text then yields trigrams, text that starts a value has the mark
// before it, and every character of the value begins a trigram, so the
// rows holding one or two characters are those with a trigram that starts
// with them: the FTS5 vocabulary table "<table>$<index>$terms" lists them
// in order. Only positions, not the counts of trigrams, are left out
// (detail=none, columnsize=0): every candidate is tested exactly anyway.

const QChar kTextMark(0x0001);

String IndexedText(const String& text) {
    return kTextMark + FoldedKey(text, true) + kTextMark + kTextMark;
}

String Utf8Argument(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : String();
}

// cellaris_fold(text): the text as a text index holds it (null for null).
void FoldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    try {
        const QByteArray folded = IndexedText(Utf8Argument(argv[0])).toUtf8();
        sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// The pattern of cellaris_match folded, kept for a statement's run.
struct TMatchPattern {
    String Folded;
    std::string Ascii; // the folded pattern, when it is all ASCII
    bool IsAscii = true;
};

// FindTextMatch's answer for a text of ASCII characters only: in either
// mode such a text folds to its ASCII capitals, character for character,
// and a word starts after anything but a letter or a digit.
bool AsciiTextMatches(const char* text, int length, const std::string& pattern, TTextMatch how) {
    thread_local std::string folded;
    folded.assign(text, size_t(length));
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    const std::string_view t(folded);
    switch (how) {
    case TTextMatch::Prefix:
        return t.substr(0, pattern.size()) == pattern;
    case TTextMatch::Contains:
        return t.find(pattern) != std::string_view::npos;
    case TTextMatch::WordStart:
        for (size_t at = t.find(pattern); at != std::string_view::npos;
             at = t.find(pattern, at + 1)) {
            const char before = at ? t[at - 1] : ' ';
            if (!std::isalnum(static_cast<unsigned char>(before))) return true;
        }
        return false;
    }
    return false;
}

// cellaris_match(text, pattern, how, ignoreAccents): whether FindTextMatch
// finds the pattern in the text (a null text reads as empty); `how` is a
// TTextMatch. The folded pattern is kept for the statement's run.
void MatchFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const int how = sqlite3_value_int(argv[2]);
    if (how < int(TTextMatch::Prefix) || how > int(TTextMatch::WordStart)) {
        sqlite3_result_error(context, "cellaris_match: no such way of matching", -1);
        return;
    }
    const bool ignoreAccents = sqlite3_value_int(argv[3]) != 0;
    try {
        auto fold = [&] {
            TMatchPattern p;
            p.Folded = FoldedKey(Utf8Argument(argv[1]), ignoreAccents);
            for (QChar c : p.Folded)
                p.IsAscii = p.IsAscii && c.unicode() < 0x80;
            if (p.IsAscii) p.Ascii = p.Folded.toStdString();
            return p;
        };
        auto* kept = static_cast<TMatchPattern*>(sqlite3_get_auxdata(context, 1));
        if (!kept) {
            sqlite3_set_auxdata(context, 1, new TMatchPattern(fold()),
                                [](void* p) { delete static_cast<TMatchPattern*>(p); });
            kept = static_cast<TMatchPattern*>(sqlite3_get_auxdata(context, 1));
        }
        const TMatchPattern pattern = kept ? TMatchPattern() : fold();
        const TMatchPattern& p = kept ? *kept : pattern;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int length = sqlite3_value_bytes(argv[0]);
        const bool ascii = std::all_of(text, text + (text ? length : 0),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const bool found =
            ascii ? p.IsAscii && AsciiTextMatches(text ? text : "", text ? length : 0, p.Ascii,
                                                  TTextMatch(how))
                  : FindTextMatch(FoldText(QString::fromUtf8(text, length), ignoreAccents),
                                  p.Folded, TTextMatch(how))
                        .Found();
        sqlite3_result_int(context, found ? 1 : 0);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// An FTS5 query for the rows whose indexed text holds every trigram of
// `probe` (three characters or more): a string per trigram.
String TrigramQuery(const String& probe) {
    const QList<uint> chars = probe.toUcs4();
    QStringList terms;
    for (qsizetype i = 0; i + 3 <= chars.size(); ++i) {
        const String trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 3);
        const String term = QLatin1Char('"') +
                            String(trigram).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                            QLatin1Char('"');
        if (!terms.contains(term)) terms << term;
    }
    return terms.join(QLatin1Char(' '));
}

[[noreturn]] void RaiseSqlite(sqlite3* handle, int rc, const String& context) {
    const String detail = QString::fromUtf8(sqlite3_errmsg(handle));
    int code = ecEngineFailure;
    String message = QStringLiteral("%1: %2").arg(context, detail);
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        code = ecKeyViolation;
        message = QStringLiteral("Key violation in %1 (%2)").arg(context, detail);
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        code = ecRequiredField;
        message = QStringLiteral("A required field has no value in %1 (%2)").arg(context, detail);
        break;
    default:
        if ((rc & 0xff) == SQLITE_READONLY) code = ecReadOnly;
    }
    RaiseEngineError(code, message, rc);
}

void Check(sqlite3* handle, int rc, const String& context) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) RaiseSqlite(handle, rc, context);
}

class TSqliteStatement : public TBackendStatement {
public:
    TSqliteStatement(sqlite3* handle, const String& sql, const String& context)
        : FHandle(handle), FContext(context) {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &FStmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(FStmt);
            FStmt = nullptr;
            RaiseSqlite(handle, rc, context);
        }
        if (!FStmt)
            RaiseEngineError(ecEngineFailure,
                             QStringLiteral("%1: the statement is empty").arg(context));
    }
    ~TSqliteStatement() override { sqlite3_finalize(FStmt); }

    void Bind(int index, const TValue& value) override {
        int rc;
        if (IsNull(value))
            rc = sqlite3_bind_null(FStmt, index);
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            rc = sqlite3_bind_double(FStmt, index, value.toDouble());
        else if (IsNumber(value))
            rc = sqlite3_bind_int64(FStmt, index, value.toLongLong());
        else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray b = value.toByteArray();
            rc = b.isEmpty() ? sqlite3_bind_zeroblob(FStmt, index, 0)
                             : sqlite3_bind_blob64(FStmt, index, b.constData(),
                                                   sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text64(FStmt, index, t.constData(), sqlite3_uint64(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        Check(FHandle, rc, FContext);
    }

    int ParameterCount() const override { return sqlite3_bind_parameter_count(FStmt); }

    String ParameterName(int index) const override {
        const char* n = sqlite3_bind_parameter_name(FStmt, index);
        return n ? QString::fromUtf8(n + 1) : String();
    }

    bool Step() override {
        if (!sqlite3_stmt_busy(FStmt)) {
            ++EngineCounters().Statements;
            FWorkLeft = FWorkLimit;
        }
        // The connection's progress handler counts this statement's work
        // only while it steps.
        if (FWorkLimit > 0) sqlite3_progress_handler(FHandle, 1000, CountWork, &FWorkLeft);
        const int rc = sqlite3_step(FStmt);
        if (FWorkLimit > 0) sqlite3_progress_handler(FHandle, 0, nullptr, nullptr);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            FChanges = sqlite3_changes64(FHandle);
            return false;
        }
        sqlite3_reset(FStmt);
        if (rc == SQLITE_INTERRUPT && FWorkLimit > 0 && FWorkLeft <= 0)
            RaiseEngineError(
                ecWorkLimit,
                QStringLiteral("%1: the statement needs more work than it may do").arg(FContext));
        RaiseSqlite(FHandle, rc, FContext);
    }

    void Reset() override {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }

    void LimitWork(int units) override { FWorkLimit = units; }

    int ColumnCount() const override { return sqlite3_column_count(FStmt); }

    TValue Column(int index) const override {
        return WithValue(index, [](auto&&... value) { return TValue(value...); });
    }

    // Each value is made in its place in `out`, without a TValue to move.
    void ReadValues(int count, std::vector<TValue>& out) const override {
        for (int i = 0; i < count; ++i)
            WithValue(i, [&](auto&&... value) { out.emplace_back(value...); });
    }

    qint64 ColumnInt64(int index) const override { return sqlite3_column_int64(FStmt, index); }

    String ColumnName(int index) const override {
        return QString::fromUtf8(sqlite3_column_name(FStmt, index));
    }

    bool ColumnOrigin(int index, String& table, String& column) const override {
        const char* t = sqlite3_column_table_name(FStmt, index);
        const char* c = sqlite3_column_origin_name(FStmt, index);
        if (!t || !c) return false;
        table = QString::fromUtf8(t);
        column = QString::fromUtf8(c);
        return true;
    }

    String ColumnDeclType(int index) const override {
        const char* d = sqlite3_column_decltype(FStmt, index);
        return d ? QString::fromUtf8(d) : String();
    }

    qint64 Changes() const override { return FChanges; }

private:
    // Hands the column's value, by its stored type, to `make` (nothing for null).
    // The column's own value object is read directly: the connection is used
    // by one thread at a time, the one case where SQLite allows it.
    template <class Make>
    auto WithValue(int index, Make&& make) const -> std::invoke_result_t<Make> {
        sqlite3_value* v = sqlite3_column_value(FStmt, index);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return make(qint64(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return make(sqlite3_value_double(v));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return make(QString::fromUtf8(p, sqlite3_value_bytes(v)));
        }
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            const int n = sqlite3_value_bytes(v);
            return make(p ? QByteArray(static_cast<const char*>(p), n) : QByteArray(""));
        }
        default:
            return make();
        }
    }

    static int CountWork(void* left) { return --*static_cast<int*>(left) < 0 ? 1 : 0; }

    sqlite3* FHandle;
    sqlite3_stmt* FStmt = nullptr;
    String FContext;
    qint64 FChanges = 0;
    int FWorkLimit = 0, FWorkLeft = 0; // thousands of virtual machine steps
};

class TSqliteBackend : public TBackend {
public:
    TSqliteBackend(const String& directory, bool create) : FDirectory(directory) {
        const String path = QDir(FDirectory).filePath(TDatabase::DatabaseFileName());
        if (!create && !QFileInfo::exists(path)) return; // no database: no tables
        const QByteArray file = path.toUtf8();
        // A database is used by one thread at a time, so the connection
        // needs no lock of its own around every call (reading a column
        // would take it three times).
        const int rc = sqlite3_open_v2(file.constData(), &FHandle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                                           (create ? SQLITE_OPEN_CREATE : 0),
                                       nullptr);
        if (rc != SQLITE_OK) {
            const String msg = FHandle ? QString::fromUtf8(sqlite3_errmsg(FHandle))
                                       : QStringLiteral("out of memory");
            sqlite3_close(FHandle);
            FHandle = nullptr;
            RaiseEngineError(ecEngineFailure,
                             QStringLiteral("Cannot open database in %1: %2").arg(FDirectory, msg),
                             rc);
        }
        sqlite3_extended_result_codes(FHandle, 1);
        sqlite3_busy_timeout(FHandle, 5000);
        // A double-quoted name is always a name: a misspelt one is an error, never text.
        sqlite3_db_config(FHandle, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
        sqlite3_db_config(FHandle, SQLITE_DBCONFIG_DQS_DDL, 0, static_cast<int*>(nullptr));
        auto closeOnFailure = qScopeGuard([this] {
            sqlite3_close_v2(FHandle);
            FHandle = nullptr;
        });
        Exec(QStringLiteral("PRAGMA synchronous=NORMAL"), FDirectory);
        Check(FHandle,
              sqlite3_create_function_v2(FHandle, "text_prefilter", 4,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         TextPrefilterFunction, nullptr, nullptr, nullptr),
              FDirectory);
        // The text indexes' triggers and searches call these.
        const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        Check(FHandle,
              sqlite3_create_function_v2(FHandle, "cellaris_fold", 1, pure, nullptr, FoldFunction,
                                         nullptr, nullptr, nullptr),
              FDirectory);
        Check(FHandle,
              sqlite3_create_function_v2(FHandle, "cellaris_match", 4, pure, nullptr, MatchFunction,
                                         nullptr, nullptr, nullptr),
              FDirectory);
        // Journal mode is stored in the file: only a database being created is switched.
        if (create) Exec(QStringLiteral("PRAGMA journal_mode=WAL"), FDirectory);
        closeOnFailure.dismiss();
    }

    ~TSqliteBackend() override { sqlite3_close_v2(FHandle); }

    String DisplayName() const override { return FDirectory; }
    bool Exists() const override { return FHandle != nullptr; }

    std::unique_ptr<TBackendStatement> Prepare(const String& sql, const String& context) override {
        return std::make_unique<TSqliteStatement>(FHandle, sql, context);
    }

    void Exec(const String& sql, const String& context) override {
        ++EngineCounters().Statements;
        char* error = nullptr;
        const int rc = sqlite3_exec(FHandle, sql.toUtf8().constData(), nullptr, nullptr, &error);
        sqlite3_free(error);
        if (rc != SQLITE_OK) RaiseSqlite(FHandle, rc, context);
    }

    void ExecQuietly(const char* sql) override {
        if (FHandle) sqlite3_exec(FHandle, sql, nullptr, nullptr, nullptr);
    }

    bool InTransaction() const override { return FHandle && !sqlite3_get_autocommit(FHandle); }

    String Ident(const String& name) const override { return QuoteIdent(name); }
    String BeginReadSql() const override { return QStringLiteral("BEGIN"); }
    bool JoinsSeeks() const override { return false; }
    String BeginWriteSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    String ColumnDefinition(const TTableSchema& schema, const TFieldDesc& f) const override {
        String col = QuoteIdent(f.Name) + QLatin1Char(' ') + SqlType(f.Type);
        if (IntegerPrimaryKey(schema) && SameText(f.Name, schema.PrimaryIndex()->Fields[0]))
            col += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        else if (f.Required)
            col += QStringLiteral(" NOT NULL");
        return col;
    }

    String RowIdDefinition(const TTableSchema&) const override { return {}; }

    QStringList CreateIndexSql(const TTableSchema& schema, const TIndexDesc& ix) const override {
        if (ix.Primary && IntegerPrimaryKey(schema)) return {};
        QStringList cols;
        for (const String& f : ix.Fields) {
            const TFieldDesc& fd = schema.Fields[size_t(schema.FieldIndex(f))];
            cols << QuoteIdent(fd.Name) + (ix.CaseInsensitive && IsTextType(fd.Type)
                                               ? QStringLiteral(" COLLATE NOCASE")
                                               : String());
        }
        return {QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(ix.Unique ? QStringLiteral("UNIQUE ") : String(),
                         QuoteIdent(SqlIndexName(schema.Name, ix)), QuoteIdent(schema.Name),
                         cols.join(QStringLiteral(", ")))};
    }

    bool FoldsCase(TFieldType type) const override { return IsTextType(type); }
    String RowId(const TTableSchema&) const override { return QStringLiteral("rowid"); }
    String SameAs(const String& expr, const String& param) const override {
        return expr + QStringLiteral(" IS ") + param;
    }
    String KeyEquals(const String& expr, const String& param, bool) const override {
        return SameAs(expr, param);
    }

    String KeyExpr(const String& column, bool noCase) const override {
        return noCase ? column + QStringLiteral(" COLLATE NOCASE") : column;
    }
    String KeyParam(bool) const override { return QStringLiteral("?"); }
    String OrderSuffix(bool forward) const override {
        return forward ? String() : QStringLiteral(" DESC");
    }

    String IndexHint(const TTableSchema& schema, const TIndexDesc* ix) const override {
        if (ix && !(ix->Primary && IntegerPrimaryKey(schema)))
            return QStringLiteral("INDEXED BY ") + QuoteIdent(SqlIndexName(schema.Name, *ix));
        return QStringLiteral("NOT INDEXED");
    }

    TValue LowestValue(TFieldType type) const override {
        // Every non-null value follows null: the smallest text, or minus infinity.
        return IsTextType(type) ? TValue(QString(QLatin1String("")))
                                : TValue(-std::numeric_limits<double>::infinity());
    }

    String TextPrefilterSql(const String& column, int length, bool noCase) const override {
        // The text_prefilter function tests each row in one pass.
        return QStringLiteral("text_prefilter(%1, %2, %3, ?)")
            .arg(column)
            .arg(length)
            .arg(noCase ? 1 : 0);
    }

    String InsertRowIdValue(const TTableSchema&) const override { return QStringLiteral("?"); }
    String AfterExplicitKeySql(const TTableSchema&) const override { return {}; }

    // ---- Text indexes ----

    QStringList CreateTextIndexSql(const TTableSchema& schema,
                                   const TIndexDesc& ix) const override {
        const TextIndexNames n(schema, ix);
        const String t = QuoteIdent(schema.Name);
        return {
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(folded, tokenize='trigram "
                           "case_sensitive 1', detail=none, columnsize=0)")
                .arg(n.Fts),
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5vocab(%2, instance)")
                .arg(n.Terms, n.Fts),
            QStringLiteral("INSERT INTO %1 (rowid, folded) SELECT rowid, cellaris_fold(%2) FROM %3 "
                           "WHERE %2 IS NOT NULL")
                .arg(n.Fts, n.Field, t),
            QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN new.%3 IS NOT NULL BEGIN "
                           "INSERT INTO %4 (rowid, folded) VALUES (new.rowid, "
                           "cellaris_fold(new.%3)); END")
                .arg(n.InsertTrigger, t, n.Field, n.Fts),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN old.%3 IS NOT new.%3 OR "
                           "old.rowid IS NOT new.rowid BEGIN DELETE FROM %4 WHERE rowid = "
                           "old.rowid; INSERT INTO %4 (rowid, folded) SELECT new.rowid, "
                           "cellaris_fold(new.%3) WHERE new.%3 IS NOT NULL; END")
                .arg(n.UpdateTrigger, t, n.Field, n.Fts),
            QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 WHEN old.%3 IS NOT NULL BEGIN "
                           "DELETE FROM %4 WHERE rowid = old.rowid; END")
                .arg(n.DeleteTrigger, t, n.Field, n.Fts),
        };
    }

    QStringList DropTextIndexSql(const TTableSchema& schema, const TIndexDesc& ix) const override {
        const TextIndexNames n(schema, ix);
        return {QStringLiteral("DROP TABLE IF EXISTS %1").arg(n.Terms),
                QStringLiteral("DROP TABLE IF EXISTS %1").arg(n.Fts)};
    }

    bool TextIndexStored(const TTableSchema& schema, const TIndexDesc& ix) override {
        const String base = SqlIndexName(schema.Name, ix);
        return ObjectType(base) == QLatin1String("table") &&
               ObjectType(base + QStringLiteral("$terms")) == QLatin1String("table") &&
               ObjectType(base + QStringLiteral("$insert")) == QLatin1String("trigger") &&
               ObjectType(base + QStringLiteral("$update")) == QLatin1String("trigger") &&
               ObjectType(base + QStringLiteral("$delete")) == QLatin1String("trigger");
    }

    String FoldColumn(const TTableSchema&, const TIndexDesc&) const override { return {}; }

    TTextSearch TextSearch(const TTableSchema& schema, const TIndexDesc* ix,
                           const TTextFilter& filter) const override {
        const String column = QuoteIdent(schema.Fields[size_t(filter.Field)].Name);
        TTextSearch search;
        search.Exact = QStringLiteral("cellaris_match(%1, ?, ?, ?)").arg(column);
        search.ExactValues = {filter.Text, qint64(filter.How), qint64(filter.IgnoreAccents)};
        if (!ix) return search;
        // What the index holds of a matching text: the folded pattern, after
        // the leading mark when it starts the text.
        const String folded = FoldedKey(filter.Text, true);
        if (folded.isEmpty() || folded.contains(kTextMark)) return search;
        const String probe = filter.How == TTextMatch::Prefix ? kTextMark + folded : folded;
        const TextIndexNames n(schema, *ix);
        const QList<uint> chars = probe.toUcs4();
        if (chars.size() >= 3) {
            search.Candidates =
                QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)").arg(n.Fts);
            search.CountCandidates =
                QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT ?)")
                    .arg(n.Fts);
            search.CandidateValues = {TrigramQuery(probe)};
        } else {
            // The trigrams that start with the one or two characters: from
            // them up to the text that follows every text starting with them.
            QList<uint> next = chars;
            if (next.back() >= 0x10FFFF) return search;
            ++next.back();
            if (next.back() == 0xD800) next.back() = 0xE000; // no surrogates in UTF-8
            search.Candidates =
                QStringLiteral("rowid IN (SELECT doc FROM %1 WHERE term >= ? AND term < ?)")
                    .arg(n.Terms);
            search.CountCandidates = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE "
                                                    "term >= ? AND term < ? LIMIT ?)")
                                         .arg(n.Terms);
            search.CandidateValues = {
                probe, QString::fromUcs4(reinterpret_cast<const char32_t*>(next.constData()),
                                         next.size())};
        }
        search.GatherHint = QStringLiteral("NOT INDEXED");
        return search;
    }

    QStringList StoredColumns(const String& table) override {
        if (!FColumns)
            FColumns = std::make_unique<TSqliteStatement>(
                FHandle, QStringLiteral("SELECT name FROM pragma_table_info(?)"), FDirectory);
        QStringList stored;
        FColumns->Bind(1, table);
        while (FColumns->Step())
            stored << FColumns->Column(0).toString();
        FColumns->Reset();
        return stored;
    }

    String ObjectType(const String& name) override {
        if (!FObjects)
            FObjects = std::make_unique<TSqliteStatement>(
                FHandle, QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"),
                FDirectory);
        FObjects->Bind(1, name);
        const String type = FObjects->Step() ? FObjects->Column(0).toString() : String();
        FObjects->Reset();
        return type;
    }

private:
    // The names of what a text index stores, as identifiers.
    struct TextIndexNames {
        TextIndexNames(const TTableSchema& schema, const TIndexDesc& ix) {
            const String base = SqlIndexName(schema.Name, ix);
            Fts = QuoteIdent(base);
            Terms = QuoteIdent(base + QStringLiteral("$terms"));
            InsertTrigger = QuoteIdent(base + QStringLiteral("$insert"));
            UpdateTrigger = QuoteIdent(base + QStringLiteral("$update"));
            DeleteTrigger = QuoteIdent(base + QStringLiteral("$delete"));
            Field = QuoteIdent(ix.Fields.value(0));
        }
        String Fts, Terms, InsertTrigger, UpdateTrigger, DeleteTrigger, Field;
    };

    static String SqlType(TFieldType type) {
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftBoolean:
        case ftAutoInc:
            return QStringLiteral("INTEGER");
        case ftFloat:
        case ftCurrency:
            return QStringLiteral("REAL");
        case ftBlob:
        case ftGraphic:
            return QStringLiteral("BLOB");
        default:
            return QStringLiteral("TEXT");
        }
    }

    String FDirectory;
    sqlite3* FHandle = nullptr;
    std::unique_ptr<TSqliteStatement> FColumns, FObjects;
};

} // namespace

std::unique_ptr<TBackend> OpenSqliteBackend(const String& directory, bool create) {
    return std::make_unique<TSqliteBackend>(directory, create);
}

} // namespace DBEngine
