/*
 * Stores and reads engine data through a backend (SQLite in a folder or a PostgreSQL connection)
 * that turns field values into stored text, numbers and blobs and orders them the same way on
 * every server. TDatabase objects are shared per resolved name through a registry of weak
 * pointers. Connect opens the backend, LoadSchema reads the table catalog kept in two meta tables,
 * and ValidateSchemas checks that catalog against the stored tables. TStatement wraps a backend
 * statement, and Cached keeps one per SQL text until the cache is cleared. Nested read and write
 * transactions are counted by depth. TCursor writes rows through TWriteSql, whose UPDATE and
 * DELETE match every original value, so a row changed by someone else is reported instead of
 * overwritten.
 */
#include "DBEngine.h"
#include "BackendInternal.h"
#include "EngineInternal.h"

#include "DateTime.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QScopeGuard>
#include <cmath>
#include <limits>
#include <optional>

namespace DBEngine {

// ---- Values -------------------------------------------------------------------

bool IsNull(const TValue& v) {
    // Both a default-constructed (invalid) QVariant and a valid one holding null count as null,
    // and every null test in this file goes through here.
    return !v.isValid() || v.isNull();
}

namespace {
// Whether two values are the same stored value for certain: of one type and
// equal (a value of another type counts as changed, and is written).
bool SameStoredValue(const TValue& a, const TValue& b) {
    // Two nulls are the same, and a null never equals a non-null. Otherwise the types must match
    // exactly, so an int 5 against a qint64 5 counts as changed and WriteTable sets that column
    // again.
    if (IsNull(a) || IsNull(b)) return IsNull(a) && IsNull(b);
    return a.typeId() == b.typeId() && a == b;
}
} // namespace

// Bool counts as a number, so CompareValues ranks booleans with numbers and ToStorage accepts them
// for integer fields.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

namespace {

// Every number type except Double and Float, so Bool counts as integral too.
bool IsIntegral(const QVariant& v) {
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// The order across types that CompareValues uses: null (0) before numbers (1), then text (2), then
// byte arrays (3). Any other type, such as a date QVariant, ranks as text and is compared by its
// string.
int Rank(const TValue& v) {
    if (IsNull(v)) return 0;
    if (IsNumber(v)) return 1;
    if (v.typeId() == QMetaType::QByteArray) return 3;
    return 2;
}

// Zero-pads to two digits: 7 gives "07" and 12 stays "12".
String TwoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Renders the date part as yyyy-mm-dd with a four-digit zero-padded year, so year 987 is written
// as 0987.
String DatePart(TDateTime value) {
    uint16_t y, m, d;
    DecodeDate(value, y, m, d);
    return QStringLiteral("%1-%2-%3")
        .arg(int(y), 4, 10, QLatin1Char('0'))
        .arg(TwoDigits(m), TwoDigits(d));
}

// hh:mm:ss, with ".mmm" added only when there are milliseconds: 40 ms gives a suffix of ".040",
// while 0 ms gives none. Stored times therefore come in two lengths.
String TimePart(TDateTime value) {
    uint16_t h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    String t = TwoDigits(h) + QLatin1Char(':') + TwoDigits(n) + QLatin1Char(':') + TwoDigits(s);
    if (ms) t += QStringLiteral(".%1").arg(int(ms), 3, 10, QLatin1Char('0'));
    return t;
}

// Always throws EConvertError, with the value's text and the lowercased type name, e.g. "'abc' is
// not a valid integer value".
[[noreturn]] void BadValue(const QVariant& value, TFieldType type) {
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value")
                            .arg(value.toString(), FieldTypeName(type).toLower()));
}

// Reads only the first ten characters as year-month-day. Text shorter than ten characters, or
// without exactly three dash parts there, fails. TryEncodeDate gets the final say, so a month of
// 13 fails too.
bool ParseIsoDate(const String& s, TDateTime& out) {
    const QStringList p = s.left(10).split(QLatin1Char('-'));
    if (s.size() < 10 || p.size() != 3) return false;
    bool a, b, c;
    const int y = p[0].toInt(&a), m = p[1].toInt(&b), d = p[2].toInt(&c);
    return a && b && c && TryEncodeDate(y, m, d, out);
}

// Takes two or three colon parts, with optional fractional seconds. The fraction is cut to three
// digits and right-padded with zeros: ".5" gives 500 ms and ".123456" gives 123 ms. Range checks
// are left to TryEncodeTime.
bool ParseIsoTime(const String& s, TDateTime& out) {
    const QStringList p = s.split(QLatin1Char(':'));
    if (p.size() < 2 || p.size() > 3) return false;
    bool a, b, c = true, e = true;
    const int h = p[0].toInt(&a), n = p[1].toInt(&b);
    int sec = 0, ms = 0;
    if (p.size() == 3) {
        const QStringList sp = p[2].split(QLatin1Char('.'));
        sec = sp[0].toInt(&c);
        if (sp.size() > 1) ms = sp[1].left(3).leftJustified(3, QLatin1Char('0')).toInt(&e);
    }
    return a && b && c && e && TryEncodeTime(h, n, sec, ms, out);
}

} // namespace

// Names the types in error messages. The catalog stores the QMetaEnum key names instead (see
// LoadSchema and CreateTable). Any type not listed reads as "Unknown".
String FieldTypeName(TFieldType type) {
    switch (type) {
    case ftString:
        return QStringLiteral("String");
    case ftSmallint:
        return QStringLiteral("Smallint");
    case ftInteger:
        return QStringLiteral("Integer");
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftFloat:
        return QStringLiteral("Float");
    case ftCurrency:
        return QStringLiteral("Currency");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    case ftDateTime:
        return QStringLiteral("DateTime");
    case ftBlob:
        return QStringLiteral("Blob");
    case ftMemo:
        return QStringLiteral("Memo");
    case ftGraphic:
        return QStringLiteral("Graphic");
    case ftAutoInc:
        return QStringLiteral("AutoInc");
    default:
        return QStringLiteral("Unknown");
    }
}

// Converts a caller's value to the form stored for a field type: qint64 for integers and booleans,
// double for floats, ISO text for dates and times, bytes for blobs, and text for strings. Null
// stays null, and a value that cannot be converted throws EConvertError through BadValue.
TValue ToStorage(TFieldType type, const QVariant& value) {
    if (IsNull(value)) return TValue();
    switch (type) {
    case ftString:
    case ftMemo:
        return value.toString();
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftBoolean: {
        // Bool is tested first and stored as 0 or 1, so true becomes 1.
        if (value.typeId() == QMetaType::Bool) return qint64(value.toBool() ? 1 : 0);
        if (IsIntegral(value)) return value.toLongLong();
        // A double with no fraction is accepted, so 3.0 becomes 3. A fraction such as 3.5, or a
        // magnitude above 9.2e18, is rejected before the cast to qint64.
        if (IsNumber(value)) {
            const double d = value.toDouble();
            if (std::floor(d) != d || std::fabs(d) > 9.2e18) BadValue(value, type);
            return qint64(d);
        }
        bool ok = false;
        // Text is trimmed and parsed as a whole integer: " 42 " gives 42, while "4.0" or "abc"
        // raises.
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        if (!ok) BadValue(value, type);
        return v;
    }
    case ftFloat:
    case ftCurrency: {
        if (IsNumber(value)) return value.toDouble();
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok) BadValue(value, type);
        return d;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        TDateTime dt = 0;
        // A number is taken as a TDateTime serial value as it is. Text is parsed as ISO.
        if (IsNumber(value))
            dt = value.toDouble();
        else {
            const String s = value.toString().trimmed();
            TDateTime d = 0, t = 0;
            // For ftTime the whole text is a time. Otherwise a date must come first, and any text
            // past ten characters is parsed as a time from index 11, skipping whatever single
            // character separates them: "yyyy-mm-dd hh:mm" becomes the date plus "hh:mm".
            const bool ok = type == ftTime ? ParseIsoTime(s, t)
                                           : ParseIsoDate(s, d) &&
                                                 (s.size() <= 10 || ParseIsoTime(s.mid(11), t));
            if (!ok) BadValue(value, type);
            dt = type == ftTime ? t : CombineDateTime(d, t);
        }
        // The value is rendered again from dt, so an ftDate loses any time part, an ftTime loses
        // any date, and all stored forms share one layout.
        if (type == ftDate) return DatePart(dt);
        if (type == ftTime) return TimePart(dt);
        return DatePart(dt) + QLatin1Char(' ') + TimePart(dt);
    }
    case ftBlob:
    case ftGraphic:
        // A value that is not a byte array is stored as the UTF-8 bytes of its text.
        if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
        return value.toString().toUtf8();
    default:
        return value;
    }
}

