// Reader of GNU gettext message catalogs (.mo), either byte order. Catalogs
// are outside input: every table entry is checked against the file's size
// before it is used, so a damaged file is rejected instead of read past its end.
#pragma once

#include "i18n/PluralForms.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class MoFile
{
public:
    // Catalogs of a desktop program stay far below this; anything larger is
    // not a catalog we want to hold in memory.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // False, with a reason in `error`, for a missing, unreadable or damaged
    // file. A failed load leaves the catalog empty.
    bool load(const QString &fileName, QString *error = nullptr);
    bool loadFromData(const QByteArray &data, QString *error = nullptr);

    // The translation of `msgid` (UTF-8 key), or a null string when the
    // catalog has none. The header entry (empty msgid) is not a translation.
    QString lookup(const QByteArray &msgid) const;
    bool contains(const QByteArray &msgid) const { return m_messages.contains(msgid); }
    // The form of a plural entry (keyed by its singular) for the count `n`,
    // chosen by the header's Plural-Forms; null when the catalog has none.
    QString lookupPlural(const QByteArray &msgid, unsigned long long n) const;

    qsizetype count() const { return m_messages.size(); }
    bool bigEndian() const { return m_bigEndian; }
    void clear();

private:
    QHash<QByteArray, QString> m_messages;
    QHash<QByteArray, QStringList> m_plurals;
    PluralRule m_rule;
    bool m_bigEndian = false;
};
