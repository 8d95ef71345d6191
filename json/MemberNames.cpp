/*
 * Keeps the member names of every open object in one flat store so that a name repeated in the
 * innermost object is caught. The first heldLength units of each name go into a shared text
 * buffer. Units past that are staged 32 at a time and hashed into four lanes, and finishRestHash
 * folds the lanes into one value when the name ends. addLaterName compares a new name with its
 * object's names by a scan or, from indexFrom names on, through a hash index built on first need
 * and kept up to date after that.
 */
#include "MemberNames.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace JSON {
namespace {

constexpr size_t indexFrom = 16;
constexpr uint64_t lanePrime = 0x9E3779B97F4A7C15u;

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    return h;
}

} // namespace

void MemberNames::reserveText(size_t more)
{
    if (m_textCapacity - m_textSize >= more)
        return;
    // At least double, at least what is needed and at least 256 units: capacity 256, size 250 and
    // 10 more give max(512, 260, 256) = 512. Only the used part is copied.
    const size_t capacity = std::max({ m_textCapacity * 2, m_textSize + more, size_t(256) });
    auto texts = std::make_unique_for_overwrite<char16_t[]>(capacity);
    std::copy_n(m_texts.get(), m_textSize, texts.get());
    m_texts = std::move(texts);
    m_textCapacity = capacity;
}

void MemberNames::appendLong(std::u16string_view part)
{
    // Only units still inside the held prefix are stored. With heldLength 8, length 6 and a part
    // of 5, two are held and three are staged, while m_length grows by all five.
    const size_t held = m_length < m_heldLength ? std::min<size_t>(part.size(), m_heldLength - m_length) : 0;
    reserveText(held);
    std::copy_n(part.data(), held, m_texts.get() + m_textSize);
    m_textSize += held;
    m_length += part.size();
    part.remove_prefix(held);
    while (!part.empty()) {
        const size_t taken = std::min(part.size(), std::size(m_staged) - m_stagedCount);
        std::copy_n(part.data(), taken, m_staged + m_stagedCount);
        m_stagedCount += taken;
        part.remove_prefix(taken);
        // A full stage is absorbed and emptied, so the lanes see the rest in fixed 32-unit blocks
        // however the parts were cut.
        if (m_stagedCount == std::size(m_staged)) {
            absorbRest(m_staged, m_stagedCount);
            m_stagedCount = 0;
        }
    }
}

void MemberNames::absorbRest(const char16_t* units, size_t count)
{
    // Four units make one 64-bit word, and word k goes to lane k mod 4, so a full stage feeds each
    // lane twice.
    for (size_t word = 0; word * 4 < count; ++word) {
        uint64_t value = 0;
        // A short last word is zero-padded, since value starts at 0 and only the remaining units
        // are copied over it.
        std::memcpy(&value, units + word * 4, std::min<size_t>(4, count - word * 4) * sizeof(char16_t));
        uint64_t& lane = m_lanes[word % 4];
        lane = (lane ^ value) * lanePrime;
    }
}

uint64_t MemberNames::finishRestHash()
{
    absorbRest(m_staged, m_stagedCount);
    // Seeding with the staged count keeps a short last block apart from the same units followed by
    // zero units. The lanes are reset for the next name.
    uint64_t hash = m_stagedCount;
    for (uint64_t& lane : m_lanes) {
        hash = mix(hash ^ lane);
        lane = 0;
    }
    m_stagedCount = 0;
    return hash;
}

bool MemberNames::addLaterName()
{
    // restHash is 0 for a name that fits in the held prefix; otherwise finishRestHash also clears
    // the staging state.
    const Name name { m_start, m_length, m_length > m_heldLength ? finishRestHash() : 0 };
    m_length = 0;
    const size_t first = m_objects.back();
    const size_t count = m_names.size() - first;
    bool found = false;
    // Below indexFrom names the object's names are scanned. At 16 or more, the object's index is
    // filled from all of its names the first time and then gets each new name.
    if (count >= indexFrom) {
        Index& index = m_indexes[first];
        if (index.empty()) {
            for (size_t i = first; i < m_names.size(); ++i)
                index.emplace(hashOf(m_names[i]), i);
        }
        const uint64_t hash = hashOf(name);
        const auto [from, to] = index.equal_range(hash);
        // Equal hashes only make candidates; same confirms length, rest hash and held text.
        found = std::any_of(from, to, [&](const auto& entry) { return same(m_names[entry.second], name); });
        index.emplace(hash, m_names.size());
    } else {
        for (size_t i = first; i < m_names.size() && !found; ++i)
            found = same(m_names[i], name);
    }
    m_names.push_back(name);
    // The next name's text starts where this name's held units end.
    m_start = m_textSize;
    return !found;
}

std::u16string_view MemberNames::lastName() const
{
    return m_names.empty() ? std::u16string_view() : heldText(m_names.back());
}

std::u16string_view MemberNames::heldText(const Name& name) const
{
    return std::u16string_view(m_texts.get() + name.textStart, std::min<uint64_t>(name.length, m_heldLength));
}

bool MemberNames::same(const Name& a, const Name& b) const
{
    // Two long names that share held text, length and rest hash count as the same.
    return a.length == b.length && a.restHash == b.restHash && heldText(a) == heldText(b);
}

uint64_t MemberNames::hashOf(const Name& name) const
{
    return mix(std::hash<std::u16string_view>()(heldText(name)) ^ name.length ^ name.restHash);
}

} // namespace JSON