// The inverse of ToStorage, turning a stored value into the caller's type. Unlike ToStorage it
// never raises on bad date text: an unparsable date or time reads as null.
QVariant FromStorage(TFieldType type, const TValue& stored) {
    if (IsNull(stored)) return QVariant();
    switch (type) {
    case ftBoolean:
        return stored.toLongLong() != 0;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return stored.toLongLong();
    case ftFloat:
    case ftCurrency:
        return stored.toDouble();
    case ftDate:
    case ftTime:
    case ftDateTime: {
        const String s = stored.toString();
        TDateTime d = 0, t = 0;
        if (type == ftTime) {
            if (!ParseIsoTime(s, t)) return QVariant();
            return t;
        }
        if (!ParseIsoDate(s, d)) return QVariant();
        // The result of the time parse is ignored: a time that fails leaves t at 0, so the value
        // reads as the date at midnight.
        if (s.size() > 10) ParseIsoTime(s.mid(11), t);
        return CombineDateTime(d, t);
    }
    case ftBlob:
    case ftGraphic:
        // A blob that was stored as text comes back as its UTF-8 bytes.
        return stored.typeId() == QMetaType::QByteArray ? stored
                                                        : QVariant(stored.toString().toUtf8());
    default:
        return stored.toString();
    }
}

