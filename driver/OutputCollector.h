// Turns the tool's standard output, as it arrives in chunks, into entries:
// zero bytes dropped, UTF-8 decoded (U+FFFD for invalid bytes, sequences may
// straddle chunks), split at CR LF, lone CR and lone LF.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

class TOutputCollector {
public:
    explicit TOutputCollector(QStringList &target) : m_target(target) {}

    void AddBytes(QByteArrayView bytes);
    // Decodes what is left and ends the last line; call once at the end.
    // Already decoded text, split by the same rule.
    void AddText(QStringView text);
    void Finish();

private:

    QStringList &m_target;
    QByteArray m_tail;   // an incomplete UTF-8 sequence at the end of a chunk
    QByteArray m_scratch;
    QString m_partial;   // the line not yet ended
    bool m_afterCR = false;
};

// Appends `text` as lines to `list` by the same rule (a final line end makes
// no empty entry; an empty text adds nothing).
void AppendTextLines(QStringList &list, QStringView text);
