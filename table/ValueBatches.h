#pragma once

#include "InputWindow.h"
#include "JsonText.h"
#include "ReadFailure.h"
#include "RecordFlattener.h"
#include "TextEncoding.h"

#include <simdjson.h>

#include <algorithm>
#include <optional>

namespace Table {

// The window's values parsed with simdjson in batches, and the repairs its counts need: where it cuts a
// number or literal at a batch's end, runs values together, miscounts what it read or stops early, the
// text itself is read to know.
class ValueBatches
{
public:
    // `batchSize`: several batches a window, so that simdjson's finding the next batch's structure on a
    // second thread overlaps the parsing of this one.
    ValueBatches(InputWindow& window, size_t batchSize);

    template <typename Visit> size_t forEachValue(size_t begin, size_t end, Visit&& visit, bool leaveLargeArrays);
    // The value in [begin, end) of the window, parsed alone; a fault is thrown where simdjson met it.
    simdjson::ondemand::document parseOne(size_t begin, size_t end);

    size_t skipSpace(size_t at, size_t end) const;
    // Whether the value at `start`, glued to the byte before it, is told from it as the strict scanner
    // asks; throws the fault if not.
    void checkSeparated(size_t start) const;
    bool startsArray(size_t at, size_t end) const;

private:
    size_t valueEnd(size_t at, size_t limit) const;
    void requireWhitespace(size_t from, size_t to) const;

    InputWindow& m_window;
    size_t m_batchSize;
    simdjson::ondemand::parser m_parser;
};

// Calls `visit` with each whole value in [begin, end) of the window and the offset where it starts;
// returns where the whole values end. `visit` returns where the value ends when it read it from the
// text (a number or literal, which simdjson may cut short or run on), else the value's start. Values
// are parsed in batches, simdjson finding the next batch's structure on a second thread meanwhile; a
// value larger than a batch is read with one batch for the rest, unless it is an array and
// `leaveLargeArrays` is set: then the values end there, for the array to be split. Faults are where
// simdjson met them.
template <typename Visit>
size_t ValueBatches::forEachValue(size_t begin, size_t end, Visit&& visit, bool leaveLargeArrays)
{
    size_t from = begin;
    size_t batch = m_batchSize;
    size_t scalarEnd = 0; // of the last value read from the text, while it is the last value
    for (;;) {
        const size_t length = end - from;
        if (length == 0)
            return end;
        const char* text = m_window.data() + from;
        simdjson::ondemand::document_stream stream;
        if (const auto error = m_parser.iterate_many(text, length, std::min(batch, length)).get(stream); error)
            failAt(describe(error, "expected a value"), text);
        bool again = false;
        std::optional<size_t> lastStart;
        for (auto it = stream.begin(); it != stream.end(); ++it) {
            simdjson::ondemand::document_reference doc;
            if (const auto error = (*it).get(doc); error) {
                // A value larger than the batch, or a number or literal the batch's end cut short: read
                // again with one batch for the rest, before a fault is believed.
                if (batch < length) {
                    from += it.current_index();
                    if (leaveLargeArrays && startsArray(from, end))
                        return from;
                    batch = end - from;
                    again = true;
                    break;
                }
                // Invalid UTF-8 is found before the values are: look for the first bad byte.
                const size_t bad = error == simdjson::UTF8_ERROR
                    ? firstInvalidUtf8(std::string_view(m_window.data(), end))
                    : std::string_view::npos;
                const char* at = bad != std::string_view::npos ? m_window.data() + bad : nullptr;
                failAt(describe(error, "expected a value"), at ? at : text + it.current_index());
            }
            const size_t start = skipSpace(from + it.current_index(), end);
            if (start < scalarEnd)
                continue; // the rest of a number or literal that simdjson cut: read already
            if (scalarEnd > 0)
                requireWhitespace(scalarEnd, start);
            lastStart = start;
            const size_t valueEnd = visit(doc, start);
            scalarEnd = valueEnd > start ? valueEnd : 0;
        }
        if (again)
            continue;
        // Where simdjson says the values end. Its count can be off: more bytes unread than it was given,
        // or unread bytes it gave as a value; a number or literal read from the text ends where its text
        // does, whatever simdjson made of it.
        const size_t unread = stream.truncated_bytes();
        const bool miscounted = unread > length || (lastStart && scalarEnd == 0 && end - unread <= *lastStart);
        const size_t used = miscounted ? end : std::max(end - unread, scalarEnd);
        size_t lastEnd = scalarEnd > 0 ? scalarEnd : lastStart ? std::min(valueEnd(*lastStart, end), end) : from;
        // Where a value's brackets end past where simdjson ended it, it split malformed text at a guess
        // (a value right after another inside an array): the fault is in that value.
        if (!miscounted && lastEnd > used)
            failAt("expected ',' or ']'", m_window.data() + used);
        // It may also end the values early, counting values it never gave as read: what follows the last
        // value it gave is read again with one batch for the rest, and where even that leaves values out,
        // each is read alone, up to one that does not end in the text.
        size_t next = skipSpace(lastEnd, used);
        if (next < used && batch < end - lastEnd) {
            from = lastEnd;
            batch = end - from;
            continue;
        }
        for (; next < used; next = skipSpace(lastEnd, used)) {
            const size_t stop = valueEnd(next, end);
            if (stop == std::string_view::npos)
                return next;
            simdjson::ondemand::document alone;
            if (const auto error
                = m_parser.iterate(m_window.data() + next, stop - next, m_window.capacity() - next).get(alone))
                failAt(describe(error, "expected a value"), m_window.data() + next);
            simdjson::ondemand::document_reference doc(alone);
            const size_t readTo = visit(doc, next);
            lastEnd = readTo > next ? readTo : stop;
        }
        return std::max(used, lastEnd);
    }
}

} // namespace Table
