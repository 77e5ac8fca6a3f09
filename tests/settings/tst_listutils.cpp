/*
 * Tests how history lists are saved to and loaded from ini files, and how a new text enters such a
 * list. SaveHistory() and LoadHistory() are used in two forms: with an open ini object, mostly in
 * memory, and with a file name, which works on the disk directly. Entries are stored as a prefix
 * plus a running index from 0, such as "Name0". AddToHistory() and AddedToHistory() touch no file
 * and are checked side by side on the same rows.
 */
#include <QtTest>

#include "settings/IniFileUtils.h"
#include "settings/ListUtils.h"

#include <memory>

class TestListUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void saveErasesOldEntries();
    void saveWithoutErase();
    void load_data();
    void load();
    void emptyListRemovesSection();
    void quoteReplacement();
    void byFileName();
    void byFileNameWriteError();
    void addToHistory_data();
    void addToHistory();

private:
    QString Path(const QString &name) const { return FDir->filePath(name); }
    // Replaced before every test function and data row, which deletes the previous folder with its
    // files.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestListUtils::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestListUtils::saveErasesOldEntries()
{
    // The braces matter: with QString() in their place this line would declare a function. Nothing
    // is loaded, and the test works on the object in memory only.
    TMemIniFile ini(QString{});
    // Index 7 lies beyond the three entries saved next, so it disappears only if the section is
    // really erased and not just overwritten.
    ini.WriteString("Files", "Name7", "old");
    ini.WriteString("Config", "Left", "1");
    SaveHistory(ini, "Files", "Name", true, {"a", "b", "c"}, 20, false);
    QCOMPARE(ini.ReadSectionValues("Files"), (QStringList{"Name0=a", "Name1=b", "Name2=c"}));
    // Erasing re-creates the section at the end.
    QCOMPARE(ini.ReadSections(), (QStringList{"Config", "Files"}));

    // Four texts with a maximum of 2: only the first two are stored. Without a prefix the names
    // come out as "History0" and "History1".
    SaveHistory(ini, "Filter", "", true, {"*.txt", "*.dll", "x", "y"}, 2, false);
    QCOMPARE(ini.ReadSectionValues("Filter"), (QStringList{"History0=*.txt", "History1=*.dll"}));
}

void TestListUtils::saveWithoutErase()
{
    TMemIniFile ini(QString{});
    SaveHistory(ini, "Files", "Name", false, {"a", "b", "c"}, 20, false);
    // Without erasing, only the indices of the new list are overwritten. One text replaces Name0,
    // and Name1 and Name2 stay from the longer list before.
    SaveHistory(ini, "Files", "Name", false, {"z"}, 20, false);
    QCOMPARE(ini.ReadSectionValues("Files"), (QStringList{"Name0=z", "Name1=b", "Name2=c"}));
}

void TestListUtils::load_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in order") << "[Files]\nName0=a\nName1=b\n" << 20 << QStringList{"a", "b"};
    // Name1 is empty and Name2 is missing. Both are passed over, so "c" from Name3 becomes the
    // second item and no empty one appears.
    QTest::newRow("gaps closed") << "[Files]\nName0=a\nName1=\nName3=c\n" << 20 << QStringList{"a", "c"};
    // The index in the name decides the order, not the position of the line in the file.
    QTest::newRow("order by index") << "[Files]\nName1=b\nName0=a\n" << 20 << QStringList{"a", "b"};
    QTest::newRow("beyond maximum") << "[Files]\nName0=a\nName1=b\nName2=c\n" << 2 << QStringList{"a", "b"};
    // Builds 26 entries, Name0 to Name25. arg() replaces both %1 marks, giving lines such as
    // "Name3=f3"; with a maximum of 20 only f0 to f19 may come back.
    QString many = "[Files]\n";
    for (int i = 0; i <= 25; ++i)
        many += QString("Name%1=f%1\n").arg(i);
    QStringList first20;
    for (int i = 0; i < 20; ++i)
        first20 << QString("f%1").arg(i);
    QTest::newRow("Name20 and up ignored") << many << 20 << first20;
    // An existing section without entries empties the list, whereas in the last row a missing
    // section leaves it untouched.
    QTest::newRow("empty section clears") << "[Files]\n" << 20 << QStringList();
    QTest::newRow("other prefix ignored") << "[Files]\nHistory0=a\n" << 20 << QStringList();
    QTest::newRow("no section keeps list") << "[Other]\nName0=a\n" << 20 << QStringList{"kept"};
}

void TestListUtils::load()
{
    QFETCH(QString, text);
    QFETCH(int, maxCount);
    QFETCH(QStringList, expected);
    const QString name = Path("h.ini");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1());
    // Closing flushes the buffered bytes; LoadHistory() opens the file by name and might otherwise
    // find it incomplete.
    file.close();

    // Starts with an item of its own, so a list that was cleared can be told from one that was
    // never touched.
    QStringList list{"kept"};
    LoadHistory(name, "Files", "Name", list, maxCount, false);
    QCOMPARE(list, expected);
    QStringList fromOpenFile{"kept"};
    // Checks the form for an open ini object, with section and prefix in lower case, so the
    // look-up must ignore case.
    LoadHistory(TMemIniFile(name), "files", "name", fromOpenFile, maxCount, false);
    QCOMPARE(fromOpenFile, expected);
}

void TestListUtils::emptyListRemovesSection()
{
    TMemIniFile ini(QString{});
    SaveHistory(ini, "Files", "Name", true, {"a"}, 20, false);
    // Erases the section and writes nothing in its place. A later load then finds no section and
    // keeps the caller's list instead of emptying it.
    SaveHistory(ini, "Files", "Name", true, {}, 20, false);
    QVERIFY(!ini.SectionExists("Files"));
    QStringList list{"unchanged"};
    LoadHistory(ini, "Files", "Name", list, 20, false);
    QCOMPARE(list, QStringList{"unchanged"});
}

