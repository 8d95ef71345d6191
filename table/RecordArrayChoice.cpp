/*
 * Keeps every array of objects met, in the order of the text, and the index of the one spanning
 * the most bytes; empty arrays leave only the first one's pointer.
 */
#include "RecordArrayChoice.h"

namespace Table {

bool RecordArrayChoice::consider(std::string pointer, uint64_t elements, bool objectsOnly, uint64_t bytes)
{
    if (elements == 0) {
        if (!m_firstEmpty)
            m_firstEmpty = std::move(pointer);
        return false;
    }
    if (!objectsOnly)
        return false;
    m_arrays.push_back(Candidate { RecordPlace { std::move(pointer), elements }, bytes });
    // A later array must span strictly more bytes to win, so a tie keeps the earlier one.
    if (m_best && m_arrays[*m_best].bytes >= bytes)
        return false;
    m_best = m_arrays.size() - 1;
    return true;
}

std::vector<RecordPlace> RecordArrayChoice::passedOver() const
{
    std::vector<RecordPlace> others;
    for (size_t index = 0; index < m_arrays.size(); ++index) {
        if (index != m_best)
            others.push_back(m_arrays[index].place);
    }
    return others;
}

} // namespace Table
