// File names on Linux are bytes and need not be UTF-8. A name that comes from
// the system as bytes is kept as a QString in which every byte that is not
// part of valid UTF-8 stands as a lone surrogate U+DC80..U+DCFF, so the same
// bytes reach the file system and the tool again; shown, those become U+FFFD.
#pragma once

#include <QByteArray>
#include <QString>

QString NameFromBytes(const QByteArray &bytes);
QByteArray BytesOfName(const QString &name);
// True when the name holds bytes that are not UTF-8.
bool HasRawBytes(const QString &name);
// For showing: every lone surrogate becomes U+FFFD.
QString ShownName(const QString &name);
// Whether the name is an existing file (a link counts by its target), tried
// by its exact bytes.
bool IsExistingFileName(const QString &name);

class QFile;
// Opens `file` for reading by the name's exact bytes.
bool OpenFileForReading(QFile &file, const QString &name);
