/*
 * Turns form-resource text into a TFormObject tree and prints such a tree back as text. The Lexer
 * walks the text one character at a time, counting lines for error messages, and yields tokens.
 * The Parser keeps one token of lookahead in FTok and descends recursively through objects,
 * properties and values, refusing nesting deeper than kMaxDepth. Every fault throws EReadError
 * with text from FormErrorText, so a caller gets either a whole tree or an exception. Printing
 * runs the other way: PrintObject and PrintFormValue indent two spaces per level, and QuoteString
 * encodes text in a form the Lexer reads back unchanged.
 */
#include "FormParser.h"

#include <cmath>

String FormErrorText(const String& resourceName, int line, const String& message) {
    return QStringLiteral("Error reading %1 line %2: %3").arg(resourceName).arg(line).arg(message);
}

namespace {

// Deep nesting is refused rather than risking the stack.
constexpr int kMaxDepth = 200;

// Only the field that matches kind carries the value: integer for Integer, number for Float, text
// for the rest. Integer and Float also keep their source text. A default Token is End, which marks
// the end of the text.
struct Token {
    enum Kind { End, Ident, Integer, Float, String, Symbol, Hex } kind = End;
    QString text;
    long long integer = 0;
    double number = 0;
    int line = 1;
};

// FPos is the index of the next unread character in FText, and FLine is the 1-based line at FPos.
// Every consumed '\n' must raise FLine, or the error lines drift.
class Lexer {
public:
    Lexer(const QString& text, const QString& resource) : FText(text), FResource(resource) {}

    [[noreturn]] void Fail(int line, const QString& message) const {
        throw EReadError(FormErrorText(FResource, line, message));
    }

    int Line() const { return FLine; }

    // Blanks are skipped before t.line is taken, so a token reports the line it starts on.
    // Identifiers may hold dots for qualified names such as Font.Height or Form2.Button1. They
    // must start with a letter or '_', and a trailing dot or ".." is refused.
    Token Next() {
        SkipBlanks();
        Token t;
        t.line = FLine;
        if (FPos >= FText.size()) return t;
        const QChar c = FText[FPos];
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = FPos;
            while (FPos < FText.size() &&
                   (FText[FPos].isLetterOrNumber() || FText[FPos] == QLatin1Char('_') ||
                    FText[FPos] == QLatin1Char('.')))
                ++FPos;
            t.kind = Token::Ident;
            t.text = FText.mid(start, FPos - start);
            if (t.text.endsWith(QLatin1Char('.')) || t.text.contains(QLatin1String("..")))
                Fail(FLine, QStringLiteral("'%1' is not a valid name").arg(t.text));
            return t;
        }
        // A sign belongs to a number only when a digit follows it directly, so "-13" is Integer
        // -13, while a '-' before anything else becomes a Symbol.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) &&
                            FPos + 1 < FText.size() && FText[FPos + 1].isDigit()))
            return Number(t);
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) return StringLiteral(t);
        if (c == QLatin1Char('{')) return HexData(t);
        // Any other character becomes a one-character Symbol such as '=', '[', ',' or '('.
        ++FPos;
        t.kind = Token::Symbol;
        t.text = c;
        return t;
    }

