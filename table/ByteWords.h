#pragma once

#include <bit>
#include <cstddef>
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

inline uint32_t loadHalfWord(const char* bytes)
{
    uint32_t half;
    std::memcpy(&half, bytes, 4);
    return half;
}

// The bytes of a short text of 4 to 8 bytes in one word: its first four and its last four, which may
// overlap (each byte is in the word at least once).
inline uint64_t loadShort(const char* bytes, size_t size)
{
    return uint64_t(loadHalfWord(bytes)) | uint64_t(loadHalfWord(bytes + size - 4)) << 32;
}

// Copies `size` bytes, a word at a time, without calling out for the few bytes of a typical field: the
// last word may overlap the one before, within both texts.
inline void copyBytes(char* to, const char* from, size_t size)
{
    if (size >= 8) {
        if (size > 64) {
            std::memcpy(to, from, size);
            return;
        }
        for (size_t at = 0; at + 8 < size; at += 8)
            std::memcpy(to + at, from + at, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        const uint32_t first = loadHalfWord(from);
        const uint32_t last = loadHalfWord(from + size - 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + size - 4, &last, 4);
    } else {
        for (size_t at = 0; at < size; ++at)
            to[at] = from[at];
    }
}

// Whether the `size` bytes at `first` and `second` are the same, a word at a time for the few bytes of a
// typical key (the last word may overlap the one before).
inline bool sameBytes(const char* first, const char* second, size_t size)
{
    if (size >= 8) {
        if (size > 64)
            return std::memcmp(first, second, size) == 0;
        for (size_t at = 0; at + 8 < size; at += 8) {
            if (loadWord(first + at) != loadWord(second + at))
                return false;
        }
        return loadWord(first + size - 8) == loadWord(second + size - 8);
    }
    if (size >= 4)
        return loadShort(first, size) == loadShort(second, size);
    for (size_t at = 0; at < size; ++at) {
        if (first[at] != second[at])
            return false;
    }
    return true;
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

// Whether a word's lowest flag is its first matching byte: on a big-endian machine the later bytes are
// the lower ones, so flags could stand before the first, and bytes must be looked at one at a time.
inline constexpr bool lowestFlagIsFirst = std::endian::native == std::endian::little;

// Where in its word the first flagged byte stands (`flags` not 0; see lowestFlagIsFirst).
inline size_t firstFlagged(uint64_t flags)
{
    return static_cast<size_t>(std::countr_zero(flags)) / 8;
}

} // namespace Table
