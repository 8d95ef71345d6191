#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Table {

// A strict JSON reader (RFC 8259) that looks at every byte and keeps no values: it finds the first
// character that cannot continue valid JSON, and why. Text may come a piece at a time. It also walks the
// outside of a document for the records reader: it stops before and after the values inside the
// containers it is told to follow, and knows the member names and element numbers on the way there.
//
// Lone surrogate escapes (\ud800) are accepted, as the grammar allows; the table writes them as U+FFFD.
class JsonScanner
{
public:
    enum class Context {
        Values, // values one after another, separated by whitespace
        Element, // one element of an array whose commas are handled elsewhere: after it, whitespace, then
                 // the text's end or the array's ']'

        FirstElement, // the same, right after the array's '['
    };

    // What the bytes inside strings must be.
    enum class Strings {
        Utf8, // valid UTF-8
        AnyBytes, // anything but a control character: the encoding is checked elsewhere
    };

    // Whether the scanner stops before and after each top-level value (ValueStart, ValueEnd).
    enum class TopValues { Pass, Stop };

    struct Stop
    {
        enum Kind {
            NeedMore, // the text is used up
            Fault, // at `offset`; see fault()
            ValueStart, // a value inside a followed container (or a top-level value) starts at `offset`
            ValueEnd, // such a value ended; `offset` is just past it
            Done, // only in Element context: the element and the whitespace after it are read to the end
        };
        Kind kind;
        size_t offset;
    };

    // What the next scan() does first: after a ValueStart stop, it must say what becomes of that value;
    // at any other time it goes on.
    struct Then
    {
        enum Kind {
            GoOn,
            Follow, // read the value, stopping at the values inside it too (a container) and at its end
            Pass, // read it without stopping inside; stop at its end
            Took, // it was read elsewhere and ended just before `end`; no stop at its end
        };
        Kind kind = GoOn;
        size_t end = 0;

        static Then follow() { return { Follow, 0 }; }
        static Then pass() { return { Pass, 0 }; }
        static Then took(size_t end) { return { Took, end }; }
    };

    // One step of the way from the top value to where the scanner stands: a member name, or an
    // element's number (from 0) in an array.
    struct Step
    {
        bool inObject = false;
        std::string name;
        uint64_t index = 0;
    };

    explicit JsonScanner(
        Context context = Context::Values, Strings strings = Strings::Utf8, TopValues top = TopValues::Pass);

    // Goes on reading `text` from where the last call stopped (offsets count from the start of `text`,
    // which holds what the last call had, less what rebase() dropped). `ended`: nothing follows the text.
    // Throws std::logic_error when `then` does not answer a ValueStart stop, or answers none.
    Stop scan(const char* text, size_t size, bool ended, Then then);
    Stop scan(const char* text, size_t size, bool ended) { return scan(text, size, ended, Then {}); }

    // The text before `offset` (at most position()) is gone: offsets count from it now.
    void rebase(size_t offset) { m_at -= offset; }
    // Where the text the scanner still needs starts: where it stands, or the start of the character it
    // stands in (whose place a fault in it names).
    size_t position() const { return m_at - m_utf8Seen; }

    const char* fault() const { return m_fault; }
    // Containers open around the scanner, outermost first; followed ones know their steps.
    size_t depth() const { return m_frames.size(); }
    // The steps to the value that stopped the scanner (or to the container it stands in), from the
    // top; a stop at a followed value has its own step last.
    const std::vector<Step>& path() const { return m_path; }

    // Whether `text` is strict JSON; if not, the offset of the first fault and what it is.
    struct Found
    {
        size_t offset;
        std::string what;
    };
    static std::optional<Found> findFault(
        std::string_view text, bool ended, Context context = Context::Values, Strings strings = Strings::Utf8);

private:
    // What can be wrong, each with its text in one table.
    enum class Fault : uint8_t {
        None,
        ExpectedValue,
        ExpectedValueOrBracket,
        ExpectedName,
        ExpectedNameOrBrace,
        ExpectedColon,
        ExpectedCommaOrBrace,
        ExpectedCommaOrBracket,
        ExpectedWhitespace,
        ControlCharacter,
        InvalidUtf8,
        InvalidEscape,
        InvalidUnicodeEscape,
        InvalidNumber,
        InvalidLiteral,
        NestingTooDeep,
        EndsInsideValue,
    };
    static const char* describe(Fault fault);

