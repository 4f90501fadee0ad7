/*
 * Implements the classic string, conversion, formatting, comparison and path helpers on QString,
 * Qt's collation and its file queries. Every integer parser goes through ParseInt64: TryStrToInt
 * adds the int range check, and StrToInt and StrToIntDef raise or fall back on its failure.
 * Locale-aware comparisons use one cached collator per case mode per thread, while CompareText,
 * UpperCase and LowerCase fold only ASCII letters.
 */
#include "SysUtils.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>

void Exception::SetMessage(const String& message) {
    FMessage = message;
    // The UTF-8 copy is refreshed too, so what() reports the new message.
    FUtf8 = message.toStdString();
}

void Abort() {
    throw EAbort("Operation aborted");
}

String IntToStr(long long value) {
    return QString::number(value);
}

namespace {

// Classic integer syntax: leading blanks, an optional sign, then decimal
// digits or '$' / "0x" followed by hexadecimal digits. Nothing may follow.
bool ParseInt64(const String& text, long long& value) {
    int i = 0;
    const int n = text.size();
    // Only spaces are skipped here, so a leading tab makes the text invalid.
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or hex prefix with no digits after it, as in "-" or "$", is rejected.
    if (i >= n) return false;
    unsigned long long acc = 0;
    for (; i < n; ++i) {
        int d = -1;
        if (text[i].unicode() < 128) {
            const char c = char(text[i].unicode());
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
        }
        if (d < 0) return false;
        acc = acc * unsigned(base) + unsigned(d);
        // Checked after each digit, so acc never exceeds the long long maximum before the next
        // multiply and cannot wrap. The magnitude is capped at that maximum for both signs. For
        // example, "$1F" gives 1*16+15 = 31.
        if (acc > (unsigned long long)std::numeric_limits<long long>::max()) return false;
    }
    value = negative ? -(long long)acc : (long long)acc;
    return true;
}

[[noreturn]] void RaiseNotInteger(const String& text) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

bool TryStrToInt(const String& text, int& value) {
    long long v = 0;
    // Text that parses as 64-bit but not as int, such as "3000000000", fails here.
    if (!ParseInt64(text, v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

int StrToInt(const String& text) {
    int v = 0;
    if (!TryStrToInt(text, v)) RaiseNotInteger(text);
    return v;
}

int StrToIntDef(const String& text, int fallback) {
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}

long long StrToInt64(const String& text) {
    long long v = 0;
    // No int range check, so the full 64-bit magnitude accepted by ParseInt64 is returned.
    if (!ParseInt64(text, v)) RaiseNotInteger(text);
    return v;
}

bool TryStrToFloat(const String& text, double& value) {
    const String t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const String& text) {
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

String FloatToStr(double value) {
    // Fifteen significant digits in the shortest of fixed or exponent form, so 0.1 gives "0.1" and
    // 1e20 gives "1E+20".
    return QString::number(value, 'g', 15);
}

String IntToHex(long long value, int digits) {
    // The value is treated as unsigned and digits is a minimum width padded with zeros. So 255
    // with 4 digits gives "00FF", and -1 gives sixteen F's.
    return QStringLiteral("%1").arg(qulonglong(value), digits, 16, QLatin1Char('0')).toUpper();
}

// Each directive has the form %[-][width][.precision]kind and consumes the next argument in order.
// Arguments left over are ignored; a directive with no argument left or of the wrong kind raises
// EConvertError.
String Format(const String& format, std::initializer_list<FormatArg> args) {
    auto invalid = [&]() -> EConvertError {
        return EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    String out;
    auto arg = args.begin();
    const int n = format.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A '%' at the very end of the format has no kind and is invalid.
        if (++i >= n) throw invalid();
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool leftAlign = false;
        if (format[i] == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        int width = -1, precision = -1;
        auto readNumber = [&](int& target) {
            if (i < n && format[i].isDigit()) {
                target = 0;
                while (i < n && format[i].isDigit())
                    target = target * 10 + format[i++].digitValue();
            }
        };
        readNumber(width);
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            precision = 0;
            readNumber(precision);
        }
        if (i >= n || arg == args.end()) throw invalid();
        const QChar kind = format[i].toLower();
        String piece;
        switch (kind.unicode()) {
        case 'd':
        case 'u':
            if (arg->kind != FormatArg::Int) throw invalid();
            // The digits of the magnitude are zero-padded to the precision before the sign is
            // added, so "%.3d" with -5 gives "-005".
            piece = QString::number(std::llabs(arg->i));
            if (precision > piece.size())
                piece = String(precision - piece.size(), QLatin1Char('0')) + piece;
            if (arg->i < 0) piece.prepend(QLatin1Char('-'));
            break;
        case 'x':
            if (arg->kind != FormatArg::Int) throw invalid();
            // Negative values print in two's complement, as with IntToHex.
            piece = QString::number(qulonglong(arg->i), 16).toUpper();
            if (precision > piece.size())
                piece = String(precision - piece.size(), QLatin1Char('0')) + piece;
            break;
        case 'f':
        case 'n':
        case 'e':
        case 'g': {
            double v = 0;
            if (arg->kind == FormatArg::Float)
                v = arg->f;
            else if (arg->kind == FormatArg::Int)
                throw invalid();
            const char f = kind == QLatin1Char('n') ? 'f' : char(kind.unicode());
            // 'n' is printed like 'f', without group separators. With no precision, 'g' uses 15
            // digits and the others use 2, so "%f" with 3.14159 gives "3.14".
            piece = QString::number(v, f, precision < 0 ? (f == 'g' ? 15 : 2) : precision);
            break;
        }
        case 's':
            if (arg->kind != FormatArg::Text) throw invalid();
            // For strings the precision is a maximum length: "%.2s" with "abc" gives "ab".
            piece = precision >= 0 ? arg->s.left(precision) : arg->s;
            break;
        default:
            throw invalid();
        }
        ++arg;
        // Width pads with spaces, on the right when '-' was given: "%-5d" with 42 gives "42   ".
        if (width > piece.size())
            piece = leftAlign ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

namespace {
const QCollator& Collator(bool caseSensitive) {
    // One collator per thread and case mode, built on first use and reused by every later call on
    // that thread.
    static thread_local QCollator insensitive = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    static thread_local QCollator sensitive = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return caseSensitive ? sensitive : insensitive;
}
int Sign(int v) {
    return (v > 0) - (v < 0);
}
} // namespace

int AnsiCompareText(const String& a, const String& b) {
    const int r = Collator(false).compare(a, b);
    return r != 0 ? Sign(r) : 0;
}

int AnsiCompareStr(const String& a, const String& b) {
    const int r = Collator(true).compare(a, b);
    if (r != 0) return Sign(r);
    // Strings the collator ranks equal but that differ in code units still get a fixed nonzero
    // order from this tie-break.
    return Sign(QString::compare(a, b, Qt::CaseSensitive));
}

// Only ASCII a–z is folded; other characters compare by UTF-16 code unit. When one text is a
// prefix of the other, the shorter sorts first, so "ab" < "ABC".
int CompareText(const String& a, const String& b) {
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        ushort x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
    }
    return Sign(a.size() - b.size());
}

bool SameText(const String& a, const String& b) {
    return CompareText(a, b) == 0;
}
String AnsiUpperCase(const String& s) {
    return s.toUpper();
}
String AnsiLowerCase(const String& s) {
    return s.toLower();
}

// Only ASCII letters change, so accented letters stay as they are, unlike AnsiUpperCase.
String UpperCase(const String& s) {
    String r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
    return r;
}

String LowerCase(const String& s) {
    String r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return r;
}

namespace {
bool IsBlank(QChar c) {
    // Every code unit up to the space counts as blank, tabs and line breaks included.
    return c.unicode() <= ' ';
}
} // namespace

String Trim(const String& s) {
    return TrimRight(TrimLeft(s));
}

String TrimLeft(const String& s) {
    int i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.mid(i);
}

String TrimRight(const String& s) {
    int n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.left(n);
}

int ParamCount() {
    // The program name is not counted, and an empty argument list gives 0.
    return std::max(0, int(QCoreApplication::arguments().size()) - 1);
}

String ParamStr(int index) {
    const QStringList args = QCoreApplication::arguments();
    return index >= 0 && index < args.size() ? args[index] : String();
}

String ExtractFilePath(const String& fileName) {
    // Either slash counts as a separator. With none, lastIndexOf gives -1 and the result is empty;
    // "C:\\a/b.txt" gives "C:\\a/".
    const int slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return fileName.left(slash + 1);
}

String ExtractFileName(const String& fileName) {
    return fileName.mid(ExtractFilePath(fileName).size());
}

String IncludeTrailingPathDelimiter(const String& path) {
    // An existing backslash is kept; otherwise a forward slash is added.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return path;
    return path + QLatin1Char('/');
}

bool DirectoryExists(const String& path) {
    return QFileInfo(path).isDir();
}
bool FileExists(const String& path) {
    return QFileInfo(path).isFile();
}
