#pragma once

#include "Error.h"
#include "JsonValue.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace JSON {

// The lenient, incremental JSON reader. It reads one top-level object or array at a time from a text,
// starting at a position the caller holds, and never fails towards its caller: problems become entries
// of its error log and partial values.
//
// The reader refers to the text it was given (like a string view): the text must outlive it and stay
// unchanged. Positions are 1-based UTF-16 code-unit indices.
class Reader
{
public:
    // Containers nested deeper than this are a failure, so hostile input cannot exhaust the stack.
    static constexpr int maxDepth = 512;

    explicit Reader(const std::u16string& text);
    Reader(std::u16string&&) = delete;

    // Reads the next value from `position` and leaves the position just past what it consumed.
    // Returns a map or a list, or nothing when nothing is left to read (or a failure reached the top).
    std::optional<JsonValue> ReadJsonText(int32_t& position);

    // The log of the last ReadJsonText call: entries each ending in CR LF, or "Invalid JSON" alone.
    std::u16string ReadErrors() const;

    // Where the first number too large for a value (beyond ±79,228,162,514,264,337,593,543,950,335)
    // started, of every call so far: its failure leaves it out, with what follows it in its container.
    std::optional<int32_t> firstNumberTooLarge() const { return m_numberTooLarge; }

    // Calls `pace` with the read position whenever reading inside an object or array has moved on by
    // `interval` code units since the last call, so a caller can stay responsive inside one long value.
    void setPacer(int32_t interval, std::function<void(int32_t)> pace);

private:
    // One log entry: its text, then (when restFrom is set) the source text from that position on.
    // Keeping the rest as a position keeps the cost of reading linear in the text's size.
    struct LogEntry
    {
        std::u16string text;
        int32_t restFrom = 0;
    };

    JsonMap ReadObject();
    JsonList ReadArray();
    JsonValue ReadValue();
    std::u16string ReadString();
    JsonValue ReadNumber();
    bool ReadBoolean();
    JsonValue ReadNull();
    std::u16string ReadKey();
    bool readPlainQuotedKey(std::u16string& name);
    // Most calls start on a character that is not filler; only the others take the full scan.
    void SkipFiller()
    {
        if (within(m_pos) && !isFillerStart(m_text[static_cast<size_t>(m_pos - 1)]))
            return;
        skipFillerScan();
    }
    void skipFillerScan();
    static bool isFillerStart(char16_t c)
    {
        return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'(' || c == u')' || c == u'/' || c == u'*';
    }

    // The character at a position, or a value equal to no character outside the text.
    int at(int64_t position) const { return within(position) ? m_text[static_cast<size_t>(position - 1)] : -1; }
    bool within(int64_t position) const { return position >= 1 && position <= m_length; }
    void advance(int32_t count)
    {
        if (m_pos > std::numeric_limits<int32_t>::max() - count)
            throw RuntimeError(ErrorNumber::Overflow);
        m_pos += count;
    }
    std::u16string_view nextChars(int32_t position, int32_t count) const;
    std::u16string_view lastChars(int32_t count) const;
    void log(std::u16string text, int32_t restFrom = 0);
    void logFailure(std::u16string_view context);

    void keepPace()
    {
        if (m_pos >= m_nextPace)
            pace();
    }
    void pace();

    class DepthGuard;

    const std::u16string& m_text;
    int32_t m_length;
    int32_t m_pos = 1;
    int m_depth = 0;
    std::optional<ErrorNumber> m_pending;
    std::vector<LogEntry> m_log;
    bool m_invalidJson = false;
    std::optional<int32_t> m_numberTooLarge;
    std::function<void(int32_t)> m_pace;
    int32_t m_paceInterval = 0;
    int64_t m_nextPace = std::numeric_limits<int64_t>::max();
};

} // namespace JSON
