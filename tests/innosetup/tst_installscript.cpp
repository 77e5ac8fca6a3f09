// The script rebuilt from an installer's headers, compared section by section
// with the fixture script the installer was compiled from, and the embedded
// files made beside it.
#include "FixtureSet.h"
#include "Installer.h"
#include "script/EmbeddedFiles.h"
#include "script/InstallScript.h"
#include "util/Error.h"
#include "util/Text.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString Fixtures = FixturesDir();
const QString TestData = QStringLiteral(CRATEVIEW_TEST_DATA);

const QStringList Scripts = { "basic", "big", "duplicates", "encrypted", "features", "manyfiles", "multilang",
    "passwordonly", "spanned" };

// One [Section] of a script: its lines, and for entry sections their
// parameters by lower-case name.
struct Section {
    QStringList lines;
    QList<QHash<QString, QString>> entries;
};
using Script = QMap<QString, Section>; // by lower-case section name

QString Unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return value;
}

// "Name: "a;b"; Flags: x y" -> {name: a;b, flags: x y}
QHash<QString, QString> EntryParams(const QString &line)
{
    QHash<QString, QString> params;
    QString current;
    bool quoted = false;
    const auto take = [&] {
        const int colon = current.indexOf(':');
        if (colon > 0)
            params.insert(current.left(colon).trimmed().toLower(), Unquote(current.mid(colon + 1)));
        current.clear();
    };
    for (QChar c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted)
            take();
        else
            current += c;
    }
    take();
    return params;
}

bool IsEntrySection(const QString &name)
{
    static const QSet<QString> keyed = { "setup", "custommessages", "langoptions", "messages", "code" };
    return !keyed.contains(name);
}

// The little of ISPP the fixture scripts use: #include, #define NAME "text",
// #if Ver >= EncodeVer(a,b,c) / #else / #endif and {#NAME}.
QStringList Preprocess(const QString &path, const QVersionNumber &ver, QHash<QString, QString> &defines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList out;
    QList<bool> active;
    const QRegularExpression ifVer(QStringLiteral(R"(^#if\s+Ver\s*>=\s*EncodeVer\((\d+),(\d+),(\d+)\))"));
    const QRegularExpression define(QStringLiteral(R"re(^#define\s+(\w+)\s+"(.*)"$)re"));
    const QRegularExpression include(QStringLiteral(R"re(^#include\s+"(.*)"$)re"));
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        const bool on = !active.contains(false);
        if (line.startsWith(QStringLiteral("#if"))) {
            const auto m = ifVer.match(line);
            if (!m.hasMatch())
                qFatal("unknown condition: %s", qPrintable(line));
            active.append(ver >= QVersionNumber(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
        } else if (line.startsWith(QStringLiteral("#else"))) {
            active.last() = !active.last();
        } else if (line.startsWith(QStringLiteral("#endif"))) {
            active.removeLast();
        } else if (!on) {
            continue;
        } else if (const auto m = define.match(line); m.hasMatch()) {
            defines.insert(m.captured(1), m.captured(2));
        } else if (line.startsWith(QStringLiteral("#define"))) {
            continue; // flags such as IS6
        } else if (const auto m = include.match(line); m.hasMatch()) {
            out += Preprocess(QFileInfo(path).dir().filePath(m.captured(1)), ver, defines);
        } else {
            for (auto it = defines.cbegin(); it != defines.cend(); ++it)
                line.replace(QStringLiteral("{#%1}").arg(it.key()), it.value());
            out.append(line);
        }
    }
    return out;
}

Script Parse(const QStringList &lines)
{
    Script script;
    QString current;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).toLower();
            script[current];
            continue;
        }
        if (current.isEmpty() || line.isEmpty() || (line.startsWith(';') && current != "code"))
            continue;
        script[current].lines.append(line);
        if (IsEntrySection(current))
            script[current].entries.append(EntryParams(line));
    }
    return script;
}

QHash<QString, QString> Directives(const Section &section)
{
    QHash<QString, QString> values;
    for (const QString &line : section.lines) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return values;
}

