// The messages files rebuilt from [Languages] entries: every language of
// every fixture installer renders, reads back (as the compiler reads it) to
// the stored texts, and carries the names Default.isl gives those texts.
#include "FixtureSet.h"
#include "Installer.h"
#include "crypto/Hash.h"
#include "script/LanguageFile.h"
#include "util/Error.h"
#include "util/Text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Builds or opens setup data, has the library render a messages file from it, and checks the text
// with a small reader and decoder written here, so a mistake in the library is not repeated in the
// check. The reader splits the rendered bytes into options, messages and comments, and the tests
// compare those with the language entry and with texts taken straight from the blob. Real
// installers feed the broad tests; forged blobs, with the size and CRC fields kept consistent,
// feed the tests for damage, unknown versions and odd texts. Data functions supply the rows for
// the tests of the same name and skip or leave out what is not on disk.
const QString SharedDir = FixturesDir();

// A rendered .isl read back line by line.
struct Isl {
    bool bom = false;
    // Comments met before the first section header; later ones go to messageComments, whichever
    // section they stand in.
    QList<QByteArray> topComments;
    // A list of pairs, not a hash: the tests compare the order of the keys and would notice a key
    // written twice.
    QList<QPair<QByteArray, QByteArray>> options; // [LangOptions]
    QList<QPair<QByteArray, QByteArray>> messages; // [Messages], values with %n undone
    QList<QByteArray> messageComments;
    // Callers must check this before they use the lists, because reading stops at the first bad
    // line and leaves them partly filled.
    QString problem; // why the file is not well formed, if it is not
};

// What the compiler does with a value: each "%n", left to right, becomes CR LF.
QByteArray UndoPercentN(const QByteArray &value)
{
    // A single pass that does not look at its own output. "100%%nsure" gives "100%", CR LF,
    // "sure": the first % is followed by another %, so it is copied, and the second one pairs with
    // the n. A % at the very end is copied too.
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Takes the bytes by value, since it strips the mark and the last line end from its own copy.
// Entries of sections other than the two known ones are dropped without a problem being set.
Isl ReadIsl(QByteArray bytes)
{
    Isl isl;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        isl.bom = true;
        bytes.remove(0, 3);
    }
    // If the count of CR, the count of LF and the count of CR LF pairs all agree, no CR or LF
    // stands alone. The file must also end in a pair, so an empty file is refused as well.
    const qsizetype crlf = bytes.count("\r\n");
    if (bytes.count('\r') != crlf || bytes.count('\n') != crlf || !bytes.endsWith("\r\n")) {
        isl.problem = QStringLiteral("line ends other than CR LF");
        return isl;
    }
    // Without its last CR LF the text splits into exactly its lines. The last piece then has no CR
    // left, which is why the chop in the loop depends on what the piece ends with.
    bytes.chop(2);
    QByteArray section;
    for (QByteArray text : bytes.split('\n')) {
        text.chop(text.endsWith('\r') ? 1 : 0);
        if (text.startsWith('[')) {
            section = text;
        } else if (text.startsWith(';')) {
            (section.isEmpty() ? isl.topComments : isl.messageComments).append(text);
        } else if (!text.isEmpty()) {
            // The first '=' divides the line, so a text may itself contain '='. The value is not
            // trimmed: blanks at its ends must survive for the comparisons with the stored texts.
            const qsizetype eq = text.indexOf('=');
            if (eq < 0 || section.isEmpty()) {
                isl.problem
                    = QStringLiteral("a line outside the syntax: ") + QString::fromUtf8(text.left(60));
                return isl;
            }
            const QPair<QByteArray, QByteArray> entry(text.left(eq), text.mid(eq + 1));
            if (section == "[LangOptions]")
                isl.options.append(entry);
            else if (section == "[Messages]")
                isl.messages.append({ entry.first, UndoPercentN(entry.second) });
        }
    }
    return isl;
}

// Returns the first entry with that key. A key that is absent yields "(missing)" instead of an
// empty value, so a comparison fails visibly and is not mistaken for an option written with no
// value.
QByteArray Option(const Isl &isl, const char *key)
{
    for (const auto &option : isl.options) {
        if (option.first == key)
            return option.second;
    }
    return "(missing)";
}

// LanguageName's <nnnn> escapes undone; the rest is UTF-8 (ANSI files hold
// only ASCII there).
QString LanguageNameOf(const Isl &isl)
{
    const QString value = QString::fromUtf8(Option(isl, "LanguageName"));
    QString out;
    // In "Fran<00E7>ais" the '<' is at 4 and the '>' at 9. The four digits between them become one
    // unit, i moves on by 5, and the loop's own step lands on the 'a' at 10. An astral character
    // arrives as two escapes, whose units join as a surrogate pair in the string.
    for (qsizetype i = 0; i < value.size(); ++i) {
        bool ok = false;
        // Parsed before the brackets are checked; near the end mid() just returns fewer
        // characters. The test on i + 5 below is what keeps value[i + 5] inside the string.
        const uint unit = value.mid(i + 1, 4).toUInt(&ok, 16);
        if (value[i] == '<' && i + 5 < value.size() && value[i + 5] == '>' && ok) {
            out += QChar(char16_t(unit));
            i += 5;
        } else {
            out += value[i];
        }
    }
    return out;
}

