// Table cursors: an index walked by keyset seeks.
//
// A position is a record's index key plus its row identity. The records after
// position (k1..km, r) are read as a series of index seeks, each ordered by
// the index and limited to the rows still wanted:
//   k1 IS a1 AND ... AND km IS am AND rowid > r
//   k1 IS a1 AND ... AND k(m-1) IS a(m-1) AND km > am
//   ...
//   k1 > a1
// and the records before it the same way downwards (with "ki IS NULL" after
// "ki < ai", since nulls sort first). A key search starts the same series from
// a key prefix without a row identity. No statement ever skips rows by
// counting, so every movement costs a seek plus the rows it returns.

#include "EngineInternal.h"

#include <cmath>
#include <limits>

namespace DBEngine {

namespace {

bool IsNullValue(const TValue& v) {
    return !v.isValid() || v.isNull();
}

bool IsText(TFieldType t) {
    return t == ftString || t == ftMemo || t == ftDate || t == ftTime || t == ftDateTime;
}

} // namespace

TTableCursor::TTableCursor(TDatabasePtr db, const String& tableName, bool readOnly)
    : TCursor(std::move(db)), FReadOnly(readOnly) {
    if (!FDb)
        RaiseEngineError(ecEngineFailure, QStringLiteral("Table %1: no database").arg(tableName));
    FSchema = FDb->Schema(FDb->ResolveTable(tableName));
    SetIndex(String());
}

TTableCursor::~TTableCursor() = default;

String TTableCursor::IndexName() const {
    const TIndexDesc* ix = CurrentIndex();
    return ix ? ix->Name : String();
}

void TTableCursor::ApplyOrder(int indexNo) {
    FIndexNo = indexNo;
    FKeyFields.clear();
    FKeyNames.clear();
    FRowIdKey = false;
    if (const TIndexDesc* ix = CurrentIndex()) {
        for (const String& f : ix->Fields) {
            const int n = FSchema.FieldIndex(f);
            FKeyFields.push_back(n);
            FKeyNames << FSchema.Fields[size_t(n)].Name;
        }
        FRowIdKey = ix->Primary && IntegerPrimaryKey(FSchema);
    }
    QStringList cols;
    for (const TFieldDesc& f : FSchema.Fields)
        cols << QuoteIdent(f.Name);
    cols << QStringLiteral("rowid");
    FSelect = QStringLiteral("SELECT %1 FROM %2 ")
                  .arg(cols.join(QStringLiteral(", ")), QuoteIdent(FSchema.Name));
    if (FIndexNo >= 0 && !FRowIdKey)
        FSelect +=
            QStringLiteral("INDEXED BY ") + QuoteIdent(SqlIndexName(FSchema.Name, *CurrentIndex()));
    else
        FSelect += QStringLiteral("NOT INDEXED");
    ResetRange();
}

void TTableCursor::SetIndex(const String& indexName) {
    if (indexName.isEmpty()) {
        const TIndexDesc* pk = FSchema.PrimaryIndex();
        ApplyOrder(pk ? int(pk - FSchema.Indexes.data()) : -1);
        return;
    }
    const TIndexDesc* ix = FSchema.FindIndex(indexName);
    if (!ix)
        RaiseEngineError(
            ecIndexNotFound,
            QStringLiteral("Index '%1' not found in table %2").arg(indexName, FSchema.Name));
    ApplyOrder(int(ix - FSchema.Indexes.data()));
}

void TTableCursor::SetIndexFields(const QStringList& fields) {
    if (fields.isEmpty()) {
        SetIndex(String());
        return;
    }
    for (const String& f : fields)
        if (FSchema.FieldIndex(f) < 0)
            RaiseEngineError(
                ecFieldNotFound,
                QStringLiteral("Field '%1' not found in table %2").arg(f, FSchema.Name));
    int best = -1;
    for (size_t i = 0; i < FSchema.Indexes.size(); ++i) {
        const TIndexDesc& ix = FSchema.Indexes[i];
        if (ix.Fields.size() < fields.size()) continue;
        bool leads = true;
        for (int k = 0; k < fields.size() && leads; ++k)
            leads = SameText(ix.Fields[k], fields[k]);
        if (!leads) continue;
        // An index of exactly these fields wins, then the primary index.
        auto score = [&](const TIndexDesc& x) {
            return (x.Fields.size() == fields.size() ? 2 : 0) + (x.Primary ? 1 : 0);
        };
        if (best < 0 || score(ix) > score(FSchema.Indexes[size_t(best)])) best = int(i);
    }
    if (best < 0)
        RaiseEngineError(ecIndexNotFound, QStringLiteral("Table %1 has no index on the fields '%2'")
                                              .arg(FSchema.Name, fields.join(QLatin1Char(';'))));
    ApplyOrder(best);
}

std::vector<TValue> TTableCursor::KeyOf(const TEngineRecord& record) const {
    std::vector<TValue> key;
    key.reserve(FKeyFields.size());
    for (int f : FKeyFields)
        key.push_back(size_t(f) < record.Values.size() ? record.Values[size_t(f)] : TValue());
    return key;
}

bool TTableCursor::KeyNoCase(int keyIndex) const {
    const TIndexDesc* ix = CurrentIndex();
    return ix && ix->CaseInsensitive &&
           IsText(FSchema.Fields[size_t(FKeyFields[size_t(keyIndex)])].Type);
}

String TTableCursor::KeyExpr(int keyIndex) const {
    return QuoteIdent(FKeyNames[keyIndex]) +
           (KeyNoCase(keyIndex) ? QStringLiteral(" COLLATE NOCASE") : String());
}

void TTableCursor::SetRange(const std::vector<TValue>& start, bool startExclusive,
                            const std::vector<TValue>& end, bool endExclusive) {
    if (start.size() > FKeyFields.size() || end.size() > FKeyFields.size())
        RaiseEngineError(
            ecIndexNotFound,
            QStringLiteral("Table %1: a range has more fields than the index").arg(FSchema.Name));
    FRangeStart = start;
    FRangeEnd = end;
    FStartExclusive = startExclusive;
    FEndExclusive = endExclusive;
}

void TTableCursor::ResetRange() {
    FRangeStart.clear();
    FRangeEnd.clear();
    FStartExclusive = FEndExclusive = false;
}

int TTableCursor::CompareKeyPrefix(const TEngineRecord& record,
                                   const std::vector<TValue>& key) const {
    for (size_t i = 0; i < key.size() && i < FKeyFields.size(); ++i) {
        const size_t f = size_t(FKeyFields[i]);
        const int c = CompareValues(f < record.Values.size() ? record.Values[f] : TValue(), key[i],
                                    KeyNoCase(int(i)));
        if (c) return c;
    }
    return 0;
}

int TTableCursor::CompareRecords(const TEngineRecord& a, const TEngineRecord& b) const {
    const int c = CompareKeyPrefix(a, KeyOf(b));
    if (c) return c;
    return a.RowId < b.RowId ? -1 : (a.RowId > b.RowId ? 1 : 0);
}

bool TTableCursor::BeforeRange(const TEngineRecord& record, bool forward) const {
    if (forward) {
        if (FRangeStart.empty()) return false;
        const int c = CompareKeyPrefix(record, FRangeStart);
        return c < 0 || (c == 0 && FStartExclusive);
    }
    if (FRangeEnd.empty()) return false;
    const int c = CompareKeyPrefix(record, FRangeEnd);
    return c > 0 || (c == 0 && FEndExclusive);
}

bool TTableCursor::InRange(const TEngineRecord& record) const {
    return !BeforeRange(record, true) && !BeforeRange(record, false);
}

TStatement& TTableCursor::Statement(const String& sql) {
    auto& slot = FStatements[sql];
    if (!slot)
        slot = std::make_unique<TStatement>(FDb.get(), sql,
                                            QStringLiteral("Table %1").arg(FSchema.Name));
    return *slot;
}

TEngineRecord TTableCursor::ReadRow(TStatement& st) const {
    TEngineRecord r;
    const int n = int(FSchema.Fields.size());
    r.Values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        r.Values.push_back(st.Column(i));
    r.RowId = st.Column(n).toLongLong();
    r.Bookmark = r.RowId;
    return r;
}

std::vector<TEngineRecord> TTableCursor::FetchRaw(const std::vector<TValue>& key,
                                                  const qint64* rowId, bool forward, bool inclusive,
                                                  int count) {
    std::vector<TEngineRecord> out;
    const int m = int(FKeyFields.size());
    const int j = int(key.size());
    const String dir = forward ? String() : QStringLiteral(" DESC");
    QStringList order;
    for (int i = 0; i < m; ++i)
        order << KeyExpr(i) + dir;
    order << QStringLiteral("rowid") + dir;
    const String orderBy = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) +
                           QStringLiteral(" LIMIT ?");

