/*
 * Recognises a file's text encoding from its byte-order mark and explains JSON faults that the
 * encoding causes, while Utf8Input turns a UTF-16 input into UTF-8 as it is read. The first read,
 * or a call to encoding(), runs readStart: it takes two bytes and decides the encoding, and UTF-8
 * input then passes through with those two bytes handed out first. For UTF-16, decodeMore reads
 * raw blocks into code units and carries an odd byte and a trailing high surrogate across blocks.
 * encodeUnits appends the UTF-8 to m_pending, which read hands out piece by piece, and m_place is
 * advanced only until the first unpaired surrogate is recorded.
 */
#include "TextEncoding.h"

#include "JsonText.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Table {
namespace {

// Raw UTF-16 bytes read per decodeMore call: 65536 bytes, up to 32768 code units.
constexpr size_t rawBlock = 1 << 16;

} // namespace

TextEncoding encodingOf(std::string_view bytes)
{
    // Only the first two bytes are looked at, so fewer than two bytes always count as UTF-8.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return TextEncoding::Utf16LittleEndian;
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        return TextEncoding::Utf16BigEndian;
    return TextEncoding::Utf8;
}

bool looksLikeUtf16(std::string_view firstBytes)
{
    // At most firstBytesKept bytes, rounded down to even so every pair is whole: 7 bytes give 6,
    // which is three pairs.
    const size_t size = std::min(firstBytes.size(), firstBytesKept) & ~size_t(1);
    if (size < 2)
        return false;
    // A side stays true only if every pair has a NUL on that side. Exactly one side must hold, so
    // all-NUL bytes (both sides) and plain ASCII (neither side) are not taken as UTF-16.
    bool evenNul = true;
    bool oddNul = true;
    for (size_t i = 0; i < size; i += 2) {
        evenNul = evenNul && firstBytes[i] == '\0';
        oddNul = oddNul && firstBytes[i + 1] == '\0';
    }
    return evenNul != oddNul;
}

std::string explainFault(std::string what, std::string_view atFault, std::string_view firstBytes)
{
    // With no bytes known at the fault, the parser's message cannot be refined.
    if (atFault.empty())
        return what;
    // No JSON holds a NUL byte, which is every other byte of UTF-16's ASCII.
    if (atFault[0] == '\0' && looksLikeUtf16(firstBytes))
        return "looks like UTF-16 without a byte-order mark";
    const auto lead = static_cast<unsigned char>(atFault[0]);
    // An ASCII byte is valid UTF-8 on its own, so the parser's own message stands.
    if (lead < 0x80)
        return what;
    // Only what the known bytes prove: a character cut short by their end may yet be whole.
    const Utf8Lead expected = utf8Lead(lead);
    // A byte of 0x80 or above that utf8Lead gives no continuations for is invalid outright, since
    // such a byte needs at least one.
    bool invalid = expected.continuations == 0;
    // The second byte must lie in the lead's own [low, high] range and later ones in 80..BF. The
    // loop stops at atFault's end, so a sequence cut short there is never called invalid.
    for (size_t i = 1; !invalid && i <= expected.continuations && i < atFault.size(); ++i) {
        const auto byte = static_cast<unsigned char>(atFault[i]);
        invalid = i == 1 ? byte < expected.low || byte > expected.high : (byte & 0xC0) != 0x80;
    }
    return invalid ? "invalid UTF-8" : what;
}

size_t firstInvalidUtf8(std::string_view bytes)
{
    // The fast check answers the common case; only input that fails it is scanned byte by byte.
    if (simdjson::validate_utf8(bytes.data(), bytes.size()))
        return std::string_view::npos;
    // The strict scanner's rule, to name the same byte.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t at = 0; at < bytes.size();) {
        const unsigned char lead = b[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const Utf8Lead expected = utf8Lead(lead);
        const size_t length = 1 + expected.continuations;
        // Unlike explainFault, a sequence cut short counts as invalid here: with size 5, a
        // three-byte lead at 3 gives 3 + 3 > 5 and returns 3.
        if (length == 1 || at + length > bytes.size() || b[at + 1] < expected.low || b[at + 1] > expected.high)
            return at;
        for (size_t i = 2; i < length; ++i) {
            if ((b[at + i] & 0xC0) != 0x80)
                return at;
        }
        at += length;
    }
    return std::string_view::npos;
}

Utf8Input::Utf8Input(InputBytes& in)
    : m_in(in)
{
}

size_t Utf8Input::readInput(char* into, size_t capacity)
{
    const size_t got = m_in.read(into, capacity);
    // Counts bytes of the input itself, before decoding, so UTF-16 input counts two bytes a unit.
    m_bytesRead += got;
    return got;
}

TextEncoding Utf8Input::encoding()
{
    readStart();
    return m_encoding;
}

