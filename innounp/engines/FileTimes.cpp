#include "engines/FileTimes.h"

#include <array>
#include <ctime>

namespace {

constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t SecondsFrom1601To1970 = 11'644'473'600;

} // namespace

std::optional<FileTime> FileTimeOf(int64_t ticks, bool utc)
{
    if (ticks <= 0)
        return std::nullopt;
    const int64_t seconds = ticks / TicksPerSecond - SecondsFrom1601To1970;
    const uint32_t nanoseconds = uint32_t(ticks % TicksPerSecond) * 100;
    if (utc)
        return FileTime { seconds, nanoseconds };
    // The stored wall-clock time read in this machine's time zone, with the
    // daylight saving rule of that date. mktime works through the zone's
    // rules on every call, and an installer's files share few times (those
    // of its build), so each second's answer is kept.
    struct Known {
        std::optional<int64_t> wall;
        std::optional<int64_t> local;
    };
    static thread_local std::array<Known, 64> known;
    Known &slot = known[uint64_t(seconds) % known.size()];
    if (slot.wall != seconds) {
        slot.wall = seconds;
        slot.local = std::nullopt;
        const time_t wall = time_t(seconds);
        struct tm fields;
        if (gmtime_r(&wall, &fields)) {
            fields.tm_isdst = -1;
            const time_t local = mktime(&fields);
            if (local != time_t(-1) || seconds == -1)
                slot.local = int64_t(local);
        }
    }
    if (!slot.local)
        return std::nullopt;
    return FileTime { *slot.local, nanoseconds };
}
