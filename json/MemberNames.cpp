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

void MemberNames::openObject()
{
    m_objects.push_back(Object { m_names.size(), nullptr });
    m_start = m_texts.size();
}

void MemberNames::closeObject()
{
    const size_t first = m_objects.back().firstName;
    m_texts.resize(first < m_names.size() ? m_names[first].textStart : m_texts.size());
    m_names.resize(first);
    m_objects.pop_back();
    m_start = m_texts.size();
}

void MemberNames::append(std::u16string_view part)
{
    const size_t held = m_length < m_heldLength ? std::min<size_t>(part.size(), m_heldLength - m_length) : 0;
    m_texts.append(part.substr(0, held));
    m_length += part.size();
    part.remove_prefix(held);
    while (!part.empty()) {
        const size_t taken = std::min(part.size(), std::size(m_staged) - m_stagedCount);
        std::copy_n(part.data(), taken, m_staged + m_stagedCount);
        m_stagedCount += taken;
        part.remove_prefix(taken);
        if (m_stagedCount == std::size(m_staged)) {
            absorbRest(m_staged, m_stagedCount);
            m_stagedCount = 0;
        }
    }
}

void MemberNames::absorbRest(const char16_t* units, size_t count)
{
    for (size_t word = 0; word * 4 < count; ++word) {
        uint64_t value = 0;
        std::memcpy(&value, units + word * 4, std::min<size_t>(4, count - word * 4) * sizeof(char16_t));
        uint64_t& lane = m_lanes[word % 4];
        lane = (lane ^ value) * lanePrime;
    }
}

uint64_t MemberNames::finishRestHash()
{
    absorbRest(m_staged, m_stagedCount);
    uint64_t hash = m_stagedCount;
    for (uint64_t& lane : m_lanes) {
        hash = mix(hash ^ lane);
        lane = 0;
    }
    m_stagedCount = 0;
    return hash;
}

bool MemberNames::addName()
{
    const Name name { m_start, m_length, m_length > m_heldLength ? finishRestHash() : 0 };
    m_length = 0;
    Object& object = m_objects.back();
    bool found = false;
    if (object.index) {
        const auto [from, to] = object.index->equal_range(hashOf(name));
        found = std::any_of(from, to, [&](const auto& entry) { return same(m_names[entry.second], name); });
    } else {
        found = std::any_of(m_names.begin() + static_cast<std::ptrdiff_t>(object.firstName), m_names.end(),
            [&](const Name& earlier) { return same(earlier, name); });
    }
    m_names.push_back(name);
    m_start = m_texts.size();
    const size_t count = m_names.size() - object.firstName;
    if (count == indexFrom) {
        object.index = std::make_unique<std::unordered_multimap<uint64_t, size_t>>();
        for (size_t i = object.firstName; i < m_names.size(); ++i)
            object.index->emplace(hashOf(m_names[i]), i);
    } else if (count > indexFrom) {
        object.index->emplace(hashOf(name), m_names.size() - 1);
    }
    return !found;
}

std::u16string_view MemberNames::lastName() const
{
    return m_names.empty() ? std::u16string_view() : heldText(m_names.back());
}

std::u16string_view MemberNames::heldText(const Name& name) const
{
    return std::u16string_view(m_texts).substr(name.textStart, std::min<uint64_t>(name.length, m_heldLength));
}

bool MemberNames::same(const Name& a, const Name& b) const
{
    return a.length == b.length && a.restHash == b.restHash && heldText(a) == heldText(b);
}

uint64_t MemberNames::hashOf(const Name& name) const
{
    return mix(std::hash<std::u16string_view>()(heldText(name)) ^ name.length ^ name.restHash);
}

} // namespace JSON
