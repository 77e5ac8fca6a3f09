// Reads the decoded setup-0 blocks of real installers (written by
// data/dump-blocks.py) and compares the records with the fixtures' manifests.
#include "setup/SetupData.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace inno;

// Reads the unpacked header blocks of many installers and checks the resulting records against
// JSON manifests, contents lists and values written out here. A fixture is loaded into two byte
// arrays, block 1 is read first, then its tail is skipped, and block 2 comes last, with all three
// steps filling one SetupData. Most tests are driven by tables that pair a fixture with its
// expected version ID, text encoding and tail kind. Other tests damage good blocks to see that the
// readers refuse them, or build single records by hand for particular layouts. The metatype
// declarations let the table columns hold these two types.
Q_DECLARE_METATYPE(inno::DataVersion)
Q_DECLARE_METATYPE(inno::Block1Tail)

namespace {

const QString DataDir = QStringLiteral(CRATEVIEW_TEST_DATA);

// Owns the bytes of both blocks. The readers get only views into them, so a fixture has to stay
// alive while it is being read.
struct Fixture {
    DataVersion version;
    QByteArray block1;
    QByteArray block2;
};

// Copies nothing: the view is valid only while the array lives and its contents are not changed or
// reallocated.
std::string_view View(const QByteArray &bytes)
{
    return { bytes.constData(), size_t(bytes.size()) };
}

// data/setup0/<name>.z: qCompress of ID (64) + u32 size + block 1 + u32 size + block 2.
std::optional<Fixture> LoadFixture(const QString &name)
{
    QFile file(DataDir + "/setup0/" + name + ".z");
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // qUncompress returns an empty array for bad data, so the size check below also catches a
    // corrupt file.
    const QByteArray contents = qUncompress(file.readAll());
    if (contents.size() < 64)
        return std::nullopt;
    // The temporary made by left() lives until the end of this statement, which covers the whole
    // call.
    const std::optional<DataVersion> version = ParseDataId(View(contents.left(64)));
    if (!version)
        return std::nullopt;
    Fixture fixture { *version, {}, {} };
    // Offset of the next unread byte. It starts behind the 64-byte ID and moves past each size
    // field and each block.
    qsizetype at = 64;
    for (QByteArray *block : { &fixture.block1, &fixture.block2 }) {
        if (contents.size() - at < 4)
            return std::nullopt;
        uint32_t size;
        // The size may sit at an unaligned offset, so it is copied instead of being read through a
        // cast pointer. The bytes are taken in the host's order.
        std::memcpy(&size, contents.constData() + at, 4);
        at += 4;
        // Comparing with the bytes left, rather than adding the size to the offset, keeps a huge
        // size from overflowing the sum.
        if (contents.size() - at < qsizetype(size))
            return std::nullopt;
        *block = contents.mid(at, size);
        at += size;
    }
    // Bytes left over after block 2 mean the file does not have the expected form, so it is
    // refused like a short one.
    if (at != contents.size())
        return std::nullopt;
    return fixture;
}

// A file that cannot be opened gives an empty object. Lookups in it then yield empty values, and
// the comparisons in the tests report the difference.
QJsonObject LoadManifest(const QString &script)
{
    QFile file(DataDir + "/manifest/" + script + ".json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

QString Hex(std::string_view bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
}

// Turns a JSON array into the form the records use, for example ["en", "de"] into "en de". A
// missing value or one that is not an array gives an empty string.
QString JoinList(const QJsonValue &value)
{
    QStringList parts;
    for (const QJsonValue &item : value.toArray())
        parts.append(item.toString());
    return parts.join(' ');
}

// The script constants the fixture scripts take from common.iss.
QString Preprocess(QString text, const DataVersion &version)
{
    // The same manifest serves all compilers, but the expected constants change at 6.0.0: "{#PF}"
    // becomes "{autopf}" from there on and "{pf}" before.
    const bool is6 = version.atLeast(6, 0, 0);
    text.replace("{#PF}", is6 ? "{autopf}" : "{pf}");
    text.replace("{#DESKTOP}", is6 ? "{autodesktop}" : "{commondesktop}");
    return text;
}

// One line per stored file: destination, conditions, size and checksum.
QStringList StoredFiles(const SetupData &data)
{
    QStringList lines;
    for (const FileEntry &file : data.files) {
        // A negative index marks an entry without stored data, such as the uninstaller, so there
        // is no size or checksum to list.
        if (file.locationEntry < 0)
            continue;
        // at() throws for an index past the end, so a wrong location cannot lead to a read outside
        // the list.
        const FileLocationEntry &location = data.locations.at(size_t(file.locationEntry));
        lines.append(QStringList { Text(file.destName), Text(file.languages), Text(file.components),
            QString::number(location.originalSize), Hex(location.checksumBytes()) }
                         .join('|'));
    }
    return lines;
}

// Builds lines with the same five fields in the same order as StoredFiles, so that the two lists
// can be compared as plain text.
QStringList ManifestFiles(const QJsonObject &manifest, const DataVersion &version)
{
    const char *digest = version.atLeast(6, 4, 0, 1) ? "sha256" : "sha1";
    QStringList lines;
    for (const QJsonValue &value : manifest.value("files").toArray()) {
        const QJsonObject file = value.toObject();
        lines.append(QStringList { file.value("install_path").toString(), JoinList(file.value("languages")),
            JoinList(file.value("components")), QString::number(file.value("size").toInteger()),
            file.value(digest).toString() }
                         .join('|'));
    }
    return lines;
}

// <installer>.contents.tsv of the public installers, in file-entry order.
QStringList PublicFiles(const QString &installer)
{
    QFile file(DataDir + "/manifest/" + installer + ".exe.contents.tsv");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split('\t');
        // Skips comment lines and whatever does not have exactly eight columns, including the
        // empty piece that split() gives after a final line break.
        if (line.startsWith('#') || fields.size() != 8)
            continue;
        // dest_name languages components tasks location size algorithm digest
        lines.append(QStringList { fields[0], fields[1], fields[2], fields[5], fields[7] }.join('|'));
    }
    return lines;
}

// Receives the result of READ_FIXTURE. The records and the kind of tail are kept together because
// the tail is found only after block 1 has been read.
struct Parsed {
    SetupData data;
    Block1Tail tail = Block1Tail::SingleImages;
};

// Fails the running test unless both blocks read and the tail fits.
#define READ_FIXTURE(name, parsed)                                                                           \
    const std::optional<Fixture> fixture = LoadFixture(name);                                                \
    QVERIFY2(fixture, qPrintable("cannot load fixture " + (name)));                                          \
    Parsed parsed;                                                                                           \
    try {                                                                                                    \
        ReadBlock1(View(fixture->block1), fixture->version, parsed.data);                                    \
        parsed.tail = SkipBlock1Tail(View(fixture->block1), fixture->version, parsed.data);                  \
        ReadBlock2(View(fixture->block2), fixture->version, parsed.data);                                    \
    } catch (const FormatError &error) {                                                                     \
        QFAIL(error.what());                                                                                 \
    }

// Entry i is the version ID written by entry i of Compilers, so both arrays need the same length
// and order. A compiler may keep an older ID: 5.5.9 and 5.6.1 both write 5.5.7, and 6.2.0 writes
// 6.1.0.
const char *const UnicodeIds[]
    = { "5.5.6", "5.5.7", "5.5.7", "6.0.0", "6.1.0", "6.3.0", "6.4.0.1", "6.5.2", "6.6.1" };
// AddScriptRows compares these names with "5.6.0" as text. That orders them correctly because each
// part has a single digit, so "5.5.9" sorts before "5.6.0" and "5.6.1" after it.
const char *const Compilers[]
    = { "5.5.6", "5.5.9", "5.6.1", "6.0.2", "6.2.0", "6.3.1", "6.4.1", "6.5.4", "6.6.1" };

// Has to run before rows are added. Rows stream their values in this column order, and a test may
// fetch just the columns it needs.
void AddInstallerColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("script"); // manifest; empty for a public installer
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<Block1Tail>("tail");
}

// One row per compiler for `script`: the ANSI 5.5.1 first, then the Unicode ones.
void AddScriptRows(const QString &script)
{
    // The ANSI fixture carries the ID 5.5.0 although the compiler is 5.5.1, so name and ID are
    // given separately.
    QTest::newRow(qPrintable(script + "-5.5.1"))
        << script + "-5.5.1" << script << QString("5.5.0") << false << Block1Tail::SingleImages;
    for (size_t i = 0; i < std::size(Compilers); ++i) {
        const QString name = script + '-' + Compilers[i];
        // 5.6.0 began writing image lists under the old ID 5.5.7.
        const bool lists = QString(Compilers[i]) >= "5.6.0";
        QTest::newRow(qPrintable(name)) << name << script << QString(UnicodeIds[i]) << true
                                        << (lists ? Block1Tail::ImageLists : Block1Tail::SingleImages);
    }
}

} // namespace

