/*
 * Turns the text of a plural rule into a small tree of nodes and evaluates it for a count. parse()
 * cuts the two fields out of the header value and hands the expression to Parser, a
 * recursive-descent parser with one method per precedence level, which appends nodes to a vector
 * and links them by index. formFor() walks that tree from its root with eval(), so a rule parsed
 * once serves for many counts.
 */
#include "i18n/PluralForms.h"

#include <initializer_list>
#include <utility>

namespace {

// A pair of parentheses costs nine levels, from conditional() down to primary(), so 64 leaves room
// for six pairs inside one another.
constexpr int MaxDepth = 64;
constexpr int MaxForms = 16;
constexpr size_t MaxNodes = 256;

// An error sets m_failed, which is never cleared. Methods may still return an index after it, so a
// result counts only once parseAll() has accepted it. Text and node vector are held by reference
// and must outlive the parser.
class Parser
{
public:
    Parser(const QByteArray &text, std::vector<PluralRule::Node> &nodes) : m_text(text), m_nodes(nodes) { }

    // The whole text as one expression; -1 when it is not.
    int parseAll()
    {
        const int root = conditional(0);
        skipBlanks();
        // Text left over is an error too: "n 2" stops after the n.
        return m_failed || m_at != m_text.size() ? -1 : root;
    }

private:
    using Op = PluralRule::Node::Op;

    void skipBlanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n'))
            ++m_at;
    }
    bool take(const char *token)
    {
        skipBlanks();
        const qsizetype length = qsizetype(qstrlen(token));
        // Near the end mid() gives fewer bytes, which then differ from the token.
        if (m_text.mid(m_at, length) != token)
            return false;
        // "<" must not take the first half of "<=", nor "!" that of "!=".
        if (length == 1 && m_at + 1 < m_text.size() && m_text[m_at + 1] == '='
            && (token[0] == '<' || token[0] == '>' || token[0] == '!' || token[0] == '='))
            return false;
        m_at += length;
        return true;
    }
    // Operands are made before the node that uses them, so their indexes are smaller than its own
    // and an evaluation cannot run in a circle.
    int make(Op op, int a = -1, int b = -1, int c = -1, unsigned long long value = 0)
    {
        // A long chain of operators would nest the evaluation as deep.
        if (m_nodes.size() >= MaxNodes) {
            m_failed = true;
            return -1;
        }
        PluralRule::Node node;
        node.op = op;
        node.a = a;
        node.b = b;
        node.c = c;
        node.value = value;
        m_nodes.push_back(node);
        return int(m_nodes.size()) - 1;
    }
    bool tooDeep(int depth)
    {
        if (depth > MaxDepth)
            m_failed = true;
        return m_failed;
    }

    int conditional(int depth)
    {
        if (tooDeep(depth))
            return -1;
        const int condition = logicalOr(depth + 1);
        if (!take("?"))
            return condition;
        const int yes = conditional(depth + 1);
        if (!take(":")) {
            m_failed = true;
            return -1;
        }
        // The last branch takes a further "?" itself, so "n==1 ? 0 : n==2 ? 1 : 2" needs no
        // parentheses.
        const int no = conditional(depth + 1);
        return make(Op::Choose, condition, yes, no);
    }
    // One level of left-associative binary operators.
    template <typename Next>
    int binary(int depth, Next next, std::initializer_list<std::pair<const char *, Op>> ops)
    {
        if (tooDeep(depth))
            return -1;
        // Each operator found wraps what was read so far as its left operand: "n-1-2" becomes
        // (n-1)-2, which is 2 for 5.
        int left = next(depth + 1);
        for (bool more = true; more && !m_failed;) {
            more = false;
            for (const auto &[token, op] : ops) {
                if (take(token)) {
                    left = make(op, left, next(depth + 1));
                    more = true;
                    break;
                }
            }
        }
        return left;
    }
    int logicalOr(int depth)
    {
        return binary(depth, [this](int d) { return logicalAnd(d); }, {{"||", Op::Or}});
    }
    int logicalAnd(int depth)
    {
        return binary(depth, [this](int d) { return equality(d); }, {{"&&", Op::And}});
    }
    int equality(int depth)
    {
        return binary(depth, [this](int d) { return relation(d); }, {{"==", Op::Eq}, {"!=", Op::NotEq}});
    }
    int relation(int depth)
    {
        return binary(depth, [this](int d) { return additive(d); },
                      {{"<=", Op::LessEq}, {">=", Op::GreaterEq}, {"<", Op::Less}, {">", Op::Greater}});
    }
    int additive(int depth)
    {
        return binary(depth, [this](int d) { return multiplicative(d); }, {{"+", Op::Add}, {"-", Op::Sub}});
    }
    int multiplicative(int depth)
    {
        return binary(depth, [this](int d) { return unary(d); }, {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}});
    }
    int unary(int depth)
    {
        if (tooDeep(depth))
            return -1;
        if (take("!"))
            return make(Op::Not, unary(depth + 1));
        return primary(depth + 1);
    }
    int primary(int depth)
    {
        if (tooDeep(depth))
            return -1;
        skipBlanks();
        if (take("(")) {
            const int inner = conditional(depth + 1);
            if (!take(")"))
                m_failed = true;
            return inner;
        }
        if (take("n"))
            return make(Op::N);
        if (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            unsigned long long value = 0;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
                // Tested before the next digit is added, so the largest number accepted is
                // 10000000009, far inside 64 bits.
                if (value > 1000000000ULL) {
                    m_failed = true;
                    return -1;
                }
                value = value * 10 + unsigned(m_text[m_at++] - '0');
            }
            return make(Op::Number, -1, -1, -1, value);
        }
        m_failed = true;
        return -1;
    }

    const QByteArray &m_text;
    std::vector<PluralRule::Node> &m_nodes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

