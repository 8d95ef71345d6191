#include "TextPlace.h"

#include <algorithm>
#include <cstring>

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the last line break of `text` is (npos: none), and how many lines the breaks before it end; a CR
// right before the text (`afterCarriageReturn`) makes an LF at its start end none.
template <typename Char>
std::pair<size_t, uint64_t> lineBreaks(std::basic_string_view<Char> text, bool afterCarriageReturn)
{
    if constexpr (sizeof(Char) == 1) {
        // Line feeds found with memchr and carriage returns counted with std::count, which read many
        // bytes at a time: an LF right after a CR ends no line of its own.
        const char* begin = text.data();
        const char* end = begin + text.size();
        size_t last = std::string_view::npos;
        uint64_t lines = 0;
        for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr;
             ++at) {
            if (!(at > begin ? at[-1] == '\r' : afterCarriageReturn))
                ++lines;
            last = static_cast<size_t>(at - begin);
        }
        const auto carriageReturns = static_cast<uint64_t>(std::count(begin, end, '\r'));
        if (carriageReturns > 0) {
            lines += carriageReturns;
            const size_t lastReturn = text.rfind('\r');
            last = last == std::string_view::npos ? lastReturn : std::max(last, lastReturn);
        }
        return { last, lines };
    } else {
        size_t last = std::basic_string_view<Char>::npos;
        uint64_t lines = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const Char c = text[i];
            if (c == Char('\r') || (c == Char('\n') && !(i > 0 ? text[i - 1] == Char('\r') : afterCarriageReturn)))
                ++lines;
            if (c == Char('\r') || c == Char('\n'))
                last = i;
        }
        return { last, lines };
    }
}

} // namespace

template <typename Char> void TextPlace::advanceLines(std::basic_string_view<Char> text)
{
    if (text.empty())
        return;
    const auto [lastBreak, lines] = lineBreaks(text, m_afterCarriageReturn);
    if (lastBreak != std::basic_string_view<Char>::npos) {
        m_line += lines;
        m_column = 1;
        m_afterHighSurrogate = false;
        m_afterCarriageReturn = text[lastBreak] == Char('\r');
        text.remove_prefix(lastBreak + 1);
        if (text.empty())
            return;
    }
    m_afterCarriageReturn = false;
    if constexpr (sizeof(Char) == 1) {
        m_column += static_cast<uint64_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
    } else {
        for (const Char c : text) {
            const bool low = c >= 0xDC00 && c <= 0xDFFF;
            if (!low || !m_afterHighSurrogate)
                ++m_column;
            m_afterHighSurrogate = c >= 0xD800 && c <= 0xDBFF;
        }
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
