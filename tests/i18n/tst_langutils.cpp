/*
 * Checks which language is chosen and which file holds the choice: the command line comes first,
 * then the language file, then the user's locale variables. The choice tests describe a made-up
 * program through setEnvironment, call InitTranslation, and only then read LangFile and LangCode.
 * Paths are written with placeholders that expand turns into places below a temporary folder. The
 * current folder, the environment variables and the translation state belong to the whole process,
 * so init and cleanup set them up and clear them around each data row.
 */
#include "i18n/LangUtils.h"
#include "i18n/Translate.h"
#include "util/InitProg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Files = QMap<QString, QByteArray>; // path with placeholders -> contents
using Vars = QMap<QString, QString>;

// Qt Test runs the private slots as tests, except init, cleanup and the _data functions, which it
// calls around them. The helpers are ordinary private methods so that they are not taken for
// tests.
class TestLangUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void languageChoice_data();
    void languageChoice();
    void languageFilePlace_data();
    void languageFilePlace();
    void expandEnvVars_data();
    void expandEnvVars();
    void userLanguageCode_data();
    void userLanguageCode();
    void languageIdToCode();

private:
    QString expand(QString text) const;
    void writeFiles(const Files &files) const;
    void setEnvironment(const QStringList &arguments, const QString &appData);

    // A pointer, so that each row can get a new, empty folder and cleanup can delete it at a
    // chosen moment.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_savedCwd;
    // Names of the variables a row has set. Kept in a member because cleanup also runs after a
    // failed check has left the test early.
    QList<QByteArray> m_setVars;
};

namespace {

// userLanguageCode pairs these with its "values" column by index, so the order here and in its
// rows must be the same.
const char *const LocaleVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Builds the bytes of a UTF-16 file by hand: the mark FF FE, then each code unit with its low byte
// first, so "[" becomes 5B 00.
QByteArray utf16le(const QString &text)
{
    QByteArray out("\xff\xfe");
    for (QChar c : text)
        out += char(c.unicode() & 0xff), out += char(c.unicode() >> 8);
    return out;
}

} // namespace

// Placeholders: $ROOT the test's folder, $APP the application-data folder,
// $PROG the program folder, $CWD the current folder.
QString TestLangUtils::expand(QString text) const
{
    // Needs the folder made by init, so expand cannot be used before m_root is set.
    const QString root = m_root->path();
    text.replace(QStringLiteral("$APP"), root + QStringLiteral("/appdata"));
    text.replace(QStringLiteral("$PROG"), root + QStringLiteral("/prog"));
    text.replace(QStringLiteral("$CWD"), root + QStringLiteral("/cwd"));
    text.replace(QStringLiteral("$ROOT"), root);
    return text;
}

void TestLangUtils::writeFiles(const Files &files) const
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = expand(it.key());
        // Rows also name folders that init does not create, such as $ROOT/conf/x.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // On failure this returns from writeFiles only; the test that called it goes on, though it
        // is marked as failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of each turn of the loop, so its contents are on disk
        // before the language lookup reads them.
        file.write(it.value());
    }
}

// The arguments are expanded here, but appData must come already expanded from the caller.
void TestLangUtils::setEnvironment(const QStringList &arguments, const QString &appData)
{
    TLanguageEnvironment env;
    env.programDir = expand(QStringLiteral("$PROG/"));
    // The default language file takes its name from this: Crateview.cfg.
    env.programBaseName = QStringLiteral("Crateview");
    env.appDataFolder = appData;
    for (const QString &argument : arguments)
        env.arguments << expand(argument);
    SetLanguageEnvironment(env);
}

void TestLangUtils::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *sub : {"appdata", "prog", "cwd"})
        QVERIFY(QDir(m_root->path()).mkpath(QLatin1String(sub)));
    // Must be read before the next line changes the current folder, as cleanup goes back to it.
    m_savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(expand(QStringLiteral("$CWD"))));
    // Removes the locale of the machine the tests run on, which would otherwise decide the result.
    // LANG is in the list too, so it can only be set after this loop.
    for (const char *name : LocaleVars)
        qunsetenv(name);
    // The user's own language in these tests, unless a row says otherwise.
    qputenv("LANG", "sv_SE.UTF-8");
    // Drops what an earlier row has loaded, once the new surroundings are ready.
    ResetTranslation();
}

