#include "CellText.h"

#include <algorithm>

namespace Workbook {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `_xHHHH_` starts at `at`.
bool escapeAt(std::string_view text, size_t at)
{
    return text.size() - at >= 7 && text[at] == '_' && (text[at + 1] == 'x' || text[at + 1] == 'X')
        && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at) + 2,
            text.begin() + static_cast<std::ptrdiff_t>(at) + 6, isHexDigit)
        && text[at + 6] == '_';
}

} // namespace

void appendCellText(std::string_view utf8, std::string& out)
{
    for (size_t at = 0; at < utf8.size(); ++at) {
        const char c = utf8[at];
        if (c == '\0') {
            out += "_x0000_";
        } else if (c == '_' && escapeAt(utf8, at)) {
            out += "_x005F_";
        } else if (c == '\xEF' && utf8.size() - at >= 3 && utf8[at + 1] == '\xBF'
            && (utf8[at + 2] == '\xBE' || utf8[at + 2] == '\xBF')) {
            // U+FFFE and U+FFFF.
            out += utf8[at + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            at += 2;
        } else {
            out += c;
        }
    }
}

size_t characterCount(std::string_view utf8)
{
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

size_t utf16Length(std::string_view utf8)
{
    // A character of four bytes is two units.
    const auto fourByteLeads = static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xF8) == 0xF0; }));
    return characterCount(utf8) + fourByteLeads;
}

} // namespace Workbook
