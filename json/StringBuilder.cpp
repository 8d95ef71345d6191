/*
 * Implements cStringBuilder as a std::u16string plus byte counts. m_used is the content length
 * times two, and m_allocated is a byte capacity that moves only in whole chunks. Each growing edit
 * calls reserveBytes first, which checks the 32-bit limit and rounds up before the buffer is
 * touched, so a throw there leaves content and counts as they were. Find works with 1-based
 * positions and returns 0 for no match, while Insert and Remove take 0-based offsets.
 */
#include "StringBuilder.h"

#include "Error.h"

#include <algorithm>
#include <cwctype>
#include <limits>

namespace {

constexpr int64_t maxBytes = std::numeric_limits<int32_t>::max();

int64_t bytesOf(std::u16string_view text)
{
    // Doubled in 64 bits, so even a text near the limit cannot overflow before reserveBytes
    // compares it.
    return static_cast<int64_t>(text.size()) * 2;
}

char16_t foldCase(char16_t c)
{
    // ASCII letters fold without a locale call. Other units go through towlower, so for them the
    // result follows the current C locale.
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

} // namespace

void cStringBuilder::ChunkSize(int32_t iChunkSize)
{
    // A chunk below one character would stop the buffer from ever growing.
    if (iChunkSize < 1)
        throw RuntimeError(ErrorNumber::InvalidArgument);
    // Checked in 64 bits: 1,073,741,824 would double to 2^31, one past the limit.
    if (int64_t { iChunkSize } * 2 > maxBytes)
        throw RuntimeError(ErrorNumber::Overflow);
    m_chunkSize = iChunkSize * 2;
}

std::u16string cStringBuilder::toString() const
{
    return m_buffer;
}

void cStringBuilder::TheString(std::u16string_view sThis)
{
    if (sThis.empty()) {
        Clear();
        return;
    }
    // Measured against m_allocated and not m_used, because the old content is replaced; the
    // capacity never shrinks here.
    reserveBytes(bytesOf(sThis));
    m_buffer.assign(sThis);
    m_used = static_cast<int32_t>(bytesOf(sThis));
}

void cStringBuilder::Clear()
{
    m_buffer = std::u16string();
    m_used = 0;
    // Unlike Remove, Clear also zeroes m_allocated, so the next append grows from nothing by whole
    // chunks.
    m_allocated = 0;
}

void cStringBuilder::Append(std::u16string_view sThis)
{
    if (sThis.empty())
        return;
    // The sum is checked in 64 bits before anything changes, so an append past the limit throws
    // with the content untouched.
    reserveBytes(m_used + bytesOf(sThis));
    m_buffer.append(sThis);
    m_used += static_cast<int32_t>(bytesOf(sThis));
}

void cStringBuilder::AppendNL(std::u16string_view sThis)
{
    Append(sThis);
    Append(u"\r\n");
}

void cStringBuilder::Insert(int32_t iIndex, std::u16string_view sThis)
{
    // iIndex equal to Length inserts at the end.
    if (iIndex < 0 || iIndex > Length())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    if (sThis.empty())
        return;
    reserveBytes(m_used + bytesOf(sThis));
    m_buffer.insert(static_cast<size_t>(iIndex), sThis);
    m_used += static_cast<int32_t>(bytesOf(sThis));
}

void cStringBuilder::Remove(int32_t iIndex, int32_t lLen)
{
    if (iIndex < 0 || iIndex > Length())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    // The sum is taken in 64 bits so that it cannot wrap. With Length 10, iIndex 8 and lLen 3, it
    // gives 11 > 10, which throws.
    if (lLen < 0 || int64_t { iIndex } + lLen > Length())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    m_buffer.erase(static_cast<size_t>(iIndex), static_cast<size_t>(lLen));
    // The capacity stays; only HeapMinimize gives room back.
    m_used -= lLen * 2;
}

int32_t cStringBuilder::Find(std::u16string_view sToFind, int32_t lStartIndex, int32_t compare) const
{
    if (compare != 0 && compare != 1)
        throw RuntimeError(ErrorNumber::InvalidArgument);
    // Start 5 searches from buffer offset 4, and a match at offset 4 returns 5.
    const int32_t start = std::max(lStartIndex, 1);
    if (sToFind.empty() || start > Length())
        return 0;
    const std::u16string_view content(m_buffer);
    const auto from = content.begin() + (start - 1);
    auto found = content.end();
    if (compare == 0) {
        found = std::search(from, content.end(), sToFind.begin(), sToFind.end());
    } else {
        found = std::search(from, content.end(), sToFind.begin(), sToFind.end(),
            [](char16_t a, char16_t b) { return foldCase(a) == foldCase(b); });
    }
    return found == content.end() ? 0 : static_cast<int32_t>(found - content.begin()) + 1;
}

void cStringBuilder::HeapMinimize()
{
    int32_t allocated = m_allocated;
    // Steps down by whole chunks while more than one chunk would stay spare. With chunk 16384,
    // allocated 65536 and used 10000, it goes 49152, 32768, 16384 and stops with 6384 spare.
    while (allocated - m_used > m_chunkSize)
        allocated -= m_chunkSize;
    if (allocated == m_allocated)
        return;
    m_allocated = allocated;
    // shrink_to_fit is only a request, so the real storage may stay larger than the reserve that
    // follows.
    m_buffer.shrink_to_fit();
    m_buffer.reserve(static_cast<size_t>(m_allocated / 2));
}

void cStringBuilder::reserveBytes(int64_t neededBytes)
{
    if (neededBytes > maxBytes)
        throw RuntimeError(ErrorNumber::Overflow);
    if (neededBytes <= m_allocated)
        return;
    // Rounds the shortfall up to whole chunks. With allocated 0, chunk 16384 and a need of 20000
    // bytes, it takes 2 chunks, or 32768 bytes.
    const int64_t chunks = (neededBytes - m_allocated + m_chunkSize - 1) / m_chunkSize;
    const int64_t allocated = m_allocated + chunks * m_chunkSize;
    // Rounding can pass the limit even when the need itself fits, and that throws too.
    if (allocated > maxBytes)
        throw RuntimeError(ErrorNumber::Overflow);
    m_allocated = static_cast<int32_t>(allocated);
    // std::u16string grows its storage geometrically, so whole-chunk steps stay cheap for large texts.
    m_buffer.reserve(static_cast<size_t>(m_allocated / 2));
}
