#include "JsonWriter.h"

#include "ShortEscapes.h"

#include <algorithm>

namespace JSON {
namespace {

void appendEscaped(std::u16string_view text, std::u16string& out)
{
    // Each run is appended as it comes, so the escaped text lands right after whatever `out`
    // already holds.
    writeEscaped(text, [&](std::u16string_view run) { out.append(run); });
}

void appendValue(const JsonValue& value, std::u16string& out)
{
    switch (value.kind()) {
    case JsonKind::Empty:
        break;
    case JsonKind::Null:
        out.append(u"null");
        break;
    case JsonKind::Boolean:
        out.append(value.boolean() ? u"true" : u"false");
        break;
    case JsonKind::Text:
        out += u'"';
        appendEscaped(value.text(), out);
        out += u'"';
        break;
    case JsonKind::Number:
        value.number().appendTo(out);
        break;
    case JsonKind::Map: {
        out += u'{';
        bool first = true;
        for (const auto& [key, member] : value.map()) {
            // The comma goes before every member but the first, so an empty map gives {} and one
            // member gets no comma.
            if (!first)
                out += u',';
            first = false;
            out += u'"';
            out.append(key);
            out.append(u"\":");
            appendValue(member, out);
        }
        out += u'}';
        break;
    }
    case JsonKind::List: {
        out += u'[';
        bool first = true;
        for (const auto& item : value.list()) {
            if (!first)
                out += u',';
            first = false;
            appendValue(item, out);
        }
        out += u']';
        break;
    }
    }
}

} // namespace

std::u16string WriteJson(const JsonValue& value)
{
    std::u16string out;
    out.reserve(64);
    appendValue(value, out);
    return out;
}

void WriteJson(const JsonValue& value, std::u16string& out)
{
    appendValue(value, out);
}

std::u16string EscapeText(std::u16string_view text)
{
    std::u16string out;
    appendEscaped(text, out);
    return out;
}

namespace escaping {

size_t escape(char16_t c, char16_t* out)
{
    // A linear scan of the eight short escapes; a match writes two units, a backslash and its
    // letter, so a tab gives \t.
    for (const ShortEscape& escape : shortEscapes) {
        if (escape.character == c) {
            out[0] = u'\\';
            out[1] = escape.letter;
            return 2;
        }
    }
    static constexpr char16_t hexDigits[] = u"0123456789ABCDEF";
    const char16_t unicode[] = { u'\\', u'u', hexDigits[(c >> 12) & 0xF], hexDigits[(c >> 8) & 0xF],
        hexDigits[(c >> 4) & 0xF], hexDigits[c & 0xF] };
    std::copy_n(unicode, 6, out);
    return 6;
}

} // namespace escaping

} // namespace JSON
