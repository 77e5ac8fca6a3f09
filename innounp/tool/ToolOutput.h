// Every line the tool prints, handed to a sink as soon as it is made so a
// caller sees progress. With markers each line starts with one: "<0>"
// captions, "<2>" values, "<1>" failures and errors, "<4>" warnings.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ToolOutput {
public:
    using Sink = std::function<void(const QString &line)>;
    using Flush = std::function<void()>;
    // Without a sink the lines are collected for lines(). `flush` is called
    // after every line, except inside a burst.
    explicit ToolOutput(bool markers = false, bool quiet = false, Sink sink = {}, Flush flush = {});

    void line(const QString &text) { put(plain(text)); }
    void detail(const QString &text) // a per-file line that -q leaves out
    {
        if (!m_quiet)
            put(plain(text));
    }
    void heading(const QString &text) { put(plain(text)); }
    void value(const QString &label, const QString &text)
    {
        put(m_markers ? QStringLiteral("<0>") + label + QStringLiteral("<2>") + text : label + text);
    }
    void error(const QString &text) { put(m_markers ? QStringLiteral("<1>") + text : text); }
    void warning(const QString &text) { put(m_markers ? QStringLiteral("<4>") + text : text); }
    // With markers every line starts with one, so no colour carries over
    // from the line before it in the viewer.
    QString plain(const QString &text) const { return m_markers ? QStringLiteral("<0>") + text : text; }
    QString marked(const QString &text) const { return m_markers ? QStringLiteral("<2>") + text : text; }
    const QStringList &lines() const { return m_lines; }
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

private:
    void put(const QString &text);

    bool m_markers;
    bool m_quiet;
    Sink m_sink;
    Flush m_flush;
    bool m_burst = false;
    QStringList m_lines;
};