void TestListUtils::quoteReplacement()
{
    TMemIniFile ini(QString{});
    // The second text contains a "#" of its own, which shows the limit of the replacement.
    const QStringList items{"\"my setup.exe\"", "a#b"};
    SaveHistory(ini, "Filter", "", true, items, 20, true);
    QCOMPARE(ini.ReadString("Filter", "History0", ""), QStringLiteral("#my setup.exe#"));
    QStringList back;
    LoadHistory(ini, "Filter", "", back, 20, true);
    // Every "#" turns into a quote on loading, also one that was there from the start: "a#b" comes
    // back as a"b. Callers whose texts may contain "#" have to pass false.
    QCOMPARE(back, (QStringList{"\"my setup.exe\"", "a\"b"}));

    SaveHistory(ini, "Filter", "", true, items, 20, false);
    // Loads into the list that is still filled from before. Getting exactly the two items shows
    // that loading replaces the content and does not append.
    LoadHistory(ini, "Filter", "", back, 20, false);
    QCOMPARE(back, items);
}

void TestListUtils::byFileName()
{
    // The file-name form writes at once and leaves the rest of the file alone.
    const QString name = Path("Crateview.ini");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        ini.WriteString("Config", "Left", "10");
    }
    // Each call loads the file, changes one section and saves it before returning, so the second
    // call already finds [Files] in place.
    SaveHistory(name, "Files", "Name", true, {"C:\\dl\\setup.exe", "D:\\Größe.exe"}, 20, false);
    SaveHistory(name, "Filter", "", true, {"*.*"}, 20, false);

    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    // Compares the whole file to show that [Config] and the stamp kept their place and that the
    // new sections follow in the order of the calls.
    QCOMPARE(file.readAll(), QByteArray("\xFF\xFE") + QByteArray(encoder(
                                 u"[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[Config]\r\nLeft=10\r\n\r\n"
                                 u"[Files]\r\nName0=C:\\dl\\setup.exe\r\nName1=D:\\Größe.exe\r\n\r\n"
                                 u"[Filter]\r\nHistory0=*.*\r\n\r\n")));
    QStringList files;
    LoadHistory(name, "Files", "Name", files, 20, false);
    QCOMPARE(files, (QStringList{"C:\\dl\\setup.exe", "D:\\Größe.exe"}));
}

void TestListUtils::byFileNameWriteError()
{
    // The folder does not exist, so the file cannot be written whoever runs this.
    const QString name = Path("missing/Crateview.ini");
    const QStringList list{"a"};
    try {
        SaveHistory(name, "Files", "Name", true, list, 20, false);
        // Reached only if nothing was thrown; QFAIL then leaves the test at once.
        QFAIL("no error raised");
    } catch (const EIniFileError &error) {
        QCOMPARE(error.Message(), "Error writing to \"" + name + "\"");
    }
    // The missing folder must not be created on the way either.
    QVERIFY(!QFile::exists(name));
}

void TestListUtils::addToHistory_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<QStringList>("expected");

    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QString("f%1").arg(i);

    QTest::newRow("new on empty") << QStringList() << "a" << 20 << QStringList{"a"};
    QTest::newRow("new on top") << QStringList{"a", "b"} << "c" << 20 << QStringList{"c", "a", "b"};
    QTest::newRow("already first") << QStringList{"a", "b"} << "a" << 20 << QStringList{"a", "b"};
    // The match ignores case. The old item leaves index 3 and the text goes to the top in its new
    // spelling, so the list still has four items.
    QTest::newRow("case differs, index 3")
        << QStringList{"c:\\x", "c:\\y", "c:\\z", "c:\\dl\\setup"} << "C:\\DL\\Setup" << 20
        << QStringList{"C:\\DL\\Setup", "c:\\x", "c:\\y", "c:\\z"};
    QTest::newRow("case differs, first") << QStringList{"abc"} << "ABC" << 20 << QStringList{"ABC"};
    QTest::newRow("empty text") << QStringList{"a", "b"} << "" << 20 << QStringList{"a", "b"};
    QStringList full = twenty;
    full.removeLast();
    full.prepend("new");
    // A new text on a full list pushes out the last item, f19, and the length stays 20.
    QTest::newRow("full list drops last") << twenty << "new" << 20 << full;
    QStringList moved = twenty;
    moved.move(19, 0);
    // "F19" matches the last item, so that one moves up and none is dropped; f0 to f18 follow it.
    QTest::newRow("full list, known text") << twenty << "F19" << 20 << (QStringList{"F19"} + moved.mid(1));
    // A list already above the maximum loses one item for the one added: three items with a
    // maximum of 2 remain three, and the list is not cut down to 2.
    QTest::newRow("over-long list drops one") << QStringList{"a", "b", "c"} << "d" << 2
                                              << QStringList{"d", "a", "b"};
    QTest::newRow("prefix is no match") << QStringList{"abc"} << "ab" << 20 << QStringList{"ab", "abc"};
}

void TestListUtils::addToHistory()
{
    QFETCH(QStringList, list);
    QFETCH(QString, text);
    QFETCH(int, maxCount);
    QFETCH(QStringList, expected);
    // The form that returns a list runs first, on the list as fetched. Then the form that works in
    // place has to reach the same result.
    QCOMPARE(AddedToHistory(list, text, maxCount), expected);
    AddToHistory(list, text, maxCount);
    QCOMPARE(list, expected);
}

QTEST_GUILESS_MAIN(TestListUtils)
#include "tst_listutils.moc"
