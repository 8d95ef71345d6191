/*
 * Grows TextLine's buffer to the largest of what is needed, twice the old capacity, and 64 units,
 * copying the used part over.
 */
#include "TextLine.h"

#include <algorithm>
#include <cstring>

namespace Main {

void TextLine::grow(size_t count)
{
    // Doubling keeps appending linear overall.
    const size_t capacity = std::max({ m_size + count, m_capacity * 2, size_t(64) });
    auto data = std::make_unique_for_overwrite<char16_t[]>(capacity);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size * sizeof(char16_t));
    m_data = std::move(data);
    m_capacity = capacity;
}

} // namespace Main
