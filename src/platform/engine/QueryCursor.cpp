// Query cursors: the rows of an SQL statement with bound parameters. A
// bidirectional result is read when the query opens; a unidirectional one is
// read as it is walked and keeps only the rows not yet passed.

#include "BackendInternal.h"
#include "EngineInternal.h"

#include <limits>

namespace DBEngine {

namespace {

// A lexical unit of the SQL text; `end` lets a caller splice text in right after a token, as the
// live-query constructor does after the SELECT list start.
struct Token {
    enum Kind { Word, Quoted, Text, Number, Punct } kind;
    String text;
    int end; // offset just after the token
};

// Splits SQL into tokens, skipping whitespace and both comment styles; an unterminated quote or
// block comment runs to the end of the text without raising, so any input yields a token list.
std::vector<Token> Tokenize(const String& sql) {
    std::vector<Token> tokens;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline that ends a line comment is left for the next pass, which skips it as
            // whitespace.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int s = i;
            // Words may contain '$' after their first character, so `cellaris$rowid` stays one
            // word.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') ||
                             sql[i] == QLatin1Char('$')))
                ++i;
            tokens.push_back({Token::Word, sql.mid(s, i - s), i});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') ||
                   c == QLatin1Char('\'')) {
            // Brackets close with ']' and the other quotes close with themselves; a doubled
            // closing quote is an escaped quote, so 'it''s' becomes the Text token "it's", but
            // "]]" is not treated as an escape.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            String text;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    break;
                }
                text += sql[i++];
            }
            // Steps past the closing quote; with none, i becomes n + 1, which is why `end` is
            // clamped to n.
            ++i;
            tokens.push_back(
                {c == QLatin1Char('\'') ? Token::Text : Token::Quoted, text, std::min(i, n)});
        } else if (c.isDigit()) {
            const int s = i;
            // Letters and dots are kept with the digits, so "1.5e3" or "0x1F" is one token, while
            // "1e-5" splits at the '-'.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.')))
                ++i;
            tokens.push_back({Token::Number, sql.mid(s, i - s), i});
        } else {
            // Every other character is its own one-character token, so "<=" arrives as two tokens.
            tokens.push_back({Token::Punct, String(c), ++i});
        }
    }
    return tokens;
}

