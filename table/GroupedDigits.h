#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Table {

// A number with its digits grouped in threes ("16,384"), whatever the locale: the messages are English.
inline std::string groupedDigits(uint64_t number)
{
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), 1, ',');
    return digits;
}

} // namespace Table
