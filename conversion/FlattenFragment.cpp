#include "FlattenFragment.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Main {
namespace {

// What writing a field needs to know of a character, in one table lookup (every character of every part
// is looked up): whether it is removed from the field, is a space, may change how the part is flattened
// (marked), or ends the part (a colon, where the field is a whole part).
class FieldChars
{
public:
    static constexpr uint8_t removed = 1;
    static constexpr uint8_t space = 2;
    static constexpr uint8_t marked = 4;
    static constexpr uint8_t colon = 8;

    constexpr explicit FieldChars(std::u16string_view removedChars, char16_t markedChar = 0, bool endsAtColon = false)
    {
        for (char16_t c : removedChars)
            m_kinds[c] |= removed;
        m_kinds[u' '] |= space;
        if (markedChar != 0)
            m_kinds[markedChar] |= marked;
        if (endsAtColon)
            m_kinds[u':'] |= colon;
    }
    constexpr uint8_t of(char16_t c) const { return c < m_kinds.size() ? m_kinds[c] : uint8_t(0); }

private:
    std::array<uint8_t, 128> m_kinds {};
};

// The characters each kind of cleaning removes.
constexpr FieldChars valueChars(u"\"{}");
constexpr FieldChars wideValueChars(u"\"{}]");
constexpr FieldChars keyChars(u"\"{[]");
// A piece of a part without its brackets, cleaned of the value set: the two sets together.
constexpr FieldChars pieceChars(u"\"{}[]");
// The two common parts written while their end is looked for: a part opening an object is a name unless a
// comma makes it several values; any other part outside an array is one value, and a name too for every
// opening brace.
constexpr FieldChars objectPartChars(u"\"{}", u',', true);
constexpr FieldChars valuePartChars(u"\"{}]", u'{', true);

constexpr size_t settleLength = 32768;

void settleIfLong(FlattenedLine& line)
{
    if (line.settle && line.text.size() >= settleLength)
        line.settle();
}

// Writes one field as its text comes: the text without its removed characters, trimmed of spaces at both
// ends. Trimming after removal keeps what lies between the first and the last character that is neither
// removed nor a space. The line is not moved on meanwhile, so that what was written can be taken back.
class FieldWriter
{
public:
    FieldWriter(FlattenedLine& line, const FieldChars& chars)
        : m_line(line)
        , m_chars(chars)
    {
    }

    // Takes the text up to its first colon where the field ends at one, else all of it; returns how much
    // it took. Spaces are written as they come and taken back when no character follows them in the text
    // at hand: one pass without a branch per character. A long run of spaces waits on its own.
    size_t take(std::u16string_view text)
    {
        constexpr uint64_t fewSpaces = 64;
        size_t skipped = 0;
        if (m_spaces > fewSpaces) {
            skipped = firstKept(text);
            m_spaces += static_cast<uint64_t>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(skipped), u' '));
            if (skipped == text.size() || (m_chars.of(text[skipped]) & FieldChars::colon))
                return skipped;
            writeSpaces();
            text.remove_prefix(skipped);
        }
        char16_t* const begin = m_line.text.reserveMore(text.size() + m_spaces);
        char16_t* out = std::fill_n(begin, m_spaces, u' ');
        if (text.size() >= plainRunLength && isPlain(text)) {
            // A long stretch of nothing but field characters (a long name or value) is copied whole.
            out = std::copy(text.begin(), text.end(), out);
            m_spaces = 0;
            m_written += static_cast<uint64_t>(out - begin);
            m_line.text.setEnd(out);
            return skipped + text.size();
        }
        char16_t* kept = begin; // just past the last character kept
        bool started = m_written > 0;
        uint8_t seen = 0;
        size_t at = 0;
        for (; at < text.size(); ++at) {
            const char16_t c = text[at];
            const uint8_t kind = m_chars.of(c);
            if (kind & FieldChars::colon)
                break;
            seen |= kind;
            const bool keep = (kind & (FieldChars::removed | FieldChars::space)) == 0;
            *out = c;
            out += keep || ((kind & FieldChars::space) && started);
            started = started || keep;
            kept = keep ? out : kept;
        }
        m_marked = m_marked || (seen & FieldChars::marked) != 0;
        m_spaces = static_cast<uint64_t>(out - kept);
        m_written += static_cast<uint64_t>(kept - begin);
        m_line.text.setEnd(kept);
        return skipped + at;
    }

    void reset()
    {
        m_written = 0;
        m_spaces = 0;
    }

    // Whether a marked character came.
    bool marked() const { return m_marked; }
    // Ends the field; returns its length, without the delimiter the caller writes.
    uint64_t finish() const { return m_written; }