// memcpy because the offset need not be aligned for a uint32_t. There is no bounds check: the
// caller must know that four bytes are there.
uint32_t U32(const std::string &data, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, data.data() + at, 4);
    return value;
}

// The stored texts, decoded here without the library: UTF-8 from a Unicode
// installer's UTF-16LE, the raw bytes from an ANSI one.
QList<QByteArray> StoredTexts(const std::string &data, bool unicode)
{
    QList<QByteArray> texts;
    // Layout relied on here and in Forge(): a 64-byte ID, then the 32-bit count at 64, total size
    // at 68, its complement at 72 and CRC at 76, and the strings from 80 on.
    const uint32_t count = U32(data, 64);
    size_t pos = 80;
    // The second condition ends the loop if the count promises more strings than the data holds;
    // the size comparison in fixtures() then fails. The length searches below rely on terminating
    // NULs, and fixtures() calls this after RenderLanguageFile has accepted the same blob.
    for (uint32_t i = 0; i < count && pos < data.size(); ++i) {
        if (unicode) {
            const auto *units = reinterpret_cast<const char16_t *>(data.data() + pos);
            const size_t length = std::char_traits<char16_t>::length(units);
            texts.append(QString::fromUtf16(units, qsizetype(length)).toUtf8());
            // Units to bytes, with the terminator: "one" takes 2 * (3 + 1) = 8 bytes.
            pos += 2 * (length + 1);
        } else {
            const size_t length = std::strlen(data.data() + pos);
            texts.append(QByteArray(data.data() + pos, qsizetype(length)));
            pos += length + 1;
        }
    }
    return texts;
}

// A compiled messages blob as the compiler writes it; `texts` as stored
// (already UTF-16LE for Unicode).
std::string Forge(const std::string &id, const std::vector<std::string> &texts, bool unicode)
{
    // The body comes first because the total size and the CRC in the header are computed from it.
    // Every text gets its terminator here, two zero bytes for Unicode, so callers pass texts
    // without one.
    std::string body;
    for (const std::string &text : texts) {
        body += text;
        body.append(unicode ? 2 : 1, '\0');
    }
    std::string data(64, '\0');
    // Replaces as many bytes as the ID has, so the field stays 64 bytes long and the rest remains
    // NUL. This holds for IDs of up to 64 bytes.
    data.replace(0, id.size(), id);
    auto put = [&](uint32_t value) { data.append(reinterpret_cast<const char *>(&value), 4); };
    // The total counts the header too. The wide texts "one", "two" and "three" take 8 + 8 + 12 =
    // 28 bytes, so the field says 108.
    const uint32_t total = uint32_t(80 + body.size());
    put(uint32_t(texts.size()));
    put(total);
    put(~total);
    // The CRC covers the strings and not the header. A test can therefore change a header field
    // without having to mend the CRC.
    put(inno::Crc32(body.data(), body.size()));
    return data + body;
}

// Converts the characters but adds no terminators; Forge() does that.
std::vector<std::string> Wide(const std::vector<std::string> &utf8)
{
    std::vector<std::string> out;
    for (const std::string &text : utf8)
        out.push_back(inno::Utf8ToUtf16Le(text));
    return out;
}

// Overwrites four bytes in place and never grows the string, so at + 4 must not exceed its size.
void SetU32(std::string &data, size_t at, uint32_t value)
{
    std::memcpy(data.data() + at, &value, 4);
}

inno::DataVersion Version(unsigned a, unsigned b, unsigned c, bool unicode)
{
    inno::DataVersion v;
    v.packed = inno::DataVersion::make(a, b, c);
    v.unicode = unicode;
    return v;
}

