// The "ANSI code page" that settings files without a byte order mark are
// written in. Linux has no such thing, so Windows-1252 stands in: files
// written by the Windows build in Western locales then read correctly.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString DecodeAnsi(QByteArrayView bytes);

// False when `text` holds a character the code page cannot represent; `out`
// then holds "?" for each such character.
bool EncodeAnsi(QStringView text, QByteArray &out);
