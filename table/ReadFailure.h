#pragma once

#include <string>

// What the parts of the table's reader share: JSON's whitespace, and a failure at a place in the text.
namespace Table {

inline bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A failure met while reading, at a place in the text being read; the reader turns the place into a
// line and column.
struct ReadFailure
{
    std::string what;
    const char* at;
};

[[noreturn]] inline void failAt(std::string what, const char* at)
{
    throw ReadFailure { std::move(what), at };
}

} // namespace Table