bool IsWord(const Token& t, const char* word) {
    // Only Word tokens match, case-insensitively; a quoted identifier spelled FROM never counts as
    // the keyword.
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The table of "SELECT [ALL] columns FROM table [[AS] alias] [WHERE ...]
// [ORDER BY ...] [LIMIT ...]" with plain columns, and where its column list
// starts; empty for anything else.
String ParseSimpleSelect(const String& sql, int* listStart) {
    const std::vector<Token> t = Tokenize(sql);
    if (t.empty() || !IsWord(t[0], "SELECT")) return {};
    static const char* const refused[] = {"DISTINCT", "GROUP",     "HAVING",  "JOIN",
                                          "UNION",    "INTERSECT", "EXCEPT",  "WINDOW",
                                          "VALUES",   "WITH",      "NATURAL", "OVER"};
    size_t i = 1;
    if (i < t.size() && IsWord(t[i], "ALL")) ++i;
    // `t[i - 1]` is SELECT or ALL, and it exists because `t` is non-empty; the column list begins
    // right after its end.
    if (listStart) *listStart = t[i - 1].end;
    int depth = 0;
    size_t from = 0;
    for (size_t k = i; k < t.size(); ++k) {
        // A refused word anywhere, even inside a WHERE subquery, makes the whole statement not
        // simple.
        for (const char* w : refused)
            if (IsWord(t[k], w)) return {};
        if (t[k].kind == Token::Punct) {
            if (t[k].text == QLatin1String("("))
                ++depth;
            else if (t[k].text == QLatin1String(")"))
                --depth;
            else if (t[k].text == QLatin1String(";") && k + 1 != t.size())
                return {};
        }
        // Only the first FROM at parenthesis depth 0 counts; index 0 can serve as "not found"
        // because it always holds SELECT.
        if (!from && depth == 0 && IsWord(t[k], "FROM")) from = k;
    }
    if (!from) return {};
    // Any '(' in the column list means a function call or subquery, so the statement is refused.
    for (size_t k = i; k < from; ++k)
        if (t[k].kind == Token::Punct && t[k].text == QLatin1String("("))
            return {}; // computed columns
    size_t k = from + 1;
    // A string literal after FROM is a Text token and is refused; only words and quoted
    // identifiers name a table.
    if (k >= t.size() || (t[k].kind != Token::Word && t[k].kind != Token::Quoted)) return {};
    const String table = t[k].text;
    ++k;
    if (k < t.size() && IsWord(t[k], "AS")) ++k;
    // In "SELECT a FROM t x WHERE b = 1" the word x is skipped as the alias; in "FROM t, u" the
    // comma is left for the check below, which refuses it.
    if (k < t.size() &&
        (t[k].kind == Token::Quoted || (t[k].kind == Token::Word && !IsWord(t[k], "WHERE") &&
                                        !IsWord(t[k], "ORDER") && !IsWord(t[k], "LIMIT"))))
        ++k; // alias
    if (k < t.size() && !IsWord(t[k], "WHERE") && !IsWord(t[k], "ORDER") &&
        !IsWord(t[k], "LIMIT") && !(t[k].kind == Token::Punct && t[k].text == QLatin1String(";")))
        return {};
    return table;
}

void BindParams(TStatement& st, const std::vector<std::pair<String, TValue>>& params,
                const String& sql) {
    // Counts unnamed parameters only; numbered ones do not advance it.
    size_t positional = 0;
    for (int i = 1; i <= st.ParameterCount(); ++i) {
        const String name = st.ParameterName(i);
        bool numbered = false;
        const int number = name.toInt(&numbered);
        // An unnamed parameter takes the next positional value, and a name that parses as integer
        // N takes params[N-1]; N = 0 wraps to a huge index and raises.
        if (name.isEmpty() || numbered) {
            const size_t at = numbered ? size_t(number - 1) : positional++;
            if (at >= params.size())
                RaiseEngineError(
                    ecEngineFailure,
                    QStringLiteral("No value for parameter %1 of query: %2").arg(i).arg(sql));
            st.Bind(i, params[at].second);
            continue;
        }
        // A named parameter takes the first pair whose name matches under SameText.
        auto it = std::find_if(params.begin(), params.end(),
                               [&](const auto& p) { return SameText(p.first, name); });
        if (it == params.end())
            RaiseEngineError(
                ecEngineFailure,
                QStringLiteral("No value for parameter '%1' of query: %2").arg(name, sql));
        st.Bind(i, it->second);
    }
}

TFieldType TypeOfDecl(const String& decl) {
    // Declared types map by substring, checked in order: "BIGINT" gives integer, "DOUBLE
    // PRECISION" gives float, "VARCHAR(20)" gives string, and an empty declaration stays unknown
    // for the constructor to resolve from data.
    const String d = decl.toUpper();
    if (d.isEmpty()) return ftUnknown;
    if (d.contains(QLatin1String("INT"))) return ftInteger;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return ftFloat;
    if (d.contains(QLatin1String("BLOB"))) return ftBlob;
    return ftString;
}

} // namespace

String TQueryCursor::SimpleSelectTable(const String& sql) {
    return ParseSimpleSelect(sql, nullptr);
}

