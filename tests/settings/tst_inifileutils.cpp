/*
 * Checks TMemIniFile and TUnicodeIniFile against real files in a temporary folder, mostly by
 * comparing the exact bytes on disk with bytes encoded by Qt. Qt Test calls init() before every
 * test function and data row, so no test sees files left by another. A TUnicodeIniFile opened for
 * writing saves in its destructor; that is why such objects live in small inner blocks and the
 * file is checked after the closing brace. Write errors are provoked with a process-wide file size
 * limit or an unwritable folder, and the old file has to survive them.
 */
#include <QRegularExpression>
#include <QtTest>

#include "settings/IniFileUtils.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Expected bytes are built with Qt's own converter, not with the code under test.
QByteArray Utf16LE(const QString &text, bool bom = true)
{
    // Without extra flags the encoder emits no byte order mark, so the mark is put in front by
    // hand below.
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    QByteArray bytes = encoder(text);
    return bom ? QByteArray("\xFF\xFE", 2) + bytes : bytes;
}

// A failed check returns from this helper only; the calling test is marked as failed but runs on.
// The file is closed, and so complete, when the helper returns.
void WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing or unreadable file gives the same empty result as an empty one, so comparing with
// non-empty expected bytes fails in each of these cases.
QByteArray ReadBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes every write beyond `bytes` fail with EFBIG. Unlike a read-only folder
// this also holds for root, which CI runs as.
class FileSizeLimit {
public:
    // The limit applies to the whole process, including a test log redirected to a file. Keep the
    // object's scope short and compare results after it has ended.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // SIGXFSZ ends the process by default. Only when it is ignored does the oversized write
        // return an error that the code under test can report.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values keeps the hard limit. Only the soft limit is lowered, so
        // the destructor may raise it again without special rights.
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Lifts the limit before the old signal handler returns; in the other order a write in between
    // could still kill the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data only
// supplies rows to the slot of the same name, and init() runs before each row. Path() is no slot
// and is therefore not taken for a test.
class TestIniFileUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void newFileIsByteExact();
    void roundTripIsByteExact();
    void foreignFiles_data();
    void foreignFiles();
    void loadingRules_data();
    void loadingRules();
    void integers_data();
    void integers();
    void editing();
    void eraseSectionValues();
    void existingStampKept();
    void readModeNeverWrites();
    void plainFileKeepsItsEncoding();
    void writeFailureKeepsOldFile_data();
    void writeFailureKeepsOldFile();
    void destructorReportsWriteError();
    void linkedFileStaysLinked();
    void commitThenDestroy();
    void damagedInput_data();
    void damagedInput();
    void notAFile();
    void hugeInput();

private:
    QString Path(const QString &name) const { return FDir->filePath(name); }
    // Owns the current folder. Assigning a new one in init() deletes the previous folder with its
    // contents, and the last one goes with the test object.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestIniFileUtils::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestIniFileUtils::newFileIsByteExact()
{
    const QString name = Path("Crateview.ini");
    {
        // The file does not exist yet, so the [Unicode] stamp is the first section created and
        // stands before [Config].
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        ini.WriteInteger("Config", "Left", 120);
        ini.WriteString("Config", "Unpacker", "C:\\Tools\\innounp.exe");
        ini.WriteBool("Config", "Flag", true);
    }
    const QByteArray bytes = ReadBytes(name);
    // Looks at the mark and the byte order without the help of Utf16LE(). The length of 6 is
    // needed because the literal contains NUL bytes, at which a conversion without a length would
    // stop.
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE[\0U\0", 6)));
    QCOMPARE(bytes, Utf16LE("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                            "[Config]\r\nLeft=120\r\nUnpacker=C:\\Tools\\innounp.exe\r\nFlag=1\r\n\r\n"));
}

void TestIniFileUtils::roundTripIsByteExact()
{
    // Already in the written form: loading and writing again changes no byte,
    // also for a line without "=", an empty section and an empty value.
    const QByteArray original = Utf16LE("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
                                        "[Config]\r\nLeft=-5\r\nnote without equals\r\nEmpty=\r\n\r\n"
                                        "[Empty]\r\n\r\n"
                                        "[Files]\r\nName0=D:\\Setups\\Größe 日本.exe\r\nName1=a=b\r\n\r\n");
    const QString name = Path("a.ini");
    WriteBytes(name, original);
    // Uses a temporary object, so the file is loaded, written and released within this one
    // statement.
    TMemIniFile(name).UpdateFile();
    QCOMPARE(ReadBytes(name), original);
    { auto ini = TUnicodeIniFile::CreateForWrite(name, false); }
    // The stamp is already there, so opening for writing finds nothing to add.
    QCOMPARE(ReadBytes(name), original);
    // Only the first "=" separates name and value: "Name1=a=b" gives the name "Name1" and the
    // value "a=b".
    QCOMPARE(TMemIniFile(name).ReadString("Files", "Name1", "?"), QStringLiteral("a=b"));
}

void TestIniFileUtils::foreignFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");

    const QString text = QStringLiteral("[Config]\r\nUnpacker=C:\\Programme\\Größe\\innounp.exe\r\n"
                                        "Title=äöüß €\r\n\r\n");
    QTest::newRow("UTF-16LE from Windows") << Utf16LE(text) << int(ieUtf16LE);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows;
    // "\xDFe" would be read as one escape that is too large.
    QByteArray ansi("[Config]\r\nUnpacker=C:\\Programme\\Gr\xF6\xDF" "e\\innounp.exe\r\nTitle=\xE4\xF6\xFC\xDF \x80\r\n");
    QTest::newRow("ANSI 1252") << ansi << int(ieAnsi);
    // replace() changes the array in place, so this row and the next work on copies and leave the
    // CR LF bytes for each other intact.
    QTest::newRow("ANSI 1252, LF only") << QByteArray(ansi).replace("\r\n", "\n") << int(ieAnsi);
    QTest::newRow("ANSI 1252, CR only") << QByteArray(ansi).replace("\r\n", "\r") << int(ieAnsi);
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8() << int(ieUtf8);
    // This encoder writes no mark either. Its result is a lazy proxy, hence the conversion to
    // QByteArray before the bytes are joined.
    QStringEncoder be(QStringEncoder::Utf16BE);
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") + QByteArray(be(text)) << int(ieUtf16BE);
}

// All rows hold the same two entries, so the same values are expected whatever the encoding and
// line ends. Only the detected encoding differs by row.
void TestIniFileUtils::foreignFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    const QString name = Path("win.ini");
    WriteBytes(name, bytes);

    {
        auto ini = TUnicodeIniFile::CreateForRead(name);
        QCOMPARE(int(ini.Encoding()), encoding);
        // Section and name are spelled in another case than in the file, so this also checks that
        // the look-up ignores case.
        QCOMPARE(ini.ReadString("config", "UNPACKER", ""), QStringLiteral("C:\\Programme\\Größe\\innounp.exe"));
        QCOMPARE(ini.ReadString("Config", "Title", ""), QStringLiteral("äöüß €"));
    }
    // Opening for reading must leave the foreign bytes as they are, including line ends and
    // encoding.
    QCOMPARE(ReadBytes(name), bytes);

    { auto ini = TUnicodeIniFile::CreateForWrite(name, false); }
    // Opening for writing converts the file even though no value was set: UTF-16LE, CR LF line
    // ends and a blank line after each section. The stamp comes last here because new sections go
    // to the end and [Config] was already loaded.
    QCOMPARE(ReadBytes(name),
             Utf16LE("[Config]\r\nUnpacker=C:\\Programme\\Größe\\innounp.exe\r\nTitle=äöüß €\r\n\r\n"
                     "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));
}

// Each row is a small file with one look-up in it. Together the rows fix how a line is trimmed,
// split, skipped or taken as a section header.
void TestIniFileUtils::loadingRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // "<absent>" when the entry must not exist

    const QString absent = QStringLiteral("<absent>");
    QTest::newRow("trimmed around =") << "[Config]\n   Left  =  120 \t\n" << "Config" << "Left" << "120";
    // Characters below the space count as blanks: \x01 and \x1f around the header and \x02 and
    // \x03 around the entry all vanish.
    QTest::newRow("control chars trimmed") << "\x01[Config]\x1f\n\x02Left=1\x03\n" << "Config" << "Left" << "1";
    QTest::newRow("section name trimmed") << "[  Config  ]\nLeft=1\n" << "config" << "left" << "1";
    QTest::newRow("first = splits") << "[S]\nk = a = b\n" << "S" << "k" << "a = b";
    QTest::newRow("empty value") << "[S]\nk=\n" << "S" << "k" << "";
    // A line whose first character after trimming is ";" is skipped. In the next row the ";"
    // follows the "=", so it belongs to the value.
    QTest::newRow("comment skipped") << "[S]\n;k=1\n  ;j=2\n" << "S" << "k" << absent;
    QTest::newRow("comment-looking value kept") << "[S]\nk=;1\n" << "S" << "k" << ";1";
    QTest::newRow("before any section") << "k=1\n[S]\n" << "S" << "k" << absent;
    QTest::newRow("no = is no entry") << "[S]\nk\n" << "S" << "k" << absent;
    // Names are equal regardless of case, so "K=2" is a duplicate of "k=1" and the first one
    // answers.
    QTest::newRow("first duplicate name") << "[S]\nk=1\nK=2\n" << "S" << "k" << "1";
    QTest::newRow("first duplicate section") << "[S]\nk=1\n[s]\nk=2\nj=3\n" << "S" << "k" << "1";
    // The look-up stops at the first section of that name. It does not go on to the second [s], so
    // "j" counts as missing although the file contains it.
    QTest::newRow("second duplicate unseen") << "[S]\nk=1\n[s]\nj=3\n" << "S" << "j" << absent;
    // A header needs its closing bracket. The lone "[" is an ordinary line without "=", and "k=1"
    // after it still belongs to [S].
    QTest::newRow("lone [ is no header") << "[S]\n[\nk=1\n" << "S" << "k" << "1";
    QTest::newRow("[] is a section") << "[]\nk=1\n" << "" << "k" << "1";
    // The name reaches up to the last bracket of the line, so "[a]b]" is the section "a]b".
    QTest::newRow("bracket inside header") << "[a]b]\nk=1\n" << "a]b" << "k" << "1";
    QTest::newRow("empty name") << "[S]\n=x\n" << "S" << "" << "x";
    QTest::newRow("missing section") << "[S]\nk=1\n" << "T" << "k" << absent;
}

void TestIniFileUtils::loadingRules()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const QString fileName = Path("rules.ini");
    WriteBytes(fileName, Utf16LE(text));
    const TMemIniFile ini(fileName);
    // Keeps an empty value apart from a missing one: for "k=" ValueExists() is true and
    // ReadString() returns "", while a missing entry returns "default".
    const bool exists = value != QLatin1String("<absent>");
    QCOMPARE(ini.ValueExists(section, name), exists);
    QCOMPARE(ini.ReadString(section, name, "default"), exists ? value : QStringLiteral("default"));
}

// Each text is read as int, qint64 and bool. The defaults 7, 7 and true show when a text was
// refused, so a true in the last column may come from the default as well as from a number other
// than 0.
void TestIniFileUtils::integers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("asInt");     // default 7
    QTest::addColumn<qint64>("asInt64"); // default 7
    QTest::addColumn<bool>("asBool");   // default true

    QTest::newRow("decimal") << "500" << 500 << qint64(500) << true;
    QTest::newRow("negative") << "-42" << -42 << qint64(-42) << true;
    QTest::newRow("plus") << "+42" << 42 << qint64(42) << true;
    QTest::newRow("zero") << "0" << 0 << qint64(0) << false;
    QTest::newRow("0x") << "0x1F4" << 500 << qint64(500) << true;
    QTest::newRow("0X") << "0X1f4" << 500 << qint64(500) << true;
    // A prefix without digits is no number, so the default is returned. The same holds for "$" and
    // for a sign alone.
    QTest::newRow("0x alone") << "0x" << 7 << qint64(7) << true;
    QTest::newRow("dollar") << "$1F4" << 500 << qint64(500) << true;
    QTest::newRow("dollar alone") << "$" << 7 << qint64(7) << true;
    // The sign stands before the hex prefix: "-$10" is minus 16.
    QTest::newRow("negative hex") << "-$10" << -16 << qint64(-16) << true;
    // Hex digits that fill 32 bits are taken as a bit pattern for int, giving -1, while qint64 has
    // room for the plain value 4294967295.
    QTest::newRow("hex full width") << "$FFFFFFFF" << -1 << qint64(0xFFFFFFFF) << true;
    QTest::newRow("letters") << "abc" << 7 << qint64(7) << true;
    QTest::newRow("trailing junk") << "12ab" << 7 << qint64(7) << true;
    QTest::newRow("empty") << "" << 7 << qint64(7) << true;
    QTest::newRow("sign alone") << "-" << 7 << qint64(7) << true;
    QTest::newRow("int max") << "2147483647" << 2147483647 << qint64(2147483647) << true;
    // Written as a subtraction because 2147483648 does not fit an int literal; the minus sign
    // would be applied to a wider type.
    QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1) << qint64(-2147483648LL) << true;
    // Decimal text gets no such bit pattern reading: 2147483648 is one above the int maximum, so
    // the int reader falls back to 7 while the qint64 reader returns the number.
    QTest::newRow("beyond int") << "2147483648" << 7 << qint64(2147483648LL) << true;
    QTest::newRow("int64 max") << "9223372036854775807" << 7 << std::numeric_limits<qint64>::max() << true;
    QTest::newRow("int64 min") << "-9223372036854775808" << 7 << std::numeric_limits<qint64>::min() << true;
    QTest::newRow("beyond int64") << "9223372036854775808" << 7 << qint64(7) << true;
    QTest::newRow("hex beyond int64") << "0x1FFFFFFFFFFFFFFFF" << 7 << qint64(7) << true;
    // All 64 bits set give -1 as qint64. For int the digits are too many, so the default 7 comes
    // back instead of a cut-off value.
    QTest::newRow("hex int64 all bits") << "$FFFFFFFFFFFFFFFF" << 7 << qint64(-1) << true;
}

