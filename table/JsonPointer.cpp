/*
 * Turns a JSON Pointer into unescaped tokens, writes a scanner path back as one, and matches one
 * path step against one token. An object step matches its name, an array step a plain index, and
 * the wildcard matches either.
 */
#include "JsonPointer.h"

#include <charconv>

namespace Table {

// An empty pointer gives no tokens; one not starting with '/' gives nullopt. Each '/' starts a
// token, so "/a~1b/" gives "a/b" and then "".
std::optional<std::vector<std::string>> parsePointer(std::string_view pointer)
{
    std::vector<std::string> tokens;
    if (pointer.empty())
        return tokens;
    if (pointer.front() != '/')
        return std::nullopt;
    for (size_t at = 0; at < pointer.size();) {
        std::string token;
        for (++at; at < pointer.size() && pointer[at] != '/'; ++at) {
            if (pointer[at] != '~') {
                token += pointer[at];
                continue;
            }
            // Only "~0" and "~1" are escapes; any other '~', or one at the end, rejects the
            // pointer.
            if (at + 1 == pointer.size() || (pointer[at + 1] != '0' && pointer[at + 1] != '1'))
                return std::nullopt;
            token += pointer[++at] == '0' ? '~' : '/';
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string pointerTo(const std::vector<JsonScanner::Step>& path)
{
    std::string pointer;
    for (const JsonScanner::Step& step : path) {
        pointer += '/';
        // Array steps are written as their index.
        if (!step.inObject) {
            pointer += std::to_string(step.index);
            continue;
        }
        for (const char c : step.name) {
            if (c == '~')
                pointer += "~0";
            else if (c == '/')
                pointer += "~1";
            else
                pointer += c;
        }
    }
    return pointer;
}

bool stepMatches(const JsonScanner::Step& step, const std::string& token)
{
    if (token == wildcard)
        return true;
    if (step.inObject)
        return step.name == token;
    // An element's number is written without leading zeros.
    if (token.empty() || (token.size() > 1 && token.front() == '0'))
        return false;
    uint64_t index = 0;
    // The whole token must be digits that fit, so "1x" or an overflowing index fails.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
    return error == std::errc() && end == token.data() + token.size() && index == step.index;
}

} // namespace Table