TQueryCursor::TQueryCursor(TDatabasePtr db, const String& sql,
                           const std::vector<std::pair<String, TValue>>& params, bool requestLive,
                           bool uniDirectional)
    : TCursor(std::move(db)), FSql(sql), FParams(params), FUniDirectional(uniDirectional) {
    // `run` is what is prepared, and it differs from `sql` only when a row-id column is spliced
    // in; error texts always quote the caller's `sql`.
    String run = sql;
    if (requestLive) {
        int listStart = 0;
        // The cursor becomes live only when the statement parses as a simple select and the
        // database resolves its table.
        const String table = FDb->FindTable(ParseSimpleSelect(sql, &listStart));
        if (!table.isEmpty()) {
            FTable = table;
            FTableSchema = FDb->Schema(table);
            // "SELECT a FROM t" becomes "SELECT <row id> AS "cellaris$rowid", a FROM t", making
            // the row identity statement column 0.
            run = sql.left(listStart) + QLatin1Char(' ') + FDb->Backend().RowId(FTableSchema) +
                  QStringLiteral(" AS \"cellaris$rowid\",") + sql.mid(listStart);
            FRowIdColumn = 0;
        }
    }
    FSchema.Name = FTable.isEmpty() ? QStringLiteral("Query") : FTable;
    FStmt = std::make_unique<TStatement>(FDb.get(), run,
                                         QStringLiteral("Query \"%1\"").arg(sql.simplified()));
    BindParams(*FStmt, FParams, sql.simplified());

    // FHidden spans every statement column, including the row-id one, while FSchema.Fields and
    // FTableField stay parallel to the visible fields only.
    FHidden.assign(size_t(FStmt->ColumnCount()), false);
    for (int c = 0; c < FStmt->ColumnCount(); ++c) {
        // The row-id column gets no field, so in a live cursor field k is statement column k + 1.
        if (c == FRowIdColumn) continue;
        TFieldDesc f;
        f.Name = FStmt->ColumnName(c);
        int tableField = -1;
        String originTable, originColumn;
        const String origin = FStmt->ColumnOrigin(c, originTable, originColumn)
                                  ? FDb->FindTable(originTable)
                                  : String();
        // A column traced to a known table copies that table's field description, while
        // `tableField` marks it writable only when that table is the live one.
        if (!origin.isEmpty()) {
            const TTableSchema& s = FDb->Schema(origin);
            const int n = s.FieldIndex(originColumn);
            if (n < 0) {
                // A column of a table that is none of its fields: the server's row identity.
                FHidden[size_t(c)] = true;
                continue;
            }
            // A server that folds names hands back "custno": the field keeps its own spelling.
            const String name =
                SameText(f.Name, s.Fields[size_t(n)].Name) ? s.Fields[size_t(n)].Name : f.Name;
            f = s.Fields[size_t(n)];
            f.Name = name;
            if (SameText(origin, FTable)) tableField = n;
        }
        // A column not bound to the live table whose description is still a zero-size string takes
        // its type from the declared column type, and strings get width 255.
        if (tableField < 0 && f.Type == ftString && f.Size == 0) {
            f.Type = TypeOfDecl(FStmt->ColumnDeclType(c));
            f.Size = f.Type == ftString ? 255 : 0;
            f.Required = false;
        }
        FSchema.Fields.push_back(f);
        FTableField.push_back(tableField);
    }
    // A bidirectional cursor reads the whole result under one read transaction; a unidirectional
    // one reads just the first row, which the type pass below needs.
    if (!FUniDirectional) {
        TReadTransaction rt(FDb.get());
        while (ReadMore(std::numeric_limits<qint64>::max()))
            ;
    } else {
        ReadMore(1);
    }
    // Columns without a declared type take the type of their first value.
    for (size_t i = 0; i < FSchema.Fields.size(); ++i) {
        TFieldDesc& f = FSchema.Fields[i];
        if (f.Type != ftUnknown) continue;
        // With no rows the value is empty and falls to the default branch, giving a 255-wide
        // string.
        const TValue v = FRows.empty() ? TValue() : FRows[0].Values[i];
        switch (v.typeId()) {
        case QMetaType::LongLong:
            f.Type = ftInteger;
            break;
        case QMetaType::Double:
            f.Type = ftFloat;
            break;
        case QMetaType::QByteArray:
            f.Type = ftBlob;
            break;
        default:
            f.Type = ftString;
            f.Size = 255;
        }
    }
}

TQueryCursor::~TQueryCursor() = default;

