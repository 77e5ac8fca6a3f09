/*
 * Reads and writes the markup inside the output list's entries. MachineSpan packs words for
 * programs into a hidden span, MachineWords finds them again by key and MachineCount takes a
 * number out of them; StripMarkers removes all markup, WithoutMachineSpans just these spans.
 */
#include "driver/OutputText.h"

#include "util/StringUtils.h"

QString StripMarkers(QStringView text)
{
    QString result;
    result.reserve(text.size());
    ScanMarkup(text, [&](const TMarkupPiece &piece) { result += piece.text; });
    return result;
}

QString FormatInfoLine(const QString &caption, const QString &value)
{
    return QStringLiteral("<0>") + PadRight(caption, InfoCaptionWidth) + QStringLiteral("<2>") + value;
}

namespace {

constexpr QStringView SpanStart = u"<m:";

} // namespace

QString MachineSpan(QStringView words)
{
    QString text = words.toString();
    // Nothing in it may end the span early.
    text.replace(u'>', u' ');
    return SpanStart.toString() + text + u'>';
}

QString MachineWords(QStringView line, QStringView key)
{
    for (qsizetype at = line.indexOf(SpanStart); at >= 0; at = line.indexOf(SpanStart, at + 1)) {
        const qsizetype end = line.indexOf(u'>', at);
        if (end < 0)
            break;
        const QStringView words = line.mid(at + SpanStart.size(), end - at - SpanStart.size());
        // Empty but not null: callers test isNull() to learn whether the span was there.
        if (words == key)
            return QStringLiteral("");
        // The blank must follow the key, so "stop" does not match a span of "stopped".
        if (words.startsWith(key) && words.size() > key.size() && words.at(key.size()) == u' ')
            return words.mid(key.size() + 1).toString();
    }
    return QString();
}

QString WithoutMachineSpans(QStringView line)
{
    QString result;
    qsizetype from = 0;
    for (qsizetype at = line.indexOf(SpanStart); at >= 0; at = line.indexOf(SpanStart, from)) {
        const qsizetype end = line.indexOf(u'>', at);
        // A span that is never closed stays in the result as text.
        if (end < 0)
            break;
        result += line.mid(from, at - from);
        from = end + 1;
    }
    result += line.mid(from);
    return result;
}

qint64 MachineCount(QStringView words, QStringView name)
{
    for (const QStringView word : words.split(u' ', Qt::SkipEmptyParts)) {
        // Asking for "=" right after the name keeps "fail" from matching "failed=2". A value that
        // is no number gives -1, like an absent one.
        if (word.size() > name.size() && word.startsWith(name) && word.at(name.size()) == u'=') {
            bool ok = false;
            const qint64 value = word.mid(name.size() + 1).toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}