private:
    static constexpr size_t plainRunLength = 256;

    // Whether `text` holds none of the characters any field treats specially: one pass of vector code.
    static bool isPlain(std::u16string_view text)
    {
        uint32_t special = 0;
        for (const char16_t c : text) {
            special
                += c == u' ' || c == u'"' || c == u',' || c == u':' || c == u'[' || c == u']' || c == u'{' || c == u'}';
        }
        return special == 0;
    }

    // Where the first character that is neither removed nor a space stands (the size: none).
    size_t firstKept(std::u16string_view text) const
    {
        size_t at = 0;
        while (at < text.size() && (m_chars.of(text[at]) & (FieldChars::removed | FieldChars::space)))
            ++at;
        return at;
    }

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
    const FieldChars& m_chars;
    uint64_t m_written = 0;
    uint64_t m_spaces = 0;
    bool m_marked = false;
};

// Writes the whole of a part as one field of `line`; returns the field's length.
template <typename Part> uint64_t writeField(Part& part, FlattenedLine& line, const FieldChars& chars)
{
    FieldWriter field(line, chars);
    part.forEachStretch([&](std::u16string_view stretch) {
        field.take(stretch);
        settleIfLong(line);
    });
    return field.finish();
}

} // namespace

size_t FragmentFlattener::PartShape::noteUntilColon(std::u16string_view text)
{
    // Long texts are counted a chunk at a time in vector code, each chunk whole unless a colon is in it;
    // the rest one character at a time, up to the colon.
    constexpr size_t chunk = 64;
    size_t at = 0;
    for (; at + chunk <= text.size(); at += chunk) {
        uint32_t colons = 0;
        uint32_t braceCount = 0;
        uint32_t commaCount = 0;
        uint32_t closing = 0;
        uint32_t notBracket = 0;
        for (size_t i = at; i < at + chunk; ++i) {
            const char16_t c = text[i];
            colons += c == u':';
            braceCount += c == u'{';
            commaCount += c == u',';
            closing += c == u']';
            notBracket += c != u'[' && c != u']';
        }
        if (colons > 0)
            break;
        braces += braceCount;
        commas += commaCount;
        closesArray = closesArray || closing > 0;
        onlyBrackets = onlyBrackets && notBracket == 0;
    }
    for (; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (c == u':')
            break;
        braces += c == u'{';
        commas += c == u',';
        closesArray = closesArray || c == u']';
        onlyBrackets = onlyBrackets && (c == u'[' || c == u']');
    }
    return at;
}

// A part that lies whole in the text at hand.
struct PartInView
{
    std::u16string_view text;
    bool empty() const { return text.empty(); }
    template <typename Visit> void forEachStretch(Visit visit) const
    {
        if (!text.empty())
            visit(text);
    }
};

FragmentFlattener::FragmentFlattener(std::u16string_view delimiter, FlattenedLine header, FlattenedLine data,
    Table::ScratchFactory scratch, bool openArray)
    : m_delimiter(delimiter)
    , m_header(std::move(header))
    , m_data(std::move(data))
    , m_openArray(openArray)
    , m_part(std::move(scratch))
{
}

void FragmentFlattener::append(std::u16string_view text, bool ends)
{
    if (text.empty()) {
        if (ends)
            endFragment();
        return;
    }
    m_inFragment = true;
    if (!m_part.empty()) {
        // A held part goes on.
        const size_t colon = m_shape.noteUntilColon(text);
        m_part.append(text.substr(0, colon));
        if (colon == text.size()) {
            if (ends)
                endFragment();
            return;
        }
        flattenPart(m_part, m_partStart, m_shape);
        m_part.clear();
        m_shape = PartShape {};
        text.remove_prefix(colon + 1);
    }
    // Every part between colons, the last one too, even when empty.
    for (;;) {
        const size_t length = flattenPartAtHand(text, ends);
        if (length == std::u16string_view::npos) {
            // The part goes on in the next text: held until then.
            if (!text.empty()) {
                m_partStart = text.front();
                m_shape.noteUntilColon(text);
                m_part.append(text);
            }
            return;
        }
        if (length == text.size()) {
            m_inFragment = false;
            return;
        }
        text.remove_prefix(length + 1);
    }
}

void FragmentFlattener::appendHeld(HeldText& text, char16_t first, const PartShape& shape)
{
    if (text.empty())
        return;
    m_inFragment = true;
    if (m_part.empty())
        m_partStart = first;
    m_shape.add(shape);
    m_part.takeOver(text);
}

