/*
 * Holds small text helpers, of which the quoting and list functions lean on each other.
 * WriteDelimitedText quotes through QuoteIfContains, ReadDelimitedText takes that quoting apart
 * again, and both use the same blank test, so a change to one side must be matched on the other.
 */
#include "util/StringUtils.h"

#include "base/StringUtils.h"

bool IsEmptyStr(const QString &text)
{
    return text.isEmpty();
}

QString PadRight(const QString &text, int width)
{
    if (text.size() >= width)
        return text;
    return text + QString(width - text.size(), u' ');
}

QString ReplaceChar(QString text, QChar find, QChar replacement)
{
    return text.replace(find, replacement);
}

namespace {

std::u16string_view View(QStringView text) { return std::u16string_view(text.utf16(), size_t(text.size())); }

} // namespace

// The trim and the errno text live once, without Qt, in base/StringUtils.h.
QStringView TrimControls(QStringView text)
{
    const std::u16string_view trimmed = base::TrimControls(View(text));
    return QStringView(trimmed.data(), qsizetype(trimmed.size()));
}

QString TrimControls(const QString &text)
{
    // The view overload copies nothing; toString gives the caller text of its own.
    return TrimControls(QStringView(text)).toString();
}

QString TrimRightControls(const QString &text)
{
    // Only the length of the trimmed view matters: the cut is at the right end, so it is the
    // number of characters to keep.
    return text.left(qsizetype(base::TrimRightControls(View(text)).size()));
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(base::ErrnoText(error));
}

QString CutFirst(QString &list, QChar separator)
{
    const qsizetype pos = list.indexOf(separator);
    if (pos < 0) {
        QString all = list;
        list.clear();
        return all;
    }
    // "a,b" returns "a" and leaves "b"; "a," returns "a" and leaves an empty list.
    QString first = list.left(pos);
    list.remove(0, pos + 1);
    return first;
}

QString QuoteIfContains(const QString &text, const QString &chars)
{
    if (text.isEmpty())
        return text;
    bool quote = chars.isEmpty();
    for (qsizetype i = 0; !quote && i < chars.size(); ++i)
        quote = text.contains(chars.at(i));
    if (!quote)
        return text;
    QString inner = text;
    // Doubling comes before the outer quotes are added, so those stay single: a"b becomes "a""b".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString QuoteIfBlank(const QString &text)
{
    return QuoteIfContains(text, QStringLiteral(" \t\""));
}

bool MatchesOption(const QString &arg, const QString &name)
{
    if (arg.size() > name.size())
        return false;
    // Only `arg` is lowered, so `name` must be lower case to match. An empty `arg` matches every
    // name.
    return arg.toLower() == name.left(arg.size());
}

bool TakeOptionValue(QString &arg, const QString &name)
{
    const qsizetype colon = arg.indexOf(u':');
    // On a mismatch `arg` stays untouched, so the caller can try it against the next name.
    if (colon < 0 || !MatchesOption(arg.left(colon), name))
        return false;
    arg = arg.mid(colon + 1);
    return true;
}

QString ChangeCase(const QString &text, TTextChange change)
{
    switch (change) {
    case tcLower:
        return text.toLower();
    case tcUpper:
        return text.toUpper();
    case tcNone:
        break;
    }
    return text;
}

namespace {

bool isControlOrBlank(QChar c)
{
    // NUL is left out: the reader takes it as the end of the text and the writer tests for it
    // separately.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList ReadDelimitedText(const QString &text, QChar delimiter, bool strict)
{
    QStringList items;
    // Like a C string, a NUL ends the text.
    const qsizetype end = text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0));
    qsizetype p = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (p < end && isControlOrBlank(text.at(p)))
                ++p;
    };
    skipBlanks();
    while (p < end) {
        QString item;
        if (text.at(p) == u'"') {
            ++p;
            while (p < end) {
                if (text.at(p) == u'"') {
                    // Inside quotes a doubled quote stands for one and delimiters are plain text:
                    // "a,""b" gives a,"b as one item. A single quote ends the item; without one it
                    // runs to the end of the text.
                    if (p + 1 < end && text.at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            // In non-strict mode a blank also ends a bare item and no delimiter need follow: "a b,
            // c" gives three items.
            while (p < end && text.at(p) != delimiter && (strict || !isControlOrBlank(text.at(p))))
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        skipBlanks();
        if (p < end && text.at(p) == delimiter) {
            // A delimiter in last place stands for one more, empty item: "a," gives "a" and "".
            // The loop would end without adding it.
            if (p + 1 == end)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QString WriteDelimitedText(const QStringList &items, QChar delimiter, bool strict)
{
    // Written plainly, a single empty item would be empty text, which reads back as no items at
    // all.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        bool quote = false;
        for (QChar c : item) {
            if (c == delimiter || c == u'"' || c.unicode() == 0 || (!strict && isControlOrBlank(c))) {
                quote = true;
                break;
            }
        }
        if (i > 0)
            result += delimiter;
        // The empty `chars` forces the quotes, whatever character made them necessary.
        result += quote ? QuoteIfContains(item, QString()) : item;
    }
    return result;
}
