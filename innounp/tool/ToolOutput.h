// Every line the tool prints, handed to a sink as soon as it is made so a
// caller sees progress. With markers each line starts with one: "<0>"
// captions, "<2>" values, "<1>" failures and errors, "<4>" warnings, "<m>"
// what a program reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ToolOutput {
public:
    using Sink = std::function<void(std::string_view line)>;
    using Flush = std::function<void()>;
    // Without a sink the lines are collected for lines(). `flush` is called
    // after every line, except inside a burst.
    explicit ToolOutput(bool markers = false, bool quiet = false, Sink sink = {}, Flush flush = {});

    void line(std::string_view text) { put(m_markers ? "<0>" : "", text); }
    void detail(std::string_view text) // a per-file line that -q leaves out
    {
        if (!m_quiet)
            line(text);
    }
    void heading(std::string_view text) { line(text); }
    void value(std::string_view label, std::string_view text);
    void error(std::string_view text) { put(m_markers ? "<1>" : "", text); }
    void warning(std::string_view text) { put(m_markers ? "<4>" : "", text); }
    // A value line of its own ("<2>" with markers).
    void marked(std::string_view text) { put(m_markers ? "<2>" : "", text); }
    // A progress line: "<p>" always, also without markers or with -q.
    void progress(std::string_view text) { put("<p>", text); }
    // An entry's outcome for a program ("<o>" always, as progress lines).
    void outcome(std::string_view text) { put("<o>", text); }
    // With markers: a "<m>" line for programs, in words that are never
    // translated, about the line before it.
    void machine(std::string_view text)
    {
        if (m_markers)
            put("<m>", text);
    }
    const std::vector<std::string> &lines() const { return m_lines; }
    // Lines with no work in between (a listing) go out in one go at the end.
    void beginBurst() { m_burst = true; }
    void endBurst()
    {
        m_burst = false;
        if (m_flush)
            m_flush();
    }
    void setFlags(bool markers, bool quiet)
    {
        m_markers = markers;
        m_quiet = quiet;
    }
    bool quiet() const { return m_quiet; }

private:
    void put(std::string_view marker, std::string_view text);

    bool m_markers;
    bool m_quiet;
    Sink m_sink;
    Flush m_flush;
    bool m_burst = false;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};
