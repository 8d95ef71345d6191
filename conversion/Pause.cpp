/*
 * Sleeps the thread outright when no application object exists. Otherwise it runs a local event
 * loop that a single-shot timer quits, again and again, until the deadline passes or cutShort
 * returns true.
 */
#include "Pause.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace Main {

void Pause(double seconds, const std::function<bool()>& cutShort)
{
    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    const QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::nanoseconds>(interval), Qt::PreciseTimer);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(interval);
        return;
    }
    // Waits in slices short enough that a key pressed to cut it short is felt at once.
    constexpr qint64 sliceMs = 20;
    QCoreApplication::processEvents();
    while (!deadline.hasExpired() && !(cutShort && cutShort())) {
        QEventLoop loop;
        // With cutShort each round waits at most 20 ms (1.05 s left waits 20 ms); without it one
        // round covers all the remaining time.
        const qint64 wait = cutShort ? std::min(deadline.remainingTime(), sliceMs) : deadline.remainingTime();
        QTimer::singleShot(std::max<qint64>(wait, 0), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace Main
