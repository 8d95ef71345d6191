#pragma once

#include "TableLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Table {

// Which of a lone object's arrays (reached through objects) holds its records: of the arrays of objects
// only, with at least one, the one spanning the most text, the first of a tie. Bytes, not elements: a
// page's ten search hits beat its histogram's 24 buckets.
class RecordArrayChoice
{
public:
    // An array met, in the order of the text; whether it is the best so far.
    bool consider(std::string pointer, uint64_t elements, bool objectsOnly, uint64_t bytes);

    bool found() const { return m_best.has_value(); }
    const RecordPlace& best() const { return m_arrays[*m_best].place; }
    // The other record arrays, in the order of the text.
    std::vector<RecordPlace> passedOver() const;
    // The first empty array met, if any: the object may be a page without records.
    const std::optional<std::string>& firstEmpty() const { return m_firstEmpty; }

private:
    struct Candidate
    {
        RecordPlace place;
        uint64_t bytes;
    };
    std::vector<Candidate> m_arrays;
    std::optional<size_t> m_best;
    std::optional<std::string> m_firstEmpty;
};

} // namespace Table
