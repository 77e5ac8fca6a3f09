// The window's version information (its Qt face on the shared reader): real
// Windows programs made by mingw-w64, our own ELF section, the Inno Setup
// fixtures. The reader's own cases are in tests/base.
#include "FixtureSet.h"
#include "versioninfo/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The macro must expand to a string literal, because it is joined to "/" at compile time. The name
// is taken as Latin-1, so fixture names stay plain ASCII.
QString Fixture(const char *name)
{
    return QStringLiteral(CRATEVIEW_VERSION_FIXTURES "/") + QLatin1String(name);
}

} // namespace

// Qt Test runs a slot once for each row of the table that its _data partner fills. The two slots
// without a partner, fileVersionKeepsBlanks and programInfo, run once. Fixture rows come from
// different sources, so a missing cross compiler or installer set skips those rows and leaves the
// others running.
class TestVersionInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readVersionInfo_data();
    void readVersionInfo();
    void fileVersionKeepsBlanks();
    void versionNumbers_data();
    void versionNumbers();
    void versionText_data();
    void versionText();
    void programInfo();
    void innoSetupInstallers_data();
    void innoSetupInstallers();
};

void TestVersionInfo::readVersionInfo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("values"); // Company, Description, Version, InternalName, Copyright, Comments
    const QStringList full{QStringLiteral("Fixture Tools"), QStringLiteral("Grüße tool"), QStringLiteral("1.70.0.0"),
                           QStringLiteral("fulltool"), QStringLiteral("  Copyright © 2026 Fixture Tools"),
                           QStringLiteral("Full set of keys")};
    QTest::newRow("PE32+ with all keys, trailing blanks") << Fixture("full64.exe") << true << full;
    QTest::newRow("PE32 with all keys") << Fixture("full32.exe") << true << full;
    // A missing key gives an empty string and does not make the read fail: found stays true.
    QTest::newRow("missing Comments and InternalName")
        << Fixture("missingkey.exe") << true
        << QStringList{QStringLiteral("Fixture Tools"), QStringLiteral("No comments here"), QStringLiteral("2.1"),
                       QString(), QStringLiteral("(c) Fixture Tools"), QString()};
    QTest::newRow("no Translation: the first table")
        << Fixture("notranslation.exe") << true
        << QStringList{QStringLiteral("Werkzeug GmbH"), QStringLiteral("First table"), QStringLiteral("beta 3"),
                       QStringLiteral("first"), QStringLiteral("none"), QStringLiteral("no translation entry")};
    QTest::newRow("first Translation picks the table")
        << Fixture("translated.exe") << true
        << QStringList{QString(), QStringLiteral("Deutsche Tabelle"), QStringLiteral("3.0.0.7"),
                       QStringLiteral("deutsch"), QString(), QString()};
    // QStringList(6) holds six empty strings, one for each field compared. An empty list would
    // differ in size and fail.
    QTest::newRow("no resource") << Fixture("noresource.exe") << false << QStringList(6);
    QTest::newRow("missing file") << Fixture("does-not-exist.exe") << false << QStringList(6);
    // Quotes, the semicolon, the backslash and the umlauts must come through the section
    // unchanged.
    QTest::newRow("our ELF section")
        << QStringLiteral(CRATEVIEW_ELF_FIXTURE) << true
        << QStringList{QStringLiteral("Fixture Tools"), QStringLiteral("Fixture; with \"quotes\" and a back\\slash"),
                       QStringLiteral("1.70.3.0"), QStringLiteral("elffixture"),
                       QStringLiteral("Copyright (C) 2026 Fixture Tools"), QStringLiteral("Grüße")};
}

