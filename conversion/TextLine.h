#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace Main {

// A line of UTF-16 text that only grows at its end, written into directly: fields are short and many,
// so the flattening writes them character by character into room reserved beforehand.
class TextLine
{
public:
    TextLine() = default;
    explicit TextLine(std::u16string_view text) { append(text); }

    std::u16string_view view() const { return { m_data.get(), m_size }; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    // Drops everything from `size` on.
    void truncate(size_t size)
    {
        if (size < m_size)
            m_size = size;
    }

    void append(std::u16string_view text)
    {
        char16_t* out = reserveMore(text.size());
        for (char16_t c : text)
            *out++ = c;
        setEnd(out);
    }
    // Appends a copy of the stretch [start, start + count) of the line itself.
    void appendOwn(size_t start, size_t count)
    {
        char16_t* out = reserveMore(count);
        const char16_t* from = m_data.get() + start;
        for (size_t i = 0; i < count; ++i)
            out[i] = from[i];
        setEnd(out + count);
    }

    // Makes room for `count` more code units and returns where they go; setEnd() then says how many
    // were written.
    char16_t* reserveMore(size_t count)
    {
        if (m_capacity - m_size < count)
            grow(count);
        return m_data.get() + m_size;
    }
    void setEnd(const char16_t* end) { m_size = static_cast<size_t>(end - m_data.get()); }

private:
    void grow(size_t count);

    std::unique_ptr<char16_t[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace Main