void TestIniFileUtils::integers()
{
    QFETCH(QString, value);
    QFETCH(int, asInt);
    QFETCH(qint64, asInt64);
    QFETCH(bool, asBool);
    const QString name = Path("int.ini");
    WriteBytes(name, Utf16LE("[N]\r\nv=" + value + "\r\n"));
    auto ini = TUnicodeIniFile::CreateForRead(name);
    QCOMPARE(ini.ReadInteger("N", "v", 7), asInt);
    QCOMPARE(ini.ReadInt64("N", "v", 7), asInt64);
    QCOMPARE(ini.ReadBool("N", "v", true), asBool);
    QCOMPARE(ini.ReadBool("N", "missing", false), false);

    // An object opened for reading still accepts changes in memory. The number is stored in
    // decimal whatever form it was read from: "$1F4" was read as 500 and is written as "500".
    ini.WriteInt64("N", "big", asInt64);
    QCOMPARE(ini.ReadString("N", "big", ""), QString::number(asInt64));
    QCOMPARE(ini.ReadInt64("N", "big", 0), asInt64);
}

void TestIniFileUtils::editing()
{
    const QString name = Path("edit.ini");
    // Plain bytes without a mark, with an entry before the first section and two sections that
    // differ only in case. The calls below are checked against exactly this layout.
    WriteBytes(name, "stray=1\r\n[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nx=9\r\n");
    TMemIniFile ini(name);
    ini.WriteString("a", "X", "10");     // in place, in the first [A], keeping its stored name
    ini.WriteString("B", "w", "4");      // appended to the section
    ini.WriteString("C", "v", "5");      // new section at the end
    ini.WriteBool("B", "on", false);
    ini.DeleteKey("A", "y");
    // Lists both sections of equal name, each as spelled in the file, although look-ups by name
    // reach only the first.
    QCOMPARE(ini.ReadSections(), (QStringList{"A", "B", "a", "C"}));
    QCOMPARE(ini.ReadSection("b"), (QStringList{"z", "w", "on"}));
    QCOMPARE(ini.Text(), QStringLiteral("[A]\r\nx=10\r\n\r\n[B]\r\nz=3\r\nw=4\r\non=0\r\n\r\n"
                                        "[a]\r\nx=9\r\n\r\n[C]\r\nv=5\r\n\r\n"));

    // Erasing the first of two equal names uncovers the second; erasing and
    // writing again moves a section to the end.
    ini.EraseSection("A");
    // With the first [A] gone the same look-up now finds [a], whose "x" is 9.
    QCOMPARE(ini.ReadString("A", "x", ""), QStringLiteral("9"));
    ini.EraseSection("B");
    // Erasing a section that no longer exists must do nothing.
    ini.EraseSection("B");
    QVERIFY(!ini.SectionExists("B"));
    ini.WriteString("B", "z", "3");
    QCOMPARE(ini.ReadSections(), (QStringList{"a", "C", "B"}));

    // The file was ANSI and everything fits, so it stays ANSI; the stray
    // entry before the first section is gone.
    ini.UpdateFile();
    QCOMPARE(ReadBytes(name), QByteArray("[a]\r\nx=9\r\n\r\n[C]\r\nv=5\r\n\r\n[B]\r\nz=3\r\n\r\n"));
}

