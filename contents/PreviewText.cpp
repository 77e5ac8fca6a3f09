/*
 * Sorts an entry for preview by its file name and turns the bytes of a text entry into a string.
 * The kind rests on the lower-cased extension alone, without a look at the content. For a text,
 * DecideTextEncoding picks the encoding from the bytes and the kind of installer, and DecodeText
 * and TextEncodingName take that value. Nothing is kept between calls.
 */
#include "contents/PreviewText.h"

#include "settings/AnsiCodePage.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

QString SuffixOf(const QString &path)
{
    const qsizetype slash = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts no extension: ".profile" gives an empty suffix, as "name." does,
    // while "a.b\Setup.ISS" gives "iss".
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a rest kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only prepares the work; the conversion to QString runs it, so hasError() means
    // something only after this line.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

} // namespace

TPreviewKind PreviewKindOf(const QString &path)
{
    static const QStringList text{
        QStringLiteral("iss"),  QStringLiteral("isl"),  QStringLiteral("txt"),  QStringLiteral("ini"),
        QStringLiteral("inf"),  QStringLiteral("cfg"),  QStringLiteral("conf"), QStringLiteral("log"),
        QStringLiteral("xml"),  QStringLiteral("json"), QStringLiteral("manifest"), QStringLiteral("config"),
        QStringLiteral("md"),   QStringLiteral("csv"),  QStringLiteral("nfo"),  QStringLiteral("rtf"),
        QStringLiteral("htm"),  QStringLiteral("html"), QStringLiteral("css"),  QStringLiteral("js"),
        QStringLiteral("bat"),  QStringLiteral("cmd"),  QStringLiteral("ps1"),  QStringLiteral("vbs"),
        QStringLiteral("reg"),  QStringLiteral("sh"),   QStringLiteral("pas"),  QStringLiteral("yml"),
        QStringLiteral("yaml"), QStringLiteral("properties"), QStringLiteral("lng"),
    };
    static const QStringList images{
        QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("ico"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("gif"),
    };
    const QString suffix = SuffixOf(path);
    if (text.contains(suffix))
        return TPreviewKind::Text;
    if (images.contains(suffix))
        return TPreviewKind::Image;
    return TPreviewKind::Other;
}

TTextEncoding DecideTextEncoding(QByteArrayView bytes, bool unicodeInstaller)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TTextEncoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return TTextEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TTextEncoding::Utf16BE;
    if (!unicodeInstaller)
        return TTextEncoding::Windows1252;
    // Plain ASCII and empty input are valid UTF-8 too, so they are reported as UTF-8 here.
    return IsValidUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

QString DecodeText(QByteArrayView bytes, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Utf8Bom:
    case TTextEncoding::Utf8:
        // The decoder drops a leading byte order mark by default, so both UTF-8 kinds can share
        // it.
        return QStringDecoder(QStringDecoder::Utf8).decode(bytes);
    case TTextEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case TTextEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    case TTextEncoding::Windows1252:
        return DecodeAnsi(bytes);
    }
    return {};
}

QString TextEncodingName(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Utf8Bom:
        return QStringLiteral("UTF-8 (BOM)");
    case TTextEncoding::Utf16LE:
        return QStringLiteral("UTF-16LE (BOM)");
    case TTextEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE (BOM)");
    case TTextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case TTextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    }
    return {};
}
