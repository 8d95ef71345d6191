#include "CsvField.h"

#include "ByteWords.h"

#include <algorithm>
#include <cstdint>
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
    size_t i = 0;
    if (m_delimiter.size() == 1) {
        // Any of the four bytes forces quotes: looked for eight bytes at a time.
        for (; i + 8 <= field.size(); i += 8) {
            const uint64_t word = loadWord(field.data() + i);
            if (bytesEqual(word, '"') | bytesEqual(word, '\r') | bytesEqual(word, '\n')
                | bytesEqual(word, m_delimiter.front()))
                return true;
        }
    }
    // Most fields need no quotes: table lookups find the few bytes that can force them.
    const std::string_view delimiter = m_delimiter;
    for (; i < field.size(); ++i) {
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

void CsvFieldWriter::split(std::string_view line, std::vector<std::string_view>& fields) const
{
    fields.clear();
    size_t at = 0;
    for (;;) {
        size_t end = at;
        if (end < line.size() && line[end] == '"') {
            // Quoted: up to the quote that is not doubled.
            for (++end; end < line.size(); ++end) {
                if (line[end] == '"') {
                    if (end + 1 < line.size() && line[end + 1] == '"')
                        ++end;
                    else
                        break;
                }
            }
            end = std::min(end + 1, line.size());
        } else {
            // Unquoted fields never hold the delimiter, nor end in a start of it that runs on into it.
            end = std::min(line.find(m_delimiter, at), line.size());
        }
        fields.push_back(line.substr(at, end - at));
        if (end >= line.size())
            return;
        at = end + m_delimiter.size();
    }
}

void CsvFieldWriter::append(std::string& line, std::string_view field) const
{
    const size_t start = line.size();
    line.resize(start + 2 * field.size() + 2);
    line.resize(static_cast<size_t>(write(line.data() + start, field) - line.data()));
}

} // namespace Table
