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
    m_changed.wait(lock, [&] { return m_waiting.size() < mostWaiting || m_ended; });
    if (m_ended)
        return; // the check failed: finish() says so
    m_waiting.emplace_back(bytes);
    m_changed.notify_all();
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
    m_changed.notify_all();
    m_thread.join();
    m_started = false;
}

void CheckAlongside::run()
{
    std::unique_lock lock(m_mutex);
    try {
        for (;;) {
            m_changed.wait(lock, [&] { return !m_waiting.empty() || m_ending; });
            if (m_waiting.empty())
                break;
            const std::string block = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_changed.notify_all();
            lock.unlock();
            m_check.take(block);
            lock.lock();
        }
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
        m_failure = std::current_exception();
    }
    m_ended = true;
    m_changed.notify_all();
}

} // namespace Main