void TestVersionInfo::readVersionInfo()
{
    QFETCH(QString, file);
    QFETCH(bool, found);
    QFETCH(QStringList, values);
    // The does-not-exist row needs no built program, so it still runs without the compiler, as
    // does a path that does not end in .exe.
    if (!CRATEVIEW_HAVE_MINGW && file.endsWith(QLatin1String(".exe")) && !file.contains(QLatin1String("not-exist")))
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    TFileVersionInfo info;
    // A leftover value shows whether a failed read clears the result: the rows with found false
    // expect an empty Company.
    info.Company = QStringLiteral("stale");
    QCOMPARE(ReadVersionInfo(file, info), found);
    const QStringList got{info.Company, info.Description, info.Version, info.InternalName, info.Copyright, info.Comments};
    QCOMPARE(got, values);
}

void TestVersionInfo::fileVersionKeepsBlanks()
{
    if (!CRATEVIEW_HAVE_MINGW)
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    QString version = QStringLiteral("stale");
    QVERIFY(ReadFileVersion(Fixture("full64.exe"), version));
    QCOMPARE(version, QStringLiteral("1.70.0.0 "));
    QVERIFY(!ReadFileVersion(Fixture("noresource.exe"), version));
    QCOMPARE(version, QString());

    QCOMPARE(ShortFileVersion(Fixture("full64.exe"), QStringLiteral("x")), QStringLiteral("1.70.0"));
    QCOMPARE(ShortFileVersion(Fixture("noresource.exe"), QStringLiteral("x")), QStringLiteral("x"));
}

void TestVersionInfo::versionNumbers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("1.70.0.0") << Fixture("full64.exe") << true << QList<int>{1, 70, 0, 0};
    // Parts that the text lacks count as zero, so "2.1" reads as 2, 1, 0, 0.
    QTest::newRow("2.1") << Fixture("missingkey.exe") << true << QList<int>{2, 1, 0, 0};
    // The version text here is "beta 3". The result is still true, because it tells whether
    // version information was found, not whether it held numbers.
    QTest::newRow("text") << Fixture("notranslation.exe") << true << QList<int>{0, 0, 0, 0};
    QTest::newRow("no resource") << Fixture("noresource.exe") << false << QList<int>{0, 0, 0, 0};
    QTest::newRow("ELF 1.70.3") << QStringLiteral(CRATEVIEW_ELF_FIXTURE) << true << QList<int>{1, 70, 3, 0};
}

void TestVersionInfo::versionNumbers()
{
    QFETCH(QString, file);
    QFETCH(bool, found);
    QFETCH(QList<int>, numbers);
    if (!CRATEVIEW_HAVE_MINGW && file.endsWith(QLatin1String(".exe")))
        QSKIP("mingw-w64 is not installed; no Windows fixtures");
    // The nines differ from every expected row, so numbers left untouched by the call would show
    // up.
    TVersionNumbers n{9, 9, 9, 9};
    QCOMPARE(ReadVersionNumbers(file, n), found);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{n.Major, n.Minor, n.Release, n.Build}), numbers);
}

void TestVersionInfo::versionText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3 of 4") << "2.0.0.0" << 3 << "Version 2.0.0";
    QTest::newRow("2 of 4") << "2.0.0.0" << 2 << "Version 2.0";
    QTest::newRow("4 of 4") << "2.0.0.0" << 4 << "Version 2.0.0.0";
    // Asking for six parts of a four-part version gives all four, with no padding.
    QTest::newRow("more than there are") << "2.0.0.0" << 6 << "Version 2.0.0.0";
    // An empty version leaves the prefix with its trailing blank.
    QTest::newRow("empty") << "" << 3 << "Version ";
    QTest::newRow("no dot") << "beta" << 1 << "Version beta";
}

void TestVersionInfo::versionText()
{
    QFETCH(QString, version);
    QFETCH(int, parts);
    QFETCH(QString, expected);
    QCOMPARE(VersionText(version, parts), expected);
}

