#include "ContentsFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace {

struct TVersionFacts {
    const char *compiler;
    const char *dataVersion;
    const char *releases;
};

const TVersionFacts Versions[] = {
    {"5.5.1", "5.5.0", "5.5.0 – 5.5.5"}, {"5.5.6", "5.5.6", "5.5.6"},
    {"5.5.9", "5.5.7", "5.5.7 – 5.6.1"}, {"5.6.1", "5.5.7", "5.5.7 – 5.6.1"},
    {"6.0.2", "6.0.0", "6.0.0 – 6.0.5"}, {"6.0.5", "6.0.0", "6.0.0 – 6.0.5"},
    {"6.2.0", "6.1.0", "6.1.0 – 6.2.2"}, {"6.3.1", "6.3.0", "6.3.0 – 6.3.3"},
    {"6.4.1", "6.4.0.1", "6.4.0 – 6.4.3"}, {"6.5.4", "6.5.2", "6.5.2 – 6.5.4"},
    {"6.6.1", "6.6.1", "6.6.1"},
};

const TVersionFacts &FactsOf(const QString &version)
{
    for (const TVersionFacts &facts : Versions)
        if (version == QLatin1String(facts.compiler))
            return facts;
    qFatal("unknown fixture version %s", qPrintable(version));
}

bool AtLeast(const QString &version, int major, int minor)
{
    const QStringList parts = version.split(u'.');
    const int a = parts.value(0).toInt(), b = parts.value(1).toInt();
    return a > major || (a == major && b >= minor);
}

QString Expand(QString text, const QString &version)
{
    text.replace(QStringLiteral("{#PF}"), AtLeast(version, 6, 0) ? QStringLiteral("{autopf}") : QStringLiteral("{pf}"));
    return text;
}

QJsonObject SetupObject(const QString &script, const QString &version)
{
    const QJsonObject manifest = FixtureManifest(script);
    const QJsonObject values = manifest.value(QStringLiteral("setup")).toObject();
    const TVersionFacts &facts = FactsOf(version);
    const bool unicode = version != QLatin1String("5.5.1");
    QString id = QStringLiteral("Inno Setup Setup Data (%1)").arg(QLatin1String(facts.dataVersion));
    if (unicode && !AtLeast(version, 6, 3))
        id += QStringLiteral(" (u)");
    QString compression = QStringLiteral("lzma2");
    const QString asked = values.value(QStringLiteral("Compression")).toString();
    if (asked.startsWith(QLatin1String("zip")))
        compression = QStringLiteral("zlib");
    else if (asked.startsWith(QLatin1String("bzip")))
        compression = QStringLiteral("bzip2");
    const bool password = values.contains(QStringLiteral("Password"));
    const bool encrypted = password && values.value(QStringLiteral("Encryption")).toString() == QLatin1String("yes");
    QJsonObject setup{
        {QStringLiteral("file"), QFileInfo(FixtureSetupFile(script, version)).fileName()},
        {QStringLiteral("size"), QFileInfo(FixtureSetupFile(script, version)).size()},
        {QStringLiteral("dataVersion"), QLatin1String(facts.dataVersion)},
        {QStringLiteral("dataId"), id},
        {QStringLiteral("unicode"), unicode},
        {QStringLiteral("compilerVersions"), QString::fromUtf8(facts.releases)},
        {QStringLiteral("compression"), compression},
        {QStringLiteral("solid"), values.value(QStringLiteral("SolidCompression")).toString() == QLatin1String("yes")},
        {QStringLiteral("encryption"), encrypted ? QStringLiteral("files") : QStringLiteral("none")},
        {QStringLiteral("passwordNeeded"), encrypted},
        {QStringLiteral("passwordGiven"), false},
    };
    if (encrypted)
        setup.insert(QStringLiteral("cipher"), AtLeast(version, 6, 4) ? QStringLiteral("xchacha20") : QStringLiteral("arc4"));
    return setup;
}

