// The innounp lines for everything a run reports: headings, values, one line
// per entry, totals, warnings and errors, through ToolOutput (markers, -q).
#pragma once

#include "tool/RunReport.h"
#include "tool/ToolOutput.h"

class TextReport : public RunReport {
public:
    // `outcomeLines`: besides each entry's line, its outcome record (--progress).
    explicit TextReport(ToolOutput &out, bool outcomeLines = false) : m_out(out), m_outcomeLines(outcomeLines) { }

    void showVersion(const std::string &version) override;
    void help(const std::string &headline, const std::string &usage) override;
    void headline(const std::string &text) override;
    void versions(const std::string &engine, const std::vector<std::string> &lines) override;
    void failure(FailureKind kind, const std::string &message, const std::string &version) override;
    void warning(const std::string &message) override;
    void noEmbeddedFiles(const std::string &message) override;
    void information(const SetupView &setup) override;
    void listing(const SetupView &setup) override;
    void languages(const SetupView &setup) override;
    void unpackStarted(const SetupView &setup, const std::string &destination, bool test) override;
    void entry(const EntryOutcome &outcome) override;
    void unpackFinished(const UnpackCounts &counts) override;
    void stopped(int signal) override;
    void progress(uint64_t doneBytes, uint64_t totalBytes, size_t doneFiles, size_t totalFiles) override;

private:
    ToolOutput &m_out;
    bool m_outcomeLines;
    const std::vector<SetupEntry> *m_entries = nullptr;
};