namespace {

// Only A–Z are folded, to lower case. Non-ASCII letters compare as they are even when case is
// ignored.
template <class Unit> Unit FoldAscii(Unit c) {
    return c >= 'A' && c <= 'Z' ? Unit(c + 32) : c;
}

// Two runs of code units compared unit by unit, ASCII letters folded when
// `noCase`; nothing when `stop` holds for a unit before the first difference.
template <class Unit, class Stop>
std::optional<int> CompareUnits(const Unit* x, qsizetype nx, const Unit* y, qsizetype ny,
                                bool noCase, Stop stop) {
    // The stop test runs on both units before folding, so any surrogate ahead of the first
    // difference gives up on this pass. When one run is a prefix of the other, the shorter comes
    // first: "ab" < "abc".
    for (qsizetype i = 0, n = std::min(nx, ny); i < n; ++i) {
        Unit cx = x[i], cy = y[i];
        if (stop(cx) || stop(cy)) return std::nullopt;
        if (noCase) {
            cx = FoldAscii(cx);
            cy = FoldAscii(cy);
        }
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return nx == ny ? 0 : (nx < ny ? -1 : 1);
}

// Text in the order of its UTF-8 bytes. Up to the first difference without
// a surrogate, UTF-16 units are in that order too, so no text is converted;
// a surrogate on the way (a character past U+FFFF, or a broken one)
// compares by the bytes.
int CompareTexts(const TValue& a, const TValue& b, bool noCase) {
    // A QString value is read directly; any other type goes through toString.
    auto text = [](const TValue& v) {
        return v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                                : v.toString();
    };
    const QString x = text(a), y = text(b);
    if (const std::optional<int> c = CompareUnits(x.utf16(), x.size(), y.utf16(), y.size(), noCase,
                                                  [](char16_t u) { return QChar::isSurrogate(u); }))
        return *c;
    // The byte pass never stops early, so its optional always holds a value. Example: U+FFFD
    // against U+10000. In UTF-16, 0xFFFD sorts above the surrogate 0xD800, but in UTF-8, EF sorts
    // below F0, so comparing bytes gives the code-point order.
    const QByteArray bx = x.toUtf8(), by = y.toUtf8();
    return *CompareUnits(reinterpret_cast<const uchar*>(bx.constData()), bx.size(),
                         reinterpret_cast<const uchar*>(by.constData()), by.size(), noCase,
                         [](uchar) { return false; });
}

} // namespace

// Returns -1, 0 or 1. Values of different ranks order by rank alone, so any number comes before
// any text and null before everything.
int CompareValues(const TValue& a, const TValue& b, bool noCase) {
    const int ra = Rank(a), rb = Rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Two integral values compare as qint64, so large integers keep full precision. A mix with
        // a floating value compares as double: 2 against 2.5 gives -1.
        if (IsIntegral(a) && IsIntegral(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2:
        return CompareTexts(a, b, noCase);
    default: {
        // Blobs compare bytewise over their common length, and then the shorter comes first.
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        const int c =
            std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        if (c) return c < 0 ? -1 : 1;
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    }
}

namespace {
// A function-local static, so the prompt exists on first use. SetPasswordPrompt replaces it, and
// PasswordPrompt hands out a reference to it.
TPasswordPrompt& PasswordPromptSlot() {
    static TPasswordPrompt prompt;
    return prompt;
}
} // namespace

void SetPasswordPrompt(TPasswordPrompt prompt) {
    PasswordPromptSlot() = std::move(prompt);
}

const TPasswordPrompt& PasswordPrompt() {
    return PasswordPromptSlot();
}

TEngineCounters& EngineCounters() {
    static TEngineCounters counters; // the user-interface thread's, as the cursors are
    return counters;
}

// Always throws. The engine code comes first in the error's code list, and the SQLite code is
// added only when it is nonzero.
void RaiseEngineError(int code, const String& message, int sqliteCode) {
    std::vector<int> codes{code};
    if (sqliteCode) codes.push_back(sqliteCode);
    throw EDBEngineError(message, std::move(codes));
}

// ---- Schema -------------------------------------------------------------------

int TTableSchema::FieldIndex(const String& name) const {
    // Case-insensitive through SameText, and the first match wins. ValidateSchemas and CreateTable
    // rely on that to spot a duplicate field: its index differs from its own position.
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Fields[i].Name, name)) return int(i);
    return -1;
}

const TIndexDesc* TTableSchema::PrimaryIndex() const {
    for (const TIndexDesc& ix : Indexes)
        if (ix.Primary) return &ix;
    return nullptr;
}

// An empty name means the primary index. Named lookups skip both the primary index and text
// indexes.
const TIndexDesc* TTableSchema::FindIndex(const String& name) const {
    if (name.isEmpty()) return PrimaryIndex();
    for (const TIndexDesc& ix : Indexes)
        if (!ix.Primary && !ix.Text && SameText(ix.Name, name)) return &ix;
    return nullptr;
}

// Only a text index over exactly that one field qualifies.
const TIndexDesc* TTableSchema::TextIndex(const String& fieldName) const {
    for (const TIndexDesc& ix : Indexes)
        if (ix.Text && ix.Fields.size() == 1 && SameText(ix.Fields[0], fieldName)) return &ix;
    return nullptr;
}

// Null stays null; any other value is passed to FoldedKey as text.
TValue FoldedIndexText(const TValue& value) {
    if (IsNull(value)) return TValue();
    return FoldedKey(value.toString(), true);
}

// ---- Statements ---------------------------------------------------------------

TStatement::TStatement(TDatabase* db, const String& sql, const String& context) : FSql(sql) {
    // The context names the statement in messages and falls back to the SQL itself. CheckExists
    // raises before preparing, so a folder without a database is reported as such.
    const String where = context.isEmpty() ? sql : context;
    db->CheckExists(where);
    FImpl = db->Backend().Prepare(sql, where);
}

TStatement::~TStatement() = default;

void TStatement::Bind(int index, const TValue& value) {
    FImpl->Bind(index, value);
}

// Every parameter with the matching name is bound, since one name can appear several times. A name
// that matches nothing binds nothing.
void TStatement::Bind(const String& name, const TValue& value) {
    for (int i = 1; i <= FImpl->ParameterCount(); ++i)
        if (FImpl->ParameterName(i) == name) FImpl->Bind(i, value);
}

int TStatement::ParameterCount() const {
    return FImpl->ParameterCount();
}

String TStatement::ParameterName(int index) const {
    return FImpl->ParameterName(index);
}

bool TStatement::Step() {
    return FImpl->Step();
}

void TStatement::Reset() {
    FImpl->Reset();
}

void TStatement::LimitWork(int units) {
    FImpl->LimitWork(units);
}

int TStatement::ColumnCount() const {
    return FImpl->ColumnCount();
}

TValue TStatement::Column(int index) const {
    return FImpl->Column(index);
}

void TStatement::ReadValues(int count, std::vector<TValue>& out) const {
    FImpl->ReadValues(count, out);
}

qint64 TStatement::ColumnInt64(int index) const {
    return FImpl->ColumnInt64(index);
}

String TStatement::ColumnName(int index) const {
    return FImpl->ColumnName(index);
}

bool TStatement::ColumnOrigin(int index, String& table, String& column) const {
    return FImpl->ColumnOrigin(index, table, column);
}

String TStatement::ColumnDeclType(int index) const {
    return FImpl->ColumnDeclType(index);
}

qint64 TStatement::Changes() const {
    return FImpl->Changes();
}

namespace {
// Runs a statement that returns no rows, leaving it ready for the next use.
void StepOnceOf(TStatement& st) {
    // The guard resets the statement even when Step throws, so a cached statement stays usable.
    auto reset = qScopeGuard([&] { st.Reset(); });
    st.Step();
}
} // namespace

// ---- Database -----------------------------------------------------------------

namespace {

// Names of the two catalog tables. CreateTable refuses '$' in table and index names, so no user
// table can take these names or those made by SqlIndexName.
const char* const kFieldsTable = "cellaris$fields";
const char* const kIndexesTable = "cellaris$indexes";

// Maps a resolved key to a weak pointer: Open shares a database while anyone holds it, and the
// destructor erases the expired entry.
std::map<String, std::weak_ptr<TDatabase>>& OpenDatabases() {
    static std::map<String, std::weak_ptr<TDatabase>> open;
    return open;
}

// Standard SQL quoting with inner quotes doubled: a"b becomes "a""b". Used for the catalog tables
// whatever backend is in use.
String Quote(const String& ident) {
    return QLatin1Char('"') + String(ident).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Trims the name and drops one trailing ".DB" in any case: "Orders.db " becomes "Orders".
String StripSuffix(const String& name) {
    String n = name.trimmed();
    if (n.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive)) n.chop(3);
    return n;
}

} // namespace

// The stored name of an index: the table name, '$', then "primary" or the index name, e.g.
// "Orders$ByDate".
String SqlIndexName(const String& table, const TIndexDesc& ix) {
    return table + QLatin1Char('$') + (ix.Primary ? QStringLiteral("primary") : ix.Name);
}

// True only when the primary index is a single ftAutoInc field. That key is the row identity, so
// ValidateSchemas expects no separate stored index for it.
bool IntegerPrimaryKey(const TTableSchema& schema) {
    const TIndexDesc* pk = schema.PrimaryIndex();
    if (!pk || pk->Fields.size() != 1) return false;
    const int f = schema.FieldIndex(pk->Fields[0]);
    return f >= 0 && schema.Fields[size_t(f)].Type == ftAutoInc;
}

String QuoteIdent(const String& ident) {
    return Quote(ident);
}

namespace {

// Raises for an empty name or a missing path or file. canonicalFilePath resolves relative paths
// and links, so two spellings of one folder share one registry entry.
String CanonicalDirectory(const String& directory) {
    const QFileInfo info(directory);
    if (directory.trimmed().isEmpty() || !info.exists() || !info.isDir())
        RaiseEngineError(ecDirectoryNotFound,
                         QStringLiteral("Directory not found: %1").arg(directory));
    return info.canonicalFilePath();
}

// The database a name opens: its key among the open databases, and whether it is on a server.
struct TDatabaseName {
    String Key;
    bool Server = false;
};

// A server connection is keyed by its full connection text; a folder by its canonical path.
TDatabaseName ResolveName(const String& name) {
    String connection;
    if (IsServerConnection(name, &connection)) return {connection, true};
    return {CanonicalDirectory(name), false};
}

} // namespace

// Returns the live shared instance when there is one. Otherwise it connects without creating, and
// registers the new database only after Connect returns, so a failed open leaves no entry. The
// display name drops any password from a server connection.
TDatabasePtr TDatabase::Open(const String& name) {
    const TDatabaseName resolved = ResolveName(name);
    auto& open = OpenDatabases();
    if (auto it = open.find(resolved.Key); it != open.end())
        if (TDatabasePtr db = it->second.lock()) return db;
    TDatabasePtr db(new TDatabase(resolved.Key,
                                  resolved.Server ? WithoutPassword(resolved.Key) : resolved.Key,
                                  resolved.Server));
    db->Connect(false);
    open[resolved.Key] = db;
    return db;
}

// Never looked up in or added to the registry, so the caller gets its own backend connection and
// statement cache.
TDatabasePtr TDatabase::OpenSeparately(const String& name) {
    const TDatabaseName resolved = ResolveName(name);
    TDatabasePtr db(new TDatabase(resolved.Key,
                                  resolved.Server ? WithoutPassword(resolved.Key) : resolved.Key,
                                  resolved.Server));
    db->Connect(false);
    return db;
}

// On a live instance: with no database yet it connects with create. With a database but no catalog
// it adds the catalog and reloads the schema. With both it returns the instance as it is.
TDatabasePtr TDatabase::Create(const String& name) {
    const TDatabaseName resolved = ResolveName(name);
    auto& open = OpenDatabases();
    if (auto it = open.find(resolved.Key); it != open.end())
        if (TDatabasePtr db = it->second.lock()) {
            if (!db->Exists()) {
                db->Connect(true);
            } else if (!db->HasCatalog()) {
                db->EnsureMetadata();
                db->LoadSchema();
            }
            return db;
        }
    TDatabasePtr db(new TDatabase(resolved.Key,
                                  resolved.Server ? WithoutPassword(resolved.Key) : resolved.Key,
                                  resolved.Server));
    db->Connect(true);
    open[resolved.Key] = db;
    return db;
}

// Named only in messages about a folder that holds no database.
String TDatabase::DatabaseFileName() {
    return QStringLiteral("cellaris.sqlite");
}

// FDirectory holds the display name (for a server, the connection without its password) and
// appears in every message.
TDatabase::TDatabase(const String& key, const String& displayName, bool server)
    : FKey(key), FDirectory(displayName), FServer(server) {
}

// Statements are cleared before the backend is replaced because they were prepared on the old one.
// Where no database exists yet the backend stays open with no schema, so Exists reports false.
void TDatabase::Connect(bool create) {
    FStatements.clear();
    FBackend.reset();
    FBackend = FServer ? OpenPostgresBackend(FKey) : OpenSqliteBackend(FKey, create);
    if (!FBackend->Exists()) return;
    // When creating the catalog or loading the schema throws, the guard drops the backend, leaving
    // Exists false rather than a half-loaded database.
    auto dropOnFailure = qScopeGuard([this] {
        FStatements.clear();
        FBackend.reset();
    });
    if (create && !HasCatalog()) EnsureMetadata();
    LoadSchema();
    dropOnFailure.dismiss();
}

bool TDatabase::Exists() const {
    return FBackend && FBackend->Exists();
}

// Every entry point that touches the database calls this first, so a folder without the file fails
// with a message naming it.
void TDatabase::CheckExists(const String& context) const {
    if (!Exists())
        RaiseEngineError(ecTableNotFound,
                         QStringLiteral("%1: the folder %2 holds no database (%3 is missing)")
                             .arg(context, FDirectory, DatabaseFileName()));
}

// Statements go before the backend they belong to. The registry entry is erased only once it is
// expired, so an entry that points at a live instance stays.
TDatabase::~TDatabase() {
    FStatements.clear();
    FBackend.reset();
    auto& open = OpenDatabases();
    auto it = open.find(FKey);
    if (it != open.end() && it->second.expired()) open.erase(it);
}

// NoteWrite is called before the statement runs.
void TDatabase::Exec(const String& sql, const String& context) {
    CheckExists(context.isEmpty() ? sql : context);
    NoteWrite();
    FBackend->Exec(sql, context.isEmpty() ? sql : context);
}

// Keyed by SQL text; the context is used only when the statement is first prepared. Returned
// references stay valid until FStatements is cleared, which Connect, AddTextIndex, DeleteTable and
// the destructor do.
TStatement& TDatabase::Cached(const String& sql, const String& context) {
    auto& slot = FStatements[sql];
    if (!slot) slot = std::make_unique<TStatement>(this, sql, context);
    return *slot;
}

// Both meta tables must exist as tables; either alone counts as no catalog.
bool TDatabase::HasCatalog() const {
    return FBackend->ObjectType(QString::fromLatin1(kFieldsTable)) == QLatin1String("table") &&
           FBackend->ObjectType(QString::fromLatin1(kIndexesTable)) == QLatin1String("table");
}

// IF NOT EXISTS makes this safe to repeat. Fields and indexes are keyed by table and position
// (no), which fixes their order, and an index's fields are stored joined with ';'.
void TDatabase::EnsureMetadata() {
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(tbl TEXT NOT NULL, no INTEGER NOT NULL, "
                        "name TEXT NOT NULL, "
                        "type TEXT NOT NULL, size INTEGER NOT NULL, required INTEGER NOT NULL, "
                        "PRIMARY KEY(tbl, no))")
             .arg(Quote(QString::fromLatin1(kFieldsTable))),
         FDirectory);
    Exec(QStringLiteral(
             "CREATE TABLE IF NOT EXISTS %1(tbl TEXT NOT NULL, no INTEGER NOT NULL, name TEXT NOT "
             "NULL, "
             "fields TEXT NOT NULL, is_primary INTEGER NOT NULL, is_unique INTEGER NOT NULL, "
             "no_case INTEGER NOT NULL, is_text INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(tbl, no))")
             .arg(Quote(QString::fromLatin1(kIndexesTable))),
         FDirectory);
}

