// The tool's commands on top of an engine: selection by masks, placement of
// extracted files, and every line the user sees.
#pragma once

#include "tool/CommandLine.h"

#include <QStringList>

class UnpackEngine;

enum ToolExitCode { ExitOk = 0, ExitUnsupported = 1, ExitUnreadable = 2, ExitOther = 3 };

// Collects the output lines; with markers headings carry "<0>" and values "<2>".
class ToolOutput {
public:
    explicit ToolOutput(bool markers = false, bool quiet = false) : m_markers(markers), m_quiet(quiet) { }
    // With markers every line starts with one, so no colour carries over
    // from the line before it in the viewer.
    void line(const QString &text) { m_lines.append(plain(text)); }
    void detail(const QString &text) // a per-file line that -q leaves out
    {
        if (!m_quiet)
            m_lines.append(plain(text));
    }
    void heading(const QString &text) { m_lines.append(plain(text)); }
    void value(const QString &label, const QString &text)
    {
        m_lines.append(m_markers ? QStringLiteral("<0>") + label + QStringLiteral("<2>") + text : label + text);
    }
    QString marked(const QString &text) const { return m_markers ? QStringLiteral("<2>") + text : text; }
    const QStringList &lines() const { return m_lines; }
    QString plain(const QString &text) const { return m_markers ? QStringLiteral("<0>") + text : text; }
    void setFlags(bool markers, bool quiet)
    {
        m_markers = markers;
        m_quiet = quiet;
    }

private:
    bool m_markers;
    bool m_quiet;
    QStringList m_lines;
};

int RunTool(const ToolOptions &options, UnpackEngine &engine, ToolOutput &out);
