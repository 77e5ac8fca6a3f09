/*
 * Writes each chosen path as one line and counts apart what it leaves out, so Count can be lower
 * than the number chosen.
 */
#include "contents/EntryList.h"

#include <QSet>

TEntryList MakeEntryList(const std::vector<TContentsEntry> &entries, const std::vector<int> &chosen)
{
    TEntryList list;
    QSet<QByteArray> written;
    for (const int index : chosen) {
        if (index < 0 || size_t(index) >= entries.size())
            continue;
        const TContentsEntry &entry = entries[size_t(index)];
        if (entry.External) {
            ++list.External;
            continue;
        }
        // The stored bytes come first because a round trip through QString could change a name
        // that is not valid UTF-8.
        const QByteArray line = entry.PathBytes.isEmpty() ? entry.Path.toUtf8() : entry.PathBytes;
        if (line.contains('\n') || line.contains('\r')) {
            list.Refused.append(entry.Path);
            continue;
        }
        if (written.contains(line))
            continue;
        written.insert(line);
        list.Bytes += line;
        list.Bytes += '\n';
        ++list.Count;
    }
    return list;
}