// A catalog written before text indexes existed gets their column.
void TDatabase::EnsureTextCatalog() {
    // The DEFAULT 0 marks every index already in the catalog as not a text index.
    if (FBackend->StoredColumns(QString::fromLatin1(kIndexesTable))
            .contains(QLatin1String("is_text"), Qt::CaseInsensitive))
        return;
    Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN is_text INTEGER NOT NULL DEFAULT 0")
             .arg(Quote(QString::fromLatin1(kIndexesTable))),
         FDirectory);
}

// Rebuilds FSchemas and FSchemaErrors from the catalog, keyed by lowercased table name. Type names
// go through QMetaEnum, and a name it does not know becomes ftUnknown, which ValidateSchemas then
// reports.
void TDatabase::LoadSchema() {
    FSchemas.clear();
    FSchemaErrors.clear();
    // A database without the catalog (an empty file, say) has no tables.
    if (!HasCatalog()) return;
    const QMetaEnum types = QMetaEnum::fromType<TFieldType>();
    {
        TStatement st(
            this,
            QStringLiteral("SELECT tbl, name, type, size, required FROM %1 ORDER BY tbl, no")
                .arg(Quote(QString::fromLatin1(kFieldsTable))),
            FDirectory);
        while (st.Step()) {
            // operator[] creates a table's schema on its first field row, so a table with no field
            // rows never appears.
            TTableSchema& s = FSchemas[st.Column(0).toString().toLower()];
            s.Name = st.Column(0).toString();
            TFieldDesc f;
            f.Name = st.Column(1).toString();
            bool ok = false;
            f.Type =
                TFieldType(types.keyToValue(st.Column(2).toString().toLatin1().constData(), &ok));
            if (!ok) f.Type = ftUnknown;
            f.Size = st.Column(3).toInt();
            f.Required = st.Column(4).toLongLong() != 0;
            s.Fields.push_back(f);
        }
    }
    // A catalog written before text indexes existed has none.
    const bool texts = FBackend->StoredColumns(QString::fromLatin1(kIndexesTable))
                           .contains(QLatin1String("is_text"), Qt::CaseInsensitive);
    // Where the catalog has no is_text column, the literal 0 is selected, so every index reads as
    // a plain one.
    TStatement st(this,
                  QStringLiteral("SELECT tbl, name, fields, is_primary, is_unique, no_case, %2 "
                                 "FROM %1 ORDER BY tbl, no")
                      .arg(Quote(QString::fromLatin1(kIndexesTable)),
                           texts ? QStringLiteral("is_text") : QStringLiteral("0")),
                  FDirectory);
    while (st.Step()) {
        auto it = FSchemas.find(st.Column(0).toString().toLower());
        // Index rows of a table with no field rows are skipped.
        if (it == FSchemas.end()) continue;
        TIndexDesc ix;
        ix.Name = st.Column(1).toString();
        ix.Fields = st.Column(2).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        ix.Primary = st.Column(3).toLongLong() != 0;
        // A primary index is always unique, whatever the stored flag says.
        ix.Unique = st.Column(4).toLongLong() != 0 || ix.Primary;
        ix.CaseInsensitive = st.Column(5).toLongLong() != 0;
        ix.Text = st.Column(6).toLongLong() != 0;
        it->second.Indexes.push_back(ix);
    }
    ValidateSchemas();
}

// Checks the catalog of every table against the table SQLite stores: each
// field is a column, each index exists and names fields of the table. A
// table that fails keeps its first fault and cannot be opened.
void TDatabase::ValidateSchemas() {
    // Each table's checks stop at the first missing stored table; otherwise all of them run, but
    // fault keeps only the first message for each table.
    auto objectType = [&](const String& name) { return FBackend->ObjectType(name); };
    for (auto& [key, schema] : FSchemas) {
        // The key is copied into the lambda by an init-capture.
        auto fault = [&, key = key](const String& what) {
            if (!FSchemaErrors.count(key)) FSchemaErrors[key] = what;
        };
        if (objectType(schema.Name) != QLatin1String("table")) {
            fault(QStringLiteral("the database has no stored table for it"));
            continue;
        }
        const QStringList stored = FBackend->StoredColumns(schema.Name);
        for (size_t i = 0; i < schema.Fields.size(); ++i) {
            const TFieldDesc& f = schema.Fields[i];
            // The branches are tried in order, so a field gets at most one fault here. A second
            // field with the same name (in any case) is found at the earlier position and reported
            // as listed twice.
            if (f.Type == ftUnknown)
                fault(QStringLiteral("field '%1' has an unknown type").arg(f.Name));
            else if (!stored.contains(f.Name, Qt::CaseInsensitive))
                fault(QStringLiteral("field '%1' is not a column of the stored table").arg(f.Name));
            else if (schema.FieldIndex(f.Name) != int(i))
                fault(QStringLiteral("field '%1' is listed twice").arg(f.Name));
        }
        if (schema.Fields.empty()) fault(QStringLiteral("it has no fields"));
        int primaries = 0;
        for (TIndexDesc& ix : schema.Indexes) {
            const String label = ix.Primary ? QStringLiteral("the primary index")
                                            : QStringLiteral("index '%1'").arg(ix.Name);
            primaries += ix.Primary ? 1 : 0;
            if (!ix.Primary && ix.Name.isEmpty()) fault(QStringLiteral("an index has no name"));
            if (ix.Fields.isEmpty()) fault(QStringLiteral("%1 has no fields").arg(label));
            bool fieldsKnown = true;
            for (String& f : ix.Fields) {
                const int n = schema.FieldIndex(f);
                if (n < 0) {
                    fault(QStringLiteral("%1 names the field '%2', which the table does not have")
                              .arg(label, f));
                    fieldsKnown = false;
                } else {
                    // Index field names are rewritten to the field's own spelling, so later
                    // comparisons and SQL use that case.
                    f = schema.Fields[size_t(n)].Name;
                }
            }
            if (ix.Text) {
                // A text index must name one known field and be neither primary nor unique. It is
                // checked with TextIndexStored instead of by a stored index name, which is why the
                // loop continues after this branch.
                if (!fieldsKnown || ix.Primary || ix.Unique || ix.Fields.size() != 1) {
                    fault(QStringLiteral("%1 is a text index of more than one field, or a key")
                              .arg(label));
                    continue;
                }
                const TFieldType type = schema.Fields[size_t(schema.FieldIndex(ix.Fields[0]))].Type;
                if (type != ftString && type != ftMemo)
                    fault(QStringLiteral("%1 is a text index of a field that holds no text")
                              .arg(label));
                else if (!FBackend->TextIndexStored(schema, ix))
                    fault(QStringLiteral("%1 is not stored in the database").arg(label));
                continue;
            }
            // A plain index must exist as an "index" under its SqlIndexName, unless it is an
            // integer primary key, which needs no stored index.
            if (fieldsKnown && !(ix.Primary && IntegerPrimaryKey(schema)) &&
                objectType(SqlIndexName(schema.Name, ix)) != QLatin1String("index"))
                fault(QStringLiteral("%1 is not stored in the database").arg(label));
        }
        if (primaries > 1) fault(QStringLiteral("it has more than one primary index"));
    }
}

QStringList TDatabase::TableNames() const {
    QStringList names;
    for (const auto& [key, s] : FSchemas)
        names << s.Name;
    return names;
}

// Looks up the stripped, lowercased name and returns the catalog's spelling, or empty when there
// is none.
String TDatabase::FindTable(const String& name) const {
    auto it = FSchemas.find(StripSuffix(name).toLower());
    return it == FSchemas.end() ? String() : it->second.Name;
}

// Always raises when the table is missing. The message tells a folder with no database file apart
// from a missing table.
String TDatabase::ResolveTable(const String& name) const {
    const String found = FindTable(name);
    if (found.isEmpty()) {
        if (!Exists())
            RaiseEngineError(ecTableNotFound,
                             QStringLiteral("Table not found: %1 (the folder %2 holds no "
                                            "database: %3 is missing)")
                                 .arg(name, FDirectory, DatabaseFileName()));
        RaiseEngineError(ecTableNotFound,
                         QStringLiteral("Table not found: %1 (in %2)").arg(name, FDirectory));
    }
    return found;
}

// When the table is missing, ResolveTable raises, since it looks up the same key. A table that
// failed validation raises ecInvalidSchema with its first fault.
const TTableSchema& TDatabase::Schema(const String& name) const {
    const String key = StripSuffix(name).toLower();
    auto it = FSchemas.find(key);
    if (it == FSchemas.end()) ResolveTable(name);
    if (auto bad = FSchemaErrors.find(key); bad != FSchemaErrors.end())
        RaiseEngineError(ecInvalidSchema, QStringLiteral("Table %1 in %2 cannot be opened: %3")
                                              .arg(it->second.Name, FDirectory, bad->second));
    return it->second;
}

