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
// name when two are compared.
class MemberNames
{
public:
    explicit MemberNames(size_t heldLength)
        : m_heldLength(heldLength)
    {
    }

    void openObject();
    void closeObject();

    // The name being read goes on with `part`.
    void append(std::u16string_view part);
    // Ends the name being read: false when the innermost object has it already. Either way it becomes
    // one of the object's names.
    bool addName();
    // The first held code units of the last name added.
    std::u16string_view lastName() const;

private:
    struct Name
    {
        size_t textStart;
        uint64_t length;
        uint64_t restHash;
    };
    struct Object
    {
        size_t firstName;
        // Past a few names, names are found by hash; an object holds one name far more often.
        std::unique_ptr<std::unordered_multimap<uint64_t, size_t>> index;
    };

    std::u16string_view heldText(const Name& name) const;
    bool same(const Name& a, const Name& b) const;
    uint64_t hashOf(const Name& name) const;
    void absorbRest(const char16_t* units, size_t count);
    uint64_t finishRestHash();

    size_t m_heldLength;
    std::u16string m_texts;
    std::vector<Name> m_names;
    std::vector<Object> m_objects;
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
