#pragma once

#include <cstdint>
#include <cstring>

// Bytes looked at eight at a time, as one 64-bit word. The tests flag a byte by setting its high bit; they
// flag no byte before the first one that matches (later ones may be flagged wrongly), so on a
// little-endian machine the lowest flag is exact.
namespace Table {

inline uint64_t loadWord(const char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// The bytes of `word` below `bound` (at most 0x80).
inline uint64_t bytesBelow(uint64_t word, unsigned char bound)
{
    constexpr uint64_t ones = 0x0101010101010101;
    return (word - ones * bound) & ~word & (ones * 0x80);
}

// The bytes of `word` that are `c`.
inline uint64_t bytesEqual(uint64_t word, char c)
{
    return bytesBelow(word ^ (0x0101010101010101 * static_cast<unsigned char>(c)), 1);
}

} // namespace Table