// Default.isl's English texts for names whose text did not change in the
// releases that have them: one wrong place in a table shifts them.
const QList<QPair<const char *, const char *>> &KnownEnglish()
{
    // The texts hold real CR LF pairs, as ReadIsl() has undone %n by the time they are compared.
    // Placeholders such as %1 and [name] stand as they are in the messages. A name may be missing
    // from some releases; fixtures() skips those it does not find.
    static const QList<QPair<const char *, const char *>> known = {
        { "AbortRetryIgnoreCancel", "Cancel installation" },
        { "AbortRetryIgnoreRetry", "&Try again" },
        { "AboutSetupMenuItem", "&About Setup..." },
        { "AboutSetupTitle", "About Setup" },
        { "BadGroupName", "The folder name cannot include any of the following characters:\r\n\r\n%1" },
        { "ButtonBack", "< &Back" },
        { "ButtonNext", "&Next >" },
        { "ButtonNoToAll", "N&o to All" },
        { "ButtonStopDownload", "&Stop download" },
        { "ButtonWizardBrowse", "B&rowse..." },
        { "ComponentSize2", "%1 MB" },
        { "ConfirmDeleteSharedFileTitle", "Remove Shared File?" },
        { "DiskSpaceGBLabel", "At least [gb] GB of free disk space is required." },
        { "DownloadingLabel", "Downloading additional files..." },
        { "DownloadingLabel2", "Downloading files..." },
        { "EntryAbortRetryIgnore",
            "Click Retry to try again, Ignore to proceed anyway, or Abort to cancel installation." },
        { "ErrorFileHash2", "Invalid file hash: expected %1, found %2" },
        { "ErrorRegisterServer", "Unable to register the DLL/OCX: %1" },
        { "ErrorRegOpenKey", "Error opening registry key:\r\n%1\\%2" },
        { "ExistingFileNewerSelectAction", "Select action" },
        { "ExistingFileNewer2", "The existing file is newer than the one Setup is trying to install." },
        { "ExistingFileReadOnlyRetry", "&Remove the read-only attribute and try again" },
        { "ExitSetupTitle", "Exit Setup" },
        { "FileAbortRetryIgnore2",
            "Click Retry to try again, Ignore to proceed anyway (not recommended), or Abort to cancel "
            "installation." },
        { "FileExists", "The file already exists.\r\n\r\nWould you like Setup to overwrite it?" },
        { "FileExists2", "The file already exists." },
        { "FinishedHeadingLabel", "Completing the [name] Setup Wizard" },
        { "LastErrorMessage", "%1.\r\n\r\nError %2: %3" },
        { "LicenseNotAccepted", "I &do not accept the agreement" },
        { "NotOnThisPlatform", "This program will not run on %1." },
        { "NoUninstallWarningTitle", "Components Exist" },
        { "PasswordEditLabel", "&Password:" },
        { "PrivilegesRequiredOverrideTitle", "Select Setup Install Mode" },
        { "PrivilegesRequiredOverrideInstruction", "Select install mode" },
        { "ReadyMemoTasks", "Additional tasks:" },
        { "ReadyMemoType", "Setup type:" },
        { "RetryCancelSelectAction", "Select action" },
        { "RunEntryShellExec", "View %1" },
        { "SelectLanguageTitle", "Select Setup Language" },
        { "SetupAppTitle", "Setup" },
        { "SetupWindowTitle", "Setup - %1" },
        { "SharedFileNameLabel", "File name:" },
        { "SharedFileLocationLabel", "Location:" },
        { "StatusExtractFiles", "Extracting files..." },
        { "StatusRunProgram", "Finishing installation..." },
        { "StatusSavingUninstall", "Saving uninstall information..." },
        { "StopExtraction", "Are you sure you want to stop the extraction?" },
        { "UninstallAppTitle", "Uninstall" },
        { "UninstallDisplayNameMarks", "%1 (%2, %3)" },
        { "UninstallDisplayNameMark64Bit", "64-bit" },
        { "UninstalledMost",
            "%1 uninstall complete.\r\n\r\nSome elements could not be removed. These can be removed "
            "manually." },
        { "UserInfoName", "&User Name:" },
        { "VerificationKeyNotFound", "The signature file \"%1\" uses an unknown key" },
        { "WelcomeLabel1", "Welcome to the [name] Setup Wizard" },
        { "WizardSelectComponents", "Select Components" },
        { "WizardSelectDir", "Select Destination Location" },
        { "WizardUninstalling", "Uninstall Status" },
        { "YesRadio", "&Yes, restart the computer now" },
    };
    return known;
}

// The [LangOptions] keys a release writes.
QList<QByteArray> ExpectedOptions(const inno::DataVersion &version)
{
    QList<QByteArray> keys = { "LanguageName", "LanguageID" };
    if (!version.unicode)
        keys << "LanguageCodePage";
    keys << "DialogFontName"
         << "DialogFontSize";
    if (version.atLeast(6, 6, 0))
        keys << "DialogFontBaseScaleHeight"
             << "DialogFontBaseScaleWidth";
    keys << "WelcomeFontName"
         << "WelcomeFontSize";
    if (version.below(6, 6, 0))
        keys << "TitleFontName"
             << "TitleFontSize"
             << "CopyrightFontName"
             << "CopyrightFontSize";
    keys << "RightToLeft";
    return keys;
}

std::unique_ptr<inno::Installer> Open(const QString &path)
{
    // The fixture's file name tells whether it needs a password, so a new protected fixture must
    // carry one of these two prefixes to be opened.
    inno::OpenOptions options;
    if (path.contains(QLatin1String("encrypted-")) || path.contains(QLatin1String("passwordonly-"))) {
        options.hasPassword = true;
        options.password = "Secret123";
    }
    return inno::Installer::open(QFile::encodeName(path).toStdString(), options);
}

} // namespace

