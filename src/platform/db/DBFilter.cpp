/*
 * Turns a filter text into a tree of nodes and tests records against it. Parser first lexes the
 * whole text into tokens that end with an End token. It then parses them by recursive descent into
 * one node array, where each node names its operands by index. TFilterExpression shares the
 * finished tree read-only. Evaluate walks it from the root and looks up fields by name on every
 * call. Check visits each comparison once, ahead of any record, to raise the same lookup and
 * conversion errors.
 */
#include "DBFilter.h"

#include "DB.h"

namespace {

// Compare uses both sides and IsNull only the left. A field side keeps its name in the Text member
// and leaves its Value invalid.
struct Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind = Compare;
    std::vector<int> operands; // And, Or: every operand; Not: one
    // Compare / IsNull
    String op;
    bool leftIsField = false, rightIsField = false;
    String leftText, rightText; // field names or literal text
    QVariant leftValue, rightValue;
};

} // namespace

// Nodes refer to their operands by position in one array.
struct TFilterExpression::Tree {
    // A node is added only after its operands, so every operand index is smaller than its
    // parent's.
    std::vector<Node> nodes;
    int root = -1;
};

namespace {

struct Tok {
    enum Kind { Ident, Str, Num, Op, LParen, RParen, End } kind;
    String text;
};

class Parser {
public:
    explicit Parser(const String& text) : FText(text) { Lex(); }

    std::shared_ptr<const TFilterExpression::Tree> Parse() {
        // A blank text yields only the End token and so no tree, and Evaluate then accepts every
        // record.
        if (FToks.size() == 1) return nullptr;
        FTree.root = Or(0);
        if (Peek().kind != Tok::End) Fail(QStringLiteral("unexpected '%1'").arg(Peek().text));
        return std::make_shared<const TFilterExpression::Tree>(std::move(FTree));
    }

private:
    [[noreturn]] void Fail(const String& why) const {
        // A long expression is named by its beginning.
        const String shown = FText.size() > 80 ? FText.left(80) + QStringLiteral("...") : FText;
        throw EDatabaseError(
            QStringLiteral("Filter expression \"%1\" is not valid: %2").arg(shown, why));
    }

    // Returns the index of the node just appended, which parents store as an operand.
    int Add(Node n) {
        FTree.nodes.push_back(std::move(n));
        return int(FTree.nodes.size()) - 1;
    }

