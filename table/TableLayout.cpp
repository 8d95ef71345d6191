#include "TableLayout.h"

#include "ArraySplitter.h"
#include "ReadFailure.h"
#include "TableBuilder.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

namespace Table {
namespace {

namespace ondemand = simdjson::ondemand;

// A place in the text as people count it: lines from 1, and columns from 1 in characters.
struct TextPosition
{
    uint64_t line = 1;
    uint64_t column = 1;

    void advance(const char* text, size_t size)
    {
        const char* end = text + size;
        const char* lastBreak = nullptr;
        for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at) {
            ++line;
            lastBreak = at;
        }
        const char* from = lastBreak ? lastBreak + 1 : text;
        if (lastBreak)
            column = 1;
        // UTF-8 continuation bytes belong to the character before them.
        column += static_cast<uint64_t>(
            std::count_if(from, end, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }
};

std::string describe(simdjson::error_code error, const char* context)
{
    switch (error) {
    case simdjson::UTF8_ERROR:
        return "invalid UTF-8";
    case simdjson::DEPTH_ERROR:
        return "nesting too deep";
    case simdjson::UNCLOSED_STRING:
        return "a string is not closed";
    case simdjson::STRING_ERROR:
        return "invalid string";
    case simdjson::NUMBER_ERROR:
        return "invalid number";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
        return "invalid literal";
    case simdjson::EMPTY:
        return "expected a value";
    default:
        return context;
    }
}

// RFC 8259's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text)
{
    size_t at = 0;
    const auto digits = [&] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    };
    if (at < text.size() && text[at] == '-')
        ++at;
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (!digits())
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == text.size();
}

std::string_view trimmed(std::string_view token)
{
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

// Turns records into (key, cell) pairs for the table.
class Flattener
{
public:
    Flattener(TableBuilder& table, const TableOptions& options)
        : m_table(table)
        , m_separator(options.keySeparator)
    {
    }

    // One top-level value: a record, or an array of records.
    void document(ondemand::document_reference doc)
    {
        m_doc = &doc;
        ondemand::json_type type;
        check(doc.type().get(type), "expected a value");
        if (type == ondemand::json_type::array) {
            ondemand::array records;
            check(doc.get_array().get(records), "expected an array");
            for (auto element : records) {
                ondemand::value record;
                check(element.get(record), "expected a value, ',' or ']'");
                this->record(record);
            }
        } else {
            record(doc);
        }
        m_doc = nullptr;
    }

    // One record of a batch of array elements.
    template <typename Value> void record(Value& value)
    {
        ondemand::json_type type;
        check(value.type().get(type), "expected a value");
        m_key.clear();
        if (type == ondemand::json_type::object)
            walk(value, type, false, 0);
        else {
            m_key = "value";
            walk(value, type, true, 0);
        }
        m_table.endRecord();
    }

    void setDocument(ondemand::document_reference* doc) { m_doc = doc; }

private:
    // Where reading stands, for a failure's place.
    const char* here() const
    {
        const char* at = nullptr;
        if (m_doc && m_doc->current_location().get(at) == simdjson::SUCCESS)
            return at;
        return nullptr;
    }

    void check(simdjson::error_code error, const char* context) const
    {
        if (error != simdjson::SUCCESS)
            failAt(describe(error, context), here());
    }

    template <typename Value> void walk(Value& value, ondemand::json_type type, bool hasPrefix, int depth)
    {
        switch (type) {
        case ondemand::json_type::object: {
            if (depth >= maxNesting)
                failAt("nesting too deep", here());
            ondemand::object object;
            check(value.get_object().get(object), "expected an object");
            const size_t base = m_key.size();
            bool empty = true;
            for (auto member : object) {
                ondemand::field field;
                check(std::move(member).get(field), "expected a member, ',' or '}'");
                std::string_view name;
                check(field.unescaped_key().get(name), "expected a member, ',' or '}'");
                empty = false;
                m_key.resize(base);
                if (hasPrefix)
                    m_key += m_separator;
                m_key += name;
                child(field.value(), depth);
            }
            m_key.resize(base);
            if (empty && hasPrefix)
                m_table.setCell(m_key, "{}");
            return;
        }
        case ondemand::json_type::array: {
            if (depth >= maxNesting)
                failAt("nesting too deep", here());
            ondemand::array array;
            check(value.get_array().get(array), "expected an array");
            const size_t base = m_key.size();
            size_t index = 0;
            for (auto element : array) {
                ondemand::value item;
                check(element.get(item), "expected a value, ',' or ']'");
                m_key.resize(base);
                m_key += m_separator;
                char digits[24];
                m_key.append(digits, std::to_chars(digits, digits + sizeof digits, ++index).ptr);
                child(item, depth);
            }
            m_key.resize(base);
            if (index == 0)
                m_table.setCell(m_key, "[]");
            return;
        }
        case ondemand::json_type::string: {
            std::string_view text;
            check(value.get_string().get(text), "invalid string");
            m_table.setCell(m_key, text);
            return;
        }
        case ondemand::json_type::number: {
            // Kept exactly as written: no number is changed by passing through.
            std::string_view token;
            check(simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(token), "invalid number");
            token = trimmed(token);
            if (!isJsonNumber(token))
                failAt("invalid number", token.data());
            m_table.setCell(m_key, token, true);
            return;
        }
        case ondemand::json_type::boolean: {
            bool truth = false;
            check(value.get_bool().get(truth), "invalid literal");
            m_table.setCell(m_key, truth ? "true" : "false", true);
            return;
        }
        case ondemand::json_type::null: {
            bool null = false;
            check(value.is_null().get(null), "invalid literal");
            if (!null)
                failAt("invalid literal", here());
            m_table.setCell(m_key, std::string_view(""));
            return;
        }
        }
        failAt("expected a value", here());
    }

    void child(ondemand::value value, int depth)
    {
        ondemand::json_type type;
        check(value.type().get(type), "expected a value");
        walk(value, type, true, depth + 1);
    }

    TableBuilder& m_table;
    std::string m_separator;
    std::string m_key;
    ondemand::document_reference* m_doc = nullptr;
};

// Reads the input a window at a time and hands every record to the flattener.
class RecordReader
{
public:
    RecordReader(InputBytes& in, Flattener& flattener, size_t window, const ProgressFunction& progress)
        : m_initialWindow(window)
        , m_in(in)
        , m_flattener(flattener)
        , m_progress(progress)
    {
    }

    void readAll()
    {
        try {
            readWindows();
        } catch (const ReadFailure& failure) {
            throw TableError(placeOf(failure.at) + failure.what);
        }
    }

private:
    void readWindows()
    {
        size_t window = m_initialWindow;
        for (;;) {
            fill(window);
            skipByteOrderMark();
            size_t start = 0;
            while (start < m_length && isJsonSpace(m_buffer[start]))
                ++start;
            if (start == m_length) {
                drop(m_length);
                if (m_ended)
                    return;
                continue;
            }
            // Values end before a line break, which no string holds: a window cut there cuts no string.
            size_t end = m_length;
            if (!m_ended) {
                const auto lastBreak = std::string_view(m_buffer.data() + start, m_length - start).rfind('\n');
                end = lastBreak == std::string_view::npos ? start : start + lastBreak + 1;
            }
            const size_t used = end > start ? readDocuments(end) : 0;
            if (used > 0) {
                drop(used);
                window = m_initialWindow;
                continue;
            }
            if (m_buffer[start] == '[') {
                drop(start);
                readLargeArray();
                continue;
            }
            if (m_ended)
                failAt("the file ends inside a value", m_buffer.data() + start);
            // One value larger than the window: it must be held whole anyway.
            window = std::max(window, m_length) * 2;
        }
    }

    // Reads until the window holds `size` bytes or the input ends.
    void fill(size_t size)
    {
        makeRoom(m_buffer, size);
        m_length = readUpTo(m_buffer, m_length, size);
        reportProgress();
    }

    // Room for `size` bytes of input in `buffer`, and for the padding simdjson reads past them.
    static void makeRoom(std::vector<char>& buffer, size_t size)
    {
        if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
            buffer.resize(size + simdjson::SIMDJSON_PADDING);
    }

    void reportProgress()
    {
        if (m_progress)
            m_progress(m_read);
    }

    // Reads into `buffer`, which holds `length` bytes, until it holds `size` or the input ends; returns
    // the length.
    size_t readUpTo(std::vector<char>& buffer, size_t length, size_t size)
    {
        while (!m_ended && length < size) {
            const size_t got = m_in.read(buffer.data() + length, size - length);
            if (got == 0)
                m_ended = true;
            length += got;
            m_read += got;
        }
        return length;
    }

    void skipByteOrderMark()
    {
        if (m_atStart && m_length >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0)
            drop(3);
        if (m_length >= 3 || m_ended)
            m_atStart = false;
    }

    // Drops the first `count` bytes of the window.
    void drop(size_t count)
    {
        forget(count);
        std::memmove(m_buffer.data(), m_buffer.data() + count, m_length - count);
        m_length -= count;
    }

    // The window's first `count` bytes are done with: their lines and columns are counted.
    void forget(size_t count)
    {
        m_dropped = placeAt(count);
        m_cursor = m_dropped;
        m_cursorOffset = 0;
    }

    // Reads the whole values of the window's first `end` bytes; returns how many bytes they took.
    size_t readDocuments(size_t end)
    {
        return readValues(
            0, end, [this](ondemand::document_reference& doc, size_t) { m_flattener.document(doc); }, true);
    }

    // Calls `visit` with each whole value in [begin, end) of the window and the offset where its text
    // starts (whitespace before it included); returns where the whole values end. Values are parsed in
    // batches, simdjson finding the next batch's structure on a second thread meanwhile; a value larger
    // than a batch is read with one batch for the rest, unless it is an array and `leaveLargeArrays` is
    // set: then the values end there, for the array to be split.
    template <typename Visit> size_t readValues(size_t begin, size_t end, Visit&& visit, bool leaveLargeArrays = false)
    {
        size_t from = begin;
        // An eighth of the window: several batches a window, so that their parsing overlaps.
        size_t batch = std::max<size_t>(m_initialWindow / 8, 1);
        for (;;) {
            const size_t length = end - from;
            if (length == 0)
                return end;
            const char* text = m_buffer.data() + from;
            ondemand::document_stream stream;
            if (const auto error = m_parser.iterate_many(text, length, std::min(batch, length)).get(stream); error)
                failAt(describe(error, "expected a value"), text);
            bool tooLarge = false;
            std::optional<size_t> lastStart;
            for (auto it = stream.begin(); it != stream.end(); ++it) {
                ondemand::document_reference doc;
                if (const auto error = (*it).get(doc); error) {
                    if (error == simdjson::CAPACITY && batch < length) {
                        from += it.current_index();
                        if (leaveLargeArrays && startsArray(from, end))
                            return from;
                        batch = end - from;
                        tooLarge = true;
                        break;
                    }
                    failAt(describe(error, "expected a value"), locateError(error, text + it.current_index(), end));
                }
                lastStart = from + it.current_index();
                visit(doc, *lastStart);
            }
            if (tooLarge)
                continue;
            // A batch that simdjson could not read may end the values without an error, counting more
            // bytes as unread than it was given, or unread bytes it gave as values: find the fault here.
            const size_t unread = stream.truncated_bytes();
            if (unread > length || (lastStart && end - unread <= *lastStart)) {
                const char* bad = locateError(simdjson::UTF8_ERROR, nullptr, end);
                failAt(bad ? "invalid UTF-8" : "expected a value",
                    bad ? bad : m_buffer.data() + (lastStart ? *lastStart : from));
            }
            return end - unread;
        }
    }

    bool startsArray(size_t at, size_t end) const
    {
        while (at < end && isJsonSpace(m_buffer[at]))
            ++at;
        return at < end && m_buffer[at] == '[';
    }

    // Invalid UTF-8 is found before the values are: look for the first bad byte.
    const char* locateError(simdjson::error_code error, const char* fallback, size_t end) const
    {
        if (error != simdjson::UTF8_ERROR)
            return fallback;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.data());
        for (size_t at = 0; at < end;) {
            const unsigned char c = bytes[at];
            const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            bool valid = length > 0 && at + length <= end;
            for (size_t i = 1; valid && i < length; ++i)
                valid = (bytes[at + i] & 0xC0) == 0x80;
            if (!valid)
                return m_buffer.data() + at;
            at += length;
        }
        return fallback;
    }

    // A top-level array too large for the window: its elements are found by their commas, which become
    // spaces, and each run of whole elements is parsed where it stands, as values one after another.
    // Memory holds a window or two rather than the whole array, and places in the window are places in
    // the file. While one window's elements are parsed, a second thread reads the next window and splits
    // it. The window starts at "[".
    void readLargeArray()
    {
        ArraySplitter splitter;
        splitter.scan(m_buffer.data(), m_length);
        size_t runStart = 1; // of the first element not yet parsed
        for (;;) {
            if (const auto closing = splitter.closing()) {
                readElements(splitter.takeElementStarts(), runStart, *closing);
                drop(*closing + 1);
                return;
            }
            const size_t unfinished = splitter.unfinishedStart();
            if (const auto& fault = splitter.fault()) {
                readElements(splitter.takeElementStarts(), runStart, unfinished);
                failAt(fault->what, m_buffer.data() + fault->offset);
            }
            if (m_ended)
                failAt("the file ends inside a value", m_buffer.data() + m_length);
            // The whole elements go now; the unfinished one waits for more of the array.
            const std::vector<size_t> elements = splitter.takeElementStarts();
            auto ahead = std::async(std::launch::async, [&] { readAhead(unfinished, splitter); });
            readElements(elements, runStart, unfinished);
            ahead.wait();
            forget(unfinished);
            m_buffer.swap(m_spare);
            m_length = m_spareLength;
            runStart = 0;
            ahead.get(); // what reading or splitting the new window met
            reportProgress();
        }
    }

    // On the second thread, while the window's whole elements are parsed: the spare window gets the
    // unfinished element, which starts at `unfinished`, and the input after it, split on. It takes twice
    // the element's size when the element fills the window.
    void readAhead(size_t unfinished, ArraySplitter& splitter)
    {
        const size_t carried = m_length - unfinished;
        const size_t size = std::max(m_initialWindow, carried * 2);
        makeRoom(m_spare, size);
        std::memcpy(m_spare.data(), m_buffer.data() + unfinished, carried);
        m_spareLength = readUpTo(m_spare, carried, size);
        splitter.forget(unfinished);
        splitter.scan(m_spare.data(), m_spareLength);
    }

    // Parses the elements in [begin, end) of the window, which start at `starts`: each must be exactly
    // one value.
    void readElements(const std::vector<size_t>& starts, size_t begin, size_t end)
    {
        if (starts.empty())
            return;
        size_t next = 0;
        const size_t parsed = readValues(begin, end, [&](ondemand::document_reference& doc, size_t offset) {
            // Where the value starts: past the whitespace and the commas made spaces before it.
            size_t start = offset;
            while (start < end && isJsonSpace(m_buffer[start]))
                ++start;
            if (next == starts.size() || start != starts[next])
                failAt("expected ',' or ']'", m_buffer.data() + start);
            ++next;
            m_flattener.setDocument(&doc);
            m_flattener.record(doc);
            m_flattener.setDocument(nullptr);
        });
        if (next != starts.size() || parsed != end)
            failAt("expected ',' or ']'", m_buffer.data() + (next < starts.size() ? starts[next] : end));
    }

    // Places are asked for in order, so counting goes on from the last one asked for.
    TextPosition placeAt(size_t offset)
    {
        if (offset < m_cursorOffset) {
            m_cursorOffset = 0;
            m_cursor = m_dropped;
        }
        m_cursor.advance(m_buffer.data() + m_cursorOffset, offset - m_cursorOffset);
        m_cursorOffset = offset;
        return m_cursor;
    }

    std::string describePlace(const TextPosition& position) const
    {
        return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column) + ": ";
    }

    std::string placeOf(const char* at)
    {
        if (!at || at < m_buffer.data() || at > m_buffer.data() + m_length)
            at = m_buffer.data();
        return describePlace(placeAt(static_cast<size_t>(at - m_buffer.data())));
    }

    size_t m_initialWindow;
    InputBytes& m_in;
    Flattener& m_flattener;
    const ProgressFunction& m_progress;
    ondemand::parser m_parser;
    std::vector<char> m_buffer;
    size_t m_length = 0;
    uint64_t m_read = 0;
    bool m_ended = false;
    bool m_atStart = true;
    TextPosition m_dropped; // where the window's first byte stands
    TextPosition m_cursor; // where the byte at m_cursorOffset stands
    size_t m_cursorOffset = 0;
    std::vector<char> m_spare; // the next window of a large array, read ahead
    size_t m_spareLength = 0;
};

} // namespace

void writeTable(InputBytes& in, OutputBytes& out, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress)
{
    TableBuilder table(options.delimiter, scratch, options.rowMemory);
    Flattener flattener(table, options);
    RecordReader reader(in, flattener, std::max<size_t>(options.windowBytes, 16), progress);
    reader.readAll();
    table.finish(out);
}

} // namespace Table
