#include "i18n/MoFile.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr quint32 MoMagic = 0x950412de;

struct Reader {
    const QByteArray &data;
    bool big;

    quint32 word(qint64 offset) const
    {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + offset;
        return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
};

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

void MoFile::clear()
{
    m_messages.clear();
    m_plurals.clear();
    m_rule = PluralRule();
    m_bigEndian = false;
}

bool MoFile::load(const QString &fileName, QString *error)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    if (file.size() > MaxFileSize)
        return fail(error, QStringLiteral("catalog too large"));
    return loadFromData(file.read(MaxFileSize + 1), error);
}

bool MoFile::loadFromData(const QByteArray &data, QString *error)
{
    clear();
    const qint64 size = data.size();
    if (size > MaxFileSize)
        return fail(error, QStringLiteral("catalog too large"));
    if (size < 20)
        return fail(error, QStringLiteral("catalog header truncated"));

    bool big;
    if (qFromLittleEndian<quint32>(data.constData()) == MoMagic)
        big = false;
    else if (qFromBigEndian<quint32>(data.constData()) == MoMagic)
        big = true;
    else
        return fail(error, QStringLiteral("not a message catalog"));

    const Reader in{data, big};
    // Minor revisions only add optional tables; a new major one changes the layout.
    if ((in.word(4) >> 16) > 1)
        return fail(error, QStringLiteral("unknown catalog revision"));

    const qint64 count = in.word(8);
    const qint64 originals = in.word(12);
    const qint64 translations = in.word(16);
    // 64-bit sums: none of these can overflow, whatever the file claims.
    if (originals + count * 8 > size || translations + count * 8 > size)
        return fail(error, QStringLiteral("string tables past the end of the catalog"));

    // A string is (length, offset) with a NUL after the last byte. Strings
    // are viewed in place; in an honest catalog each is stored once, so the
    // total length is capped to keep a file of many entries pointing at one
    // huge string from costing time out of all proportion to its size.
    qint64 total = 0;
    // `whole` gets every NUL-separated part (the forms of a plural entry).
    auto stringAt = [&](qint64 table, qint64 index, QByteArray *out, QByteArray *whole) {
        const qint64 length = in.word(table + index * 8);
        const qint64 offset = in.word(table + index * 8 + 4);
        if (offset + length >= size || data.at(offset + length) != '\0')
            return false;
        total += length;
        if (total > 2 * size)
            return false;
        // Plural entries hold "singular\0plural"; the singular is the key.
        const char *text = data.constData() + offset;
        *out = QByteArray::fromRawData(text, qstrnlen(text, length));
        *whole = QByteArray::fromRawData(text, length);
        return true;
    };

    struct Entry {
        QByteArray original, translation, forms;
        bool plural;
    };
    QList<Entry> entries;
    entries.reserve(qMin<qint64>(count, 4096));
    QByteArray header;
    for (qint64 i = 0; i < count; ++i) {
        QByteArray original, translation, wholeOriginal, forms;
        if (!stringAt(originals, i, &original, &wholeOriginal) || !stringAt(translations, i, &translation, &forms))
            return fail(error, QStringLiteral("string %1 lies past the end of the catalog").arg(i));
        if (original.isEmpty())
            header = translation;
        else if (!translation.isEmpty())
            entries.append({original, translation, forms, wholeOriginal.size() > original.size()});
    }

    // Catalogs are UTF-8 as a rule; a translator's editor may have written
    // another charset that the header names. Unknown ones are read as UTF-8.
    // Stateless: every text is complete, a cut sequence at its end is invalid.
    constexpr auto flags = QStringConverter::Flag::Stateless;
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    const qsizetype charset = header.indexOf("charset=");
    if (charset >= 0) {
        QByteArray name = header.mid(charset + 8);
        name.truncate(name.indexOf('\n') < 0 ? name.size() : name.indexOf('\n'));
        QStringDecoder named(name.trimmed().constData(), flags);
        if (named.isValid())
            decoder = std::move(named);
    }

    QHash<QByteArray, QString> messages;
    QHash<QByteArray, QStringList> plurals;
    messages.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries)) {
        if (messages.contains(entry.original))
            continue;
        const QByteArray key(entry.original.constData(), entry.original.size());
        messages.insert(key, decoder.decode(entry.translation));
        if (entry.plural) {
            QStringList forms;
            for (const QByteArray &form : entry.forms.split('\0'))
                forms.append(decoder.decode(form));
            plurals.insert(key, forms);
        }
    }
    PluralRule rule;
    const qsizetype pluralForms = header.indexOf("Plural-Forms:");
    if (pluralForms >= 0) {
        QByteArray value = header.mid(pluralForms + 13);
        value.truncate(value.indexOf('\n') < 0 ? value.size() : value.indexOf('\n'));
        // A rule gettext would not read leaves the English one.
        rule.parse(value);
    }
    m_messages = std::move(messages);
    m_plurals = std::move(plurals);
    m_rule = rule;
    m_bigEndian = big;
    return true;
}

QString MoFile::lookup(const QByteArray &msgid) const
{
    return m_messages.value(msgid);
}

QString MoFile::lookupPlural(const QByteArray &msgid, unsigned long long n) const
{
    const auto found = m_plurals.constFind(msgid);
    if (found == m_plurals.constEnd())
        return QString();
    const QString form = found.value().value(m_rule.formFor(n));
    return form.isEmpty() ? QString() : form;
}
