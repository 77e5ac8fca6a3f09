#include "engines/innoextract/InnoextractOutput.h"

#include <QRegularExpression>

bool ParseInnoextractHeadline(const QString &line, QString *name, QString *dataVersion)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Z][a-z]+ \"(.*)\" - setup data version (.+)$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    *name = match.captured(1);
    *dataVersion = match.captured(2).trimmed();
    return true;
}

bool ParseInnoextractFileLine(const QString &line, InnoextractListedFile *file)
{
    if (!line.startsWith(QLatin1String(" - \"")))
        return false;
    // The tail after the last path holds the language, size and flags; find
    // the closing quote after which such a tail (or nothing) follows.
    static const QRegularExpression tailPattern(QStringLiteral(
        "^((?: \\[[^\\]]*\\])*)(?: \\(([^)]*)\\))?((?: - [a-z][a-z ]*)*)$"));
    for (qsizetype close = line.lastIndexOf(QLatin1Char('"')); close > 3;
         close = line.lastIndexOf(QLatin1Char('"'), close - 1)) {
        const QRegularExpressionMatch tail = tailPattern.match(QStringView(line).mid(close + 1));
        if (!tail.hasMatch())
            continue;
        *file = InnoextractListedFile();
        file->paths = line.mid(4, close - 4).split(QStringLiteral("\", \""));
        const QString languages = tail.captured(1).trimmed();
        if (!languages.isEmpty())
            file->language = languages.mid(1, languages.indexOf(QLatin1Char(']')) - 1);
        file->sizeText = tail.captured(2);
        const QString flags = tail.captured(3);
        file->encrypted = flags.contains(QLatin1String(" - encrypted"));
        file->overwritten = flags.contains(QLatin1String(" - overwritten"));
        file->directory = file->paths.size() == 1 && file->paths.first().endsWith(QLatin1Char('/'));
        return true;
    }
    return false;
}

bool ParseInnoextractSizeLine(const QString &line, qint64 *size, QString *path, bool *directory)
{
    if (line.isEmpty())
        return false;
    if (line.endsWith(QLatin1Char('/'))) {
        *directory = true;
        *size = -1;
        *path = line;
        return true;
    }
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return false;
    bool ok = false;
    const qint64 value = QStringView(line).left(blank).toLongLong(&ok);
    if (!ok || value < 0)
        return false;
    *directory = false;
    *size = value;
    *path = line.mid(blank + 1);
    return true;
}

QString SplitRenameSuffix(const QString &renamed, const QSet<QString> &knownPaths, QString *suffix)
{
    suffix->clear();
    if (knownPaths.contains(renamed))
        return renamed;
    for (qsizetype at = renamed.size() - 1; at > 0; --at) {
        const QChar c = renamed.at(at);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            break;
        if (c != QLatin1Char('#') && c != QLatin1Char('@') && c != QLatin1Char('$'))
            continue;
        const QString head = renamed.left(at);
        if (knownPaths.contains(head)) {
            *suffix = renamed.mid(at);
            return head;
        }
    }
    return renamed;
}