// Checks everything on a copy before writing anything, then creates the table, its indexes and its
// catalog rows in one write transaction that is committed at the end.
void TDatabase::CreateTable(const TTableSchema& schemaIn) {
    CheckExists(QStringLiteral("Create table %1").arg(schemaIn.Name));
    TTableSchema schema = schemaIn;
    schema.Name = StripSuffix(schema.Name);
    auto invalid = [&](const String& why) {
        RaiseEngineError(ecInvalidSchema,
                         QStringLiteral("Cannot create table %1: %2").arg(schema.Name, why));
    };
    // '$' is reserved for catalog and stored index names.
    if (schema.Name.isEmpty() || schema.Name.contains(QLatin1Char('$')))
        invalid(QStringLiteral("the name is not valid"));
    if (schema.Fields.empty()) invalid(QStringLiteral("it has no fields"));
    if (!FindTable(schema.Name).isEmpty())
        RaiseEngineError(
            ecTableExists,
            QStringLiteral("Table %1 already exists in %2").arg(schema.Name, FDirectory));
    for (size_t i = 0; i < schema.Fields.size(); ++i) {
        if (schema.Fields[i].Name.trimmed().isEmpty())
            invalid(QStringLiteral("field %1 has no name").arg(i + 1));
        if (schema.FieldIndex(schema.Fields[i].Name) != int(i))
            invalid(QStringLiteral("field %1 appears twice").arg(schema.Fields[i].Name));
        if (schema.Fields[i].Type == ftUnknown)
            invalid(QStringLiteral("field %1 has no type").arg(schema.Fields[i].Name));
    }
    int primaries = 0;
    bool texts = false;
    for (TIndexDesc& ix : schema.Indexes) {
        // A primary index is stored without a name and is always unique.
        if (ix.Primary) {
            ++primaries;
            ix.Name.clear();
            ix.Unique = true;
        } else if (ix.Name.isEmpty() || ix.Name.contains(QLatin1Char('$')))
            invalid(QStringLiteral("an index has no valid name"));
        if (ix.Fields.isEmpty()) invalid(QStringLiteral("index %1 has no fields").arg(ix.Name));
        for (String& f : ix.Fields) {
            const int n = schema.FieldIndex(f);
            if (n < 0)
                invalid(QStringLiteral("index %1 names the unknown field %2").arg(ix.Name, f));
            // An unknown field has already thrown in invalid, so n is valid here; the name takes
            // the field's own spelling.
            f = schema.Fields[size_t(n)].Name;
        }
        if (!ix.Text) continue;
        texts = true;
        if (ix.Primary || ix.Unique)
            invalid(QStringLiteral("text index %1 is a primary or unique index").arg(ix.Name));
        if (ix.Fields.size() != 1)
            invalid(QStringLiteral("text index %1 has more than one field").arg(ix.Name));
        const TFieldType type = schema.Fields[size_t(schema.FieldIndex(ix.Fields[0]))].Type;
        if (type != ftString && type != ftMemo)
            invalid(QStringLiteral("text index %1 is on the field %2, which holds no text")
                        .arg(ix.Name, ix.Fields[0]));
        // The case flag of a text index is cleared.
        ix.CaseInsensitive = false;
    }
    if (primaries > 1) invalid(QStringLiteral("it has more than one primary index"));
    // Every pair is checked once. Only a non-primary index's name is compared, and as a
    // non-primary name is never empty it cannot clash with the primary index's empty name.
    for (size_t i = 0; i < schema.Indexes.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const TIndexDesc &a = schema.Indexes[i], &b = schema.Indexes[j];
            if (!a.Primary && SameText(a.Name, b.Name))
                invalid(QStringLiteral("index %1 appears twice").arg(a.Name));
            if (a.Text && b.Text && SameText(a.Fields[0], b.Fields[0]))
                invalid(QStringLiteral("the field %1 has two text indexes").arg(a.Fields[0]));
        }

    QStringList columns;
    for (const TFieldDesc& f : schema.Fields)
        columns << FBackend->ColumnDefinition(schema, f);
    if (const String rowId = FBackend->RowIdDefinition(schema); !rowId.isEmpty()) columns << rowId;
    // Text indexes are made ready before the write transaction begins.
    if (texts) FBackend->PrepareTextIndexes();
    TWriteTransaction tx(this);
    Exec(QStringLiteral("CREATE TABLE %1 (%2)")
             .arg(FBackend->Ident(schema.Name), columns.join(QStringLiteral(", "))),
         QStringLiteral("Create table %1").arg(schema.Name));
    for (const TIndexDesc& ix : schema.Indexes)
        for (const String& sql : ix.Text ? FBackend->CreateTextIndexSql(schema, ix)
                                         : FBackend->CreateIndexSql(schema, ix))
            Exec(sql, QStringLiteral("Create index %1 of table %2").arg(ix.Name, schema.Name));
    TStatement fields(this,
                      QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)")
                          .arg(Quote(QString::fromLatin1(kFieldsTable))),
                      schema.Name);
    const QMetaEnum types = QMetaEnum::fromType<TFieldType>();
    for (size_t i = 0; i < schema.Fields.size(); ++i) {
        const TFieldDesc& f = schema.Fields[i];
        fields.Bind(1, schema.Name);
        fields.Bind(2, qint64(i));
        fields.Bind(3, f.Name);
        fields.Bind(4, QString::fromLatin1(types.valueToKey(f.Type)));
        // A size is stored only for strings; other types store 0, which the in-memory copy mirrors
        // below.
        fields.Bind(5, qint64(f.Type == ftString ? f.Size : 0));
        fields.Bind(6, qint64(f.Required ? 1 : 0));
        fields.Step();
        fields.Reset();
    }
    // The is_text column is added only when a text index is written, so a catalog without text
    // indexes keeps its shape.
    if (texts) EnsureTextCatalog();
    for (size_t i = 0; i < schema.Indexes.size(); ++i)
        InsertIndexEntry(schema, schema.Indexes[i], qint64(i));
    tx.Commit();
    for (TFieldDesc& f : schema.Fields)
        if (f.Type != ftString) f.Size = 0;
    // The new schema goes straight into FSchemas without LoadSchema or ValidateSchemas running.
    FSchemas[schema.Name.toLower()] = schema;
}

// The catalog's entry of an index, number `no` of its table. The column of
// text indexes is named only when one is written: a catalog from before
// text indexes takes the others as they are.
void TDatabase::InsertIndexEntry(const TTableSchema& schema, const TIndexDesc& ix, qint64 no) {
    // Binds seven parameters. A text index adds the literal 1 for is_text, while other indexes
    // leave the column out, taking its default where it exists.
    TStatement st(this,
                  QStringLiteral("INSERT INTO %1 (tbl, no, name, fields, is_primary, is_unique, "
                                 "no_case%2) VALUES (?, ?, ?, ?, ?, ?, ?%3)")
                      .arg(Quote(QString::fromLatin1(kIndexesTable)),
                           ix.Text ? QStringLiteral(", is_text") : String(),
                           ix.Text ? QStringLiteral(", 1") : String()),
                  schema.Name);
    st.Bind(1, schema.Name);
    st.Bind(2, no);
    st.Bind(3, ix.Name);
    st.Bind(4, ix.Fields.join(QLatin1Char(';')));
    st.Bind(5, qint64(ix.Primary));
    st.Bind(6, qint64(ix.Unique));
    st.Bind(7, qint64(ix.CaseInsensitive));
    st.Step();
}

// Adds a text index to a String or Memo field, or returns the field's existing text index after
// folding any rows that lack folded text.
String TDatabase::AddTextIndex(const String& table, const String& fieldName) {
    const TTableSchema schema = Schema(ResolveTable(table));
    const int n = schema.FieldIndex(fieldName);
    if (n < 0)
        RaiseEngineError(
            ecFieldNotFound,
            QStringLiteral("Field '%1' not found in table %2").arg(fieldName, schema.Name));
    const TFieldDesc& field = schema.Fields[size_t(n)];
    if (field.Type != ftString && field.Type != ftMemo)
        RaiseEngineError(ecInvalidSchema,
                         QStringLiteral("Cannot give table %1 a text index on the field %2, "
                                        "which holds no text")
                             .arg(schema.Name, field.Name));
    if (const TIndexDesc* existing = schema.TextIndex(field.Name)) {
        FoldUnfoldedRows(schema, *existing);
        return existing->Name;
    }
    TIndexDesc ix;
    ix.Fields = QStringList{field.Name};
    ix.Text = true;
    // "Text" and the field's letters and digits, numbered when another index has that name.
    String base = QStringLiteral("Text");
    for (QChar c : field.Name)
        if (c.isLetterOrNumber()) base += c;
    ix.Name = base;
    // The first free name wins: a field "First Name" gives "TextFirstName", then "TextFirstName2",
    // "TextFirstName3" and so on when taken.
    for (int k = 2; std::any_of(schema.Indexes.begin(), schema.Indexes.end(),
                                [&](const TIndexDesc& x) { return SameText(x.Name, ix.Name); });
         ++k)
        ix.Name = base + QString::number(k);
    // The next catalog number for the table: one past the highest, or 0 when the table has no
    // index rows.
    qint64 no = 0;
    {
        TStatement last(this,
                        QStringLiteral("SELECT COALESCE(MAX(no), -1) + 1 FROM %1 WHERE tbl = ?")
                            .arg(Quote(QString::fromLatin1(kIndexesTable))),
                        schema.Name);
        last.Bind(1, schema.Name);
        if (last.Step()) no = last.Column(0).toLongLong();
    }
    FBackend->PrepareTextIndexes();
    // The statement cache is cleared before the table's indexes change.
    FStatements.clear();
    {
        TWriteTransaction tx(this);
        for (const String& sql : FBackend->CreateTextIndexSql(schema, ix))
            Exec(sql, QStringLiteral("Create text index %1 of table %2").arg(ix.Name, schema.Name));
        EnsureTextCatalog();
        InsertIndexEntry(schema, ix, no);
        tx.Commit();
    }
    // The in-memory schema gains the index only after the commit. Rows are folded afterwards, each
    // batch in its own transaction.
    FSchemas[schema.Name.toLower()].Indexes.push_back(ix);
    FoldUnfoldedRows(schema, ix);
    return ix.Name;
}