// Qt Test calls the private slots as tests and runs the slot with the _data suffix first to fill
// the rows. A new test has to be declared here to be run.
class TestLanguageFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void multilang_data();
    void multilang();
    void tables_data();
    void tables();
    void tableLookup();
    void damaged_data();
    void damaged();
    void unknownVersion();
    void awkwardTexts();
    void languageOptions_data();
    void languageOptions();
};

void TestLanguageFile::fixtures_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<bool>("ours"); // compiled from our scripts with Default.isl
    // The pattern takes directories named after a version with a one-digit major part from 5 to 9,
    // which also keeps "public" out of this loop.
    const QStringList versions = QDir(SharedDir).entryList({ QStringLiteral("[5-9].*") }, QDir::Dirs);
    for (const QString &version : versions) {
        const QStringList exes
            = QDir(SharedDir + '/' + version).entryList({ QStringLiteral("*.exe") }, QDir::Files);
        for (const QString &exe : exes)
            QTest::newRow(qPrintable(exe)) << SharedDir + '/' + version + '/' + exe << true;
    }
    // These were not compiled from the scripts here, so their wording is not known. The false flag
    // turns off the comparison with the English texts; all the structural checks still apply.
    const QStringList publicExes
        = QDir(SharedDir + QStringLiteral("/public")).entryList({ QStringLiteral("*.exe") }, QDir::Files);
    for (const QString &exe : publicExes)
        QTest::newRow(qPrintable(exe)) << SharedDir + QStringLiteral("/public/") + exe << false;
}

void TestLanguageFile::fixtures()
{
    QFETCH(QString, installer);
    QFETCH(bool, ours);
    std::unique_ptr<inno::Installer> setup;
    try {
        setup = Open(installer);
    } catch (const inno::FormatError &e) {
        QFAIL(e.what());
    }
    const inno::DataVersion &version = setup->version();
    // With no languages the loop below would check nothing and a public installer would pass.
    QVERIFY(!setup->data().languages.empty());
    int knownChecked = 0;
    for (const inno::LanguageEntry &language : setup->data().languages) {
        std::string rendered;
        // Caught inside the loop so that the failure can say which language could not be rendered.
        try {
            rendered = inno::RenderLanguageFile(language, version);
        } catch (const inno::FormatError &e) {
            QFAIL(qPrintable(QString::fromStdString(language.name) + ": " + e.what()));
        }
        const Isl isl = ReadIsl(QByteArray::fromStdString(rendered));
        QVERIFY2(isl.problem.isEmpty(), qPrintable(isl.problem));
        // The byte order mark has to be there for a Unicode installer and absent for an ANSI one.
        QCOMPARE(isl.bom, version.unicode);

        QList<QByteArray> keys;
        for (const auto &option : isl.options)
            keys << option.first;
        QCOMPARE(keys, ExpectedOptions(version));
        // A dollar sign and at least four upper-case hex digits: 0x409 prints as "409", is padded
        // to "0409" and compares as "$0409".
        QCOMPARE(Option(isl, "LanguageID"),
            QByteArray("$") + QByteArray::number(language.languageID, 16).toUpper().rightJustified(4, '0'));
        QCOMPARE(LanguageNameOf(isl), QString::fromStdString(language.languageName));

        // Every fixture version has a table: the messages carry names, each
        // once, and read back to the stored texts in their order.
        const QList<QByteArray> stored = StoredTexts(language.data, version.unicode);
        // Must come before the loop: a failed comparison leaves the test, so the index into
        // isl.messages stays in range.
        QCOMPARE(isl.messages.size(), stored.size());
        // A set drops duplicates, so its size equals the number of texts just when no name was
        // used twice.
        QSet<QByteArray> names;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(isl.messages[i].second, stored[i]);
            names.insert(isl.messages[i].first);
        }
        QCOMPARE(names.size(), stored.size());

        // The known texts are English, so they apply to entries with the US English ID in
        // installers compiled from the scripts here.
        if (!ours || language.languageID != 0x0409)
            continue;
        QHash<QByteArray, QByteArray> byName;
        for (const auto &message : isl.messages)
            byName.insert(message.first, message.second);
        for (const auto &[name, text] : KnownEnglish()) {
            // Names differ between releases, so an absent one is no error in itself. The total at
            // the end keeps a renderer that loses many names from passing unnoticed.
            if (!byName.contains(name))
                continue;
            QVERIFY2(byName.value(name) == text, name);
            ++knownChecked;
        }
    }
    // Counts matches over all English entries of the installer. Without a lower bound, a table
    // with wrong names would skip every known text and still succeed.
    if (ours)
        QVERIFY2(knownChecked >= 30, qPrintable(QString::number(knownChecked)));
}

void TestLanguageFile::multilang_data()
{
    QTest::addColumn<QString>("installer");
    SKIP_WITHOUT_FULL_FIXTURES();
    const QStringList versions = QDir(SharedDir).entryList({ QStringLiteral("[5-9].*") }, QDir::Dirs);
    for (const QString &version : versions) {
        // The version is in both the directory and the file name, as in 6.5.0/multilang-6.5.0.exe.
        // Versions without such an installer simply get no row.
        const QString path
            = SharedDir + '/' + version + QStringLiteral("/multilang-") + version + QStringLiteral(".exe");
        if (QFile::exists(path))
            QTest::newRow(qPrintable(version)) << path;
    }
}

