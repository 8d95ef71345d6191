#include "JsonScanner.h"

#include "JsonText.h"
#include "ReadFailure.h"
#include "TableLayout.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace Table {
namespace {

const char* const endsInsideValue = "the file ends inside a value";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the plain bytes of a string from `at` on end: at the first quote, backslash or control character
// (or, with `asciiOnly`, byte above 0x7F). Eight bytes are looked at a time. The tests below flag
// no byte before the first one found (bytes after it, on a little-endian machine), so the lowest flag is
// exact.
size_t plainRunEnd(const char* text, size_t at, size_t size, bool asciiOnly)
{
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t highs = 0x8080808080808080;
    while (at + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        const uint64_t quote = word ^ (ones * '"');
        const uint64_t backslash = word ^ (ones * '\\');
        uint64_t found = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((word - ones * 0x20) & ~word);
        if (asciiOnly)
            found |= word;
        found &= highs;
        if (found != 0) {
            // On a big-endian machine, later bytes are the lower ones: flags could stand before the first.
            if constexpr (std::endian::native != std::endian::little)
                break;
            return at + static_cast<size_t>(std::countr_zero(found) / 8);
        }
        at += 8;
    }
    const unsigned highest = asciiOnly ? 0x7F : 0xFF;
    for (; at < size; ++at) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b == '"' || b == '\\' || b < 0x20 || b > highest)
            break;
    }
    return at;
}

} // namespace

JsonScanner::JsonScanner(Context context, Strings strings)
    : m_context(context)
    , m_strings(strings)
{
}

JsonScanner::Stop JsonScanner::fail(std::string what, size_t offset)
{
    m_fault = std::move(what);
    m_at = offset;
    return Stop { Stop::Fault, offset };
}

bool JsonScanner::followedHere() const
{
    return m_frames.empty() ? m_followTop : m_frames.back().followed;
}