// Most tests here take their rows from the slot of the same name ending in _data.
// sameScriptAcrossLayouts has none and runs once, since it compares installers with each other.
class TestSetupRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsInstallers_data();
    void readsInstallers();
    void languages_data();
    void languages();
    void scriptSections_data();
    void scriptSections();
    void passwordFields_data();
    void passwordFields();
    void sameScriptAcrossLayouts();
    void damagedBlocks_data();
    void damagedBlocks();
    void layoutsWithoutInstallers_data();
    void layoutsWithoutInstallers();
};

// Gives 56 rows: five scripts with ten compilers each, and six public installers.
void TestSetupRecords::readsInstallers_data()
{
    AddInstallerColumns();
    for (const char *script : { "basic", "features", "multilang", "duplicates", "encrypted" })
        AddScriptRows(script);
    // The empty script name is what tells the test that there is no manifest and that it should
    // use the contents list instead.
    const auto addPublic = [](const char *name, const char *id) {
        QTest::newRow(name) << QString(name) << QString() << QString(id) << true << Block1Tail::ImageLists;
    };
    addPublic("miniprime1__DesktopPopcat__setup", "6.5.0");
    addPublic("YarCrasy__GameX__mysetup", "6.5.2");
    addPublic("ImDragonxd07__BVCC__BVCCSetup", "6.7.0");
    addPublic("fadlan243__Bakso_DRCRUD__FadlanSiMasterSetup", "6.7.0");
    addPublic("salesmisi__DMS_MAPTECHINC__mysetup", "6.7.0");
    addPublic("jfondrix__Break30__mysetup", "7.0.0.3");
}

