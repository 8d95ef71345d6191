#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include <json/Utf8Lead.h>

// Pieces of JSON's text that the strict scanner and the flattener both read.
namespace Table {

// The first character of a number or literal.
inline bool startsWord(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == 't' || c == 'f' || c == 'n';
}

// A character a number or literal could go on with: it has no end of its own.
inline bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

inline bool canBeginValue(char c)
{
    return startsWord(c) || c == '{' || c == '[' || c == '"';
}

// What is wrong with `next` standing right after a top-level value, with no whitespace between;
// `wordEnded` names the fault of a number or literal run on ("invalid number"), for a value that is one,
// else is null. Null when nothing is: `next` is then read as the start of the next value.
inline const char* separationFault(const char* wordEnded, char next)
{
    if (wordEnded && isWordChar(next))
        return wordEnded;
    if (canBeginValue(next) && (wordEnded || startsWord(next)))
        return "expected whitespace before the next value";
    return nullptr;
}

// The value of a hexadecimal digit; -1 for any other character.
inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends the UTF-8 bytes of a code point.
inline void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace Table
