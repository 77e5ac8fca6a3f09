// --progress: how far an extraction or a test has come, as bytes and entries
// done of the totals of the entries handed to the engine. A line goes out at
// the start, then at most every 125 ms (with the last line, at most ten in
// any second), and once at the end; no number ever goes down.
#pragma once

#include "engines/UnpackEngine.h"
#include "tool/RunReport.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class ProgressMeter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // `chosen`: indexes into `entries`, the entries the engine works on.
    ProgressMeter(RunReport &report, const std::vector<SetupEntry> &entries, const std::vector<int> &chosen,
        Clock clock = {});

    // `bytes` more of the entry were decoded; never beyond its size.
    void advance(int entry, uint64_t bytes);
    // The entry is through, done or failed: its bytes count in full.
    void finish(int entry);
    // The last line, unless the last one said the same.
    void end();

    static constexpr std::chrono::milliseconds Interval { 125 };

private:
    void tell(bool now);

    RunReport &m_report;
    const std::vector<SetupEntry> &m_entries;
    Clock m_clock;
    std::vector<uint64_t> m_counted; // per entry: bytes counted so far
    std::vector<bool> m_finished;
    uint64_t m_doneBytes = 0;
    uint64_t m_totalBytes = 0;
    size_t m_doneFiles = 0;
    size_t m_totalFiles = 0;
    std::chrono::steady_clock::time_point m_last;
    uint64_t m_toldBytes = 0;
    size_t m_toldFiles = 0;
};

// Passes every call on to `inner` and counts it on the meter.
class ProgressSink : public EngineSink {
public:
    ProgressSink(EngineSink &inner, ProgressMeter &meter) : m_inner(inner), m_meter(meter) { }

    int openEntry(int entry, std::string *error) override { return m_inner.openEntry(entry, error); }
    void entryDone(int entry) override;
    void entryFailed(int entry, const std::string &reason) override;
    void entryProgress(int entry, uint64_t bytes) override;
    std::string stagingDir(std::string *error) override { return m_inner.stagingDir(error); }
    void fileDone(int entry, const std::string &file) override;

private:
    EngineSink &m_inner;
    ProgressMeter &m_meter;
};

// Runs `work` on `sink`, counted with progress lines when `wanted`.
EngineStatus WithProgress(bool wanted, RunReport &report, const std::vector<SetupEntry> &entries,
    const std::vector<int> &chosen, EngineSink &sink, const std::function<EngineStatus(EngineSink &)> &work);
