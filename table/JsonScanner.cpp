/*
 * Validates JSON with a resumable byte-level state machine and, for containers the caller chooses
 * to follow, stops before and after each value inside them. scan() dispatches on m_state to one
 * routine per state; value, member and element call the string, number and literal routines
 * directly, so one pass of the loop can cross several states. At a followed value, value() pushes
 * its step and stops with ValueStart, and the next scan() must pass a Then, which answer() uses to
 * skip or begin the value. When a value in a followed container ends, its step stays in path()
 * until the next scan() call drops it. Every fault goes through fail(), which records its text and
 * offset.
 */
#include "JsonScanner.h"

#include "ByteWords.h"
#include "JsonText.h"
#include "ReadFailure.h"
#include "TableLayout.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>

// The routines of the states run in the scanner's one loop: inlined, one state goes on to the next
// without a call.
#if defined(_MSC_VER)
#define inline_hot __forceinline
#else
#define inline_hot [[gnu::always_inline]] inline
#endif

namespace Table {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the plain bytes of a string from `at` on end: at the first quote, backslash or control character
// (or, with `asciiOnly`, byte above 0x7F). Eight bytes are looked at a time. The tests below flag
// no byte before the first one found (bytes after it, on a little-endian machine), so the lowest flag is
// exact.
inline_hot size_t plainRunEnd(const char* text, size_t at, size_t size, bool asciiOnly)
{
    // The word loop runs only while eight whole bytes remain; the tail goes byte by byte below.
    while (at + 8 <= size) {
        const uint64_t word = loadWord(text + at);
        uint64_t found = bytesEqual(word, '"') | bytesEqual(word, '\\') | bytesBelow(word, 0x20);
        if (asciiOnly)
            found |= word & 0x8080808080808080;
        if (found != 0) {
            // Without an exact lowest flag, the byte loop below rescans from the start of this
            // word and finds the exact byte.
            if constexpr (!lowestFlagIsFirst)
                break;
            return at + firstFlagged(found);
        }
        at += 8;
    }
    // In AnyBytes mode the limit is 0xFF, so no byte fails the `b > highest` test.
    const unsigned highest = asciiOnly ? 0x7F : 0xFF;
    for (; at < size; ++at) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b == '"' || b == '\\' || b < 0x20 || b > highest)
            break;
    }
    // Returns `size` when no stopping byte is found; callers take that as the text being used up.
    return at;
}

} // namespace

JsonScanner::JsonScanner(Context context, Strings strings, TopValues top)
    : m_context(context)
    , m_strings(strings)
    , m_topValues(top)
{
}

const char* JsonScanner::describe(Fault fault)
{
    static const char* const texts[] = {
        "",
        "expected a value",
        "expected a value or ']'",
        "expected a member name",
        "expected a member name or '}'",
        "expected ':'",
        "expected ',' or '}'",
        "expected ',' or ']'",
        "expected whitespace before the next value",
        "a control character in a string must be escaped",
        "invalid UTF-8",
        "invalid escape",
        "invalid \\u escape",
        "invalid number",
        "invalid literal",
        "nesting too deep",
        "the file ends inside a value",
    };
    // Keeps the table and the enum the same length, so adding a Fault without a text fails to
    // compile; the texts must also stay in enum order.
    static_assert(std::size(texts) == static_cast<size_t>(Fault::EndsInsideValue) + 1);
    return texts[static_cast<size_t>(fault)];
}

// m_at moves to the fault so position() names it; clearing m_utf8Seen keeps position() from
// stepping back again from an offset that already points at a sequence's start.
JsonScanner::Stop JsonScanner::fail(const char* what, size_t offset)
{
    m_fault = what;
    m_at = offset;
    m_utf8Seen = 0;
    return Stop { Stop::Fault, offset };
}