void FragmentFlattener::endFragment()
{
    if (m_inFragment) {
        flattenPart(m_part, m_partStart, m_shape);
        m_part.clear();
    }
    m_shape = PartShape {};
    m_inFragment = false;
}

// Flattens the part that begins `text` when it ends there (at a colon, or at the text's end when the value
// ends with it) and returns its length; returns npos, having written nothing, when it goes on past the
// text. The common parts, a name opening an object and a value outside an array, are written while their
// end is looked for, and taken back in the rare case that their shape asks for more.
size_t FragmentFlattener::flattenPartAtHand(std::u16string_view text, bool ends)
{
    const char16_t start = text.empty() ? char16_t(0) : text.front();
    PartShape shape;
    if (start == u'{' || (start != u'[' && !m_openArray)) {
        const bool object = start == u'{';
        FlattenedLine& line = object ? m_header : m_data;
        const size_t mark = line.text.size();
        FieldWriter field(line, object ? objectPartChars : valuePartChars);
        const size_t colon = field.take(text);
        if (colon == text.size() && !ends) {
            line.text.truncate(mark);
            return std::u16string_view::npos;
        }
        PartInView part { text.substr(0, colon) };
        if (field.marked())
            shape.noteUntilColon(part.text);
        if (object && shape.restPieceCount() >= 2) {
            // Several values, not a name.
            line.text.truncate(mark);
            appendRestPieces(part, shape);
        } else if (object) {
            endName(field.finish());
        } else {
            endValue(part, shape);
        }
        settleIfLong(m_header);
        settleIfLong(m_data);
        return colon;
    }
    const size_t colon = shape.noteUntilColon(text);
    if (colon == text.size() && !ends)
        return std::u16string_view::npos;
    PartInView part { text.substr(0, colon) };
    flattenPart(part, start, shape);
    return colon;
}

template <typename Part> void FragmentFlattener::flattenPart(Part& part, char16_t start, const PartShape& shape)
{
    if (!part.empty() && start == u'{')
        flattenObjectPart(part, shape);
    else if (!part.empty() && start == u'[')
        flattenArrayPart(part, shape);
    else
        flattenOtherPart(part, shape);
}

// Every piece of the part without its brackets, cleaned of the value set, goes to the data line.
template <typename Part> void FragmentFlattener::appendRestPieces(Part& part, const PartShape& shape)
{
    if (shape.restPieceCount() == 0)
        return;
    FieldWriter piece(m_data, pieceChars);
    part.forEachStretch([&](std::u16string_view stretch) {
        for (;;) {
            const size_t comma = stretch.find(u',');
            piece.take(stretch.substr(0, comma));
            settleIfLong(m_data);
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
template <typename Part> void FragmentFlattener::appendNamePerBrace(Part& part, const PartShape& shape)
{
    for (size_t i = 0; i < shape.braces; ++i) {
        writeField(part, m_header, keyChars);
        m_header.text.append(m_delimiter);
        settleIfLong(m_header);
    }
}

// A name opening an object has been written, `length` long: its delimiter, or with no name an empty field of
// the data line instead.
void FragmentFlattener::endName(uint64_t length)
{
    (length > 0 ? m_header : m_data).text.append(m_delimiter);
}

// A value outside an array has been written: its delimiter, and the part's name once for every opening
// brace in it.
template <typename Part> void FragmentFlattener::endValue(Part& part, const PartShape& shape)
{
    m_data.text.append(m_delimiter);
    settleIfLong(m_data);
    appendNamePerBrace(part, shape);
}

// A part opening an object: a name alone goes to the header line, several values to the data line.
template <typename Part> void FragmentFlattener::flattenObjectPart(Part& part, const PartShape& shape)
{
    if (shape.restPieceCount() >= 2) {
        appendRestPieces(part, shape);
        return;
    }
    endName(writeField(part, m_header, valueChars));
}

// A part opening an array: its items go to the data line, and it leaves the array open unless it holds a
// closing bracket.
template <typename Part> void FragmentFlattener::flattenArrayPart(Part& part, const PartShape& shape)
{
    appendNamePerBrace(part, shape);
    appendRestPieces(part, shape);
    m_openArray = !shape.closesArray;
}

// Any other part: the rest of an open array when one is open and the part holds several items, otherwise
// one value.
template <typename Part> void FragmentFlattener::flattenOtherPart(Part& part, const PartShape& shape)
{
    if (!m_openArray) {
        writeField(part, m_data, wideValueChars);
        endValue(part, shape);
        return;
    }
    appendNamePerBrace(part, shape);
    if (shape.restPieceCount() >= 2) {
        appendRestPieces(part, shape);
        m_openArray = !shape.closesArray;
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
