// What a preview of an entry shows: text, an image or neither (then the
// desktop opens it), and in which encoding the text is read.
#pragma once

#include <QByteArrayView>
#include <QString>

enum class TPreviewKind { Text, Image, Other };

// By the name's extension: scripts, language files, texts, settings and the
// like are text; the wizard images and other pictures are images.
TPreviewKind PreviewKindOf(const QString &path);

enum class TTextEncoding { Utf8Bom, Utf16LE, Utf16BE, Windows1252, Utf8 };

// A byte order mark decides; without one an ANSI installer's text is
// Windows-1252, a Unicode installer's UTF-8 when it is valid UTF-8, else
// Windows-1252.
TTextEncoding DecideTextEncoding(QByteArrayView bytes, bool unicodeInstaller);
QString DecodeText(QByteArrayView bytes, TTextEncoding encoding);
// Its usual name, as shown under the text.
QString TextEncodingName(TTextEncoding encoding);
