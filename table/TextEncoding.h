#pragma once

#include "TableStreams.h"

#include <json/TextPlace.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a file's bytes stand for its text. JSON is UTF-8; Windows tools also write UTF-16, with a byte-order
// mark in front.
namespace Table {

enum class TextEncoding {
    Utf8,
    Utf16LittleEndian, // starts with FF FE
    Utf16BigEndian, // starts with FE FF
};

// The encoding the byte-order mark at the start of `bytes` names; UTF-8 when there is none.
TextEncoding encodingOf(std::string_view bytes);

// How many of a file's first bytes tell what it may be when it is not JSON: readers keep that many for
// explainFault.
inline constexpr size_t firstBytesKept = 64;

// Whether the first bytes of a file look like UTF-16 without a byte-order mark: every other byte NUL.
bool looksLikeUtf16(std::string_view firstBytes);

// Why a file is not JSON, for a fault `what` met where `atFault` starts (the bytes from there on, as many
// as are known): at a NUL byte in a file that looks like UTF-16, that; at a byte that cannot start a
// UTF-8 character, "invalid UTF-8".
std::string explainFault(std::string what, std::string_view atFault, std::string_view firstBytes);

// Where the first sequence of `bytes` that is not UTF-8 starts (npos: none). A sequence cut short by the
// end counts as invalid.
size_t firstInvalidUtf8(std::string_view bytes);

// The bytes of an input as UTF-8. An input starting with a UTF-16 byte-order mark is decoded and encoded
// again, its mark as UTF-8's (a lone surrogate, or an odd byte at the end, becomes U+FFFD): a reader that
// skips one byte-order mark skips it, and a second U+FEFF is then what it is in the UTF-8 twin. Any other
// input passes as it is.
class Utf8Input : public InputBytes
{
public:
    explicit Utf8Input(InputBytes& in);

    size_t read(char* into, size_t capacity) override;

    // How many bytes were read from the input itself.
    uint64_t bytesRead() const { return m_bytesRead; }
    // What the input's first bytes say (read now if they were not yet).
    TextEncoding encoding();
    // Where the first code unit that is not UTF-16 stood, once read: a surrogate without its other half.
    const std::optional<TextPlace>& firstBadUnit() const { return m_firstBadUnit; }

private:
    void readStart();
    bool decodeMore();
    // Encodes the code units; a high surrogate last is held for the next block unless the input ended.
    void encodeUnits(std::u16string_view units, bool ended);

    size_t readInput(char* into, size_t capacity);

    InputBytes& m_in;
    uint64_t m_bytesRead = 0;
    bool m_started = false;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::string m_pending; // bytes ready to hand out (the start, or encoded UTF-8)
    size_t m_handedOut = 0; // of m_pending
    std::vector<unsigned char> m_raw;
    std::u16string m_units;
    bool m_hasOddByte = false;
    unsigned char m_oddByte = 0;
    char16_t m_heldHigh = 0; // a high surrogate waiting for its low half
    bool m_ended = false;
    // Where the next code unit stands; counted only until the first bad unit is found.
    TextPlace m_place;
    std::optional<TextPlace> m_firstBadUnit;
};

} // namespace Table
