#include "InputWindow.h"

#include "ReadFailure.h"
#include "TextEncoding.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>

namespace Table {

InputWindow::InputWindow(InputBytes& in, size_t initialSize, const ProgressFunction& progress)
    : m_in(in)
    , m_initialSize(initialSize)
    , m_progress(progress)
{
}

InputWindow::~InputWindow()
{
    if (m_ahead.done.valid())
        m_ahead.done.wait();
}

void InputWindow::fill(size_t size)
{
    // Bytes read ahead past the window come first.
    const size_t taken = std::min(m_beyond, size > m_length ? size - m_length : 0);
    m_length += taken;
    m_beyond -= taken;
    if (m_beyond == 0) {
        makeRoom(m_buffer, size);
        m_length = readUpTo(m_buffer, m_length, size, m_input);
    }
    skipByteOrderMark();
    reportProgress();
}

// Room for `size` bytes of input in `buffer`, and for the padding simdjson reads past them.
void InputWindow::makeRoom(WindowBuffer& buffer, size_t size)
{
    if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
        buffer.resize(size + simdjson::SIMDJSON_PADDING);
}

void InputWindow::reportProgress()
{
    if (m_progress)
        m_progress(m_input.read);
}

size_t InputWindow::readUpTo(WindowBuffer& buffer, size_t length, size_t size, InputRead& input)
{
    while (!input.ended && length < size) {
        const size_t got = m_in.read(buffer.data() + length, size - length);
        if (got == 0)
            input.ended = true;
        // Those of the text, after a byte-order mark.
        const size_t firstBytesWanted = firstBytesKept + 3;
        if (input.firstBytes.size() < firstBytesWanted)
            input.firstBytes.append(buffer.data() + length, std::min(got, firstBytesWanted - input.firstBytes.size()));
        length += got;
        input.read += got;
    }
    // What simdjson reads past the text is defined, though it never decides a value.
    std::memset(buffer.data() + length, 0, simdjson::SIMDJSON_PADDING);
    return length;
}

void InputWindow::skipByteOrderMark()
{
    if (!m_atStart)
        return;
    // Not a character of the text: places after it are counted as if it were not there.
    if (m_length >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + 3, m_length + m_beyond - 3 + simdjson::SIMDJSON_PADDING);
        m_length -= 3;
        m_input.firstBytes.erase(0, 3);
    }
    if (m_length >= 3 || ended())
        m_atStart = false;
}

void InputWindow::drop(size_t count)
{
    if (count > 0)
        m_beforeWindow = m_buffer[count - 1];
    moveStart(count);
    std::memmove(m_buffer.data(), m_buffer.data() + count, m_length + m_beyond - count);
    m_length -= count;
}

// The window's first `count` bytes are done with: their lines and columns are counted.
void InputWindow::moveStart(size_t count)
{
    startAt(placeAt(count), m_windowOffset + count);
}

// The window's first byte stands at `place`, `offset` bytes into the text.
void InputWindow::startAt(const TextPlace& place, uint64_t offset)
{
    m_windowStart = place;
    m_windowOffset = offset;
    m_cursor = place;
    m_cursorOffset = 0;
}

// Places are asked for in order, so counting goes on from the last one asked for.
TextPlace InputWindow::placeAt(size_t offset)
{
    if (offset < m_cursorOffset) {
        m_cursorOffset = 0;
        m_cursor = m_windowStart;
    }
    m_cursor.advance(std::string_view(m_buffer.data() + m_cursorOffset, offset - m_cursorOffset));
    m_cursorOffset = offset;
    return m_cursor;
}

TextPlace InputWindow::placeOf(const char* at)
{
    return placeAt(holds(at) ? static_cast<size_t>(at - m_buffer.data()) : 0);
}

