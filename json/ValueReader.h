#pragma once

#include "Decimal.h"
#include "Error.h"
#include "MemberNames.h"
#include "ShortEscapes.h"
#include "TextWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace JSON {

// The lenient, incremental JSON reader. It reads one top-level object or array at a time from a text
// held in a TextWindow, and never fails towards its caller: problems end the value read so far and, when
// the whole text is at hand, become entries of a log.
//
// What it reads goes to a Sink as it is read, so that a value need not be held: a member's name
// (key(), in pieces), beginObject() / beginArray() ... endContainer(), a string (beginString(),
// stringPart() pieces, endString()), number() (or numberText() for a number written as a Decimal
// writes it), boolean(), null(), or empty() for no value at all. A member or element that turns out not
// to be part of its container is followed by dropEntry() in place of a value: the sink has heard nothing
// of its value by then.
template <typename Sink> class ValueReader
{
public:
    // Containers nested deeper than this are a failure, so hostile input cannot exhaust the stack.
    static constexpr int maxDepth = 512;
    // How much of a long member name is compared as it stands; the rest by length and hash.
    static constexpr size_t heldNameLength = 4096;

    // One log entry: its text, then (when restFrom is set) the whole text from that position on.
    struct LogEntry
    {
        std::u16string text;
        int64_t restFrom = 0;
    };

    ValueReader(TextWindow& window, Sink& sink)
        : m_window(window)
        , m_sink(sink)
        , m_keepsLog(!window.whole().empty())
        , m_names(m_keepsLog ? std::numeric_limits<size_t>::max() : heldNameLength)
    {
        refresh();
    }

    // Reads the next value from `position` and leaves the position just past what it consumed. Returns
    // whether a value came (then the sink heard it, whole); false when nothing is left to read.
    bool readValue(int64_t& position);

    // The log of the last readValue call, when the window holds the whole text; true when it says
    // nothing was read (the text was "Invalid JSON").
    const std::vector<LogEntry>& log() const { return m_log; }
    bool readNothing() const { return m_invalidJson; }

    // Where the first number too large for a value (beyond ±79,228,162,514,264,337,593,543,950,335)
    // started, of every call so far: its failure leaves it out, with what follows it in its container.
    std::optional<int64_t> firstNumberTooLarge() const { return m_numberTooLarge; }
    std::optional<TextPlace> firstNumberTooLargePlace() const { return m_numberTooLargePlace; }

    // Calls `pace` with the read position whenever reading inside an object or array has moved on by
    // `interval` code units since the last call, so a caller can stay responsive inside one long value.
    void setPacer(int64_t interval, std::function<void(int64_t)> pace)
    {
        m_pace = std::move(pace);
        m_paceInterval = std::max<int64_t>(interval, 1);
        m_nextPace = m_pace ? 1 : std::numeric_limits<int64_t>::max();
    }

private:
    class DepthGuard
    {
    public:
        explicit DepthGuard(int& depth)
            : m_depth(depth)
        {
            if (m_depth >= maxDepth)
                throw RuntimeError(ErrorNumber::NestingTooDeep);
            ++m_depth;
        }
        ~DepthGuard() { --m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        int& m_depth;
    };

    void ReadObject();
    void ReadArray();
    void ReadValue();
    void ReadString();
    void ReadNumber();
    void ReadBoolean();
    void ReadNull();
    // Returns where a name closed by a quote was not followed by its colon.
    std::optional<int64_t> ReadKey();
    bool readPlainQuotedKey();
    // Most calls start on a character that is not filler; only the others take the full scan.
    void SkipFiller()
    {
        const int c = at(m_pos);
        if (c >= 0 && !isFillerStart(static_cast<char16_t>(c)))
            return;
        skipFillerScan();
    }
    void skipFillerScan();
    static bool isFillerStart(char16_t c)
    {
        return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'(' || c == u')' || c == u'/' || c == u'*';
    }

    // The character at a position, or a value equal to no character outside the text. Reading on
    // beyond what the window holds brings in more of the text.
    int at(int64_t position)
    {
        const auto index = static_cast<uint64_t>(position - m_base);
        if (index < m_size)
            return m_data[index];
        return atBeyond(position);
    }
    int atBeyond(int64_t position)
    {
        while (position >= m_base && extend()) {
            const auto index = static_cast<uint64_t>(position - m_base);
            if (index < m_size)
                return m_data[index];
        }
        return -1;
    }
    bool within(int64_t position) { return at(position) >= 0; }
    // What the window holds from the read position on (at least one code unit inside the text).
    std::u16string_view ahead()
    {
        if (!within(m_pos))
            return {};
        const auto index = static_cast<size_t>(m_pos - m_base);
        return std::u16string_view(m_data + index, m_size - index);
    }
    bool extend()
    {
        // The window may move what it holds even when the text has ended.
        const bool extended = m_window.extend(m_holdFrom ? *m_holdFrom : m_pos);
        refresh();
        return extended;
    }
    void refresh()
    {
        m_data = m_window.data();
        m_size = m_window.size();
        m_base = m_window.base();
    }
    void advance(int64_t count) { m_pos += count; }
    std::u16string_view nextChars(int64_t position, size_t count)
    {
        if (!within(position) || !within(position + static_cast<int64_t>(count) - 1)) {
            // Near the text's end: what there is.
            size_t length = 0;
            while (length < count && within(position + static_cast<int64_t>(length)))
                ++length;
            count = length;
        }
        if (count == 0)
            return {};
        return std::u16string_view(m_data + (position - m_base), count);
    }
    std::u16string_view lastChars(size_t count) const
    {
        const std::u16string_view whole = m_window.whole();
        return whole.substr(whole.size() - std::min(whole.size(), count));
    }

    // Sink calls, none while a value is read only to be skipped (a member named twice).
    bool heard() const { return m_skipping == 0; }
    void keyPart(std::u16string_view part)
    {
        m_names.append(part);
        if (heard())
            m_sink.key(part);
    }

    void log(std::u16string text, int64_t restFrom = 0) { m_log.push_back(LogEntry { std::move(text), restFrom }); }
    void logFailure(std::u16string_view context);
    static std::u16string decimalText(int64_t number)
    {
        const std::string ascii = std::to_string(number);
        return std::u16string(ascii.begin(), ascii.end());
    }

    void keepPace()
    {
        if (m_pos >= m_nextPace) {
            m_nextPace = m_pos + m_paceInterval;
            m_pace(m_pos);
        }
    }

    TextWindow& m_window;
    Sink& m_sink;
    const char16_t* m_data = nullptr;
    size_t m_size = 0;
    int64_t m_base = 1;
    int64_t m_pos = 1;
    // Set while a number is read: it is held whole, from there on.
    std::optional<int64_t> m_holdFrom;
    int m_depth = 0;
    int m_skipping = 0;
    std::optional<ErrorNumber> m_pending;
    const bool m_keepsLog;
    std::vector<LogEntry> m_log;
    bool m_invalidJson = false;
    MemberNames m_names;
    std::optional<int64_t> m_numberTooLarge;
    std::optional<TextPlace> m_numberTooLargePlace;
    std::function<void(int64_t)> m_pace;
    int64_t m_paceInterval = 1;
    int64_t m_nextPace = std::numeric_limits<int64_t>::max();
};

namespace reading {

inline bool isNumberChar(int c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

// Names are mostly runs of these: looked up in a table.
inline constexpr auto specialNameChars = [] {
    std::array<bool, 128> table {};
    for (const char16_t c : u"\"':\t\r\n ")
        table[c] = true;
    table[0] = false; // the terminator above
    return table;
}();

inline bool isOrdinaryNameChar(char16_t c)
{
    return c >= specialNameChars.size() || !specialNameChars[c];
}

// What a backslash and `e` stand for in a string, for the short escapes and "\'"; -1 for any other.
inline int shortEscapeValue(int e)
{
    if (e == u'\'')
        return e;
    for (const ShortEscape& escape : shortEscapes) {
        if (escape.letter == e)
            return escape.character;
    }
    return -1;
}

inline int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace reading

template <typename Sink> bool ValueReader<Sink>::readValue(int64_t& position)
{
    m_log.clear();
    m_invalidJson = false;
    m_pending.reset();
    m_depth = 0;
    m_pos = position;
    SkipFiller();
    bool read = true;
    // A last non-filler character that is also the text's last yields nothing.
    if (!within(m_pos + 1)) {
        m_log.clear();
        m_invalidJson = true;
        read = false;
    } else if (at(m_pos) == u'[') {
        ReadArray();
    } else {
        ReadObject();
    }
    position = m_pos;
    return read;
}

template <typename Sink> void ValueReader<Sink>::ReadObject()
{
    DepthGuard depth(m_depth);
    if (heard())
        m_sink.beginObject();
    m_names.openObject();
    SkipFiller();
    advance(1); // over the opening brace, or whatever stands there
    for (;;) {
        keepPace();
        SkipFiller();
        const int c = at(m_pos);
        if (c == u'}') {
            advance(1);
            break;
        }
        if (c == u',' || c == u'[')
            break;
        if (c < 0) {
            if (m_keepsLog)
                log(u"Missing '}': " + std::u16string(lastChars(20)));
            break;
        }
        const std::optional<int64_t> invalidKey = ReadKey();
        const bool named = m_names.addName();
        if (invalidKey && m_keepsLog)
            log(u"Invalid Key at position " + decimalText(*invalidKey) + u" : " + std::u16string(m_names.lastName()));
        m_pending.reset();
        // A member named again is read, then left out: it ends the object, as any failing member does.
        m_skipping += named ? 0 : 1;
        bool failed = false;
        try {
            ReadValue();
        } catch (const RuntimeError& failure) {
            m_pending = failure.number();
            failed = true;
        }
        if (!named) {
            m_skipping -= 1;
            if (!m_pending)
                m_pending = ErrorNumber::DuplicateKey;
        }
        if ((failed || !named) && heard())
            m_sink.dropEntry();
        if (m_pending) {
            if (m_keepsLog)
                logFailure(m_names.lastName());
            break;
        }
    }
    m_names.closeObject();
    if (heard())
        m_sink.endContainer();
}

template <typename Sink> void ValueReader<Sink>::ReadArray()
{
    DepthGuard depth(m_depth);
    if (heard())
        m_sink.beginArray();
    SkipFiller();
    if (at(m_pos) != u'[') {
        if (m_keepsLog)
            log(u"Invalid Array at position " + decimalText(m_pos) + u" : " + std::u16string(nextChars(m_pos, 20)));
    } else {
        advance(1);
        for (;;) {
            keepPace();
            SkipFiller();
            const int c = at(m_pos);
            if (c == u']') {
                advance(1);
                break;
            }
            if (c == u',') {
                advance(1);
                SkipFiller();
            } else if (c < 0) {
                if (m_keepsLog)
                    log(u"Missing ']': " + std::u16string(lastChars(20)));
                break;
            }
            m_pending.reset();
            const int64_t before = m_pos;
            try {
                ReadValue();
            } catch (const RuntimeError& failure) {
                m_pending = failure.number();
                if (heard())
                    m_sink.dropEntry();
            }
            if (m_pending) {
                if (m_keepsLog)
                    logFailure(nextChars(m_pos, 20));
                break;
            }
            // An invalid literal leaves the position on itself; reading it again would never end.
            if (m_pos == before && within(m_pos))
                break;
        }
    }
    if (heard())
        m_sink.endContainer();
}

template <typename Sink> void ValueReader<Sink>::ReadValue()
{
    SkipFiller();
    switch (at(m_pos)) {
    case u'{':
        ReadObject();
        break;
    case u'[':
        ReadArray();
        break;
    case u'"':
    case u'\'':
        ReadString();
        break;
    case u't':
    case u'f':
        ReadBoolean();
        break;
    case u'n':
        ReadNull();
        break;
    default:
        ReadNumber();
        break;
    }
}

template <typename Sink> void ValueReader<Sink>::ReadString()
{
    using reading::hexDigitValue;
    const bool hear = heard();
    if (hear)
        m_sink.beginString();
    const auto put = [&](char16_t c) {
        if (hear)
            m_sink.stringPart(std::u16string_view(&c, 1));
    };
    SkipFiller();
    const int quote = at(m_pos);
    advance(1);
    for (;;) {
        const std::u16string_view rest = ahead();
        if (rest.empty())
            break; // the end of the text came first: keep what was collected
        const char16_t c = rest.front();
        if (c == u'\\') {
            advance(1);
            const int e = at(m_pos);
            if (e == u'u') {
                advance(1);
                unsigned value = 0;
                for (char16_t h : nextChars(m_pos, 4)) {
                    if (h == u' ' || h == u'\t' || h == u'\n')
                        continue;
                    const int digit = hexDigitValue(h);
                    if (digit < 0)
                        break;
                    value = value * 16 + static_cast<unsigned>(digit);
                }
                put(static_cast<char16_t>(value));
                advance(4); // even over fewer digits, and so possibly over the closing quote
            } else if (const int value = reading::shortEscapeValue(e); value >= 0) {
                put(static_cast<char16_t>(value));
                advance(1);
            }
            // Otherwise the character after the backslash is read as an ordinary one.
        } else if (c == quote) {
            advance(1);
            break;
        } else {
            // Take the run up to the next quote or backslash, or the window's end, at once.
            size_t end = 1;
            while (end < rest.size() && rest[end] != u'\\' && rest[end] != quote)
                ++end;
            if (hear)
                m_sink.stringPart(rest.substr(0, end));
            advance(static_cast<int64_t>(end));
        }
    }
    if (hear)
        m_sink.endString();
}

template <typename Sink> void ValueReader<Sink>::ReadNumber()
{
    SkipFiller();
    const int64_t start = m_pos;
    m_holdFrom = start;
    int c;
    while ((c = at(m_pos)) >= 0 && reading::isNumberChar(c))
        advance(1);
    m_holdFrom.reset();
    if (c < 0) {
        // Cut off by the end of the text: not converted.
        if (heard())
            m_sink.empty();
        return;
    }
    const std::u16string_view text(m_data + (start - m_base), static_cast<size_t>(m_pos - start));
    if (Decimal::isCanonical(text)) {
        if (heard())
            m_sink.numberText(text);
        return;
    }
    Decimal number;
    try {
        number = Decimal::parse(text);
    } catch (const RuntimeError& failure) {
        if (failure.number() == ErrorNumber::Overflow && !m_numberTooLarge) {
            m_numberTooLarge = start;
            m_numberTooLargePlace = m_window.placeOf(start);
        }
        throw;
    }
    if (heard())
        m_sink.number(number);
}

template <typename Sink> void ValueReader<Sink>::ReadBoolean()
{
    SkipFiller();
    bool value = false;
    if (nextChars(m_pos, 4) == u"true") {
        advance(4);
        value = true;
    } else if (nextChars(m_pos, 5) == u"false") {
        advance(5);
    } else if (m_keepsLog) {
        log(u"Invalid Boolean at position " + decimalText(m_pos) + u" : ", m_pos);
    }
    if (heard())
        m_sink.boolean(value);
}

template <typename Sink> void ValueReader<Sink>::ReadNull()
{
    SkipFiller();
    if (nextChars(m_pos, 4) == u"null") {
        advance(4);
        if (heard())
            m_sink.null();
        return;
    }
    if (m_keepsLog)
        log(u"Invalid null value at position " + decimalText(m_pos) + u" : ", m_pos);
    if (heard())
        m_sink.empty();
}

template <typename Sink> std::optional<int64_t> ValueReader<Sink>::ReadKey()
{
    bool inDouble = false;
    bool inSingle = false;
    SkipFiller();
    if (readPlainQuotedKey())
        return std::nullopt;
    for (;;) {
        const std::u16string_view rest = ahead();
        if (rest.empty())
            return std::nullopt;
        const char16_t c = rest.front();
        if (c == u'"' || c == u'\'') {
            advance(1);
            bool& inQuote = c == u'"' ? inDouble : inSingle;
            inQuote = !inQuote;
            if (!inQuote) {
                SkipFiller();
                if (at(m_pos) != u':')
                    return m_pos;
            }
        } else if (c == u':') {
            advance(1);
            if (!inDouble && !inSingle)
                return std::nullopt;
            keyPart(u":");
        } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            advance(1); // blanks are dropped everywhere in a name
        } else {
            // Take the run of ordinary characters, up to the window's end, at once.
            size_t end = 1;
            while (end < rest.size() && reading::isOrdinaryNameChar(rest[end]))
                ++end;
            keyPart(rest.substr(0, end));
            advance(static_cast<int64_t>(end));
        }
    }
}

// The common form "name": with nothing in the quotes that the general loop treats specially, taken in
// one step when the window holds it. Leaves everything untouched and returns false otherwise: the
// general loop gives the same name.
template <typename Sink> bool ValueReader<Sink>::readPlainQuotedKey()
{
    const std::u16string_view rest = ahead();
    if (rest.empty() || rest.front() != u'"')
        return false;
    size_t end = 1;
    while (end < rest.size() && reading::isOrdinaryNameChar(rest[end]))
        ++end;
    if (end + 1 >= rest.size() || rest[end] != u'"' || rest[end + 1] != u':')
        return false;
    keyPart(rest.substr(1, end - 1));
    advance(static_cast<int64_t>(end) + 2); // the name, its quotes and the colon
    return true;
}

template <typename Sink> void ValueReader<Sink>::skipFillerScan()
{
    bool pending = false; // a "/" or "*" was seen and may start or end a comment
    bool inComment = false;
    bool inBlock = false;
    for (int c; (c = at(m_pos)) >= 0; advance(1)) {
        switch (c) {
        case u'\r':
        case u'\n':
            if (!inBlock)
                pending = inComment = false;
            break;
        case u'\t':
        case u' ':
        case u'(':
        case u')':
            break;
        case u'/':
            if (!inBlock) {
                if (pending) {
                    pending = false;
                    inComment = true;
                } else {
                    pending = true;
                    inComment = inBlock = false;
                }
            } else if (pending) {
                inBlock = pending = inComment = false;
            }
            break;
        case u'*':
            if (pending) {
                pending = false;
                inComment = inBlock = true;
            } else {
                pending = true;
            }
            break;
        default:
            if (!inComment)
                return;
            break;
        }
    }
}

template <typename Sink> void ValueReader<Sink>::logFailure(std::u16string_view context)
{
    const char* description = describeError(*m_pending);
    log(std::u16string(description, description + std::char_traits<char>::length(description)) + u": "
        + std::u16string(context));
}

} // namespace JSON
