/*
 * Scans a top-level array's bytes as they arrive, resuming where the last scan stopped, and
 * records where each top-level element starts. Strings are skipped to their closing quote,
 * brackets and braces only move a depth count, and a comma at depth 0 ends an element and is
 * blanked. addElement checks that each element is present, rebase shifts every stored offset when
 * the caller discards leading text, and takeElementStarts hands over the starts found so far.
 */
#include "ArraySplitter.h"

#include "ReadFailure.h"

#include <array>
#include <string_view>

namespace Table {
namespace {

constexpr auto byteSet(std::string_view bytes)
{
    std::array<bool, 256> set {};
    for (const char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}
// The bytes looked at: outside strings, and inside them.
constexpr auto arrayStructure = byteSet("\"[]{},");
constexpr auto stopsString = byteSet("\"\\");

} // namespace

void ArraySplitter::scan(char* text, size_t length)
{
    size_t at = m_at;
    for (; at < length && !m_closing && !m_fault; ++at) {
        if (m_inString) {
            // Straight to the next quote or backslash.
            while (at < length && !stopsString[static_cast<unsigned char>(text[at])])
                ++at;
            if (at == length)
                break;
            // The loop's own increment then steps past the escaped character as well.
            if (text[at] == '\\')
                ++at; // the escaped character, whatever it is
            else
                m_inString = false;
            continue;
        }
        // Straight to the next byte that matters here.
        while (at < length && !arrayStructure[static_cast<unsigned char>(text[at])])
            ++at;
        if (at == length)
            break;
        const char c = text[at];
        if (c == '"') {
            m_inString = true;
        } else if (c == '[' || c == '{') {
            ++m_depth;
        } else if (c == ']' || c == '}') {
            // A closer inside a nested value only lowers the depth.
            if (m_depth > 0) {
                --m_depth;
                continue;
            }
            // At depth 0 a '}' faults, while ']' closes the array when its last element is sound.
            // The element is required only after a comma, so "[]" closes at offset 1 but "[1,]"
            // faults with "expected a value".
            if (c == '}')
                m_fault = Fault { "expected ',' or ']'", at };
            else if (addElement(text, m_elementStart, at, m_afterComma))
                m_closing = at;
        } else if (m_depth == 0) { // a comma
            // An empty element sets the fault and stops the scan, leaving the position on this
            // comma.
            if (!addElement(text, m_elementStart, at, true))
                break;
            text[at] = ' ';
            m_elementStart = at + 1;
            m_afterComma = true;
        }
    }
    // An escape may stand at the very end, its character still to come.
    m_at = at;
}

void ArraySplitter::rebase(size_t offset)
{
    m_at -= offset;
    m_elementStart -= offset;
    if (m_closing)
        *m_closing -= offset;
    if (m_fault)
        m_fault->offset -= offset;
    for (size_t& start : m_elementStarts)
        start -= offset;
}

std::vector<size_t> ArraySplitter::takeElementStarts()
{
    std::vector<size_t> starts;
    starts.swap(m_elementStarts);
    return starts;
}

bool ArraySplitter::addElement(const char* text, size_t begin, size_t end, bool required)
{
    // Leading whitespace is skipped so that the recorded start is the element's first byte; in "[
    // 1" it is offset 2.
    while (begin < end && isJsonSpace(text[begin]))
        ++begin;
    if (begin == end) {
        if (required)
            m_fault = Fault { m_afterComma ? "expected a value" : "expected a value or ']'", begin };
        return !required;
    }
    m_elementStarts.push_back(begin);
    return true;
}

} // namespace Table
