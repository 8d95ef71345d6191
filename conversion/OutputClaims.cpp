/*
 * Orders output claims by file number. claim waits until every earlier file is done, then checks
 * the path keys of all its outputs before inserting any, so a refused file claims nothing.
 */
#include "OutputClaims.h"

#include <chrono>

namespace Main {

OutputClaims::OutputClaims(Rule rule)
    : m_rule(rule)
{
}

QString OutputClaims::claim(
    int number, const QString& input, const QStringList& outputs, const std::function<void()>& wait)
{
    std::unique_lock lock(m_mutex);
    // Wakes every 20 ms so that wait may throw; the lock is dropped around that call.
    while (m_allDoneBefore < number) {
        m_doneChanged.wait_for(lock, std::chrono::milliseconds(20));
        lock.unlock();
        wait();
        lock.lock();
    }
    const bool inSet = outputs.size() > 1;
    QStringList keys;
    for (const QString& output : outputs) {
        const QString key = m_keys.keyOf(output);
        const auto taken = m_claims.constFind(key);
        if (taken != m_claims.constEnd() && (m_rule == Rule::RefuseTaken || inSet || taken->inSet))
            return QStringLiteral("%1 is already the output of %2").arg(output, taken->input);
        keys << key;
    }
    for (const QString& key : std::as_const(keys))
        m_claims.insert(key, Claim { input, inSet });
    return {};
}

void OutputClaims::done(int number)
{
    {
        const std::lock_guard guard(m_mutex);
        m_doneAhead.insert(number);
        // For example, with 3 done early and the bound at 1, done(1) moves the bound to 2, and
        // done(2) then moves it to 4.
        while (m_doneAhead.erase(m_allDoneBefore) > 0)
            ++m_allDoneBefore;
    }
    m_doneChanged.notify_all();
}

} // namespace Main
