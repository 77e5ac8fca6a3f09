/*
 * Checks the code that turns innoextract's printed lines into structured data and the code that
 * finds an installer's setup data signature. The parsing tests feed literal strings to the
 * functions and compare what comes back through the return value and output pointers. The
 * signature tests go from plain text, to fixture files read through a file handle, to a file
 * assembled byte by byte. Table-driven tests take their rows from the matching _data slot, and no
 * state is shared between tests, so each can run alone.
 */
#include "engines/innoextract/InnoextractOutput.h"
#include "engines/SetupSignature.h"

#include <QTemporaryFile>
#include <QtTest>

namespace {

// Converts to Qt types because QTEST needs the actual value to have the same type as its column,
// here QStringList.
QStringList List(const std::vector<std::string> &words)
{
    QStringList list;
    for (const std::string &word : words)
        list.append(QString::fromStdString(word));
    return list;
}

} // namespace

// Qt Test runs the private slots as tests, calling a slot's _data partner first to fill its table.
// Q_OBJECT in a .cpp file is why the generated .moc must be included at the end.
class TestInnoextractOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileLine_data();
    void fileLine();
    void headlineAndSizes();
    void writeErrors();
    void storedPaths_data();
    void storedPaths();
    void signatureText_data();
    void signatureText();
    void signatureOfInstallers_data();
    void signatureOfInstallers();
    void signatureThroughOffsetTable();
    void versions();
};

void TestInnoextractOutput::fileLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("overwritten");

    // Lines as innoextract 1.9 prints them for the fixtures.
    QTest::newRow("plain") << R"( - "{app}\docs\user guide.txt" (2.97 KiB))" << true
                           << QStringList { "{app}\\docs\\user guide.txt" } << "" << "2.97 KiB" << false << false;
    QTest::newRow("language") << R"( - "{app}\nur-deutsch.txt" [de] (63 B))" << true
                              << QStringList { "{app}\\nur-deutsch.txt" } << "de" << "63 B" << false << false;
    // Several names can share one stored file: they come back as separate paths in printed order,
    // with a single size for all of them.
    QTest::newRow("shared data")
        << R"( - "{app}\shared-renamed.txt", "{app}\copy\shared.txt", "{app}\shared.txt" (46 B))" << true
        << QStringList { "{app}\\shared-renamed.txt", "{app}\\copy\\shared.txt", "{app}\\shared.txt" } << ""
        << "46 B" << false << false;
    QTest::newRow("overwritten") << R"( - "{app}\setting.cfg" (10 B) - overwritten)" << true
                                 << QStringList { "{app}\\setting.cfg" } << "" << "10 B" << false << true;
    QTest::newRow("encrypted") << R"( - "{app}\secret.bin" (19.5 KiB) - encrypted)" << true
                               << QStringList { "{app}\\secret.bin" } << "" << "19.5 KiB" << true << false;
    // Neither the first inner quote nor the first " (" may end the name, since both occur inside
    // it. Only the final quote closes the path, leaving "1 B" as the size.
    QTest::newRow("quote and parenthesis in a name")
        << R"( - "{app}\a "b" (c).txt" (1 B))" << true << QStringList { R"({app}\a "b" (c).txt)" } << ""
        << "1 B" << false << false;
    // A folder has no size, and its trailing slash stays in the path as the mark that tells it
    // from a file.
    QTest::newRow("folder") << R"( - "{app}\data/")" << true << QStringList { "{app}\\data/" } << "" << "" << false
                            << false;
    // Starts with the same dash as a file entry but has no quoted path, so it must be refused with
    // the result's fields still empty.
    QTest::newRow("language list line") << " - en: English" << false << QStringList {} << "" << "" << false << false;
}

void TestInnoextractOutput::fileLine()
{
    QFETCH(QString, line);
    // Fresh for every row, so values from an earlier line cannot satisfy the comparisons of a
    // later one.
    InnoextractListedFile file;
    QTEST(ParseInnoextractFileLine(line.toStdString(), &file), "parsed");
    QTEST(List(file.paths), "paths");
    QTEST(QString::fromStdString(file.language), "language");
    QTEST(QString::fromStdString(file.sizeText), "size");
    QTEST(file.encrypted, "encrypted");
    QTEST(file.overwritten, "overwritten");
}

