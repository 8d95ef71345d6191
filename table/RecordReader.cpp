#include "RecordReader.h"

#include "ArraySplitter.h"
#include "JsonPointer.h"
#include "JsonScanner.h"
#include "JsonText.h"
#include "ReadFailure.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cctype>

namespace Table {

namespace ondemand = simdjson::ondemand;

RecordReader::RecordReader(InputBytes& in, RecordFlattener& flattener, TableSet& tables, const TableOptions& options,
    const ScratchFactory& scratch, const ProgressFunction& progress)
    : m_initialWindow(std::max<size_t>(options.windowBytes, 16))
    , m_valueLimit(std::max(options.valueLimit, m_initialWindow))
    , m_flattener(flattener)
    , m_tables(tables)
    , m_options(options)
    , m_scratch(scratch)
    , m_window(in, m_initialWindow, progress)
    , m_batches(m_window, m_initialWindow / 8)
{
    if (options.recordsAt) {
        m_pointer = parsePointer(*options.recordsAt);
        if (!m_pointer)
            throw TableError("not a JSON Pointer: " + *options.recordsAt);
    }
}

void RecordReader::readAll()
{
    m_flattener.setTables(&m_tables);
    try {
        readWindows();
    } catch (ReadFailure& failure) {
        m_window.giveBackReadAhead(failure.at);
        const bool inWindow
            = failure.at && failure.at >= m_window.data() && failure.at < m_window.data() + m_window.length();
        const TextPlace place = m_window.placeOf(failure.at);
        std::string atFault;
        if (inWindow) {
            // What the input may be instead is told by the character at the fault and the input's first
            // bytes: read that far.
            const auto offset = static_cast<size_t>(failure.at - m_window.data());
            while (!m_window.ended()
                && (m_window.length() - offset < 4
                    || (m_window[offset] == '\0' && m_window.firstBytes().size() < firstBytesKept)))
                m_window.fill(m_window.length() + firstBytesKept);
            atFault.assign(m_window.data() + offset, std::min<size_t>(4, m_window.length() - offset));
        }
        throw TableError(place.describe() + ": " + explainFault(failure.what, atFault, m_window.firstBytes()));
    } catch (...) {
        m_window.giveBackReadAhead(); // nothing reads the input once the reader is left
        throw;
    }
    m_summary.records = tables().recordCount();
    // A pattern that matches nothing, or an empty array at the place, is a page without records.
    if (m_pointer && !m_pointer->empty() && !m_pointerMatched
        && std::find(m_pointer->begin(), m_pointer->end(), wildcard) == m_pointer->end())
        throw TableError("nothing at " + *m_options.recordsAt);
}

void RecordReader::readWindows()
{
    size_t window = m_initialWindow;
    for (;;) {
        m_window.fill(window);
        const size_t start = m_batches.skipSpace(0, m_window.length());
        if (start == m_window.length()) {
            m_window.drop(m_window.length());
            if (m_window.ended())
                return;
            continue;
        }
        const bool firstValue = m_firstValue;
        m_firstValue = false;
        if (m_pointer && !m_pointer->empty()) {
            m_window.drop(start);
            readAtPointer();
            continue;
        }
        if (firstValue && !m_pointer && m_window[start] == '{') {
            m_window.drop(start);
            readFirstObject();
            continue;
        }
        // The strict scanner, which locates faults from the window's start, cannot see one right there.
        m_batches.checkSeparated(start);
        const size_t end = m_window.ended() ? m_window.length() : cutAfterWholeValues(start);
        // The next window is read on a second thread while this one's values are parsed; not before an
        // array, which is most often split as it is read, with its own read-ahead.
        const bool readingAhead = end > start && !m_window.ended() && m_window[start] != '[';
        if (readingAhead)
            m_window.readAhead(end, window);
        const size_t used = end > start ? readDocuments(end) : 0;
        if (readingAhead && used == end) {
            m_window.takeReadAhead();
            window = m_initialWindow;
            continue;
        }
        // The values ended before the window's end: the window is as it was.
        m_window.giveBackReadAhead();
        if (used > 0) {
            m_window.drop(used);
            window = m_initialWindow;
            continue;
        }
        if (m_window[start] == '[') {
            m_window.drop(start);
            readLargeArray();
            continue;
        }
        if (m_window.ended()) {
            // Cut at a line break inside a value, the window is read again whole: the input's end, reached
            // meanwhile, is no fault of the values before it.
            if (end < m_window.length())
                continue;
            failLocated(start, m_window.length(), JsonScanner::Context::Values, "the file ends inside a value",
                m_window.data() + m_window.length());
        }
        // One value larger than the window: it must be held whole.
        if (m_window.length() >= m_valueLimit)
            failTooLarge(start);
        window = std::min(std::max(window, m_window.length()) * 2, m_valueLimit);
    }
}

// Where the window's whole values end, for values one after another. They end before a line break,
// which no string holds, so a window cut there cuts no string; without one, the strict scanner finds
// where the last whole value ends.
size_t RecordReader::cutAfterWholeValues(size_t start)
{
    const size_t lastBreak = lastLineBreak(std::string_view(m_window.data() + start, m_window.length() - start));
    if (lastBreak != std::string_view::npos)
        return start + lastBreak + 1;
    if (m_window[start] == '[')
        return start; // a large array, split as it is read
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    size_t end = start;
    JsonScanner::Then then;
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(m_window.data() + start, m_window.length() - start, false, then);
        then = {};
        switch (stop.kind) {
        case JsonScanner::Stop::ValueStart:
            then = JsonScanner::Then::pass();
            continue;
        case JsonScanner::Stop::ValueEnd:
            end = start + stop.offset;
            continue;
        case JsonScanner::Stop::Fault:
            failAt(scanner.fault(), m_window.data() + start + stop.offset);
        default:
            return end;
        }
    }
}