    // One seek: the first `eqCount` key fields equal the key, plus `extra`.
    auto seek = [&](int eqCount, const String& extra, const TValue* extraValue) {
        QStringList conds;
        for (int i = 0; i < eqCount; ++i)
            conds << KeyExpr(i) + QStringLiteral(" IS ?");
        if (!extra.isEmpty()) conds << extra;
        const String sql =
            FSelect +
            (conds.isEmpty() ? String()
                             : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "))) +
            orderBy;
        TStatement& st = Statement(sql);
        int at = 1;
        for (int i = 0; i < eqCount; ++i)
            st.Bind(at++, key[size_t(i)]);
        if (extraValue) st.Bind(at++, *extraValue);
        st.Bind(at, qint64(count - int(out.size())));
        try {
            while (st.Step())
                out.push_back(ReadRow(st));
        } catch (...) {
            st.Reset();
            throw;
        }
        st.Reset();
    };

    if (rowId) {
        const TValue r(*rowId);
        seek(m, forward ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?"), &r);
    } else if (inclusive) {
        seek(j, String(), nullptr);
    }
    for (int i = j - 1; i >= 0 && int(out.size()) < count; --i) {
        const TValue& v = key[size_t(i)];
        if (forward) {
            if (IsNullValue(v)) {
                // Every non-null value follows null: the smallest text, or minus infinity.
                const TValue least = IsText(FSchema.Fields[size_t(FKeyFields[size_t(i)])].Type)
                                         ? TValue(QString(QLatin1String("")))
                                         : TValue(-std::numeric_limits<double>::infinity());
                seek(i, KeyExpr(i) + QStringLiteral(" >= ?"), &least);
            } else {
                seek(i, KeyExpr(i) + QStringLiteral(" > ?"), &v);
            }
        } else if (!IsNullValue(v)) {
            seek(i, KeyExpr(i) + QStringLiteral(" < ?"), &v);
            if (int(out.size()) < count) seek(i, KeyExpr(i) + QStringLiteral(" IS NULL"), nullptr);
        }
    }
    return out;
}

std::vector<TEngineRecord> TTableCursor::Fetch(const TEngineRecord* from, bool forward, int count) {
    std::vector<TEngineRecord> out;
    if (count <= 0) return out;
    TReadTransaction rt(FDb.get());
    std::vector<TValue> key;
    qint64 rowId = 0;
    bool hasRow = false, inclusive = true;
    if (from && !BeforeRange(*from, forward)) {
        key = KeyOf(*from);
        rowId = from->RowId;
        hasRow = true;
    } else if (forward && !FRangeStart.empty()) {
        key = FRangeStart;
        inclusive = !FStartExclusive;
    } else if (!forward && !FRangeEnd.empty()) {
        key = FRangeEnd;
        inclusive = !FEndExclusive;
    }
    const bool filtered = HasActiveFilters();
    while (int(out.size()) < count) {
        const int want = count - int(out.size());
        const int batch = filtered ? std::max(want, 32) : want;
        std::vector<TEngineRecord> rows =
            FetchRaw(key, hasRow ? &rowId : nullptr, forward, inclusive, batch);
        for (TEngineRecord& r : rows) {
            if (BeforeRange(r, !forward)) return out; // walked out of the range
            key = KeyOf(r);
            rowId = r.RowId;
            hasRow = true;
            if (BeforeRange(r, forward) || (filtered && !Accepts(r))) continue;
            out.push_back(std::move(r));
            if (int(out.size()) == count) return out;
        }
        if (int(rows.size()) < batch) break;
    }
    return out;
}

bool TTableCursor::FetchBookmark(qint64 bookmark, TEngineRecord& record) {
    TReadTransaction rt(FDb.get());
    QStringList cols;
    for (const TFieldDesc& f : FSchema.Fields)
        cols << QuoteIdent(f.Name);
    TStatement& st = Statement(QStringLiteral("SELECT %1, rowid FROM %2 WHERE rowid = ?")
                                   .arg(cols.join(QStringLiteral(", ")), QuoteIdent(FSchema.Name)));
    st.Bind(1, bookmark);
    bool found = st.Step();
    TEngineRecord r;
    if (found) r = ReadRow(st);
    st.Reset();
    if (!found || !InRange(r) || !Accepts(r)) return false;
    record = std::move(r);
    return true;
}

qint64 TTableCursor::RecordCount() {
    TReadTransaction rt(FDb.get());
    if (HasActiveFilters()) {
        qint64 n = 0;
        std::vector<TEngineRecord> page = Fetch(nullptr, true, 256);
        while (!page.empty()) {
            n += qint64(page.size());
            const TEngineRecord last = page.back();
            page = Fetch(&last, true, 256);
        }
        return n;
    }
    QStringList conds;
    std::vector<TValue> binds;
    auto rowValue = [&](size_t n) {
        QStringList e;
        for (size_t i = 0; i < n; ++i)
            e << KeyExpr(int(i));
        return QLatin1Char('(') + e.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    auto marks = [&](size_t n) {
        QStringList e;
        for (size_t i = 0; i < n; ++i)
            e << QStringLiteral("?");
        return QLatin1Char('(') + e.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    if (!FRangeStart.empty() && FRangeStart == FRangeEnd && !FStartExclusive && !FEndExclusive) {
        for (size_t i = 0; i < FRangeStart.size(); ++i) {
            conds << KeyExpr(int(i)) + QStringLiteral(" IS ?");
            binds.push_back(FRangeStart[i]);
        }
    } else {
        if (!FRangeStart.empty()) {
            conds << rowValue(FRangeStart.size()) +
                         (FStartExclusive ? QStringLiteral(" > ") : QStringLiteral(" >= ")) +
                         marks(FRangeStart.size());
            binds.insert(binds.end(), FRangeStart.begin(), FRangeStart.end());
        }
        if (!FRangeEnd.empty()) {
            conds << rowValue(FRangeEnd.size()) +
                         (FEndExclusive ? QStringLiteral(" < ") : QStringLiteral(" <= ")) +
                         marks(FRangeEnd.size());
            binds.insert(binds.end(), FRangeEnd.begin(), FRangeEnd.end());
        }
    }
    TStatement& st = Statement(QStringLiteral("SELECT count(*) FROM %1%2")
                                   .arg(QuoteIdent(FSchema.Name),
                                        conds.isEmpty() ? String()
                                                        : QStringLiteral(" WHERE ") +
                                                              conds.join(QStringLiteral(" AND "))));
    for (size_t i = 0; i < binds.size(); ++i)
        st.Bind(int(i) + 1, binds[i]);
    st.Step();
    const qint64 n = st.Column(0).toLongLong();
    st.Reset();
    return n;
}

bool TTableCursor::FindKey(const std::vector<TValue>& key, bool nearest, TEngineRecord& record) {
    if (key.size() > FKeyFields.size() || (key.empty() && !nearest))
        RaiseEngineError(ecIndexNotFound,
                         QStringLiteral("Table %1: the key has %2 fields, the index %3")
                             .arg(FSchema.Name)
                             .arg(key.size())
                             .arg(FKeyFields.size()));
    TReadTransaction rt(FDb.get());
    std::vector<TValue> start = key;
    bool inclusive = true;
    if (!FRangeStart.empty()) {
        // A key before the range starts the search at the range.
        const size_t n = std::min(key.size(), FRangeStart.size());
        int c = 0;
        for (size_t i = 0; i < n && !c; ++i)
            c = CompareValues(key[i], FRangeStart[i], KeyNoCase(int(i)));
        if (c < 0 || (c == 0 && key.size() < FRangeStart.size()) ||
            (c == 0 && FStartExclusive && key.size() <= FRangeStart.size())) {
            start = FRangeStart;
            inclusive = !FStartExclusive;
        }
    }
    const bool filtered = HasActiveFilters();
    bool hasRow = false;
    qint64 rowId = 0;
    for (;;) {
        const int batch = filtered ? 32 : 1;
        std::vector<TEngineRecord> rows =
            FetchRaw(start, hasRow ? &rowId : nullptr, true, inclusive, batch);
        for (TEngineRecord& r : rows) {
            if (BeforeRange(r, false)) return false;
            start = KeyOf(r);
            rowId = r.RowId;
            hasRow = true;
            if (BeforeRange(r, true) || (filtered && !Accepts(r))) continue;
            if (!nearest && CompareKeyPrefix(r, key) != 0) return false;
            record = std::move(r);
            SetCurrent(record);
            return true;
        }
        if (int(rows.size()) < batch) return false;
    }
}

bool TTableCursor::SetToKeyOf(const TEngineRecord& keyRecord, TEngineRecord& record) {
    if (FKeyFields.empty())
        RaiseEngineError(ecIndexNotFound,
                         QStringLiteral("Table %1 is not ordered by an index").arg(FSchema.Name));
    return FindKey(KeyOf(keyRecord), false, record);
}

} // namespace DBEngine