private:
    void SkipBlanks() {
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == QLatin1Char('\n')) {
                ++FLine;
                ++FPos;
            } else if (c.isSpace()) {
                ++FPos;
            } else if (c == QLatin1Char('/') && FPos + 1 < FText.size() &&
                       FText[FPos + 1] == QLatin1Char('/')) {
                // The newline that ends a // comment is left in place so that the next pass of the
                // outer loop counts it in FLine.
                while (FPos < FText.size() && FText[FPos] != QLatin1Char('\n'))
                    ++FPos;
            } else {
                break;
            }
        }
    }

    // Accepts an optional sign, digits, at most one '.', and an 'e' or 'E' with an optional sign.
    // Any exponent makes the number a Float.
    Token Number(Token& t) {
        const int start = FPos;
        if (FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+')) ++FPos;
        bool isFloat = false;
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c.isDigit()) {
                ++FPos;
            } else if (c == QLatin1Char('.') && !isFloat) {
                isFloat = true;
                ++FPos;
            } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) &&
                       FPos + 1 < FText.size()) {
                isFloat = true;
                ++FPos;
                if (FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+')) ++FPos;
            } else {
                break;
            }
        }
        // A letter or '_' right after the digits is an error, and the message includes that
        // character. For "12px", FPos stops at 'p' and mid(start, FPos - start + 1) shows "12p".
        if (FPos < FText.size() && (FText[FPos].isLetter() || FText[FPos] == QLatin1Char('_')))
            Fail(FLine, QStringLiteral("'%1' is not a valid number")
                            .arg(FText.mid(start, FPos - start + 1)));
        const QString text = FText.mid(start, FPos - start);
        bool ok = false;
        if (isFloat) {
            t.kind = Token::Float;
            t.number = text.toDouble(&ok);
            if (!ok || !std::isfinite(t.number))
                Fail(FLine, QStringLiteral("'%1' is not a valid number").arg(text));
        } else {
            t.kind = Token::Integer;
            // toLongLong clears ok when the value overflows 64 bits, e.g. 9223372036854775808, so
            // that case is reported, not wrapped.
            t.integer = text.toLongLong(&ok);
            if (!ok) Fail(FLine, QStringLiteral("'%1' is not a valid integer").arg(text));
        }
        t.text = text;
        return t;
    }

    // 'text' with '' for a quote, and #nn character codes, adjacent pieces
    // joined; a '+' at the end of a line continues the string.
    Token StringLiteral(Token& t) {
        // Pieces join only when they touch ('It''s'#13#10'ok' reads as It's, CR, LF, ok) or when a
        // '+' stands between them. A blank without '+' ends the token, so ('a' 'b') stays two list
        // items. #nn codes are decimal, from 0 to 65535, and a bare '#' fails because toInt of
        // empty text fails.
        t.kind = Token::String;
        for (;;) {
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('\'')) {
                ++FPos;
                for (;;) {
                    // A quoted piece may not cross a line. The error names t.line, where the
                    // string began.
                    if (FPos >= FText.size() || FText[FPos] == QLatin1Char('\n'))
                        Fail(t.line, QStringLiteral("unterminated string"));
                    if (FText[FPos] == QLatin1Char('\'')) {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == QLatin1Char('\'')) {
                            t.text += QLatin1Char('\'');
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    t.text += FText[FPos++];
                }
            } else if (FPos < FText.size() && FText[FPos] == QLatin1Char('#')) {
                ++FPos;
                const int start = FPos;
                while (FPos < FText.size() && FText[FPos].isDigit())
                    ++FPos;
                bool ok = false;
                const int code = FText.mid(start, FPos - start).toInt(&ok);
                if (!ok || code < 0 || code > 0xFFFF)
                    Fail(FLine, QStringLiteral("bad character code in string"));
                t.text += QChar(code);
            } else {
                // A '+' joins the next piece, possibly on the next line.
                const int save = FPos, saveLine = FLine;
                SkipBlanks();
                if (FPos < FText.size() && FText[FPos] == QLatin1Char('+')) {
                    ++FPos;
                    SkipBlanks();
                    if (FPos < FText.size() &&
                        (FText[FPos] == QLatin1Char('\'') || FText[FPos] == QLatin1Char('#')))
                        continue;
                    Fail(FLine, QStringLiteral("string expected after '+'"));
                }
                // No '+' followed, so the position and line are restored and Next rescans the
                // skipped blanks itself.
                FPos = save;
                FLine = saveLine;
                return t;
            }
        }
    }

    // Braces hold hex digits; blanks and newlines between them are ignored, and newlines still
    // count toward FLine. The digits are kept as text, and ParseValue converts them to bytes. An
    // odd count is refused because bytes need digit pairs. A character outside Latin-1 converts to
    // 0, which isxdigit rejects.
    Token HexData(Token& t) {
        t.kind = Token::Hex;
        ++FPos;
        QByteArray hex;
        for (;;) {
            if (FPos >= FText.size()) Fail(t.line, QStringLiteral("unterminated binary data"));
            const QChar c = FText[FPos++];
            if (c == QLatin1Char('}')) break;
            if (c == QLatin1Char('\n')) {
                ++FLine;
                continue;
            }
            if (c.isSpace()) continue;
            if (!isxdigit(c.toLatin1()))
                Fail(FLine, QStringLiteral("bad character in binary data"));
            hex += c.toLatin1();
        }
        if (hex.size() % 2) Fail(t.line, QStringLiteral("binary data has an odd number of digits"));
        t.text = QString::fromLatin1(hex);
        return t;
    }

    QString FText;
    QString FResource;
    int FPos = 0;
    int FLine = 1;
};

// The constructor reads the first token, so FTok is always the current, not yet used token. Each
// parse step calls Advance only after it has consumed FTok.
class Parser {
public:
    Parser(const QString& text, const QString& resource) : FLex(text, resource) { Advance(); }

    std::unique_ptr<TFormObject> ParseRoot() {
        auto root = ParseObject(0);
        if (FTok.kind != Token::End)
            FLex.Fail(FTok.line, QStringLiteral("text after the final 'end'"));
        return root;
    }