// Where the engine keeps the folded text in a column of the table, writes it
// for the rows that have none: rows written before the index existed, or by
// a program that does not fold. A batch at a time, each its own transaction.
void TDatabase::FoldUnfoldedRows(const TTableSchema& schema, const TIndexDesc& ix) {
    // Backends that keep text indexes up to date themselves report no fold column, and nothing is
    // done. Otherwise rows are read in row-id order in batches of up to 1000, starting after the
    // lowest qint64.
    const String fold = FBackend->FoldColumn(schema, ix);
    if (fold.isEmpty()) return;
    const String t = FBackend->Ident(schema.Name);
    const String text = FBackend->Ident(ix.Fields[0]);
    const String rowId = FBackend->RowId(schema);
    const String context = QStringLiteral("Fold the texts of %1.%2").arg(schema.Name, ix.Fields[0]);
    TStatement read(this,
                    QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 IS NULL AND %2 IS NOT NULL AND "
                                   "%1 > ? ORDER BY %1 LIMIT 1000")
                        .arg(rowId, text, t, fold),
                    context);
    // The UPDATE also requires the text to equal the value read, so a fold is written only beside
    // the text it was made from.
    TStatement write(this,
                     QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4")
                         .arg(t, fold, rowId, FBackend->SameAs(text)),
                     context);
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        std::vector<std::pair<qint64, TValue>> rows;
        {
            auto reset = qScopeGuard([&] { read.Reset(); });
            read.Bind(1, after);
            while (read.Step())
                rows.emplace_back(read.Column(0).toLongLong(), read.Column(1));
        }
        // An empty batch means no row past `after` lacks folded text.
        if (rows.empty()) return;
        TWriteTransaction tx(this);
        for (const auto& [id, value] : rows) {
            auto reset = qScopeGuard([&] { write.Reset(); });
            write.Bind(1, FoldedIndexText(value));
            write.Bind(2, id);
            write.Bind(3, value);
            write.Step();
        }
        tx.Commit();
        // Rows come in row-id order, so the next batch starts past the last id of this one.
        after = rows.back().first;
    }
}

// The schema is copied before the table is dropped, because the text-index statements need it
// after the DROP. The statement cache is cleared first, and catalog rows are removed from both
// meta tables in the same transaction.
void TDatabase::DeleteTable(const String& name) {
    const String table = ResolveTable(name);
    const auto known = FSchemas.find(table.toLower());
    const TTableSchema schema = known != FSchemas.end() ? known->second : TTableSchema();
    FStatements.clear();
    TWriteTransaction tx(this);
    Exec(QStringLiteral("DROP TABLE %1").arg(FBackend->Ident(table)),
         QStringLiteral("Delete table %1").arg(table));
    for (const TIndexDesc& ix : schema.Indexes)
        if (ix.Text)
            for (const String& sql : FBackend->DropTextIndexSql(schema, ix))
                Exec(sql, QStringLiteral("Delete table %1").arg(table));
    for (const char* meta : {kFieldsTable, kIndexesTable}) {
        TStatement st(
            this,
            QStringLiteral("DELETE FROM %1 WHERE tbl = ?").arg(Quote(QString::fromLatin1(meta))),
            table);
        st.Bind(1, table);
        st.Step();
    }
    tx.Commit();
    FSchemas.erase(table.toLower());
}

// Reads nest by depth, and FReadSnapshot advances only on the outermost call. An own read
// transaction begins only outside any write and any backend transaction, and FOwnRead marks that
// EndRead must end it. A failed begin restores the depth before rethrowing.
void TDatabase::BeginRead() {
    if (FReadDepth == 0) ++FReadSnapshot;
    if (FReadDepth++ == 0 && Exists() && FWriteDepth == 0 && !FBackend->InTransaction()) {
        try {
            if (!FBackend->BeginReadLazily()) {
                TStatement& begin = Cached(FBackend->BeginReadSql(), FDirectory);
                begin.Step();
                begin.Reset();
            }
        } catch (...) {
            --FReadDepth;
            throw;
        }
        FOwnRead = true;
    }
}

// Only the outermost EndRead, and only for a read this object began, ends the transaction: the
// backend's own way if it has one, otherwise a cached COMMIT.
void TDatabase::EndRead() {
    if (--FReadDepth == 0 && FOwnRead) {
        FOwnRead = false;
        if (Exists() && FBackend->EndReadWithoutWaiting()) return;
        if (Exists() && FBackend->InTransaction()) {
            // Ending a read transaction cannot lose anything; a failure leaves it to the next one.
            try {
                TStatement& commit = Cached(QStringLiteral("COMMIT"), FDirectory);
                auto reset = qScopeGuard([&] { commit.Reset(); });
                commit.Step();
            } catch (const EDBEngineError&) {
                FBackend->ExecQuietly("ROLLBACK");
            }
        }
    }
}

namespace {} // namespace

// Transaction statements are prepared once: a post runs one write transaction.
void TDatabase::BeginWrite() {
    CheckExists(FDirectory);
    if (FWriteDepth == 0) {
        // When the backend is already in a transaction (an own read, say), the write opens a
        // savepoint instead, and the flag tells Commit and Rollback which form to end.
        FWriteSavepoint = FBackend->InTransaction();
        StepOnceOf(Cached(FWriteSavepoint ? QStringLiteral("SAVEPOINT cellaris_write")
                                          : FBackend->BeginWriteSql(),
                          FDirectory));
    }
    ++FWriteDepth;
}

// Inner commits only lower the depth. When the outermost commit fails, the guard raises the depth
// back to one, so Rollback brings it to zero and rolls back, and the exception goes on to the
// caller.
void TDatabase::Commit() {
    if (--FWriteDepth > 0) return;
    // A commit that fails leaves nothing half done: the transaction is rolled back.
    auto rollback = qScopeGuard([this] {
        // Puts back the depth that the decrement above took away.
        ++FWriteDepth;
        Rollback();
    });
    StepOnceOf(Cached(FWriteSavepoint ? QStringLiteral("RELEASE cellaris_write")
                                      : QStringLiteral("COMMIT"),
                      FDirectory));
    rollback.dismiss();
}

// Inner rollbacks only lower the depth, so the outermost call decides. A savepoint is rolled back
// to and released, keeping the enclosing transaction; otherwise the whole transaction is rolled
// back, if one is open.
void TDatabase::Rollback() {
    if (--FWriteDepth > 0 || !Exists()) return;
    if (FWriteSavepoint) {
        FBackend->ExecQuietly("ROLLBACK TO cellaris_write");
        FBackend->ExecQuietly("RELEASE cellaris_write");
    } else if (FBackend->InTransaction())
        FBackend->ExecQuietly("ROLLBACK");
}

// ---- Cursors ------------------------------------------------------------------

// The text of the statements that write rows of one table through one list of
// columns, with the facts about the table they depend on.
struct TCursor::TWriteSql {
    // The table whose rows these statements write.
    String table;
    bool intKey = false; // the primary index is the auto-increment row identity
    int keyColumn = -1;  // its column among the written ones
    // remove and the UPDATE's WHERE match the row id plus every written column's original value;
    // exists finds the row by id alone, telling a changed row from a deleted one.
    String insert, remove, exists, afterExplicitKey;
    String insertContext, modifyContext, deleteContext, readContext;
    std::vector<String> nextNumber; // per column: the next auto-increment value, or empty
    /// The written columns whose folded text a server keeps in a hidden column
    /// of a text index: written after the others, in this order.
    std::vector<int> folded;
    QStringList sets;               // per written column, then per folded one: "column = ?"
    String quotedTable, updateTail; // updateTail: " WHERE ... RETURNING ..."

