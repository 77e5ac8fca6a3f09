// History lists (recent setup files, folders, filters): most recent first,
// without duplicates, kept as numbered entries of one settings section.
#pragma once

#include <QString>
#include <QStringList>

class TMemIniFile;

// Fills `list` from entries prefix0 .. prefix<maxCount-1> of `section`;
// an empty prefix means "History". A missing section leaves `list` alone.
// With `replaceQuotes`, "#" in a stored item stands for a double quote.
void LoadHistory(const TMemIniFile &ini, const QString &section, const QString &prefix, QStringList &list,
                 int maxCount, bool replaceQuotes);
// The same on a settings file opened and released here; never writes.
void LoadHistory(const QString &iniName, const QString &section, const QString &prefix, QStringList &list,
                 int maxCount, bool replaceQuotes);

// Writes the first `maxCount` items into `section` in memory; `erase` drops
// the section first (an empty list then leaves no section at all).
void SaveHistory(TMemIniFile &ini, const QString &section, const QString &prefix, bool erase,
                 const QStringList &list, int maxCount, bool replaceQuotes);
// The same on a settings file opened here and written at once. Throws
// EIniFileError when writing fails; the old file then stays as it was.
void SaveHistory(const QString &iniName, const QString &section, const QString &prefix, bool erase,
                 const QStringList &list, int maxCount, bool replaceQuotes);

// The list after choosing `text`: it moves (or is inserted) to the top,
// written as given; an existing entry is found by exact comparison ignoring
// case. A new text drops the last entry once `maxCount` is reached. An empty
// text changes nothing. Pure, so that a combo box can apply it to its items.
QStringList AddedToHistory(const QStringList &list, const QString &text, int maxCount);
void AddToHistory(QStringList &list, const QString &text, int maxCount);
