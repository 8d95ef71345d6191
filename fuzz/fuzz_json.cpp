// Reads the input value by value as a conversion does, twice: as a text held whole into trees, each
// written back and flattened, and as a text given in small pieces, flattened as it is read. Traps when
// the read loop does not end, or when the two give different lines or place a number left out apart;
// the flattening of each value's text is also given it in pieces, and traps unless it gives the same.
#include "conversion/ConvertText.h"
#include "conversion/FlattenFragment.h"
#include "conversion/OutputLine.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <algorithm>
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

// A text given in pieces of a few code units.
class PieceSource : public JSON::TextSource
{
public:
    PieceSource(const std::u16string& text, size_t pieceLength)
        : m_text(text)
        , m_pieceLength(pieceLength)
    {
    }
    size_t readPiece(char16_t* out, TextPlace& start) override
    {
        const size_t length = std::min(m_pieceLength, m_text.size() - m_at);
        std::copy_n(m_text.data() + m_at, length, out);
        start = m_place;
        m_place.advance(std::u16string_view(out, length));
        m_at += length;
        return length;
    }

private:
    const std::u16string& m_text;
    size_t m_pieceLength;
    size_t m_at = 0;
    TextPlace m_place;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t pieceLength = data[0] % 17 + 1;
    const std::u16string text = toText(data + 1, size - 1);
    const std::u16string_view delimiter = u" | ";

    JSON::Reader reader(text);
    int32_t position = 1;
    size_t calls = 0;
    std::u16string fragment;
    Main::OutputLine header;
    Main::OutputLine dataLine;
    bool openArray = false;
    // The flattening also takes each value's text in pieces, as it comes from a long value.
    Main::TextLine pieceHeader;
    Main::TextLine pieceData;
    Main::FragmentFlattener pieces(delimiter, { pieceHeader }, { pieceData });
    while (auto value = reader.ReadJsonText(position)) {
        // Every call that gives a value moves on by at least one character.
        if (++calls > text.size() + 1)
            __builtin_trap();
        fragment.clear();
        JSON::WriteJson(*value, fragment);
        Main::FlattenFragment(fragment, delimiter, header.text(), dataLine.text(), openArray);
        for (size_t at = 0; at < fragment.size(); at += pieceLength)
            pieces.append(std::u16string_view(fragment).substr(at, pieceLength));
        pieces.endFragment();
        if (pieceHeader.view() != header.text().view() || pieceData.view() != dataLine.text().view())
            __builtin_trap();
        if (text.size() < 4096)
            (void)reader.ReadErrors().size();
    }
    header.finish();
    dataLine.finish();

    PieceSource source(text, pieceLength);
    JSON::TextWindow window(source);
    Main::OutputLine streamedHeader;
    Main::OutputLine streamedData;
    const auto tooLarge = Main::convertText(window, delimiter, streamedHeader, streamedData);
    if (streamedHeader.toBytes() != header.toBytes() || streamedData.toBytes() != dataLine.toBytes())
        __builtin_trap();
    const auto wholeTooLarge = reader.firstNumberTooLarge();
    if (tooLarge.has_value() != wholeTooLarge.has_value()
        || (tooLarge
            && tooLarge->describe() != TextPlace::of(text, static_cast<size_t>(*wholeTooLarge - 1)).describe()))
        __builtin_trap();
    return 0;
}