// Reads the next row of the result, while the result holds fewer than `upTo`
// rows; false when there is none.
bool TQueryCursor::ReadMore(qint64 upTo) {
    // `upTo` is compared with the count of rows read so far, dropped ones included; FDone keeps a
    // finished statement from being stepped again.
    if (FDone || FBase + qint64(FRows.size()) >= upTo) return false;
    if (!FStmt->Step()) {
        FDone = true;
        FStmt->Reset();
        return false;
    }
    TEngineRecord r;
    const int n = FStmt->ColumnCount();
    for (int c = 0; c < n; ++c) {
        // The row id goes to RowId and hidden columns are skipped, so Values lines up with
        // FSchema.Fields.
        if (c == FRowIdColumn)
            r.RowId = FStmt->Column(c).toLongLong();
        else if (!FHidden[size_t(c)])
            r.Values.push_back(FStmt->Column(c));
    }
    // Bookmarks are 1-based positions in the whole result, so row k keeps bookmark k even after
    // earlier rows are dropped.
    r.Bookmark = FBase + qint64(FRows.size()) + 1;
    FRows.push_back(std::move(r));
    FDeleted.push_back(false);
    return true;
}

void TQueryCursor::Restart() {
    // Rebinds after the reset and forgets every row, so the next read starts again at bookmark 1.
    FStmt->Reset();
    BindParams(*FStmt, FParams, FSql.simplified());
    FRows.clear();
    FDeleted.clear();
    FBase = 0;
    FDone = false;
}

std::vector<TEngineRecord> TQueryCursor::Fetch(const TEngineRecord* from, bool forward, int count) {
    std::vector<TEngineRecord> out;
    if (!forward && FUniDirectional)
        RaiseEngineError(
            ecNotBidirectional,
            QStringLiteral("Operation not applicable: the query \"%1\" is unidirectional")
                .arg(FSql.simplified()));
    // Walking a unidirectional cursor from the start after rows were dropped reruns the query,
    // because those rows are gone.
    if (FUniDirectional && !from && FBase > 0) Restart();
    // `p` is the position just before the first row to visit: 0 when walking forward from the
    // start, one past the last buffered row when walking back from the end.
    qint64 p = from ? from->Bookmark : (forward ? 0 : FBase + qint64(FRows.size()) + 1);
    if (FUniDirectional && p > FBase + 1) {
        // Rows behind the walk are not needed again.
        const qint64 drop = std::min<qint64>(p - 1 - FBase, qint64(FRows.size()));
        FRows.erase(FRows.begin(), FRows.begin() + drop);
        FDeleted.erase(FDeleted.begin(), FDeleted.begin() + drop);
        FBase += drop;
    }
    while (int(out.size()) < count) {
        p += forward ? 1 : -1;
        if (p <= FBase) break;
        // Passing `p` as the limit lets ReadMore read exactly one more row.
        if (p > FBase + qint64(FRows.size()) && !ReadMore(p)) break;
        const size_t at = size_t(p - FBase - 1);
        // Deleted rows and rows refused by Accepts still use up their positions but are not
        // returned.
        if (!FDeleted[at] && Accepts(FRows[at])) out.push_back(FRows[at]);
    }
    return out;
}

bool TQueryCursor::FetchBookmark(qint64 bookmark, TEngineRecord& record) {
    // Rows already dropped by a unidirectional walk cannot be fetched again.
    if (bookmark <= FBase) return false;
    while (bookmark > FBase + qint64(FRows.size()))
        if (!ReadMore(bookmark)) return false;
    const size_t at = size_t(bookmark - FBase - 1);
    if (FDeleted[at] || !Accepts(FRows[at])) return false;
    record = FRows[at];
    return true;
}

qint64 TQueryCursor::RecordCount() {
    // Reads the rest of the result into memory, so a unidirectional cursor ends up buffering every
    // row not yet passed.
    while (ReadMore(std::numeric_limits<qint64>::max()))
        ;
    qint64 n = 0;
    for (size_t i = 0; i < FRows.size(); ++i)
        if (!FDeleted[i] && Accepts(FRows[i])) ++n;
    return n;
}