bool InputWindow::valueFollows(size_t end, const std::function<void()>& beforeMoving)
{
    // What was read ahead past the window is looked at first.
    m_length += m_beyond;
    m_beyond = 0;
    for (size_t at = end; at < m_length; ++at) {
        if (!isJsonSpace(m_buffer[at]))
            return true;
    }
    // Only whitespace so far: read on in the spare window, letting go of whitespace as it is read.
    TextPlace place = placeAt(m_length);
    uint64_t offset = m_windowOffset + m_length;
    char before = m_length > 0 ? m_buffer[m_length - 1] : m_beforeWindow; // the byte before what is read
    WindowBuffer& spare = m_ahead.window;
    for (;;) {
        reportProgress();
        if (m_input.ended)
            return false;
        makeRoom(spare, m_initialSize);
        const size_t length = readUpTo(spare, 0, m_initialSize, m_input);
        const std::string_view text(spare.data(), length);
        size_t next = 0;
        while (next < length && isJsonSpace(text[next]))
            ++next;
        place.advance(text.substr(0, next));
        offset += next;
        if (next > 0)
            before = text[next - 1];
        if (next == length)
            continue;
        beforeMoving();
        // The window now starts with what follows.
        makeRoom(m_buffer, m_initialSize);
        std::memcpy(m_buffer.data(), text.data() + next, length - next + simdjson::SIMDJSON_PADDING);
        m_length = length - next;
        startAt(place, offset);
        m_beforeWindow = before;
        return true;
    }
}

void InputWindow::readAhead(size_t from, size_t size, std::function<void(char*, size_t)> then)
{
    // The second thread starts from what is known of the input now, in a copy of its own.
    m_ahead.input = m_input;
    m_ahead.input.read = 0;
    m_ahead.from = from;
    m_ahead.carried = m_length + m_beyond - from; // bytes read past the window go along
    m_ahead.length = m_ahead.carried;
    m_ahead.start = m_windowStart;
    makeRoom(m_ahead.window, std::max(size, m_ahead.carried));
    // The main thread only reads the window meanwhile.
    m_ahead.done = std::async(std::launch::async, [this, size, then = std::move(then)] {
        std::memcpy(m_ahead.window.data(), m_buffer.data() + m_ahead.from, m_ahead.carried);
        m_ahead.start.advance(std::string_view(m_buffer.data(), m_ahead.from));
        m_ahead.length = readUpTo(m_ahead.window, m_ahead.carried, size, m_ahead.input);
        if (then)
            then(m_ahead.window.data(), m_ahead.length);
    });
}

void InputWindow::takeReadAhead()
{
    m_ahead.done.get();
    if (m_ahead.from > 0)
        m_beforeWindow = m_buffer[m_ahead.from - 1];
    // The lines and columns of what is done with were counted on the second thread.
    startAt(m_ahead.start, m_windowOffset + m_ahead.from);
    m_buffer.swap(m_ahead.window);
    m_length = m_ahead.length;
    m_beyond = 0;
    takeInput(m_ahead.input);
    reportProgress();
}

void InputWindow::giveBackReadAhead(const char*& at) noexcept
{
    if (!m_ahead.done.valid())
        return;
    try {
        m_ahead.done.get();
    } catch (...) {
        // A read that failed gives nothing back.
    }
    const size_t added = m_ahead.length - m_ahead.carried;
    const bool inWindow = holds(at);
    const size_t atOffset = inWindow ? static_cast<size_t>(at - m_buffer.data()) : 0;
    try {
        makeRoom(m_buffer, m_length + m_beyond + added);
    } catch (...) {
        return; // what was read after the window is lost; the failure is told without it
    }
    if (inWindow)
        at = m_buffer.data() + atOffset;
    // Kept past the window, as if not yet read: the window is as it was, and fills take them first.
    std::memcpy(m_buffer.data() + m_length + m_beyond, m_ahead.window.data() + m_ahead.carried, added);
    m_beyond += added;
    std::memset(m_buffer.data() + m_length + m_beyond, 0, simdjson::SIMDJSON_PADDING);
    takeInput(m_ahead.input);
}

void InputWindow::takeInput(InputRead& learnt)
{
    m_input.ended = learnt.ended;
    m_input.read += learnt.read;
    m_input.firstBytes = std::move(learnt.firstBytes);
}

} // namespace Table
