#include "FlattenFragment.h"

#include <algorithm>
#include <array>

namespace Main {
namespace {

// A set of ASCII characters, tested with one table lookup: the cleaning tests every character.
class CharSet
{
public:
    constexpr explicit CharSet(std::u16string_view chars)
    {
        for (char16_t c : chars)
            m_members[c] = true;
    }
    constexpr bool has(char16_t c) const { return c < m_members.size() && m_members[c]; }

private:
    std::array<bool, 128> m_members {};
};

// The characters each kind of cleaning removes.
constexpr CharSet valueSet(u"\"{}");
constexpr CharSet wideValueSet(u"\"{}]");
constexpr CharSet keySet(u"\"{[]");
// A piece of a part without its brackets, cleaned of the value set: the two sets together.
constexpr CharSet valueAndBracketSet(u"\"{}[]");

constexpr size_t settleLength = 32768;

void settleIfLong(FlattenedLine& line)
{
    if (line.settle && line.text.size() >= settleLength)
        line.settle();
}

// Writes one field as its text comes: the text without the characters of `removed`, trimmed of spaces at
// both ends. Trimming after removal keeps what lies between the first and the last character that is
// neither removed nor a space, so spaces are written only once a character follows them.
class FieldWriter
{
public:
    FieldWriter(FlattenedLine& line, const CharSet& removed)
        : m_line(line)
        , m_removed(removed)
    {
    }

    void take(std::u16string_view text)
    {
        // A few spaces between characters are written in place; a long run of them on its own.
        constexpr uint64_t fewSpaces = 64;
        while (!text.empty()) {
            const uint64_t carried = m_spaces;
            char16_t* const begin = m_line.text.reserveMore(text.size() + std::min(carried, fewSpaces));
            char16_t* out = begin;
            size_t i = 0;
            for (; i < text.size(); ++i) {
                const char16_t c = text[i];
                if (c == u' ') {
                    m_spaces += m_written > 0 ? 1 : 0;
                } else if (!m_removed.has(c)) {
                    if (m_spaces > 0) {
                        if (m_spaces > fewSpaces || carried > fewSpaces)
                            break;
                        out = std::fill_n(out, m_spaces, u' ');
                        m_written += m_spaces;
                        m_spaces = 0;
                    }
                    *out++ = c;
                    ++m_written;
                }
            }
            m_line.text.setEnd(out);
            text.remove_prefix(i);
            if (!text.empty())
                writeSpaces();
        }
        settleIfLong(m_line);
    }

    void reset()
    {
        m_written = 0;
        m_spaces = 0;
    }

    // Ends the field; returns its length, without the delimiter the caller writes.
    uint64_t finish() const { return m_written; }

private:
    // Spaces between characters of the field, however many there are.
    void writeSpaces()
    {
        while (m_spaces > 0) {
            const auto count = static_cast<size_t>(std::min<uint64_t>(m_spaces, settleLength));
            char16_t* out = m_line.text.reserveMore(count);
            std::fill_n(out, count, u' ');
            m_line.text.setEnd(out + count);
            m_written += count;
            m_spaces -= count;
            settleIfLong(m_line);
        }
    }