void JsonScanner::pushStep()
{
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

void JsonScanner::follow()
{
    m_atStart = AtStart::Follow;
}

void JsonScanner::pass()
{
    m_atStart = AtStart::Pass;
}

void JsonScanner::tookValue(size_t end)
{
    m_atStart = AtStart::Took;
    m_tookEnd = end;
}

bool JsonScanner::beginValue(char c, bool followed)
{
    if (!m_frames.empty() && !m_frames.back().object)
        ++m_frames.back().count;
    switch (c) {
    case '{':
    case '[':
        if (m_frames.size() >= static_cast<size_t>(maxNesting)) {
            m_fault = "nesting too deep";
            return false;
        }
        m_frames.push_back(Frame { c == '{', followed });
        m_state = c == '{' ? State::Name : State::Value;
        ++m_at;
        return true;
    case '"':
        m_state = State::String;
        m_isName = false;
        m_keepName = false;
        ++m_at;
        return true;
    case '-':
        m_state = State::Number;
        m_number = NumberPart::Sign;
        ++m_at;
        return true;
    case 't':
    case 'f':
    case 'n':
        m_state = State::Literal;
        m_literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
        m_literalAt = 1;
        ++m_at;
        return true;
    default:
        if (isDigit(c)) {
            m_state = State::Number;
            m_number = c == '0' ? NumberPart::Zero : NumberPart::Integer;
            ++m_at;
            return true;
        }
        m_fault = "expected a value";
        return false;
    }
}

bool JsonScanner::endValue()
{
    if (m_frames.empty()) {
        m_state = m_context == Context::Values ? State::After : State::Trailing;
        m_glued = true;
        const bool stop = m_topFollowed;
        m_topFollowed = false;
        m_followTop = false;
        return stop;
    }
    m_state = State::After;
    if (!m_frames.back().followed)
        return false;
    m_popStep = true;
    return true;
}

bool JsonScanner::endWord(const char* runOn)
{
    if (m_frames.empty())
        m_wordEnded = runOn;
    return endValue();
}

void JsonScanner::appendNameByte(char c)
{
    if (m_keepName)
        m_name += c;
}

void JsonScanner::appendCodePoint(uint32_t codePoint)
{
    if (m_keepName)
        appendUtf8(m_name, codePoint);
}

JsonScanner::Stop JsonScanner::scan(const char* text, size_t size, bool ended)
{
    if (m_popStep) {
        m_path.pop_back();
        m_popStep = false;
    }
    if (m_stoppedAtStart) {
        m_stoppedAtStart = false;
        // A value stopped at stops again at its end, unless it was read elsewhere.
        if (m_frames.empty())
            m_topFollowed = true;
        if (m_atStart == AtStart::Took) {
            m_at = m_tookEnd;
            if (!m_frames.empty() && !m_frames.back().object)
                ++m_frames.back().count;
            const bool hadStep = !m_frames.empty();
            endValue();
            m_popStep = false;
            if (hadStep)
                m_path.pop_back();
        } else if (!beginValue(text[m_at], m_atStart == AtStart::Follow)) {
            return fail(m_fault, m_at);
        }
    }
    for (;;) {
        if (m_at >= size) {
            if (!ended)
                return Stop { Stop::NeedMore, size };
            switch (m_state) {
            case State::Number:
                if (m_number == NumberPart::Zero || m_number == NumberPart::Integer || m_number == NumberPart::Fraction
                    || m_number == NumberPart::ExponentDigits) {
                    if (endValue())
                        return Stop { Stop::ValueEnd, m_at };
                    continue;
                }
                return fail(endsInsideValue, size);
            case State::After:
            case State::Value:
                if (m_frames.empty() && m_context == Context::Values)
                    return Stop { Stop::Done, size };
                return fail(endsInsideValue, size);
            case State::Trailing:
                return Stop { Stop::Done, size };
            default:
                return fail(endsInsideValue, size);
            }
        }
        // The common steps from one state to the next jump there directly (see goOn): the switch's one
        // indirect jump would be mispredicted at nearly every token.
        char c = text[m_at];
        switch (m_state) {
        case State::Value:
        valueState:
            if (isJsonSpace(c)) {
                ++m_at;
                continue;
            }
            if (c == ']' && !m_frames.empty() && !m_frames.back().object && m_frames.back().count == 0) {
                ++m_at;
                m_frames.pop_back();
                if (endValue())
                    return Stop { Stop::ValueEnd, m_at };
                continue;
            }
            if (!canBeginValue(c)) {
                const bool afterBracket = m_frames.empty()
                    ? m_context == Context::FirstElement && m_state == State::Value
                    : !m_frames.back().object && m_frames.back().count == 0;
                return fail(afterBracket ? "expected a value or ']'" : "expected a value", m_at);
            }
            if (followedHere()) {
                pushStep();
                m_stoppedAtStart = true;
                return Stop { Stop::ValueStart, m_at };
            }
            if (!beginValue(c, false))
                return fail(m_fault, m_at);
            if (m_at < size) {
                c = text[m_at];
                switch (m_state) {
                case State::String:
                    goto stringState;
                case State::Name:
                    goto nameState;
                case State::Value:
                    goto valueState;
                case State::Number:
                    goto numberState;
                default:
                    break;
                }
            }
            continue;
        case State::Name:
        nameState:
            if (isJsonSpace(c)) {
                ++m_at;
                continue;
            }
            if (c == '"') {
                m_state = State::String;
                m_isName = true;
                m_keepName = m_frames.back().followed;
                m_name.clear();
                ++m_frames.back().count;
                ++m_at;
                if (m_at < size) {
                    c = text[m_at];
                    goto stringState;
                }
                continue;
            }
            if (c == '}' && m_frames.back().count == 0) {
                ++m_at;
                m_frames.pop_back();
                if (endValue())
                    return Stop { Stop::ValueEnd, m_at };
                continue;
            }
            return fail(m_frames.back().count == 0 ? "expected a member name or '}'" : "expected a member name", m_at);
        case State::Colon:
        colonState:
            if (isJsonSpace(c)) {
                ++m_at;
                continue;
            }
            if (c != ':')
                return fail("expected ':'", m_at);
            m_state = State::Value;
            ++m_at;
            if (m_at < size) {
                c = text[m_at];
                goto valueState;
            }
            continue;
        case State::After:
        afterState:
            if (isJsonSpace(c)) {
                m_glued = false;
                m_wordEnded = nullptr;
                ++m_at;
                continue;
            }
            if (m_frames.empty()) {
                // A number or literal has no end of its own: whitespace must stand between it and the
                // values around it.
                if (m_glued) {
                    if (const char* fault = separationFault(m_wordEnded, c))
                        return fail(fault, m_at);
                }
                m_glued = false;
                m_wordEnded = nullptr;
                m_state = State::Value; // the next top-level value
                continue;
            }
            if (m_frames.back().object) {
                if (c == ',') {
                    m_state = State::Name;
                    ++m_at;
                    if (m_at < size) {
                        c = text[m_at];
                        goto nameState;
                    }
                    continue;
                }
                if (c != '}')
                    return fail("expected ',' or '}'", m_at);
            } else {
                if (c == ',') {
                    m_state = State::Value;
                    ++m_at;
                    if (m_at < size) {
                        c = text[m_at];
                        goto valueState;
                    }
                    continue;
                }
                if (c != ']')
                    return fail("expected ',' or ']'", m_at);
            }
            ++m_at;
            m_frames.pop_back();
            if (endValue())
                return Stop { Stop::ValueEnd, m_at };
            continue;
        case State::Trailing:
            if (c == ']')
                return Stop { Stop::Done, m_at }; // the array's end
            if (!isJsonSpace(c))
                return fail("expected ',' or ']'", m_at);
            ++m_at;
            continue;
        case State::String:
        stringState : {
            // Straight through the plain bytes.
            if (!m_keepName) {
                m_at = plainRunEnd(text, m_at, size, m_strings == Strings::Utf8);
                if (m_at == size)
                    continue;
            }
            const auto b = static_cast<unsigned char>(text[m_at]);
            if (b == '"') {
                ++m_at;
                if (m_highSurrogate != 0) {
                    appendCodePoint(0xFFFD);
                    m_highSurrogate = 0;
                }
                if (m_isName) {
                    m_state = State::Colon;
                    if (m_at < size) {
                        c = text[m_at];
                        goto colonState;
                    }
                    continue;
                }
                if (endValue())
                    return Stop { Stop::ValueEnd, m_at };
                if (m_state == State::After && m_at < size) {
                    c = text[m_at];
                    goto afterState;
                }
                continue;
            }
            if (b == '\\') {
                m_state = State::Escape;
                ++m_at;
                continue;
            }
            if (b < 0x20)
                return fail("a control character in a string must be escaped", m_at);
            if (m_highSurrogate != 0) {
                appendCodePoint(0xFFFD);
                m_highSurrogate = 0;
            }
            if (b < 0x80 || m_strings == Strings::AnyBytes) {
                appendNameByte(static_cast<char>(b));
                ++m_at;
                continue;
            }
            const Utf8Lead lead = utf8Lead(b);
            if (lead.continuations == 0)
                return fail("invalid UTF-8", m_at);
            m_utf8Left = lead.continuations;
            m_utf8Low = lead.low;
            m_utf8High = lead.high;
            appendNameByte(static_cast<char>(b));
            m_state = State::Utf8;
            m_utf8Seen = 1;
            ++m_at;
            continue;
        }
        case State::Utf8: {
            const auto b = static_cast<unsigned char>(c);
            // The fault is the character, where its sequence starts.
            if (b < m_utf8Low || b > m_utf8High)
                return fail("invalid UTF-8", m_at - m_utf8Seen);
            ++m_utf8Seen;
            appendNameByte(c);
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            if (--m_utf8Left == 0)
                m_state = State::String;
            ++m_at;
            continue;
        }
        case State::Escape: {
            static const std::string_view escapes = "\"\\/bfnrt";
            static const std::string_view meanings = "\"\\/\b\f\n\r\t";
            if (c == 'u') {
                m_state = State::Unicode;
                m_hexLeft = 4;
                m_hex = 0;
                ++m_at;
                continue;
            }
            const size_t which = escapes.find(c);
            if (which == std::string_view::npos)
                return fail("invalid escape", m_at);
            if (m_highSurrogate != 0) {
                appendCodePoint(0xFFFD);
                m_highSurrogate = 0;
            }
            appendNameByte(meanings[which]);
            m_state = State::String;
            ++m_at;
            continue;
        }
        case State::Unicode: {
            const int digit = hexDigit(c);
            if (digit < 0)
                return fail("invalid \\u escape", m_at);
            m_hex = m_hex * 16 + static_cast<uint32_t>(digit);
            ++m_at;
            if (--m_hexLeft > 0)
                continue;
            m_state = State::String;
            if (!m_keepName)
                continue;
            if (m_hex >= 0xDC00 && m_hex <= 0xDFFF && m_highSurrogate != 0) {
                appendCodePoint(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (m_hex - 0xDC00));
                m_highSurrogate = 0;
                continue;
            }
            if (m_highSurrogate != 0)
                appendCodePoint(0xFFFD);
            m_highSurrogate = 0;
            if (m_hex >= 0xD800 && m_hex <= 0xDBFF)
                m_highSurrogate = m_hex;
            else
                appendCodePoint(m_hex >= 0xDC00 && m_hex <= 0xDFFF ? 0xFFFD : m_hex);
            continue;
        }
        case State::Number:
        numberState : {
            bool goesOn = true;
            switch (m_number) {
            case NumberPart::Sign:
                if (!isDigit(c))
                    return fail("invalid number", m_at);
                m_number = c == '0' ? NumberPart::Zero : NumberPart::Integer;
                break;
            case NumberPart::Zero:
                if (isDigit(c))
                    return fail("invalid number", m_at);
                [[fallthrough]];
            case NumberPart::Integer:
                if (c == '.')
                    m_number = NumberPart::Point;
                else if (c == 'e' || c == 'E')
                    m_number = NumberPart::Exponent;
                else
                    goesOn = isDigit(c);
                break;
            case NumberPart::Point:
                if (!isDigit(c))
                    return fail("invalid number", m_at);
                m_number = NumberPart::Fraction;
                break;
            case NumberPart::Fraction:
                if (c == 'e' || c == 'E')
                    m_number = NumberPart::Exponent;
                else
                    goesOn = isDigit(c);
                break;
            case NumberPart::Exponent:
                if (c == '+' || c == '-') {
                    m_number = NumberPart::ExponentSign;
                    break;
                }
                [[fallthrough]];
            case NumberPart::ExponentSign:
                if (!isDigit(c))
                    return fail("invalid number", m_at);
                m_number = NumberPart::ExponentDigits;
                break;
            case NumberPart::ExponentDigits:
                goesOn = isDigit(c);
                break;
            }
            if (goesOn) {
                ++m_at;
                // Digits run on.
                while (m_at < size && isDigit(text[m_at])
                    && (m_number == NumberPart::Integer || m_number == NumberPart::Fraction
                        || m_number == NumberPart::ExponentDigits))
                    ++m_at;
                continue;
            }
            // The byte after the number is read in the state after it.
            if (endWord("invalid number"))
                return Stop { Stop::ValueEnd, m_at };
            if (m_state == State::After)
                goto afterState; // with the byte after the number, not yet read
            continue;
        }
        case State::Literal:
            if (c != m_literal[m_literalAt])
                return fail("invalid literal", m_at);
            ++m_at;
            if (m_literal[++m_literalAt] != '\0')
                continue;
            if (endWord("invalid literal"))
                return Stop { Stop::ValueEnd, m_at };
            continue;
        }
    }
}

std::optional<JsonScanner::Found> JsonScanner::findFault(
    std::string_view text, bool ended, Context context, Strings strings)
{
    JsonScanner scanner(context, strings);
    for (;;) {
        const Stop stop = scanner.scan(text.data(), text.size(), ended);
        if (stop.kind == Stop::Fault)
            return Found { stop.offset, scanner.fault() };
        if (stop.kind == Stop::NeedMore || stop.kind == Stop::Done)
            return std::nullopt;
    }
}

} // namespace Table
