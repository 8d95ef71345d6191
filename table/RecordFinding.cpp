#include "RecordReader.h"

#include "JsonPointer.h"
#include "JsonScanner.h"
#include "ReadFailure.h"

#include <algorithm>
#include <cstring>

// Where the records are when they are not simply the top-level values: inside a lone object, or at a
// pointer. The outside of the document is walked by the strict scanner; the records found are read as
// everywhere else.
namespace Table {

// The object is held whole when it fits: alone in the file, it is searched for its records there; with
// values after it, it is a record like them. An object too large to hold is searched as it is read.
void RecordReader::readFirstObject()
{
    JsonScanner scanner;
    scanner.followTop();
    scanner.scan(m_buffer.data(), m_length, m_ended); // stops before the object
    scanner.pass();
    size_t end = 0;
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(m_buffer.data(), m_length, m_ended);
        if (stop.kind == JsonScanner::Stop::Fault)
            failAt(scanner.fault(), m_buffer.data() + stop.offset);
        if (stop.kind == JsonScanner::Stop::ValueEnd) {
            end = stop.offset;
            break;
        }
        if (m_length >= m_valueLimit) {
            readLargeObject();
            return;
        }
        fill(std::min(std::max(m_length * 2, m_initialWindow), m_valueLimit));
    }
    // With values after it, the object is a record like them: read again as values, or read here when
    // what follows had to be read past a window of whitespace.
    if (valueFollows(end, [&] { readWhole(0, end); }))
        return;
    findRecordsInMemory(end);
    drop(m_length);
}

// Whether anything but whitespace follows the window's first `end` bytes in the input.
bool RecordReader::valueFollows(size_t end, const std::function<void()>& beforeMoving)
{
    for (size_t at = end; at < m_length; ++at) {
        if (!isJsonSpace(m_buffer[at]))
            return true;
    }
    // Only whitespace so far: read on in the spare window, letting go of whitespace as it is read.
    TextPlace place = placeAt(m_length);
    char before = m_length > 0 ? m_buffer[m_length - 1] : m_beforeWindow; // the byte before what is read
    for (;;) {
        reportProgress();
        if (m_ended)
            return false;
        makeRoom(m_spare, m_initialWindow);
        const size_t length = readUpTo(m_spare, 0, m_initialWindow);
        const std::string_view text(m_spare.data(), length);
        size_t next = 0;
        while (next < length && isJsonSpace(text[next]))
            ++next;
        place.advance(text.substr(0, next));
        if (next > 0)
            before = text[next - 1];
        if (next == length)
            continue;
        beforeMoving();
        // The window now starts with what follows.
        makeRoom(m_buffer, m_initialWindow);
        std::memcpy(m_buffer.data(), text.data() + next, length - next + simdjson::SIMDJSON_PADDING);
        m_length = length - next;
        m_dropped = place;
        m_cursor = place;
        m_cursorOffset = 0;
        m_beforeWindow = before;
        return true;
    }
}

// The lone object in the window's first `end` bytes, read and checked whole: its record arrays are
// found, and the records are the elements of the largest, or the object itself.
void RecordReader::findRecordsInMemory(size_t end)
{
    struct RecordArray
    {
        std::string pointer;
        uint64_t count = 0;
        bool objects = true;
        size_t begin = 0;
        size_t end = 0;
    };
    std::optional<RecordArray> best;
    std::optional<RecordArray> current;
    size_t currentDepth = 0;
    JsonScanner scanner;
    scanner.followTop();
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(m_buffer.data(), end, true);
        if (stop.kind == JsonScanner::Stop::Fault)
            failAt(scanner.fault(), m_buffer.data() + stop.offset);
        if (stop.kind == JsonScanner::Stop::ValueEnd) {
            if (scanner.depth() == 0)
                break;
            if (current && scanner.depth() == currentDepth) {
                current->end = stop.offset;
                if (current->objects && current->count > 0 && (!best || current->count > best->count))
                    best = std::move(current);
                current.reset();
            }
            continue;
        }
        if (stop.kind != JsonScanner::Stop::ValueStart)
            break;
        const char c = m_buffer[stop.offset];
        if (scanner.depth() > 0 && !scanner.path().back().inObject) {
            // An element of an array reached through objects.
            ++current->count;
            current->objects = current->objects && c == '{';
            scanner.pass();
        } else if (c == '[') {
            current = RecordArray { pointerTo(scanner.path()), 0, true, stop.offset, 0 };
            currentDepth = scanner.depth();
            scanner.follow();
        } else if (c == '{') {
            scanner.follow();
        } else {
            scanner.pass();
        }
    }
    if (!best) {
        readWhole(0, end);
        return;
    }
    readWhole(best->begin, best->end);
    m_summary.foundAt = best->pointer;
}

