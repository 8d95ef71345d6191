#pragma once

#include "JsonScanner.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// JSON Pointers (RFC 6901): "/data/items", "/639-3", "/a~1b" for the member "a/b", "" for the whole value.
namespace Table {

// A reference token that matches every member of an object or element of an array.
inline const std::string wildcard = "*";

// The reference tokens of a pointer, unescaped; nothing when it is not a pointer.
std::optional<std::vector<std::string>> parsePointer(std::string_view pointer);

// The pointer to the value at the end of `path`.
std::string pointerTo(const std::vector<JsonScanner::Step>& path);

// Whether `step` is where `token` leads: the member of that name, or the element of that number; any
// step for the wildcard.
bool stepMatches(const JsonScanner::Step& step, const std::string& token);

} // namespace Table