QSet<QString> Words(const QString &text)
{
    const QStringList list = text.toLower().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

// The fields compared per entry section; Flags and Types as sets of words.
const QHash<QString, QStringList> &ComparedFields()
{
    static const QHash<QString, QStringList> fields = {
        { "types", { "name", "description", "flags" } },
        { "components", { "name", "description", "types", "flags" } },
        { "tasks", { "name", "description", "groupdescription", "components", "flags" } },
        { "dirs", { "name", "attribs", "flags" } },
        { "files", { "destdir", "destname", "components", "tasks", "languages", "check", "attribs", "flags" } },
        { "icons", { "name", "filename", "parameters", "workingdir", "components", "tasks", "flags" } },
        { "ini", { "filename", "section", "key", "string", "tasks", "flags" } },
        { "registry", { "root", "subkey", "valuetype", "valuename", "valuedata", "flags" } },
        { "installdelete", { "type", "name" } },
        { "uninstalldelete", { "type", "name" } },
        { "run", { "filename", "parameters", "description", "flags" } },
        { "uninstallrun", { "filename", "parameters", "flags" } },
        { "languages", { "name" } },
    };
    return fields;
}

// Known, unavoidable differences, each named where it is applied:
// [Setup] directives the headers do not keep, or keep only as a path to an
// embedded file or without the level.
const QSet<QString> SetupNotStored = { "sourcedir", "outputdir", "password",
    "licensefile", "infobeforefile", "infoafterfile", "diskslicesize" };

// Flags the compiler adds by itself; a rebuilt entry shows them too.
QSet<QString> ImpliedFlags(const QString &section, const QSet<QString> &sourceFlags)
{
    QSet<QString> implied;
    // A postinstall [Run] entry runs as the logged-on user unless the script
    // says runascurrentuser (every release here).
    if (section == "run" && sourceFlags.contains("postinstall") && !sourceFlags.contains("runascurrentuser"))
        implied.insert("runasoriginaluser");
    return implied;
}

QString Normalised(const QString &section, const QString &field, QString value)
{
    // Registry DWORDs are stored as "$2A".
    if (section == "registry" && field == "valuedata" && value.startsWith('$')) {
        bool ok = false;
        const qulonglong number = value.mid(1).toULongLong(&ok, 16);
        if (ok)
            value = QString::number(number);
    }
    return value;
}

struct Case {
    QString script;
    QString version;
    QString installer;
};

QList<Case> AllCases()
{
    QList<Case> cases;
    const QStringList versions = QDir(Fixtures).entryList({ "[0-9]*" }, QDir::Dirs, QDir::Name);
    for (const QString &version : versions) {
        for (const QString &script : Scripts) {
            const QString exe = QStringLiteral("%1/%2/%3-%2.exe").arg(Fixtures, version, script);
            if (QFile::exists(exe))
                cases.append({ script, version, exe });
        }
    }
    return cases;
}

QString ManifestPassword(const QString &script)
{
    QFile file(QStringLiteral("%1/manifest/%2.json").arg(Fixtures, script));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("setup").toObject().value("Password").toString();
}

std::unique_ptr<inno::Installer> Open(const Case &c)
{
    inno::OpenOptions options;
    options.readTail = true;
    try {
        return inno::Installer::open(c.installer.toStdString(), options);
    } catch (const inno::FormatError &e) {
        if (e.kind() != inno::ErrorKind::NeedPassword)
            throw;
    }
    options.hasPassword = true;
    options.password = ManifestPassword(c.script).toStdString();
    return inno::Installer::open(c.installer.toStdString(), options);
}

inno::ScriptFacts Facts(const inno::Installer &installer)
{
    inno::ScriptFacts facts;
    facts.producer = "the test";
    facts.dataId = installer.dataId();
    facts.filesEncrypted = installer.encryption() != inno::Encryption::None;
    facts.headersEncrypted = installer.encryption() == inno::Encryption::XChaChaFull;
    facts.diskSpanning = installer.offsets().spanned();
    return facts;
}

// Where "-x -a" puts each file entry: a destination used by several entries
// gets its copies numbered ("{app}\\setting,1.cfg", "{app}\\setting,2.cfg").
std::vector<std::string> ToolSources(const inno::SetupData &data)
{
    QHash<QString, int> uses;
    for (const inno::FileEntry &f : data.files)
        ++uses[QString::fromStdString(f.destName).toLower()];
    QHash<QString, int> seen;
    std::vector<std::string> sources;
    for (const inno::FileEntry &f : data.files) {
        const QString dest = QString::fromStdString(f.destName);
        if (uses.value(dest.toLower()) < 2) {
            sources.push_back(f.destName);
            continue;
        }
        const int n = ++seen[dest.toLower()];
        const qsizetype slash = dest.lastIndexOf('\\');
        const qsizetype dot = dest.lastIndexOf('.');
        const qsizetype at = dot > slash ? dot : dest.size();
        sources.push_back((dest.left(at) + ',' + QString::number(n) + dest.mid(at)).toStdString());
    }
    return sources;
}

QStringList ManifestInstallPaths(const QString &script)
{
    QFile file(QStringLiteral("%1/manifest/%2.json").arg(Fixtures, script));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (const QJsonValue &f : QJsonDocument::fromJson(file.readAll()).object().value("files").toArray())
        paths << f.toObject().value("install_path").toString();
    return paths;
}

// The path a rebuilt [Files] line installs its file to.
QString InstalledPath(const QHash<QString, QString> &line)
{
    QString name = line.value("destname");
    if (name.isEmpty())
        name = line.value("source").section('\\', -1);
    return line.value("destdir") + '\\' + name;
}

// The functions and procedures a [Code] section declares, each as
// "function name(type, var type): type" in lower case, parameter names left out.
QStringList Declarations(const Section &code)
{
    static const QRegularExpression head(QStringLiteral(
        R"(^(function|procedure)\s+(\w+)\s*(?:\((.*)\))?\s*(?::\s*(\w+))?\s*;)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList declarations;
    for (const QString &line : code.lines) {
        const auto m = head.match(line);
        if (!m.hasMatch())
            continue;
        QStringList types;
        for (const QString &group : m.captured(3).split(';', Qt::SkipEmptyParts)) {
            const QString names = group.section(':', 0, 0).trimmed();
            const QString type = group.section(':', 1).trimmed();
            const bool isVar = names.startsWith(QStringLiteral("var "), Qt::CaseInsensitive);
            for (qsizetype n = names.count(',') + 1; n > 0; --n)
                types << (isVar ? "var " : "") + type;
        }
        QString text = m.captured(1) + ' ' + m.captured(2) + '(' + types.join(QStringLiteral(", ")) + ')';
        if (!m.captured(4).isEmpty())
            text += ": " + m.captured(4);
        declarations << text.toLower();
    }
    return declarations;
}

// The names an entry's Check, BeforeInstall or AfterInstall calls.
QStringList CalledNames(const QString &expression)
{
    static const QRegularExpression call(QStringLiteral(R"((?:^|[^'\w])([A-Za-z_]\w*))"));
    static const QSet<QString> words = { "not", "and", "or", "true", "false" };
    QStringList names;
    QString unquoted = expression;
    unquoted.replace(QRegularExpression(QStringLiteral("'[^']*'")), QStringLiteral("''"));
    for (auto it = call.globalMatch(unquoted); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!words.contains(name.toLower()))
            names << name.toLower();
    }
    return names;
}

// The rebuilt script as text, whatever encoding the installer's build uses.
QString ScriptText(const std::string &bytes, bool unicode)
{
    if (!unicode)
        return QString::fromStdString(inno::Windows1252ToUtf8(bytes));
    if (bytes.rfind("\xEF\xBB\xBF", 0) != 0)
        return {};
    return QString::fromUtf8(bytes.data() + 3, qsizetype(bytes.size() - 3));
}

bool IsValidImage(const std::string &image)
{
    if (image.rfind("BM", 0) == 0 && image.size() >= 54) {
        // The file header's size and pixel offset must fit what was stored.
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(image[at])) | uint32_t(uint8_t(image[at + 1])) << 8
                | uint32_t(uint8_t(image[at + 2])) << 16 | uint32_t(uint8_t(image[at + 3])) << 24;
        };
        return u32(2) == image.size() && u32(10) < image.size();
    }
    // 6.6+ compilers keep their PNG images as they are.
    return image.rfind("\x89PNG\r\n\x1A\n", 0) == 0 && image.size() > 20
        && image.compare(image.size() - 8, 4, "IEND") == 0;
}

} // namespace

class TestInstallScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesSourceScript_data();
    void matchesSourceScript();
    void embeddedFiles_data();
    void embeddedFiles();
    void compilerRules_data();
    void compilerRules();
    void runAsCurrentUser();
    void hostileParts();
};

void TestInstallScript::matchesSourceScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("installer");
    // The scripts the installers were compiled from are in the full set only.
    SKIP_WITHOUT_FULL_FIXTURES();
    for (const Case &c : AllCases())
        QTest::newRow(qPrintable(c.script + "-" + c.version)) << c.script << c.version << c.installer;
}

void TestInstallScript::matchesSourceScript()
{
    QFETCH(QString, script);
    QFETCH(QString, version);
    QFETCH(QString, installer);
    const Case c { script, version, installer };
    const auto setup = Open(c);
    const inno::EmbeddedFiles embedded
        = inno::CollectEmbeddedFiles(setup->data(), setup->version(), setup->tailProblem());
    inno::ScriptFacts facts = Facts(*setup);
    facts.sources = ToolSources(setup->data());
    const std::string bytes = inno::WriteInstallScript(setup->data(), setup->version(), embedded, facts);
    QVERIFY(bytes.find("\r\n") != std::string::npos);
    const QString text = ScriptText(bytes, setup->version().unicode);
    QVERIFY2(!text.isEmpty(), "a Unicode installer's script starts with a UTF-8 BOM");

    QHash<QString, QString> defines;
    const QVersionNumber ver = QVersionNumber::fromString(version);
    const Script source = Parse(Preprocess(QStringLiteral("%1/iss/%2.iss").arg(Fixtures, script), ver, defines));
    const Script rebuilt = Parse(text.split(QStringLiteral("\r\n")));

    // Every section of the source is there; the rebuilt script may add
    // [Languages] and [CustomMessages] (the compiler's default language).
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        QVERIFY2(rebuilt.contains(it.key()), qPrintable("missing [" + it.key() + "]"));
    for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it) {
        QVERIFY2(source.contains(it.key()) || it.key() == "languages" || it.key() == "custommessages",
            qPrintable("extra [" + it.key() + "]"));
    }

    // [Setup]: every stored directive of the source with the same value.
    const QHash<QString, QString> given = Directives(source.value("setup"));
    const QHash<QString, QString> made = Directives(rebuilt.value("setup"));
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (SetupNotStored.contains(it.key()))
            continue;
        QVERIFY2(made.contains(it.key()), qPrintable("[Setup] lacks " + it.key()));
        QString expected = it.value();
        if (it.key() == "compression")
            expected = expected.section('/', 0, 0); // the level is not stored
        // VersionInfo* come from the loader's resource, where the compiler
        // wrote "(C)" as "©" (and padded the texts with blanks).
        if (it.key() == "versioninfocopyright")
            expected.replace(QStringLiteral("(C)"), QStringLiteral("©"));
        QCOMPARE(made.value(it.key()).toLower(), expected.toLower());
    }
    // A version number the source left to the compiler stays unset, or a
    // recompile would also set the version texts from it.
    for (const char *key : { "versioninfoversion", "versioninfoproductversion" })
        QCOMPARE(made.contains(key), given.contains(key));
    QVERIFY2(!made.contains("password"), "a password is never written");
    if (given.contains("password"))
        QVERIFY(text.contains(QStringLiteral("; Password=")));

    // Entry sections, entry by entry, over the compared fields.
    for (auto it = ComparedFields().cbegin(); it != ComparedFields().cend(); ++it) {
        const QString &name = it.key();
        const QList<QHash<QString, QString>> want = source.value(name).entries;
        const QList<QHash<QString, QString>> got = rebuilt.value(name).entries;
        if (name == "languages" && want.isEmpty()) {
            // No [Languages] in the source: the compiler's one default language.
            QCOMPARE(got.size(), 1);
            QCOMPARE(got[0].value("name"), QStringLiteral("default"));
            continue;
        }
        qsizetype at = 0;
        for (const QHash<QString, QString> &entry : want) {
            // A wildcard source became one entry per file, all below its DestDir.
            if (name == "files" && entry.value("source").contains('*')) {
                const QString dir = entry.value("destdir").toLower();
                qsizetype run = 0;
                while (at < got.size() && got[at].value("destdir").toLower().startsWith(dir)) {
                    ++at;
                    ++run;
                }
                QVERIFY2(run > 1, qPrintable("wildcard line became " + QString::number(run) + " entries"));
                continue;
            }
            QVERIFY2(at < got.size(), qPrintable("[" + name + "] has too few entries"));
            const QHash<QString, QString> &mine = got[at++];
            for (const QString &field : it.value()) {
                const QString context = QStringLiteral("[%1] entry %2, %3").arg(name).arg(at).arg(field);
                if (field == "flags" || field == "types") {
                    QSet<QString> expected = Words(entry.value(field));
                    if (field == "flags") {
                        expected.remove("recursesubdirs");
                        expected += ImpliedFlags(name, expected);
                    }
                    QVERIFY2(Words(mine.value(field)) == expected,
                        qPrintable(context + ": " + mine.value(field) + " vs " + entry.value(field)));
                    continue;
                }
                // DestName is only written where it differs from the file name.
                if (name == "files" && field == "destname" && !entry.contains(field))
                    continue;
                QCOMPARE(Normalised(name, field, mine.value(field)), Normalised(name, field, entry.value(field)));
            }
        }
        QVERIFY2(at == got.size(), qPrintable("[" + name + "] has extra entries"));
    }
    // Every [Files] line installs its file under the installer's own name,
    // whatever the extracted copy is called; entries that share one stored
    // copy name the same extracted file, the others different ones.
    const QList<QHash<QString, QString>> files = rebuilt.value("files").entries;
    QStringList installed;
    for (const QHash<QString, QString> &line : files)
        installed << InstalledPath(line);
    QCOMPARE(installed, ManifestInstallPaths(script));
    std::vector<int> locations;
    for (const inno::FileEntry &f : setup->data().files) {
        if (f.fileType != inno::FileType::UninstExe)
            locations.push_back(f.locationEntry);
    }
    QCOMPARE(qsizetype(locations.size()), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            QVERIFY2((locations[size_t(i)] == locations[size_t(j)]) == (files[i].value("source") == files[j].value("source")),
                qPrintable(files[i].value("source") + " / " + files[j].value("source")));
        }
    }

    // [Code] is compiled: the rebuilt script points at it and declares every
    // function and procedure of the source with the same types.
    if (source.contains("code")) {
        QVERIFY(text.contains(QStringLiteral("embedded\\CompiledCode.bin")));
        QVERIFY(!Declarations(source.value("code")).isEmpty());
        QCOMPARE(Declarations(rebuilt.value("code")), Declarations(source.value("code")));
    }
}