// Reads the whole values of the window's first `end` bytes, each a top-level value; returns how many
// bytes they took.
size_t RecordReader::readDocuments(size_t end)
{
    try {
        const size_t used = m_batches.forEachValue(
            0, end,
            [&](ondemand::document_reference& doc, size_t start) {
                m_batches.checkSeparated(start);
                const size_t scalarEnd = readScalarRecord(start, end);
                if (scalarEnd == start)
                    m_flattener.document(doc);
                return scalarEnd;
            },
            true);
        noteRepairs();
        return used;
    } catch (ReadFailure& failure) {
        m_window.giveBackReadAhead(failure.at); // the fault may be looked for further on
        failLocated(0, end, JsonScanner::Context::Values, failure.what, failure.at, true);
    }
}

// A number or literal that starts at `start` is read from the window's text, up to `end` at most: as a
// value of its own, simdjson's streams may cut it at a batch's end, or read it together with what follows
// it. Returns where it ends; `start` for any other value.
size_t RecordReader::readScalarRecord(size_t start, size_t end)
{
    if (start >= end || !startsWord(m_window[start]))
        return start;
    size_t stop = start;
    while (stop < end && isWordChar(m_window[stop]))
        ++stop;
    // Whatever follows it unseparated, simdjson would drop.
    if (stop < end && !isJsonSpace(m_window[stop])) {
        const bool literal = std::isalpha(static_cast<unsigned char>(m_window[start])) != 0;
        const char* fault = separationFault(literal ? "invalid literal" : "invalid number", m_window[stop]);
        failAt(fault ? fault : "expected a value", m_window.data() + stop);
    }
    m_flattener.scalarRecord(std::string_view(m_window.data() + start, stop - start));
    return stop;
}

void RecordReader::readWhole(size_t begin, size_t end)
{
    try {
        ondemand::document doc = m_batches.parseOne(begin, end);
        m_flattener.document(doc);
    } catch (const ReadFailure& failure) {
        failLocated(begin, end, JsonScanner::Context::Values, failure.what, failure.at);
    }
    noteRepairs();
}

// A lone surrogate written as U+FFFD is noted in the table it went to, while the window still holds it.
void RecordReader::noteRepairs()
{
    const char* at = m_flattener.takeLoneSurrogate();
    if (at && m_flattener.tables())
        m_flattener.tables()->records().noteLoneSurrogate(m_window.placeOf(at).describe());
}

// A top-level array at the window's start: its elements are found by their commas, which become spaces,
// and each run of whole elements is parsed where it stands, as values one after another. Memory holds a
// window or two rather than the whole array, and places in the window are places in the file. While one
// window's elements are parsed, a second thread reads the next window and splits it. Returns with the
// window starting after the closing bracket.
void RecordReader::readLargeArray()
{
    m_elementsRead = 0;
    ArraySplitter splitter;
    splitter.scan(m_window.data(), m_window.length());
    size_t runStart = 1; // of the first element not yet parsed
    for (;;) {
        if (const auto closing = splitter.closing()) {
            readElements(splitter.takeElementStarts(), runStart, *closing);
            m_window.drop(*closing + 1);
            return;
        }
        const size_t unfinished = splitter.unfinishedStart();
        if (const auto& fault = splitter.fault()) {
            const std::vector<size_t> elements = splitter.takeElementStarts();
            readElements(elements, runStart, unfinished);
            // The element the fault stopped may hold an earlier one.
            const std::string_view rest(m_window.data() + unfinished, fault->offset + 1 - unfinished);
            if (const auto found = JsonScanner::findFault(rest, false, elementContext(0)))
                failAt(found->what, rest.data() + found->offset);
            failAt(fault->what, m_window.data() + fault->offset);
        }
        // The whole elements go now; the unfinished one waits for more of the array.
        const std::vector<size_t> elements = splitter.takeElementStarts();
        if (m_window.ended()) {
            readElements(elements, runStart, unfinished);
            failLocated(unfinished, m_window.length(), elementContext(0), "the file ends inside a value",
                m_window.data() + m_window.length());
        }
        if (m_window.length() - unfinished >= m_valueLimit) {
            readElements(elements, runStart, unfinished);
            failTooLarge(unfinished, elementContext(0));
        }
        // The next window is read and split on a second thread while this one's elements are parsed. It
        // takes twice the unfinished element's size when that fills the window, up to the value limit.
        const size_t size = std::max(m_initialWindow, std::min((m_window.length() - unfinished) * 2, m_valueLimit));
        m_window.readAhead(unfinished, size, [&splitter, unfinished](char* text, size_t length) {
            splitter.rebase(unfinished);
            splitter.scan(text, length);
        });
        try {
            readElements(elements, runStart, unfinished);
        } catch (ReadFailure& failure) {
            m_window.giveBackReadAhead(failure.at);
            throw;
        } catch (...) {
            m_window.giveBackReadAhead(); // the splitter goes with this frame: the thread must be done
            throw;
        }
        m_window.takeReadAhead();
        runStart = 0;
    }
}

