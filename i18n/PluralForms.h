// The "Plural-Forms" rule of a message catalog's header ("nplurals=2;
// plural=(n != 1);"): which of a translation's forms a count takes. The
// rule is outside input, so it is parsed with a depth limit and evaluated
// without ever dividing by zero.
#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

class PluralRule
{
public:
    // Germanic default (n != 1) with two forms: the rule of a catalog whose
    // header names none.
    PluralRule();
    // Reads the header's value; false (the rule unchanged) when it is not
    // one the gettext grammar allows.
    bool parse(const QByteArray &pluralForms);

    int count() const { return m_count; }
    // The form for `n`, always within 0 .. count()-1.
    int formFor(unsigned long long n) const;

    struct Node {
        enum Op { Number, N, Not, Mul, Div, Mod, Add, Sub, Less, Greater, LessEq, GreaterEq, Eq, NotEq, And, Or,
                  Choose } op = Number;
        unsigned long long value = 0;
        int a = -1, b = -1, c = -1; // operands, indexes into the nodes
    };

private:
    unsigned long long eval(int node, unsigned long long n) const;

    int m_count = 2;
    std::vector<Node> m_nodes;
    int m_root = -1;
};
