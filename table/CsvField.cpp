#include "CsvField.h"

namespace Table {
namespace {

bool needsQuotes(std::string_view field, std::string_view delimiter)
{
    // Most fields need no quotes: one pass for the bytes that can force them. A field must be quoted when
    // the delimiter starts inside it, also where the field's end and the delimiter after it make one
    // ("a |" before " | "): a reader would cut the field there.
    const char first = delimiter.front();
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '"' || c == '\r' || c == '\n')
            return true;
        if (c != first)
            continue;
        const std::string_view rest = field.substr(i);
        if (rest.size() >= delimiter.size() ? rest.substr(0, delimiter.size()) == delimiter
                                            : delimiter.substr(0, rest.size()) == rest
                    && delimiter.substr(rest.size()) == delimiter.substr(0, delimiter.size() - rest.size()))
            return true;
    }
    return false;
}

} // namespace

void appendField(std::string& line, std::string_view field, std::string_view delimiter)
{
    if (!needsQuotes(field, delimiter)) {
        line.append(field);
        return;
    }
    line += '"';
    for (size_t start = 0;;) {
        const size_t quote = field.find('"', start);
        if (quote == std::string_view::npos) {
            line.append(field.substr(start));
            break;
        }
        line.append(field.substr(start, quote + 1 - start));
        line += '"';
        start = quote + 1;
    }
    line += '"';
}

} // namespace Table