void TestLanguageFile::multilang()
{
    QFETCH(QString, installer);
    std::unique_ptr<inno::Installer> setup;
    try {
        setup = Open(installer);
    } catch (const inno::FormatError &e) {
        QFAIL(e.what());
    }
    struct Expected {
        const char *name;
        QString languageName;
        const char *languageId;
        const char *buttonNext;
        const char *ansiCodePage; // what the ANSI compiler's .isl files say
    };
    // In the order of the installer's languages, because entries are matched by index. Between
    // them they cover plain ASCII, a non-ASCII language name, and a hex digit above 9 in the ID
    // ($040C).
    const Expected expected[] = {
        { "en", QStringLiteral("English"), "$0409", "&Next >", "0" },
        { "de", QStringLiteral("Deutsch"), "$0407", "&Weiter >", "1252" },
        { "fr", QStringLiteral("Fran\u00E7ais"), "$040C", "&Suivant >", "1252" },
    };
    const std::vector<inno::LanguageEntry> &languages = setup->data().languages;
    // Guards the indexing of expected[] below and also catches a language that was lost or added.
    QCOMPARE(languages.size(), std::size(expected));
    const bool unicode = setup->version().unicode;
    for (size_t i = 0; i < languages.size(); ++i) {
        QCOMPARE(languages[i].name.c_str(), expected[i].name);
        const Isl isl
            = ReadIsl(QByteArray::fromStdString(inno::RenderLanguageFile(languages[i], setup->version())));
        QVERIFY2(isl.problem.isEmpty(), qPrintable(isl.problem));
        QCOMPARE(LanguageNameOf(isl), expected[i].languageName);
        QCOMPARE(Option(isl, "LanguageID"), QByteArray(expected[i].languageId));
        // Unicode releases write no LanguageCodePage, so Option() would return "(missing)" for
        // them.
        if (!unicode) {
            // The ANSI compiler spells non-ASCII in LanguageName as <nnnn>.
            for (char c : Option(isl, "LanguageName"))
                QVERIFY(uchar(c) < 0x80);
            QCOMPARE(Option(isl, "LanguageCodePage"), QByteArray(expected[i].ansiCodePage));
        }
        // The comparison sits inside the search, so without this flag a file with no ButtonNext at
        // all would pass.
        bool found = false;
        for (const auto &message : isl.messages) {
            if (message.first == "ButtonNext") {
                QCOMPARE(message.second, QByteArray(expected[i].buttonNext));
                found = true;
            }
        }
        QVERIFY(found);
    }
}

// The setup data ID each Inno Setup release writes, from the format
// reference's table of tags ("| 6.4.0 | 2025-01-08 | 'Inno Setup Setup Data (6.4.0.1)' |").
QHash<QString, inno::DataVersion> DataVersionsOfReleases()
{
    QFile file(FullFixturesDir() + QStringLiteral("/../format/README.md"));
    // An empty map is not reported here; tables() then fails for its release with a message that
    // points at the reference.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression row(QStringLiteral(R"(^\| ([0-9.]+) \| [0-9-]+ \| 'Inno Setup Setup Data \(([0-9.]+)\)')"));
    QHash<QString, inno::DataVersion> versions;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const auto m = row.match(QString::fromUtf8(line));
        if (m.hasMatch()) {
            // The tag is put together again with " (u)" after it and parsed by the library. A tag
            // it does not accept leaves the release out of the map, which tables() reports.
            const auto id = inno::ParseDataId(("Inno Setup Setup Data (" + m.captured(2) + ") (u)").toStdString());
            if (id)
                versions.insert(m.captured(1), *id);
        }
    }
    return versions;
}

// The names the .isl gets are the release's own: for every release in Inno
// Setup's list of message IDs, the table chosen from its setup data ID and
// its message count is exactly that list.
void TestLanguageFile::tables_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("names");
    QFile file(FullFixturesDir() + QStringLiteral("/../format/message-ids.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        QSKIP(qPrintable(QStringLiteral("needs the format reference in %1").arg(QFileInfo(file).absolutePath())));
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A data line has three tab-separated fields: release, number of names, and the names
        // joined by commas. Comment lines and the empty piece after the last line break are passed
        // over.
        if (line.startsWith('#') || fields.size() != 3)
            continue;
        const QStringList names = QString::fromUtf8(fields[2]).split(',');
        // Checks the reference against itself, so that a truncated list is not taken for a fault
        // in the library's table.
        QCOMPARE(names.size(), fields[1].toInt());
        QTest::newRow(fields[0].constData()) << QString::fromUtf8(fields[0]) << names;
    }
}

