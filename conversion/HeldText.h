#pragma once

#include "table/TableStreams.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Main {

// UTF-16 text held until it can be used: in memory while it is short, and on in a scratch file once it
// grows past `memoryLength` code units, so that a text as long as the input never fills memory. Without
// a way to make scratch files it stays in memory.
class HeldText
{
public:
    explicit HeldText(Table::ScratchFactory scratch = {}, size_t memoryLength = size_t(1) << 20);
    ~HeldText();
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;

    void append(std::u16string_view text)
    {
        if (m_memory.size() + text.size() > m_memoryLength && m_scratch)
            spill();
        m_memory.append(text);
        m_size += text.size();
    }
    uint64_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_memory.clear();
        m_size = 0;
        if (m_spill || m_memory.capacity() > m_memoryLength)
            dropSpill();
    }

    // Calls `visit` with the whole text, in order, a stretch at a time. Throws FileError when the
    // scratch file cannot be read back.
    template <typename Visit> void forEachStretch(Visit visit)
    {
        if (m_spill)
            readBack(visit);
        else if (!m_memory.empty())
            visit(std::u16string_view(m_memory));
    }

private:
    void spill();
    void dropSpill();
    template <typename Visit> void readBack(Visit& visit);
    size_t readBackBlock();

    Table::ScratchFactory m_scratch;
    size_t m_memoryLength;
    std::u16string m_memory;
    uint64_t m_size = 0;
    std::unique_ptr<Table::ScratchFile> m_spill;
    std::u16string m_block; // a stretch read back
};

template <typename Visit> void HeldText::readBack(Visit& visit)
{
    spill();
    m_spill->rewind();
    while (const size_t length = readBackBlock())
        visit(std::u16string_view(m_block.data(), length));
}

} // namespace Main
