#include "TextPlace.h"

#include "Utf8Lead.h"

#include <algorithm>
#include <cstring>

namespace {

// How many characters of `text` are LF, and how many CR: one pass.
template <typename Char> std::pair<uint64_t, uint64_t> countLineBreaks(std::basic_string_view<Char> text)
{
    // Byte-sized counts cannot overflow in a chunk of 240, a whole number of vectors of any width: the
    // loop becomes vector code.
    constexpr size_t chunk = 240;
    uint64_t lineFeeds = 0;
    uint64_t carriageReturns = 0;
    const Char* at = text.data();
    size_t left = text.size();
    for (; left >= chunk; left -= chunk, at += chunk) {
        uint8_t feeds = 0;
        uint8_t returns = 0;
        for (size_t i = 0; i < chunk; ++i) {
            feeds = static_cast<uint8_t>(feeds + (at[i] == Char('\n')));
            returns = static_cast<uint8_t>(returns + (at[i] == Char('\r')));
        }
        lineFeeds += feeds;
        carriageReturns += returns;
    }
    for (size_t i = 0; i < left; ++i) {
        lineFeeds += at[i] == Char('\n');
        carriageReturns += at[i] == Char('\r');
    }
    return { lineFeeds, carriageReturns };
}

// Where the last line break of `text` is (npos: none), and how many lines the breaks before it end; a CR
// right before the text (`afterCarriageReturn`) makes an LF at its start end none.
template <typename Char>
std::pair<size_t, uint64_t> lineBreaks(std::basic_string_view<Char> text, bool afterCarriageReturn)
{
    if constexpr (sizeof(Char) == 1) {
        // Every LF and every CR ends a line, but an LF right after a CR: counted in one pass of vector
        // code, the CR LF pairs looked for only where there are CRs, which are rare.
        const char* begin = text.data();
        const char* end = begin + text.size();
        const auto [lineFeeds, carriageReturns] = countLineBreaks(text);
        uint64_t lines = lineFeeds + carriageReturns;
        if (lines == 0)
            return { std::string_view::npos, 0 };
        if (afterCarriageReturn && text.front() == '\n')
            --lines;
        if (carriageReturns > 0 && lineFeeds > 0) {
            for (const char* at = begin;
                 (at = static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)))) != nullptr;
                 ++at) {
                if (at + 1 < end && at[1] == '\n')
                    --lines;
            }
        }
        return { lastLineBreak(text), lines };
    } else {
        const auto [lineFeeds, carriageReturns] = countLineBreaks(text);
        uint64_t lines = lineFeeds + carriageReturns;
        if (lines == 0)
            return { std::basic_string_view<Char>::npos, 0 };
        if (afterCarriageReturn && text.front() == Char('\n'))
            --lines;
        if (carriageReturns > 0 && lineFeeds > 0) {
            for (size_t i = 0; i + 1 < text.size(); ++i)
                lines -= text[i] == Char('\r') && text[i + 1] == Char('\n');
        }
        return { text.find_last_of(std::basic_string_view<Char>(u"\r\n", 2)), lines };
    }
}

} // namespace

size_t lastLineBreak(std::string_view text)
{
    // The last line is most often short: its bytes are looked at from the end. Past a few, blocks are
    // looked through with memchr, which reads many bytes at a time: a long text without line breaks is
    // crossed fast.
    constexpr size_t nearEnd = 256;
    size_t end = text.size();
    for (const size_t stop = end > nearEnd ? end - nearEnd : 0; end > stop; --end) {
        if (text[end - 1] == '\n' || text[end - 1] == '\r')
            return end - 1;
    }
    constexpr size_t block = 4096;
    while (end > 0) {
        const size_t begin = end > block ? end - block : 0;
        const char* const stop = text.data() + end;
        const char* last = nullptr;
        for (const char c : { '\n', '\r' }) {
            for (const char* at = text.data() + begin;
                 (at = static_cast<const char*>(std::memchr(at, c, static_cast<size_t>(stop - at)))) != nullptr; ++at)
                last = std::max(last, at);
        }
        if (last)
            return static_cast<size_t>(last - text.data());
        end = begin;
    }
    return std::string_view::npos;
}

template <typename Char> void TextPlace::advanceLines(std::basic_string_view<Char> text)
{
    if (text.empty())
        return;
    const auto [lastBreak, lines] = lineBreaks(text, m_afterCarriageReturn);
    if (lastBreak != std::basic_string_view<Char>::npos) {
        m_line += lines;
        m_column = 1;
        m_afterHighSurrogate = false;
        m_continuationsDue = 0; // what a character cut short by the break left counts on its own line
        m_continuationsSeen = 0;
        m_afterCarriageReturn = text[lastBreak] == Char('\r');
        text.remove_prefix(lastBreak + 1);
        if (text.empty())
            return;
    }
    m_afterCarriageReturn = false;
    if constexpr (sizeof(Char) == 1) {
        countColumns(text);
    } else {
        // Every code unit is a column but a low surrogate right after a high one. Most text has no
        // surrogates at all, which one pass of vector code tells.
        const auto isLow = [](Char c) { return c >= 0xDC00 && c <= 0xDFFF; };
        const auto isHigh = [](Char c) { return c >= 0xD800 && c <= 0xDBFF; };
        size_t surrogates = 0;
        for (const Char c : text)
            surrogates += (c & 0xF800) == 0xD800;
        uint64_t pairs = 0;
        if (surrogates > 0) {
            pairs = m_afterHighSurrogate && isLow(text[0]) ? 1 : 0;
            for (size_t i = 1; i < text.size(); ++i)
                pairs += static_cast<uint64_t>(isLow(text[i])) & static_cast<uint64_t>(isHigh(text[i - 1]));
        }
        m_column += text.size() - pairs;
        m_afterHighSurrogate = isHigh(text.back());
    }
}

void TextPlace::countColumns(std::string_view utf8)
{
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        // ASCII eight bytes at a time: most text is.
        uint64_t word = 0;
        if (m_continuationsDue == 0 && end - at >= 8
            && (std::memcpy(&word, at, 8), (word & 0x8080808080808080u) == 0)) {
            m_column += 8;
            at += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*at);
        if (m_continuationsDue > 0) {
            if (byte >= m_nextLow && byte <= m_nextHigh) {
                --m_continuationsDue;
                ++m_continuationsSeen;
                m_nextLow = 0x80;
                m_nextHigh = 0xBF;
                ++at;
                continue;
            }
            // A character cut short: each of its bytes is a character, as a decoder makes each a U+FFFD.
            m_column += m_continuationsSeen;
            m_continuationsDue = 0;
        }
        ++at;
        ++m_column;
        m_continuationsSeen = 0;
        // Any byte that cannot start a character is a character of its own.
        const Utf8Lead lead = utf8Lead(byte);
        m_continuationsDue = static_cast<uint8_t>(lead.continuations);
        m_nextLow = lead.low;
        m_nextHigh = lead.high;
    }
}

void TextPlace::advance(std::string_view utf8)
{
    advanceLines(utf8);
}

void TextPlace::advance(std::u16string_view utf16)
{
    advanceLines(utf16);
}

std::string TextPlace::describe() const
{
    return "line " + std::to_string(m_line) + ", column " + std::to_string(m_column);
}

TextPlace TextPlace::of(std::string_view utf8, size_t offset)
{
    TextPlace place;
    place.advance(utf8.substr(0, std::min(offset, utf8.size())));
    return place;
}

TextPlace TextPlace::of(std::u16string_view utf16, size_t offset)
{
    TextPlace place;
    place.advance(utf16.substr(0, std::min(offset, utf16.size())));
    return place;
}