void TestSetupRecords::readsInstallers()
{
    QFETCH(QString, name);
    QFETCH(QString, script);
    QFETCH(QString, id);
    QFETCH(bool, unicode);
    QFETCH(Block1Tail, tail);

    // Declares both `fixture` and `parsed` in this function. A read error ends the test here, so
    // the code below works on complete records.
    READ_FIXTURE(name, parsed);
    const SetupData &data = parsed.data;
    const SetupHeader &header = data.header;
    QCOMPARE(QString::fromStdString(fixture->version.text()), id);
    QCOMPARE(fixture->version.unicode, unicode);
    QCOMPARE(parsed.tail, tail);
    // The tail must reach exactly to the end of block 1. If a record had been read with the wrong
    // length, the tail would start at the wrong place and this sum or the tail kind would be
    // likely to differ.
    QCOMPARE(data.tailOffset + data.tailSize, size_t(fixture->block1.size()));

    // The header announces how many entries of each kind follow, and each list must hold exactly
    // that number.
    QCOMPARE(data.languages.size(), size_t(header.numLanguageEntries));
    QCOMPARE(data.files.size(), size_t(header.numFileEntries));
    QCOMPARE(data.locations.size(), size_t(header.numFileLocationEntries));
    QCOMPARE(data.runs.size(), size_t(header.numRunEntries));
    QCOMPARE(data.uninstallRuns.size(), size_t(header.numUninstallRunEntries));
    for (const FileEntry &file : data.files) {
        // Only the upper bound is checked, since -1 is a valid value for an entry without data.
        QVERIFY(file.locationEntry < header.numFileLocationEntries);
        // The uninstaller is made at install time; it has no data here.
        if (file.fileType == FileType::UninstExe) {
            QCOMPARE(file.locationEntry, -1);
            QVERIFY(file.destName.empty());
        }
    }

    if (script.isEmpty()) {
        if (name.startsWith("jfondrix")) {
            // No contents list for the 7.x installer; it holds the same example
            // program as the salesmisi one (same SHA-256 as in that list).
            QCOMPARE(StoredFiles(data),
                QStringList { "{app}\\MyProg-x64.exe|||77960|"
                              "b50952f9af310be586746356508b9fd430dcbbaa155a04e6f9563632de0a023b" });
        } else {
            // Here the order counts as well: the contents list follows the file entries, so
            // neither side is sorted.
            QCOMPARE(StoredFiles(data), PublicFiles(name));
        }
        for (const FileEntry &file : data.files) {
            if (file.locationEntry >= 0)
                QCOMPARE(file.fileType, FileType::UserFile);
        }
        // The checks below need a manifest, which public installers do not have.
        return;
    }

    const QJsonObject manifest = LoadManifest(script);
    const QJsonObject setup = manifest.value("setup").toObject();
    QCOMPARE(Text(header.appName), setup.value("AppName").toString());
    QCOMPARE(Text(header.appVersion), setup.value("AppVersion").toString());
    QCOMPARE(Text(header.appPublisher), setup.value("AppPublisher").toString());
    QCOMPARE(Text(header.appId), setup.value("AppId").toString());
    QCOMPARE(
        Text(header.defaultDirName), Preprocess(setup.value("DefaultDirName").toString(), fixture->version));

    // The manifest need not list files in entry order, so both sides are sorted and only the
    // contents have to agree.
    QStringList stored = StoredFiles(data);
    QStringList expected = ManifestFiles(manifest, fixture->version);
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);

    // One source named by several [Files] lines is stored once.
    if (script == "duplicates") {
        const auto locationOf = [&](const char *destName) {
            for (const FileEntry &file : data.files)
                if (file.destName == destName)
                    return file.locationEntry;
            // Stands for a destination that was not found. It differs from -1, which a found entry
            // has when it holds no stored data.
            return -2;
        };
        QCOMPARE(locationOf("{app}\\copy\\shared.txt"), locationOf("{app}\\shared.txt"));
        QCOMPARE(locationOf("{app}\\shared-renamed.txt"), locationOf("{app}\\shared.txt"));
        // Several entries point at the same location, so there are fewer locations than stored
        // destinations.
        QCOMPARE(data.locations.size(), size_t(3));
    }
}

void TestSetupRecords::languages_data()
{
    AddInstallerColumns();
    AddScriptRows("multilang");
}

void TestSetupRecords::languages()
{
    QFETCH(QString, name);

    READ_FIXTURE(name, parsed);
    const std::vector<LanguageEntry> &languages = parsed.data.languages;
    // Checked first because the loop below indexes the list with a fixed bound of three.
    QCOMPARE(languages.size(), size_t(3));
    // The code page is the .isl file's; Default.isl leaves it 0.
    const struct {
        const char *name;
        const char *languageName;
        // Windows language identifier, such as 0x0407 for German.
        uint32_t id;
        uint32_t ansiCodePage;
    } expected[] = { { "en", "English", 0x0409, 0 }, { "de", "Deutsch", 0x0407, 1252 },
        { "fr", "Français", 0x040C, 1252 } };
    for (size_t i = 0; i < 3; ++i) {
        QCOMPARE(languages[i].name, std::string(expected[i].name));
        QCOMPARE(languages[i].languageName, std::string(expected[i].languageName));
        QCOMPARE(languages[i].languageID, expected[i].id);
        // Only ANSI builds record a code page. The German entry must have 1252 in the 5.5.1
        // fixture and 0 in the Unicode ones.
        QCOMPARE(languages[i].languageCodePage, fixture->version.unicode ? 0u : expected[i].ansiCodePage);
        QVERIFY(!languages[i].rightToLeft);
        QVERIFY(languages[i].data.size() > 1000); // the compiled messages
    }
    // With three languages the valid indexes are 0 to 2, and -1 is accepted for a message that
    // names no single language.
    for (const CustomMessageEntry &message : parsed.data.customMessages)
        QVERIFY(message.langIndex >= -1 && message.langIndex < 3);
    QCOMPARE(parsed.data.header.showLanguageDialog, ShowLanguageDialog::Yes);
}

void TestSetupRecords::scriptSections_data()
{
    AddInstallerColumns();
    AddScriptRows("features");
}

