#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A text buffer that grows in whole chunks, so that a long run of small appends stays linear.
// Sizes are kept as byte counts (two bytes a UTF-16 code unit) in signed 32-bit fields; a size
// beyond that range raises error 6 (overflow). Offsets and lengths outside the content raise
// error 9 (subscript out of range). Both leave the builder unchanged.
class cStringBuilder
{
public:
    // Characters of content.
    int32_t Length() const { return m_used / 2; }
    // Characters the buffer holds before it must grow.
    int32_t Capacity() const { return m_allocated / 2; }
    // Growth step in characters (8,192 for a new builder).
    int32_t ChunkSize() const { return m_chunkSize / 2; }
    // Sets the growth step; raises error 5 for a value below 1, error 6 when twice it overflows.
    void ChunkSize(int32_t iChunkSize);

    std::u16string toString() const;
    // Replaces the content; an empty text gives all storage back.
    void TheString(std::u16string_view sThis);
    void Clear();

    void Append(std::u16string_view sThis);
    void AppendByVal(std::u16string sThis) { Append(sThis); }
    // Appends the text and then CR LF.
    void AppendNL(std::u16string_view sThis);
    // Inserts at a 0-based offset from 0 to Length; raises error 9 outside that.
    void Insert(int32_t iIndex, std::u16string_view sThis);
    void InsertByVal(int32_t iIndex, std::u16string sThis) { Insert(iIndex, sThis); }
    // Removes lLen characters from the 0-based offset iIndex; raises error 9 outside the content.
    void Remove(int32_t iIndex, int32_t lLen);

    // 1-based position of the first match in the content at or after lStartIndex (from 1 when it is 0
    // or below), or 0 when there is none; an empty text is never found. compare: 0 compares code units
    // exactly, 1 ignores case; other values raise error 5.
    int32_t Find(std::u16string_view sToFind, int32_t lStartIndex, int32_t compare) const;
    // Gives back spare room beyond one chunk.
    void HeapMinimize();

private:
    // Grows the buffer by whole chunks until it holds at least neededBytes.
    void reserveBytes(int64_t neededBytes);

    // Holds just the content; its storage is reserved for m_allocated / 2 code units. Spare room is
    // never read, so it is not filled.
    std::u16string m_buffer;
    int32_t m_chunkSize = 16384;
    int32_t m_used = 0;
    int32_t m_allocated = 0;
};
