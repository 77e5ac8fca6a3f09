// --json: what a run finds out as one JSON document (schema 1, see the
// README), written by nlohmann/json: the setup, its entries (-v) or its
// general information (-i), or the error that ended the run.
#pragma once

#include "tool/RunReport.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class JsonReport : public RunReport {
public:
    // `passwordGiven`: the command line gave a password (never which).
    explicit JsonReport(bool passwordGiven);
    ~JsonReport() override;

    // The whole document with a final line break, once the run is over (and
    // after stopped() when a signal ended it): to `out` in pieces, or whole.
    void write(const std::function<void(std::string_view)> &out) const;
    std::string document() const;

    void showVersion(const std::string &) override { }
    void help(const std::string &, const std::string &) override { }
    void headline(const std::string &) override { }
    void versions(const std::string &, const std::vector<std::string> &) override { }
    void failure(FailureKind kind, const std::string &message, const std::string &version) override;
    void warning(const std::string &message) override;
    void information(const SetupView &setup) override;
    void listing(const SetupView &setup) override;
    void languages(const SetupView &) override { }
    void unpackStarted(const SetupView &, const std::string &, bool) override { }
    void entry(const EntryOutcome &) override { }
    void unpackFinished(const UnpackCounts &) override { }
    void stopped(int signal) override;
    void setupOpened(const SetupFile &setup, uint64_t size) override;

private:
    struct Document;
    std::unique_ptr<Document> m_document;
};

// --progress with -x, -e or -t: the outcome of one selected entry as one
// JSON object on one line (the README's "outcome lines"), for a caller that
// must not read the translated text lines. `entry` is the entry the outcome
// is about, null for an --entries-from line that named none.
std::string OutcomeRecord(const EntryOutcome &outcome, const SetupEntry *entry);