// The value of "name=" up to the next ";" (or the end).
QByteArray Field(const QByteArray &text, const char *name)
{
    // Searching for "plural=" does not hit "nplurals=", where an s stands before the equals sign.
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return QByteArray();
    const qsizetype start = at + qsizetype(qstrlen(name));
    const qsizetype end = text.indexOf(';', start);
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

} // namespace

// Gives three nodes: n, 1 and their comparison. A count of 1 takes form 0; 0 or 5 takes form 1.
PluralRule::PluralRule()
{
    parse("nplurals=2; plural=(n != 1);");
}

bool PluralRule::parse(const QByteArray &pluralForms)
{
    bool ok = false;
    // A missing field comes back as empty text, which toInt() refuses.
    const int count = Field(pluralForms, "nplurals=").toInt(&ok);
    if (!ok || count < 1 || count > MaxForms)
        return false;
    // Built aside, so that a bad expression leaves the old count, nodes and root matching each
    // other.
    std::vector<Node> nodes;
    const QByteArray expression = Field(pluralForms, "plural=");
    Parser parser(expression, nodes);
    const int root = parser.parseAll();
    if (root < 0)
        return false;
    m_count = count;
    m_nodes = std::move(nodes);
    m_root = root;
    return true;
}

int PluralRule::formFor(unsigned long long n) const
{
    const unsigned long long form = m_root < 0 ? (n != 1) : eval(m_root, n);
    // A rule can compute a number past its own count, as nplurals=2 with plural=n does for 7; form
    // 0 is taken then.
    return form < unsigned(m_count) ? int(form) : 0;
}

// Arithmetic is unsigned and wraps: n-2 for a count of 1 is 2^64-1, not -1. Comparisons give 0 or
// 1, which serve directly as form numbers.
unsigned long long PluralRule::eval(int index, unsigned long long n) const
{
    const Node &node = m_nodes[size_t(index)];
    // As lambdas the operands are evaluated on demand, so And, Or and Choose visit just the ones
    // they need.
    const auto a = [&] { return eval(node.a, n); };
    const auto b = [&] { return eval(node.b, n); };
    switch (node.op) {
    case Node::Number: return node.value;
    case Node::N: return n;
    case Node::Not: return !a();
    case Node::Mul: return a() * b();
    case Node::Div: {
        const unsigned long long divisor = b();
        return divisor ? a() / divisor : 0;
    }
    case Node::Mod: {
        const unsigned long long divisor = b();
        return divisor ? a() % divisor : 0;
    }
    case Node::Add: return a() + b();
    case Node::Sub: return a() - b();
    case Node::Less: return a() < b();
    case Node::Greater: return a() > b();
    case Node::LessEq: return a() <= b();
    case Node::GreaterEq: return a() >= b();
    case Node::Eq: return a() == b();
    case Node::NotEq: return a() != b();
    case Node::And: return a() && b();
    case Node::Or: return a() || b();
    case Node::Choose: return a() ? b() : eval(node.c, n);
    }
    return 0;
}