JsonScanner::Stop JsonScanner::scan(const char* text, size_t size, bool ended, Then then)
{
    // The step of a value that ended at the last stop stayed in path() for the caller to read; it
    // goes only now.
    if (m_popStep) {
        m_path.pop_back();
        m_popStep = false;
    }
    // Throws when a ValueStart stop gets a GoOn answer, or when a non-GoOn answer comes without
    // such a stop.
    if (m_awaitingAnswer != (then.kind != Then::GoOn))
        throw std::logic_error(m_awaitingAnswer ? "the scanner was not told what becomes of the value it stopped at"
                                                : "the scanner has not stopped at a value");
    if (m_awaitingAnswer) {
        m_awaitingAnswer = false;
        // m_at was left on the value's first byte by value(), so `text` must still hold that byte
        // after any rebase().
        if (const Fault fault = answer(text[m_at], then); fault != Fault::None)
            return fail(fault, m_at);
    }
    for (;;) {
        if (m_at >= size)
            return ended ? atEnd() : Stop { Stop::NeedMore, size };
        Went went;
        switch (m_state) {
        case State::Value:
            went = value(text, size);
            break;
        case State::Member:
            went = member(text, size);
            break;
        case State::Element:
            went = element(text, size);
            break;
        case State::Top:
            went = top(text, size);
            break;
        case State::String:
            went = string(text, size);
            break;
        case State::Number:
            went = number(text, size);
            break;
        case State::Literal:
            went = literal(text, size);
            break;
        }
        // An empty Went means the text is used up or another state took over; the loop checks m_at
        // again and dispatches anew.
        if (went)
            return *went;
    }
}

JsonScanner::Fault JsonScanner::answer(char first, Then then)
{
    // The value was read elsewhere, so the scanner jumps to its end. An array element is counted
    // here because value() did not count it before stopping: pushStep() used the count as the
    // element's index.
    if (then.kind == Then::Took) {
        m_at = then.end;
        if (!m_frames.empty() && !m_frames.back().object)
            ++m_frames.back().count;
        // valueEnded()'s answer is ignored, so a taken value gives no ValueEnd stop, and its step
        // is dropped at once.
        valueEnded();
        if (m_popStep) {
            m_path.pop_back();
            m_popStep = false;
        }
        return Fault::None;
    }
    // A top-level value answered with Follow or Pass stops again at its end, through valueEnded().
    if (m_frames.empty())
        m_topStops = true;
    // `followed` matters only for a container; a scalar's end stop comes from the enclosing frame,
    // which is followed since it stopped here.
    return beginValue(first, then.kind == Then::Follow);
}

// The text ended where the scanner stands.
JsonScanner::Stop JsonScanner::atEnd()
{
    switch (m_state) {
    case State::Number:
        // A number has no end byte, so at the text's end it is complete only in a part that can
        // end: "1", "0", "1.5" or "1e3", but not "-", "1." or "1e".
        if (m_number == NumberPart::Zero || m_number == NumberPart::Integer || m_number == NumberPart::Fraction
            || m_number == NumberPart::ExponentDigits) {
            if (const Went went = endValue())
                return *went;
            // endValue() has set Top or an enclosing container's state: Top gives Done, and an
            // open container falls through to the fault.
            return atEnd();
        }
        break;
    case State::Top:
        return Stop { Stop::Done, m_at };
    case State::Value:
        // In Values context an empty text, or whitespace after the last value, is complete.
        if (m_frames.empty() && m_context == Context::Values)
            return Stop { Stop::Done, m_at };
        break;
    default:
        break;
    }
    return fail(Fault::EndsInsideValue, m_at);
}

bool JsonScanner::followedHere() const
{
    // At the top, every value stops only with TopValues::Stop; inside, the enclosing frame's flag
    // decides.
    return m_frames.empty() ? m_topValues == TopValues::Stop : m_frames.back().followed;
}

void JsonScanner::pushStep()
{
    // Top-level values have no step, so their path stays empty.
    if (m_frames.empty())
        return;
    const Frame& frame = m_frames.back();
    Step step;
    step.inObject = frame.object;
    if (frame.object)
        step.name = m_name;
    else
        step.index = frame.count;
    m_path.push_back(std::move(step));
}

// A value whose first byte `c` is at m_at, as the answer to its ValueStart stop.
JsonScanner::Fault JsonScanner::beginValue(char c, bool followed)
{
    switch (c) {
    case '{':
    case '[':
        return openContainer(c, followed);
    case '"':
        countElement();
        beginString(false);
        return Fault::None;
    case 't':
    case 'f':
    case 'n':
        countElement();
        beginLiteral(c);
        return Fault::None;
    // Reached only through answer(), and value() stopped only at bytes canBeginValue() accepts, so
    // this byte is '-' or a digit.
    default:
        countElement();
        beginNumber(c);
        return Fault::None;
    }
}