    TFormValue ParseLoneValue() {
        TFormValue v = ParseValue(0);
        if (FTok.kind != Token::End)
            FLex.Fail(FTok.line, QStringLiteral("unexpected text after the value"));
        return v;
    }

private:
    void Advance() { FTok = FLex.Next(); }

    // Keywords match case-insensitively, so "Object" and "END" are accepted.
    bool IsKeyword(const char* word) const {
        return FTok.kind == Token::Ident &&
               FTok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(char c) const {
        return FTok.kind == Token::Symbol && FTok.text == QLatin1Char(c);
    }

    void Expect(char c, const char* what) {
        if (!IsSymbol(c))
            FLex.Fail(FTok.line, QStringLiteral("%1 expected").arg(QLatin1String(what)));
        Advance();
    }

    // Accepts "object Name: Class" or "object Class" for an unnamed object, and treats 'inherited'
    // the same as 'object'. Neither part may contain a dot. Property values are parsed at depth +
    // 1, so objects and values share one depth limit.
    std::unique_ptr<TFormObject> ParseObject(int depth) {
        if (depth > kMaxDepth) FLex.Fail(FTok.line, QStringLiteral("objects nested too deeply"));
        if (!IsKeyword("object") && !IsKeyword("inherited"))
            FLex.Fail(FTok.line, QStringLiteral("'object' expected"));
        auto obj = std::make_unique<TFormObject>();
        obj->Line = FTok.line;
        Advance();
        if (FTok.kind != Token::Ident || FTok.text.contains(QLatin1Char('.')))
            FLex.Fail(FTok.line, QStringLiteral("component name or class expected"));
        QString first = FTok.text;
        Advance();
        if (IsSymbol(':')) {
            Advance();
            if (FTok.kind != Token::Ident || FTok.text.contains(QLatin1Char('.')))
                FLex.Fail(FTok.line, QStringLiteral("class name expected after ':'"));
            obj->Name = first;
            obj->ClassName = FTok.text;
            Advance();
        } else {
            obj->ClassName = first;
        }
        for (;;) {
            // Running out of text inside an object names that object and the line where it began,
            // not only the last line read.
            if (FTok.kind == Token::End)
                FLex.Fail(FTok.line, QStringLiteral("'end' expected for object %1 of line %2")
                                         .arg(obj->Name.isEmpty() ? obj->ClassName : obj->Name)
                                         .arg(obj->Line));
            if (IsKeyword("end")) {
                Advance();
                return obj;
            }
            if (IsKeyword("object") || IsKeyword("inherited")) {
                obj->Children.push_back(ParseObject(depth + 1));
                continue;
            }
            if (FTok.kind != Token::Ident)
                FLex.Fail(FTok.line,
                          QStringLiteral("property name expected, found '%1'").arg(FTok.text));
            TFormProperty prop;
            prop.Path = FTok.text;
            prop.Line = FTok.line;
            Advance();
            if (!IsSymbol('='))
                FLex.Fail(prop.Line,
                          QStringLiteral("'=' expected after property %1").arg(prop.Path));
            Advance();
            prop.Value = ParseValue(depth + 1);
            obj->Properties.push_back(std::move(prop));
        }
    }

    // Single-token values are copied from t before Advance replaces FTok. Fail never returns, so
    // the End case cannot fall into Symbol.
    TFormValue ParseValue(int depth) {
        if (depth > kMaxDepth) FLex.Fail(FTok.line, QStringLiteral("values nested too deeply"));
        const Token t = FTok;
        switch (t.kind) {
        case Token::Integer:
            Advance();
            return TFormValue::FromInteger(t.integer);
        case Token::Float:
            Advance();
            return TFormValue::FromFloat(t.number);
        case Token::String:
            Advance();
            return TFormValue::FromText(t.text);
        case Token::Ident:
            Advance();
            return TFormValue::FromIdent(t.text);
        case Token::Hex:
            Advance();
            return TFormValue::FromBinary(QByteArray::fromHex(t.text.toLatin1()));
        case Token::End:
            FLex.Fail(t.line, QStringLiteral("value expected at the end of the text"));
        case Token::Symbol:
            break;
        }
        // A set is a comma-separated list of plain names. [] is allowed, and a trailing comma
        // before ']' is accepted because the loop checks for ']' again.
        if (IsSymbol('[')) {
            Advance();
            QStringList names;
            while (!IsSymbol(']')) {
                if (FTok.kind != Token::Ident || FTok.text.contains(QLatin1Char('.')))
                    FLex.Fail(FTok.line, QStringLiteral("set member expected"));
                names << FTok.text;
                Advance();
                if (IsSymbol(','))
                    Advance();
                else if (!IsSymbol(']'))
                    FLex.Fail(FTok.line, QStringLiteral("',' or ']' expected in set"));
            }
            Advance();
            return TFormValue::FromSet(names);
        }
        // List items are separated only by blanks, so a comma in a list fails as "value expected,
        // found ','". Items may be nested lists or sets, and () gives an empty list.
        if (IsSymbol('(')) {
            Advance();
            std::vector<TFormValue> items;
            while (!IsSymbol(')')) {
                if (FTok.kind == Token::End)
                    FLex.Fail(t.line, QStringLiteral("')' expected to close the list"));
                items.push_back(ParseValue(depth + 1));
            }
            Advance();
            return TFormValue::FromList(std::move(items));
        }
        FLex.Fail(t.line, QStringLiteral("value expected, found '%1'").arg(t.text));
    }

    Lexer FLex;
    Token FTok;
};

QString Indent(int n) {
    return QString(n * 2, QLatin1Char(' '));
}

// Control characters (below 32, and 127) go outside quotes as decimal #codes, and a quote inside
// text is doubled. For example "a\nb" becomes 'a'#10'b' and "it's" becomes 'it''s'. The pieces
// touch, so StringLiteral joins them back into the same text.
QString QuoteString(const QString& s) {
    if (s.isEmpty()) return QStringLiteral("''");
    QString out;
    bool inQuotes = false;
    for (const QChar c : s) {
        if (c.unicode() < 32 || c.unicode() == 127) {
            if (inQuotes) {
                out += QLatin1Char('\'');
                inQuotes = false;
            }
            out += QLatin1Char('#') + QString::number(c.unicode());
            continue;
        }
        if (!inQuotes) {
            out += QLatin1Char('\'');
            inQuotes = true;
        }
        if (c == QLatin1Char('\''))
            out += QLatin1String("''");
        else
            out += c;
    }
    if (inQuotes) out += QLatin1Char('\'');
    return out;
}

// Properties and children are written one level deeper than their object. Each value gets level +
// 1, so list items indent under their property line.
void PrintObject(const TFormObject& obj, int level, QString& out) {
    out += Indent(level) + QStringLiteral("object ");
    if (!obj.Name.isEmpty()) out += obj.Name + QStringLiteral(": ");
    out += obj.ClassName + QLatin1Char('\n');
    for (const TFormProperty& p : obj.Properties)
        out += Indent(level + 1) + p.Path + QStringLiteral(" = ") +
               PrintFormValue(p.Value, level + 1) + QLatin1Char('\n');
    for (const auto& child : obj.Children)
        PrintObject(*child, level + 1, out);
    out += Indent(level) + QStringLiteral("end\n");
}

} // namespace

