// The Contents window's section of the settings file: what it writes reads
// back the same, values that make no sense are dropped, and the other
// sections are left alone.
#include "contents/ContentsSettings.h"
#include "settings/IniFileUtils.h"

#include <QTemporaryDir>
#include <QtTest>

class TestContentsSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void nonsense_data();
    void nonsense();
};

void TestContentsSettings::roundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("crateview.ini"));
    TContentsSettings settings;
    settings.Size = QSize(1200, 700);
    settings.Splitter = {800, 400};
    // Five widths, a full set; the rows of nonsense_data() show what happens to a shorter one.
    settings.Columns = {90, 130, 100, 80, 70};
    // The space and the letter outside ASCII check that the folder survives the file's encoding.
    settings.LastFolder = QStringLiteral("/home/u/out dir/ä");
    {
        // The inner scope ends the writing object before the file is opened again, so the test
        // reads what reached the disk.
        TUnicodeIniFile ini(file, iaWrite);
        // A key of another section, written first, to show that writing the contents settings does
        // not remove it.
        ini.WriteString(QStringLiteral("Config"), QStringLiteral("Unpacker"), QStringLiteral("/x/innounp"));
        WriteContentsSettings(ini, settings);
        ini.Commit();
    }
    TUnicodeIniFile ini(file, iaRead);
    QCOMPARE(ReadContentsSettings(ini), settings);
    QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Unpacker"), QString()), QStringLiteral("/x/innounp"));
    // Nothing remembered: nothing written, nothing read.
    TMemIniFile empty(QString{});
    WriteContentsSettings(empty, TContentsSettings());
    // Not even an empty section may be left behind.
    QVERIFY(!empty.SectionExists(QString::fromLatin1(ContentsSection)));
    QCOMPARE(ReadContentsSettings(empty), TContentsSettings());
}

void TestContentsSettings::nonsense_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("negative width") << "Width" << "-5";
    QTest::newRow("absurd height") << "Height" << "900000";
    QTest::newRow("one splitter size") << "Splitter" << "300";
    // Five parts, so the count is right and only the word can be the reason to drop the list.
    QTest::newRow("a word in the columns") << "Columns" << "80,x,120,90,90";
    // Both numbers make sense; here only the count is wrong.
    QTest::newRow("too few columns") << "Columns" << "80,120";
}

void TestContentsSettings::nonsense()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // With parentheses in place of the braces this line would declare a function and not an
    // object.
    TMemIniFile ini(QString{});
    const QString section = QString::fromLatin1(ContentsSection);
    ini.WriteInteger(section, QStringLiteral("Width"), 900);
    ini.WriteInteger(section, QStringLiteral("Height"), 600);
    // Replaces one of the good values for a size row: Width becomes -5 while Height stays 600.
    ini.WriteString(section, key, value);
    const TContentsSettings settings = ReadContentsSettings(ini);
    // One bad side drops the whole size. Bad values elsewhere must leave the 900 by 600 alone.
    if (key == QLatin1String("Width") || key == QLatin1String("Height"))
        QVERIFY(!settings.Size.isValid());
    else
        QCOMPARE(settings.Size, QSize(900, 600));
    // Reads as "if the row is about the splitter, it must be empty"; for other keys it holds at
    // once.
    QVERIFY(key != QLatin1String("Splitter") || settings.Splitter.isEmpty());
    QVERIFY(key != QLatin1String("Columns") || settings.Columns.isEmpty());
}

// Gives the test a core application without a GUI.
QTEST_GUILESS_MAIN(TestContentsSettings)
#include "tst_contentssettings.moc"