void TestInstallScript::embeddedFiles_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("installer");
    QTest::addColumn<bool>("darkImages");
    for (const Case &c : AllCases()) {
        if (c.script == "features" || c.script == "multilang" || c.script == "encrypted")
            QTest::newRow(qPrintable(c.script + "-" + c.version)) << c.version << c.installer << false;
    }
    // Installers made by others with 6.5 to 7.0; two of them name dark-mode images.
    const QStringList withDark = { "jfondrix__Break30__mysetup.exe", "salesmisi__DMS_MAPTECHINC__mysetup.exe" };
    for (const QString &name : QDir(Fixtures + "/public").entryList({ "*.exe" }, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << QString() << Fixtures + "/public/" + name << withDark.contains(name);
}

void TestInstallScript::embeddedFiles()
{
    QFETCH(QString, version);
    QFETCH(QString, installer);
    QFETCH(bool, darkImages);
    const QString script = version.isEmpty() ? QString() : QFileInfo(installer).fileName().section('-', 0, 0);
    const auto setup = Open({ script, version, installer });
    QVERIFY2(setup->tailProblem().empty(), setup->tailProblem().c_str());
    const inno::EmbeddedFiles embedded
        = inno::CollectEmbeddedFiles(setup->data(), setup->version(), setup->tailProblem());
    QVERIFY2(embedded.problems.empty(), embedded.problems.empty() ? "" : embedded.problems.front().c_str());

    QHash<QString, std::string> byPath;
    for (const inno::EmbeddedFile &file : embedded.files) {
        const QString path = QString::fromStdString(file.path);
        QVERIFY2(!byPath.contains(path), qPrintable("twice: " + path));
        QVERIFY2(path.startsWith(QStringLiteral("embedded\\")), qPrintable(path));
        byPath.insert(path, file.content);
    }
    // Every installer carries its wizard images, each a whole image file.
    QVERIFY(!setup->data().tail.wizardImages.empty());
    QVERIFY(!setup->data().tail.wizardSmallImages.empty());
    int images = 0;
    for (const inno::EmbeddedFile &file : embedded.files) {
        if (file.kind >= inno::EmbeddedKind::WizardImage && file.kind <= inno::EmbeddedKind::WizardBackImageDark) {
            ++images;
            QVERIFY2(IsValidImage(file.content), file.path.c_str());
        }
    }
    QVERIFY(images >= 2);
    QCOMPARE(!setup->data().tail.wizardImagesDark.empty(), darkImages);
    // One language file per language.
    for (const inno::LanguageEntry &language : setup->data().languages)
        QVERIFY(byPath.contains(QStringLiteral("embedded\\%1.isl").arg(QString::fromStdString(language.name))));

    if (script == "features") {
        const auto payload = [](const char *name) {
            QFile file(TestData + "/payload/features/" + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
        };
        QCOMPARE(byPath.value("embedded\\License.txt"), payload("License.txt"));
        QCOMPARE(byPath.value("embedded\\InfoBefore.txt"), payload("InfoBefore.txt"));
        QVERIFY(!byPath.contains("embedded\\InfoAfter.txt"));
        QVERIFY(byPath.value("embedded\\CompiledCode.bin").rfind("IFPS", 0) == 0);
        const QString summary = QString::fromStdString(byPath.value("embedded\\CompiledCode.txt"));
        for (const char *name : { "WANTEXTRAS", "GETDATADIR", "INITIALIZESETUP" })
            QVERIFY2(summary.contains(QLatin1String(name), Qt::CaseInsensitive), name);
        // zip compression: setup needs its decompressor DLL, an MZ file.
        QVERIFY(byPath.value("embedded\\isunzlib.dll").rfind("MZ", 0) == 0);
    }
    if (script == "encrypted" && QVersionNumber::fromString(version) < QVersionNumber(6, 4, 0))
        QVERIFY(byPath.value("embedded\\iscrypt.dll").rfind("MZ", 0) == 0);
}

void TestInstallScript::compilerRules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("installer");
    for (const Case &c : AllCases())
        QTest::newRow(qPrintable(c.script + "-" + c.version)) << c.script << c.installer;
    for (const QString &name : QDir(Fixtures + "/public").entryList({ "*.exe" }, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << QString() << Fixtures + "/public/" + name;
}

// What the compiler refuses on its own, on every installer we have, those
// made by others included (one of them had "recursesubdirs createallsubdirs").
void TestInstallScript::compilerRules()
{
    QFETCH(QString, script);
    QFETCH(QString, installer);
    const auto setup = Open({ script, QString(), installer });
    const inno::EmbeddedFiles embedded
        = inno::CollectEmbeddedFiles(setup->data(), setup->version(), setup->tailProblem());
    inno::ScriptFacts facts = Facts(*setup);
    facts.sources = ToolSources(setup->data());
    const Script rebuilt = Parse(ScriptText(inno::WriteInstallScript(setup->data(), setup->version(), embedded, facts),
        setup->version().unicode)
                                     .split(QStringLiteral("\r\n")));
    for (const QHash<QString, QString> &line : rebuilt.value("files").entries) {
        const QSet<QString> flags = Words(line.value("flags"));
        const bool wildcard = line.value("source").contains('*') || line.value("source").contains('?');
        QVERIFY2(!flags.contains("createallsubdirs") || flags.contains("recursesubdirs"), qPrintable(line.value("source")));
        QVERIFY2(wildcard || !flags.contains("recursesubdirs"), qPrintable(line.value("source")));
        QVERIFY2(!flags.contains("sign") && !flags.contains("signonce"), qPrintable(line.value("source")));
    }
    // Whatever an entry calls in the script is declared in [Code].
    if (!setup->data().header.compiledCodeText.empty()) {
        QSet<QString> declared;
        for (const QString &declaration : Declarations(rebuilt.value("code")))
            declared << declaration.section(' ', 1, 1).section('(', 0, 0);
        for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it) {
            for (const QHash<QString, QString> &line : it.value().entries) {
                for (const char *key : { "check", "beforeinstall", "afterinstall" }) {
                    for (const QString &name : CalledNames(line.value(key)))
                        QVERIFY2(declared.contains(name), qPrintable(name));
                }
            }
        }
    }
    // A postinstall entry says whose account runs it.
    for (const QHash<QString, QString> &line : rebuilt.value("run").entries) {
        const QSet<QString> flags = Words(line.value("flags"));
        if (flags.contains("postinstall"))
            QVERIFY(flags.contains("runasoriginaluser") != flags.contains("runascurrentuser"));
    }
}

// A postinstall [Run] entry compiled with runascurrentuser lacks the flag the
// compiler adds to the others; the rebuilt line says runascurrentuser, so a
// recompile does not turn it into runasoriginaluser.
void TestInstallScript::runAsCurrentUser()
{
    const auto setup = inno::Installer::open(
        QStringLiteral("%1/6.6.1/features-6.6.1.exe").arg(Fixtures).toStdString(), {});
    inno::SetupData data = setup->data();
    QCOMPARE(data.runs.size(), size_t(1));
    QVERIFY(data.runs[0].options.has(inno::RunOption::RunAsOriginalUser));
    const inno::EmbeddedFiles embedded = inno::CollectEmbeddedFiles(data, setup->version(), {});
    const auto runLine = [&] {
        const QString text = ScriptText(inno::WriteInstallScript(data, setup->version(), embedded, Facts(*setup)), true);
        return Words(Parse(text.split(QStringLiteral("\r\n"))).value("run").entries.value(0).value("flags"));
    };
    QSet<QString> flags = runLine();
    QVERIFY(flags.contains("runasoriginaluser") && !flags.contains("runascurrentuser"));
    data.runs[0].options = { inno::RunOption::ShellExec, inno::RunOption::PostInstall, inno::RunOption::Unchecked,
        inno::RunOption::SkipIfSilent };
    flags = runLine();
    QVERIFY(flags.contains("runascurrentuser") && !flags.contains("runasoriginaluser"));
    QVERIFY(flags.contains("postinstall"));
}

// A tail that does not fit, and compiled code that cannot be read, leave a
// line saying so while everything else is still made.
void TestInstallScript::hostileParts()
{
    const auto setup = inno::Installer::open(
        QStringLiteral("%1/6.6.1/features-6.6.1.exe").arg(Fixtures).toStdString(), {});
    inno::SetupData data = setup->data();

    // An image list of one image claiming almost 4 GiB: refused, nothing allocated.
    const std::string tail("\x01\x00\x00\x00\xF0\xFF\xFF\xFF" "BM", 10);
    data.tailOffset = 0;
    try {
        inno::ReadBlock1Tail(tail, setup->version(), data);
        QFAIL("a tail with a huge image length was read");
    } catch (const inno::FormatError &e) {
        QCOMPARE(e.kind(), inno::ErrorKind::Damaged);
        QVERIFY2(std::string(e.what()).find("WizardImages") != std::string::npos, e.what());
    }
    QVERIFY(data.tail.wizardImages.empty());
    data.header.compiledCodeText = "IFPS\x17\0\0\0\xFF\xFF\xFF\x7F";
    const inno::EmbeddedFiles embedded = inno::CollectEmbeddedFiles(data, setup->version(), "a huge image length");
    QCOMPARE(embedded.pathOf(inno::EmbeddedKind::CompiledCode), std::string("embedded\\CompiledCode.bin"));
    QVERIFY(embedded.pathOf(inno::EmbeddedKind::WizardImage).empty());
    QVERIFY(!embedded.pathOf(inno::EmbeddedKind::License).empty());
    bool codeLine = false, tailLine = false;
    for (const std::string &problem : embedded.problems) {
        codeLine = codeLine || problem.rfind("CompiledCode.txt: ", 0) == 0;
        tailLine = tailLine || problem.find("a huge image length") != std::string::npos;
    }
    QVERIFY(codeLine);
    QVERIFY(tailLine);
    // The script is still written, without the parts that are missing.
    const std::string script = inno::WriteInstallScript(data, setup->version(), embedded, Facts(*setup));
    QVERIFY(script.find("WizardImageFile=") == std::string::npos);
    QVERIFY(script.find("LicenseFile=embedded\\License.txt") != std::string::npos);
}

QTEST_GUILESS_MAIN(TestInstallScript)
#include "tst_installscript.moc"