// Every section of features.iss, compared with what its manifest lists.
void TestSetupRecords::scriptSections()
{
    QFETCH(QString, name);

    READ_FIXTURE(name, parsed);
    const SetupData &data = parsed.data;
    const DataVersion &version = fixture->version;
    const QJsonObject manifest = LoadManifest("features");
    const QJsonObject sections = manifest.value("sections").toObject();
    // Looks up one entry of a manifest section. A missing section or an index past its end gives
    // an empty object, so the comparison fails instead of the lookup.
    const auto section = [&](const char *key, size_t index) {
        return sections.value(key).toArray().at(qsizetype(index)).toObject();
    };
    // Returns the flags as one string. The checks compare it whole, which works as long as an
    // entry in these sections has no more than one flag.
    const auto flags = [&](const QJsonObject &entry) { return entry.value("flags").toString(); };

    QCOMPARE(data.header.compressMethod, CompressMethod::Zip);
    QVERIFY(!data.header.compiledCodeText.empty());
    const QJsonObject embedded = manifest.value("embedded_in_header").toObject();
    // The embedded texts are compared by digest, so the manifest does not need to repeat them.
    const auto sha256 = [](const std::string &bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex());
    };
    QCOMPARE(sha256(data.header.licenseText), embedded.value("LicenseFile")["sha256"].toString());
    QCOMPARE(sha256(data.header.infoBeforeText), embedded.value("InfoBeforeFile")["sha256"].toString());
    QVERIFY(data.header.infoAfterText.empty());

    // Each section's count is fixed here before its entries are compared. A loop over the parsed
    // list alone would also pass if that list were empty.
    QCOMPARE(data.types.size(), size_t(3));
    for (size_t i = 0; i < data.types.size(); ++i) {
        QCOMPARE(Text(data.types[i].name), section("types", i)["name"].toString());
        QCOMPARE(Text(data.types[i].description), section("types", i)["description"].toString());
        QCOMPARE(data.types[i].options.has(TypeOption::IsCustom), flags(section("types", i)) == "iscustom");
        QCOMPARE(data.types[i].type, SetupType::User);
    }

    QCOMPARE(data.components.size(), size_t(6));
    for (size_t i = 0; i < data.components.size(); ++i) {
        const ComponentEntry &component = data.components[i];
        QCOMPARE(Text(component.name), section("components", i)["name"].toString());
        QCOMPARE(Text(component.description), section("components", i)["description"].toString());
        // The compiler joins the script's types with commas.
        QCOMPARE(Text(component.types), section("components", i)["types"].toString().replace(' ', ','));
        // Comparing the whole set, not just one flag, also catches a bit that was set by mistake.
        QCOMPARE(component.options,
            (flags(section("components", i)) == "fixed" ? FlagSet<ComponentOption> { ComponentOption::Fixed }
                                                        : FlagSet<ComponentOption> {}));
        // The level is the depth in the component tree. A name without a backslash is at level 0,
        // and one such as "main\sub" at level 1, which is the deepest this script goes.
        QCOMPARE(component.level, component.name.find('\\') == std::string::npos ? 0 : 1);
    }

    QCOMPARE(data.tasks.size(), size_t(2));
    for (size_t i = 0; i < data.tasks.size(); ++i) {
        const TaskEntry &task = data.tasks[i];
        QCOMPARE(Text(task.name), section("tasks", i)["name"].toString());
        QCOMPARE(Text(task.description), section("tasks", i)["description"].toString());
        QCOMPARE(Text(task.groupDescription), section("tasks", i)["groupdescription"].toString());
        QCOMPARE(Text(task.components), section("tasks", i)["components"].toString());
        QCOMPARE(task.options,
            (flags(section("tasks", i)) == "unchecked" ? FlagSet<TaskOption> { TaskOption::Unchecked }
                                                       : FlagSet<TaskOption> {}));
    }

    QCOMPARE(data.dirs.size(), size_t(2));
    for (size_t i = 0; i < data.dirs.size(); ++i) {
        QCOMPARE(Text(data.dirs[i].dirName), section("dirs", i)["name"].toString());
        QCOMPARE(data.dirs[i].options,
            (flags(section("dirs", i)) == "uninsalwaysuninstall"
                    ? FlagSet<DirOption> { DirOption::UninsAlwaysUninstall }
                    : FlagSet<DirOption> {}));
    }

    // Just one file has a Check function, and the other entries must keep the field empty. A
    // string read one field too early or too late would show up here.
    for (const FileEntry &file : data.files)
        QCOMPARE(file.check, std::string(file.destName == "{app}\\extras\\sample.dat" ? "WantExtras" : ""));

    QCOMPARE(data.icons.size(), size_t(3));
    for (size_t i = 0; i < data.icons.size(); ++i) {
        const IconEntry &icon = data.icons[i];
        // Icon names may contain the desktop constant, whose spelling depends on the compiler
        // version, so the expected name is adapted first.
        QCOMPARE(Text(icon.iconName), Preprocess(section("icons", i)["name"].toString(), version));
        QCOMPARE(Text(icon.filename), section("icons", i)["filename"].toString());
        QCOMPARE(Text(icon.components), section("icons", i)["components"].toString());
        QCOMPARE(Text(icon.tasks), section("icons", i)["tasks"].toString());
        QCOMPARE(icon.closeOnExit, IconCloseOnExit::NoSetting);
    }

    QCOMPARE(data.iniEntries.size(), size_t(2));
    for (size_t i = 0; i < data.iniEntries.size(); ++i) {
        const IniEntry &ini = data.iniEntries[i];
        QCOMPARE(Text(ini.filename), section("ini", i)["filename"].toString());
        QCOMPARE(Text(ini.section), section("ini", i)["section"].toString());
        QCOMPARE(Text(ini.entry), section("ini", i)["key"].toString());
        QCOMPARE(Text(ini.value), section("ini", i)["string"].toString());
        QCOMPARE(Text(ini.tasks), section("ini", i)["tasks"].toString());
        QCOMPARE(ini.options, FlagSet<IniOption> { IniOption::HasValue });
    }

    // The compiler stores a DWord's data as a "$" hex number.
    const struct {
        // Expected values for the three registry entries in script order. The types and options
        // are written out here, while the keys and value names come from the manifest.
        RegistryValueType type;
        FlagSet<RegistryOption> options;
        const char *valueData;
    } registry[] = { { RegistryValueType::None, { RegistryOption::UninsDeleteEntireKeyIfEmpty }, "" },
        { RegistryValueType::String, { RegistryOption::UninsDeleteEntireKey }, "{app}" },
        { RegistryValueType::DWord, {}, "$2A" } };
    QCOMPARE(data.registryEntries.size(), std::size(registry));
    for (size_t i = 0; i < data.registryEntries.size(); ++i) {
        const RegistryEntry &entry = data.registryEntries[i];
        QCOMPARE(entry.rootKey, 0x80000001u); // HKCU
        QCOMPARE(Text(entry.subkey), section("registry", i)["subkey"].toString());
        QCOMPARE(Text(entry.valueName), section("registry", i)["valuename"].toString());
        QCOMPARE(entry.valueData, std::string(registry[i].valueData));
        QCOMPARE(entry.type, registry[i].type);
        QCOMPARE(entry.options, registry[i].options);
    }

    QCOMPARE(data.runs.size(), size_t(1));
    QCOMPARE(Text(data.runs[0].name), section("run", 0)["filename"].toString());
    QCOMPARE(Text(data.runs[0].description), section("run", 0)["description"].toString());
    // The entry must not wait for the program to end. This is a separate field and not one of the
    // options compared below.
    QCOMPARE(data.runs[0].wait, RunWait::NoWait);
    // postinstall entries run as the original user unless the script says otherwise.
    QCOMPARE(data.runs[0].options,
        (FlagSet<RunOption> { RunOption::PostInstall, RunOption::ShellExec, RunOption::SkipIfSilent,
            RunOption::Unchecked, RunOption::RunAsOriginalUser }));

    QCOMPARE(data.uninstallDeletes.size(), size_t(2));
    QCOMPARE(Text(data.uninstallDeletes[0].name), section("uninstalldelete", 0)["name"].toString());
    QCOMPARE(data.uninstallDeletes[0].deleteType, DeleteType::Files);
    QCOMPARE(Text(data.uninstallDeletes[1].name), section("uninstalldelete", 1)["name"].toString());
    QCOMPARE(data.uninstallDeletes[1].deleteType, DeleteType::DirIfEmpty);
    // The script has no such section, so a deletion entry found here would belong to the uninstall
    // list.
    QVERIFY(data.installDeletes.empty());
}

