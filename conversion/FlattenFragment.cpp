#include "FlattenFragment.h"

#include <algorithm>

namespace Main {
namespace {

// The characters each kind of cleaning removes.
constexpr std::u16string_view valueSet = u"\"{}";
constexpr std::u16string_view wideValueSet = u"\"{}]";
constexpr std::u16string_view keySet = u"\"{[]";
constexpr std::u16string_view bracketSet = u"[]";
// Cleaning a piece of a part without its brackets: the value set and the bracket set together.
constexpr std::u16string_view valueAndBracketSet = u"\"{}[]";

bool contains(std::u16string_view text, char16_t c)
{
    return text.find(c) != std::u16string_view::npos;
}

// Appends `text` without the characters of `removed`, trimmed of spaces at both ends.
void appendCleaned(std::u16string& line, std::u16string_view text, std::u16string_view removed)
{
    const size_t start = line.size();
    for (char16_t c : text) {
        if (!contains(removed, c))
            line += c;
    }
    const size_t last = line.find_last_not_of(u' ');
    line.resize(last == std::u16string::npos || last < start ? start : last + 1);
    const size_t first = line.find_first_not_of(u' ', start);
    line.erase(start, (first == std::u16string::npos ? line.size() : first) - start);
}

// Appends the cleaned field and the delimiter.
void appendField(std::u16string& line, std::u16string_view text, std::u16string_view removed,
                 std::u16string_view delimiter)
{
    appendCleaned(line, text, removed);
    line += delimiter;
}

// Calls `visit` for every stretch of `text` between separators; an empty text has none.
template <typename Visit>
void forEachPiece(std::u16string_view text, char16_t separator, Visit visit)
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

// How many pieces the part gives once its brackets are removed. Removing brackets neither makes nor
// breaks commas, so the part itself can be split, and its pieces cleaned of brackets as well.
size_t restPieceCount(std::u16string_view part)
{
    if (part.find_first_not_of(bracketSet) == std::u16string_view::npos)
        return 0;
    return static_cast<size_t>(std::count(part.begin(), part.end(), u',')) + 1;
}

// Every piece of the part without its brackets, cleaned of the value set, goes to the data line.
void appendRestPieces(std::u16string_view part, std::u16string_view delimiter, std::u16string& dataLine)
{
    if (restPieceCount(part) == 0)
        return;
    forEachPiece(part, u',',
                 [&](std::u16string_view piece) { appendField(dataLine, piece, valueAndBracketSet, delimiter); });
}

// The part's name goes to the header line once for every opening brace in it.
void appendNamePerBrace(std::u16string_view part, std::u16string_view delimiter, std::u16string& headerLine)
{
    const auto braces = std::count(part.begin(), part.end(), u'{');
    if (braces == 0)
        return;
    const size_t start = headerLine.size();
    appendField(headerLine, part, keySet, delimiter);
    const std::u16string field = headerLine.substr(start);
    for (auto i = 1; i < braces; ++i)
        headerLine += field;
}

// A part opening an object: a name alone goes to the header line, several values to the data line.
void flattenObjectPart(std::u16string_view part, std::u16string_view delimiter, std::u16string& headerLine,
                       std::u16string& dataLine)
{
    if (restPieceCount(part) >= 2) {
        appendRestPieces(part, delimiter, dataLine);
        return;
    }
    const size_t start = headerLine.size();
    appendCleaned(headerLine, part, valueSet);
    if (headerLine.size() > start)
        headerLine += delimiter;
    else
        dataLine += delimiter;
}

// A part opening an array: its items go to the data line, and it leaves the array open unless it
// holds a closing bracket.
void flattenArrayPart(std::u16string_view part, std::u16string_view delimiter, std::u16string& headerLine,
                      std::u16string& dataLine, bool& openArray)
{
    appendNamePerBrace(part, delimiter, headerLine);
    appendRestPieces(part, delimiter, dataLine);
    openArray = !contains(part, u']');
}

// Any other part: the rest of an open array when one is open and the part holds several items,
// otherwise one value.
void flattenOtherPart(std::u16string_view part, std::u16string_view delimiter, std::u16string& headerLine,
                      std::u16string& dataLine, bool& openArray)
{
    appendNamePerBrace(part, delimiter, headerLine);
    if (!openArray) {
        appendField(dataLine, part, wideValueSet, delimiter);
        return;
    }
    if (restPieceCount(part) >= 2) {
        appendRestPieces(part, delimiter, dataLine);
        openArray = !contains(part, u']');
    }
}

} // namespace

void FlattenFragment(std::u16string_view sFragment, std::u16string_view sDelimiter, std::u16string& sHeaderLine,
                     std::u16string& sDataLine, bool& bOpenArray)
{
    forEachPiece(sFragment, u':', [&](std::u16string_view part) {
        if (!part.empty() && part.front() == u'{')
            flattenObjectPart(part, sDelimiter, sHeaderLine, sDataLine);
        else if (!part.empty() && part.front() == u'[')
            flattenArrayPart(part, sDelimiter, sHeaderLine, sDataLine, bOpenArray);
        else
            flattenOtherPart(part, sDelimiter, sHeaderLine, sDataLine, bOpenArray);
    });
}

} // namespace Main