void TestLangUtils::cleanup()
{
    // Leaves the temporary folder first, because the current folder lies inside it and
    // m_root.reset() deletes it at the end.
    QDir::setCurrent(m_savedCwd);
    for (const QByteArray &name : std::as_const(m_setVars))
        qunsetenv(name.constData());
    m_setVars.clear();
    ResetTranslation();
    m_root.reset();
}

// langFile is the place where the choice is looked up, and it is checked even if no file exists
// there. code is the language that results.
void TestLangUtils::languageChoice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Files>("files");
    QTest::addColumn<Vars>("vars");
    QTest::addColumn<QString>("langFile");
    QTest::addColumn<QString>("code");

    // The two files hold different languages, so the resulting code also tells which of them was
    // read.
    const Files appDe{{"$APP/Crateview.cfg", "[Language]\r\nLangID=de\r\n"}};
    const Files progNl{{"$PROG/Crateview.cfg", "[Language]\nLangID=nl\n"}};
    const QString appCfg = QStringLiteral("$APP/Crateview.cfg");
    const QString progCfg = QStringLiteral("$PROG/Crateview.cfg");

    // "sv" comes from the LANG that init sets; in the rows below it means that neither the command
    // line nor a file gave a language.
    QTest::newRow("nothing given: user language") << QStringList{} << Files{} << Vars{} << appCfg << "sv";
    QTest::newRow("language file") << QStringList{} << appDe << Vars{} << appCfg << "de";
    QTest::newRow("command line beats file") << QStringList{"/lang:fr"} << appDe << Vars{} << appCfg << "fr";
    QTest::newRow("two letters of a region code") << QStringList{"/lang:de-DE"} << Files{} << Vars{} << appCfg << "de";
    QTest::newRow("empty value leaves it to the file") << QStringList{"/lang:"} << appDe << Vars{} << appCfg << "de";
    // A dash works like a slash, and any beginning of the option's name will do, down to none at
    // all in "/:da" below.
    QTest::newRow("abbreviated, any case") << QStringList{"-LA:it"} << Files{} << Vars{} << appCfg << "it";
    QTest::newRow("one letter") << QStringList{"/l:pt"} << Files{} << Vars{} << appCfg << "pt";
    QTest::newRow("value after a bare colon") << QStringList{"/:da"} << Files{} << Vars{} << appCfg << "da";
    QTest::newRow("later option wins") << QStringList{"/lang:fr", "/lang:it"} << Files{} << Vars{} << appCfg << "it";
    QTest::newRow("non-options skipped") << QStringList{"lang:fr", "setup.exe"} << Files{} << Vars{} << appCfg << "sv";
    QTest::newRow("main window options ignored") << QStringList{"/d:/out", "/f:*.txt", "/m", "/w:pw"} << appDe
                                                 << Vars{} << appCfg << "de";
    // Section and entry names are found in any case, blanks around the value are dropped, and
    // "pt-BR" is cut to "pt".
    QTest::newRow("region code in the file") << QStringList{}
                                             << Files{{"$APP/Crateview.cfg", "[language]\n langid = pt-BR \n"}}
                                             << Vars{} << appCfg << "pt";
    QTest::newRow("UTF-16 language file") << QStringList{}
                                          << Files{{"$APP/Crateview.cfg", utf16le("[Language]\r\nLangID=fi\r\n")}}
                                          << Vars{} << appCfg << "fi";
    // The entry stands under [Other], and the [Language] section is empty, so the user's language
    // is used.
    QTest::newRow("entry in another section") << QStringList{}
                                              << Files{{"$APP/Crateview.cfg", "[Other]\nLangID=de\n[Language]\n"}}
                                              << Vars{} << appCfg << "sv";

    QTest::newRow("portable alone") << QStringList{"/portable"} << progNl << Vars{} << progCfg << "nl";
    QTest::newRow("portable abbreviated") << QStringList{"/Port"} << progNl << Vars{} << progCfg << "nl";
    QTest::newRow("main window's /p is portable too") << QStringList{"/p"} << progNl << Vars{} << progCfg << "nl";
    QTest::newRow("bare dash is portable") << QStringList{"-"} << progNl << Vars{} << progCfg << "nl";
    // The file in the program folder exists in this row, yet it is not read: with a value, /p is
    // not the portable option.
    QTest::newRow("password form /p:x is not") << QStringList{"/p:x"} << progNl << Vars{} << appCfg << "sv";

    // $ROOT is filled in by the test when it sets the variable; the %...% in the argument is left
    // for the code under test.
    const Vars confVar{{"CV_TEST_CONF", "$ROOT/conf"}};
    // Without portable only the folder of the ini path counts: y.ini is dropped and the file there
    // is Crateview.cfg.
    QTest::newRow("ini, absolute after expansion")
        << QStringList{"/ini:%CV_TEST_CONF%/x/y.ini"}
        << Files{{"$ROOT/conf/x/Crateview.cfg", "[Language]\nLangID=cs\n"}} << confVar
        << "$ROOT/conf/x/Crateview.cfg" << "cs";
    // With portable the ini's own name counts as well, so y.ini leads to y.cfg. The next row shows
    // that the order of the two options does not matter.
    QTest::newRow("ini and portable") << QStringList{"/ini:%CV_TEST_CONF%/x/y.ini", "/portable"} << Files{} << confVar
                                      << "$ROOT/conf/x/y.cfg" << "sv";
    QTest::newRow("portable and ini") << QStringList{"/portable", "/ini:%CV_TEST_CONF%/x/y.ini"} << Files{} << confVar
                                      << "$ROOT/conf/x/y.cfg" << "sv";
    QTest::newRow("ini ending in a delimiter") << QStringList{"/ini:$ROOT/conf/"} << Files{} << Vars{}
                                               << "$ROOT/conf/Crateview.cfg" << "sv";
    // A bare file name has no folder to offer, so the application-data folder remains in use.
    QTest::newRow("ini without folder stays") << QStringList{"/ini:y.ini"} << appDe << Vars{} << appCfg << "de";
    QTest::newRow("ini without folder, portable") << QStringList{"/ini:y.ini", "/portable"} << Files{} << Vars{}
                                                  << "$PROG/y.cfg" << "sv";
    QTest::newRow("relative ini: current folder") << QStringList{"/ini:sub/y.ini"} << Files{} << Vars{}
                                                  << "$CWD/sub/Crateview.cfg" << "sv";
    // Portable changes the base of a relative path from the current folder to the program folder,
    // and the name from Crateview.cfg to y.cfg.
    QTest::newRow("relative ini, portable: program folder") << QStringList{"/portable", "/ini:sub/y.ini"} << Files{}
                                                            << Vars{} << "$PROG/sub/y.cfg" << "sv";
    // The unset variable vanishes, and what is left is an absolute path that begins with the
    // test's folder.
    QTest::newRow("unset variable expands to nothing") << QStringList{"/ini:%CV_TEST_UNSET%$ROOT/conf/"} << Files{}
                                                       << Vars{} << "$ROOT/conf/Crateview.cfg" << "sv";
}