// An object too large to hold, at the window's start: read as it comes, every array reached through
// objects is read as if it held the records, each into a table of its own, and the largest table of
// objects is kept. Without one, the object would be one record, too large to hold.
void RecordReader::readLargeObject()
{
    const TextPlace start = m_dropped;
    JsonScanner scanner;
    scanner.followTop();
    uint64_t bestCount = 0;
    for (;;) {
        std::optional<size_t> nothingKept;
        const JsonScanner::Stop stop = scanWindow(scanner, nothingKept);
        if (stop.kind == JsonScanner::Stop::ValueEnd && scanner.depth() == 0) {
            drop(stop.offset);
            break;
        }
        if (stop.kind != JsonScanner::Stop::ValueStart)
            continue;
        const char c = m_buffer[stop.offset];
        if (scanner.depth() == 0 || c == '{') {
            scanner.follow();
            continue;
        }
        if (c != '[') {
            scanner.pass();
            continue;
        }
        auto table = std::make_unique<TableBuilder>(m_options, m_scratch, m_table.rowsKept());
        m_flattener.setTable(table.get());
        readArrayAt(scanner, stop.offset);
        m_flattener.setTable(&m_table);
        const RecordFlattener::Count count = m_flattener.takeCount();
        if (count.records > bestCount && count.objects == count.records) {
            bestCount = count.records;
            m_found = std::move(table);
            m_summary.foundAt = pointerTo(scanner.path());
        }
    }
    if (!m_found || valueFollows(0, [] {}))
        throw TableError(start.describe() + ": " + tooLarge());
}

// The top-level values from the window's start to the end of the input: the value at the pointer in each
// gives the records; the rest is only checked.
void RecordReader::readAtPointer()
{
    const std::vector<std::string>& tokens = *m_pointer;
    JsonScanner scanner;
    scanner.followTop();
    std::optional<size_t> target; // where the value at the pointer starts, while it is read whole
    for (;;) {
        const JsonScanner::Stop stop = scanWindow(scanner, target);
        if (stop.kind == JsonScanner::Stop::ValueEnd) {
            if (target) {
                readWhole(*target, stop.offset);
                target.reset();
            }
            if (scanner.depth() == 0)
                scanner.followTop();
            continue;
        }
        if (stop.kind == JsonScanner::Stop::Done) {
            drop(m_length);
            return;
        }
        const std::vector<JsonScanner::Step>& path = scanner.path();
        const bool onTheWay = path.size() <= tokens.size()
            && std::equal(path.begin(), path.end(), tokens.begin(),
                [](const JsonScanner::Step& step, const std::string& token) { return stepMatches(step, token); });
        const char c = m_buffer[stop.offset];
        if (onTheWay && path.size() == tokens.size()) {
            if (c == '[') {
                readArrayAt(scanner, stop.offset);
            } else {
                target = stop.offset;
                scanner.pass();
            }
        } else if (onTheWay && (c == '{' || c == '[')) {
            scanner.follow();
        } else {
            scanner.pass();
        }
    }
}

// The array the scanner stopped before, at `offset` in the window, is read as records, split as it
// comes; the scanner goes on after it.
void RecordReader::readArrayAt(JsonScanner& scanner, size_t offset)
{
    drop(offset);
    scanner.forget(offset);
    readLargeArray();
    scanner.tookValue(0);
}

JsonScanner::Stop RecordReader::scanWindow(JsonScanner& scanner, std::optional<size_t>& keep)
{
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(m_buffer.data(), m_length, m_ended);
        if (stop.kind == JsonScanner::Stop::Fault)
            failAt(scanner.fault(), m_buffer.data() + stop.offset);
        if (stop.kind != JsonScanner::Stop::NeedMore)
            return stop;
        // What is read goes, but for what must be held.
        const size_t done = keep ? std::min(*keep, scanner.position()) : scanner.position();
        drop(done);
        scanner.forget(done);
        if (keep) {
            *keep -= done;
            if (m_length - *keep >= m_valueLimit)
                failTooLarge(*keep);
        }
        fill(m_length + m_initialWindow);
    }
}

} // namespace Table