inline_hot void JsonScanner::countElement()
{
    if (!m_frames.empty() && !m_frames.back().object)
        ++m_frames.back().count;
}

inline_hot JsonScanner::Fault JsonScanner::openContainer(char c, bool followed)
{
    // Checked before anything changes, so a fault leaves the frames as they were.
    if (m_frames.size() >= static_cast<size_t>(maxNesting))
        return Fault::NestingTooDeep;
    countElement();
    m_frames.push_back(Frame { c == '{', followed });
    // An array starts in Value state; value() accepts ']' there while the frame's count is 0.
    m_state = c == '{' ? State::Member : State::Value;
    m_memberPart = MemberPart::Name;
    ++m_at;
    return Fault::None;
}

inline_hot void JsonScanner::beginString(bool isName)
{
    m_state = State::String;
    m_stringPart = StringPart::Plain;
    m_isName = isName;
    // Names occur only inside objects, so m_frames.back() exists here.
    m_keepName = isName && m_frames.back().followed;
    if (m_keepName)
        m_name.clear();
    ++m_at;
}

inline_hot void JsonScanner::beginNumber(char c)
{
    m_state = State::Number;
    // A '-' needs a digit next; a leading '0' must not be followed by a digit.
    m_number = c == '-' ? NumberPart::Sign : c == '0' ? NumberPart::Zero : NumberPart::Integer;
    ++m_at;
}

inline_hot void JsonScanner::beginLiteral(char c)
{
    m_state = State::Literal;
    m_literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
    // The switch already matched the first letter, so matching goes on from index 1.
    m_literalAt = 1;
    ++m_at;
}

inline_hot bool JsonScanner::valueEnded()
{
    if (m_frames.empty()) {
        m_state = State::Top;
        // m_glued makes top() check whether the next byte touches this value.
        m_glued = true;
        const bool stops = m_topStops;
        m_topStops = false;
        // Returning and clearing m_topStops makes only an answered top-level value give a ValueEnd
        // stop.
        return stops;
    }
    const Frame& frame = m_frames.back();
    m_state = frame.object ? State::Member : State::Element;
    m_memberPart = MemberPart::After;
    if (!frame.followed)
        return false;
    // In a followed container every ended value stops; its step stays in path() until the next
    // scan() call.
    m_popStep = true;
    return true;
}

inline_hot JsonScanner::Went JsonScanner::endValue()
{
    if (valueEnded())
        return Stop { Stop::ValueEnd, m_at };
    return std::nullopt;
}

inline_hot JsonScanner::Went JsonScanner::endWord(Fault runOn)
{
    // Only at the top is the next byte checked for run-on; inside containers member() and
    // element() demand ',' or a closing bracket.
    if (m_frames.empty())
        m_runOn = runOn;
    return endValue();
}

inline_hot JsonScanner::Went JsonScanner::closeContainer()
{
    // m_at passes the bracket first, so a ValueEnd stop for the container points just past it.
    ++m_at;
    m_frames.pop_back();
    return endValue();
}

inline_hot void JsonScanner::skipSpace(const char* text, size_t size)
{
    while (m_at < size && isJsonSpace(text[m_at]))
        ++m_at;
}

// A value must come: a scalar is read on here, a container's inside is left to the loop.
inline_hot JsonScanner::Went JsonScanner::value(const char* text, size_t size)
{
    skipSpace(text, size);
    if (m_at == size)
        return std::nullopt;
    const char c = text[m_at];
    // Stops before consuming anything, so answer() finds the first byte at m_at; a byte that
    // cannot begin a value falls through to the faults below.
    if (followedHere() && canBeginValue(c)) {
        pushStep();
        m_awaitingAnswer = true;
        return Stop { Stop::ValueStart, m_at };
    }
    switch (c) {
    case '"':
        countElement();
        beginString(false);
        // Scalars are read straight on in this call; containers go back to the loop, which
        // dispatches the new state.
        return string(text, size);
    case '{':
    case '[':
        if (const Fault fault = openContainer(c, false); fault != Fault::None)
            return fail(fault, m_at);
        return std::nullopt;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        countElement();
        beginNumber(c);
        return number(text, size);
    case 't':
    case 'f':
    case 'n':
        countElement();
        beginLiteral(c);
        return literal(text, size);
    default:
        break;
    }
    // Right after '[', the array may end.
    const bool afterBracket
        = m_frames.empty() ? m_context == Context::FirstElement : !m_frames.back().object && m_frames.back().count == 0;
    // Inside an array, a count of 0 means no element has begun, so ']' closes it, as in "[]"; at
    // the top the flag changes only the fault's text.
    if (c == ']' && afterBracket && !m_frames.empty())
        return closeContainer();
    return fail(afterBracket ? Fault::ExpectedValueOrBracket : Fault::ExpectedValue, m_at);
}

