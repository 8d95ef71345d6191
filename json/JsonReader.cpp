#include "JsonReader.h"

#include <algorithm>
#include <limits>

namespace JSON {
namespace {

constexpr int32_t maxPosition = std::numeric_limits<int32_t>::max();

std::u16string decimalText(int64_t number)
{
    const std::string ascii = std::to_string(number);
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string asciiText(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool isNumberChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

bool isOrdinaryNameChar(char16_t c)
{
    return c != u'"' && c != u'\'' && c != u':' && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
}

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

class Reader::DepthGuard
{
public:
    explicit DepthGuard(int& depth)
        : m_depth(depth)
    {
        if (m_depth >= maxDepth)
            throw RuntimeError(ErrorNumber::NestingTooDeep);
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

Reader::Reader(const std::u16string& text)
    : m_text(text)
    , m_length(static_cast<int32_t>(std::min<size_t>(text.size(), maxPosition)))
{
}

std::optional<JsonValue> Reader::ReadJsonText(int32_t& position)
{
    m_log.clear();
    m_invalidJson = false;
    m_pending.reset();
    m_depth = 0;
    m_pos = position;
    std::optional<JsonValue> result;
    try {
        SkipFiller();
        // Greater or equal: a last non-filler character that is also the text's last yields nothing.
        if (m_pos >= m_length) {
            m_log.clear();
            m_invalidJson = true;
        } else if (at(m_pos) == u'[') {
            result = JsonValue(ReadArray());
        } else {
            result = JsonValue(ReadObject());
        }
    } catch (const RuntimeError&) {
        result.reset(); // a failure outside every member or element step ends the call without a value
    }
    position = m_pos;
    return result;
}

std::u16string Reader::ReadErrors() const
{
    if (m_invalidJson)
        return u"Invalid JSON";
    std::u16string errors;
    for (const auto& entry : m_log) {
        errors += entry.text;
        if (entry.restFrom > 0 && within(entry.restFrom))
            errors.append(m_text, static_cast<size_t>(entry.restFrom - 1), std::u16string::npos);
        errors += u"\r\n";
    }
    return errors;
}

void Reader::setPacer(int32_t interval, std::function<void(int32_t)> pace)
{
    m_pace = std::move(pace);
    m_paceInterval = std::max(interval, 1);
    m_nextPace = m_pace ? 1 : std::numeric_limits<int64_t>::max();
}

void Reader::pace()
{
    m_nextPace = static_cast<int64_t>(m_pos) + m_paceInterval;
    m_pace(m_pos);
}

JsonMap Reader::ReadObject()
{
    DepthGuard depth(m_depth);
    JsonMap map;
    SkipFiller();
    advance(1); // over the opening brace, or whatever stands there
    for (;;) {
        keepPace();
        SkipFiller();
        const int c = at(m_pos);
        if (c == u'}') {
            advance(1);
            return map;
        }
        if (c == u',' || c == u'[')
            return map;
        if (m_pos > m_length) {
            log(u"Missing '}': " + std::u16string(lastChars(20)));
            return map;
        }
        std::u16string name = ReadKey();
        m_pending.reset();
        bool added = false;
        try {
            JsonValue value = ReadValue();
            map.add(std::move(name), std::move(value));
            added = true;
        } catch (const RuntimeError& failure) {
            m_pending = failure.number();
        }
        if (m_pending) {
            logFailure(added ? map.back().first : name); // once added, the name lives on in the map
            return map;
        }
    }
}

JsonList Reader::ReadArray()
{
    DepthGuard depth(m_depth);
    JsonList list;
    SkipFiller();
    if (at(m_pos) != u'[') {
        log(u"Invalid Array at position " + decimalText(m_pos) + u" : " + std::u16string(nextChars(m_pos, 20)));
        return list;
    }
    advance(1);
    for (;;) {
        keepPace();
        SkipFiller();
        const int c = at(m_pos);
        if (c == u']') {
            advance(1);
            return list;
        }
        if (c == u',') {
            advance(1);
            SkipFiller();
        } else if (m_pos > m_length) {
            log(u"Missing ']': " + std::u16string(lastChars(20)));
            return list;
        }
        m_pending.reset();
        const int32_t before = m_pos;
        try {
            list.append(ReadValue());
        } catch (const RuntimeError& failure) {
            m_pending = failure.number();
        }
        if (m_pending) {
            logFailure(nextChars(m_pos, 20));
            return list;
        }
        // An invalid literal leaves the position on itself; reading it again would never end.
        if (m_pos == before && within(m_pos))
            return list;
    }
}

JsonValue Reader::ReadValue()
{
    SkipFiller();
    switch (at(m_pos)) {
    case u'{':
        return ReadObject();
    case u'[':
        return ReadArray();
    case u'"':
    case u'\'':
        return ReadString();
    case u't':
    case u'f':
        return ReadBoolean();
    case u'n':
        return ReadNull();
    default:
        return ReadNumber();
    }
}

std::u16string Reader::ReadString()
{
    SkipFiller();
    const int quote = at(m_pos);
    advance(1);
    std::u16string text;
    while (within(m_pos)) {
        const char16_t c = m_text[static_cast<size_t>(m_pos - 1)];
        if (c == u'\\') {
            advance(1);
            const int e = at(m_pos);
            switch (e) {
            case u'"':
            case u'\'':
            case u'\\':
            case u'/':
                text += static_cast<char16_t>(e);
                advance(1);
                break;
            case u'b':
                text += u'\b';
                advance(1);
                break;
            case u'f':
                text += u'\f';
                advance(1);
                break;
            case u'n':
                text += u'\n';
                advance(1);
                break;
            case u'r':
                text += u'\r';
                advance(1);
                break;
            case u't':
                text += u'\t';
                advance(1);
                break;
            case u'u': {
                advance(1);
                unsigned value = 0;
                for (char16_t h : nextChars(m_pos, 4)) {
                    if (h == u' ' || h == u'\t' || h == u'\n')
                        continue;
                    const int digit = hexDigitValue(h);
                    if (digit < 0)
                        break;
                    value = value * 16 + static_cast<unsigned>(digit);
                }
                text += static_cast<char16_t>(value);
                advance(4); // even over fewer digits, and so possibly over the closing quote
                break;
            }
            default:
                break; // the character after the backslash is read as an ordinary one
            }
        } else if (c == quote) {
            advance(1);
            return text;
        } else {
            // Take the whole run up to the next quote or backslash at once.
            size_t end = static_cast<size_t>(m_pos);
            while (end < static_cast<size_t>(m_length) && m_text[end] != u'\\' && m_text[end] != quote)
                ++end;
            const size_t start = static_cast<size_t>(m_pos - 1);
            text.append(m_text.data() + start, end - start);
            advance(static_cast<int32_t>(end - start));
        }
    }
    return text; // the end of the text came first: keep what was collected
}

JsonValue Reader::ReadNumber()
{
    SkipFiller();
    const int32_t start = m_pos;
    while (within(m_pos)) {
        if (!isNumberChar(m_text[static_cast<size_t>(m_pos - 1)])) {
            const auto length = static_cast<size_t>(m_pos - start);
            try {
                return JsonValue(
                    Decimal::parse(std::u16string_view(m_text).substr(static_cast<size_t>(start - 1), length)));
            } catch (const RuntimeError& failure) {
                if (failure.number() == ErrorNumber::Overflow && !m_numberTooLarge)
                    m_numberTooLarge = start;
                throw;
            }
        }
        advance(1);
    }
    return JsonValue(); // cut off by the end of the text: not converted
}

bool Reader::ReadBoolean()
{
    SkipFiller();
    if (nextChars(m_pos, 4) == u"true") {
        advance(4);
        return true;
    }
    if (nextChars(m_pos, 5) == u"false") {
        advance(5);
        return false;
    }
    log(u"Invalid Boolean at position " + decimalText(m_pos) + u" : ", m_pos);
    return false;
}

JsonValue Reader::ReadNull()
{
    SkipFiller();
    if (nextChars(m_pos, 4) == u"null") {
        advance(4);
        return JsonValue(JsonValue::Null {});
    }
    log(u"Invalid null value at position " + decimalText(m_pos) + u" : ", m_pos);
    return JsonValue();
}

std::u16string Reader::ReadKey()
{
    bool inDouble = false;
    bool inSingle = false;
    std::u16string name;
    SkipFiller();
    if (readPlainQuotedKey(name))
        return name;
    while (within(m_pos)) {
        const char16_t c = m_text[static_cast<size_t>(m_pos - 1)];
        if (c == u'"' || c == u'\'') {
            advance(1);
            bool& inQuote = c == u'"' ? inDouble : inSingle;
            inQuote = !inQuote;
            if (!inQuote) {
                SkipFiller();
                if (at(m_pos) != u':') {
                    log(u"Invalid Key at position " + decimalText(m_pos) + u" : " + name);
                    return name;
                }
            }
        } else if (c == u':') {
            advance(1);
            if (!inDouble && !inSingle)
                return name;
            name += c;
        } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            advance(1); // blanks are dropped everywhere in a name
        } else {
            // Take the whole run of ordinary characters at once.
            const auto start = static_cast<size_t>(m_pos - 1);
            size_t end = start + 1;
            while (end < static_cast<size_t>(m_length) && isOrdinaryNameChar(m_text[end]))
                ++end;
            name.append(m_text.data() + start, end - start);
            advance(static_cast<int32_t>(end - start));
        }
    }
    return name;
}

// The common form "name": with nothing in the quotes that the general loop treats specially, taken in
// one step. Leaves everything untouched and returns false for any other form.
bool Reader::readPlainQuotedKey(std::u16string& name)
{
    if (at(m_pos) != u'"')
        return false;
    const auto start = static_cast<size_t>(m_pos); // just past the opening quote
    size_t end = start;
    while (end < static_cast<size_t>(m_length) && isOrdinaryNameChar(m_text[end]))
        ++end;
    if (end + 1 >= static_cast<size_t>(m_length) || m_text[end] != u'"' || m_text[end + 1] != u':')
        return false;
    name = std::u16string(m_text.data() + start, end - start);
    advance(static_cast<int32_t>(end - start) + 3); // the quotes and the colon
    return true;
}

void Reader::skipFillerScan()
{
    bool pending = false; // a "/" or "*" was seen and may start or end a comment
    bool inComment = false;
    bool inBlock = false;
    while (within(m_pos)) {
        switch (m_text[static_cast<size_t>(m_pos - 1)]) {
        case u'\r':
        case u'\n':
            if (!inBlock)
                pending = inComment = false;
            break;
        case u'\t':
        case u' ':
        case u'(':
        case u')':
            break;
        case u'/':
            if (!inBlock) {
                if (pending) {
                    pending = false;
                    inComment = true;
                } else {
                    pending = true;
                    inComment = inBlock = false;
                }
            } else if (pending) {
                inBlock = pending = inComment = false;
            }
            break;
        case u'*':
            if (pending) {
                pending = false;
                inComment = inBlock = true;
            } else {
                pending = true;
            }
            break;
        default:
            if (!inComment)
                return;
            break;
        }
        advance(1);
    }
}

std::u16string_view Reader::nextChars(int32_t position, int32_t count) const
{
    if (!within(position))
        return {};
    return std::u16string_view(m_text).substr(static_cast<size_t>(position - 1), static_cast<size_t>(count));
}

std::u16string_view Reader::lastChars(int32_t count) const
{
    const auto length = static_cast<size_t>(m_length);
    const auto taken = std::min(length, static_cast<size_t>(count));
    return std::u16string_view(m_text).substr(length - taken, taken);
}

void Reader::log(std::u16string text, int32_t restFrom)
{
    m_log.push_back(LogEntry { std::move(text), restFrom });
}

void Reader::logFailure(std::u16string_view context)
{
    log(asciiText(describeError(*m_pending)) + u": " + std::u16string(context));
}

} // namespace JSON
