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

// What decides how a part is flattened, noted while the part's end is looked for.
struct PartShape
{
    size_t braces = 0; // opening braces
    size_t commas = 0;
    bool closesArray = false; // holds a "]"
    bool onlyBrackets = true; // empty once its brackets are removed

    void note(char16_t c)
    {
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

    // How many pieces the part gives once its brackets are removed. Removing brackets neither makes nor
    // breaks commas, so the part itself can be split, and its pieces cleaned of brackets as well.
    size_t restPieceCount() const { return onlyBrackets ? 0 : commas + 1; }
};

// Appends `text` without the characters of `removed`, trimmed of spaces at both ends, then the delimiter.
// Trimming after removal keeps what lies between the first and the last character that is neither
// removed nor a space. Returns the length of the cleaned text.
size_t appendField(TextLine& line, std::u16string_view text, const CharSet& removed, std::u16string_view delimiter)
{
    size_t first = 0;
    size_t end = text.size();
    while (first < end && (text[first] == u' ' || removed.has(text[first])))
        ++first;
    while (end > first && (text[end - 1] == u' ' || removed.has(text[end - 1])))
        --end;
    char16_t* const begin = line.reserveMore(end - first + delimiter.size());
    char16_t* out = begin;
    for (size_t i = first; i < end; ++i) {
        *out = text[i];
        out += !removed.has(text[i]);
    }
    const auto length = static_cast<size_t>(out - begin);
    for (char16_t c : delimiter)
        *out++ = c;
    line.setEnd(out);
    return length;
}

// Calls `visit` for every stretch of `text` between separators; an empty text has none.
template <typename Visit> void forEachPiece(std::u16string_view text, char16_t separator, Visit visit)
{
    if (text.empty())
        return;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        visit(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        if (end == std::u16string_view::npos)
            return;
        start = end + 1;
    }
}

// Every piece of the part without its brackets, cleaned of the value set, goes to the data line.
void appendRestPieces(
    std::u16string_view part, const PartShape& shape, std::u16string_view delimiter, TextLine& dataLine)
{
    if (shape.restPieceCount() == 0)
        return;
    forEachPiece(
        part, u',', [&](std::u16string_view piece) { appendField(dataLine, piece, valueAndBracketSet, delimiter); });
}

// The part's name goes to the header line once for every opening brace in it.
void appendNamePerBrace(
    std::u16string_view part, const PartShape& shape, std::u16string_view delimiter, TextLine& headerLine)
{
    const size_t braces = shape.braces;
    if (braces == 0)
        return;
    const size_t start = headerLine.size();
    appendField(headerLine, part, keySet, delimiter);
    const size_t fieldLength = headerLine.size() - start;
    for (size_t i = 1; i < braces; ++i)
        headerLine.appendOwn(start, fieldLength);
}

// A part opening an object: a name alone goes to the header line, several values to the data line.
void flattenObjectPart(std::u16string_view part, const PartShape& shape, std::u16string_view delimiter,
    TextLine& headerLine, TextLine& dataLine)
{
    if (shape.restPieceCount() >= 2) {
        appendRestPieces(part, shape, delimiter, dataLine);
        return;
    }
    const size_t start = headerLine.size();
    if (appendField(headerLine, part, valueSet, delimiter) == 0) {
        // No name: an empty field of the data line instead.
        headerLine.truncate(start);
        dataLine.append(delimiter);
    }
}

// A part opening an array: its items go to the data line, and it leaves the array open unless it
// holds a closing bracket.
void flattenArrayPart(std::u16string_view part, const PartShape& shape, std::u16string_view delimiter,
    TextLine& headerLine, TextLine& dataLine, bool& openArray)
{
    appendNamePerBrace(part, shape, delimiter, headerLine);
    appendRestPieces(part, shape, delimiter, dataLine);
    openArray = !shape.closesArray;
}

// Any other part: the rest of an open array when one is open and the part holds several items,
// otherwise one value.
void flattenOtherPart(std::u16string_view part, const PartShape& shape, std::u16string_view delimiter,
    TextLine& headerLine, TextLine& dataLine, bool& openArray)
{
    appendNamePerBrace(part, shape, delimiter, headerLine);
    if (!openArray) {
        appendField(dataLine, part, wideValueSet, delimiter);
        return;
    }
    if (shape.restPieceCount() >= 2) {
        appendRestPieces(part, shape, delimiter, dataLine);
        openArray = !shape.closesArray;
    }
}

} // namespace

void FlattenFragment(std::u16string_view sFragment, std::u16string_view sDelimiter, TextLine& sHeaderLine,
    TextLine& sDataLine, bool& bOpenArray)
{
    // The parts between colons, in order; an empty fragment has none.
    for (size_t start = 0; start < sFragment.size();) {
        PartShape shape;
        size_t end = start;
        for (; end < sFragment.size() && sFragment[end] != u':'; ++end)
            shape.note(sFragment[end]);
        const std::u16string_view part = sFragment.substr(start, end - start);
        if (!part.empty() && part.front() == u'{')
            flattenObjectPart(part, shape, sDelimiter, sHeaderLine, sDataLine);
        else if (!part.empty() && part.front() == u'[')
            flattenArrayPart(part, shape, sDelimiter, sHeaderLine, sDataLine, bOpenArray);
        else
            flattenOtherPart(part, shape, sDelimiter, sHeaderLine, sDataLine, bOpenArray);
        if (end == sFragment.size())
            break;
        start = end + 1;
        if (start == sFragment.size()) // a colon at the very end leaves one empty part
            flattenOtherPart({}, PartShape {}, sDelimiter, sHeaderLine, sDataLine, bOpenArray);
    }
}

} // namespace Main