void TestLanguageFile::tables()
{
    QFETCH(QString, release);
    QFETCH(QStringList, names);
    // Static, so the reference is read and parsed once and not again for every release.
    static const QHash<QString, inno::DataVersion> versions = DataVersionsOfReleases();
    QVERIFY2(versions.contains(release), "the format reference names the release's setup data ID");
    const inno::DataVersion version = versions.value(release);
    QStringList ours;
    // The number of names is part of the lookup, not just a check on the result, so the list's own
    // length is passed as the message count.
    for (const char *name : inno::MessageNames(version, "Inno Setup Messages (" + release.toStdString() + ")", names.size()))
        ours << QString::fromLatin1(name);
    QCOMPARE(ours, names);
}

// The lookup wants a messages ID, and a count that a release writing the
// installer's setup data ID has.
void TestLanguageFile::tableLookup()
{
    // The refused rows sit close to accepted ones: 281 messages pass for 6.5.0 but 280 do not, and
    // the same count fails with an "(x)" suffix or a setup data ID in place of the messages ID.
    // The first row shows that the two versions need not be equal: data version 6.5.2 goes with
    // messages of 6.5.0.
    const struct {
        inno::DataVersion version;
        const char *id;
        size_t count;
        bool known;
    } cases[] = {
        { Version(6, 5, 2, true), "Inno Setup Messages (6.5.0)", 281, true },
        { Version(6, 0, 0, true), "Inno Setup Messages (6.0.0) (u)", 243, true },
        { Version(6, 0, 0, true), "Inno Setup Messages (6.0.0) (u)", 261, false }, // 6.1.0's count
        { Version(6, 4, 0, true), "Inno Setup Messages (6.4.0) (u)", 281, false },
        { Version(6, 5, 0, true), "Inno Setup Messages (6.5.0) (u)", 280, false },
        { Version(6, 5, 0, true), "Inno Setup Messages (6.5.0) (x)", 281, false },
        { Version(6, 5, 0, true), "Inno Setup Setup Data (6.5.0) (u)", 281, false },
    };
    for (const auto &c : cases) {
        const auto names = inno::MessageNames(c.version, c.id, c.count);
        // An empty result is how the lookup says no. The two sides must differ: known with names,
        // or unknown without.
        QVERIFY2(names.empty() != c.known, c.id);
        if (c.known)
            QCOMPARE(names.size(), c.count);
    }
}

void TestLanguageFile::damaged_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QString>("problem");

    const std::string id = "Inno Setup Messages (6.5.0) (u)";
    // The base for most rows: 108 bytes with "one" at offset 80, "two" at 88 and "three" at 96.
    // Each row spoils one thing and leaves the rest valid, so the parser gets as far as the check
    // the row is about.
    const std::string good = Forge(id, Wide({ "one", "two", "three" }), true);
    // The last argument is a fragment that the error text must contain, so a row can pin the field
    // and offset without repeating the full message.
    auto row = [](const char *name, const std::string &data, bool unicode, const char *problem) {
        QTest::newRow(name) << QByteArray::fromStdString(data) << unicode << QString::fromLatin1(problem);
    };

    row("shorter than the header", good.substr(0, 50), true, "Messages header at offset 0: 50 bytes");
    // The header still says 108 bytes while 103 are left, so the size check speaks before any
    // string is read.
    row("cut in the strings", good.substr(0, good.size() - 5), true, "TotalSize at offset 68");
    std::string count = good;
    SetU32(count, 64, 0x80000000u);
    row("count of 2^31", count, true, "NumMessages at offset 64: 2147483648 messages cannot fit");
    std::string notTotal = good;
    SetU32(notTotal, 72, 0);
    row("NotTotalSize", notTotal, true, "NotTotalSize at offset 72");
    std::string crc = good;
    // Offset 90 is the 'w' of "two". The header stays consistent and the strings keep their
    // terminators, so the checksum alone can tell.
    crc[90] ^= 1;
    row("CRC", crc, true, "CRCMessages at offset 76");
    row("not a messages ID", Forge("Inno Setup Setup Data (6.5.0)", Wide({ "x" }), true), true,
        "Messages ID");
    // All 64 bytes of the ID field are filled, which leaves no room for a NUL; the rest of the
    // header and the strings are unchanged.
    row("ID without its NUL", std::string(64, 'I') + good.substr(64), true,
        "Messages ID at offset 0: no NUL");

    // The last string loses its terminator; the CRC still holds.
    std::string noNul = Forge(id, Wide({ "one", "two" }), true);
    // Cuts the two zero bytes after "two", 96 bytes down to 94. Size, complement and CRC are then
    // written anew, in that order or any other, since the CRC covers just the strings.
    noNul.resize(noNul.size() - 2);
    SetU32(noNul, 68, uint32_t(noNul.size()));
    SetU32(noNul, 72, ~uint32_t(noNul.size()));
    SetU32(noNul, 76, inno::Crc32(noNul.data() + 80, noNul.size() - 80));
    row("string without its NUL", noNul, true, "Message 1 at offset 88: no terminating NUL");
    std::string fewer = good;
    // The parser should stop after "two" and find the 12 bytes of "three" left over: five units
    // and a terminator, two bytes each.
    SetU32(fewer, 64, 2);
    row("bytes after the last message", fewer, true, "12 bytes after the last of 2 messages");
    // The one-byte counterpart: "abc" loses its single NUL, which makes the blob 83 bytes, and the
    // three header fields are brought into line with that.
    row(
        "ANSI string without its NUL",
        [&] {
            std::string d = Forge("Inno Setup Messages (5.5.0)", { "abc" }, false);
            d.pop_back();
            SetU32(d, 68, uint32_t(d.size()));
            SetU32(d, 72, ~uint32_t(d.size()));
            SetU32(d, 76, inno::Crc32(d.data() + 80, d.size() - 80));
            return d;
        }(),
        false, "Message 0 at offset 80: no terminating NUL");
}

