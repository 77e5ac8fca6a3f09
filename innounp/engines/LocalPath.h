// File names on Linux are bytes and need not be UTF-8. Inside the tool a path
// is a QString in which every byte that is not part of valid UTF-8 is kept as
// a lone surrogate U+DC80..U+DCFF, so it turns back into the same bytes.
#pragma once

#include <QByteArray>
#include <QString>

QString PathFromLocalBytes(const QByteArray &bytes);
QByteArray LocalBytesFromPath(const QString &path);

// True when the path holds bytes that are not UTF-8.
bool HasKeptBytes(const QString &path);
// For showing: kept bytes (and any other lone surrogate) become U+FFFD.
QString ShownText(const QString &text);
