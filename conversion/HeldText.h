#pragma once

#include "table/TableStreams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Main {

// UTF-16 text held until it can be used: in memory while it is short, and on in a scratch file once it
// grows past `memoryLength` code units, so that a text as long as the input never fills memory. Without
// a way to make scratch files it stays in memory. The file keeps each stretch in one byte a code unit
// when it can (most long texts are ASCII), else two.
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
    // Goes on with all of `rest`, which is left empty: a text in a file is taken over, not copied.
    void takeOver(HeldText& rest);
    uint64_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_memory.clear();
        m_size = 0;
        if (m_spill || !m_head.empty() || m_memory.capacity() > m_memoryLength)
            dropSpill();
    }

    // Calls `visit` with the whole text, in order, a stretch at a time. Throws FileError when the
    // scratch file cannot be read back.
    template <typename Visit> void forEachStretch(Visit visit)
    {
        if (!m_head.empty())
            visit(std::u16string_view(m_head));
        if (m_spill)
            readBack(visit);
        else if (!m_memory.empty())
            visit(std::u16string_view(m_memory));
    }

private:
    void spill();
    void dropSpill();
    template <typename Visit> void readBack(Visit& visit);
    size_t readBackStretch();
    void readFully(char* into, size_t size);

    Table::ScratchFactory m_scratch;
    size_t m_memoryLength;
    std::u16string m_head; // what came before the file (see takeOver)
    std::unique_ptr<Table::ScratchFile> m_spill;
    std::u16string m_memory; // what comes after the file
    uint64_t m_size = 0;
    std::string m_bytes; // a stretch read back
    std::u16string m_block;
};

template <typename Visit> void HeldText::readBack(Visit& visit)
{
    spill();
    m_spill->rewind();
    while (const size_t length = readBackStretch())
        visit(std::u16string_view(m_block.data(), length));
}

} // namespace Main
