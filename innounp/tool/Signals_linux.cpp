#include "tool/Signals.h"

#include <csignal>

namespace {

// Only lock-free atomics may be touched in a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<bool> *StopFlag = nullptr;
volatile std::sig_atomic_t Received = 0;

void OnStopSignal(int signal)
{
    if (Received != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal); // delivered once this handler returns
        return;
    }
    Received = signal;
    StopFlag->store(true);
}

} // namespace

void InstallStopHandlers(std::atomic<bool> *flag)
{
    StopFlag = flag;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&action.sa_mask, signal);
    // Restarted calls: reads and waits must not fail half-way for a signal
    // that only asks the work to stop at its next check.
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        // One ignored on entry stays ignored (nohup, a background job).
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int StopSignal() { return Received; }
