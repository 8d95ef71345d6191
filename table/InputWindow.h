#pragma once

#include "TableLayout.h"
#include "WindowBuffer.h"

#include <json/TextPlace.h>

#include <functional>
#include <future>
#include <string>

namespace Table {

// The input a window at a time: the bytes read and not yet done with, where they stand in the text, and
// the next window read ahead on a second thread while this one is parsed. A UTF-8 byte-order mark at the
// start is no byte of the text. simdjson may read padding past the window's bytes.
class InputWindow
{
public:
    InputWindow(InputBytes& in, size_t initialSize, const ProgressFunction& progress);
    ~InputWindow();
    InputWindow(const InputWindow&) = delete;
    InputWindow& operator=(const InputWindow&) = delete;

    const char* data() const { return m_buffer.data(); }
    char* data() { return m_buffer.data(); } // the array splitter blanks the commas it finds
    char operator[](size_t offset) const { return m_buffer[offset]; }
    size_t length() const { return m_length; }
    // Bytes the buffer holds, padding included: what simdjson may read from the window's start.
    size_t capacity() const { return m_buffer.size(); }
    bool ended() const { return m_input.ended && m_beyond == 0; }
    // The input's first bytes (after a byte-order mark), to tell what it may be when it is not JSON.
    const std::string& firstBytes() const { return m_input.firstBytes; }
    // Where the window's first byte stands in the text, as an offset and as a place; the byte before it.
    uint64_t offset() const { return m_windowOffset; }
    const TextPlace& startPlace() const { return m_windowStart; }
    char byteBefore() const { return m_beforeWindow; }
    bool holds(const char* at) const { return at && at >= data() && at <= data() + m_length; }

    // Reads until the window holds `size` bytes or the input ends, then skips a byte-order mark at the
    // text's start.
    void fill(size_t size);
    // The window's first `count` bytes are done with.
    void drop(size_t count);
    // Where the byte at `offset` of the window stands; places are best asked for in order.
    TextPlace placeAt(size_t offset);
    // The same for a byte of the window (else its start).
    TextPlace placeOf(const char* at);

    // Whether anything but whitespace follows the window's first `end` bytes in the input. Where only
    // whitespace follows in the window, the input after it is read without holding the whitespace; a
    // value found there starts the window after `beforeMoving` has run.
    bool valueFollows(size_t end, const std::function<void()>& beforeMoving);

    // Starts reading the next window on a second thread: it gets the window's bytes from `from` on, and
    // the input after them up to `size` bytes in all; `then` is called there with the new window's bytes.
    // Nothing may read the input until the read is taken or given back.
    void readAhead(size_t from, size_t size, std::function<void(char*, size_t)> then = {});
    // Waits for it; the window is the new one. Throws what the second thread met.
    void takeReadAhead();
    // Waits for it and keeps the window as it was: what the second thread read is kept past it, as if
    // not yet read, and the next fills take it first. For a failure met meanwhile, whose place and bytes
    // are in this window, or values that ended before the window's end. `at`, if it points into the
    // window, is kept pointing at its byte. Nothing happens when no read ahead is under way.
    void giveBackReadAhead(const char*& at) noexcept;
    void giveBackReadAhead() noexcept
    {
        const char* none = nullptr;
        giveBackReadAhead(none);
    }

private:
    // What reading the input has learnt of it.
    struct InputRead
    {
        bool ended = false;
        uint64_t read = 0; // bytes
        std::string firstBytes;
    };
    // What crosses threads: the next window, read on the second thread with its own copy of what is
    // known of the input, taken back once the thread is done. That thread touches nothing else the main
    // thread writes. (Between reads ahead, the window serves as a spare one.)
    struct ReadAhead
    {
        WindowBuffer window;
        size_t length = 0;
        size_t from = 0; // where in the window it was started from
        size_t carried = 0; // bytes it took from the window
        TextPlace start; // where the new window starts, counted there too
        InputRead input;
        std::future<void> done;
    };

    static void makeRoom(WindowBuffer& buffer, size_t size);
    // Reads into `buffer` after its first `length` bytes, up to `size` or the input's end; says what it
    // learnt in `input`. Returns the length.
    size_t readUpTo(WindowBuffer& buffer, size_t length, size_t size, InputRead& input);
    void skipByteOrderMark();
    void moveStart(size_t count);
    void startAt(const TextPlace& place, uint64_t offset);
    void takeInput(InputRead& learnt);
    void reportProgress();

    InputBytes& m_in;
    size_t m_initialSize;
    const ProgressFunction& m_progress;
    WindowBuffer m_buffer;
    size_t m_length = 0;
    size_t m_beyond = 0; // bytes read ahead past the window and given back: the next fills take them
    InputRead m_input;
    bool m_atStart = true; // a byte-order mark may still be seen
    char m_beforeWindow = ' ';
    TextPlace m_windowStart;
    uint64_t m_windowOffset = 0;
    TextPlace m_cursor; // where the byte at m_cursorOffset stands
    size_t m_cursorOffset = 0;
    ReadAhead m_ahead;
};

} // namespace Table