QString EmbeddedKind(const QString &path)
{
    const QString name = path.section(u'\\', -1).toLower();
    if (path == QLatin1String("install_script.iss"))
        return QStringLiteral("script");
    if (name.startsWith(QLatin1String("license")))
        return QStringLiteral("license");
    if (name.startsWith(QLatin1String("infobefore")))
        return QStringLiteral("infobefore");
    if (name.startsWith(QLatin1String("infoafter")))
        return QStringLiteral("infoafter");
    if (name == QLatin1String("compiledcode.bin"))
        return QStringLiteral("compiledcode");
    if (name == QLatin1String("compiledcode.txt"))
        return QStringLiteral("codesummary");
    if (name.endsWith(QLatin1String(".dll")))
        return QStringLiteral("dll");
    if (name.endsWith(QLatin1String(".isl")))
        return QStringLiteral("language");
    return QStringLiteral("wizardimage");
}

// What the default type (the first) installs; unconditional files too.
bool InstalledByDefault(const QJsonObject &manifest, const QJsonObject &file)
{
    if (file.contains(QStringLiteral("check")))
        return false;
    const QJsonObject sections = manifest.value(QStringLiteral("sections")).toObject();
    const QJsonArray types = sections.value(QStringLiteral("types")).toArray();
    const QJsonArray components = file.value(QStringLiteral("components")).toArray();
    if (components.isEmpty() || types.isEmpty())
        return true;
    const QString defaultType = types.first().toObject().value(QStringLiteral("name")).toString();
    for (const QJsonValue &component : sections.value(QStringLiteral("components")).toArray()) {
        const QJsonObject c = component.toObject();
        if (!components.contains(c.value(QStringLiteral("name"))))
            continue;
        if (c.value(QStringLiteral("types")).toString().split(u' ').contains(defaultType))
            return true;
    }
    return false;
}

} // namespace

QString FixturesDir()
{
    return QStringLiteral(CRATEVIEW_SHARED_FIXTURES);
}

QString FixtureSetupFile(const QString &script, const QString &version)
{
    return FixturesDir() + QStringLiteral("/%1/%2-%1.exe").arg(version, script);
}

