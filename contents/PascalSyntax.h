// The pieces of a line of Pascal (the [Code] of an installer, Pascal Script)
// a viewer colours: keywords, strings and character codes, comments and
// numbers. Line by line, as a highlighter sees the text: a comment in
// braces or "(* *)" may go on over lines, carried in the state.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

enum class TPascalToken { Keyword, String, Comment, Number };

struct TPascalSpan {
    int Start = 0;
    int Length = 0;
    TPascalToken Kind = TPascalToken::Keyword;
    bool operator==(const TPascalSpan &other) const = default;
};

// The state between lines.
enum class TPascalState { Code = 0, BraceComment = 1, ParenComment = 2 };

// Spans in the order of the line; `state` is the state before the line and
// afterwards the state after it.
std::vector<TPascalSpan> PascalSpans(QStringView line, TPascalState &state);

// A name is a keyword (in any letter case).
bool IsPascalKeyword(QStringView word);