// The "basic" rows are the counterpart without a password: the same flags must be off there.
void TestSetupRecords::passwordFields_data()
{
    AddInstallerColumns();
    AddScriptRows("encrypted");
    AddScriptRows("basic");
}

void TestSetupRecords::passwordFields()
{
    QFETCH(QString, name);
    QFETCH(QString, script);

    READ_FIXTURE(name, parsed);
    const SetupHeader &header = parsed.data.header;
    const DataVersion &version = fixture->version;
    const bool encrypted = script == "encrypted";
    QCOMPARE(header.options.has(HeaderOption::Password), encrypted);
    // The header flag is looked up only in layouts before 6.5.0. The flag on each file location is
    // checked for all versions.
    if (version.below(6, 5, 0))
        QCOMPARE(header.options.has(HeaderOption::EncryptionUsed), encrypted);
    for (const FileLocationEntry &location : parsed.data.locations)
        QCOMPARE(location.flags.has(LocationFlag::ChunkEncrypted), encrypted);
    if (!encrypted)
        return;

    if (version.below(6, 4, 0, 1)) {
        // SHA-1 of "PasswordCheckHash" + salt + the password as the build stores text.
        QByteArray input = "PasswordCheckHash";
        // The salt goes between the fixed text and the password, and its 8 bytes are used as they
        // are stored.
        input += QByteArray(reinterpret_cast<const char *>(header.passwordSalt.data()), 8);
        if (version.unicode) {
            const QString password = QStringLiteral("Secret123");
            // Unicode builds hash the UTF-16 bytes, two for each of these characters. The nine
            // characters give 18 bytes here and 9 in the ANSI branch.
            input += QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
        } else {
            input += "Secret123";
        }
        // A SHA-1 digest has 20 bytes. Both sides are shown as hex so that a failure can be read.
        const QByteArray hash(reinterpret_cast<const char *>(header.passwordHash.data()), 20);
        QCOMPARE(QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex(), hash.toHex());
    } else if (version.below(6, 5, 0)) {
        // These versions derive the key with a configurable number of rounds. The test does not
        // repeat that and only checks that the fields were filled, which would fail if they were
        // read from an area of zeros.
        QVERIFY(header.encryptionKDFIterations > 0);
        QVERIFY(header.encryptionKDFSalt != decltype(header.encryptionKDFSalt) {});
        QVERIFY(header.encryptionBaseNonce != decltype(header.encryptionBaseNonce) {});
    }
}

// The option bits move between layouts; the same script must still give the
// same flags wherever the flag exists and its default stayed.
void TestSetupRecords::sameScriptAcrossLayouts()
{
    using HO = HeaderOption;
    // Only flags that exist in all compared layouts with an unchanged default belong here. Adding
    // one whose default changed between versions would make the comparison fail for correct data.
    const HO everywhere[] = { HO::DisableStartupPrompt, HO::CreateAppDir, HO::AllowNoIcons, HO::AlwaysRestart,
        HO::AlwaysUsePersonalGroup, HO::EnableDirDoesntExistWarning, HO::Password, HO::AllowRootDirectory,
        HO::DisableFinishedPage, HO::UpdateUninstallLogAppName, HO::DisableReadyMemo,
        HO::AlwaysShowComponentsList, HO::FlatComponentsList, HO::ShowComponentSizes, HO::DisableReadyPage,
        HO::AlwaysShowDirOnReadyPage, HO::AlwaysShowGroupOnReadyPage, HO::AllowUNCPath, HO::UserInfoPage,
        HO::UninstallRestartComputer, HO::RestartIfNeededByRun, HO::ShowTasksTreeLines,
        HO::AllowCancelDuringInstall, HO::WizardImageStretch, HO::AppendDefaultDirName,
        HO::AppendDefaultGroupName, HO::SetupLogging, HO::SignedUninstaller, HO::UsePreviousLanguage,
        HO::CloseApplications, HO::RestartApplications, HO::AllowNetworkDrive };
    // Joins the names of the set flags in the order of the array above. Equal strings therefore
    // mean equal flags, and a failure shows names instead of bits.
    const auto common = [&](const FlagSet<HO> &options) {
        QStringList names;
        for (HO flag : everywhere)
            if (options.has(flag))
                names.append(Name(flag));
        return names.join(' ');
    };
    // Reads only block 1, which holds the header and the entries compared here. A fixture that
    // cannot be loaded gives an empty SetupData.
    const auto options = [](const QString &name) {
        const std::optional<Fixture> fixture = LoadFixture(name);
        SetupData data;
        if (fixture)
            ReadBlock1(View(fixture->block1), fixture->version, data);
        return data;
    };

    const SetupData ansi = options("basic-5.5.1");
    // An empty baseline would match other empty results, so a missing fixture has to be noticed
    // before the loop.
    QVERIFY(!common(ansi.header.options).isEmpty());
    for (const char *compiler : Compilers)
        QCOMPARE(common(options(QString("basic-") + compiler).header.options), common(ansi.header.options));

    // The wizard's example script compiled by 6.7.0 and by 7.0.0 (bits of the
    // file and run options shifted by two).
    const SetupData v6 = options("salesmisi__DMS_MAPTECHINC__mysetup");
    const SetupData v7 = options("jfondrix__Break30__mysetup");
    // The numeric positions may differ between the two layouts, but the flags they are decoded to
    // must be the same.
    QCOMPARE(v7.header.options, v6.header.options);
    // The counts are checked before the entries are accessed by index.
    QCOMPARE(v7.files.size(), size_t(2));
    QCOMPARE(v6.files.size(), size_t(2));
    for (size_t i = 0; i < 2; ++i)
        QCOMPARE(v7.files[i].options, v6.files[i].options);
    QCOMPARE(v7.runs.size(), size_t(1));
    QCOMPARE(v6.runs.size(), size_t(1));
    QCOMPARE(v7.runs[0].options, v6.runs[0].options);
    QVERIFY(v7.runs[0].options.has(RunOption::RunAsOriginalUser));
    // 7.x gives the uninstaller the bitness of the running setup.
    QCOMPARE(v7.files[0].fileType, FileType::UninstExe);
    // The uninstaller entry and the ordinary file have different values, so the bitness must
    // really be read per entry.
    QCOMPARE(v7.files[0].bitness, Bitness::CurrentProcessBit);
    QCOMPARE(v7.files[1].bitness, Bitness::InstallDefault);
}