    // Scans the text once, left to right, and fails at the first character no token can start
    // with.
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
                        // A doubled quote inside a string stands for one quote: 'it''s' gives
                        // it's.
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
                // Brackets allow any characters but ']' in a field name.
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
                // A second character joins only as '=' after any of the three, or as '>' after
                // '<', giving <=, >= and <>.
                if (i < n && (FText[i] == QLatin1Char('=') ||
                              (c == QLatin1Char('<') && FText[i] == QLatin1Char('>'))))
                    op += FText[i++];
                FToks.push_back({Tok::Op, op});
            } else {
                Fail(QStringLiteral("unexpected '%1'").arg(c));
            }
        }
        // The End token lets Peek stay in bounds, since no parsing step consumes it.
        FToks.push_back({Tok::End, QStringLiteral("end")});
    }

    const Tok& Peek() const { return FToks[FPos]; }
    bool Keyword(const char* w) const {
        // Keywords match regardless of case.
        return Peek().kind == Tok::Ident && SameText(Peek().text, QLatin1String(w));
    }

    // AND binds tighter than OR; a chain of either is one node with all its
    // operands, however long.
    int Or(int depth) { return Chain(depth, "OR", Node::Or); }
    int And(int depth) { return Chain(depth, "AND", Node::And); }
    // For example, a=1 OR b=2 OR c=3 gives one Or node with three operands. A single operand is
    // returned as it is, with no node added.
    int Chain(int depth, const char* word, Node::Kind kind) {
        const int first = kind == Node::Or ? And(depth) : Not(depth);
        if (!Keyword(word)) return first;
        Node chain;
        chain.kind = kind;
        chain.operands.push_back(first);
        while (Keyword(word)) {
            ++FPos;
            chain.operands.push_back(kind == Node::Or ? And(depth) : Not(depth));
        }
        return Add(std::move(chain));
    }
    // Each NOT flips the flag, so NOT NOT x adds no node and yields x itself.
    int Not(int depth) {
        bool negate = false;
        while (Keyword("NOT")) {
            ++FPos;
            negate = !negate;
        }
        const int operand = Primary(depth);
        if (!negate) return operand;
        Node n;
        n.kind = Node::Not;
        n.operands.push_back(operand);
        return Add(std::move(n));
    }
    // Fills one side of a comparison and consumes its token. The identifier NULL leaves the side
    // as a non-field with empty text and an invalid value.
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
            // A number with a dot becomes a double and any other becomes a 64-bit integer: 2.5
            // gives 2.5 and -5 gives -5.
            value = t.text.contains(QLatin1Char('.')) ? QVariant(t.text.toDouble())
                                                      : QVariant(t.text.toLongLong());
        } else if (t.kind != Tok::Ident) {
            Fail(QStringLiteral("a field or a value is expected at '%1'").arg(t.text));
        }
        ++FPos;
    }
    int Primary(int depth) {
        if (Peek().kind == Tok::LParen) {
            // Only parentheses raise the depth, so this check bounds the parser's recursion.
            if (depth >= kMaxFilterNesting)
                Fail(QStringLiteral("parentheses nest deeper than %1 levels")
                         .arg(kMaxFilterNesting));
            ++FPos;
            const int n = Or(depth + 1);
            if (Peek().kind != Tok::RParen) Fail(QStringLiteral("')' is missing"));
            ++FPos;
            return n;
        }
        Node n;
        Operand(n.leftIsField, n.leftText, n.leftValue);
        if (Keyword("IS")) {
            ++FPos;
            n.kind = Node::IsNull;
            // The op records which test is wanted: "=" means IS NULL and "<>" means IS NOT NULL.
            n.op = QStringLiteral("=");
            if (Keyword("NOT")) {
                ++FPos;
                n.op = QStringLiteral("<>");
            }
            if (!Keyword("NULL")) Fail(QStringLiteral("NULL is expected after IS"));
            ++FPos;
            return Add(std::move(n));
        }
        if (Peek().kind != Tok::Op)
            Fail(QStringLiteral("a comparison is expected after '%1'").arg(n.leftText));
        n.kind = Node::Compare;
        n.op = Peek().text;
        ++FPos;
        Operand(n.rightIsField, n.rightText, n.rightValue);
        return Add(std::move(n));
    }

    String FText;
    std::vector<Tok> FToks;
    size_t FPos = 0;
    TFilterExpression::Tree FTree;
};

// Returns the literal for a non-field side. For a field side, it sets field so the caller can
// learn the field's type.
QVariant Side(TDataSet* ds, bool isField, const String& text, const QVariant& value,
              TField*& field) {
    if (!isField) return value;
    field = ds->FieldByName(text);
    return field->AsVariant();
}

