#pragma once

#include "TextPlace.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

namespace JSON {

// A text given a piece at a time, as a file is read.
class TextSource
{
public:
    static constexpr size_t maxPiece = 65536;

    virtual ~TextSource() = default;
    // Writes the next piece of the text (at most maxPiece code units) to `out`, sets `start` to where it
    // begins, and returns its length: 0 once the text has ended.
    virtual size_t readPiece(char16_t* out, TextPlace& start) = 0;
};

// The stretch of a text a reader is in: a whole text it was given, or the pieces of a source from the
// reader's position on. Positions are 1-based code-unit indices into the whole text.
class TextWindow
{
public:
    explicit TextWindow(std::u16string_view whole);
    explicit TextWindow(TextSource& source);
    ~TextWindow();
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    // What is held: the code units from position base() on.
    const char16_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    int64_t base() const { return m_base; }

    // Holds one more piece, after dropping the pieces that lie wholly before `keepFrom`. False when the
    // text has ended.
    bool extend(int64_t keepFrom);

    // Where a held position stands, as people count lines and columns.
    TextPlace placeOf(int64_t position) const;

    // The whole text when the window was given it, else empty.
    std::u16string_view whole() const { return m_source ? std::u16string_view() : std::u16string_view(m_data, m_size); }

private:
    struct Piece
    {
        int64_t start;
        TextPlace place;
    };

    TextSource* m_source = nullptr;
    const char16_t* m_data = nullptr;
    size_t m_size = 0;
    int64_t m_base = 1;
    std::unique_ptr<char16_t[]> m_buffer;
    size_t m_capacity = 0;
    std::deque<Piece> m_pieces;
};

} // namespace JSON