TEngineRecord TQueryCursor::Insert(const std::vector<TValue>& values) {
    TTableSchema part;
    std::vector<TValue> v;
    // Only fields bound to the live table are written, in field order; a missing value in `values`
    // is written as an empty value.
    for (size_t i = 0; i < FTableField.size(); ++i)
        if (FTableField[i] >= 0) {
            part.Fields.push_back(FTableSchema.Fields[size_t(FTableField[i])]);
            v.push_back(i < values.size() ? values[i] : TValue());
        }
    const TEngineRecord stored = WriteTable(FTable, part, nullptr, &v);
    TEngineRecord r;
    r.RowId = stored.RowId;
    // `stored.Values` follows the order of `part`, so `k` maps it back, and fields outside the
    // table stay empty.
    for (size_t i = 0, k = 0; i < FTableField.size(); ++i)
        r.Values.push_back(FTableField[i] >= 0 ? stored.Values[k++] : TValue());
    // The rest of the result is read first so the new row's bookmark follows the last query row
    // rather than colliding with one not yet read.
    while (ReadMore(std::numeric_limits<qint64>::max()))
        ;
    r.Bookmark = FBase + qint64(FRows.size()) + 1;
    FRows.push_back(r);
    FDeleted.push_back(false);
    return r;
}

TEngineRecord TQueryCursor::Modify(const TEngineRecord& original,
                                   const std::vector<TValue>& values) {
    TTableSchema part;
    TEngineRecord orig;
    std::vector<TValue> v;
    orig.RowId = original.RowId;
    for (size_t i = 0; i < FTableField.size(); ++i)
        if (FTableField[i] >= 0) {
            part.Fields.push_back(FTableSchema.Fields[size_t(FTableField[i])]);
            orig.Values.push_back(i < original.Values.size() ? original.Values[i] : TValue());
            v.push_back(i < values.size() ? values[i] : TValue());
        }
    const TEngineRecord stored = WriteTable(FTable, part, &orig, &v);
    TEngineRecord r = original;
    for (size_t i = 0, k = 0; i < FTableField.size(); ++i)
        if (FTableField[i] >= 0) r.Values[i] = stored.Values[k++];
    // The cached copy is updated only if its row is still buffered.
    if (original.Bookmark > FBase && original.Bookmark <= FBase + qint64(FRows.size()))
        FRows[size_t(original.Bookmark - FBase - 1)] = r;
    return r;
}

void TQueryCursor::Delete(const TEngineRecord& original) {
    TTableSchema part;
    TEngineRecord orig;
    orig.RowId = original.RowId;
    for (size_t i = 0; i < FTableField.size(); ++i)
        if (FTableField[i] >= 0) {
            part.Fields.push_back(FTableSchema.Fields[size_t(FTableField[i])]);
            orig.Values.push_back(i < original.Values.size() ? original.Values[i] : TValue());
        }
    WriteTable(FTable, part, &orig, nullptr);
    if (original.Bookmark > FBase && original.Bookmark <= FBase + qint64(FRows.size()))
        FDeleted[size_t(original.Bookmark - FBase - 1)] = true;
}

TValue TQueryCursor::ReadStored(const TEngineRecord& record, int field) {
    if (field < 0 || field >= int(FSchema.Fields.size()))
        RaiseEngineError(ecFieldNotFound, QStringLiteral("Query: no field number %1").arg(field));
    // When Live() holds, table-bound fields are read fresh from the table by row id, and other
    // fields come from the cached values.
    if (Live() && FTableField[size_t(field)] >= 0)
        return ReadTableValue(FTable, FTableSchema, record.RowId, FTableField[size_t(field)]);
    return size_t(field) < record.Values.size() ? record.Values[size_t(field)] : TValue();
}

int TQueryCursor::ExecSQL(TDatabase* db, const String& sql,
                          const std::vector<std::pair<String, TValue>>& params) {
    TStatement st(db, sql, QStringLiteral("Query \"%1\"").arg(sql.simplified()));
    BindParams(st, params, sql.simplified());
    // Stepping runs until the statement finishes; the changed-row count is taken before the reset
    // and narrowed to int.
    db->NoteWrite();
    while (st.Step())
        ;
    const qint64 changed = st.Changes();
    st.Reset();
    return int(changed);
}

} // namespace DBEngine
