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
    const char* const text = field.data();
    const size_t size = field.size();
    if (m_delimiter.size() == 1) {
        // Any of the four bytes forces quotes: looked for eight bytes at a time, the last eight (or a short
        // field's bytes) in one word that may go over bytes already looked at.
        const char delimiter = m_delimiter.front();
        const auto special = [delimiter](uint64_t word) {
            return (bytesEqual(word, '"') | bytesEqual(word, '\r') | bytesEqual(word, '\n')
                       | bytesEqual(word, delimiter))
                != 0;
        };
        if (size >= 8) {
            for (size_t at = 0; at + 8 < size; at += 8) {
                if (special(loadWord(text + at)))
                    return true;
            }
            return special(loadWord(text + size - 8));
        }
        if (size >= 4)
            return special(loadShort(text, size));
        for (size_t at = 0; at < size; ++at) {
            if (m_special[static_cast<unsigned char>(text[at])])
                return true;
        }
        return false;
    }
    // Most fields need no quotes: table lookups find the few bytes that can force them.
    const std::string_view delimiter = m_delimiter;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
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
        copyBytes(out, field.data(), field.size());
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