// EraseSectionValues() empties a section but keeps its header and its place in the file. For an
// unknown section it must not create one.
void TestIniFileUtils::eraseSectionValues()
{
    const QString name = Path("erase.ini");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        ini.WriteString("Files", "Name0", "a");
        ini.WriteString("Files", "Name1", "b");
        ini.WriteString("Other", "k", "v");
        ini.EraseSectionValues("Files");
        ini.EraseSectionValues("Missing");
        QVERIFY(ini.SectionExists("Files"));
        QVERIFY(!ini.SectionExists("Missing"));
        // The entry lands in the [Unicode] section behind the stamp, as the expected bytes below
        // show.
        ini.WriteProgramInfo("Version", "2.0");
    }
    QCOMPARE(ReadBytes(name), Utf16LE("[Unicode]\r\nEncoding=UTF-16LE\r\nVersion=2.0\r\n\r\n"
                                      "[Files]\r\n\r\n[Other]\r\nk=v\r\n\r\n"));
}

void TestIniFileUtils::existingStampKept()
{
    const QString name = Path("stamp.ini");
    // The stamp is spelled "encoding" and names UTF-8 although the file is UTF-16LE. An entry that
    // exists under any spelling is left alone, so neither its name nor its value is corrected.
    WriteBytes(name, Utf16LE("[Config]\r\nLeft=1\r\n\r\n[Unicode]\r\nencoding=UTF-8\r\n\r\n"));
    { auto ini = TUnicodeIniFile::CreateForWrite(name, false); }
    QCOMPARE(ReadBytes(name), Utf16LE("[Config]\r\nLeft=1\r\n\r\n[Unicode]\r\nencoding=UTF-8\r\n\r\n"));

    { auto ini = TUnicodeIniFile::CreateForWrite(name, true); }
    // With true as second argument the old content is dropped, [Config] included, and only a fresh
    // stamp is left.
    QCOMPARE(ReadBytes(name), Utf16LE("[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));
}

void TestIniFileUtils::readModeNeverWrites()
{
    const QString name = Path("read.ini");
    // The bare LF and the blanks around "=" are deliberate: a rewrite would normalise both, so
    // even saving unchanged values would show up in the byte comparison.
    const QByteArray original("[Config]\nLeft = 5\n");
    WriteBytes(name, original);
    {
        auto ini = TUnicodeIniFile::CreateForRead(name);
        QVERIFY(ini.ReadOnly());
        ini.WriteString("Config", "Left", "6");
        ini.EraseSection("Config");
        // UpdateFile() and Commit() are both called with changes pending. In read mode they
        // neither write nor throw.
        ini.UpdateFile();
        ini.Commit();
    }
    QCOMPARE(ReadBytes(name), original);

    // Read mode must not create a file either, not even with a value set in memory.
    const QString missing = Path("missing.ini");
    { auto ini = TUnicodeIniFile::CreateForRead(missing); ini.WriteString("A", "b", "c"); }
    QVERIFY(!QFile::exists(missing));
}

void TestIniFileUtils::plainFileKeepsItsEncoding()
{
    // A new plain file is written in the ANSI code page, without a mark...
    const QString name = Path("plain.ini");
    TMemIniFile ini(name);
    // Nothing was loaded, so there is no detected encoding yet.
    QCOMPARE(int(ini.Encoding()), int(ieNone));
    ini.WriteString("Language", "LangID", "dé");
    ini.UpdateFile();
    QCOMPARE(ReadBytes(name), QByteArray("[Language]\r\nLangID=d\xE9\r\n\r\n"));

    // ...until it holds text the code page cannot store, which would be lost
    // as "?": then it becomes UTF-16LE and stays so.
    ini.WriteString("Files", "Name0", "C:\\日本\\setup.exe");
    ini.UpdateFile();
    // The whole file changes over, so the older "dé" is now UTF-16LE too. No [Unicode] section
    // appears, because TMemIniFile adds no stamp.
    QCOMPARE(ReadBytes(name), Utf16LE("[Language]\r\nLangID=dé\r\n\r\n[Files]\r\nName0=C:\\日本\\setup.exe\r\n\r\n"));
    QCOMPARE(int(ini.Encoding()), int(ieUtf16LE));
    TMemIniFile again(name);
    QCOMPARE(again.ReadString("Files", "Name0", ""), QStringLiteral("C:\\日本\\setup.exe"));

    // UTF-8 and UTF-16BE files are written back as they came.
    const QString utf8 = Path("utf8.ini");
    // Only the encoding and its mark are kept. The LF becomes CR LF and a blank line is added
    // after the section, as in any other saved file.
    WriteBytes(utf8, "\xEF\xBB\xBF[S]\nk=\xC3\xA4\n");
    TMemIniFile(utf8).UpdateFile();
    QCOMPARE(ReadBytes(utf8), QByteArray("\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\n\r\n"));
    const QString be = Path("be.ini");
    QStringEncoder toBE(QStringEncoder::Utf16BE);
    WriteBytes(be, "\xFE\xFF" + QByteArray(toBE(u"[S]\nk=ä")));
    TMemIniFile(be).UpdateFile();
    QCOMPARE(ReadBytes(be), "\xFE\xFF" + QByteArray(toBE(u"[S]\r\nk=ä\r\n\r\n")));
}

void TestIniFileUtils::writeFailureKeepsOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // otherwise: the disk fills up mid-write
    QTest::newRow("read-only folder") << true;
    QTest::newRow("write cut short") << false;
}

void TestIniFileUtils::writeFailureKeepsOldFile()
{
    QFETCH(bool, readOnlyFolder);
    // Permission bits do not stop root, so without the skip the save would succeed and the row
    // would fail for no fault of the code.
    if (readOnlyFolder && geteuid() == 0)
        QSKIP("root may write into read-only folders; the other row covers the failure");

    const QString folder = Path("locked");
    QVERIFY(QDir().mkdir(folder));
    const QString name = folder + "/Crateview.ini";
    const QByteArray original = Utf16LE("[Config]\r\nLeft=1\r\n\r\n");
    WriteBytes(name, original);

    // Runs `write` with the folder made unwritable; returns the error's
    // message, file name and reason.
    auto tryWrite = [&](auto &&write) {
        // Stays null in the read-only row. Being a smart pointer, it also lifts the limit if an
        // exception of another type leaves the lambda.
        std::unique_ptr<FileSizeLimit> limit;
        // Saved so that the folder can be opened up again; otherwise neither the second attempt
        // nor the removal of the temporary folder would start from a normal state.
        const QFile::Permissions old = QFile::permissions(folder);
        // The old file has 42 bytes and stays below the limit of 64, while the 200 added
        // characters alone take 400 bytes in UTF-16LE. So the save starts and then fails part of
        // the way.
        if (readOnlyFolder)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        else
            limit = std::make_unique<FileSizeLimit>(64);
        QStringList seen;
        try {
            write();
        } catch (const EIniFileError &error) {
            // The system's reason differs by platform and cause, so only its presence is recorded.
            // If nothing is thrown the list stays empty and the comparison fails.
            seen << error.Message() << error.FileName() << (error.Reason().isEmpty() ? "" : "reason");
        }
        // The limit has to be gone before the caller compares, reads files or writes its log.
        limit.reset();
        QFile::setPermissions(folder, old);
        return seen;
    };

    const QStringList expected{"Error writing to \"" + name + "\"", name, "reason"};
    QCOMPARE(tryWrite([&] {
                 TMemIniFile ini(name);
                 ini.WriteString("Config", "Unpacker", QString(200, u'x'));
                 ini.UpdateFile();
             }),
             expected);
    QCOMPARE(ReadBytes(name), original);

    // The object is destroyed inside the lambda, still under the failing conditions. After the
    // failed Commit() its destructor must neither throw nor touch the old file.
    QCOMPARE(tryWrite([&] {
                 auto ini = TUnicodeIniFile::CreateForWrite(name, false);
                 ini.WriteString("Config", "Unpacker", QString(200, u'x'));
                 ini.Commit();
             }),
             expected);
    QCOMPARE(ReadBytes(name), original);
    // Hidden files are listed too, so a temporary file left behind by a failed save would be
    // noticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Crateview.ini"});
}

void TestIniFileUtils::destructorReportsWriteError()
{
    const QString name = Path("Crateview.ini");
    const QByteArray original = Utf16LE("[Config]\r\nLeft=1\r\n\r\n");
    WriteBytes(name, original);

    // Declared outside the block because the handler fills it from the destructor, when the block
    // is already ending.
    QStringList reported;
    {
        // Must be declared before the ini object. Locals are destroyed in reverse order, so the
        // limit is still in force while the destructor of ini tries to save.
        FileSizeLimit limit(64);
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        ini.SetErrorHandler([&](const EIniFileError &error) { reported << error.Message(); });
        ini.WriteString("Config", "Unpacker", QString(200, u'x'));
    }
    // Exactly one report is expected, with the same message that a throwing save carries.
    QCOMPARE(reported, QStringList{"Error writing to \"" + name + "\""});
    QCOMPARE(ReadBytes(name), original);

    // A failed Commit has told its caller; the destructor does not report it twice.
    reported.clear();
    bool thrown = false;
    {
        FileSizeLimit limit(64);
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        // The handler is set here only to catch a second report; the exception from Commit() is
        // the one that counts.
        ini.SetErrorHandler([&](const EIniFileError &error) { reported << error.Message(); });
        ini.WriteString("Config", "Unpacker", QString(200, u'x'));
        try {
            ini.Commit();
        } catch (const EIniFileError &) {
            thrown = true;
        }
    }
    QVERIFY(thrown);
    QCOMPARE(reported, QStringList());

    // Without a handler the failure is only logged; it must not throw.
    {
        FileSizeLimit limit(64);
        // Must be set before the warning is issued at the end of the block. Qt Test also fails the
        // test if the announced message never arrives, so this line checks the logging as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Error writing to"));
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        ini.WriteString("Config", "Unpacker", QString(200, u'x'));
    }
    QCOMPARE(ReadBytes(name), original);
}

void TestIniFileUtils::linkedFileStaysLinked()
{
    // Saving through a temporary file must not replace a link by a plain file.
    const QString target = Path("real.ini");
    const QString link = Path("Crateview.ini");
    WriteBytes(target, "[Config]\r\nLeft=1\r\n");
    QVERIFY(QFile::link(target, link));
    { auto ini = TUnicodeIniFile::CreateForWrite(link, false); ini.WriteInteger("Config", "Left", 2); }
    // The first check looks at the link itself, the second reads the target by its own name.
    // Together they show that the new value went through the link.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(TMemIniFile(target).ReadInteger("Config", "Left", 0), 2);
}

void TestIniFileUtils::commitThenDestroy()
{
    const QString name = Path("c.ini");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        ini.WriteString("Config", "Left", "1");
        ini.Commit();
        // Removing the file makes a needless save visible: a destructor that wrote again would
        // bring the file back.
        QVERIFY(QFile::remove(name));
    }
    QVERIFY2(!QFile::exists(name), "nothing changed after Commit, so the destructor must not write");

    {
        auto ini = TUnicodeIniFile::CreateForWrite(name, false);
        // A commit does not end the object's work. The value set after it counts as a new change,
        // which the destructor saves.
        ini.Commit();
        ini.WriteString("Config", "Left", "2");
    }
    QCOMPARE(TMemIniFile(name).ReadInteger("Config", "Left", 0), 2);
}

