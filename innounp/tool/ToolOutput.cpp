#include "tool/ToolOutput.h"

#include "base/RawNames.h"

ToolOutput::ToolOutput(bool markers, bool quiet, Sink sink, Flush flush)
    : m_markers(markers), m_quiet(quiet), m_sink(std::move(sink)), m_flush(std::move(flush))
{
}

void ToolOutput::value(std::string_view label, std::string_view text)
{
    if (!m_markers) {
        m_buffer.assign(label);
        m_buffer += text;
        put("", m_buffer);
        return;
    }
    m_buffer.assign(label);
    m_buffer += "<2>";
    m_buffer += text;
    put("<0>", m_buffer);
}

void ToolOutput::put(std::string_view marker, std::string_view text)
{
    // Names that are not UTF-8 reach the output as U+FFFD, never as bytes
    // that would make the whole line undecodable.
    std::string shown(marker);
    if (base::IsUtf8(text))
        shown += text;
    else
        shown += base::ShownBytes(text);
    if (!m_sink) {
        m_lines.push_back(std::move(shown));
        return;
    }
    m_sink(shown);
    if (m_flush && !m_burst)
        m_flush();
}
