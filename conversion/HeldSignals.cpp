#include "HeldSignals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <mutex>

#include <signal.h>
#endif

namespace Main {

#ifdef Q_OS_UNIX
namespace {

constexpr int heldSignals[] = { SIGINT, SIGTERM };

std::mutex holdersLock;
int holders = 0;
struct sigaction earlierActions[std::size(heldSignals)];
volatile std::sig_atomic_t pendingSignal = 0;

void noteSignal(int signal)
{
    pendingSignal = signal;
}

} // namespace

HeldSignals::HeldSignals()
{
    const std::lock_guard lock(holdersLock);
    if (holders++ > 0)
        return;
    pendingSignal = 0;
    struct sigaction noting
    {
    };
    noting.sa_handler = noteSignal;
    sigemptyset(&noting.sa_mask);
    for (size_t index = 0; index < std::size(heldSignals); ++index)
        ::sigaction(heldSignals[index], &noting, &earlierActions[index]);
}

HeldSignals::~HeldSignals()
{
    const std::lock_guard lock(holdersLock);
    if (--holders > 0)
        return;
    for (size_t index = 0; index < std::size(heldSignals); ++index)
        ::sigaction(heldSignals[index], &earlierActions[index], nullptr);
    // Delivered now, as the earlier action takes it.
    if (const int signal = pendingSignal)
        ::raise(signal);
}

#else

HeldSignals::HeldSignals() = default;
HeldSignals::~HeldSignals() = default;

#endif

} // namespace Main