// Reads on while the scanner is among an object's members, each in its order: the name, the colon, the
// value (as far as the value routine takes it), then ',' or '}'.
inline_hot JsonScanner::Went JsonScanner::member(const char* text, size_t size)
{
    // value() may leave the scanner in String, Number or Literal, or bring it back to Member after
    // a scalar, so this loop goes through member after member.
    while (m_state == State::Member) {
        if (m_memberPart == MemberPart::After) {
            skipSpace(text, size);
            if (m_at == size)
                return std::nullopt;
            const char c = text[m_at];
            if (c == '}') {
                if (Went went = closeContainer())
                    return went;
                continue;
            }
            if (c != ',')
                return fail(Fault::ExpectedCommaOrBrace, m_at);
            ++m_at;
            m_memberPart = MemberPart::Name;
        }
        if (m_memberPart == MemberPart::Name) {
            skipSpace(text, size);
            if (m_at == size)
                return std::nullopt;
            const char c = text[m_at];
            Frame& frame = m_frames.back();
            // '}' is taken at a name only before any member: "{}" closes, while the '}' of
            // {"a":1,} is "expected a member name".
            if (c == '}' && frame.count == 0) {
                if (Went went = closeContainer())
                    return went;
                continue;
            }
            if (c != '"')
                return fail(frame.count == 0 ? Fault::ExpectedNameOrBrace : Fault::ExpectedName, m_at);
            // Counted at the name, so the count checks above see a member that has begun.
            ++frame.count;
            beginString(true);
            if (Went went = string(text, size))
                return went;
            // Still in String state: the name resumes in a later call, and its closing quote sets
            // the Colon part, so member() resumes at the colon check below.
            if (m_state != State::Member)
                return std::nullopt; // the text ended inside the name
        }
        skipSpace(text, size);
        if (m_at == size)
            return std::nullopt;
        if (text[m_at] != ':')
            return fail(Fault::ExpectedColon, m_at);
        ++m_at;
        m_state = State::Value;
        if (Went went = value(text, size))
            return went;
    }
    return std::nullopt;
}

// Reads on while the scanner is after an array's elements: the commas, and the next elements as far as
// the value routine takes them.
inline_hot JsonScanner::Went JsonScanner::element(const char* text, size_t size)
{
    // Entered only after an element ended. After ',', value() sees count 1, so the ']' of "[1,]"
    // is "expected a value".
    while (m_state == State::Element) {
        skipSpace(text, size);
        if (m_at == size)
            return std::nullopt;
        const char c = text[m_at];
        if (c == ',') {
            ++m_at;
            m_state = State::Value;
            if (Went went = value(text, size))
                return went;
            continue;
        }
        if (c != ']')
            return fail(Fault::ExpectedCommaOrBracket, m_at);
        if (Went went = closeContainer())
            return went;
    }
    return std::nullopt;
}

inline_hot JsonScanner::Went JsonScanner::top(const char* text, size_t size)
{
    // In Element contexts only whitespace may follow the one element; ']' gives Done at its own
    // offset without passing it, and a comma faults because commas are handled elsewhere.
    if (m_context != Context::Values) {
        // After the element: whitespace, then the array's end.
        skipSpace(text, size);
        if (m_at == size)
            return std::nullopt;
        if (text[m_at] == ']')
            return Stop { Stop::Done, m_at };
        return fail(Fault::ExpectedCommaOrBracket, m_at);
    }
    // A number or literal has no end of its own: whitespace must stand between it and the values around
    // it.
    const char c = text[m_at];
    if (m_glued && !isJsonSpace(c)) {
        // Examples: "12a" faults "invalid number" at 'a'; `1"x"` faults "expected whitespace";
        // "{}[]" passes, since '[' does not start a word; "{}1" faults, since '1' does.
        if (const char* fault = separationFault(m_runOn == Fault::None ? nullptr : describe(m_runOn), c))
            return fail(fault, m_at);
    }
    m_glued = false;
    m_runOn = Fault::None;
    // m_at does not move: value() skips the whitespace, or reads a glued '{' or '[' as the next
    // value.
    m_state = State::Value; // the next top-level value
    return std::nullopt;
}

