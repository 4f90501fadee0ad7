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
//
// On a server the seeks of one movement run as one statement, the arms of a
// UNION ALL under the wanted limit: the server runs the arms in order and
// stops at the limit, and the movement costs one round trip. On SQLite,
// where a statement is a call and not a round trip, each seek is a
// statement of its own, run only while rows are still wanted, all in one
// read transaction: a compound statement would copy every row it returns
// from its arm. Statements are built once per shape of movement and index.
//
// A text filter narrows every seek. Where the database tests the text
// exactly in SQL and a text index finds few candidates, a movement instead
// reads all the candidates after the position and sorts them (one
// statement whose arms are joined by OR): a walk of the index would pass
// over every row that does not match. Where candidates are many, the walk
// meets matches soon and tests each row it passes. Either way every row a
// fetch returns holds the text.

#include "BackendInternal.h"
#include "EngineInternal.h"

#include <QScopeGuard>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace DBEngine {

namespace {

bool IsNullValue(const TValue& v) {
    return !v.isValid() || v.isNull();
}

// A text filter with few candidates reads them all and sorts them. With
// more, a movement walks the index, testing each row, as long as it meets
// matches soon (within about kWalkWork thousand steps of SQLite's engine,
// some thousands of rows); a walk that does not reads and sorts the
// candidates instead, if there are no more than kGatherMost of them.
constexpr qint64 kGatherFew = 2000;
constexpr int kWalkWork = 50;
constexpr qint64 kGatherMost = 50000;

} // namespace

// The current text filter: its pattern in compared form, and the SQL the
// database finds its rows with.
struct TTableCursor::TTextState {
    TTextFilter Filter;
    String FoldedPattern;
    TTextSearch Search;
    TCondition Candidates, Exact;
    TTextPlan Plan = TTextPlan::Undecided;
    std::unique_ptr<TStatement> Count;
    std::map<qint64, qint64> Counted; // candidates counted up to a limit, by the limit
};

TTableCursor::TTableCursor(TDatabasePtr db, const String& tableName, bool readOnly)
    : TCursor(std::move(db)), FReadOnly(readOnly) {
    if (!FDb)
        RaiseEngineError(ecEngineFailure, QStringLiteral("Table %1: no database").arg(tableName));
    FSchema = FDb->Schema(FDb->ResolveTable(tableName));
    QStringList cols;
    for (const TFieldDesc& f : FSchema.Fields)
        cols << FDb->Backend().Ident(f.Name);
    FByRowId = std::make_unique<TStatement>(FDb.get(),
                                            QStringLiteral("SELECT %1, %3 FROM %2 WHERE %3 = ?")
                                                .arg(cols.join(QStringLiteral(", ")),
                                                     FDb->Backend().Ident(FSchema.Name),
                                                     FDb->Backend().RowId(FSchema)),
                                            QStringLiteral("Table %1").arg(FSchema.Name));
    SetIndex(String());
}

TTableCursor::~TTableCursor() = default;

String TTableCursor::IndexName() const {
    const TIndexDesc* ix = CurrentIndex();
    return ix ? ix->Name : String();
}

void TTableCursor::ApplyOrder(int indexNo) {
    FSeeks.clear();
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
        cols << FDb->Backend().Ident(f.Name);
    FRowIdSql = FDb->Backend().RowId(FSchema);
    cols << FRowIdSql;
    FColumns = cols.join(QStringLiteral(", "));
    FSelect =
        QStringLiteral("SELECT %1 FROM %2 ").arg(FColumns, FDb->Backend().Ident(FSchema.Name)) +
        FDb->Backend().IndexHint(FSchema, CurrentIndex());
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
        if (ix.Text || ix.Fields.size() < fields.size()) continue; // a text index gives no order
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
           FDb->Backend().FoldsCase(FSchema.Fields[size_t(FKeyFields[size_t(keyIndex)])].Type);
}

String TTableCursor::KeyExpr(int keyIndex) const {
    return FDb->Backend().KeyExpr(FDb->Backend().Ident(FKeyNames[keyIndex]), KeyNoCase(keyIndex));
}

String TTableCursor::KeyParam(int keyIndex) const {
    return FDb->Backend().KeyParam(KeyNoCase(keyIndex));
}