// Recurses only into parentheses and NOT, so at most about twice the nesting limit deep.
bool EvalNode(const TFilterExpression::Tree& tree, int at, TDataSet* ds) {
    using N = Node;
    const Node& n = tree.nodes[size_t(at)];
    switch (n.kind) {
    case N::And:
        for (int operand : n.operands)
            if (!EvalNode(tree, operand, ds)) return false;
        return true;
    case N::Or:
        for (int operand : n.operands)
            if (EvalNode(tree, operand, ds)) return true;
        return false;
    case N::Not:
        return !EvalNode(tree, n.operands.front(), ds);
    case N::IsNull: {
        TField* f = nullptr;
        const QVariant v = Side(ds, n.leftIsField, n.leftText, n.leftValue, f);
        // For example, IS NULL with an invalid value gives true == true, so the record passes.
        return (n.op == QLatin1String("=")) == !v.isValid();
    }
    case N::Compare: {
        TField *lf = nullptr, *rf = nullptr;
        QVariant l = Side(ds, n.leftIsField, n.leftText, n.leftValue, lf);
        QVariant r = Side(ds, n.rightIsField, n.rightText, n.rightValue, rf);
        // A null on either side makes every comparison false, even <>. This includes the literal
        // NULL, so x <> NULL never holds.
        if (!l.isValid() || !r.isValid()) return false;
        // A literal compared with a field takes the field's form (dates, Booleans ...).
        TField* typed = lf ? lf : rf;
        QVariant& literal = lf ? r : l;
        // Only a string literal set against exactly one non-text field is converted. The round
        // trip through storage gives it that field's own variant type.
        if (typed && !(lf && rf) && typed->DataType() != ftString && typed->DataType() != ftMemo &&
            literal.typeId() == QMetaType::QString) {
            const String s = literal.toString();
            literal =
                DBEngine::FromStorage(typed->DataType(), DBEngine::ToStorage(typed->DataType(), s));
        }
        int c;
        // For example, [Name] = 'Sm*' takes the prefix Sm, so Smith gives c = 0 and passes, while
        // <> rejects it. Only = and <> with a literal on the right get this prefix match.
        if ((n.op == QLatin1String("=") || n.op == QLatin1String("<>")) && !n.rightIsField &&
            r.typeId() == QMetaType::QString && r.toString().endsWith(QLatin1Char('*'))) {
            const String prefix = r.toString().chopped(1);
            c = l.toString().startsWith(prefix) ? 0 : 1;
        } else {
            // Booleans become 0 or 1 before comparing, so they order as integers.
            c = DBEngine::CompareValues(
                l.typeId() == QMetaType::Bool ? QVariant(qint64(l.toBool())) : l,
                r.typeId() == QMetaType::Bool ? QVariant(qint64(r.toBool())) : r, false);
        }
        if (n.op == QLatin1String("=")) return c == 0;
        if (n.op == QLatin1String("<>")) return c != 0;
        if (n.op == QLatin1String("<")) return c < 0;
        if (n.op == QLatin1String(">")) return c > 0;
        if (n.op == QLatin1String("<=")) return c <= 0;
        // The only op left here is >=.
        return c >= 0;
    }
    }
    return false;
}

} // namespace

TFilterExpression::TFilterExpression() = default;
TFilterExpression::TFilterExpression(std::shared_ptr<const Tree> tree) : FTree(std::move(tree)) {
}

bool TFilterExpression::Evaluate(TDataSet* dataSet) const {
    // A missing tree lets every record pass.
    return !FTree || EvalNode(*FTree, FTree->root, dataSet);
}

// Each field side is looked up once, and each literal that EvalNode would convert is converted
// here too. The result is thrown away, so only the errors these raise matter.
void TFilterExpression::Check(TDataSet* dataSet) const {
    if (!FTree) return;
    for (const Node& n : FTree->nodes) {
        if (n.kind != Node::Compare && n.kind != Node::IsNull) continue;
        TField* left = n.leftIsField ? dataSet->FieldByName(n.leftText) : nullptr;
        TField* right =
            n.kind == Node::Compare && n.rightIsField ? dataSet->FieldByName(n.rightText) : nullptr;
        // IsNull nodes, field-to-field comparisons and literal-to-literal comparisons convert
        // nothing during evaluation, so nothing is checked for them.
        if (n.kind != Node::Compare || (left && right) || (!left && !right)) continue;
        // The conversion EvalNode makes of a text literal compared with a typed field.
        TField* typed = left ? left : right;
        const QVariant& literal = left ? n.rightValue : n.leftValue;
        if (typed->DataType() != ftString && typed->DataType() != ftMemo &&
            literal.typeId() == QMetaType::QString)
            DBEngine::ToStorage(typed->DataType(), literal.toString());
    }
}

TFilterExpression ParseFilterExpression(const String& text) {
    // The constructor lexes at once, so a lexical error throws before Parse runs.
    return TFilterExpression(Parser(text).Parse());
}