    /// The UPDATE that sets the columns marked in `setField` (at least one):
    /// an unchanged indexed column then costs its index nothing.
    String Update(const std::vector<bool>& setField) const {
        // Fold terms follow the field terms, matching the order in which WriteTable binds.
        // Example: fields a, b, c, a fold column on b, and setField {false, true, false} give
        // "UPDATE t SET b = ?, fold = ?" plus the tail.
        QStringList terms;
        for (size_t i = 0; i < setField.size(); ++i)
            if (setField[i]) terms << sets[qsizetype(i)];
        for (size_t k = 0; k < folded.size(); ++k)
            if (setField[size_t(folded[k])]) terms << sets[qsizetype(setField.size() + k)];
        return QStringLiteral("UPDATE %1 SET %2")
                   .arg(quotedTable, terms.join(QStringLiteral(", "))) +
               updateTail;
    }

    // Insert and update return the row as stored, so a post is one statement.
    TWriteSql(TDatabase* db, const String& tableName, const TTableSchema& schema)
        : table(tableName) {
        // `full` is the stored table's schema, for its key, row id and indexes; `schema` lists the
        // columns written, in order. Every written column adds a SameAs test to the WHERE, so a
        // write finds the row only when every value still equals the original.
        const TBackend& server = db->Backend();
        const TTableSchema& full = db->Schema(table);
        intKey = IntegerPrimaryKey(full);
        const String keyName = intKey ? full.PrimaryIndex()->Fields[0] : String();
        const String rowId = server.RowId(full);
        QStringList cols, marks, where;
        where << rowId + QStringLiteral(" = ?");
        for (const TFieldDesc& f : schema.Fields) {
            const bool isKey = intKey && SameText(f.Name, keyName);
            if (isKey) keyColumn = int(cols.size());
            cols << server.Ident(f.Name);
            // The key column takes the backend's row-identity value, so a null key lets the
            // database assign it.
            marks << (isKey ? server.InsertRowIdValue(full) : QStringLiteral("?"));
            sets << server.Ident(f.Name) + QStringLiteral(" = ?");
            where << server.SameAs(server.Ident(f.Name));
            // An auto-increment field that is not the key gets one more than its column's maximum,
            // or 1 in an empty table, queried only when the value given is null.
            nextNumber.push_back(f.Type == ftAutoInc && !isKey
                                     ? QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                           .arg(server.Ident(f.Name), server.Ident(table))
                                     : String());
        }
        for (const TIndexDesc& ix : full.Indexes) {
            // Only text indexes on written fields whose backend keeps a fold column add a hidden
            // column, bound after the fields.
            const int column = ix.Text ? schema.FieldIndex(ix.Fields[0]) : -1;
            const String fold = column >= 0 ? server.FoldColumn(full, ix) : String();
            if (fold.isEmpty()) continue;
            folded.push_back(column);
            cols << fold;
            marks << QStringLiteral("?");
            sets << fold + QStringLiteral(" = ?");
        }
        if (keyColumn >= 0) afterExplicitKey = server.AfterExplicitKeySql(full);
        const String t = server.Ident(table);
        quotedTable = t;
        const String list = cols.join(QStringLiteral(", "));
        const String fields =
            cols.mid(0, qsizetype(schema.Fields.size())).join(QStringLiteral(", "));
        // RETURNING lists the written fields and then the row id, so readReturned takes values
        // 0..n-1 and the row id from column n.
        const String returning = fields.isEmpty() ? rowId : fields + QStringLiteral(", ") + rowId;
        insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                     .arg(t, list, marks.join(QStringLiteral(", ")), returning);
        updateTail = QStringLiteral(" WHERE %1 RETURNING %2")
                         .arg(where.join(QStringLiteral(" AND ")), returning);
        remove =
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(t, where.join(QStringLiteral(" AND ")));
        exists = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(t, rowId);
        insertContext = QStringLiteral("Insert into %1").arg(table);
        modifyContext = QStringLiteral("Modify record of %1").arg(table);
        deleteContext = QStringLiteral("Delete record of %1").arg(table);
        readContext = QStringLiteral("Read record of %1").arg(table);
    }
};

namespace {
// Cursors live on the user-interface thread only.
int gOpenCursors = 0;
} // namespace

// The count is shared by every cursor and read by OpenCount.
TCursor::TCursor(TDatabasePtr db) : FDb(std::move(db)) {
    ++gOpenCursors;
}

TCursor::~TCursor() {
    --gOpenCursors;
}

int TCursor::OpenCount() {
    return gOpenCursors;
}

// upper_bound keeps the list in ascending priority, with equal priorities in the order added.
// Handles count up from FNextFilter, and a new filter starts inactive.
TFilterHandle TCursor::AddFilter(void* clientData, int priority, TFilterCallback callback) {
    const TFilterHandle h = FNextFilter++;
    Filter f{h, clientData, priority, std::move(callback), false};
    auto at = std::upper_bound(FFilters.begin(), FFilters.end(), priority,
                               [](int p, const Filter& x) { return p < x.Priority; });
    FFilters.insert(at, std::move(f));
    return h;
}

void TCursor::ActivateFilter(TFilterHandle handle, bool active) {
    for (Filter& f : FFilters)
        if (f.Handle == handle) {
            f.Active = active;
            return;
        }
    RaiseEngineError(
        ecEngineFailure,
        QStringLiteral("%1: no record filter with handle %2").arg(FSchema.Name).arg(handle));
}

void TCursor::DropFilter(TFilterHandle handle) {
    auto it = std::find_if(FFilters.begin(), FFilters.end(),
                           [&](const Filter& f) { return f.Handle == handle; });
    if (it == FFilters.end())
        RaiseEngineError(
            ecEngineFailure,
            QStringLiteral("%1: no record filter with handle %2").arg(FSchema.Name).arg(handle));
    FFilters.erase(it);
}

bool TCursor::HasActiveFilters() const {
    return std::any_of(FFilters.begin(), FFilters.end(), [](const Filter& f) { return f.Active; });
}

// A row is refused when any active filter's callback returns 0. Inactive filters and empty
// callbacks are skipped.
bool TCursor::Accepts(const TEngineRecord& record) const {
    // A callback may drop filters while it runs; work on a copy.
    const std::vector<Filter> filters = FFilters;
    for (const Filter& f : filters)
        if (f.Active && f.Callback && f.Callback(f.ClientData, record, record.RowId) == 0)
            return false;
    return true;
}

void TCursor::SetToBegin() {
    FPos = posBegin;
}
void TCursor::SetToEnd() {
    FPos = posEnd;
}

void TCursor::SetCurrent(const TEngineRecord& record) {
    FCurrent = record;
    FPos = posRecord;
}

// From the start or the end position, Fetch gets no center and begins at the first row. An empty
// result moves the cursor to the end, so later calls return false without fetching.
bool TCursor::GetNext(TEngineRecord& record) {
    if (FPos == posEnd) return false;
    std::vector<TEngineRecord> r = Fetch(FPos == posRecord ? &FCurrent : nullptr, true, 1);
    if (r.empty()) {
        FPos = posEnd;
        return false;
    }
    SetCurrent(r[0]);
    record = r[0];
    return true;
}

bool TCursor::GetPrior(TEngineRecord& record) {
    if (FPos == posBegin) return false;
    std::vector<TEngineRecord> r = Fetch(FPos == posRecord ? &FCurrent : nullptr, false, 1);
    if (r.empty()) {
        FPos = posBegin;
        return false;
    }
    SetCurrent(r[0]);
    record = r[0];
    return true;
}

// Re-reads the row by its bookmark rather than returning FCurrent, so the result reflects what is
// stored now.
bool TCursor::GetCurrent(TEngineRecord& record) {
    if (FPos != posRecord) return false;
    return FetchBookmark(FCurrent.Bookmark, record);
}

TValue TCursor::ReadBlob(int field) {
    if (FPos != posRecord)
        RaiseEngineError(ecEngineFailure,
                         QStringLiteral("%1: the cursor is not on a record").arg(FSchema.Name));
    return ReadStored(FCurrent, field);
}

// Reads backward only when the cursor is bidirectional, and both sides share one read transaction.
void TCursor::FetchAround(const TEngineRecord& center, int behind, int ahead,
                          std::vector<TEngineRecord>& before, std::vector<TEngineRecord>& after) {
    TReadTransaction rt(FDb.get()); // one snapshot for both sides
    before = behind > 0 && Bidirectional() ? Fetch(&center, false, behind)
                                           : std::vector<TEngineRecord>();
    after = ahead > 0 ? Fetch(&center, true, ahead) : std::vector<TEngineRecord>();
}

TEngineRecord TCursor::Insert(const std::vector<TValue>& values) {
    return WriteTable(FSchema.Name, FSchema, nullptr, &values);
}

