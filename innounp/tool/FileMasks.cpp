#include "tool/FileMasks.h"

namespace {

QString NormalisePath(const QString &text)
{
    QString result = text.toCaseFolded();
    result.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return result;
}

bool MatchFolded(QStringView pattern, QStringView text)
{
    // Greedy match with one backtrack point: linear in practice and never
    // exponential, whatever the number of stars.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

bool WildcardMatch(const QString &pattern, const QString &text)
{
    return MatchFolded(pattern.toCaseFolded(), text.toCaseFolded());
}

FileMasks::FileMasks(const QStringList &masks)
{
    for (const QString &mask : masks) {
        if (mask.isEmpty())
            continue;
        QString pattern = NormalisePath(mask);
        // "*.*" means every file, also names without a dot.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        const bool wholePath = pattern.contains(QLatin1Char('\\'));
        if (wholePath && pattern.startsWith(QLatin1Char('\\')))
            pattern.remove(0, 1);
        m_masks.append({ pattern, wholePath });
    }
}

bool FileMasks::selects(const QString &installPath) const
{
    if (m_masks.isEmpty())
        return true;
    const QString path = NormalisePath(installPath);
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    for (const Mask &mask : m_masks) {
        if (MatchFolded(mask.pattern, mask.wholePath ? QStringView(path) : name))
            return true;
    }
    return false;
}
