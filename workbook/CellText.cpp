#include "CellText.h"

#include <algorithm>
#include <cstdint>

namespace Workbook {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the character at `at` is written as an escape, which starts with '_': NUL, U+FFFE and U+FFFF
// here, the other control characters but tab and LF by the library.
bool writtenAsEscape(std::string_view text, size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20)
        return c != '\t' && c != '\n';
    return c == 0xEF && text.size() - at >= 3 && text[at + 1] == '\xBF'
        && (text[at + 2] == '\xBE' || text[at + 2] == '\xBF');
}

// Whether what is written from `at` on reads as `_xHHHH_`: the text holds one, or `_xHHHH` before a
// character whose escape gives the closing '_'.
bool escapeAt(std::string_view text, size_t at)
{
    return text.size() - at >= 7 && text[at] == '_' && (text[at + 1] == 'x' || text[at + 1] == 'X')
        && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at) + 2,
            text.begin() + static_cast<std::ptrdiff_t>(at) + 6, isHexDigit)
        && (text[at + 6] == '_' || writtenAsEscape(text, at + 6));
}

} // namespace

void appendCellText(std::string_view utf8, std::string& out)
{
    // Most text holds none of the bytes an escape starts with: it is copied in runs between them.
    static constexpr std::string_view starts("\0_\xEF", 3);
    size_t copied = 0;
    for (size_t at = utf8.find_first_of(starts); at != std::string_view::npos; at = utf8.find_first_of(starts, at)) {
        out.append(utf8, copied, at - copied);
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
        copied = ++at;
    }
    out.append(utf8, copied);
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

size_t displayWidth(std::string_view utf8)
{
    size_t width = 0;
    for (size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
        for (size_t next = 1; next < length && at + next < utf8.size(); ++next)
            code = (code << 6) | (static_cast<unsigned char>(utf8[at + next]) & 0x3F);
        at += length;
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF)
            || (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF)
            || (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60)
            || (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1F64F)
            || (code >= 0x1F900 && code <= 0x1F9FF) || (code >= 0x20000 && code <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace Workbook