void TestInnoextractOutput::headlineAndSizes()
{
    std::string name, version;
    // The name itself contains quotes, so it has to run to the quote before the version text
    // rather than to the next one.
    QVERIFY(ParseInnoextractHeadline(R"(Listing "Fixture "Basic" App" - setup data version 5.5.7 (unicode))", &name,
        &version));
    QCOMPARE(name, std::string(R"(Fixture "Basic" App)"));
    QCOMPARE(version, std::string("5.5.7 (unicode)"));
    QVERIFY(!ParseInnoextractHeadline("Done.", &name, &version));
    QVERIFY(!ParseInnoextractHeadline("Done with 1 error.", &name, &version));

    // The rounded sizes of a listing, as bytes.
    const std::pair<const char *, uint64_t> sizes[] = { { "63 B", 63 }, { "2.97 KiB", 3041 }, { "48 KiB", 49152 },
        { "1.5 MiB", 1572864 } };
    for (const auto &[text, bytes] : sizes) {
        uint64_t parsed = 0;
        QVERIFY2(ParseInnoextractSizeText(text, &parsed), text);
        QCOMPARE(parsed, bytes);
    }
    uint64_t size = 0;
    // A number without a unit and an unknown unit both fail instead of being taken as bytes.
    QVERIFY(!ParseInnoextractSizeText("12", &size));
    QVERIFY(!ParseInnoextractSizeText("1 XB", &size));
}

// innoextract 1.9 names a file it could not write, as it did on a full tmpfs.
void TestInnoextractOutput::writeErrors()
{
    std::string path;
    QVERIFY(ParseInnoextractWriteError(R"(Error writing file "/tmp/full/out/{app}\bin\tool.dat")", &path));
    QCOMPARE(path, std::string(R"(/tmp/full/out/{app}\bin\tool.dat)"));
    QVERIFY(ParseInnoextractWriteError(R"(Could not open file "/tmp/out/{app}\a "b".txt")", &path));
    QCOMPARE(path, std::string(R"(/tmp/out/{app}\a "b".txt)"));
    // The directory message names no file, and the last text has just one quote, which must not
    // count as both the opening and the closing one.
    for (const char *other : { "Done with 1 error.", "Could not create directory \"/tmp/out/app\"",
             "Stream error while extracting files!", "Error writing file \"" })
        QVERIFY2(!ParseInnoextractWriteError(other, &path), other);
}

// In each row, a path joined with the suffix at the same index gives back the listed name, so the
// two lists stay parallel to the input.
void TestInnoextractOutput::storedPaths_data()
{
    QTest::addColumn<QStringList>("renamed"); // names of a rename-all listing, in order
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("suffixes");
    QTest::newRow("no collisions") << QStringList { "{app}\\a.txt", "{app}\\C#.txt" }
                                   << QStringList { "{app}\\a.txt", "{app}\\C#.txt" } << QStringList { "", "" };
    QTest::newRow("components") << QStringList { "{app}\\setting.cfg#a", "{app}\\setting.cfg#b" }
                                << QStringList { "{app}\\setting.cfg", "{app}\\setting.cfg" }
                                << QStringList { "#a", "#b" };
    // Differently shaped suffixes still belong together: "@de$1", "@de$2" and "@en" all reduce to
    // "x.txt".
    QTest::newRow("language and number")
        << QStringList { "x.txt@de$1", "x.txt@de$2", "x.txt@en" } << QStringList { "x.txt", "x.txt", "x.txt" }
        << QStringList { "@de$1", "@de$2", "@en" };
    // Only the part after the last hash is a suffix here. "C#.doc" shares its base with no other
    // entry, so it keeps its hash and gets an empty suffix.
    QTest::newRow("a hash of the name stays in it")
        << QStringList { "{app}\\C#.txt#b", "{app}\\C#.txt#c", "{app}\\C#.doc" }
        << QStringList { "{app}\\C#.txt", "{app}\\C#.txt", "{app}\\C#.doc" } << QStringList { "#b", "#c", "" };
    QTest::newRow("a suffix-like name alone is a name") << QStringList { "{app}\\notes#1" }
                                                        << QStringList { "{app}\\notes#1" } << QStringList { "" };
}