void TestLanguageFile::damaged()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, unicode);
    QFETCH(QString, problem);
    try {
        inno::ParseMessages(data.toStdString(), unicode);
        QFAIL("damaged messages were accepted");
    } catch (const inno::FormatError &e) {
        // The kind is checked as well as the text, because callers can tell damage from other
        // format errors by it.
        QCOMPARE(e.kind(), inno::ErrorKind::Damaged);
        QVERIFY2(QString::fromUtf8(e.what()).contains(problem), e.what());
    }
    // The renderer passes the same error on.
    inno::LanguageEntry language;
    // The other fields keep their defaults, so the error has to come from the data.
    language.data = data.toStdString();
    QVERIFY_THROWS_EXCEPTION(
        inno::FormatError, inno::RenderLanguageFile(language, Version(6, 5, 0, unicode)));
}

// No release writing the ID has the count: the texts are numbered comments
// and no line claims a name.
void TestLanguageFile::unknownVersion()
{
    // Two ways to have no table: three texts under a 5.4.2 ID, and 280 texts under the 6.5.0 ID,
    // which is one short of the count tableLookup() accepts.
    for (const std::vector<std::string> &texts :
        { std::vector<std::string> { "&About Setup...", "Line one\r\nline two", "" },
            std::vector<std::string>(280, "x") }) {
        const std::string id
            = texts.size() == 3 ? "Inno Setup Messages (5.4.2) (u)" : "Inno Setup Messages (6.5.0) (u)";
        inno::LanguageEntry language;
        language.name = "en";
        language.languageName = "English";
        language.languageID = 0x0409;
        language.data = Forge(id, Wide(texts), true);
        const Isl isl
            = ReadIsl(QByteArray::fromStdString(inno::RenderLanguageFile(language, Version(6, 5, 0, true))));
        QVERIFY2(isl.problem.isEmpty(), qPrintable(isl.problem));
        QVERIFY(isl.messages.isEmpty());
        QVERIFY(isl.topComments.join('\n').contains("names of the messages are unknown"));
        // One comment for each text, the empty one included, so that the numbers keep matching the
        // stored positions.
        QCOMPARE(isl.messageComments.size(), qsizetype(texts.size()));
        QCOMPARE(Option(isl, "LanguageName"), QByteArray("English"));
        // ReadIsl() leaves comments as written, so the line break still shows as %n here. An empty
        // text ends right after its '='.
        if (texts.size() == 3) {
            QCOMPARE(isl.messageComments[0], QByteArray("; 0=&About Setup..."));
            QCOMPARE(isl.messageComments[1], QByteArray("; 1=Line one%nline two"));
            QCOMPARE(isl.messageComments[2], QByteArray("; 2="));
        }
    }
}