void TTableCursor::SetRange(const std::vector<TValue>& start, bool startExclusive,
                            const std::vector<TValue>& end, bool endExclusive) {
    DropReadAhead();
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
    DropReadAhead();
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

int TTableCursor::CompareKeys(const TEngineRecord& a, const TEngineRecord& b) const {
    for (size_t i = 0; i < FKeyFields.size(); ++i) {
        const size_t f = size_t(FKeyFields[i]);
        const int c =
            CompareValues(f < a.Values.size() ? a.Values[f] : TValue(),
                          f < b.Values.size() ? b.Values[f] : TValue(), KeyNoCase(int(i)));
        if (c) return c;
    }
    return 0;
}

int TTableCursor::CompareRecords(const TEngineRecord& a, const TEngineRecord& b) const {
    const int c = CompareKeys(a, b);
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
    st.ReadValues(n, r.Values);
    r.RowId = st.ColumnInt64(n);
    r.Bookmark = r.RowId;
    return r;
}

// The keyset conditions of one seek.
QStringList TTableCursor::SeekConditions(const TSeek& seek, const std::vector<TValue>& key,
                                         bool forward) const {
    const TBackend& server = FDb->Backend();
    QStringList conds;
    for (int i = 0; i < seek.EqCount; ++i)
        conds << server.KeyEquals(KeyExpr(i), KeyParam(i), IsNullValue(key[size_t(i)]));
    const int at = seek.EqCount;
    switch (seek.Bound) {
    case TSeekBound::None:
        break;
    case TSeekBound::RowId:
        conds << FRowIdSql + (forward ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
        break;
    case TSeekBound::KeyAfter:
        conds << KeyExpr(at) + (forward ? QStringLiteral(" > ") : QStringLiteral(" < ")) +
                     KeyParam(at);
        break;
    case TSeekBound::KeyFrom:
        conds << KeyExpr(at) + QStringLiteral(" >= ") + KeyParam(at);
        break;
    case TSeekBound::KeyNull:
        conds << KeyExpr(at) + QStringLiteral(" IS NULL");
        break;
    case TSeekBound::RowAfter: {
        QStringList fields, params;
        for (int i = 0; i < int(FKeyFields.size()); ++i) {
            fields << KeyExpr(i);
            params << KeyParam(i);
        }
        conds << QStringLiteral("(%1, %2) > (%3, ?)")
                     .arg(fields.join(QStringLiteral(", ")), FRowIdSql,
                          params.join(QStringLiteral(", ")));
        break;
    }
    }
    return conds;
}

String TTableCursor::OrderBy(bool forward) const {
    const String dir = FDb->Backend().OrderSuffix(forward);
    // The row identity is never null: it is ordered as its own index holds
    // it, or the server sorts the rows instead of walking that index.
    const String rowIdDir = forward ? String() : QStringLiteral(" DESC");
    QStringList order;
    for (int i = 0; i < int(FKeyFields.size()); ++i) {
        const String expr = KeyExpr(i);
        order << expr + (expr == FRowIdSql ? rowIdDir : dir);
    }
    order << FRowIdSql + rowIdDir;
    return QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

// One seek's statement: its conditions, then the added ones.
String TTableCursor::SeekSql(const TSeek& seek, const std::vector<TValue>& key,
                             bool forward) const {
    QStringList conds = SeekConditions(seek, key, forward);
    for (const TCondition* c : AddedConditions(false))
        conds << c->Sql;
    return FSelect +
           (conds.isEmpty() ? String()
                            : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "))) +
           OrderBy(forward) + QStringLiteral(" LIMIT ?");
}

// All the seeks of a movement as one statement over the text filter's
// candidates: the added conditions, then any seek's conditions.
String TTableCursor::GatherSql(const std::vector<TSeek>& seeks, const std::vector<TValue>& key,
                               bool forward) const {
    QStringList conds;
    for (const TCondition* c : AddedConditions(true))
        conds << c->Sql;
    QStringList arms;
    for (const TSeek& seek : seeks) {
        const QStringList arm = SeekConditions(seek, key, forward);
        if (arm.isEmpty()) {
            arms.clear(); // one seek without conditions takes every row
            break;
        }
        arms << QLatin1Char('(') + arm.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    if (!arms.isEmpty())
        conds << QLatin1Char('(') + arms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return QStringLiteral("SELECT %1 FROM %2 %3 WHERE ")
               .arg(FColumns, FDb->Backend().Ident(FSchema.Name), FText->Search.GatherHint) +
           conds.join(QStringLiteral(" AND ")) + OrderBy(forward) + QStringLiteral(" LIMIT ?");
}

std::vector<const TTableCursor::TCondition*> TTableCursor::AddedConditions(bool gather) const {
    std::vector<const TCondition*> out;
    if (!FPrefilter.Sql.isEmpty()) out.push_back(&FPrefilter);
    if (FText) {
        if (gather || FText->Exact.Sql.isEmpty())
            if (!FText->Candidates.Sql.isEmpty()) out.push_back(&FText->Candidates);
        if (!FText->Exact.Sql.isEmpty()) out.push_back(&FText->Exact);
    }
    return out;
}

TStatement& TTableCursor::SeekStatement(const std::string& slotKey,
                                        const std::function<String()>& sql) {
    auto& slot = FSeeks[slotKey];
    if (!slot)
        slot = std::make_unique<TStatement>(FDb.get(), sql(),
                                            QStringLiteral("Table %1").arg(FSchema.Name));
    return *slot;
}

TTableCursor::TWalk TTableCursor::PlanWalk(const std::vector<TValue>& key, const qint64* rowId,
                                           bool forward, bool inclusive) const {
    const int m = int(FKeyFields.size());
    const int j = rowId ? m : int(key.size());
    TWalk w;
    w.Forward = forward;
    // After a position whose key holds no null, one row-value seek where the
    // server seeks it at once: the rows a null would put first are before it.
    if (forward && rowId && m > 0 && FDb->Backend().SeeksRowValues() &&
        std::none_of(key.begin(), key.begin() + m, IsNullValue)) {
        w.Shape = "fR";
        w.Seeks = {{0, TSeekBound::RowAfter}};
        w.Bounds = {TValue(*rowId)};
        return w;
    }
    w.Shape = {forward ? 'f' : 'b', rowId ? 'r' : (inclusive ? 'i' : 'x')};
    if (rowId) {
        w.Seeks.push_back({m, TSeekBound::RowId});
        w.Bounds.push_back(TValue(*rowId));
    } else if (inclusive) {
        w.Seeks.push_back({j, TSeekBound::None});
        w.Bounds.push_back(TValue());
    }
    for (int i = j - 1; i >= 0; --i) {
        const TValue& v = key[size_t(i)];
        const bool null = IsNullValue(v);
        w.Shape += null ? 'n' : 'v';
        if (forward) {
            if (null) {
                // Every non-null value follows null: the smallest text, or minus infinity.
                w.Seeks.push_back({i, TSeekBound::KeyFrom});
                w.Bounds.push_back(
                    FDb->Backend().LowestValue(FSchema.Fields[size_t(FKeyFields[size_t(i)])].Type));
            } else {
                w.Seeks.push_back({i, TSeekBound::KeyAfter});
                w.Bounds.push_back(v);
            }
        } else if (!null) {
            w.Seeks.push_back({i, TSeekBound::KeyAfter});
            w.Bounds.push_back(v);
            w.Seeks.push_back({i, TSeekBound::KeyNull});
            w.Bounds.push_back(TValue());
        }
    }
    // From a key on, its equal keys and the greater ones are one seek: the
    // last key field from its value on.
    if (forward && !rowId && inclusive && j > 0 && !IsNullValue(key[size_t(j - 1)])) {
        w.Seeks.erase(w.Seeks.begin());
        w.Bounds.erase(w.Bounds.begin());
        w.Seeks[0].Bound = TSeekBound::KeyFrom;
    }
    return w;
}

// The seeks of a walk as arms of one statement under the wanted limit.
String TTableCursor::WalkSql(const TWalk& walk, const std::vector<TValue>& key) const {
    if (walk.Seeks.size() == 1) return SeekSql(walk.Seeks[0], key, walk.Forward);
    QStringList arms;
    for (const TSeek& seek : walk.Seeks)
        arms << QStringLiteral("SELECT * FROM (%1) AS arm%2")
                    .arg(SeekSql(seek, key, walk.Forward))
                    .arg(arms.size());
    return arms.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT ?");
}

void TTableCursor::BindSeek(TStatement& st, int& at, const TWalk& walk, size_t seek,
                            const std::vector<TValue>& key) const {
    const TSeekBound b = walk.Seeks[seek].Bound;
    const int keyValues =
        b == TSeekBound::RowAfter ? int(FKeyFields.size()) : walk.Seeks[seek].EqCount;
    for (int i = 0; i < keyValues; ++i)
        st.Bind(at++, key[size_t(i)]);
    if (b == TSeekBound::RowId || b == TSeekBound::KeyAfter || b == TSeekBound::KeyFrom ||
        b == TSeekBound::RowAfter)
        st.Bind(at++, walk.Bounds[seek]);
}

void TTableCursor::BindArm(TStatement& st, int& at, const TWalk& walk, size_t seek,
                           const std::vector<TValue>& key,
                           const std::vector<const TCondition*>& added, int count) const {
    BindSeek(st, at, walk, seek, key);
    for (const TCondition* c : added)
        for (const TValue& v : c->Values)
            st.Bind(at++, v);
    st.Bind(at++, qint64(count));
}

void TTableCursor::BindWalk(TStatement& st, int& at, const TWalk& walk,
                            const std::vector<TValue>& key, int count) const {
    const std::vector<const TCondition*> added = AddedConditions(false);
    for (size_t s = 0; s < walk.Seeks.size(); ++s)
        BindArm(st, at, walk, s, key, added, count);
    if (walk.Seeks.size() > 1) st.Bind(at++, qint64(count));
}

// The key of a statement's slot: its shape and the conditions it adds.
std::string TTableCursor::SlotKey(std::string shape, bool gather) const {
    shape += gather ? "|g" : "|w";
    for (const TCondition* c : AddedConditions(gather))
        shape += '|' + c->Sql.toStdString();
    return shape;
}

std::vector<TEngineRecord> TTableCursor::FetchRaw(const std::vector<TValue>& key,
                                                  const qint64* rowId, bool forward, bool inclusive,
                                                  int count) {
    const TWalk walk = PlanWalk(key, rowId, forward, inclusive);
    std::vector<TEngineRecord> out;
    if (walk.Seeks.empty()) return out;
    out.reserve(size_t(count));
    // Runs a bound statement under the work limit, adding its rows.
    auto read = [&](TStatement& st, int work) {
        st.LimitWork(work);
        auto reset = qScopeGuard([&] {
            st.Reset();
            st.LimitWork(0);
        });
        while (st.Step())
            out.push_back(ReadRow(st));
    };
    // Each seek by its own statement, the next only while rows are still
    // wanted, all in one snapshot. A single row needs none: a later seek
    // runs only when the earlier ones found nothing, so no row comes twice.
    auto walkApart = [&](int work) {
        std::optional<TReadTransaction> snapshot;
        if (count > 1) snapshot.emplace(FDb.get());
        const std::vector<const TCondition*> added = AddedConditions(false);
        for (size_t s = 0; s < walk.Seeks.size() && int(out.size()) < count; ++s) {
            const TSeek& seek = walk.Seeks[s];
            // A seek's statement depends on its direction, its bound, and
            // which of the key values it compares are null.
            std::string shape = {forward ? 'F' : 'B', char('A' + int(seek.Bound))};
            for (int i = 0; i < seek.EqCount; ++i)
                shape += IsNullValue(key[size_t(i)]) ? 'n' : 'v';
            TStatement& st =
                SeekStatement(SlotKey(shape, false), [&] { return SeekSql(seek, key, forward); });
            int at = 1;
            BindArm(st, at, walk, s, key, added, count - int(out.size()));
            read(st, work);
        }
    };
    // The seeks as one walk of the index, or over the text filter's candidates.
    auto run = [&](bool gather, int work) {
        out.clear();
        if (!gather && walk.Seeks.size() > 1 && !FDb->Backend().JoinsSeeks())
            return walkApart(work);
        TStatement& st = SeekStatement(SlotKey(walk.Shape, gather), [&] {
            return gather ? GatherSql(walk.Seeks, key, forward) : WalkSql(walk, key);
        });
        int at = 1;
        if (gather) {
            for (const TCondition* c : AddedConditions(true))
                for (const TValue& v : c->Values)
                    st.Bind(at++, v);
            // GatherSql leaves the seeks out when one of them takes every row.
            const bool every =
                std::any_of(walk.Seeks.begin(), walk.Seeks.end(), [](const TSeek& seek) {
                    return seek.EqCount == 0 && seek.Bound == TSeekBound::None;
                });
            if (!every)
                for (size_t s = 0; s < walk.Seeks.size(); ++s)
                    BindSeek(st, at, walk, s, key);
            st.Bind(at, qint64(count));
        } else {
            BindWalk(st, at, walk, key, count);
        }
        read(st, work);
    };
    const TTextPlan plan = TextPlan();
    if (plan == TTextPlan::Probe) {
        try {
            run(false, kWalkWork);
            return out;
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode(0) != ecWorkLimit) throw;
        }
        // Matches are far apart here: the candidates are read and sorted,
        // unless there are so many that walking on costs less.
        if (CountCandidates(kGatherMost) <= kGatherMost) {
            run(true, 0);
            return out;
        }
        FText->Plan = TTextPlan::Walk;
    }
    run(plan == TTextPlan::Gather, 0);
    return out;
}

// The records from `key` on (up to `ahead`) and those before it (up to
// `behind`, nearest first). Where a backend joins seeks, by one statement:
// the two walks as arms, each row marked with the walk it came from;
// otherwise walk by walk in one snapshot. From a position (`rowId`), the
// record at it is on neither side.
void TTableCursor::ReadAround(const std::vector<TValue>& key, const qint64* rowId, int ahead,
                              int behind, std::vector<TEngineRecord>& after,
                              std::vector<TEngineRecord>& before) {
    if (!FDb->Backend().JoinsSeeks()) {
        TReadTransaction snapshot(FDb.get());
        after = FetchRaw(key, rowId, true, true, ahead);
        before = FetchRaw(key, rowId, false, false, behind);
        return;
    }
    const TWalk up = PlanWalk(key, rowId, true, true);
    const TWalk down = PlanWalk(key, rowId, false, false);
    if (down.Seeks.empty()) {
        after = FetchRaw(key, rowId, true, true, ahead);
        return;
    }
    TStatement& st = SeekStatement(SlotKey(up.Shape + '+' + down.Shape, false), [&] {
        return QStringLiteral("SELECT *, 1 FROM (%1) AS ahead UNION ALL SELECT *, 0 FROM (%2) AS "
                              "behind")
            .arg(WalkSql(up, key), WalkSql(down, key));
    });
    int at = 1;
    BindWalk(st, at, up, key, ahead);
    BindWalk(st, at, down, key, behind);
    auto reset = qScopeGuard([&] { st.Reset(); });
    const int side = st.ColumnCount() - 1;
    after.reserve(size_t(ahead));
    before.reserve(size_t(behind));
    while (st.Step())
        (st.Column(side).toInt() ? after : before).push_back(ReadRow(st));
}

namespace {
// Rows a short fetch reads on a server: a grid's page and a little more.
constexpr int kReadAhead = 32;
} // namespace

bool TTableCursor::ServeReadAhead(const TEngineRecord* from, bool forward, int count,
                                  std::vector<TEngineRecord>& out) {
    TReadAhead& ahead = FAhead[forward ? 1 : 0];
    if (!ahead.Valid) return false;
    if (!from || ahead.Stamp != FDb->WriteStamp() ||
        (!FDb->IsServer() && (!ahead.Snapshot || ahead.Snapshot != FDb->ReadSnapshot())) ||
        from->RowId != ahead.From.RowId || CompareKeys(*from, ahead.From) != 0) {
        ahead = TReadAhead();
        return false;
    }
    const size_t n = std::min(size_t(count), ahead.Rows.size());
    out.assign(std::make_move_iterator(ahead.Rows.begin()),
               std::make_move_iterator(ahead.Rows.begin() + std::ptrdiff_t(n)));
    ahead.Rows.erase(ahead.Rows.begin(), ahead.Rows.begin() + std::ptrdiff_t(n));
    if (!out.empty()) ahead.From = out.back();
    return int(out.size()) == count || (ahead.Rows.empty() && ahead.End);
}

std::vector<TEngineRecord> TTableCursor::Fetch(const TEngineRecord* from, bool forward, int count) {
    std::vector<TEngineRecord> out;
    if (count <= 0) return out;
    const bool filtered = ChecksRows();
    if (!filtered && ServeReadAhead(from, forward, count, out)) return out;
    // Rows already served from what was read ahead; the fetch goes on after them.
    TEngineRecord last;
    if (!out.empty()) {
        last = out.back();
        from = &last;
    }
    FAhead[forward ? 1 : 0] = TReadAhead();
    // On a server every statement is a round trip: a short fetch reads a page
    // and keeps the rest for the next one (a grid stepping record by record).
    const bool readAhead = !filtered && FDb->IsServer();
    // Unfiltered and without a range, one statement does the whole fetch;
    // otherwise the statements of one fetch share a read transaction.
    std::optional<TReadTransaction> rt;
    if (filtered || HasRange()) rt.emplace(FDb.get());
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
    while (int(out.size()) < count) {
        const int want = count - int(out.size());
        const int batch = filtered    ? std::max(want, 32)
                          : readAhead ? std::max(want, kReadAhead)
                                      : want;
        std::vector<TEngineRecord> rows =
            FetchRaw(key, hasRow ? &rowId : nullptr, forward, inclusive, batch);
        if (int(rows.size()) == batch) { // the next batch, if any, goes on from its last row
            key = KeyOf(rows.back());
            rowId = rows.back().RowId;
            hasRow = true;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            TEngineRecord& r = rows[i];
            if (BeforeRange(r, !forward)) return out; // walked out of the range
            if (BeforeRange(r, forward) || (filtered && !Passes(r))) continue;
            out.push_back(std::move(r));
            if (int(out.size()) == count) {
                if (readAhead)
                    KeepReadAhead(rows, i + 1, forward, int(rows.size()) < batch, out.back());
                return out;
            }
        }
        if (int(rows.size()) < batch) break;
    }
    return out;
}

void TTableCursor::FetchAround(const TEngineRecord& center, int behind, int ahead,
                               std::vector<TEngineRecord>& before,
                               std::vector<TEngineRecord>& after) {
    before.clear();
    after.clear();
    const bool filtered = ChecksRows();
    bool upDone = ahead <= 0, downDone = behind <= 0;
    if (!filtered) {
        upDone = upDone || ServeReadAhead(&center, true, ahead, after);
        downDone = downDone || ServeReadAhead(&center, false, behind, before);
    }
    if (upDone && downDone) return;
    // A text filter's rows may be gathered rather than walked: its fetches choose.
    if (!filtered && !FText && !upDone && !downDone && after.empty() && before.empty() &&
        InRange(center)) {
        // Both sides together (one statement where the backend joins
        // seeks), cut where they leave the range; on a server each side
        // reads a page and keeps the rest for the fetches that follow.
        const bool readAhead = FDb->IsServer();
        const int up = readAhead ? std::max(ahead, kReadAhead) : ahead;
        const int down = readAhead ? std::max(behind, kReadAhead) : behind;
        ReadAround(KeyOf(center), &center.RowId, up, down, after, before);
        auto keep = [&](std::vector<TEngineRecord>& rows, int wanted, int read, bool forward) {
            const auto out = std::find_if(rows.begin(), rows.end(), [&](const TEngineRecord& r) {
                return BeforeRange(r, !forward);
            });
            const bool end = out != rows.end() || int(rows.size()) < read;
            rows.erase(out, rows.end());
            const size_t n = std::min(rows.size(), size_t(wanted));
            if (readAhead) KeepReadAhead(rows, n, forward, end, n ? rows[n - 1] : center);
            rows.resize(n);
        };
        keep(after, ahead, up, true);
        keep(before, behind, down, false);
        return;
    }
    // Filtered, or partly served: each side goes on by itself, in one snapshot.
    std::optional<TReadTransaction> rt;
    if (!upDone && !downDone) rt.emplace(FDb.get());
    auto goOn = [&](std::vector<TEngineRecord>& rows, int wanted, bool forward) {
        const TEngineRecord from = rows.empty() ? center : rows.back();
        std::vector<TEngineRecord> more = Fetch(&from, forward, wanted - int(rows.size()));
        rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    };
    if (!upDone) goOn(after, ahead, true);
    if (!downDone) goOn(before, behind, false);
}

// Keeps rows[next...] (those inside the range) as the rows that follow `from`.
void TTableCursor::KeepReadAhead(std::vector<TEngineRecord>& rows, size_t next, bool forward,
                                 bool lastOfTable, const TEngineRecord& from) {
    TReadAhead& ahead = FAhead[forward ? 1 : 0];
    ahead = TReadAhead();
    ahead.End = lastOfTable;
    if (next < rows.size()) ahead.Rows.reserve(rows.size() - next);
    for (size_t i = next; i < rows.size(); ++i) {
        if (BeforeRange(rows[i], !forward)) {
            ahead.End = true;
            break;
        }
        ahead.Rows.push_back(std::move(rows[i]));
    }
    ahead.From = from;
    ahead.Stamp = FDb->WriteStamp();
    ahead.Snapshot = FDb->ReadSnapshot();
    ahead.Valid = true;
}

void TTableCursor::SetTextPrefilter(const TTextPrefilter* prefilter) {
    DropReadAhead();
    FPrefilter = TCondition();
    if (!prefilter || prefilter->Field < 0 || prefilter->Field >= int(FSchema.Fields.size()) ||
        FSchema.Fields[size_t(prefilter->Field)].Type != ftString)
        return;
    FPrefilter.Sql = FDb->Backend().TextPrefilterSql(
        FDb->Backend().Ident(FSchema.Fields[size_t(prefilter->Field)].Name),
        std::max(0, prefilter->Length), prefilter->NoCase);
    if (!FPrefilter.Sql.isEmpty()) FPrefilter.Values = {TValue(prefilter->Value)};
}

// ---- Text filter ----------------------------------------------------------------

void TTableCursor::SetTextFilter(const TTextFilter* filter) {
    DropReadAhead();
    if (!filter) {
        FText.reset();
        return;
    }
    if (filter->Field < 0 || filter->Field >= int(FSchema.Fields.size()))
        RaiseEngineError(
            ecFieldNotFound,
            QStringLiteral("Table %1 has no field number %2").arg(FSchema.Name).arg(filter->Field));
    const TFieldDesc& field = FSchema.Fields[size_t(filter->Field)];
    if (field.Type != ftString && field.Type != ftMemo)
        RaiseEngineError(ecFieldNotFound,
                         QStringLiteral("Field '%1' of table %2 holds no text to search")
                             .arg(field.Name, FSchema.Name));
    if (filter->Text.isEmpty())
        RaiseEngineError(ecEngineFailure,
                         QStringLiteral("Table %1: a text filter needs a text").arg(FSchema.Name));
    auto text = std::make_unique<TTextState>();
    text->Filter = *filter;
    text->FoldedPattern = FoldedKey(filter->Text, filter->IgnoreAccents);
    // The database's catalog, not this cursor's copy: an index added since it opened counts.
    text->Search = FDb->Backend().TextSearch(
        FSchema, FDb->Schema(FSchema.Name).TextIndex(field.Name), *filter);
    text->Candidates = {text->Search.Candidates, text->Search.CandidateValues};
    text->Exact = {text->Search.Exact, text->Search.ExactValues};
    const bool canGather = !text->Search.Candidates.isEmpty() &&
                           !text->Search.CountCandidates.isEmpty() &&
                           !text->Search.GatherHint.isEmpty() && !text->Search.Exact.isEmpty();
    text->Plan = canGather ? TTextPlan::Undecided : TTextPlan::Walk;
    FText = std::move(text);
}

bool TTableCursor::TextFilterUsesIndex() const {
    return FText && !FText->Candidates.Sql.isEmpty();
}

bool TTableCursor::TextFilterGathers() {
    return TextPlan() == TTextPlan::Gather;
}

// Decided when the filter is first used.
TTableCursor::TTextPlan TTableCursor::TextPlan() {
    if (!FText) return TTextPlan::Walk;
    if (FText->Plan == TTextPlan::Undecided)
        FText->Plan =
            CountCandidates(kGatherFew) <= kGatherFew ? TTextPlan::Gather : TTextPlan::Probe;
    return FText->Plan;
}

// How many candidates the text filter has, counting no further than `limit` + 1.
qint64 TTableCursor::CountCandidates(qint64 limit) {
    TTextState& t = *FText;
    if (auto known = t.Counted.find(limit); known != t.Counted.end()) return known->second;
    if (!t.Count)
        t.Count = std::make_unique<TStatement>(FDb.get(), t.Search.CountCandidates,
                                               QStringLiteral("Table %1").arg(FSchema.Name));
    auto reset = qScopeGuard([&] { t.Count->Reset(); });
    int at = 1;
    for (const TValue& v : t.Candidates.Values)
        t.Count->Bind(at++, v);
    t.Count->Bind(at, limit + 1);
    const qint64 n = t.Count->Step() ? t.Count->Column(0).toLongLong() : 0;
    t.Counted[limit] = n;
    return n;
}

bool TTableCursor::ChecksRows() const {
    return HasActiveFilters() || (FText && FText->Exact.Sql.isEmpty());
}

bool TTableCursor::HoldsText(const TEngineRecord& record) const {
    if (!FText) return true;
    const size_t f = size_t(FText->Filter.Field);
    const String value = f < record.Values.size() ? record.Values[f].toString() : String();
    return FindTextMatch(FoldText(value, FText->Filter.IgnoreAccents), FText->FoldedPattern,
                         FText->Filter.How)
        .Found();
}

bool TTableCursor::FetchBookmark(qint64 bookmark, TEngineRecord& record) {
    TStatement& st = *FByRowId;
    st.Bind(1, bookmark);
    bool found = st.Step();
    TEngineRecord r;
    if (found) r = ReadRow(st);
    st.Reset();
    if (!found || !InRange(r) || !Passes(r)) return false;
    record = std::move(r);
    return true;
}

qint64 TTableCursor::RecordCount() {
    if (ChecksRows()) {
        TReadTransaction rt(FDb.get());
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
            e << KeyParam(int(i));
        return QLatin1Char('(') + e.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    if (!FRangeStart.empty() && FRangeStart == FRangeEnd && !FStartExclusive && !FEndExclusive) {
        for (size_t i = 0; i < FRangeStart.size(); ++i) {
            conds << FDb->Backend().SameAs(KeyExpr(int(i)), KeyParam(int(i)));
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
    // The text filter's candidates and its exact test: an index narrows the count.
    if (FText)
        for (const TCondition* c : {&FText->Candidates, &FText->Exact})
            if (!c->Sql.isEmpty()) {
                conds << c->Sql;
                binds.insert(binds.end(), c->Values.begin(), c->Values.end());
            }
    TStatement& st = Statement(QStringLiteral("SELECT count(*) FROM %1%2")
                                   .arg(FDb->Backend().Ident(FSchema.Name),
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

bool TTableCursor::FindKey(const std::vector<TValue>& key, bool nearest, TEngineRecord& record,
                           int before, int after) {
    if (key.size() > FKeyFields.size() || (key.empty() && !nearest))
        RaiseEngineError(ecIndexNotFound,
                         QStringLiteral("Table %1: the key has %2 fields, the index %3")
                             .arg(FSchema.Name)
                             .arg(key.size())
                             .arg(FKeyFields.size()));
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
    const bool filtered = ChecksRows();
    std::optional<TReadTransaction> rt; // more than one statement may run
    if (filtered || HasRange()) rt.emplace(FDb.get());
    bool hasRow = false;
    qint64 rowId = 0;
    DropReadAhead();
    // The rows after the one found come along (on a server always): the
    // window a dataset fills around it then costs no statement going forward.
    const bool readAhead = !filtered && (FDb->IsServer() || after > 0);
    // The rows before it come in the same statement when the search starts
    // at the key itself: they are those whose key is less.
    bool readBehind = before > 0 && !filtered && !FText && inclusive;
    for (;;) {
        const int batch = filtered ? 32 : after > 0 ? after + 1 : readAhead ? kReadAhead : 1;
        std::vector<TEngineRecord> rows, behind;
        if (readBehind)
            ReadAround(start, nullptr, batch, before, rows, behind);
        else
            rows = FetchRaw(start, hasRow ? &rowId : nullptr, true, inclusive, batch);
        if (int(rows.size()) == batch) { // the next batch, if any, goes on from its last row
            start = KeyOf(rows.back());
            rowId = rows.back().RowId;
            hasRow = true;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            TEngineRecord& r = rows[i];
            if (BeforeRange(r, false)) return false;
            if (BeforeRange(r, true) || (filtered && !Passes(r))) continue;
            if (!nearest && CompareKeyPrefix(r, key) != 0) return false;
            record = std::move(r);
            SetCurrent(record);
            if (readAhead) KeepReadAhead(rows, i + 1, true, int(rows.size()) < batch, record);
            if (readBehind && i == 0)
                KeepReadAhead(behind, 0, false, int(behind.size()) < before, record);
            return true;
        }
        readBehind = false;
        if (int(rows.size()) < batch) return false;
    }
}

bool TTableCursor::KeepsPlace(const TEngineRecord& before, const TEngineRecord& after) const {
    return !HasActiveFilters() && InRange(after) && HoldsText(after) &&
           CompareKeys(after, before) == 0;
}

bool TTableCursor::SetToKeyOf(const TEngineRecord& keyRecord, TEngineRecord& record) {
    if (FKeyFields.empty())
        RaiseEngineError(ecIndexNotFound,
                         QStringLiteral("Table %1 is not ordered by an index").arg(FSchema.Name));
    return FindKey(KeyOf(keyRecord), false, record);
}

} // namespace DBEngine
