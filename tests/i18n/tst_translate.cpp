/*
 * Exercises the translation lookup, which works on state shared by the whole process: the catalog
 * folders, the current language and the domains registered for built-in texts. A catalog is looked
 * for as folder/language/LC_MESSAGES/domain.mo, folder by folder. DGettext asks one domain, _ the
 * default one, and LoadResString the default domain followed by the registered ones; without a
 * translation the English text itself comes back.
 */
#include "i18n/Translate.h"
#include "settings/IniFileUtils.h"
#include "util/InitProg.h"
#include "versioninfo/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString TestLocale = QStringLiteral(CRATEVIEW_TEST_CATALOGS "/locale");

} // namespace

// Qt Test calls init before and cleanup after every test function and also around every data row,
// so folders, language and domains set by one row do not reach the next.
class TestTranslate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void englishWithoutLanguage();
    void domainLookup_data();
    void domainLookup();
    void builtInTextSearchOrder_data();
    void builtInTextSearchOrder();
    void domainRegisteredOnce();
    void programsBuiltInTexts();
    void missingOrDamagedCatalogStaysEnglish();
    void laterFolderUsedWhenFirstLacksCatalog();
    void shippedGermanCatalogs();
    void defaultFolders();
};

void TestTranslate::init()
{
    ResetTranslation();
    // Has to come after the reset, which puts the default folders back.
    SetCatalogFolders({TestLocale});
}

void TestTranslate::cleanup()
{
    ResetTranslation();
}

void TestTranslate::englishWithoutLanguage()
{
    QCOMPARE(_("Only in default"), QStringLiteral("Only in default"));
    QCOMPARE(LoadResString("Only in units"), QStringLiteral("Only in units"));
    QVERIFY(CatalogFileName(QStringLiteral("default")).isEmpty());
}

void TestTranslate::domainLookup_data()
{
    QTest::addColumn<QByteArray>("domain");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    // A bare literal is stored as a QString, which fits the expected column; the other two need
    // QByteArray spelled out, since QFETCH insists on the column's type.
    QTest::newRow("default") << QByteArray("default") << QByteArray("Only in default") << "Nur in default";
    // A domain is looked up on its own: no fall-back to other catalogs.
    QTest::newRow("other domain's text") << QByteArray("default") << QByteArray("Only in units") << "Only in units";
    QTest::newRow("named domain") << QByteArray("units") << QByteArray("Only in units") << "Nur in units";
    QTest::newRow("unknown text") << QByteArray("units") << QByteArray("Nowhere") << "Nowhere";
    QTest::newRow("domain without catalog") << QByteArray("dialogs") << QByteArray("Version") << "Version";
    QTest::newRow("format marker and quotes") << QByteArray("toolkit10") << QByteArray("Error writing to \"%s\"")
                                              << "Fehler beim Schreiben in „%s“";
}

void TestTranslate::domainLookup()
{
    QFETCH(QByteArray, domain);
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);

    UseLanguage(QStringLiteral("de"));
    QCOMPARE(DGettext(domain.constData(), text.constData()), expected);
    QCOMPARE(DGettext(domain.constData(), QString::fromUtf8(text)), expected);
    if (domain == "default")
        QCOMPARE(_(text.constData()), expected);
}

void TestTranslate::builtInTextSearchOrder_data()
{
    QTest::addColumn<QStringList>("domains");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    // default is not in the list, yet it is searched first; the lists only give what comes after
    // it and in which order.
    const QStringList both{QStringLiteral("toolkit10"), QStringLiteral("units")};
    QTest::newRow("default first") << both << QByteArray("Version") << "Fassung";
    QTest::newRow("only in default") << both << QByteArray("Only in default") << "Nur in default";
    // A translation equal to the English text does not count.
    QTest::newRow("unchanged in default") << both << QByteArray("Same in both") << "Gleich (toolkit10)";
    QTest::newRow("toolkit10 before units") << both << QByteArray("In toolkit10 and units") << "Aus toolkit10";
    QTest::newRow("registration order") << QStringList{QStringLiteral("units"), QStringLiteral("toolkit10")}
                                        << QByteArray("In toolkit10 and units") << "Aus units";
    QTest::newRow("units third") << both << QByteArray("Only in units") << "Nur in units";
    QTest::newRow("not registered") << QStringList{QStringLiteral("toolkit10")} << QByteArray("Only in units")
                                    << "Only in units";
    QTest::newRow("nowhere") << both << QByteArray("Nowhere") << "Nowhere";
}

void TestTranslate::builtInTextSearchOrder()
{
    QFETCH(QStringList, domains);
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);

    for (const QString &domain : domains)
        AddDomainForResourceString(domain);
    UseLanguage(QStringLiteral("de"));
    QCOMPARE(LoadResString(text.constData()), expected);
}

