/*
 * Turns SIGINT and SIGTERM into an orderly stop. The handler only writes the signal's number into
 * a pipe. One detached watcher thread reads it, waits under the shared lock until no HeldSignals
 * is alive, runs every registered cleanup and exits. StopCleanup and HeldSignals change the shared
 * set and count under that same lock.
 */
#include "HeldSignals.h"

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <set>

#ifdef Q_OS_UNIX
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace Main {
namespace {

std::mutex stateLock;
std::condition_variable holdersGone;
int holders = 0;
std::set<const std::function<void()>*> cleanupFunctions;

#ifdef Q_OS_UNIX
int signalPipe[2] = { -1, -1 };

void noteSignal(int signal)
{
    // A signal number fits in one byte, so a single byte on the pipe carries it; SIGTERM (15) ends
    // as exit status 143.
    const auto number = static_cast<unsigned char>(signal);
    // Nothing else is safe here: the watcher does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
}

void watchSignals()
{
    unsigned char number = 0;
    while (::read(signalPipe[0], &number, 1) != 1) { }
    std::unique_lock lock(stateLock);
    // The lock stays held from here until the exit, so once cleanups begin, a new HeldSignals or
    // StopCleanup blocks instead of starting.
    holdersGone.wait(lock, [] { return holders == 0; });
    for (const std::function<void()>* cleanup : cleanupFunctions)
        (*cleanup)();
    ::_exit(128 + number);
}
#endif

} // namespace

void stopCleanlyOnSignals()
{
#ifdef Q_OS_UNIX
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Without a pipe no handler is installed, and the signals keep their default action.
        if (::pipe2(signalPipe, O_CLOEXEC) != 0)
            return;
        std::thread(watchSignals).detach();
        struct sigaction noting
        {
        };
        noting.sa_handler = noteSignal;
        sigemptyset(&noting.sa_mask);
        ::sigaction(SIGINT, &noting, nullptr);
        ::sigaction(SIGTERM, &noting, nullptr);
    });
#endif
}

StopCleanup::StopCleanup(std::function<void()> cleanup)
    : m_cleanup(std::move(cleanup))
{
    const std::lock_guard guard(stateLock);
    cleanupFunctions.insert(&m_cleanup);
}

StopCleanup::~StopCleanup()
{
    const std::lock_guard guard(stateLock);
    cleanupFunctions.erase(&m_cleanup);
}

HeldSignals::HeldSignals()
{
    const std::lock_guard guard(stateLock);
    ++holders;
}

HeldSignals::~HeldSignals()
{
    {
        const std::lock_guard guard(stateLock);
        --holders;
    }
    holdersGone.notify_all();
}

} // namespace Main
