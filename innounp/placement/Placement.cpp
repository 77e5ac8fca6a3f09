#include "placement/Placement.h"

#include <QHash>
#include <QSet>

namespace {

bool IsDeviceName(const QString &component)
{
    // Windows reserves these names with any extension.
    const QString base = component.section(QLatin1Char('.'), 0, 0).trimmed().toLower();
    static const QSet<QString> devices = { QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
        QStringLiteral("nul"), QStringLiteral("conin$"), QStringLiteral("conout$") };
    if (devices.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("com")) || base.startsWith(QLatin1String("lpt")))
        && base.at(3) >= QLatin1Char('0') && base.at(3) <= QLatin1Char('9');
}

int Utf8Size(const QString &text) { return int(text.toUtf8().size()); }

// Cuts `text` to at most `bytes` UTF-8 bytes without splitting a character.
QString CutToBytes(const QString &text, int bytes)
{
    QString result;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString piece = text.mid(i, len);
        const int size = Utf8Size(piece);
        if (used + size > bytes)
            break;
        result += piece;
        used += size;
        i += len;
    }
    return result;
}

QString FitLength(const QString &name)
{
    if (Utf8Size(name) <= MaxComponentBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot > 0 ? name.mid(dot) : QString();
    if (Utf8Size(ext) > 32)
        ext.clear();
    return CutToBytes(name.left(name.size() - ext.size()), MaxComponentBytes - Utf8Size(ext)) + ext;
}

} // namespace

QString SafeComponent(const QString &component)
{
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        return QString();
    QString result;
    result.reserve(component.size());
    for (const QChar c : component) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringLiteral("<>:\"/\\|?*").contains(c))
            result += QLatin1Char('_');
        else
            result += c;
    }
    if (IsDeviceName(result))
        result.prepend(QLatin1Char('_'));
    return FitLength(result);
}

QStringList SafePathComponents(const QString &installPath)
{
    QStringList result;
    const QStringList parts = QString(installPath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        const QString safe = SafeComponent(part);
        if (!safe.isEmpty())
            result.append(safe);
    }
    if (Utf8Size(result.join(QLatin1Char('/'))) > MaxRelativePathBytes)
        return {};
    return result;
}

QString NumberedName(const QString &name, int number)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(",%1").arg(number);
    if (dot <= 0) {
        if (Utf8Size(name + suffix) <= MaxComponentBytes)
            return name + suffix;
        return CutToBytes(name, MaxComponentBytes - Utf8Size(suffix)) + suffix;
    }
    const QString ext = name.mid(dot);
    QString stem = name.left(dot) + suffix;
    if (Utf8Size(stem + ext) > MaxComponentBytes)
        stem = CutToBytes(name.left(dot), MaxComponentBytes - Utf8Size(suffix + ext)) + suffix;
    return stem + ext;
}

QList<PlacedEntry> PlanPlacement(const QStringList &paths, const QList<int> &selected, bool flat, bool allDuplicates,
    const QList<bool> &installedByDefault)
{
    QList<PlacedEntry> plan;
    plan.reserve(selected.size());
    QHash<QString, QList<int>> byTarget; // folded target -> positions in plan
    QList<QString> keys;
    for (int index : selected) {
        PlacedEntry placed;
        placed.entry = index;
        QStringList components = SafePathComponents(paths.value(index));
        if (components.isEmpty()) {
            placed.kind = PlacedEntry::BadName;
        } else {
            if (flat)
                components = QStringList { components.last() };
            placed.components = components;
            const QString key = components.join(QLatin1Char('/')).toCaseFolded();
            if (!byTarget.contains(key))
                keys.append(key);
            byTarget[key].append(int(plan.size()));
        }
        plan.append(placed);
    }
    QSet<QString> taken(keys.begin(), keys.end());
    for (const QString &key : std::as_const(keys)) {
        const QList<int> &group = byTarget.value(key);
        if (group.size() < 2)
            continue;
        if (!allDuplicates) {
            // The copy a default installation writes last is the one it
            // leaves; when it writes none of them, the last one.
            int keep = int(group.size()) - 1;
            for (int i = int(group.size()) - 1; i >= 0; --i) {
                if (installedByDefault.value(plan[group[i]].entry, true)) {
                    keep = i;
                    break;
                }
            }
            for (int i = 0; i < group.size(); ++i) {
                if (i == keep)
                    continue;
                plan[group[i]].kind = PlacedEntry::Duplicate;
                plan[group[i]].components.clear();
            }
            continue;
        }
        taken.remove(key); // the plain name is left to no one
        int number = 0;
        for (int position : group) {
            QStringList &components = plan[position].components;
            const QString name = components.last();
            QString candidateKey;
            do {
                components.last() = NumberedName(name, ++number);
                candidateKey = components.join(QLatin1Char('/')).toCaseFolded();
            } while (taken.contains(candidateKey));
            taken.insert(candidateKey);
        }
    }
    return plan;
}
