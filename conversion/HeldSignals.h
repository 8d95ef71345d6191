#pragma once

#include <functional>

namespace Main {

// How the program stops on an interrupt or a termination (SIGINT, SIGTERM): once no HeldSignals lives,
// every cleanup registered runs (a run's unfinished files go) and the program exits with 128 and the
// signal's number (130, 143), as shells report a stop. Installed at start by the programs; a no-op where
// the system has no such signals.
void stopCleanlyOnSignals();

// A cleanup that a stop runs, while it stays registered (on another thread: it must be safe to call while
// the work goes on).
class StopCleanup
{
public:
    explicit StopCleanup(std::function<void()> cleanup);
    ~StopCleanup();
    StopCleanup(const StopCleanup&) = delete;
    StopCleanup& operator=(const StopCleanup&) = delete;

private:
    std::function<void()> m_cleanup;
};

// While one lives, a stop waits: files put in place together are not left half done by a Ctrl+C. Any
// thread may hold signals.
class HeldSignals
{
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

} // namespace Main