// Blanks at either end and empty texts are written as they are (the
// compiler keeps them: real translations end in blanks); what no line can
// spell gets a comment.
void TestLanguageFile::awkwardTexts()
{
    // 281 is a count the lookup knows for 6.5.0, so the texts get names. Positions 4 to 10 fall on
    // AboutSetupMenuItem to ApplicationsFound2, the names expected below.
    std::vector<std::string> texts(281, "plain");
    texts[4] = "  two leading";
    texts[5] = "two trailing  ";
    texts[6] = "";
    texts[7] = "\tTab\r\n\r\nand breaks\r\n";
    // A percent sign right before a line break gives "100%%nsure", which looks ambiguous but reads
    // back correctly because the compiler goes from left to right.
    texts[8] = "100%\r\nsure";
    // This text and the next cannot make the round trip: the compiler turns every %n into CR LF,
    // so a lone LF comes back as a pair and a literal "%n" comes back as a line break.
    texts[9] = "lone\nLF";
    texts[10] = "spelled %n";
    inno::LanguageEntry language;
    language.data = Forge("Inno Setup Messages (6.5.0) (u)", Wide(texts), true);
    const QByteArray rendered
        = QByteArray::fromStdString(inno::RenderLanguageFile(language, Version(6, 5, 0, true)));
    // The CR LF on both sides is part of the search, so blanks trimmed from either end of the
    // value would make it fail.
    QVERIFY(rendered.contains("\r\nAboutSetupMenuItem=  two leading\r\n"));
    QVERIFY(rendered.contains("\r\nAboutSetupMessage=two trailing  \r\n"));
    QVERIFY(rendered.contains("\r\nAboutSetupNote=\r\n"));
    QVERIFY(rendered.contains("\r\nAboutSetupTitle=\tTab%n%nand breaks%n\r\n"));
    QVERIFY(rendered.contains("\r\nAdminPrivilegesRequired=100%%nsure\r\n"));
    // The end of the comment is matched together with the message line, which shows that the
    // comment stands directly above the text it is about.
    QVERIFY(rendered.contains("cannot spell.\r\nApplicationsFound=lone%nLF\r\n"));
    QVERIFY(rendered.contains("cannot spell.\r\nApplicationsFound2=spelled %n\r\n"));

    const Isl isl = ReadIsl(rendered);
    QVERIFY2(isl.problem.isEmpty(), qPrintable(isl.problem));
    // One comment for each of the two texts that cannot be spelled, and none for the others.
    QCOMPARE(isl.messageComments.size(), 2);
    QCOMPARE(isl.messages.size(), 281);
    // Stops at 8, since texts 9 and 10 are the ones that do not read back as stored.
    for (int i = 4; i <= 8; ++i)
        QCOMPARE(isl.messages[i].second, QByteArray::fromStdString(texts[size_t(i)]));
}

void TestLanguageFile::languageOptions_data()
{
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("nameLine");
    QTest::newRow("Unicode, plain") << true << QStringLiteral("Deutsch")
                                    << QByteArray("LanguageName=Deutsch");
    // The expected literal is split after \xA7 because a hex escape takes in all hex digits that
    // follow, and the 'a' of "ais" is one. The blank inside the name stays a blank.
    QTest::newRow("Unicode, non-ASCII as is") << true << QStringLiteral("Fran\u00E7ais \u65E5\u672C\u8A9E")
                                              << QByteArray("LanguageName=Fran\xC3\xA7"
                                                            "ais \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    // '<' must be escaped because it opens an escape, and blanks at either end are written as
    // <0020>.
    QTest::newRow("Unicode, '<' and edge blanks")
        << true << QStringLiteral(" a<b ") << QByteArray("LanguageName=<0020>a<003C>b<0020>");
    // The character beyond the basic plane takes two UTF-16 units and therefore two escapes,
    // <D83D><DE00>.
    QTest::newRow("ANSI, escapes beyond ASCII") << false << QStringLiteral("Fran\u00E7ais \U0001F600")
                                                << QByteArray("LanguageName=Fran<00E7>ais <D83D><DE00>");
}

// LanguageName spelled so the compiler reads it back; ANSI fonts as the
// bytes the installer stored; LanguageID and the per-release options.
void TestLanguageFile::languageOptions()
{
    QFETCH(bool, unicode);
    QFETCH(QString, name);
    QFETCH(QByteArray, nameLine);
    inno::LanguageEntry language;
    language.languageName = name.toStdString();
    language.languageID = 0x0419;
    language.languageCodePage = 1251;
    // "Arial" plus Windows-1252 0xB7 and the unassigned 0x81, as the reader gives them.
    language.dialogFontName = inno::Windows1252ToUtf8("Arial\xB7\x81");
    language.dialogFontSize = 9;
    language.rightToLeft = true;
    // The texts are filler; this test looks at the options alone. The blob must still parse, so
    // the ID suffix, the text width and the flag all follow the same choice.
    language.data = Forge(unicode ? "Inno Setup Messages (5.5.3) (u)" : "Inno Setup Messages (5.5.0)",
        unicode ? Wide(std::vector<std::string>(221, "x")) : std::vector<std::string>(220, "x"), unicode);
    const QByteArray rendered
        = QByteArray::fromStdString(inno::RenderLanguageFile(language, Version(5, 5, 0, unicode)));
    // Matching the whole line with its line ends rules out a name that merely begins or ends with
    // the expected spelling.
    QVERIFY(rendered.contains("\r\n" + nameLine + "\r\n"));
    QVERIFY(rendered.contains("\r\nLanguageID=$0419\r\n"));
    QVERIFY(rendered.contains("\r\nRightToLeft=yes\r\n"));
    // The same font name in two encodings: U+00B7 and U+0081 take two UTF-8 bytes each in a
    // Unicode file, while an ANSI file gets the single bytes B7 and 81 back.
    if (unicode) {
        QVERIFY(rendered.contains("\r\nDialogFontName=Arial\xC2\xB7\xC2\x81\r\n"));
        QVERIFY(!rendered.contains("LanguageCodePage"));
    } else {
        QVERIFY(rendered.contains("\r\nDialogFontName=Arial\xB7\x81\r\n"));
        QVERIFY(rendered.contains("\r\nLanguageCodePage=1251\r\n"));
    }
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