void Utf8Input::readStart()
{
    // Runs once; every later call relies on the m_encoding and m_pending set here.
    if (m_started)
        return;
    m_started = true;
    // Two bytes tell; reads may give fewer.
    char start[2];
    size_t got = 0;
    while (got < sizeof start) {
        const size_t more = readInput(start + got, sizeof start - got);
        if (more == 0) {
            // An input shorter than two bytes ends here, so read never asks the input again after
            // its end.
            m_ended = true;
            break;
        }
        got += more;
    }
    m_encoding = encodingOf(std::string_view(start, got));
    // Handed out first: the bytes read, or the byte-order mark in UTF-8.
    m_pending = m_encoding == TextEncoding::Utf8 ? std::string(start, got) : std::string("\xEF\xBB\xBF");
}

size_t Utf8Input::read(char* into, size_t capacity)
{
    readStart();
    // Once m_pending is used up, UTF-8 reads go straight to the input, while UTF-16 decodes blocks
    // until one yields bytes.
    if (m_handedOut == m_pending.size()) {
        m_pending.clear();
        m_handedOut = 0;
        if (m_encoding == TextEncoding::Utf8)
            return m_ended ? 0 : readInput(into, capacity);
        // A block can encode nothing, for example one byte that becomes the odd byte, or a lone
        // held high surrogate, so decoding repeats until bytes come or the input ends.
        while (m_pending.empty()) {
            if (!decodeMore())
                return 0;
        }
    }
    const size_t count = std::min(capacity, m_pending.size() - m_handedOut);
    std::memcpy(into, m_pending.data() + m_handedOut, count);
    m_handedOut += count;
    // The start of a UTF-8 input comes with what follows it, so a first read sees a whole byte-order mark.
    if (m_encoding == TextEncoding::Utf8 && m_handedOut == m_pending.size() && count < capacity && !m_ended)
        return count + readInput(into + count, capacity - count);
    return count;
}

// Reads and encodes the next block of UTF-16; false at the end, with nothing more encoded.
bool Utf8Input::decodeMore()
{
    // After the end, nothing more is read; any leftovers were already flushed when it was met.
    if (m_ended)
        return false;
    m_raw.resize(rawBlock);
    const size_t got = readInput(reinterpret_cast<char*>(m_raw.data()), m_raw.size());
    m_units.clear();
    // A high surrogate held back from the last block goes first, to pair with this block's first
    // unit.
    if (m_heldHigh != 0)
        m_units += std::exchange(m_heldHigh, 0);
    if (got == 0) {
        m_ended = true;
        // With ended set, a held high surrogate has no partner left and becomes U+FFFD.
        encodeUnits(m_units, true);
        if (m_hasOddByte) { // half a code unit
            // The odd byte stands after every unit counted, since encodeUnits just advanced
            // m_place past them unless a bad unit came first.
            if (!m_firstBadUnit)
                m_firstBadUnit = m_place;
            appendUtf8(m_pending, 0xFFFD);
        }
        return !m_pending.empty();
    }
    const bool little = m_encoding == TextEncoding::Utf16LittleEndian;
    const auto unitOf = [little](unsigned char a, unsigned char b) {
        return static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
    };
    size_t at = 0;
    if (m_hasOddByte) {
        // The byte left over from the last block is the first half of this block's first unit.
        m_units += unitOf(m_oddByte, m_raw[0]);
        m_hasOddByte = false;
        at = 1;
    }
    // Whole pairs only: got = 5 with no odd byte makes units from bytes 0–1 and 2–3, and keeps
    // byte 4 for the next block.
    for (; at + 1 < got; at += 2)
        m_units += unitOf(m_raw[at], m_raw[at + 1]);
    if (at < got) {
        m_hasOddByte = true;
        m_oddByte = m_raw[at];
    }
    encodeUnits(m_units, false);
    return true;
}

void Utf8Input::encodeUnits(std::u16string_view units, bool ended)
{
    const auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    size_t end = units.size();
    for (size_t i = 0; i < end; ++i) {
        const char16_t unit = units[i];
        uint32_t code = unit;
        if (isHigh(unit) && i + 1 < end && isLow(units[i + 1])) {
            // Surrogate pair to code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (isHigh(unit) && i + 1 == end && !ended) {
            m_heldHigh = unit;
            end = i;
            break;
        } else if (isHigh(unit) || isLow(unit)) {
            // Only the first bad unit's place is kept: m_place moved past the units before it in
            // this block.
            if (!m_firstBadUnit) {
                TextPlace place = m_place;
                place.advance(units.substr(0, i));
                m_firstBadUnit = place;
            }
            code = 0xFFFD;
        }
        appendUtf8(m_pending, code);
    }
    // Once a bad unit is found, the place stops advancing, so it never runs past that unit.
    if (!m_firstBadUnit)
        m_place.advance(units.substr(0, end));
}

} // namespace Table
