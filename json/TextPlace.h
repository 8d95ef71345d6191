#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The offset of the last CR or LF in `text`, or npos: where its last line ends.
size_t lastLineBreak(std::string_view text);

// Where in a text something stands, as people count it: lines from 1 (CR LF, LF and CR each end one) and
// columns from 1 in characters (a character beyond U+FFFF is one column, whether it takes four UTF-8
// bytes or two UTF-16 code units; a tab is one column). Text is counted a piece at a time, so a CR LF or
// a surrogate pair may be cut between two pieces.
class TextPlace
{
public:
    uint64_t line() const { return m_line; }
    uint64_t column() const { return m_column; }

    // Moves past UTF-8 bytes (a byte that is not UTF-8 counts as a character).
    void advance(std::string_view utf8);
    // Moves past UTF-16 code units.
    void advance(std::u16string_view utf16);

    // "line L, column C"
    std::string describe() const;

    // The place of `offset` (code units) in a whole text.
    static TextPlace of(std::string_view utf8, size_t offset);
    static TextPlace of(std::u16string_view utf16, size_t offset);

private:
    template <typename Char> void advanceLines(std::basic_string_view<Char> text);
    // Moves the column past UTF-8 bytes of one line.
    void countColumns(std::string_view utf8);

    uint64_t m_line = 1;
    uint64_t m_column = 1;
    bool m_afterCarriageReturn = false; // an LF next ends no further line
    bool m_afterHighSurrogate = false; // a low surrogate next is the same character
    // The UTF-8 character under way: the bytes still to come, those seen, the range of the next.
    uint8_t m_continuationsDue = 0;
    uint8_t m_continuationsSeen = 0;
    unsigned char m_nextLow = 0x80;
    unsigned char m_nextHigh = 0xBF;
};
