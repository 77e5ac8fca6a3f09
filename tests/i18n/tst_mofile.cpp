/*
 * Checks the catalog reader MoFile and the plural rule parser PluralRule against small binary
 * catalogs. Good catalogs come from the CRATEVIEW_TEST_CATALOGS folder; the damaged ones are made
 * in memory by a Patch that edits a copy of sample-little.mo, so word, setWord and the field
 * offsets assume little-endian data. A load must leave the object either filled, or empty with an
 * error text, and a lookup without a translation returns a null string.
 */
#include "i18n/MoFile.h"
#include "i18n/PluralForms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using Patch = std::function<void(QByteArray &)>;
// Lets a std::function travel through the QVariant behind addColumn and QFETCH. The macro
// specializes a global template, so it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(Patch)

namespace {

// Aborts the whole run when the file is missing. Returning empty data instead would let tests that
// expect a refusal pass without having read a catalog.
QByteArray readCatalog(const char *name)
{
    QFile file(QStringLiteral(CRATEVIEW_TEST_CATALOGS "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test catalog %s", name);
    return file.readAll();
}

quint32 word(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// data() detaches a shared array first, so a patch changes its own copy and not the catalog it
// came from. The offset is not checked: the caller keeps offset + 4 within the data.
void setWord(QByteArray &data, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, data.data() + offset);
}

// Header fields of a little-endian catalog.
constexpr int CountField = 8, OriginalsField = 12, TranslationsField = 16;

} // namespace

class TestMoFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBothByteOrders_data();
    void readsBothByteOrders();
    void decodesDeclaredCharset();
    void rejectsDamagedCatalogs_data();
    void rejectsDamagedCatalogs();
    void failedLoadLeavesCatalogEmpty();
    void fileErrors();
    void pluralRules_data();
    void pluralRules();
    void pluralEntries();
};

void TestMoFile::readsBothByteOrders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("big");
    QTest::newRow("little-endian") << "sample-little.mo" << false;
    QTest::newRow("big-endian") << "sample-big.mo" << true;
}

