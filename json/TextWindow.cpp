/*
 * Holds the stretch of a text a reader is in, either a whole text viewed in place or a buffer
 * filled piece by piece from a TextSource. extend() drops the pieces lying wholly before the
 * reader's keep position, moves the rest to the buffer's front, grows the buffer when a full piece
 * no longer fits, and appends the next piece with its start and place. placeOf() advances the
 * place of the last piece starting at or before a position.
 */
#include "TextWindow.h"

#include <algorithm>
#include <cstring>

namespace JSON {

TextWindow::TextWindow(std::u16string_view whole)
    : m_data(whole.data())
    , m_size(whole.size())
{
}

TextWindow::TextWindow(TextSource& source)
    : m_source(&source)
{
}

TextWindow::~TextWindow() = default;

bool TextWindow::extend(int64_t keepFrom)
{
    if (!m_source)
        return false;
    // Pieces wholly before keepFrom go: the next piece's start says where each ends.
    size_t dropped = 0;
    // For example, with the base at 1 and pieces starting at 1 and 65537, a keepFrom of 70000
    // drops the first piece, and dropped becomes 65536.
    while (m_pieces.size() > 1 && m_pieces[1].start <= keepFrom) {
        dropped = static_cast<size_t>(m_pieces[1].start - m_base);
        m_pieces.pop_front();
    }
    const int64_t end = m_base + static_cast<int64_t>(m_size);
    // When even the last piece ends before keepFrom, every held code unit goes.
    if (!m_pieces.empty() && end <= keepFrom) {
        dropped = m_size;
        m_pieces.clear();
    }
    if (dropped > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + dropped, (m_size - dropped) * sizeof(char16_t));
        m_size -= dropped;
        m_base += static_cast<int64_t>(dropped);
    }
    if (m_capacity - m_size < TextSource::maxPiece) {
        // A value held whole (a long number) makes the window grow.
        const size_t capacity = std::max(m_capacity * 2, m_size + TextSource::maxPiece);
        auto buffer = std::make_unique<char16_t[]>(capacity);
        std::copy_n(m_buffer.get(), m_size, buffer.get());
        m_buffer = std::move(buffer);
        m_capacity = capacity;
    }
    TextPlace place;
    const size_t length = m_source->readPiece(m_buffer.get() + m_size, place);
    // The buffer may have been replaced, so the data pointer is reset even when nothing more was
    // read.
    m_data = m_buffer.get();
    if (length == 0)
        return false;
    m_pieces.push_back(Piece { end, place });
    m_size += length;
    return true;
}

TextPlace TextWindow::placeOf(int64_t position) const
{
    if (!m_source)
        return TextPlace::of(std::u16string_view(m_data, m_size), static_cast<size_t>(position - 1));
    auto piece = std::find_if(m_pieces.rbegin(), m_pieces.rend(), [&](const Piece& p) { return p.start <= position; });
    // A position before the first held piece has no known place, and an empty one is returned.
    if (piece == m_pieces.rend())
        return {};
    TextPlace place = piece->place;
    const auto from = static_cast<size_t>(piece->start - m_base);
    place.advance(std::u16string_view(m_data + from, static_cast<size_t>(position - piece->start)));
    return place;
}

} // namespace JSON