    FlattenedLine& m_line;
    const CharSet& m_removed;
    uint64_t m_written = 0;
    uint64_t m_spaces = 0;
};

} // namespace

void FragmentFlattener::PartShape::note(std::u16string_view text)
{
    for (const char16_t c : text) {
        switch (c) {
        case u'{':
            ++braces;
            onlyBrackets = false;
            break;
        case u',':
            ++commas;
            onlyBrackets = false;
            break;
        case u']':
            closesArray = true;
            break;
        case u'[':
            break;
        default:
            onlyBrackets = false;
            break;
        }
    }
}

FragmentFlattener::FragmentFlattener(std::u16string_view delimiter, FlattenedLine header, FlattenedLine data,
    Table::ScratchFactory scratch, bool openArray)
    : m_delimiter(delimiter)
    , m_header(std::move(header))
    , m_data(std::move(data))
    , m_openArray(openArray)
    , m_part(std::move(scratch))
{
}

void FragmentFlattener::append(std::u16string_view text)
{
    if (text.empty())
        return;
    m_inFragment = true;
    for (;;) {
        const size_t colon = text.find(u':');
        addToPart(text.substr(0, colon));
        if (colon == std::u16string_view::npos)
            return;
        flattenPart();
        text.remove_prefix(colon + 1);
    }
}

void FragmentFlattener::endFragment()
{
    // Every part between colons, the last one too, even when empty; an empty text has none.
    if (m_inFragment)
        flattenPart();
    m_inFragment = false;
}

void FragmentFlattener::addToPart(std::u16string_view text)
{
    if (text.empty())
        return;
    if (m_part.empty())
        m_partStart = text.front();
    m_shape.note(text);
    m_part.append(text);
}

void FragmentFlattener::flattenPart()
{
    if (!m_part.empty() && m_partStart == u'{')
        flattenObjectPart();
    else if (!m_part.empty() && m_partStart == u'[')
        flattenArrayPart();
    else
        flattenOtherPart();
    m_part.clear();
    m_shape = PartShape {};
}

// Every piece of the part without its brackets, cleaned of the value set, goes to the data line.
void FragmentFlattener::appendRestPieces()
{
    if (m_shape.restPieceCount() == 0)
        return;
    FieldWriter piece(m_data, valueAndBracketSet);
    m_part.forEachStretch([&](std::u16string_view stretch) {
        for (;;) {
            const size_t comma = stretch.find(u',');
            piece.take(stretch.substr(0, comma));
            if (comma == std::u16string_view::npos)
                return;
            m_data.text.append(m_delimiter);
            piece.reset();
            stretch.remove_prefix(comma + 1);
        }
    });
    m_data.text.append(m_delimiter);
    settleIfLong(m_data);
}

// The part's name goes to the header line once for every opening brace in it.
void FragmentFlattener::appendNamePerBrace()
{
    for (size_t i = 0; i < m_shape.braces; ++i) {
        FieldWriter name(m_header, keySet);
        m_part.forEachStretch([&](std::u16string_view stretch) { name.take(stretch); });
        m_header.text.append(m_delimiter);
        settleIfLong(m_header);
    }
}

// A part opening an object: a name alone goes to the header line, several values to the data line.
void FragmentFlattener::flattenObjectPart()
{
    if (m_shape.restPieceCount() >= 2) {
        appendRestPieces();
        return;
    }
    FieldWriter name(m_header, valueSet);
    m_part.forEachStretch([&](std::u16string_view stretch) { name.take(stretch); });
    // No name: an empty field of the data line instead.
    (name.finish() > 0 ? m_header : m_data).text.append(m_delimiter);
}

// A part opening an array: its items go to the data line, and it leaves the array open unless it holds a
// closing bracket.
void FragmentFlattener::flattenArrayPart()
{
    appendNamePerBrace();
    appendRestPieces();
    m_openArray = !m_shape.closesArray;
}

// Any other part: the rest of an open array when one is open and the part holds several items, otherwise
// one value.
void FragmentFlattener::flattenOtherPart()
{
    appendNamePerBrace();
    if (!m_openArray) {
        FieldWriter value(m_data, wideValueSet);
        m_part.forEachStretch([&](std::u16string_view stretch) { value.take(stretch); });
        m_data.text.append(m_delimiter);
        settleIfLong(m_data);
        return;
    }
    if (m_shape.restPieceCount() >= 2) {
        appendRestPieces();
        m_openArray = !m_shape.closesArray;
    }
}

void FlattenFragment(std::u16string_view sFragment, std::u16string_view sDelimiter, TextLine& sHeaderLine,
    TextLine& sDataLine, bool& bOpenArray)
{
    FragmentFlattener flattener(sDelimiter, { sHeaderLine }, { sDataLine }, {}, bOpenArray);
    flattener.append(sFragment);
    flattener.endFragment();
    bOpenArray = flattener.openArray();
}

} // namespace Main