TEngineRecord TCursor::Modify(const TEngineRecord& original, const std::vector<TValue>& values) {
    return WriteTable(FSchema.Name, FSchema, &original, &values);
}

void TCursor::Delete(const TEngineRecord& original) {
    WriteTable(FSchema.Name, FSchema, &original, nullptr);
}

TValue TCursor::ReadStored(const TEngineRecord& record, int field) {
    return ReadTableValue(FSchema.Name, FSchema, record.RowId, field);
}

TValue TCursor::ReadTableValue(const String& table, const TTableSchema& schema, qint64 rowId,
                               int field) {
    // The field number is checked before any SQL is built. The statement is cached per field and
    // table, reset before the missing-row check, and a missing row raises ecRecordDeleted.
    if (field < 0 || field >= int(schema.Fields.size()))
        RaiseEngineError(ecFieldNotFound,
                         QStringLiteral("%1: no field number %2").arg(table).arg(field));
    TReadTransaction rt(FDb.get());
    TStatement& st =
        FDb->Cached(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                        .arg(FDb->Backend().Ident(schema.Fields[size_t(field)].Name),
                             FDb->Backend().Ident(table), FDb->Backend().RowId(FDb->Schema(table))),
                    QStringLiteral("Read %1.%2").arg(table, schema.Fields[size_t(field)].Name));
    st.Bind(1, rowId);
    TValue v;
    const bool found = st.Step();
    if (found) v = st.Column(0);
    st.Reset();
    if (!found)
        RaiseEngineError(ecRecordDeleted,
                         QStringLiteral("Record deleted by another user (table %1)").arg(table));
    return v;
}

// Writes one row of `table`: insert (no original), modify, or delete (no
// values). `schema` lists the columns that the values and the original hold,
// in order. A modify or delete that finds the row changed since it was read
// changes nothing and raises.
TEngineRecord TCursor::WriteTable(const String& table, const TTableSchema& schema,
                                  const TEngineRecord* original,
                                  const std::vector<TValue>* values) {
    // Read-only cursors raise before anything is built.
    if (!CanModify())
        RaiseEngineError(ecReadOnly,
                         QStringLiteral("Cannot modify a read-only dataset (%1)").arg(table));
    // The cursor's own columns keep their statements' text; others build it each time.
    std::unique_ptr<TWriteSql> passing;
    // The cursor's own schema object and table reuse one TWriteSql built on first use; any other
    // table or column list builds a fresh one for this call.
    const bool own = &schema == &FSchema && table == FSchema.Name;
    if (own && !FWriteSql) FWriteSql = std::make_unique<TWriteSql>(FDb.get(), table, schema);
    if (!own) passing = std::make_unique<TWriteSql>(FDb.get(), table, schema);
    const TWriteSql& sql = own ? *FWriteSql : *passing;

    const size_t n = schema.Fields.size();
    if (values && values->size() != n)
        RaiseEngineError(
            ecEngineFailure,
            QStringLiteral("%1: %2 values for %3 fields").arg(table).arg(values->size()).arg(n));
    if (values) {
        for (size_t i = 0; i < n; ++i) {
            const TFieldDesc& f = schema.Fields[i];
            const TValue& v = (*values)[i];
            // Null or an empty string fails a required field. Auto-increment fields are exempt
            // because they are numbered when null.
            if (f.Required && f.Type != ftAutoInc &&
                (IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty())))
                RaiseEngineError(
                    ecRequiredField,
                    QStringLiteral("Field '%1' must have a value (table %2)").arg(f.Name, table));
        }
    }

    FDb->NoteWrite();
    // One statement is its own transaction; the write joins the caller's when there is one.
    std::optional<TWriteTransaction> tx;
    // A single statement outside a transaction runs on its own. Several statements, or a caller
    // already in a transaction, get a nested write transaction, which becomes a savepoint inside
    // an open one.
    auto needTransaction = [&](bool several) {
        if (several || FDb->Backend().InTransaction()) tx.emplace(FDb.get());
    };
    TEngineRecord result;
    auto readReturned = [&](TStatement& st) {
        result.Values.reserve(n);
        for (size_t i = 0; i < n; ++i)
            result.Values.push_back(st.Column(int(i)));
        result.RowId = st.Column(int(n)).toLongLong();
    };
    if (!original) {
        bool explicitKey = false, numbered = false;
        for (size_t i = 0; i < n; ++i) {
            // A null non-key auto-increment value needs its MAX query and the INSERT together. A
            // given key needs the backend's follow-up statement after the insert, when the backend
            // has one.
            numbered = numbered || (!sql.nextNumber[i].isEmpty() && IsNull((*values)[i]));
            explicitKey = explicitKey || (int(i) == sql.keyColumn && !IsNull((*values)[i]));
        }
        explicitKey = explicitKey && !sql.afterExplicitKey.isEmpty();
        needTransaction(numbered || explicitKey);
        {
            TStatement& st = FDb->Cached(sql.insert, sql.insertContext);
            auto reset = qScopeGuard([&] { st.Reset(); });
            for (size_t i = 0; i < n; ++i) {
                // Auto-increment fields that are not the row identity take the next number.
                if (!sql.nextNumber[i].isEmpty() && IsNull((*values)[i])) {
                    TStatement& mx = FDb->Cached(sql.nextNumber[i], sql.insertContext);
                    auto resetNext = qScopeGuard([&] { mx.Reset(); });
                    mx.Step();
                    st.Bind(int(i) + 1, mx.Column(0));
                } else {
                    st.Bind(int(i) + 1, (*values)[i]);
                }
            }
            // Folded texts bind after the n field values, in the order of `folded`.
            int at = int(n) + 1;
            for (int column : sql.folded)
                st.Bind(at++, FoldedIndexText((*values)[size_t(column)]));
            if (!st.Step())
                RaiseEngineError(
                    ecEngineFailure,
                    QStringLiteral("%1: the record was not stored").arg(sql.insertContext));
            readReturned(st);
            // Any further result rows are stepped through so the statement runs to its end before
            // reset.
            while (st.Step())
                ;
        }
        if (explicitKey) {
            TStatement& after = FDb->Cached(sql.afterExplicitKey, sql.insertContext);
            after.Bind(1, (*values)[size_t(sql.keyColumn)]);
            StepOnceOf(after);
        }
    } else {
        needTransaction(false);
        bool written;
        {
            int bindAt = 1;
            // The fields that changed, or all when none did (an UPDATE sets something).
            std::vector<bool> setField(n, false);
            // Only changed fields are set: original {1, "a"} with new values {1, "b"} sets just
            // the second. When nothing changed, every field is set, so the UPDATE still has terms
            // and still checks the row.
            if (values)
                for (size_t i = 0; i < n; ++i)
                    setField[i] = i >= original->Values.size() ||
                                  !SameStoredValue((*values)[i], original->Values[i]);
            if (std::find(setField.begin(), setField.end(), true) == setField.end())
                setField.assign(n, true);
            TStatement& st = values ? FDb->Cached(sql.Update(setField), sql.modifyContext)
                                    : FDb->Cached(sql.remove, sql.deleteContext);
            auto reset = qScopeGuard([&] { st.Reset(); });
            if (values) {
                for (size_t i = 0; i < n; ++i)
                    if (setField[i]) st.Bind(bindAt++, (*values)[i]);
                for (int column : sql.folded)
                    if (setField[size_t(column)])
                        st.Bind(bindAt++, FoldedIndexText((*values)[size_t(column)]));
            }
            // The WHERE takes the row id and then every original value in column order; a missing
            // original binds null.
            st.Bind(bindAt++, original->RowId);
            for (size_t i = 0; i < n; ++i)
                st.Bind(bindAt++, i < original->Values.size() ? original->Values[i] : TValue());
            if (values) {
                written = st.Step();
                if (written) readReturned(st);
                while (written && st.Step())
                    ;
            } else {
                // DELETE returns no row, so Changes tells whether the row matched.
                st.Step();
                written = st.Changes() > 0;
            }
        }
        // No row was written, so exists tells a row changed since it was read (ecRecordChanged)
        // from one that is gone (ecRecordDeleted).
        if (!written) {
            TStatement& ex = FDb->Cached(sql.exists, sql.modifyContext);
            ex.Bind(1, original->RowId);
            bool exists;
            {
                auto resetExists = qScopeGuard([&] { ex.Reset(); });
                exists = ex.Step();
            }
            if (exists)
                RaiseEngineError(
                    ecRecordChanged,
                    QStringLiteral("Record changed by another user (table %1)").arg(table));
            RaiseEngineError(
                ecRecordDeleted,
                QStringLiteral("Record deleted by another user (table %1)").arg(table));
        }
        result.RowId = original->RowId;
    }
    // The bookmark of a written row is its row id.
    if (tx) tx->Commit();
    result.Bookmark = result.RowId;
    return result;
}

} // namespace DBEngine
