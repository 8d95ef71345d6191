#pragma once

#include <string>
#include <string_view>

namespace Table {

// Appends one CSV field (RFC 4180): as it is, or between double quotes (a double quote inside doubled)
// when it holds the delimiter, a double quote, CR or LF, or ends in the start of a delimiter of several
// characters that would run on into the delimiter after it. The delimiter is not empty.
void appendField(std::string& line, std::string_view field, std::string_view delimiter);

} // namespace Table
