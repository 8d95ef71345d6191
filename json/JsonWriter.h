#pragma once

#include "JsonValue.h"

#include <array>
#include <string>
#include <string_view>

namespace JSON {

// Compact JSON text of a value: no blanks, members in the map's order, member names between double
// quotes exactly as stored (not escaped), texts escaped by EscapeText, numbers in plain decimal.
// An Empty value writes nothing.
std::u16string WriteJson(const JsonValue& value);
// The same, appended to `out`, so a caller writing many values can reuse one buffer.
void WriteJson(const JsonValue& value, std::u16string& out);

// The escaped body of a JSON string, without the quotes: the eight short escapes (the slash included),
// printable ASCII as it is, and every other code unit as \uXXXX in upper-case hexadecimal.
std::u16string EscapeText(std::u16string_view text);

// The same, handed to `put` a run at a time (runs of plain characters as they stand, each escape alone).
template <typename Put> void writeEscaped(std::u16string_view text, Put put);

namespace escaping {

// Printable ASCII other than the three characters with short escapes.
inline constexpr auto plainChars = [] {
    std::array<bool, 128> table {};
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        table[c] = c != u'"' && c != u'\\' && c != u'/';
    return table;
}();

inline bool isPlain(char16_t c)
{
    return c < plainChars.size() && plainChars[c];
}

// The escape of a character that is not plain, at `out` (room for six); returns its length.
size_t escape(char16_t c, char16_t* out);

} // namespace escaping

template <typename Put> void writeEscaped(std::u16string_view text, Put put)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t run = i;
        while (run < text.size() && escaping::isPlain(text[run]))
            ++run;
        if (run > i)
            put(text.substr(i, run - i));
        if (run == text.size())
            return;
        char16_t escaped[6];
        put(std::u16string_view(escaped, escaping::escape(text[run], escaped)));
        i = run + 1;
    }
}

} // namespace JSON
