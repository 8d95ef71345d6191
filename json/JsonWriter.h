#pragma once

#include "JsonValue.h"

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

} // namespace JSON
