// Turns the tool's standard output, as it arrives in chunks, into entries:
// zero bytes dropped, lines split at CR LF, lone CR and lone LF, each line
// decoded from UTF-8 (U+FFFD for invalid bytes).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class TOutputCollector {
public:
    explicit TOutputCollector(QStringList &target) : m_target(target) {}

    void AddBytes(QByteArrayView bytes);
    // Sees every whole line before it is decoded; a line it takes (returns
    // true for) becomes no entry.
    void SetLineFilter(std::function<bool(QByteArrayView line)> filter) { m_filter = std::move(filter); }
    // Ends the last line; call once at the end.
    void Finish();

private:
    void AddLine(QByteArrayView line);

    QStringList &m_target;
    std::function<bool(QByteArrayView)> m_filter;
    QByteArray m_partial; // bytes of the line not yet ended
    QByteArray m_scratch;
    bool m_afterCR = false;
};

// Appends `text` as lines to `list` by the same rule (a final line end makes
// no empty entry; an empty text adds nothing).
void AppendTextLines(QStringList &list, QStringView text);
