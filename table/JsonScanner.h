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
// containers it is asked to follow, and knows the member names and element numbers on the way there.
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

    struct Stop
    {
        enum Kind {
            NeedMore, // the text is used up
            Fault, // at `offset`; see fault()
            ValueStart, // a value inside a followed container (or the followed top value) starts at `offset`
            ValueEnd, // such a value ended; `offset` is just past it
            Done, // only in Element context: the element and the whitespace after it are read to the end
        };
        Kind kind;
        size_t offset;
    };

    // One step of the way from the top value to where the scanner stands: a member name, or an
    // element's number (from 0) in an array.
    struct Step
    {
        bool inObject = false;
        std::string name;
        uint64_t index = 0;
    };

    // What the bytes inside strings must be.
    enum class Strings {
        Utf8, // valid UTF-8
        AnyBytes, // anything but a control character: the encoding is checked elsewhere
    };

    explicit JsonScanner(Context context = Context::Values, Strings strings = Strings::Utf8);

    // Goes on reading `text` from where the last call stopped (offsets count from the start of `text`,
    // which holds what the last call had, less what rebase() dropped). `ended`: nothing follows the text.
    Stop scan(const char* text, size_t size, bool ended);

    // After a ValueStart stop, what to do with the value:
    void follow(); // read it, stopping at the values inside it too (a container) or at its end
    void pass(); // read it without stopping inside; stops at its end
    void tookValue(size_t end); // it was read elsewhere and ended just before `end`

    // Follows the next top-level value: stops before it.
    void followTop() { m_followTop = true; }

    // The text before `offset` (at most position()) is gone: offsets count from it now.
    void rebase(size_t offset) { m_at -= offset; }
    // Where the text the scanner still needs starts: where it stands, or the start of the character it
    // stands in (whose place a fault in it names).
    size_t position() const { return m_state == State::Utf8 ? m_at - m_utf8Seen : m_at; }

    const std::string& fault() const { return m_fault; }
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
    enum class State {
        Value, // a value must come (or, just after '[', a ']')
        Name, // a member name must come (or, just after '{', a '}')
        Colon,
        After, // after a value
        String,
        Escape,
        Unicode,
        Utf8,
        Number,
        Literal,
        Trailing, // Element context, after the element: whitespace only
    };
    enum class NumberPart { Sign, Zero, Integer, Point, Fraction, Exponent, ExponentSign, ExponentDigits };

    struct Frame
    {
        bool object;
        bool followed;
        uint64_t count = 0; // members or elements begun
    };
    enum class AtStart { Follow, Pass, Took };

    Stop fail(std::string what, size_t offset);
    // A value's first byte, at m_at: its state set up, or a fault (false).
    bool beginValue(char c, bool followed);
    // A value ended; whether that stops the scanner.
    bool endValue();
    // A number or literal ended; at the top, `runOn` is what something glued to it would be called.
    bool endWord(const char* runOn);
    // Whether the value about to start is inside a followed container (or is the followed top value).
    bool followedHere() const;
    void pushStep();
    void appendNameByte(char c);
    void appendCodePoint(uint32_t codePoint);

    Context m_context;
    Strings m_strings;
    State m_state = State::Value;
    size_t m_at = 0;
    std::vector<Frame> m_frames;
    std::vector<Step> m_path;
    std::string m_fault;
    bool m_followTop = false;
    bool m_stoppedAtStart = false; // a ValueStart stop awaits follow(), pass() or tookValue()
    AtStart m_atStart = AtStart::Pass;
    size_t m_tookEnd = 0;
    bool m_topFollowed = false; // the top value being read is followed
    bool m_popStep = false; // the last step's value ended: its step goes when scanning goes on

    // Inside a string: whether it is a member name being kept (of a followed object).
    bool m_isName = false;
    bool m_keepName = false;
    std::string m_name;
    unsigned m_hexLeft = 0;
    uint32_t m_hex = 0;
    uint32_t m_highSurrogate = 0; // of a name, waiting for its low half
    unsigned m_utf8Left = 0;
    unsigned m_utf8Seen = 0; // bytes of the sequence read so far
    unsigned char m_utf8Low = 0x80, m_utf8High = 0xBF; // the next continuation byte's range
    NumberPart m_number = NumberPart::Sign;
    const char* m_literal = nullptr;
    bool m_glued = false; // a top-level value ended, with no whitespace since
    const char* m_wordEnded = nullptr; // and it was a number or literal: what a run-on is called
    size_t m_literalAt = 0;
};

} // namespace Table