// Each row gives raw bytes, the sections expected from them, the value of "k" in [S] and whether
// the input counts as damaged. Loading has to succeed in all rows and keep what can be read.
void TestIniFileUtils::damagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QString>("value"); // of [S] k
    QTest::addColumn<bool>("damaged");  // no settings file as written

    QTest::newRow("empty file") << QByteArray() << QStringList() << "" << false;
    QTest::newRow("BOM only") << QByteArray("\xFF\xFE") << QStringList() << "" << false;
    // The mark, seven complete characters and one spare byte make 17 bytes. The spare byte turns
    // into U+FFFD after the "v" and marks the file as damaged.
    QTest::newRow("odd byte count") << QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0w", 17) << QStringList{"S"}
                                    << "v\uFFFD" << true;
    // Dropping one byte cuts the "T" in half. The last line then has no closing bracket, so no
    // second section appears.
    QTest::newRow("truncated mid-line") << Utf16LE("[S]\r\nk=abc\r\n[T").chopped(1) << QStringList{"S"} << "abc" << true;
    // Unpaired surrogates are kept as they are and do not count as damage, unlike bytes that
    // cannot be decoded.
    QTest::newRow("lone surrogates") << QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8x\0\x00\xDC", 20)
                                     << QStringList{"S"} << QStringView(u"\xD800x\xDC00").toString() << false;
    // \xC3 announces a second byte that "(" cannot be, so it is replaced alone and the "("
    // survives. \xFF is never valid in UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("\xEF\xBB\xBF[S]\nk=\xC3(\xFF\n") << QStringList{"S"}
                                   << QStringView(u"\uFFFD(\uFFFD").toString() << true;
    // Explicit lengths carry the data past the NUL bytes. Inside the value the NUL is kept, but in
    // "[\0]" it is trimmed like other control characters, which leaves an empty section name.
    QTest::newRow("NUL bytes in ANSI") << QByteArray("[S]\nk=a\0b\n[\0]\n", 14) << QStringList{"S", ""}
                                       << QStringView(u"a\0b", 3).toString() << true;
    // Computed by a fixed formula instead of a random generator, so a failure can be repeated with
    // the same bytes.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 251);
    QTest::newRow("binary garbage") << garbage << QStringList() << "" << true;
    QTest::newRow("text without sections") << QByteArray("key=value\nmore text\n") << QStringList() << "" << true;
    QTest::newRow("comments only") << QByteArray("; nothing yet\n\n") << QStringList() << "" << false;
}