// Each row names an intact fixture and one change to it. "cut1" gives the new end of block 1,
// "cut2" and "grow2" take or add one byte of block 2, "byte2:88=128" sets the byte at offset 88 to
// 128, and "count" and "negative" overwrite an entry count in the header.
void TestSetupRecords::damagedBlocks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("field"); // named in the error
    const auto row = [](const char *tag, const char *name, const char *change, const char *field) {
        QTest::newRow(tag) << QString(name) << QString(change) << QString(field);
    };

    // Without a field name the test still demands a damage error with an offset, but leaves open
    // which field reports it.
    row("block 1 cut in the header", "basic-6.0.2", "cut1:100", "");
    // Ends the block one byte before the tail, so the last byte of the last entry is missing.
    row("block 1 cut in the last entry", "features-6.4.1", "cut1:tail-1", "");
    // With no bytes at all, the very first field of the header must already fail.
    row("block 1 empty", "basic-5.5.1", "cut1:0", "AppName");
    // The length of block 2 has to fit the number of location records exactly. One byte too few
    // and one too many are therefore both reported for the count.
    row("block 2 a byte short", "basic-6.3.1", "cut2:-1", "NumFileLocationEntries");
    row("block 2 a byte long", "basic-6.5.4", "grow2", "NumFileLocationEntries");
    row("huge language count", "basic-6.0.2", "count:NumLanguageEntries", "NumLanguageEntries");
    row("huge file count", "basic-6.0.2", "count:NumFileEntries", "NumFileEntries");
    row("huge file count, 6.5.2", "basic-6.5.4", "count:NumFileEntries", "NumFileEntries");
    row("huge run count", "features-5.5.1", "count:NumRunEntries", "NumRunEntries");
    row("negative file count", "basic-6.6.1", "negative:NumFileEntries", "NumFileEntries");
    row("huge location count", "basic-6.2.0", "count:NumFileLocationEntries", "NumFileLocationEntries");
    // Location record 0: a 6.5.2 Flags byte has 5 flags; a 6.3.0 Sign has 4 values.
    row("unknown location flag", "basic-6.5.4", "byte2:88=128", "Flags");
    // Four values means 0 to 3 are allowed, so 9 must be refused.
    row("sign out of range", "basic-6.3.1", "byte2:74=9", "Sign");
    // Removes the last byte of block 1. The entries are still complete, and only the last image in
    // the tail is too short.
    row("tail shorter than its images", "basic-5.5.6", "cut1:-1", "WizardSmallImage");
}

