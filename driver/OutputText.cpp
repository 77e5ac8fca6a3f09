#include "driver/OutputText.h"

#include "util/StringUtils.h"

QString StripMarkers(QStringView text)
{
    QString result;
    result.reserve(text.size());
    ScanMarkup(text, [&](const TMarkupPiece &piece) { result += piece.text; });
    return result;
}

QString FormatInfoLine(const QString &caption, const QString &value)
{
    return QStringLiteral("<0>") + PadRight(caption, InfoCaptionWidth) + QStringLiteral("<2>") + value;
}