void TestVersionInfo::programInfo()
{
    // Without version information the built-in texts serve, with one blank
    // before "(Version".
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a program");
    // Closing writes the buffered text out before InitProgramInfo opens the file by its path.
    file.close();
    // The built-in version starts with a blank, which must not appear twice in the title or inside
    // the brackets.
    TProgramInfo info = InitProgramInfo(plain, QStringLiteral("Crateview"), QStringLiteral(" 2.0.0"),
                                        QStringLiteral("(C) us"), 3);
    QCOMPARE(info.Title, QStringLiteral("Crateview (Version 2.0.0)"));
    // InitProgramInfo also fills the globals ProgVersName and ProgramVersionInfo, so both are
    // checked beside the returned value.
    QCOMPARE(ProgVersName, info.Title);
    QVERIFY(!info.Date.isEmpty());
    QCOMPARE(ProgramVersionInfo.Copyright, QStringLiteral("(C) us"));

    info = InitProgramInfo(QStringLiteral(CRATEVIEW_ELF_FIXTURE), QStringLiteral("Crateview"),
                           QStringLiteral(" 2.0.0"), QStringLiteral("(C) us"), 3);
    QCOMPARE(info.Title, QStringLiteral("elffixture (Version 1.70.3)"));
    QCOMPARE(ProgramVersionInfo.Copyright, QStringLiteral("Copyright (C) 2026 Fixture Tools"));
    // This reads what the second InitProgramInfo call left behind, so it must come after it. The
    // version found there is used, not the fallback 0.0.0.0.
    QCOMPARE(ProgramVersionText(2, QStringLiteral("0.0.0.0")), QStringLiteral("Version 1.70"));
}

void TestVersionInfo::innoSetupInstallers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QJsonObject>("strings");
    QFile manifest(FixturesDir() + QStringLiteral("/manifest/basic.json"));
    // The row with an empty path lets the test report a skip when the manifest cannot be opened.
    if (!manifest.open(QIODevice::ReadOnly)) {
        QTest::newRow("no shared fixtures") << QString() << QJsonObject();
        return;
    }
    const QJsonObject installers = QJsonDocument::fromJson(manifest.readAll()).object().value(u"installers").toObject();
    for (auto it = installers.begin(); it != installers.end(); ++it) {
        // The manifest key names both the folder and the end of the file name, so arg() fills both
        // places with it.
        const QString exe = FixturesDir() + QStringLiteral("/%1/basic-%1.exe").arg(it.key());
        if (!HaveFixture(exe))
            continue;
        QTest::newRow(qPrintable(it.key()))
            << exe << it.value().toObject().value(u"version_info").toObject().value(u"strings").toObject();
    }
}

void TestVersionInfo::innoSetupInstallers()
{
    QFETCH(QString, file);
    QFETCH(QJsonObject, strings);
    if (file.isEmpty() || !QFile::exists(file))
        QSKIP("shared installer fixtures are not here");
    // Applies the reader's trimming to the manifest's raw text: characters up to code 32 go from
    // the end only, so " a \n" becomes " a". A key the manifest lacks gives an empty string.
    auto trimmed = [&](const char *key) {
        QString v = strings.value(QLatin1String(key)).toString();
        while (!v.isEmpty() && v.back().unicode() <= 32)
            v.chop(1);
        return v;
    };
    TFileVersionInfo info;
    QVERIFY(ReadVersionInfo(file, info));
    QCOMPARE(info.Company, trimmed("CompanyName"));
    QCOMPARE(info.Description, trimmed("FileDescription"));
    QCOMPARE(info.Version, trimmed("FileVersion"));
    QCOMPARE(info.Copyright, trimmed("LegalCopyright"));
    QCOMPARE(info.Comments, trimmed("Comments"));
    // A fixed text checks the © sign independently of the manifest.
    QVERIFY(info.Copyright.startsWith(QStringLiteral("Copyright © 2024")));
    QString raw;
    QVERIFY(ReadFileVersion(file, raw));
    // ReadFileVersion does not trim, so the manifest text is compared as it stands.
    QCOMPARE(raw, strings.value(u"FileVersion").toString());
    TVersionNumbers n;
    QVERIFY(ReadVersionNumbers(file, n));
    QCOMPARE((QList<int>{n.Major, n.Minor, n.Release, n.Build}), (QList<int>{1, 2, 0, 0}));
}

// The main made here creates a QCoreApplication, so no display is needed. The moc include below
// must stay, because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