std::unique_ptr<TFormObject> ParseForm(const String& text, const String& resourceName) {
    Parser parser(text, resourceName);
    return parser.ParseRoot();
}

TFormValue ParseFormValue(const String& text) {
    // "value" takes the place of a resource name in error messages.
    Parser parser(text, QStringLiteral("value"));
    return parser.ParseLoneValue();
}

String PrintFormValue(const TFormValue& value, int indent) {
    switch (value.kind) {
    case TFormValue::Integer:
        return QString::number(value.integer);
    case TFormValue::Float: {
        // 17 significant digits let the text parse back to the same double. ".0" is added when
        // neither '.' nor 'e' appears, so 2.0 prints as "2.0" and reads back as a Float, not an
        // Integer.
        QString s = QString::number(value.number, 'g', 17);
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
            s += QStringLiteral(".0");
        return s;
    }
    case TFormValue::Text:
        return QuoteString(value.text);
    case TFormValue::Ident:
        return value.text;
    case TFormValue::Set:
        return QLatin1Char('[') + value.names.join(QStringLiteral(", ")) + QLatin1Char(']');
    case TFormValue::List: {
        QString out = QStringLiteral("(");
        for (const TFormValue& item : value.items)
            out += QLatin1Char('\n') + Indent(indent + 1) + PrintFormValue(item, indent + 1);
        return out + QLatin1Char(')');
    }
    case TFormValue::Binary: {
        QString out = QStringLiteral("{");
        // Hex is written in upper case, 64 digits (32 bytes) per indented line.
        const QByteArray hex = value.bytes.toHex().toUpper();
        for (int i = 0; i < hex.size(); i += 64)
            out += QLatin1Char('\n') + Indent(indent + 1) + QString::fromLatin1(hex.mid(i, 64));
        return out + QLatin1Char('}');
    }
    }
    // Reached only for a kind that the switch does not list.
    return {};
}

String PrintForm(const TFormObject& root) {
    QString out;
    PrintObject(root, 0, out);
    return out;
}
