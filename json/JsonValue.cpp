/*
 * JsonMap keeps its members in insertion order in a vector. Below 16 members, lookups scan that
 * vector linearly. From the 16th member on, an open-addressing table with linear probing holds
 * member positions + 1, and it is rebuilt at four times the member count whenever it would become
 * more than half full.
 */
#include "JsonValue.h"

#include "Error.h"

#include <bit>
#include <functional>

namespace JSON {
namespace {

// Below this many members a linear scan beats hashing.
constexpr size_t indexThreshold = 16;

size_t hashKey(std::u16string_view key)
{
    return std::hash<std::u16string_view> {}(key);
}

} // namespace

const JsonValue* JsonMap::find(std::u16string_view key) const
{
    const Member* member = findMember(key);
    return member ? &member->second : nullptr;
}

const JsonMap::Member* JsonMap::findMember(std::u16string_view key) const
{
    if (m_slots.empty()) {
        for (const auto& member : m_members)
            if (member.first == key)
                return &member;
        return nullptr;
    }
    const size_t mask = m_slots.size() - 1;
    // Probing stops at a free slot. The table is never more than half full, so a free slot always
    // exists.
    for (size_t slot = hashKey(key) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const Member& member = m_members[m_slots[slot] - 1];
        if (member.first == key)
            return &member;
    }
    return nullptr;
}

void JsonMap::add(std::u16string&& key, JsonValue&& value)
{
    // The duplicate check runs before anything changes, so a thrown error leaves the map
    // untouched.
    if (!m_members.empty() && findMember(key))
        throw RuntimeError(ErrorNumber::DuplicateKey);
    m_members.emplace_back(std::move(key), std::move(value));
    // When the 16th member is added, the table is still empty and 32 > 0, so rebuildIndex creates
    // 64 slots; the next rebuild comes with the 33rd member, at 256 slots.
    if (m_members.size() < indexThreshold)
        return;
    // Keep the table at most half full so that probe runs stay short.
    if (m_members.size() * 2 > m_slots.size())
        rebuildIndex();
    else
        indexMember(m_members.size() - 1);
}

void JsonMap::rebuildIndex()
{
    // bit_ceil makes the size a power of two, so `hash & (size - 1)` picks a slot.
    m_slots.assign(std::bit_ceil(m_members.size() * 4), 0);
    for (size_t i = 0; i < m_members.size(); ++i)
        indexMember(i);
}

void JsonMap::indexMember(size_t position)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = hashKey(m_members[position].first) & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = static_cast<uint32_t>(position + 1);
}

} // namespace JSON