void TestMoFile::readsBothByteOrders()
{
    QFETCH(QString, file);
    QFETCH(bool, big);

    MoFile mo;
    QString error;
    QVERIFY2(mo.load(QStringLiteral(CRATEVIEW_TEST_CATALOGS "/") + file, &error), qPrintable(error));
    QCOMPARE(mo.bigEndian(), big);
    QCOMPARE(mo.lookup("Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(mo.lookup("&Open"), QStringLiteral("Ö&ffnen"));
    QCOMPARE(mo.lookup("Directory not found:\r\n%s!"), QStringLiteral("Ordner nicht gefunden:\r\n%s!"));
    // Plural entries answer for their singular with the first form.
    QCOMPARE(mo.lookup("%d file"), QStringLiteral("%d Datei"));
    QVERIFY(mo.lookup("%d files").isNull());
    // A text with a context is not the plain text.
    QCOMPARE(mo.lookup("menu\x04" "Close"), QStringLiteral("Schließen"));
    // The key above is written as two literals because C is a hex digit: in one literal \x04C
    // would be read as a single escape.
    QVERIFY(mo.lookup("Close").isNull());
    // Neither the header nor untranslated or unknown texts are translations.
    QVERIFY(mo.lookup("").isNull());
    QVERIFY(mo.lookup("Untranslated").isNull());
    QVERIFY(mo.lookup("cancel").isNull());
    // The five are Cancel, &Open, the directory message, the %d file entry, which counts once for
    // its forms, and Close with its context. The header and the untranslated entry are left out.
    QCOMPARE(mo.count(), 5);
}

void TestMoFile::decodesDeclaredCharset()
{
    MoFile mo;
    QVERIFY(mo.loadFromData(readCatalog("latin1.mo")));
    QCOMPARE(mo.lookup("Cancel"), QStringLiteral("Abbrechen über Änderung"));

    // Invalid UTF-8 becomes replacement characters and stays in its own text.
    QByteArray data = readCatalog("sample-little.mo");
    const qsizetype at = data.indexOf(QByteArray("Abbrechen\0", 10));
    QVERIFY(at > 0);
    // Index 8 is the final n. 0xe2 opens a three-byte UTF-8 sequence, but the NUL follows at once,
    // so this one byte decodes to U+FFFD.
    data[at + 8] = char(0xe2);
    QVERIFY(mo.loadFromData(data));
    QCOMPARE(mo.lookup("Cancel"), QStringLiteral("Abbreche\ufffd"));
    QCOMPARE(mo.lookup("&Open"), QStringLiteral("Ö&ffnen"));
}

// Each patch gets a fresh copy of sample-little.mo. A table is a run of eight-byte pairs, length
// then offset, so table + 8 is the length of the second entry and table + 8 + 4 its offset.
void TestMoFile::rejectsDamagedCatalogs_data()
{
    QTest::addColumn<Patch>("patch");

    QTest::newRow("empty") << Patch([](QByteArray &d) { d.clear(); });
    QTest::newRow("header cut short") << Patch([](QByteArray &d) { d.truncate(19); });
    QTest::newRow("wrong magic") << Patch([](QByteArray &d) { d[0] = 'x'; });
    QTest::newRow("unknown major revision") << Patch([](QByteArray &d) { setWord(d, 4, 0x00020000); });
    // Multiplied by eight in 32 bits this count becomes 0xfffffff8, and adding a table offset of
    // 28 gives 20, which would look in range.
    QTest::newRow("huge count") << Patch([](QByteArray &d) { setWord(d, CountField, 0xffffffff); });
    QTest::newRow("count one too many") << Patch([](QByteArray &d) {
        // The originals table would then run into the translations table, whose
        // entries are not valid (length, offset) pairs of the originals.
        setWord(d, CountField, word(d, CountField) + 1);
        // The count read here is already raised. With 400 bytes and a new count of 9 the table
        // starts at 400 - 72 + 4 = 332 and ends at 404, four bytes past the data.
        setWord(d, TranslationsField, d.size() - 8 * word(d, CountField) + 4);
    });
    QTest::newRow("originals table past the end") << Patch([](QByteArray &d) { setWord(d, OriginalsField, d.size() - 4); });
    // Start plus table size wraps in 32 bits: with 7 entries 0xfffffff8 + 56 gives 48.
    QTest::newRow("table offset near 4 GiB") << Patch([](QByteArray &d) { setWord(d, TranslationsField, 0xfffffff8); });
    QTest::newRow("string offset past the end") << Patch([](QByteArray &d) {
        setWord(d, word(d, OriginalsField) + 8 + 4, d.size());
    });
    QTest::newRow("string offset near 4 GiB") << Patch([](QByteArray &d) {
        setWord(d, word(d, TranslationsField) + 8 + 4, 0xffffffff);
    });
    QTest::newRow("string length past the end") << Patch([](QByteArray &d) {
        setWord(d, word(d, TranslationsField) + 8, 0xffffffff);
    });
    QTest::newRow("string without its NUL") << Patch([](QByteArray &d) {
        // Offset plus length is the position of the byte after the text, where its NUL stands.
        const quint32 entry = word(d, OriginalsField) + 8;
        d[word(d, entry + 4) + word(d, entry)] = 'x';
    });
    QTest::newRow("cut inside the strings") << Patch([](QByteArray &d) { d.truncate(d.size() - 10); });
    QTest::newRow("every entry points at one long string") << Patch([](QByteArray &d) {
        // 4096 entries naming the same 64 KiB text: small file, huge claim.
        const int count = 4096, length = 64 * 1024;
        // The header takes 28 bytes and the two tables 65536, so the text starts at 65564 and the
        // whole file has 131101 bytes. Its 8192 pairs claim 512 MiB of text, though each pair
        // alone lies in range and ends at a NUL.
        d = QByteArray(28 + 2 * 8 * count, '\0');
        const int text = d.size();
        d += QByteArray(length, 'a') + '\0';
        setWord(d, 0, 0x950412de);
        setWord(d, CountField, count);
        setWord(d, OriginalsField, 28);
        setWord(d, TranslationsField, 28 + 8 * count);
        for (int i = 0; i < 2 * count; ++i) {
            setWord(d, 28 + 8 * i, length);
            setWord(d, 28 + 8 * i + 4, text);
        }
    });
}

void TestMoFile::rejectsDamagedCatalogs()
{
    QFETCH(Patch, patch);
    QByteArray data = readCatalog("sample-little.mo");
    patch(data);

    MoFile mo;
    QString error;
    QVERIFY(!mo.loadFromData(data, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(mo.count(), 0);
}

void TestMoFile::failedLoadLeavesCatalogEmpty()
{
    MoFile mo;
    QVERIFY(mo.loadFromData(readCatalog("sample-big.mo")));
    QVERIFY(mo.count() > 0);
    // Forty bytes keep the header fields whole, so the refusal comes after the magic is accepted,
    // on an object that already holds texts. Those must be gone as well.
    QVERIFY(!mo.loadFromData(readCatalog("sample-big.mo").left(40)));
    QCOMPARE(mo.count(), 0);
    QVERIFY(mo.lookup("Cancel").isNull());
}

void TestMoFile::fileErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MoFile mo;
    QString error;
    QVERIFY(!mo.load(dir.filePath(QStringLiteral("missing.mo")), &error));
    QVERIFY(!error.isEmpty());

    // Larger than any catalog: refused before it is read (a sparse file).
    QFile big(dir.filePath(QStringLiteral("big.mo")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(MoFile::MaxFileSize + 1));
    big.close();
    // Drops the message of the missing file, which would otherwise satisfy the last check.
    error.clear();
    QVERIFY(!mo.load(big.fileName(), &error));
    QVERIFY(!error.isEmpty());
}


// Rows with an empty forms list are those the parser must refuse, so the list also tells
// pluralRules which checks to make. Polish and Russian differ at 21: the first asks n==1 and gives
// 2, the second asks n%10==1 and gives 0.
void TestMoFile::pluralRules_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<int>>("forms"); // for n = 0, 1, 2, 5, 11, 21, 22, 101, 111
    QTest::newRow("German") << QByteArray("nplurals=2; plural=(n != 1);") << true
                            << QList<int>{1, 0, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("French") << QByteArray("nplurals=2; plural=(n > 1);") << true
                            << QList<int>{0, 0, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("Japanese") << QByteArray("nplurals=1; plural=0;") << true << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("Polish") << QByteArray("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
                                          "n%100>=20) ? 1 : 2);")
                            << true << QList<int>{2, 0, 1, 2, 2, 2, 1, 2, 2};
    QTest::newRow("Russian") << QByteArray("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                                           "(n%100<10 || n%100>=20) ? 1 : 2);")
                             << true << QList<int>{2, 0, 1, 2, 2, 0, 1, 0, 2};
    QTest::newRow("a form past nplurals is the first")
        << QByteArray("nplurals=2; plural=n;") << true << QList<int>{0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Neither operator may trap; both the parse and the lookup succeed, with form 0.
    QTest::newRow("division by zero") << QByteArray("nplurals=2; plural=n/0 + n%0;") << true
                                      << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("not closed") << QByteArray("nplurals=2; plural=(n != 1;") << false << QList<int>{};
    QTest::newRow("a name other than n") << QByteArray("nplurals=2; plural=m != 1;") << false << QList<int>{};
    QTest::newRow("no forms") << QByteArray("nplurals=0; plural=0;") << false << QList<int>{};
    QTest::newRow("nested past the limit")
        << QByteArray("nplurals=2; plural=") + QByteArray(200, '(') + "n" + QByteArray(200, ')') + ";" << false
        << QList<int>{};
    QTest::newRow("a chain past the limit")
        << QByteArray("nplurals=2; plural=n") + QByteArray("+n").repeated(5000) + ";" << false << QList<int>{};
}

void TestMoFile::pluralRules()
{
    QFETCH(QByteArray, header);
    QFETCH(QList<int>, forms);
    PluralRule rule;
    QTEST(rule.parse(header), "read");
    if (forms.isEmpty()) {
        // Refused: the English rule stays.
        QCOMPARE(rule.count(), 2);
        QCOMPARE(rule.formFor(1), 0);
        QCOMPARE(rule.formFor(3), 1);
        return;
    }
    // Same counts in the same order as the comment on the forms column; adding one means extending
    // the forms list of each accepted row.
    const QList<unsigned long long> counts{0, 1, 2, 5, 11, 21, 22, 101, 111};
    QList<int> got;
    for (const unsigned long long n : counts)
        got << rule.formFor(n);
    QCOMPARE(got, forms);
}

void TestMoFile::pluralEntries()
{
    MoFile mo;
    QVERIFY(mo.load(QStringLiteral(CRATEVIEW_TEST_CATALOGS "/locale-plural/pl/LC_MESSAGES/default.mo")));
    QCOMPARE(mo.lookupPlural("%1 file", 1), QStringLiteral("%1 plik"));
    QCOMPARE(mo.lookupPlural("%1 file", 3), QStringLiteral("%1 pliki"));
    QCOMPARE(mo.lookupPlural("%1 file", 5), QStringLiteral("%1 plików"));
    QCOMPARE(mo.lookupPlural("%1 file", 22), QStringLiteral("%1 pliki"));
    // The singular key still gives the first form; no entry, no form.
    QCOMPARE(mo.lookup("%1 file"), QStringLiteral("%1 plik"));
    QVERIFY(mo.lookupPlural("%1 files", 2).isNull());
    QVERIFY(mo.lookupPlural("Cancel", 2).isNull());
    // Both byte orders of the sample, German rule.
    for (const char *name : {"sample-little.mo", "sample-big.mo"}) {
        MoFile sample;
        QVERIFY(sample.loadFromData(readCatalog(name)));
        QCOMPARE(sample.lookupPlural("%d file", 1), QStringLiteral("%d Datei"));
        QCOMPARE(sample.lookupPlural("%d file", 0), QStringLiteral("%d Dateien"));
    }
}

QTEST_GUILESS_MAIN(TestMoFile)
#include "tst_mofile.moc"
