#include "CsvField.h"

#include <cstring>

namespace Table {

CsvFieldWriter::CsvFieldWriter(std::string delimiter)
    : m_delimiter(std::move(delimiter))
{
    for (const char c : { '"', '\r', '\n', m_delimiter.front() })
        m_special[static_cast<unsigned char>(c)] = true;
}

bool CsvFieldWriter::needsQuotes(std::string_view field) const
{
    // Most fields need no quotes: one pass of table lookups finds the few bytes that can force them.
    const std::string_view delimiter = m_delimiter;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (!m_special[static_cast<unsigned char>(c)])
            continue;
        if (c == '"' || c == '\r' || c == '\n')
            return true;
        // The delimiter's first byte: the delimiter starts here, or would with the delimiter after it.
        const std::string_view rest = field.substr(i);
        if (rest.size() >= delimiter.size() ? rest.substr(0, delimiter.size()) == delimiter
                                            : delimiter.substr(0, rest.size()) == rest
                    && delimiter.substr(rest.size()) == delimiter.substr(0, delimiter.size() - rest.size()))
            return true;
    }
    return false;
}

char* CsvFieldWriter::write(char* out, std::string_view field) const
{
    if (!needsQuotes(field)) {
        if (!field.empty()) // an empty view may hold no pointer at all
            std::memcpy(out, field.data(), field.size());
        return out + field.size();
    }
    *out++ = '"';
    for (const char c : field) {
        *out++ = c;
        if (c == '"')
            *out++ = '"';
    }
    *out++ = '"';
    return out;
}

void CsvFieldWriter::append(std::string& line, std::string_view field) const
{
    const size_t start = line.size();
    line.resize(start + 2 * field.size() + 2);
    line.resize(static_cast<size_t>(write(line.data() + start, field) - line.data()));
}

} // namespace Table