void TestTranslate::programsBuiltInTexts()
{
    // What the program shows of its built-in texts follows the search, as
    // the start-up registers it: "Version" in the title and the settings
    // file's write error come from toolkit10 when only it translates them.
    SetCatalogFolders({QStringLiteral(CRATEVIEW_BUILTIN_CATALOGS)});
    AddDomainForResourceString(QStringLiteral("toolkit10"));
    AddDomainForResourceString(QStringLiteral("units"));
    UseLanguage(QStringLiteral("de"));
    // The 3 keeps three of the four numbers; the word before them is the translation of Version.
    QCOMPARE(VersionText(QStringLiteral("2.0.0.0"), 3), QStringLiteral("Ausgabe 2.0.0"));
    QCOMPARE(EIniFileError(QStringLiteral("/x/crateview.ini"), QString()).Message(),
             QStringLiteral("Schreibfehler bei /x/crateview.ini"));

    // The program's own German catalogs: the message boxes' texts moved to toolkit10.
    SetCatalogFolders({QStringLiteral(CRATEVIEW_BUILT_LOCALE)});
    // Language and domains are still those set above: changing the folders alone is enough for
    // lookups to use the new catalogs.
    QCOMPARE(LoadResString("&Yes"), QStringLiteral("&Ja"));
    QCOMPARE(LoadResString("Confirm"), QStringLiteral("Bestätigung"));
    QCOMPARE(LoadResString("Error writing to \"%s\""), QStringLiteral("Fehler beim Schreiben in „%s“"));
}

void TestTranslate::domainRegisteredOnce()
{
    AddDomainForResourceString(QStringLiteral("toolkit10"));
    AddDomainForResourceString(QStringLiteral("default"));
    AddDomainForResourceString(QStringLiteral("units"));
    AddDomainForResourceString(QStringLiteral("toolkit10"));
    // default stays first although it was added second, and adding toolkit10 again neither repeats
    // nor moves it.
    QCOMPARE(ResourceStringDomains(), (QStringList{"default", "toolkit10", "units"}));
}

void TestTranslate::missingOrDamagedCatalogStaysEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString messages = dir.path() + QStringLiteral("/de/LC_MESSAGES");
    QVERIFY(QDir().mkpath(messages));
    QFile damaged(messages + QStringLiteral("/default.mo"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The length is given because the literal contains NULs. With the 16 zero bytes the file has
    // 28, enough for a whole header, so it is the entry count 0xffffffff that cannot be met.
    damaged.write(QByteArray("\xde\x12\x04\x95\0\0\0\0\xff\xff\xff\xff", 12) + QByteArray(16, '\0'));
    // Closing writes out the buffered bytes before the catalog is looked up.
    damaged.close();

    SetCatalogFolders({dir.path()});
    UseLanguage(QStringLiteral("de"));
    QCOMPARE(_("Only in default"), QStringLiteral("Only in default"));
    // The folder has no units.mo at all: a missing catalog ends like a damaged one.
    QCOMPARE(DGettext("units", "Only in units"), QStringLiteral("Only in units"));

    // A language nobody wrote catalogs for, and codes that are no language.
    SetCatalogFolders({TestLocale});
    // de is still selected when the loop starts, and the folder now has a good default catalog, so
    // fr must really replace it or the text would be German. The other two contain a path
    // separator; ../de joined to the folder would lead out of it.
    for (const char *code : {"fr", "../de", "d/"}) {
        UseLanguage(QString::fromLatin1(code));
        QCOMPARE(_("Only in default"), QStringLiteral("Only in default"));
    }
}

void TestTranslate::laterFolderUsedWhenFirstLacksCatalog()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    SetCatalogFolders({empty.path(), TestLocale});
    // The code is stored in lower case, which the folder name de needs where file names are
    // case-sensitive.
    UseLanguage(QStringLiteral("DE"));
    QCOMPARE(CurrentLanguage(), QStringLiteral("de"));
    QCOMPARE(CatalogFileName(QStringLiteral("units")), TestLocale + QStringLiteral("/de/LC_MESSAGES/units.mo"));
    QCOMPARE(DGettext("units", "Only in units"), QStringLiteral("Nur in units"));
}

void TestTranslate::shippedGermanCatalogs()
{
    SetCatalogFolders({QStringLiteral(CRATEVIEW_BUILT_LOCALE)});
    UseLanguage(QStringLiteral("de"));
    // Checked first so that a build without catalogs is reported as such and not as a wrong text.
    QVERIFY2(!CatalogFileName(QStringLiteral("default")).isEmpty(), "the program's catalogs are not built");
    QVERIFY(!CatalogFileName(QStringLiteral("dialogs")).isEmpty());
    QCOMPARE(_("Inspect and unpack InnoSetup files"), QStringLiteral("InnoSetup-Dateien untersuchen und entpacken"));
    QCOMPARE(DGettext(DialogsDomain, "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(DGettext(DialogsDomain, "%u directories with %u files deleted!"),
             QStringLiteral("%u Ordner mit %u Dateien gelöscht!"));
    // Each domain keeps its own texts.
    QCOMPARE(_("Cancel"), QStringLiteral("Cancel"));
}

void TestTranslate::defaultFolders()
{
    // Beside the program (a build tree, a portable copy), then the share
    // folder of wherever the program was installed, then the configured prefix.
    ResetTranslation();
    const QStringList folders = CatalogFolders();
    QCOMPARE(folders.size(), 3);
    QCOMPARE(folders[0], ProgramDir() + QStringLiteral("locale"));
    // ProgramDir() has to end with a separator for these joins. cleanPath resolves the dots:
    // /opt/app/bin/../share/locale becomes /opt/app/share/locale. Plain strings are compared, so
    // the folders need not exist.
    QCOMPARE(folders[1], QDir::cleanPath(ProgramDir() + QStringLiteral("../share/locale")));
    QCOMPARE(folders[2], QStringLiteral(CRATEVIEW_INSTALL_DATADIR "/locale"));
}

QTEST_GUILESS_MAIN(TestTranslate)
#include "tst_translate.moc"