inline_hot JsonScanner::Went JsonScanner::string(const char* text, size_t size)
{
    while (m_at < size) {
        if (m_stringPart == StringPart::Plain) {
            // Straight through the plain bytes.
            const size_t runEnd = plainRunEnd(text, m_at, size, m_strings == Strings::Utf8);
            if (m_keepName && runEnd > m_at) {
                // Plain bytes after a pending high surrogate escape turn it into U+FFFD first.
                settleHighSurrogate();
                m_name.append(text + m_at, runEnd - m_at);
            }
            m_at = runEnd;
            if (m_at == size)
                return std::nullopt;
            const auto b = static_cast<unsigned char>(text[m_at]);
            if (b == '"') {
                ++m_at;
                if (m_keepName)
                    settleHighSurrogate();
                if (!m_isName)
                    return endValue();
                m_state = State::Member;
                // The Colon part makes member() resume at the colon check.
                m_memberPart = MemberPart::Colon;
                return std::nullopt;
            }
            if (b == '\\') {
                ++m_at;
                m_stringPart = StringPart::Escape;
                continue;
            }
            if (b < 0x20)
                return fail(Fault::ControlCharacter, m_at);
            // A byte above 0x7F, in UTF-8: the first of a character's.
            const Utf8Lead lead = utf8Lead(b);
            // A lead that allows no continuation bytes is not a valid first byte.
            if (lead.continuations == 0)
                return fail(Fault::InvalidUtf8, m_at);
            settleHighSurrogate();
            keepNameByte(static_cast<char>(b));
            // The lead sets the first continuation byte's range; later ones take 0x80 to 0xBF, as
            // reset below.
            m_utf8Left = lead.continuations;
            m_utf8Low = lead.low;
            m_utf8High = lead.high;
            // m_utf8Seen lets a fault, and position(), point back to the lead byte, even across
            // scan() calls.
            m_utf8Seen = 1;
            ++m_at;
            m_stringPart = StringPart::Utf8;
        } else if (m_stringPart == StringPart::Utf8) {
            const auto b = static_cast<unsigned char>(text[m_at]);
            // The fault is the character, where its sequence starts.
            if (b < m_utf8Low || b > m_utf8High)
                return fail(Fault::InvalidUtf8, m_at - m_utf8Seen);
            keepNameByte(static_cast<char>(b));
            ++m_at;
            ++m_utf8Seen;
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            if (--m_utf8Left == 0) {
                m_utf8Seen = 0;
                m_stringPart = StringPart::Plain;
            }
        } else if (m_stringPart == StringPart::Escape) {
            // The two strings are parallel: the letter's index in `escapes` gives its byte in
            // `meanings`.
            static const std::string_view escapes = "\"\\/bfnrt";
            static const std::string_view meanings = "\"\\/\b\f\n\r\t";
            const char c = text[m_at];
            if (c == 'u') {
                ++m_at;
                m_hexLeft = 4;
                m_hex = 0;
                m_stringPart = StringPart::Unicode;
                continue;
            }
            const size_t which = escapes.find(c);
            if (which == std::string_view::npos)
                return fail(Fault::InvalidEscape, m_at);
            ++m_at;
            settleHighSurrogate();
            keepNameByte(meanings[which]);
            m_stringPart = StringPart::Plain;
        } else {
            const int digit = hexDigit(text[m_at]);
            if (digit < 0)
                return fail(Fault::InvalidUnicodeEscape, m_at);
            // Digits accumulate most significant first: "00e9" gives 0xE9.
            m_hex = m_hex * 16 + static_cast<uint32_t>(digit);
            ++m_at;
            if (--m_hexLeft > 0)
                continue;
            m_stringPart = StringPart::Plain;
            if (m_keepName)
                keepEscapedUnit(m_hex);
        }
    }
    return std::nullopt;
}

