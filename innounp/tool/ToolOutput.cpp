#include "tool/ToolOutput.h"

#include "util/RawNames.h"

ToolOutput::ToolOutput(bool markers, bool quiet, Sink sink, Flush flush)
    : m_markers(markers), m_quiet(quiet), m_sink(std::move(sink)), m_flush(std::move(flush))
{
}

void ToolOutput::put(const QString &text)
{
    // Names that are not UTF-8 reach the output as U+FFFD, never as bytes
    // that would make the whole line undecodable.
    const QString shown = ShownName(text);
    if (!m_sink) {
        m_lines.append(shown);
        return;
    }
    m_sink(shown);
    if (m_flush && !m_burst)
        m_flush();
}
