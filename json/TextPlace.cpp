#include "TextPlace.h"

#include <algorithm>

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

template <typename Char> void TextPlace::advanceLines(std::basic_string_view<Char> text)
{
    if (text.empty())
        return;
    // Only the line breaks matter before the last one: counted without looking at each character.
    static constexpr Char breaks[] = { '\r', '\n' };
    const size_t lastBreak = text.find_last_of(std::basic_string_view<Char>(breaks, 2));
    if (lastBreak != std::basic_string_view<Char>::npos) {
        const auto head = text.substr(0, lastBreak + 1);
        uint64_t lines = static_cast<uint64_t>(std::count(head.begin(), head.end(), Char('\n')));
        if (head.find(Char('\r')) != std::basic_string_view<Char>::npos) {
            // A CR ends a line of its own unless an LF follows it; that LF then ends none.
            for (size_t i = 0; i < head.size(); ++i) {
                if (head[i] == Char('\r'))
                    ++lines;
                if (head[i] == Char('\n') && (i > 0 ? head[i - 1] == Char('\r') : m_afterCarriageReturn))
                    --lines;
            }
        } else if (m_afterCarriageReturn && head.front() == Char('\n')) {
            --lines;
        }
        m_line += lines;
        m_column = 1;
        m_afterCarriageReturn = head.back() == Char('\r');
        m_afterHighSurrogate = false;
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
