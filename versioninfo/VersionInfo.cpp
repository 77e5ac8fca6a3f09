/*
 * Reads the version strings of an executable file and builds the program's own title, version and
 * date texts from them. The file queries go through ReadResource and pick values by key, so a
 * missing key gives an empty string, while a file without readable version data gives false or the
 * caller's default. InitProgramInfo fills the shared ProgramVersionInfo, ProgramFile, ProgVersName
 * and ProgVersDate. ProgramVersionText works from the first two, so it is meant to run after them.
 */
#include "versioninfo/VersionInfo.h"

#include "base/VersionResource.h"
#include "i18n/Translate.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <limits>

TFileVersionInfo ProgramVersionInfo;
QString ProgVersName;
QString ProgVersDate;

namespace {

// Path from the latest InitProgramInfo call; ProgramVersionText reads this file again when
// ProgramVersionInfo holds no version.
QString ProgramFile;

// A whole decimal number, leading blanks allowed; false for anything else.
bool ParseInteger(const QString &text, qint32 &value)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    // A text that is empty, all blanks or just a sign has no digits and is refused.
    if (i == text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        // The extra 1 lets 2147483648 pass here because "-2147483648" is valid; the range check
        // below refuses it without the minus.
        if (result > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result > std::numeric_limits<qint32>::max() || result < std::numeric_limits<qint32>::min())
        return false;
    value = qint32(result);
    return true;
}

// The shared reader, opened by the name's exact bytes.
bool ReadResource(const QString &fileName, VersionResource &resource)
{
    return ReadVersionResource(BytesOfName(fileName).toStdString(), resource);
}

QString Value(const VersionResource &resource, const char *key)
{
    const std::string *found = resource.find(key);
    return found ? QString::fromUtf8(*found) : QString();
}

QString WithoutLastPart(const QString &version)
{
    const qsizetype dot = version.lastIndexOf(u'.');
    return dot < 0 ? version : version.left(dot);
}

} // namespace

bool ReadVersionInfo(const QString &fileName, TFileVersionInfo &info)
{
    // Cleared first, so a failed read leaves empty strings and not those of an earlier file.
    info = TFileVersionInfo();
    VersionResource resource;
    if (!ReadResource(fileName, resource))
        return false;
    const auto value = [&](const char *key) { return TrimRightControls(Value(resource, key)); };
    info.Company = value("CompanyName");
    info.Description = value("FileDescription");
    info.Version = value("FileVersion");
    info.InternalName = value("InternalName");
    info.Copyright = value("LegalCopyright");
    info.Comments = value("Comments");
    return true;
}

bool ReadFileVersion(const QString &fileName, QString &version)
{
    version.clear();
    VersionResource resource;
    if (!ReadResource(fileName, resource))
        return false;
    version = Value(resource, "FileVersion");
    return true;
}

bool ReadVersionNumbers(const QString &fileName, TVersionNumbers &numbers)
{
    numbers = TVersionNumbers();
    QString text;
    if (!ReadFileVersion(fileName, text))
        return false;
    qint32 *fields[] = {&numbers.Major, &numbers.Minor, &numbers.Release, &numbers.Build};
    // "5.1.x.7" gives 5, 1, 0, 0: the first bad part ends the loop and the remaining fields keep
    // their zeros. Once the last part is taken the text is empty, which ParseInteger refuses, so
    // "1.2" stops at Release. The result is still true, as the file did have version information.
    for (qint32 *field : fields) {
        const qsizetype dot = text.indexOf(u'.');
        const QString part = dot < 0 ? text : text.left(dot);
        text = dot < 0 ? QString() : text.mid(dot + 1);
        if (!ParseInteger(part, *field))
            break;
    }
    return true;
}

QString ShortFileVersion(const QString &fileName, const QString &defaultText)
{
    TFileVersionInfo info;
    if (!ReadVersionInfo(fileName, info))
        return defaultText;
    return WithoutLastPart(info.Version);
}

QString VersionText(const QString &version, int parts)
{
    QString text = version;
    const qsizetype dots = text.count(u'.');
    if (parts >= 0 && dots >= parts) {
        for (qsizetype i = 0; i < dots - parts + 1; ++i)
            text = WithoutLastPart(text);
    }
    return LoadResString("Version") + u' ' + text;
}

QString ProgramVersionText(int parts, const QString &defaultText)
{
    QString version = ProgramVersionInfo.Version;
    // The fallback has already lost its last part before VersionText cuts further. The default
    // serves when the file cannot be read; a file with an empty FileVersion yields an empty text.
    if (version.isEmpty())
        version = ShortFileVersion(ProgramFile, defaultText);
    return VersionText(version, parts);
}

TProgramInfo InitProgramInfo(const QString &programName, const QString &versionText,
                             const QString &copyright, int parts)
{
    return InitProgramInfo(QCoreApplication::applicationFilePath(), programName, versionText,
                           copyright, parts);
}

TProgramInfo InitProgramInfo(const QString &programFile, const QString &programName,
                             const QString &versionText, const QString &copyright, int parts)
{
    // Must precede the ProgramVersionText call below, whose fallback reads this path.
    ProgramFile = programFile;
    if (ReadVersionInfo(programFile, ProgramVersionInfo)) {
        if (ProgramVersionInfo.InternalName.isEmpty())
            ProgramVersionInfo.InternalName = programName;
    } else {
        ProgramVersionInfo.InternalName = programName;
        // The built-in text may carry a leading blank; the title adds its own.
        ProgramVersionInfo.Version = TrimControls(versionText);
        ProgramVersionInfo.Copyright = copyright;
    }
    TProgramInfo info;
    info.Title = ProgramVersionInfo.InternalName + QStringLiteral(" (")
                 + ProgramVersionText(parts, QStringLiteral("0.0.0.0")) + u')';
    const QDateTime modified = QFileInfo(programFile).lastModified();
    // A file that does not exist has no valid time, and Date then stays empty.
    if (modified.isValid())
        info.Date = QLocale().toString(modified.date(), QLocale::ShortFormat);
    ProgVersName = info.Title;
    ProgVersDate = info.Date;
    return info;
}