void TestIniFileUtils::damagedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, sections);
    QFETCH(QString, value);
    QFETCH(bool, damaged);
    const QString name = Path("bad.ini");
    WriteBytes(name, bytes);
    TMemIniFile ini(name);
    QCOMPARE(ini.Damaged(), damaged);
    // Chance brackets in the garbage may form headers, so its section list is not compared; the
    // empty list in that row is a mere placeholder.
    if (QTest::currentDataTag() != QLatin1String("binary garbage"))
        QCOMPARE(ini.ReadSections(), sections);
    QCOMPARE(ini.ReadString("S", "k", ""), value);

    // Whatever was read can be written and read back the same.
    const QString copy = Path("copy.ini");
    { auto out = TUnicodeIniFile::CreateForWrite(copy, true); }
    {
        // The copy was just created with nothing but its stamp and is loaded again here without
        // erasing, so the entries are added to an existing UTF-16LE file.
        auto out = TUnicodeIniFile::CreateForWrite(copy, false);
        for (const QString &section : ini.ReadSections())
            for (const QString &key : ini.ReadSection(section))
                out.WriteString(section, key, ini.ReadString(section, key, ""));
    }
    const TMemIniFile back(copy);
    for (const QString &section : ini.ReadSections())
        for (const QString &key : ini.ReadSection(section))
            QCOMPARE(back.ReadString(section, key, "<none>"), ini.ReadString(section, key, ""));
}