// Parses the elements in [begin, end) of the window, which start at `starts`: each must be exactly one
// value.
void RecordReader::readElements(const std::vector<size_t>& starts, size_t begin, size_t end)
{
    if (starts.empty())
        return;
    size_t next = 0;
    // A fault's exact place is in the first element the strict scanner faults.
    const auto locate = [&](const std::string& what, const char* at) {
        for (size_t i = 0; i < starts.size(); ++i) {
            // Each element with what ends it: the comma made a space, or the array's ']'.
            const size_t elementEnd = i + 1 < starts.size()
                ? starts[i + 1]
                : end + (end < m_window.length() && m_window[end] == ']' ? 1 : 0);
            const std::string_view element(m_window.data() + starts[i], elementEnd - starts[i]);
            if (const auto found = JsonScanner::findFault(element, true, elementContext(i)))
                failAt(found->what, element.data() + found->offset);
        }
        failAt(what, at);
    };
    try {
        const size_t parsed = m_batches.forEachValue(
            begin, end,
            [&](ondemand::document_reference& doc, size_t start) {
                if (next == starts.size() || start != starts[next])
                    failAt("expected ',' or ']'", m_window.data() + start);
                ++next;
                const size_t scalarEnd = readScalarRecord(start, end);
                if (scalarEnd == start)
                    m_flattener.record(doc);
                return scalarEnd;
            },
            false);
        if (next != starts.size() || parsed != end)
            failAt("expected ',' or ']'", m_window.data() + (next < starts.size() ? starts[next] : end));
        noteRepairs();
    } catch (const ReadFailure& failure) {
        locate(failure.what, failure.at);
    }
    m_elementsRead += starts.size();
}

void RecordReader::failLocated(
    size_t begin, size_t end, JsonScanner::Context context, std::string what, const char* at, bool readOn)
{
    const size_t atOffset = at && at >= m_window.data() && at <= m_window.data() + m_window.length()
        ? static_cast<size_t>(at - m_window.data())
        : begin;
    for (;;) {
        const bool ended = m_window.ended() && end == m_window.length();
        const std::string_view text(m_window.data() + begin, end - begin);
        if (const auto found = JsonScanner::findFault(text, ended, context))
            failAt(found->what, text.data() + found->offset);
        // simdjson may stumble where a window was cut: the fault is further on.
        if (!readOn || ended || end - begin >= m_valueLimit)
            break;
        if (end == m_window.length())
            m_window.fill(m_window.length() + m_initialWindow);
        end = m_window.length();
    }
    failAt(std::move(what), m_window.data() + atOffset);
}

// How the strict scanner reads the `index`th element of those not yet parsed.
JsonScanner::Context RecordReader::elementContext(size_t index) const
{
    return m_elementsRead + index == 0 ? JsonScanner::Context::FirstElement : JsonScanner::Context::Element;
}

void RecordReader::failTooLarge(size_t start, JsonScanner::Context context)
{
    start = m_batches.skipSpace(start, m_window.length());
    // A fault in what was read comes first.
    const std::string_view text(m_window.data() + start, m_window.length() - start);
    if (const auto found = JsonScanner::findFault(text, false, context))
        failAt(found->what, text.data() + found->offset);
    failAt(tooLarge(), text.data());
}

std::string RecordReader::tooLarge() const
{
    const bool mebibytes = m_valueLimit % (1 << 20) == 0;
    return "a record larger than " + std::to_string(mebibytes ? m_valueLimit >> 20 : m_valueLimit)
        + (mebibytes ? " MiB" : " bytes");
}

} // namespace Table