void TestLangUtils::languageChoice()
{
    QFETCH(QStringList, arguments);
    QFETCH(Files, files);
    QFETCH(Vars, vars);
    QFETCH(QString, langFile);
    QFETCH(QString, code);

    // Files, variables and environment must all be in place before InitTranslation, which makes
    // the choice.
    writeFiles(files);
    for (auto it = vars.begin(); it != vars.end(); ++it) {
        // Noted before it is set, so that cleanup will remove it however the row ends.
        m_setVars << it.key().toLocal8Bit();
        qputenv(it.key().toLocal8Bit().constData(), expand(it.value()).toLocal8Bit());
    }
    setEnvironment(arguments, expand(QStringLiteral("$APP")));

    InitTranslation({QStringLiteral("toolkit10"), QStringLiteral("units")});
    QCOMPARE(LangFile(), expand(langFile));
    QCOMPARE(LangCode(), code);
    QCOMPARE(CurrentLanguage(), code);
    // "default" comes first although the call does not name it; the given domains follow in their
    // order.
    QCOMPARE(ResourceStringDomains(), (QStringList{"default", "toolkit10", "units"}));
}

// programSubDir is what ProgramSubDir should return afterwards: a relative sub-folder is
// remembered, an absolute one is not.
void TestLangUtils::languageFilePlace_data()
{
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("subDir");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("langFile");
    QTest::addColumn<QString>("programSubDir");

    QTest::newRow("application data") << "$APP" << "" << "" << "$APP/Crateview.cfg" << "";
    QTest::newRow("relative sub-folder") << "$APP" << "Crateview" << "" << "$APP/Crateview/Crateview.cfg"
                                         << "Crateview";
    // An absolute sub-folder takes the place of the application-data folder instead of being added
    // to it.
    QTest::newRow("absolute sub-folder") << "$APP" << "$ROOT/own" << "" << "$ROOT/own/Crateview.cfg" << "";
    QTest::newRow("own file name") << "$APP" << "" << "lang.ini" << "$APP/lang.ini" << "";
    // An empty folder still gets its delimiter, so the path starts at the root.
    QTest::newRow("no application-data folder") << "" << "" << "" << "/Crateview.cfg" << "";
}

