#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace JSON {

// The member names of the objects a reader is in, so that a name met twice in one object is known.
// Names are given a piece at a time and may be very long (a file of one unquoted word is one name):
// each keeps its first `heldLength` code units, its length and a hash of the rest, which stand for the
// name when two are compared. An object holds one name far more often than more: that case costs little.
class MemberNames
{
public:
    explicit MemberNames(size_t heldLength)
        : m_heldLength(heldLength)
    {
    }

    void openObject()
    {
        m_objects.push_back(m_names.size());
        m_start = m_textSize;
    }
    void closeObject()
    {
        const size_t first = m_objects.back();
        m_objects.pop_back();
        if (first < m_names.size()) {
            m_textSize = m_names[first].textStart;
            m_names.resize(first);
            if (!m_indexes.empty())
                m_indexes.erase(first);
        }
        m_start = m_textSize;
    }

    // The name being read goes on with `part`.
    void append(std::u16string_view part)
    {
        if (m_length + part.size() <= m_heldLength && m_textSize + part.size() <= m_textCapacity) {
            char16_t* out = m_texts.get() + m_textSize;
            for (const char16_t c : part)
                *out++ = c;
            m_textSize += part.size();
            m_length += part.size();
            return;
        }
        appendLong(part);
    }
    // Ends the name being read: false when the innermost object has it already. Either way it becomes
    // one of the object's names.
    bool addName()
    {
        if (m_names.size() == m_objects.back() && m_length <= m_heldLength) {
            // The object's first name, which no other can equal.
            m_names.push_back(Name { m_start, m_length, 0 });
            m_length = 0;
            m_start = m_textSize;
            return true;
        }
        return addLaterName();
    }
    // The first held code units of the last name added.
    std::u16string_view lastName() const;

private:
    struct Name
    {
        size_t textStart;
        uint64_t length;
        uint64_t restHash;
    };
    // Past a few names, an object's names are found by hash.
    using Index = std::unordered_multimap<uint64_t, size_t>;

    bool addLaterName();
    void appendLong(std::u16string_view part);
    void reserveText(size_t more);
    std::u16string_view heldText(const Name& name) const;
    bool same(const Name& a, const Name& b) const;
    uint64_t hashOf(const Name& name) const;
    void absorbRest(const char16_t* units, size_t count);
    uint64_t finishRestHash();

    size_t m_heldLength;
    std::unique_ptr<char16_t[]> m_texts;
    size_t m_textSize = 0;
    size_t m_textCapacity = 0;
    std::vector<Name> m_names;
    std::vector<size_t> m_objects; // where each open object's names begin in m_names
    std::unordered_map<size_t, Index> m_indexes; // by where the object's names begin
    // The name under way.
    size_t m_start = 0;
    uint64_t m_length = 0;
    // The rest beyond the held units, hashed 32 code units at a time in four lanes, so that how the name
    // was cut into parts changes nothing.
    char16_t m_staged[32] {};
    size_t m_stagedCount = 0;
    uint64_t m_lanes[4] {};
};

} // namespace JSON