    // Where the scanner stands; each state is read by its own routine.
    enum class State : uint8_t {
        Value, // a value must come (or, just after '[', a ']')
        Member, // in an object, at a member's name, its colon or what follows its value
        Element, // in an array, after an element
        Top, // after a top-level value
        String,
        Number,
        Literal,
    };
    enum class MemberPart : uint8_t { Name, Colon, After };
    enum class StringPart : uint8_t { Plain, Escape, Unicode, Utf8 };
    enum class NumberPart : uint8_t { Sign, Zero, Integer, Point, Fraction, Exponent, ExponentSign, ExponentDigits };

    struct Frame
    {
        bool object;
        bool followed;
        uint64_t count = 0; // members or elements begun
    };

    // The routines for each state: each reads on from m_at for as long as its state lasts, and returns a
    // stop, or nothing when the text is used up or another state takes over.
    using Went = std::optional<Stop>;
    Went value(const char* text, size_t size);
    Went member(const char* text, size_t size);
    Went element(const char* text, size_t size);
    Went top(const char* text, size_t size);
    Went string(const char* text, size_t size);
    Went number(const char* text, size_t size);
    Went literal(const char* text, size_t size);
    Stop atEnd();
    // What becomes of the value a ValueStart stop found, whose first byte is `first`.
    Fault answer(char first, Then then);
    Stop fail(Fault fault, size_t offset) { return fail(describe(fault), offset); }
    Stop fail(const char* what, size_t offset);
    // A value's first byte, at m_at: its state set up, or a fault.
    Fault beginValue(char c, bool followed);
    void countElement(); // in an array, an element begins
    Fault openContainer(char c, bool followed);
    void beginString(bool isName);
    void beginNumber(char c);
    void beginLiteral(char c);
    // A value ended at m_at: the state for what follows is set; whether the scanner stops there.
    bool valueEnded();
    Went endValue();
    // A number or literal ended: at the top, `runOn` is what anything glued to it would be.
    Went endWord(Fault runOn);
    Went closeContainer();
    void skipSpace(const char* text, size_t size);
    // Whether the value about to start is to be stopped at.
    bool followedHere() const;
    void pushStep();
    void keepNameByte(char c);
    void keepEscapedUnit(uint32_t unit);
    void settleHighSurrogate();

    Context m_context;
    Strings m_strings;
    TopValues m_topValues;
    State m_state = State::Value;
    size_t m_at = 0;
    std::vector<Frame> m_frames;
    std::vector<Step> m_path;
    const char* m_fault = nullptr;
    bool m_awaitingAnswer = false; // a ValueStart stop awaits what becomes of its value
    bool m_topStops = false; // the top value being read stops the scanner at its end
    bool m_popStep = false; // the last step's value ended: its step goes when scanning goes on

    MemberPart m_memberPart = MemberPart::Name;

    StringPart m_stringPart = StringPart::Plain;
    bool m_isName = false; // the string is a member name
    bool m_keepName = false; // ... of a followed object, kept in m_name
    std::string m_name;
    unsigned m_hexLeft = 0;
    uint32_t m_hex = 0;
    uint32_t m_highSurrogate = 0; // of a kept name, waiting for its low half
    unsigned m_utf8Left = 0;
    unsigned m_utf8Seen = 0; // bytes of the sequence read so far (none outside one)
    unsigned char m_utf8Low = 0x80, m_utf8High = 0xBF; // the next continuation byte's range

    NumberPart m_number = NumberPart::Sign;
    const char* m_literal = nullptr;
    size_t m_literalAt = 0;

    bool m_glued = false; // a top-level value ended, with no whitespace since
    Fault m_runOn = Fault::None; // and it was a number or literal: what a run-on is
};

} // namespace Table
