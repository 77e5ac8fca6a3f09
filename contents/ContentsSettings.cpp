/*
 * Carries the Contents window's size, splitter, columns and last folder to and from one section of
 * the ini file. Reading checks the numbers and leaves a setting at its unset value when they don't
 * fit. Writing clears the section first and then leaves out what is unset, so an unset value comes
 * back as unset.
 */
#include "contents/ContentsSettings.h"

#include "settings/IniFileUtils.h"

#include <QStringList>

namespace {

constexpr int MaxLength = 100000; // pixels: more is no saved window

// Gives exactly `count` numbers or an empty list, never a part of them: "300, 500" for 2 gives
// both, "300,-1" gives none.
QList<int> Numbers(const QString &text, int count)
{
    QList<int> numbers;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    if (parts.size() != count)
        return numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok || value < 0 || value > MaxLength)
            return {};
        numbers << value;
    }
    return numbers;
}

QString Text(const QList<int> &numbers)
{
    QStringList parts;
    for (const int number : numbers)
        parts << QString::number(number);
    return parts.join(u',');
}

} // namespace

TContentsSettings ReadContentsSettings(const TMemIniFile &ini)
{
    const QString section = QString::fromLatin1(ContentsSection);
    TContentsSettings settings;
    const int width = ini.ReadInteger(section, QStringLiteral("Width"), -1);
    const int height = ini.ReadInteger(section, QStringLiteral("Height"), -1);
    // Both or neither: a missing side arrives as -1 and discards the other.
    if (width > 0 && height > 0 && width <= MaxLength && height <= MaxLength)
        settings.Size = QSize(width, height);
    settings.Splitter = Numbers(ini.ReadString(section, QStringLiteral("Splitter"), QString()), 2);
    // A list of another length is dropped, so this count must change along with the number of
    // saved columns.
    settings.Columns = Numbers(ini.ReadString(section, QStringLiteral("Columns"), QString()), 5);
    settings.LastFolder = ini.ReadString(section, QStringLiteral("LastFolder"), QString());
    return settings;
}

void WriteContentsSettings(TMemIniFile &ini, const TContentsSettings &settings)
{
    const QString section = QString::fromLatin1(ContentsSection);
    // Without this, a value that is now unset would keep its old entry, since the lines below skip
    // it.
    ini.EraseSection(section);
    if (settings.Size.isValid()) {
        ini.WriteInteger(section, QStringLiteral("Width"), settings.Size.width());
        ini.WriteInteger(section, QStringLiteral("Height"), settings.Size.height());
    }
    if (!settings.Splitter.isEmpty())
        ini.WriteString(section, QStringLiteral("Splitter"), Text(settings.Splitter));
    if (!settings.Columns.isEmpty())
        ini.WriteString(section, QStringLiteral("Columns"), Text(settings.Columns));
    if (!settings.LastFolder.isEmpty())
        ini.WriteString(section, QStringLiteral("LastFolder"), settings.LastFolder);
}
