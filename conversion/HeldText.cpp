/*
 * Spills HeldText's memory to a scratch file as stretches, each a length-and-width header followed
 * by its units, and reads them back in order. spill writes the in-memory tail as one stretch,
 * using one byte a unit when every unit's high byte is zero. readBackStretch reverses that, and
 * readFully turns a scratch file that ends too soon into a FileError. takeOver can move another
 * HeldText's whole file across, placing this one's memory in the head before it.
 */
#include "HeldText.h"

#include "FileError.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace Main {
namespace {

// Each stretch in the file: its length in code units and its width, then its units.
struct StretchHeader
{
    uint32_t length;
    uint32_t width;
};

} // namespace

HeldText::HeldText(Table::ScratchFactory scratch, size_t memoryLength)
    : m_scratch(std::move(scratch))
    , m_memoryLength(memoryLength)
{
}

HeldText::~HeldText() = default;

void HeldText::dropSpill()
{
    m_spill.reset();
    m_head.clear();
    m_head.shrink_to_fit();
    m_memory.shrink_to_fit(); // room made past the bound is not kept on
}

void HeldText::takeOver(HeldText& rest)
{
    // Appended stretch by stretch when this one already has a file, whose order must be kept, or
    // when rest has none; only a text without a file, going before one with a file, takes that
    // file over.
    if (m_spill || !rest.m_spill) {
        rest.forEachStretch([&](std::u16string_view stretch) { append(stretch); });
    } else {
        // What this holds is all in memory: it goes before the file.
        m_head.append(m_memory);
        // rest's own head also came before its file, so it follows this text's units.
        m_head.append(rest.m_head);
        m_memory = std::move(rest.m_memory);
        m_spill = std::move(rest.m_spill);
        m_size += rest.m_size;
    }
    rest.clear();
}

void HeldText::spill()
{
    if (m_memory.empty())
        return;
    if (!m_spill)
        m_spill = m_scratch();
    // Looked at whole, without stopping early, so that it is vector code.
    char16_t wide = 0;
    // For example, 'é' (0x00E9) leaves wide at zero and the stretch is narrowed, while 'ā'
    // (0x0101) sets 0x0100 and the stretch keeps two bytes a unit.
    for (const char16_t c : m_memory)
        wide |= c & 0xFF00;
    const bool narrow = wide == 0;
    const StretchHeader header { static_cast<uint32_t>(m_memory.size()), narrow ? 1u : 2u };
    m_spill->write(std::string_view(reinterpret_cast<const char*>(&header), sizeof header));
    if (narrow) {
        m_bytes.resize(m_memory.size());
        std::transform(
            m_memory.begin(), m_memory.end(), m_bytes.begin(), [](char16_t c) { return static_cast<char>(c); });
        m_spill->write(m_bytes);
    } else {
        m_spill->write(
            std::string_view(reinterpret_cast<const char*>(m_memory.data()), m_memory.size() * sizeof(char16_t)));
    }
    m_memory.clear();
}

void HeldText::readFully(char* into, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const size_t read = m_spill->read(into + got, size - got);
        if (read == 0)
            throw FileError(QStringLiteral("Cannot read back a temporary file: it ended too soon"));
        got += read;
    }
}

size_t HeldText::readBackStretch()
{
    StretchHeader header {};
    const size_t read = m_spill->read(reinterpret_cast<char*>(&header), sizeof header);
    // A clean end of file between stretches ends the read-back; a header cut short is completed or
    // fails in readFully.
    if (read == 0)
        return 0;
    if (read < sizeof header)
        readFully(reinterpret_cast<char*>(&header) + read, sizeof header - read);
    m_block.resize(header.length);
    if (header.width == 1) {
        m_bytes.resize(header.length);
        readFully(m_bytes.data(), m_bytes.size());
        std::transform(m_bytes.begin(), m_bytes.end(), m_block.begin(),
            [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    } else {
        readFully(reinterpret_cast<char*>(m_block.data()), m_block.size() * sizeof(char16_t));
    }
    return header.length;
}

} // namespace Main
