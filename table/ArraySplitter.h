#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Table {

// Finds the elements of a top-level array as its text arrives, without parsing them: where each starts,
// and the commas between them, which it overwrites with spaces so that the elements read as values one
// after another. Strings and nesting are followed only as far as telling those commas and the closing
// bracket from others needs; the parser checks the rest.
class ArraySplitter
{
public:
    // What stopped the scan before the closing bracket. The elements before it are still to be parsed,
    // since a fault in them comes first in the file.
    struct Fault
    {
        std::string what;
        size_t offset;
    };

    // Goes on scanning `text`, which holds `length` bytes of the array from its "[" at offset 0 (or from
    // where rebase() left it), up to its end, the array's closing bracket or a fault.
    void scan(char* text, size_t length);

    // The text before `offset` (at most unfinishedStart()) is gone: offsets count from it now.
    void rebase(size_t offset);

    // Where the element not yet whole starts (after the last comma met).
    size_t unfinishedStart() const { return m_elementStart; }
    // The closing bracket's offset, once met.
    std::optional<size_t> closing() const { return m_closing; }
    const std::optional<Fault>& fault() const { return m_fault; }
    // The starts of the whole elements found since the last call, in order.
    std::vector<size_t> takeElementStarts();

private:
    // Whether the element in [begin, end) is sound: present when `required`, a comma standing before
    // or after it.
    bool addElement(const char* text, size_t begin, size_t end, bool required);

    size_t m_at = 1;
    size_t m_elementStart = 1;
    int m_depth = 0;
    bool m_inString = false;
    bool m_afterComma = false;
    std::optional<size_t> m_closing;
    std::optional<Fault> m_fault;
    std::vector<size_t> m_elementStarts;
};

} // namespace Table
