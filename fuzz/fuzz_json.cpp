// Reads the input value by value as a conversion does, writes every value back and flattens it, and
// traps when the read loop does not end.
#include "conversion/FlattenFragment.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Bytes become code units one for one; the byte 0xFE followed by two more gives any 16-bit code unit,
// so surrogate halves and other non-Latin-1 characters are reachable too.
std::u16string toText(const uint8_t* data, size_t size)
{
    std::u16string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFE && i + 2 < size) {
            text += static_cast<char16_t>((data[i + 1] << 8) | data[i + 2]);
            i += 2;
        } else {
            text += static_cast<char16_t>(data[i]);
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string text = toText(data, size);
    JSON::Reader reader(text);
    int32_t position = 1;
    size_t calls = 0;
    std::u16string fragment;
    Main::TextLine header;
    Main::TextLine dataLine;
    bool openArray = false;
    while (auto value = reader.ReadJsonText(position)) {
        // Every call that gives a value moves on by at least one character.
        if (++calls > text.size() + 1)
            __builtin_trap();
        fragment.clear();
        JSON::WriteJson(*value, fragment);
        Main::FlattenFragment(fragment, u" | ", header, dataLine, openArray);
        if (text.size() < 4096)
            (void)reader.ReadErrors().size();
    }
    return 0;
}
