#include "tool/ToolOutput.h"

#include "engines/LocalPath.h"

ToolOutput::ToolOutput(bool markers, bool quiet, Sink sink)
    : m_markers(markers), m_quiet(quiet), m_sink(std::move(sink))
{
}

void ToolOutput::put(const QString &text)
{
    // Names that are not UTF-8 reach the output as U+FFFD, never as bytes
    // that would make the whole line undecodable.
    const QString shown = ShownText(text);
    if (m_sink)
        m_sink(shown);
    else
        m_lines.append(shown);
}
