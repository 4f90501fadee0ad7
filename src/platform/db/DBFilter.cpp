#include "DBFilter.h"

#include "DB.h"

struct TFilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind;
    std::shared_ptr<Node> left, right;
    // Compare / IsNull
    String op;
    bool leftIsField = false, rightIsField = false;
    String leftText, rightText; // field names or literal text
    QVariant leftValue, rightValue;
};

namespace {

struct Tok {
    enum Kind { Ident, Str, Num, Op, LParen, RParen, End } kind;
    String text;
};

class Parser {
public:
    explicit Parser(const String& text) : FText(text) { Lex(); }

    std::shared_ptr<TFilterExpression::Node> Parse() {
        if (FToks.size() == 1) return nullptr;
        auto n = Or();
        if (Peek().kind != Tok::End) Fail(QStringLiteral("unexpected '%1'").arg(Peek().text));
        return n;
    }

private:
    using NodeP = std::shared_ptr<TFilterExpression::Node>;

    [[noreturn]] void Fail(const String& why) const {
        throw EDatabaseError(
            QStringLiteral("Filter expression \"%1\" is not valid: %2").arg(FText, why));
    }

    void Lex() {
        const int n = int(FText.size());
        int i = 0;
        while (i < n) {
            const QChar c = FText[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('\'')) {
                String s;
                ++i;
                for (;;) {
                    if (i >= n) Fail(QStringLiteral("a string has no closing quote"));
                    if (FText[i] == QLatin1Char('\'')) {
                        if (i + 1 < n && FText[i + 1] == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    s += FText[i++];
                }
                FToks.push_back({Tok::Str, s});
            } else if (c == QLatin1Char('[')) {
                const int close = FText.indexOf(QLatin1Char(']'), i);
                if (close < 0) Fail(QStringLiteral("a field name has no closing bracket"));
                FToks.push_back({Tok::Ident, FText.mid(i + 1, close - i - 1)});
                i = close + 1;
            } else if (c.isDigit() ||
                       (c == QLatin1Char('-') && i + 1 < n && FText[i + 1].isDigit())) {
                const int s = i++;
                while (i < n && (FText[i].isDigit() || FText[i] == QLatin1Char('.')))
                    ++i;
                FToks.push_back({Tok::Num, FText.mid(s, i - s)});
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                const int s = i;
                while (i < n && (FText[i].isLetterOrNumber() || FText[i] == QLatin1Char('_')))
                    ++i;
                FToks.push_back({Tok::Ident, FText.mid(s, i - s)});
            } else if (c == QLatin1Char('(')) {
                FToks.push_back({Tok::LParen, QStringLiteral("(")});
                ++i;
            } else if (c == QLatin1Char(')')) {
                FToks.push_back({Tok::RParen, QStringLiteral(")")});
                ++i;
            } else if (QStringLiteral("=<>").contains(c)) {
                String op(c);
                ++i;
                if (i < n && (FText[i] == QLatin1Char('=') ||
                              (c == QLatin1Char('<') && FText[i] == QLatin1Char('>'))))
                    op += FText[i++];
                FToks.push_back({Tok::Op, op});
            } else {
                Fail(QStringLiteral("unexpected '%1'").arg(c));
            }
        }
        FToks.push_back({Tok::End, QStringLiteral("end")});
    }

    const Tok& Peek() const { return FToks[FPos]; }
    bool Keyword(const char* w) const {
        return Peek().kind == Tok::Ident && SameText(Peek().text, QLatin1String(w));
    }

    NodeP Or() {
        NodeP n = And();
        while (Keyword("OR")) {
            ++FPos;
            auto o = std::make_shared<TFilterExpression::Node>();
            o->kind = TFilterExpression::Node::Or;
            o->left = n;
            o->right = And();
            n = o;
        }
        return n;
    }
    NodeP And() {
        NodeP n = Not();
        while (Keyword("AND")) {
            ++FPos;
            auto o = std::make_shared<TFilterExpression::Node>();
            o->kind = TFilterExpression::Node::And;
            o->left = n;
            o->right = Not();
            n = o;
        }
        return n;
    }
    NodeP Not() {
        if (Keyword("NOT")) {
            ++FPos;
            auto o = std::make_shared<TFilterExpression::Node>();
            o->kind = TFilterExpression::Node::Not;
            o->left = Not();
            return o;
        }
        return Primary();
    }
    void Operand(bool& isField, String& text, QVariant& value) {
        const Tok t = Peek();
        if (t.kind == Tok::Ident && !SameText(t.text, QStringLiteral("NULL"))) {
            isField = true;
            text = t.text;
        } else if (t.kind == Tok::Str) {
            text = t.text;
            value = t.text;
        } else if (t.kind == Tok::Num) {
            text = t.text;
            value = t.text.contains(QLatin1Char('.')) ? QVariant(t.text.toDouble())
                                                      : QVariant(t.text.toLongLong());
        } else if (t.kind != Tok::Ident) {
            Fail(QStringLiteral("a field or a value is expected at '%1'").arg(t.text));
        }
        ++FPos;
    }
    NodeP Primary() {
        if (Peek().kind == Tok::LParen) {
            ++FPos;
            NodeP n = Or();
            if (Peek().kind != Tok::RParen) Fail(QStringLiteral("')' is missing"));
            ++FPos;
            return n;
        }
        auto n = std::make_shared<TFilterExpression::Node>();
        Operand(n->leftIsField, n->leftText, n->leftValue);
        if (Keyword("IS")) {
            ++FPos;
            n->kind = TFilterExpression::Node::IsNull;
            n->op = QStringLiteral("=");
            if (Keyword("NOT")) {
                ++FPos;
                n->op = QStringLiteral("<>");
            }
            if (!Keyword("NULL")) Fail(QStringLiteral("NULL is expected after IS"));
            ++FPos;
            return n;
        }
        if (Peek().kind != Tok::Op)
            Fail(QStringLiteral("a comparison is expected after '%1'").arg(n->leftText));
        n->kind = TFilterExpression::Node::Compare;
        n->op = Peek().text;
        ++FPos;
        Operand(n->rightIsField, n->rightText, n->rightValue);
        return n;
    }

    String FText;
    std::vector<Tok> FToks;
    size_t FPos = 0;
};

QVariant Side(TDataSet* ds, bool isField, const String& text, const QVariant& value,
              TField*& field) {
    if (!isField) return value;
    field = ds->FieldByName(text);
    return field->AsVariant();
}

bool EvalNode(const TFilterExpression::Node& n, TDataSet* ds) {
    using N = TFilterExpression::Node;
    switch (n.kind) {
    case N::And:
        return EvalNode(*n.left, ds) && EvalNode(*n.right, ds);
    case N::Or:
        return EvalNode(*n.left, ds) || EvalNode(*n.right, ds);
    case N::Not:
        return !EvalNode(*n.left, ds);
    case N::IsNull: {
        TField* f = nullptr;
        const QVariant v = Side(ds, n.leftIsField, n.leftText, n.leftValue, f);
        return (n.op == QLatin1String("=")) == !v.isValid();
    }
    case N::Compare: {
        TField *lf = nullptr, *rf = nullptr;
        QVariant l = Side(ds, n.leftIsField, n.leftText, n.leftValue, lf);
        QVariant r = Side(ds, n.rightIsField, n.rightText, n.rightValue, rf);
        if (!l.isValid() || !r.isValid()) return false;
        // A literal compared with a field takes the field's form (dates, Booleans ...).
        TField* typed = lf ? lf : rf;
        QVariant& literal = lf ? r : l;
        if (typed && !(lf && rf) && typed->DataType() != ftString && typed->DataType() != ftMemo &&
            literal.typeId() == QMetaType::QString) {
            const String s = literal.toString();
            literal =
                DBEngine::FromStorage(typed->DataType(), DBEngine::ToStorage(typed->DataType(), s));
        }
        int c;
        if ((n.op == QLatin1String("=") || n.op == QLatin1String("<>")) && !n.rightIsField &&
            r.typeId() == QMetaType::QString && r.toString().endsWith(QLatin1Char('*'))) {
            const String prefix = r.toString().chopped(1);
            c = l.toString().startsWith(prefix) ? 0 : 1;
        } else {
            c = DBEngine::CompareValues(
                l.typeId() == QMetaType::Bool ? QVariant(qint64(l.toBool())) : l,
                r.typeId() == QMetaType::Bool ? QVariant(qint64(r.toBool())) : r, false);
        }
        if (n.op == QLatin1String("=")) return c == 0;
        if (n.op == QLatin1String("<>")) return c != 0;
        if (n.op == QLatin1String("<")) return c < 0;
        if (n.op == QLatin1String(">")) return c > 0;
        if (n.op == QLatin1String("<=")) return c <= 0;
        return c >= 0;
    }
    }
    return false;
}

} // namespace

TFilterExpression::TFilterExpression() = default;
TFilterExpression::TFilterExpression(std::shared_ptr<Node> root) : FRoot(std::move(root)) {
}

bool TFilterExpression::Evaluate(TDataSet* dataSet) const {
    return !FRoot || EvalNode(*FRoot, dataSet);
}

TFilterExpression ParseFilterExpression(const String& text) {
    return TFilterExpression(Parser(text).Parse());
}