void TestSetupRecords::damagedBlocks()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    QFETCH(QString, field);

    // Not const, because the change is made directly in the loaded blocks.
    std::optional<Fixture> fixture = LoadFixture(name);
    QVERIFY(fixture);
    // The intact block is read first: its tail offset and entry counts are needed to find the
    // place to damage.
    SetupData original;
    ReadBlock1(View(fixture->block1), fixture->version, original);
    const SetupHeader &header = original.header;

    // "byte2:88=128" splits into the kind "byte2" and the argument "88=128". A change without a
    // colon, such as "grow2", has an empty argument.
    const QString kind = change.section(':', 0, 0);
    const QString argument = change.section(':', 1);
    QByteArray &block1 = fixture->block1;
    QByteArray &block2 = fixture->block2;
    if (kind == "cut1") {
        // Three forms: "tail-1" counts from the start of the tail, a negative number from the end
        // of the block, and other numbers from its start. For a block of 5000 bytes, "-1" gives
        // 4999 and "100" gives 100.
        const qsizetype end = argument == "tail-1" ? qsizetype(original.tailOffset) - 1
            : argument.startsWith('-')             ? block1.size() + argument.toInt()
                                                   : argument.toInt();
        block1.truncate(end);
    } else if (kind == "cut2") {
        block2.chop(1);
    } else if (kind == "grow2") {
        block2.append('\0');
    } else if (kind == "byte2") {
        block2[argument.section('=', 0, 0).toInt()] = char(argument.section('=', 1).toInt());
    } else {
        // Find the run of entry counts in the header's fixed part and patch one.
        QList<QPair<QString, int32_t>> counts = { { "NumLanguageEntries", header.numLanguageEntries },
            { "NumCustomMessageEntries", header.numCustomMessageEntries },
            { "NumPermissionEntries", header.numPermissionEntries },
            { "NumTypeEntries", header.numTypeEntries },
            { "NumComponentEntries", header.numComponentEntries },
            { "NumTaskEntries", header.numTaskEntries }, { "NumDirEntries", header.numDirEntries } };
        // The list has to follow the order of the header, because its bytes are searched for as
        // one piece. This count sits between the directories and the files, and only from 6.5.0
        // on.
        if (fixture->version.atLeast(6, 5, 0))
            counts.append({ "NumISSigKeyEntries", header.numISSigKeyEntries });
        counts += { { "NumFileEntries", header.numFileEntries },
            { "NumFileLocationEntries", header.numFileLocationEntries },
            { "NumIconEntries", header.numIconEntries }, { "NumIniEntries", header.numIniEntries },
            { "NumRegistryEntries", header.numRegistryEntries },
            { "NumInstallDeleteEntries", header.numInstallDeleteEntries },
            { "NumUninstallDeleteEntries", header.numUninstallDeleteEntries },
            { "NumRunEntries", header.numRunEntries },
            { "NumUninstallRunEntries", header.numUninstallRunEntries } };
        // A single small count could occur anywhere in the block. All counts in a row form a
        // pattern long enough to locate the header's own copy.
        QByteArray pattern;
        qsizetype target = -1;
        for (const auto &[countName, value] : counts) {
            // The pattern's length so far is the offset of this count. Seven counts of 4 bytes
            // come before NumFileEntries, which gives 28, or 32 when the 6.5.0 count is present.
            if (countName == argument)
                target = pattern.size();
            pattern.append(reinterpret_cast<const char *>(&value), 4);
        }
        // A count name that is misspelled in a row leaves the offset at -1 and stops the test
        // here.
        QVERIFY(target >= 0);
        const qsizetype at = block1.indexOf(pattern);
        // The pattern must be found exactly once. With a second match it would be unclear which
        // bytes are the counts, and the patch could hit something else.
        QVERIFY(at > 0 && block1.indexOf(pattern, at + 1) < 0);
        // Uses either -1 or the largest 32-bit signed value, a count that no block of this size
        // can hold.
        const int32_t value = kind == "negative" ? -1 : 0x7fffffff;
        std::memcpy(block1.data() + at + target, &value, 4);
    }

    // Starts from an empty object, so the capacities checked at the end come only from reading the
    // damaged blocks.
    SetupData data;
    try {
        ReadBlock1(View(block1), fixture->version, data);
        SkipBlock1Tail(View(block1), fixture->version, data);
        ReadBlock2(View(block2), fixture->version, data);
        // Reached only if all three steps accept the blocks. Which of them has to throw depends on
        // the row.
        QFAIL("damage went unnoticed");
    } catch (const FormatError &error) {
        QCOMPARE(error.kind(), ErrorKind::Damaged);
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(" at offset "), qPrintable(message));
        // The field must stand at the start of the message. The same name further along, or
        // another field reported first, does not count.
        if (!field.isEmpty())
            QVERIFY2(message.startsWith(field + " at offset "), qPrintable(message));
    }
    // Refused before anything was reserved for the count.
    for (size_t capacity :
        { data.languages.capacity(), data.files.capacity(), data.runs.capacity(), data.locations.capacity() })
        QVERIFY(capacity < 1000);
}

namespace {

// A record as the compiler writes it: `strings` String fields (the first
// ones given, the rest empty, UTF-16LE), then the fixed part.
QByteArray Record(int strings, const QStringList &texts, const QByteArray &fixed)
{
    QByteArray bytes;
    for (int i = 0; i < strings; ++i) {
        // value() gives an empty string for an index past the list, so a row lists only the texts
        // it cares about.
        const QString text = texts.value(i);
        // The length is counted in bytes, not characters: "prog.exe" is written with 16. An empty
        // string is just four zero bytes, so it can also stand for an empty AnsiString field.
        const int32_t length = int32_t(text.size() * 2);
        bytes.append(reinterpret_cast<const char *>(&length), 4);
        bytes.append(reinterpret_cast<const char *>(text.utf16()), length);
    }
    return bytes + fixed;
}

// Makes a zeroed fixed part and sets the given bytes. The offsets count from the end of the
// strings and must be below the size, so a row shows only the values that matter.
QByteArray FixedPart(int size, std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    QByteArray fixed(size, '\0');
    for (const auto &[offset, value] : bytes)
        fixed[offset] = char(value);
    return fixed;
}

// Marks the version as Unicode, which matches the UTF-16 strings that Record writes.
DataVersion Version(unsigned a, unsigned b, unsigned c, unsigned d = 0)
{
    return { DataVersion::make(a, b, c, d), true };
}

} // namespace

