#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Table {

// Writes CSV fields (RFC 4180) for one delimiter: a field as it is, or between double quotes (a double
// quote inside doubled) when it holds the delimiter, a double quote, CR or LF, or ends in the start of a
// delimiter of several characters that would run on into the delimiter after it.
class CsvFieldWriter
{
public:
    // `delimiter` is not empty.
    explicit CsvFieldWriter(std::string delimiter);

    void append(std::string& line, std::string_view field) const;
    // Writes the field at `out`, which has room for twice its size and two more bytes; returns its end.
    char* write(char* out, std::string_view field) const;
    bool needsQuotes(std::string_view field) const;
    // The fields of a line this writer wrote (without its CR LF), as written: a quoted one with its quotes.
    void split(std::string_view line, std::vector<std::string_view>& fields) const;
    const std::string& delimiter() const { return m_delimiter; }

private:
    std::string m_delimiter;
    // The bytes that may force quotes: '"', CR, LF and the delimiter's first byte.
    std::array<bool, 256> m_special {};
};

} // namespace Table
