/*
 * Stores a list of texts as numbered entries of one INI section, reads it back, and moves a chosen
 * text to its top. The overloads that take a file name open the file and hand over to those that
 * work on an open TMemIniFile; of these two, only the saving one writes to disk.
 */
#include "settings/ListUtils.h"

#include "settings/IniFileUtils.h"
#include "util/StringUtils.h"

namespace {

QString EntryPrefix(const QString &prefix)
{
    return prefix.isEmpty() ? QStringLiteral("History") : prefix;
}

} // namespace

void LoadHistory(const TMemIniFile &ini, const QString &section, const QString &prefix, QStringList &list,
                 int maxCount, bool replaceQuotes)
{
    if (!ini.SectionExists(section))
        return;
    const QString name = EntryPrefix(prefix);
    list.clear();
    for (int i = 0; i < maxCount; ++i) {
        QString text = ini.ReadString(section, name + QString::number(i), QString());
        // Gaps are skipped: entries 0 and 2 alone give a list of two.
        if (text.isEmpty())
            continue;
        if (replaceQuotes)
            text = ReplaceChar(text, u'#', u'"');
        list << text;
    }
}

void LoadHistory(const QString &iniName, const QString &section, const QString &prefix, QStringList &list,
                 int maxCount, bool replaceQuotes)
{
    const TMemIniFile ini(iniName);
    LoadHistory(ini, section, prefix, list, maxCount, replaceQuotes);
}

void SaveHistory(TMemIniFile &ini, const QString &section, const QString &prefix, bool erase,
                 const QStringList &list, int maxCount, bool replaceQuotes)
{
    const QString name = EntryPrefix(prefix);
    // Without erasing, saving three items over five leaves the old entries 3 and 4 in place.
    if (erase)
        ini.EraseSection(section);
    // A negative maxCount counts as 0 and stores nothing.
    const qsizetype count = qMin(qsizetype(qMax(maxCount, 0)), list.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString &item = list[i];
        ini.WriteString(section, name + QString::number(i), replaceQuotes ? ReplaceChar(item, u'"', u'#') : item);
    }
}

void SaveHistory(const QString &iniName, const QString &section, const QString &prefix, bool erase,
                 const QStringList &list, int maxCount, bool replaceQuotes)
{
    TMemIniFile ini(iniName);
    SaveHistory(ini, section, prefix, erase, list, maxCount, replaceQuotes);
    ini.UpdateFile();
}

QStringList AddedToHistory(const QStringList &list, const QString &text, int maxCount)
{
    if (text.isEmpty())
        return list;
    QStringList result = list;
    qsizetype found = -1;
    for (qsizetype i = 0; i < result.size() && found < 0; ++i)
        if (result[i].compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0) {
        // Makes room before the insertion: a full list of 10 drops to 9 and ends at 10 again.
        if (!result.isEmpty() && result.size() >= maxCount)
            result.removeLast();
        result.prepend(text);
    } else {
        result.move(found, 0);
        // Takes over the new spelling, as the match ignored case.
        result[0] = text;
    }
    return result;
}

void AddToHistory(QStringList &list, const QString &text, int maxCount)
{
    list = AddedToHistory(list, text, maxCount);
}