void TestLangUtils::languageFilePlace()
{
    QFETCH(QString, appData);
    QFETCH(QString, subDir);
    QFETCH(QString, fileName);
    QFETCH(QString, langFile);
    QFETCH(QString, programSubDir);

    setEnvironment({}, expand(appData));
    // Cleared first, so that the value read below can only come from this row's InitTranslation.
    SetProgramSubDir(QString());
    InitTranslation({}, expand(subDir), fileName);
    QCOMPARE(LangFile(), expand(langFile));
    QCOMPARE(ProgramSubDir(), programSubDir);
    // No row here writes a language file, so the language is the one in LANG.
    QCOMPARE(LangCode(), QStringLiteral("sv"));
}

void TestLangUtils::expandEnvVars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no variables") << "C:/x/y.ini" << "C:/x/y.ini";
    QTest::newRow("one") << "%CV_A%/y.ini" << "/home/a/y.ini";
    // "x", "/home/a", "-", "b" and "z" in a row: only the two names and their percent signs are
    // replaced.
    QTest::newRow("two and text around") << "x%CV_A%-%CV_B%z" << "x/home/a-bz";
    QTest::newRow("repeated") << "%CV_B%%CV_B%" << "bb";
    QTest::newRow("unset is empty") << "[%CV_UNSET%]" << "[]";
    // CV_REF holds the text "%CV_B%", which must come out as it is and not as "b".
    QTest::newRow("values are not expanded again") << "%CV_REF%" << "%CV_B%";
    QTest::newRow("unclosed percent stays") << "50%CV_A" << "50%CV_A";
    // The first two percent signs form a pair and give "b"; the third finds no partner and stays
    // with the text after it.
    QTest::newRow("closed then unclosed") << "%CV_B%%rest" << "b%rest";
    // Two percent signs side by side enclose an empty name and vanish; they do not stand for one
    // percent sign.
    QTest::newRow("empty name") << "a%%b" << "ab";
    QTest::newRow("empty text") << "" << "";
}

void TestLangUtils::expandEnvVars()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Writing out the first pair gives the list its element type, so the others can be plain
    // braces. CV_UNSET is left out on purpose, since a row needs it unset.
    for (const auto &[name, value] : {std::pair{"CV_A", "/home/a"}, {"CV_B", "b"}, {"CV_REF", "%CV_B%"}}) {
        m_setVars << name;
        qputenv(name, value);
    }
    QCOMPARE(ExpandEnvVars(text), expected);
}

