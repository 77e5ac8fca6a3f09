/*
 * Counts the bytes and entries an engine reports and passes them to the RunReport as progress
 * lines. WithProgress puts a ProgressSink between the engine and the real sink, and the sink turns
 * each callback into advance or finish on the ProgressMeter. Both end in tell, which holds back
 * lines that come too soon. What it held back last is sent by end, so that must follow the work.
 */
#include "tool/Progress.h"

#include <algorithm>
#include <limits>

namespace {

// Sizes come from the installer and may be forged: sums stop at the top.
uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// What an entry adds to the bytes: nothing when damaged (its size cannot be trusted).
uint64_t CountedSize(const SetupEntry &entry)
{
    return entry.damage.empty() ? entry.size.value_or(0) : 0;
}

} // namespace

ProgressMeter::ProgressMeter(RunReport &report, const std::vector<SetupEntry> &entries,
    const std::vector<int> &chosen, Clock clock)
    : m_report(report), m_entries(entries),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_counted(entries.size(), 0), m_finished(entries.size(), true)
{
    for (int entry : chosen) {
        // m_finished starts true for all entries and is cleared just for the chosen ones. So a
        // second mention is seen here, and advance and finish ignore entries that were not chosen.
        // The indexes themselves are not checked and must lie within the entries.
        if (!m_finished[size_t(entry)])
            continue; // named twice
        m_finished[size_t(entry)] = false;
        m_totalBytes = SaturatingAdd(m_totalBytes, CountedSize(entries[size_t(entry)]));
        ++m_totalFiles;
    }
    tell(true);
}

void ProgressMeter::advance(int entry, uint64_t bytes)
{
    if (entry < 0 || size_t(entry) >= m_entries.size() || m_finished[size_t(entry)])
        return;
    uint64_t &counted = m_counted[size_t(entry)];
    const uint64_t size = CountedSize(m_entries[size_t(entry)]);
    // Takes no more than the entry has left: with size 100, 90 counted and 25 reported, 10 are
    // added. The inner min keeps the unsigned subtraction from wrapping.
    const uint64_t added = std::min(bytes, size - std::min(size, counted));
    if (added == 0)
        return;
    counted += added;
    m_doneBytes = SaturatingAdd(m_doneBytes, added);
    tell(false);
}

void ProgressMeter::finish(int entry)
{
    if (entry < 0 || size_t(entry) >= m_entries.size() || m_finished[size_t(entry)])
        return;
    m_finished[size_t(entry)] = true;
    const uint64_t size = CountedSize(m_entries[size_t(entry)]);
    // Adds what advance has not counted yet: size 100 with 60 counted adds 40. A damaged entry
    // adds 0 here, as it did to the total, but still counts as a file.
    m_doneBytes = SaturatingAdd(m_doneBytes, size - std::min(size, m_counted[size_t(entry)]));
    ++m_doneFiles;
    tell(false);
}

void ProgressMeter::end()
{
    if (m_doneBytes != m_toldBytes || m_doneFiles != m_toldFiles)
        tell(true);
}

void ProgressMeter::tell(bool now)
{
    const auto time = m_clock();
    // Held-back numbers are not lost: the next line carries the current sums, and m_last moves
    // only when a line goes out.
    if (!now && time - m_last < Interval)
        return;
    m_last = time;
    m_toldBytes = m_doneBytes;
    m_toldFiles = m_doneFiles;
    m_report.progress(m_doneBytes, m_totalBytes, m_doneFiles, m_totalFiles);
}

void ProgressSink::entryDone(int entry)
{
    // The inner sink hears of the entry first, so the progress line follows whatever that sink
    // reports.
    m_inner.entryDone(entry);
    m_meter.finish(entry);
}

void ProgressSink::entryFailed(int entry, const std::string &reason)
{
    m_inner.entryFailed(entry, reason);
    m_meter.finish(entry);
}

void ProgressSink::entryProgress(int entry, uint64_t bytes)
{
    m_inner.entryProgress(entry, bytes);
    m_meter.advance(entry, bytes);
}

void ProgressSink::fileDone(int entry, const std::string &file)
{
    m_inner.fileDone(entry, file);
    // An entry may be reported by more than one of these callbacks; finish counts it the first
    // time only.
    m_meter.finish(entry);
}

EngineStatus WithProgress(bool wanted, RunReport &report, const std::vector<SetupEntry> &entries,
    const std::vector<int> &chosen, EngineSink &sink, const std::function<EngineStatus(EngineSink &)> &work)
{
    // Without progress the engine gets the caller's sink itself, and no meter is made.
    if (!wanted)
        return work(sink);
    ProgressMeter meter(report, entries, chosen);
    ProgressSink counted(sink, meter);
    const EngineStatus status = work(counted);
    meter.end();
    return status;
}
