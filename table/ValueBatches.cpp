#include "ValueBatches.h"

#include <cctype>

namespace Table {

ValueBatches::ValueBatches(InputWindow& window, size_t batchSize)
    : m_window(window)
    , m_batchSize(std::max<size_t>(batchSize, 1))
{
}

simdjson::ondemand::document ValueBatches::parseOne(size_t begin, size_t end)
{
    simdjson::ondemand::document doc;
    const char* text = m_window.data() + begin;
    if (const auto error = m_parser.iterate(text, end - begin, m_window.capacity() - begin).get(doc); error)
        failAt(describe(error, "expected a value"), text);
    return doc;
}

// Where the value that starts at `at` ends, found by its brackets and quotes alone (the parser checks
// the rest); npos when it does not end before `limit` (a number or literal ends there).
size_t ValueBatches::valueEnd(size_t at, size_t limit) const
{
    if (at < limit && startsWord(m_window[at])) {
        while (at < limit && isWordChar(m_window[at]))
            ++at;
        return at;
    }
    int depth = 0;
    for (bool inString = false; at < limit; ++at) {
        const char c = m_window[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
        if (!inString && depth <= 0)
            return at + 1;
    }
    return std::string_view::npos;
}

// A top-level value that starts at `start` is told from the one before it by
// whitespace when either is a number or literal, as the strict scanner asks: simdjson may read such
// values glued together as one.
void ValueBatches::checkSeparated(size_t start) const
{
    const char before = start > 0 ? m_window[start - 1] : m_window.byteBefore();
    if (isJsonSpace(before))
        return;
    const char* wordEnded = !isWordChar(before)            ? nullptr
        : std::isdigit(static_cast<unsigned char>(before)) ? "invalid number"
                                                           : "invalid literal";
    if (const char* fault = separationFault(wordEnded, m_window[start]))
        failAt(fault, m_window.data() + start);
}

// A number or literal read here is followed by whitespace up to the next value simdjson gives, which
// does not look at what it counts as part of such a value.
void ValueBatches::requireWhitespace(size_t from, size_t to) const
{
    const size_t at = skipSpace(from, to);
    if (at < to)
        failAt("expected a value", m_window.data() + at);
}

size_t ValueBatches::skipSpace(size_t at, size_t end) const
{
    while (at < end && isJsonSpace(m_window[at]))
        ++at;
    return at;
}

bool ValueBatches::startsArray(size_t at, size_t end) const
{
    at = skipSpace(at, end);
    return at < end && m_window[at] == '[';
}

} // namespace Table