void TestIniFileUtils::notAFile()
{
    // A folder, a device that never ends, or a pipe nobody writes to: all
    // count as a missing file instead of failing or hanging.
    QVERIFY(QDir().mkdir(Path("folder.ini")));
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang here.
    QVERIFY(mkfifo(QFile::encodeName(Path("fifo.ini")).constData(), 0600) == 0);
    for (const QString &name : {Path("folder.ini"), QStringLiteral("/dev/zero"), Path("fifo.ini")}) {
        TMemIniFile ini(name);
        QVERIFY(ini.ReadSections().isEmpty());
        QCOMPARE(int(ini.Encoding()), int(ieNone));
    }
}

void TestIniFileUtils::hugeInput()
{
    // Must load at all, and in linear time: a quadratic section look-up
    // would not finish 100,000 sections within the test's time-out.
    const QString name = Path("many.ini");
    {
        QByteArray text;
        // The modulo makes every name occur twice, 50,000 sections apart, so the look-up has to
        // cope with many names and many duplicates at once.
        for (int i = 0; i < 100000; ++i)
            text += "[Section" + QByteArray::number(i % 50000) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
        WriteBytes(name, text);
    }
    {
        TMemIniFile ini(name);
        QCOMPARE(ini.ReadSections().size(), 100000);
        // Section49999 holds 49999 in its first copy and 99999 in its second; the first must
        // answer, here under another case.
        QCOMPARE(ini.ReadString("section49999", "k", ""), QStringLiteral("49999"));
        // Adds 101 new sections to the large file, which checks that the look-up stays correct and
        // fast after insertions too.
        for (int i = 0; i < 100000; i += 997)
            ini.WriteInteger("New" + QString::number(i), "k", i);
        QCOMPARE(ini.ReadInteger("new997", "k", 0), 997);
    }

    const QString longName = Path("long.ini");
    const qsizetype length = 100 * 1024 * 1024;
    {
        // A value of 100 MiB on a single line. The block frees this buffer before the file is
        // loaded, which keeps the memory peak down.
        QByteArray text = "[S]\r\nk=";
        text.append(length, 'a');
        text += "\r\n[T]\r\nj=1\r\n";
        WriteBytes(longName, text);
    }
    TMemIniFile ini(longName);
    QCOMPARE(ini.ReadString("S", "k", "").size(), length);
    // The entry behind the huge line shows that parsing went on correctly to the end of the file.
    QCOMPARE(ini.ReadInteger("T", "j", 0), 1);
}

// Runs on a QCoreApplication, so no display is needed. The .moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIniFileUtils)
#include "tst_inifileutils.moc"