void TestInnoextractOutput::storedPaths()
{
    QFETCH(QStringList, renamed);
    std::vector<std::string> names;
    for (const QString &name : renamed)
        names.push_back(name.toStdString());
    std::vector<std::string> suffixes;
    QTEST(List(StoredPaths(names, &suffixes)), "paths");
    QTEST(List(suffixes), "suffixes");
}

void TestInnoextractOutput::signatureText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("unicode");
    // The explicit length, 33 characters of text plus 3 null bytes, keeps the padding, which a
    // plain C string constructor would drop.
    QTest::newRow("unicode") << QByteArray("Inno Setup Setup Data (5.5.7) (u)\0\0\0", 36) << true << "5.5.7" << true;
    QTest::newRow("four parts") << QByteArray("Inno Setup Setup Data (6.4.0.1)") << true << "6.4.0.1" << false;
    QTest::newRow("old name") << QByteArray("My Inno Setup Extensions Setup Data (3.0.6.1)") << true << "3.0.6.1"
                              << false;
    QTest::newRow("messages, not data") << QByteArray("Inno Setup Messages (5.5.3) (u)") << false << "" << false;
    QTest::newRow("no version") << QByteArray("Inno Setup Setup Data ()") << false << "" << false;
}

void TestInnoextractOutput::signatureText()
{
    QFETCH(QByteArray, text);
    const SetupSignature signature = ParseSetupSignature(std::string_view(text.constData(), size_t(text.size())));
    QTEST(signature.found, "found");
    QTEST(QString::fromStdString(signature.version), "version");
    QTEST(signature.unicode, "unicode");
}

// The expected version is the one in the setup data signature, which can be lower than the release
// in the file name: 5.5.9 carries 5.5.7.
void TestInnoextractOutput::signatureOfInstallers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("version");
    QTest::newRow("5.5.9") << "basic-5.5.9.exe" << "5.5.7";
    QTest::newRow("6.3.1, refused by the engine") << "basic-6.3.1.exe" << "6.3.0";
    QTest::newRow("not an installer") << "basic.json" << "";
}

void TestInnoextractOutput::signatureOfInstallers()
{
    QFETCH(QString, file);
    // CRATEVIEW_TEST_DATA must be defined by the build as a string literal, since it is joined to
    // "/" at compile time.
    QFile setup(QStringLiteral(CRATEVIEW_TEST_DATA "/") + file);
    QVERIFY(setup.open(QIODevice::ReadOnly));
    QTEST(QString::fromStdString(ReadSetupSignature(setup.handle()).version), "version");
    QCOMPARE(setup.pos(), 0); // read by position: the caller's offset is kept
}

void TestInnoextractOutput::signatureThroughOffsetTable()
{
    // The loader's own copy of the text comes first and file data may hold
    // look-alikes later: only the table's offset names the real header.
    QByteArray file(4096, 'x');
    file.replace(100, 29, "Inno Setup Setup Data (1.0.0)");
    QByteArray table("rDlPtS\xCD\xE6\xD7\x7B\x0B\x2A", 12);
    // The sixth value, 2000, is the offset where the expected signature is placed below.
    const quint32 fields[] = { 1, 4096, 0, 0, 0, 2000, 0 };
    table.append(reinterpret_cast<const char *>(fields), sizeof fields); // little-endian host
    file.replace(500, table.size(), table);
    file.replace(2000, 34, QByteArray("Inno Setup Setup Data (5.5.7) (u)"));
    file.replace(3000, 29, "Inno Setup Setup Data (9.9.9)");
    QTemporaryFile temp;
    QVERIFY(temp.open());
    temp.write(file);
    // The reader works on the file handle, so bytes still in Qt's write buffer would be invisible
    // to it.
    temp.flush();
    const SetupSignature signature = ReadSetupSignature(temp.handle());
    QCOMPARE(signature.version, std::string("5.5.7"));
    QVERIFY(signature.unicode);
}

void TestInnoextractOutput::versions()
{
    QVERIFY(CompareVersions("6.1.0", "6.0.5") > 0);
    QVERIFY(CompareVersions("6.4.0.1", "6.4") > 0);
    QVERIFY(CompareVersions("5.5.7", "6.0.5") < 0);
    QCOMPARE(CompareVersions("6.0", "6.0.0"), 0);
}

QTEST_GUILESS_MAIN(TestInnoextractOutput)
#include "tst_innoextractoutput.moc"