QJsonObject FixtureManifest(const QString &script)
{
    QFile file(FixturesDir() + QStringLiteral("/manifest/%1.json").arg(script));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no manifest for %s", qPrintable(script));
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray RunTool(const QStringList &args, int *exitCode)
{
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(QStringLiteral(INNOUNP_PROGRAM), args);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

QByteArray FixtureListing(const QString &script, const QString &version)
{
    const QString setupFile = FixtureSetupFile(script, version);
    const QJsonObject manifest = FixtureManifest(script);
    QJsonArray entries;
    // The files made from the headers as the tool lists them today.
    static const QRegularExpression made(QStringLiteral("^\\s*(\\d+)\\s+(install_script\\.iss|embedded\\\\.+)$"));
    const QString text = QString::fromUtf8(RunTool({QStringLiteral("-v"), QStringLiteral("-m"), setupFile}));
    for (const QString &line : text.split(u'\n')) {
        const QRegularExpressionMatch match = made.match(line);
        if (!match.hasMatch())
            continue;
        const QString path = match.captured(2);
        entries.append(QJsonObject{
            {QStringLiteral("path"), path},
            {QStringLiteral("size"), match.captured(1).toLongLong()},
            {QStringLiteral("components"), QJsonArray()},
            {QStringLiteral("tasks"), QJsonArray()},
            {QStringLiteral("languages"), QJsonArray()},
            {QStringLiteral("installedByDefault"), false},
            {QStringLiteral("embedded"), EmbeddedKind(path)},
        });
    }
    const QJsonObject times = manifest.value(QStringLiteral("installers")).toObject().value(version).toObject()
                                  .value(QStringLiteral("file_times")).toObject();
    const bool encrypted = SetupObject(script, version).value(QStringLiteral("encryption")).toString()
                           == QLatin1String("files");
    QHash<QString, int> firstOfPath;
    int location = 0;
    for (const QJsonValue &value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString path = file.value(QStringLiteral("install_path")).toString();
        QJsonObject entry{
            {QStringLiteral("path"), path},
            {QStringLiteral("size"), file.value(QStringLiteral("size"))},
            {QStringLiteral("components"), file.value(QStringLiteral("components")).toArray()},
            {QStringLiteral("tasks"), file.value(QStringLiteral("tasks")).toArray()},
            {QStringLiteral("languages"), file.value(QStringLiteral("languages")).toArray()},
            {QStringLiteral("installedByDefault"), InstalledByDefault(manifest, file)},
            {QStringLiteral("location"), location++},
            {QStringLiteral("checksum"), QJsonObject{{QStringLiteral("algorithm"), QStringLiteral("sha256")},
                                                      {QStringLiteral("value"), file.value(QStringLiteral("sha256"))}}},
            {QStringLiteral("flags"), QJsonArray{QStringLiteral("ignoreversion")}},
        };
        QString time = times.value(path).toString();
        if (!time.isEmpty()) {
            // Stored as local time; the tool gives it as UTC, as innoextract does.
            time.replace(QStringLiteral("local"), QStringLiteral("Z"));
            entry.insert(QStringLiteral("time"), time);
        }
        if (file.contains(QStringLiteral("check")))
            entry.insert(QStringLiteral("check"), file.value(QStringLiteral("check")));
        if (encrypted)
            entry.insert(QStringLiteral("encrypted"), true);
        if (firstOfPath.contains(path))
            entry.insert(QStringLiteral("duplicateOf"), firstOfPath.value(path));
        else
            firstOfPath.insert(path, int(entries.size()));
        entries.append(entry);
    }
    return ListingDocument(entries, SetupObject(script, version));
}

QByteArray FixtureInformation(const QString &script, const QString &version)
{
    const QJsonObject manifest = FixtureManifest(script);
    const QJsonObject values = manifest.value(QStringLiteral("setup")).toObject();
    QJsonObject info;
    for (const char *key : {"AppId", "AppName", "AppVersion", "AppVerName", "AppPublisher", "AppPublisherURL",
                            "AppSupportURL", "AppUpdatesURL", "DefaultDirName", "DefaultGroupName"}) {
        const QString name = QString::fromLatin1(key);
        if (values.contains(name))
            info.insert(name, Expand(values.value(name).toString(), version));
    }
    info.insert(QStringLiteral("PrivilegesRequired"), QStringLiteral("admin"));
    info.insert(QStringLiteral("Uninstallable"), true);
    QString appId = values.value(QStringLiteral("AppId")).toString();
    appId.replace(QStringLiteral("{{"), QStringLiteral("{"));
    info.insert(QStringLiteral("UninstallKey"), appId + QStringLiteral("_is1"));
    QJsonArray languages;
    const QJsonArray declared =
        manifest.value(QStringLiteral("sections")).toObject().value(QStringLiteral("languages")).toArray();
    if (declared.isEmpty())
        languages.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("default")},
                                     {QStringLiteral("languageName"), QStringLiteral("English")},
                                     {QStringLiteral("languageId"), 1033},
                                     {QStringLiteral("codePage"), 0}});
    for (const QJsonValue &value : declared) {
        const QString name = value.toObject().value(QStringLiteral("name")).toString();
        const bool german = name == QLatin1String("de"), french = name == QLatin1String("fr");
        languages.append(QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("languageName"), german ? QStringLiteral("Deutsch")
                                             : french ? QStringLiteral("Français") : QStringLiteral("English")},
            {QStringLiteral("languageId"), german ? 1031 : french ? 1036 : 1033},
            {QStringLiteral("codePage"), 0}});
    }
    info.insert(QStringLiteral("Languages"), languages);
    info.insert(QStringLiteral("CompilerVersions"), QString::fromUtf8(FactsOf(version).releases));
    const QJsonObject top{
        {QStringLiteral("schema"), 1},
        {QStringLiteral("tool"), QJsonObject{{QStringLiteral("name"), QStringLiteral("innounp")},
                                             {QStringLiteral("version"), QStringLiteral("2.3.0")}}},
        {QStringLiteral("setup"), SetupObject(script, version)},
        {QStringLiteral("info"), info},
    };
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

QByteArray ListingDocument(const QJsonArray &entries, const QJsonObject &setup)
{
    QJsonObject top{
        {QStringLiteral("schema"), 1},
        {QStringLiteral("tool"), QJsonObject{{QStringLiteral("name"), QStringLiteral("innounp")},
                                             {QStringLiteral("version"), QStringLiteral("2.3.0")}}},
        {QStringLiteral("entries"), entries},
    };
    if (!setup.isEmpty())
        top.insert(QStringLiteral("setup"), setup);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}
