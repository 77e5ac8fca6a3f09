/*
 * Splits Pascal source into coloured spans, one line at a time. PascalSpans scans from left to
 * right and lets the first character of each token choose the branch, which then consumes the
 * token whole, so comment marks inside strings and quotes inside comments have no effect. The one
 * thing that passes between lines is the state, which tells whether a block comment is still open
 * and which kind. Lines must therefore be given in order, beginning with the state Code. Text
 * without a span is plain.
 */
#include "contents/PascalSyntax.h"

#include <QSet>

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool IsPascalKeyword(QStringView word)
{
    // Built on the first call and shared by later ones. The words are in lower case, which is why
    // the lookup lowers its argument.
    static const QSet<QString> keywords = [] {
        QSet<QString> set;
        for (const char *word :
             {"and", "array", "as", "begin", "case", "class", "const", "constructor", "destructor", "div", "do",
              "downto", "else", "end", "except", "external", "finally", "for", "forward", "function", "goto", "if",
              "implementation", "in", "inherited", "interface", "is", "label", "mod", "nil", "not", "object", "of",
              "or", "out", "private", "procedure", "program", "property", "protected", "public", "published",
              "raise", "record", "repeat", "set", "shl", "shr", "then", "to", "try", "type", "unit", "until",
              "uses", "var", "while", "with", "xor"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    // The longest keyword, "implementation", has 14 letters, so longer names are turned away
    // before a string is made for them.
    return word.size() <= 14 && keywords.contains(word.toString().toLower());
}

std::vector<TPascalSpan> PascalSpans(QStringView line, TPascalState &state)
{
    std::vector<TPascalSpan> spans;
    const int length = int(line.size());
    // Takes an end position but stores a length. Empty ranges are dropped, so an empty line inside
    // a comment gives no span.
    auto add = [&spans](int start, int end, TPascalToken kind) {
        if (end > start)
            spans.push_back({start, end - start, kind});
    };
    int at = 0;
    // A comment carried over from the line before.
    if (state != TPascalState::Code) {
        // Each kind of comment is closed only by its own mark: a "}" inside "(* ... *)" is
        // ordinary text.
        const QString closing = state == TPascalState::BraceComment ? QStringLiteral("}") : QStringLiteral("*)");
        const qsizetype end = line.indexOf(closing);
        // The state is left alone here, so the next line starts inside the same comment.
        if (end < 0) {
            add(0, length, TPascalToken::Comment);
            return spans;
        }
        at = int(end + closing.size());
        add(0, at, TPascalToken::Comment);
        state = TPascalState::Code;
    }
    while (at < length) {
        const QChar c = line[at];
        // Tested before the block comments, so a "{" after "//" opens nothing and the state stays
        // Code.
        if (c == u'/' && at + 1 < length && line[at + 1] == u'/') {
            add(at, length, TPascalToken::Comment);
            break;
        }
        if (c == u'{' || (c == u'(' && at + 1 < length && line[at + 1] == u'*')) {
            const bool brace = c == u'{';
            const QString closing = brace ? QStringLiteral("}") : QStringLiteral("*)");
            // The search starts behind the opening mark. Otherwise the star in "(*)" would serve
            // twice and close the comment it has just opened.
            const qsizetype end = line.indexOf(closing, at + (brace ? 1 : 2));
            if (end < 0) {
                add(at, length, TPascalToken::Comment);
                state = brace ? TPascalState::BraceComment : TPascalState::ParenComment;
                break;
            }
            add(at, int(end + closing.size()), TPascalToken::Comment);
            at = int(end + closing.size());
            continue;
        }
        if (c == u'\'' || c == u'#') {
            // 'text', 'it''s', #13#10 and any mix of them: one string.
            const int start = at;
            // Each round takes one quoted piece or one character code, and the loop goes on while
            // another follows directly. In #13#10'a' three rounds make a single span.
            while (at < length && (line[at] == u'\'' || line[at] == u'#')) {
                if (line[at] == u'#') {
                    ++at;
                    if (at < length && line[at] == u'$')
                        ++at;
                    while (at < length && IsHexDigit(line[at]))
                        ++at;
                    continue;
                }
                ++at;
                while (at < length) {
                    if (line[at] == u'\'') {
                        // A doubled quote is a quote within the text. In 'it''s' both are stepped
                        // over and the piece ends at the last one.
                        if (at + 1 < length && line[at + 1] == u'\'') {
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    // A string without its closing quote runs to the end of the line and no
                    // further, because strings leave the state untouched.
                    ++at;
                }
            }
            add(start, at, TPascalToken::String);
            continue;
        }
        // A "$" with no hex digit behind it is no number and is passed over as plain text at the
        // end of the loop.
        if (c.isDigit() || (c == u'$' && at + 1 < length && IsHexDigit(line[at + 1]))) {
            const int start = at;
            if (c == u'$') {
                ++at;
                while (at < length && IsHexDigit(line[at]))
                    ++at;
            } else {
                while (at < length && line[at].isDigit())
                    ++at;
                // A fraction, not the ".." of a range.
                if (at + 1 < length && line[at] == u'.' && line[at + 1].isDigit()) {
                    ++at;
                    while (at < length && line[at].isDigit())
                        ++at;
                }
                if (at < length && (line[at] == u'e' || line[at] == u'E')) {
                    // Looks ahead with a second index and moves `at` only if a digit follows.
                    // "1e+5" is one number, while in "2else" the number is just 2 and "else" is
                    // still read as a word.
                    int exponent = at + 1;
                    if (exponent < length && (line[exponent] == u'+' || line[exponent] == u'-'))
                        ++exponent;
                    if (exponent < length && line[exponent].isDigit()) {
                        at = exponent;
                        while (at < length && line[at].isDigit())
                            ++at;
                    }
                }
            }
            add(start, at, TPascalToken::Number);
            continue;
        }
        if (IsNameStart(c)) {
            const int start = at;
            while (at < length && IsNamePart(line[at]))
                ++at;
            // A name after a dot is a member ("Form.Label"), never a keyword.
            const bool member = start > 0 && line[start - 1] == u'.';
            // Other names are consumed without a span. Taking the whole name first keeps the "end"
            // in "Append" from being coloured.
            if (!member && IsPascalKeyword(line.mid(start, at - start)))
                add(start, at, TPascalToken::Keyword);
            continue;
        }
        // Spaces, operators and punctuation end up here. The step is needed for the loop to end,
        // as no branch above has moved `at`.
        ++at;
    }
    return spans;
}
