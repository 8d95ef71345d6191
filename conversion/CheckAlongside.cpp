/*
 * Checks the first block on the caller's thread. Later blocks are copied into a queue guarded by
 * the mutex, and a worker thread drains them in batches while take waits once the queue is full.
 * stop drains what is left and joins the worker, and finish then rethrows the worker's exception
 * or finishes the check.
 */
#include "CheckAlongside.h"

#include "JsonCheck.h"

namespace Main {

CheckAlongside::CheckAlongside(JsonCheck& check)
    : m_check(check)
{
}

CheckAlongside::~CheckAlongside()
{
    stop();
}

void CheckAlongside::take(std::string_view bytes)
{
    if (!m_firstTaken) {
        m_firstTaken = true;
        m_check.take(bytes);
        return;
    }
    if (!m_started) {
        m_started = true;
        m_thread = std::thread([this] { run(); });
    }
    std::unique_lock lock(m_mutex);
    // Also wakes on m_ended, so a worker that stopped on an exception never leaves the reader
    // waiting.
    m_roomMade.wait(lock, [&] { return m_waiting.size() < mostWaiting || m_ended; });
    if (m_ended)
        return; // the check failed: finish() says so
    m_waiting.emplace_back(bytes);
    if (m_waiting.size() >= handedTogether)
        m_blocksReady.notify_one();
}

void CheckAlongside::finish()
{
    stop();
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_check.finish();
}

void CheckAlongside::stop()
{
    if (!m_started)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_blocksReady.notify_one();
    m_thread.join();
    m_started = false;
}

void CheckAlongside::run()
{
    std::deque<std::string> blocks;
    std::unique_lock lock(m_mutex);
    try {
        for (;;) {
            // m_ending wakes the worker with fewer than handedTogether blocks waiting, so the last
            // ones are checked. An empty queue ends the loop.
            m_blocksReady.wait(lock, [&] { return m_waiting.size() >= handedTogether || m_ending; });
            if (m_waiting.empty())
                break;
            blocks.swap(m_waiting);
            // Checked without the lock, so take can queue blocks meanwhile, which is why the catch
            // may have to relock.
            lock.unlock();
            m_roomMade.notify_one();
            for (const std::string& block : blocks)
                m_check.take(block);
            blocks.clear();
            lock.lock();
        }
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
        m_failure = std::current_exception();
    }
    m_ended = true;
    lock.unlock();
    m_roomMade.notify_one();
}

} // namespace Main
