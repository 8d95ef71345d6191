#pragma once

#include "Decimal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace JSON {

class JsonValue;

// An ordered key-to-value map: keys compared code unit by code unit, kept in the order first added.
class JsonMap
{
public:
    using Member = std::pair<std::u16string, JsonValue>;

    // Adds a member at the end; raises error 457 (duplicate key) when the key is present, and then
    // leaves the map, the key and the value as they were.
    void add(std::u16string&& key, JsonValue&& value);
    const JsonValue* find(std::u16string_view key) const;

    size_t size() const;
    bool empty() const;
    const Member& back() const;
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

private:
    const Member* findMember(std::u16string_view key) const;
    void indexMember(size_t position);
    void rebuildIndex();

    std::vector<Member> m_members;
    // An open-addressing hash table of member positions + 1 (0 marks a free slot), built once the map
    // is large enough for hashing to pay; most maps hold one member.
    std::vector<uint32_t> m_slots;
};

// An ordered list of values.
class JsonList
{
public:
    void append(JsonValue&& value);

    size_t size() const;
    bool empty() const;
    const JsonValue& operator[](size_t i) const;
    std::vector<JsonValue>::const_iterator begin() const;
    std::vector<JsonValue>::const_iterator end() const;

private:
    std::vector<JsonValue> m_items;
};

enum class JsonKind { Empty, Null, Boolean, Text, Number, Map, List };

// One JSON value. Empty stands for no value at all (a number cut off by the end of the text, or a
// failed null). A value owns its map or list; values move, they are not copied.
class JsonValue
{
public:
    struct Null
    {
    };

    JsonValue() = default;
    JsonValue(Null)
        : m_data(Null {})
    {
    }
    JsonValue(bool value)
        : m_data(value)
    {
    }
    JsonValue(std::u16string text)
        : m_data(std::move(text))
    {
    }
    JsonValue(Decimal number)
        : m_data(number)
    {
    }
    JsonValue(JsonMap map)
        : m_data(std::move(map))
    {
    }
    JsonValue(JsonList list)
        : m_data(std::move(list))
    {
    }

    JsonKind kind() const { return static_cast<JsonKind>(m_data.index()); }
    bool isEmpty() const { return kind() == JsonKind::Empty; }

    // Accessors for the value's own kind; calling one for another kind is a programming error.
    bool boolean() const { return std::get<bool>(m_data); }
    const std::u16string& text() const { return std::get<std::u16string>(m_data); }
    const Decimal& number() const { return std::get<Decimal>(m_data); }
    const JsonMap& map() const { return std::get<JsonMap>(m_data); }
    const JsonList& list() const { return std::get<JsonList>(m_data); }
    // For building a value in place.
    JsonMap& mutableMap() { return std::get<JsonMap>(m_data); }
    JsonList& mutableList() { return std::get<JsonList>(m_data); }

private:
    // The order of the alternatives follows JsonKind.
    std::variant<std::monostate, Null, bool, std::u16string, Decimal, JsonMap, JsonList> m_data;
};

inline size_t JsonMap::size() const
{
    return m_members.size();
}
inline bool JsonMap::empty() const
{
    return m_members.empty();
}
inline const JsonMap::Member& JsonMap::back() const
{
    return m_members.back();
}
inline std::vector<JsonMap::Member>::const_iterator JsonMap::begin() const
{
    return m_members.begin();
}
inline std::vector<JsonMap::Member>::const_iterator JsonMap::end() const
{
    return m_members.end();
}

inline void JsonList::append(JsonValue&& value)
{
    if (m_items.capacity() == 0)
        m_items.reserve(4); // skips the first regrowths of a short list
    m_items.push_back(std::move(value));
}
inline size_t JsonList::size() const
{
    return m_items.size();
}
inline bool JsonList::empty() const
{
    return m_items.empty();
}
inline const JsonValue& JsonList::operator[](size_t i) const
{
    return m_items[i];
}
inline std::vector<JsonValue>::const_iterator JsonList::begin() const
{
    return m_items.begin();
}
inline std::vector<JsonValue>::const_iterator JsonList::end() const
{
    return m_items.end();
}

} // namespace JSON