void TestLangUtils::userLanguageCode_data()
{
    QTest::addColumn<QStringList>("values"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<QString>("code");

    // LANGUAGE may list several languages separated by colons; the first that is not empty is
    // used, as the next row shows.
    QTest::newRow("LANGUAGE first entry") << QStringList{"de:fr", "it_IT.UTF-8", "", "sv_SE"} << "de";
    QTest::newRow("LANGUAGE empty first entry") << QStringList{":fr", "", "", "sv_SE"} << "fr";
    QTest::newRow("LC_ALL before LC_MESSAGES") << QStringList{"", "pt_BR.UTF-8", "it_IT", "sv_SE"} << "pt";
    QTest::newRow("LC_MESSAGES before LANG") << QStringList{"", "", "it_IT", "sv_SE"} << "it";
    QTest::newRow("LANG with modifier") << QStringList{"", "", "", "sr@latin"} << "sr";
    QTest::newRow("upper-case") << QStringList{"", "", "", "DE_de"} << "de";
    // "C" and "POSIX" name no language, so they are treated as English, the same as when nothing
    // is set.
    QTest::newRow("C locale") << QStringList{"", "", "", "C.UTF-8"} << "en";
    QTest::newRow("POSIX") << QStringList{"", "", "", "POSIX"} << "en";
    QTest::newRow("nothing set") << QStringList{"", "", "", ""} << "en";
}

void TestLangUtils::userLanguageCode()
{
    QFETCH(QStringList, values);
    QFETCH(QString, code);
    for (int i = 0; i < 4; ++i) {
        // An empty value stands for a variable that is not set. It has to be removed actively,
        // because init has given LANG a value.
        if (values[i].isEmpty())
            qunsetenv(LocaleVars[i]);
        else
            qputenv(LocaleVars[i], values[i].toLocal8Bit());
    }
    QCOMPARE(UserLanguageCode(), code);
}

void TestLangUtils::languageIdToCode()
{
    // Each entry is a primary language number and its code. The loop below expects "en" for a
    // number that is not listed, so a new language must be added here as well.
    const QString table = QStringLiteral(
        "1 ar, 2 bg, 3 ca, 4 zh, 5 cs, 6 da, 7 de, 8 el, 9 en, 10 es, 11 fi, 12 fr, 14 hu, 15 is, 16 it, "
        "17 ja, 18 ko, 19 nl, 20 no, 21 pl, 22 pt, 23 rm, 24 ro, 25 ru, 26 hr, 27 sk, 28 sq, 29 sv, 30 th, "
        "31 tr, 32 ur, 33 id, 34 uk, 35 be, 36 sl, 37 et, 38 lv, 39 lt, 41 fa, 42 vi, 43 hy, 47 mk, 48 st, "
        "51 ve, 52 xh, 53 zu, 54 af, 55 ka, 56 fo, 57 hi, 58 mt, 59 se, 60 ga, 63 kk, 64 ky, 65 sw, 66 tk, "
        "67 uz, 68 tt, 70 pa, 72 or, 73 ta, 79 sa, 80 mn, 81 bo, 82 cy, 84 lo, 86 gl, 97 ne, 98 fy, 99 ps, "
        "106 yo, 110 lb, 114 om, 119 so, 120 ii, 128 ug, 129 mi, 131 co, 136 wo, 145 gd, 146 ku");
    QMap<int, QString> known;
    // "7 de" is split at the blank into the key 7 and the value "de".
    for (const QString &pair : table.split(QStringLiteral(", ")))
        known.insert(pair.section(u' ', 0, 0).toInt(), pair.section(u' ', 1, 1));
    // A number entered twice would overwrite its first entry and make the map smaller, which this
    // count reveals.
    QCOMPARE(known.size(), 82);

    // Every identifier: the primary language is the low 10 bits, the
    // sublanguage above it does not matter; 0, 13 (Hebrew) and gaps give "en".
    for (int id = 0; id <= 0xffff; ++id) {
        // 0x0407 and 0x0807 differ only above the low 10 bits; both give 7 and so "de".
        const QString expected = known.value(id & 0x3ff, QStringLiteral("en"));
        const QString actual = LanguageIdToCode(quint16(id));
        // Compared by hand so that the message, which names the identifier, is built only for a
        // mismatch and not 65536 times.
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("id %1: %2, expected %3").arg(id).arg(actual, expected)));
    }
    // Two full identifiers written out, independent of the masking in the loop: 0x0407 has primary
    // language 7, 0x040d has 13.
    QCOMPARE(LanguageIdToCode(0x0407), QStringLiteral("de"));
    QCOMPARE(LanguageIdToCode(0x040d), QStringLiteral("en"));
}

QTEST_GUILESS_MAIN(TestLangUtils)
#include "tst_langutils.moc"
