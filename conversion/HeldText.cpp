#include "HeldText.h"

#include "FileError.h"

#include <QString>

namespace Main {
namespace {

constexpr size_t readBackLength = 1 << 16;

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
    m_memory.shrink_to_fit(); // room made past the bound is not kept on
}

void HeldText::spill()
{
    if (!m_spill)
        m_spill = m_scratch();
    m_spill->write(
        std::string_view(reinterpret_cast<const char*>(m_memory.data()), m_memory.size() * sizeof(char16_t)));
    m_memory.clear();
}

size_t HeldText::readBackBlock()
{
    m_block.resize(readBackLength);
    auto* into = reinterpret_cast<char*>(m_block.data());
    const size_t wanted = readBackLength * sizeof(char16_t);
    size_t got = 0;
    while (got < wanted) {
        const size_t read = m_spill->read(into + got, wanted - got);
        if (read == 0)
            break;
        got += read;
    }
    if (got % sizeof(char16_t) != 0)
        throw FileError(QStringLiteral("Cannot read back a temporary file: it ended inside a character"));
    return got / sizeof(char16_t);
}

} // namespace Main
