#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Main {

class JsonCheck;

// Runs a JsonCheck beside the reading, on a thread of its own once a second block comes (a small file
// starts none): the check costs the reading nothing but a copy of each block.
class CheckAlongside
{
public:
    explicit CheckAlongside(JsonCheck& check);
    ~CheckAlongside();
    CheckAlongside(const CheckAlongside&) = delete;
    CheckAlongside& operator=(const CheckAlongside&) = delete;

    // Hands the check the next block; waits while many blocks wait for it.
    void take(std::string_view bytes);
    // Returns once the check has taken every block and finished.
    void finish();

private:
    void run();
    void stop();

    // Blocks are handed over a few at a time, which wakes the thread less often.
    static constexpr size_t handedTogether = 4;
    static constexpr size_t mostWaiting = 16;

    JsonCheck& m_check;
    bool m_firstTaken = false;
    bool m_started = false;
    std::mutex m_mutex;
    std::condition_variable m_blocksReady;
    std::condition_variable m_roomMade;
    std::deque<std::string> m_waiting;
    bool m_ending = false;
    bool m_ended = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace Main