// A name's \u escape: a surrogate pair makes one character, a lone half U+FFFD.
void JsonScanner::keepEscapedUnit(uint32_t unit)
{
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (low && m_highSurrogate != 0) {
        appendUtf8(m_name, 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
        m_highSurrogate = 0;
        return;
    }
    settleHighSurrogate();
    // A high half waits for its low half; another high half first turns the waiting one into
    // U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF)
        m_highSurrogate = unit;
    else
        appendUtf8(m_name, low ? 0xFFFD : unit);
}

// A high surrogate of a name not followed by its low half stands alone: U+FFFD.
void JsonScanner::settleHighSurrogate()
{
    if (m_highSurrogate == 0)
        return;
    appendUtf8(m_name, 0xFFFD);
    m_highSurrogate = 0;
}

void JsonScanner::keepNameByte(char c)
{
    if (m_keepName)
        m_name += c;
}

inline_hot JsonScanner::Went JsonScanner::number(const char* text, size_t size)
{
    while (m_at < size) {
        const char c = text[m_at];
        // Each byte moves the number to its next part. A byte that cannot continue the number in a
        // part that can end it goes through endWord() without being consumed, and the next state
        // reads it.
        switch (m_number) {
        case NumberPart::Sign:
            if (!isDigit(c))
                return fail(Fault::InvalidNumber, m_at);
            m_number = c == '0' ? NumberPart::Zero : NumberPart::Integer;
            break;
        case NumberPart::Zero:
            // "01" faults at the '1'.
            if (isDigit(c))
                return fail(Fault::InvalidNumber, m_at);
            [[fallthrough]];
        case NumberPart::Integer:
            if (c == '.')
                m_number = NumberPart::Point;
            else if (c == 'e' || c == 'E')
                m_number = NumberPart::Exponent;
            else if (!isDigit(c))
                return endWord(Fault::InvalidNumber); // the byte after it is read in the state after it
            break;
        case NumberPart::Point:
            if (!isDigit(c))
                return fail(Fault::InvalidNumber, m_at);
            m_number = NumberPart::Fraction;
            break;
        case NumberPart::Fraction:
            if (c == 'e' || c == 'E')
                m_number = NumberPart::Exponent;
            else if (!isDigit(c))
                return endWord(Fault::InvalidNumber);
            break;
        case NumberPart::Exponent:
            if (c == '+' || c == '-') {
                m_number = NumberPart::ExponentSign;
                break;
            }
            [[fallthrough]];
        case NumberPart::ExponentSign:
            if (!isDigit(c))
                return fail(Fault::InvalidNumber, m_at);
            m_number = NumberPart::ExponentDigits;
            break;
        case NumberPart::ExponentDigits:
            if (!isDigit(c))
                return endWord(Fault::InvalidNumber);
            break;
        }
        ++m_at;
        // Digits run on.
        if (m_number == NumberPart::Integer || m_number == NumberPart::Fraction
            || m_number == NumberPart::ExponentDigits) {
            while (m_at < size && isDigit(text[m_at]))
                ++m_at;
        }
    }
    return std::nullopt;
}

inline_hot JsonScanner::Went JsonScanner::literal(const char* text, size_t size)
{
    while (m_at < size) {
        // m_literal is one of three NUL-terminated words, and m_literalAt is the letter expected
        // next.
        if (text[m_at] != m_literal[m_literalAt])
            return fail(Fault::InvalidLiteral, m_at);
        ++m_at;
        // A NUL next means the whole word matched.
        if (m_literal[++m_literalAt] == '\0')
            return endWord(Fault::InvalidLiteral);
    }
    return std::nullopt;
}

std::optional<JsonScanner::Found> JsonScanner::findFault(
    std::string_view text, bool ended, Context context, Strings strings)
{
    // The scanner has TopValues::Pass and follows no container, so scan() never stops at a value
    // and needs no answer.
    JsonScanner scanner(context, strings);
    const Stop stop = scanner.scan(text.data(), text.size(), ended);
    if (stop.kind == Stop::Fault)
        return Found { stop.offset, scanner.fault() };
    // NeedMore with `ended` false also gives no fault: a truncated text is valid so far.
    return std::nullopt;
}

} // namespace Table