void TestSetupRecords::layoutsWithoutInstallers_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<DataVersion>("version");
    QTest::addColumn<QByteArray>("bytes");
    // Start of the result: the decoded fields joined with "|", or the error message for a record
    // that must be refused.
    QTest::addColumn<QString>("expected");

    // Run entries: 6.7.0 has 13 strings and fixed Options at 25; 7.0.0.1 adds
    // OnLog; 7.0.0.3 puts Bitness at 25, Options at 26, two flags fewer.
    QTest::newRow("run 6.7.0") << QString("run") << Version(6, 7, 0)
                               << Record(13, { "prog.exe" }, FixedPart(27, { { 24, 1 }, { 26, 0x02 } }))
                               << QString("prog.exe||ebInstallDefault|rwNoWait|roRunAsOriginalUser");
    // Logger is the 14th string, the one this layout adds. Options still start at 25, so 0x80
    // there is bit 7, which means roRun32Bit in this layout.
    QTest::newRow("run 7.0.0.1")
        << QString("run") << Version(7, 0, 0, 1)
        << Record(14, { "prog.exe", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "Logger" },
               FixedPart(27, { { 25, 0x80 } }))
        << QString("prog.exe|Logger|ebInstallDefault|rwWaitUntilTerminated|roRun32Bit");
    // Options start at 26 here, so 0x80 is bit 7. In the 6.7.0 row the same flag is bit 9, as 0x02
    // in the second options byte, and the two removed flags account for the shift.
    QTest::newRow("run 7.0.0.3") << QString("run") << Version(7, 0, 0, 3)
                                 << Record(14, { "prog.exe" }, FixedPart(28, { { 25, 2 }, { 26, 0x80 } }))
                                 << QString("prog.exe||eb64Bit|rwWaitUntilTerminated|roRunAsOriginalUser");
    // File entries 6.5.0+: 15 strings + 1 AnsiString; Options at fixed 71.
    QTest::newRow("file 6.6.1") << QString("file") << Version(6, 6, 1)
                                << Record(
                                       16, { "src", "{app}\\a" }, FixedPart(77, { { 75, 0x01 }, { 76, 1 } }))
                                << QString("{app}\\a|ebInstallDefault|foDownload|ftUninstExe");
    // The fixed part is 80 bytes instead of 77. With Options at 71, 0x08 in byte 74 is bit 27
    // (fo64Bit), and 0x01 in byte 75 is bit 32 (foDownload).
    QTest::newRow("file 6.7.0") << QString("file") << Version(6, 7, 0)
                                << Record(16, { "src", "{app}\\a" },
                                       FixedPart(80, { { 74, 0x08 }, { 75, 0x01 } }))
                                << QString("{app}\\a|ebInstallDefault|fo64Bit foDownload|ftUserFile");
    // Bitness takes byte 71 and moves Options to 72. Bit 6 of byte 75 is therefore bit 30, two
    // below the bit 32 that foDownload has in the 6.7.0 row.
    QTest::newRow("file 7.0.0.3") << QString("file") << Version(7, 0, 0, 3)
                                  << Record(16, { "src", "{app}\\a" },
                                         FixedPart(81, { { 71, 4 }, { 75, 0x40 } }))
                                  << QString("{app}\\a|ebCurrentProcessBit|foDownload|ftUserFile");
    // Byte 79 is the eighth byte of Options, so this sets bit 56, which belongs to no flag. The
    // reader must refuse it and not ignore it.
    QTest::newRow("file 7.0.0.3, padding bit")
        << QString("file") << Version(7, 0, 0, 3) << Record(16, {}, FixedPart(81, { { 79, 0x01 } }))
        << QString("Options at offset");
    // Registry entries: Options at 27 (2 bytes); 7.0.0.3 puts Bitness there.
    QTest::newRow("registry 6.7.0") << QString("registry") << Version(6, 7, 0)
                                    << Record(
                                           9, { "Software\\X" }, FixedPart(29, { { 26, 3 }, { 28, 0x08 } }))
                                    << QString("Software\\X|ebInstallDefault|rtDWord|ro64Bit");
    // Bitness is byte 27 and Options begin at 28, so 0x02 in byte 29 is bit 9, roDontCreateKey.
    QTest::newRow("registry 7.0.0.3")
        << QString("registry") << Version(7, 0, 0, 3)
        << Record(9, { "Software\\X" }, FixedPart(30, { { 27, 1 }, { 29, 0x02 } }))
        << QString("Software\\X|eb32Bit|rtNone|roDontCreateKey");
    // Sets bit 10, the one right after roDontCreateKey. This layout has no flag there any more, so
    // the record must be refused.
    QTest::newRow("registry 7.0.0.3, removed bit")
        << QString("registry") << Version(7, 0, 0, 3) << Record(9, {}, FixedPart(30, { { 29, 0x04 } }))
        << QString("Options at offset");
}

void TestSetupRecords::layoutsWithoutInstallers()
{
    QFETCH(QString, record);
    QFETCH(DataVersion, version);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    // Lists the set flags by trying each value from 0 up to `last`. The caller has to pass the
    // highest enumerator, or flags above it would be missing from the result.
    const auto names = [](const auto &set, auto last) {
        QStringList result;
        for (unsigned i = 0; i <= unsigned(last); ++i)
            if (set.has(decltype(last)(i)))
                result.append(Name(decltype(last)(i)));
        return result.join(' ');
    };
    // The reader works on a view, so `bytes` has to outlive it.
    RecordReader reader(View(bytes), version);
    QString result;
    try {
        if (record == "run") {
            RunEntry entry;
            entry.read(reader);
            result = QStringList { Text(entry.name), Text(entry.onLog), Name(entry.bitness), Name(entry.wait),
                names(entry.options, RunOption::LogOutput) }
                         .join('|');
        } else if (record == "file") {
            FileEntry entry;
            entry.read(reader);
            result = QStringList { Text(entry.destName), Name(entry.bitness),
                names(entry.options, FileOption::ExtractArchive), Name(entry.fileType) }
                         .join('|');
        } else {
            // Handles the registry rows, and a record name other than "run" or "file" would end up
            // here too.
            RegistryEntry entry;
            entry.read(reader);
            result = QStringList { Text(entry.subkey), Name(entry.bitness), Name(entry.type),
                names(entry.options, RegistryOption::Bit64) }
                         .join('|');
        }
        // The record must be used up completely. Bytes left over would mean that the layout chosen
        // for this version is too short, even if the fields looked right.
        QCOMPARE(reader.remaining(), size_t(0));
    } catch (const FormatError &error) {
        // The message takes the place of the fields, so rows that expect an error go through the
        // same comparison as the others.
        result = QString::fromUtf8(error.what());
    }
    // Only the start is compared because an error message goes on with the offset, which the rows
    // do not give.
    QVERIFY2(result.startsWith(expected), qPrintable(result));
}

QTEST_GUILESS_MAIN(TestSetupRecords)
#include "tst_setuprecords.moc"
