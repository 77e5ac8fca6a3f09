// What a preview shows for an entry, and the encoding its text is read in:
// the byte order mark first, then the installer's kind (ANSI: Windows-1252),
// then valid UTF-8, else Windows-1252.
#include "contents/PreviewText.h"

#include <QtTest>

// Lets the enum be a column type in the data tables below, both for addColumn and for QFETCH.
Q_DECLARE_METATYPE(TPreviewKind)
Q_DECLARE_METATYPE(TTextEncoding)

class TestPreviewText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kind_data();
    void kind();
    void encoding_data();
    void encoding();
};

// The kind is decided from the path alone: no row has any content, and none of the paths needs to
// exist.
void TestPreviewText::kind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<TPreviewKind>("kind");
    QTest::newRow("script") << QStringLiteral("install_script.iss") << TPreviewKind::Text;
    QTest::newRow("language file") << QStringLiteral("embedded\\German.isl") << TPreviewKind::Text;
    QTest::newRow("code summary") << QStringLiteral("embedded\\CompiledCode.txt") << TPreviewKind::Text;
    // Extensions are compared without regard to letter case.
    QTest::newRow("upper case") << QStringLiteral("{app}\\README.TXT") << TPreviewKind::Text;
    QTest::newRow("ini") << QStringLiteral("{app}\\a.ini") << TPreviewKind::Text;
    QTest::newRow("xml") << QStringLiteral("{app}\\a.xml") << TPreviewKind::Text;
    QTest::newRow("json") << QStringLiteral("{app}\\a.json") << TPreviewKind::Text;
    QTest::newRow("wizard bmp") << QStringLiteral("embedded\\WizardImage0.bmp") << TPreviewKind::Image;
    QTest::newRow("wizard png") << QStringLiteral("embedded\\WizardSmallImage0.png") << TPreviewKind::Image;
    QTest::newRow("icon") << QStringLiteral("{app}\\app.ico") << TPreviewKind::Image;
    QTest::newRow("program") << QStringLiteral("{app}\\main.exe") << TPreviewKind::Other;
    // The same base name as the code summary above, but another extension: the name before the dot
    // has no say.
    QTest::newRow("compiled code") << QStringLiteral("embedded\\CompiledCode.bin") << TPreviewKind::Other;
    QTest::newRow("no extension") << QStringLiteral("{app}\\LICENSE") << TPreviewKind::Other;
    // A name that is nothing but a dot and letters has no extension, so this is not a text file.
    QTest::newRow("dot file") << QStringLiteral("{app}\\.txt") << TPreviewKind::Other;
    // The dot stands before the last backslash, so it belongs to the folder. A search for the last
    // dot in the whole path would go wrong here.
    QTest::newRow("dot in folder only") << QStringLiteral("{app}\\v1.txt\\data") << TPreviewKind::Other;
}

void TestPreviewText::kind()
{
    QFETCH(QString, path);
    QFETCH(TPreviewKind, kind);
    QCOMPARE(PreviewKindOf(path), kind);
}

void TestPreviewText::encoding_data()
{
    // The unicode column tells the installer's kind; it matters only when the bytes have no byte
    // order mark.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<TTextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    // The literal is split before the e because a hex escape takes every hex digit that follows:
    // \x9Fe would be read as one value too big for a char. The expected text starts at G, so
    // decoding has to drop the mark.
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e") << true << TTextEncoding::Utf8Bom
                               << QStringLiteral("Grüße");
    QTest::newRow("UTF-8 BOM in an ANSI installer") << QByteArray("\xEF\xBB\xBF" "\xC3\xA9") << false
                                                    << TTextEncoding::Utf8Bom << QStringLiteral("é");
    // The length is given because the data has zero bytes, at the first of which QByteArray would
    // otherwise stop: 2 bytes of mark and 3 characters of 2 bytes make 8.
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFE" "G\0r\0\xFC\0", 8) << true << TTextEncoding::Utf16LE
                                  << QStringLiteral("Grü");
    QTest::newRow("UTF-16BE BOM") << QByteArray("\xFE\xFF\0G\0r\0\xFC", 8) << false << TTextEncoding::Utf16BE
                                  << QStringLiteral("Grü");
    // These two bytes are a valid é in UTF-8, but for an ANSI installer they must be read as two
    // characters; validity is not even asked about.
    QTest::newRow("ANSI installer, valid UTF-8 too") << QByteArray("\xC3\xA9") << false << TTextEncoding::Windows1252
                                                     << QStringLiteral("Ã©");
    // Byte 0x80 is the euro sign in Windows-1252 and a control character in Latin-1, so this row
    // tells the two apart.
    QTest::newRow("ANSI installer, euro sign") << QByteArray("5 \x80") << false << TTextEncoding::Windows1252
                                               << QStringLiteral("5 €");
    QTest::newRow("Unicode installer, UTF-8") << QByteArray("caf\xC3\xA9") << true << TTextEncoding::Utf8
                                              << QStringLiteral("café");
    // 0xE9 opens a three-byte sequence in UTF-8 and a space cannot continue it, so the whole text
    // falls back to Windows-1252, where 0x93 and 0x94 are curly quotes.
    QTest::newRow("Unicode installer, not UTF-8") << QByteArray("caf\xE9 \x93x\x94") << true
                                                  << TTextEncoding::Windows1252 << QStringLiteral("café “x”");
    // The last byte announces a second one that never comes. An incomplete end counts as invalid,
    // and 0xC3 alone is Ã.
    QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xC3") << true << TTextEncoding::Windows1252
                                        << QStringLiteral("abÃ");
    // No bytes are valid UTF-8 as well, so an empty file does not fall back.
    QTest::newRow("empty") << QByteArray() << true << TTextEncoding::Utf8 << QString();
}

void TestPreviewText::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, unicode);
    QFETCH(TTextEncoding, encoding);
    QFETCH(QString, text);
    // QCOMPARE leaves the function on a mismatch, so the decoding below is checked only once the
    // encoding is right.
    QCOMPARE(DecideTextEncoding(bytes, unicode), encoding);
    QCOMPARE(DecodeText(bytes, encoding), text);
}

// No application object is created, so neither function may depend on one.
QTEST_APPLESS_MAIN(TestPreviewText)
#include "tst_previewtext.moc"
