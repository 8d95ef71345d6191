#include "RecordReader.h"

#include "JsonPointer.h"
#include "JsonScanner.h"
#include "ReadFailure.h"
#include "RecordArrayChoice.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

// Where the records are when they are not simply the top-level values: inside a lone object, or at a
// pointer. The outside of the document is walked by the strict scanner; the records found are read as
// everywhere else.
namespace Table {

// The object is held whole when it fits: alone in the file, it is searched for its records there; with
// values after it, it is a record like them. An object too large to hold is searched as it is read.
void RecordReader::readFirstObject()
{
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    scanner.scan(m_window.data(), m_window.length(), m_window.ended()); // stops before the object
    JsonScanner::Then then = JsonScanner::Then::pass();
    size_t end = 0;
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(m_window.data(), m_window.length(), m_window.ended(), then);
        then = {};
        if (stop.kind == JsonScanner::Stop::Fault)
            failAt(scanner.fault(), m_window.data() + stop.offset);
        if (stop.kind == JsonScanner::Stop::ValueEnd) {
            end = stop.offset;
            break;
        }
        if (m_window.length() >= m_valueLimit) {
            readLargeObject();
            return;
        }
        m_window.fill(std::min(std::max(m_window.length() * 2, m_initialWindow), m_valueLimit));
    }
    // With values after it, the object is a record like them: read again as values, or read here when
    // what follows had to be read past a window of whitespace.
    if (m_window.valueFollows(end, [&] { readWhole(0, end); }))
        return;
    findRecordsInMemory(end);
    m_window.drop(m_window.length());
}

// The lone object in the window's first `end` bytes, read and checked whole: its record arrays are
// found, and the records are the elements of the chosen one, or the object itself.
void RecordReader::findRecordsInMemory(size_t end)
{
    struct ArrayRead
    {
        std::string pointer;
        uint64_t elements = 0;
        bool objects = true;
        size_t begin = 0;
    };
    RecordArrayChoice choice;
    std::optional<ArrayRead> current;
    size_t chosenBegin = 0;
    size_t chosenEnd = 0;
    size_t currentDepth = 0;
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    JsonScanner::Then then;
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(m_window.data(), end, true, then);
        then = {};
        if (stop.kind == JsonScanner::Stop::Fault)
            failAt(scanner.fault(), m_window.data() + stop.offset);
        if (stop.kind == JsonScanner::Stop::ValueEnd) {
            if (scanner.depth() == 0)
                break;
            if (current && scanner.depth() == currentDepth) {
                if (choice.consider(std::move(current->pointer), current->elements, current->objects,
                        stop.offset - current->begin)) {
                    chosenBegin = current->begin;
                    chosenEnd = stop.offset;
                }
                current.reset();
            }
            continue;
        }
        if (stop.kind != JsonScanner::Stop::ValueStart)
            break;
        const char c = m_window[stop.offset];
        if (scanner.depth() > 0 && !scanner.path().back().inObject) {
            // An element of an array reached through objects.
            ++current->elements;
            current->objects = current->objects && c == '{';
            then = JsonScanner::Then::pass();
        } else if (c == '[') {
            current = ArrayRead { pointerTo(scanner.path()), 0, true, stop.offset };
            currentDepth = scanner.depth();
            then = JsonScanner::Then::follow();
        } else if (c == '{') {
            then = JsonScanner::Then::follow();
        } else {
            then = JsonScanner::Then::pass();
        }
    }
    if (!choice.found()) {
        // A page whose only record arrays are empty has no records; anything else is one.
        if (choice.firstEmpty())
            m_summary.emptyListAt = *choice.firstEmpty();
        else
            readWhole(0, end);
        return;
    }
    // Said before the records are read: a record limit may end the reading among them.
    m_summary.foundAt = choice.best().pointer;
    m_summary.passedOver = choice.passedOver();
    readWhole(chosenBegin, chosenEnd);
}

// An object too large to hold, at the window's start: read as it comes, every array reached through
// objects is read as if it held the records, each into a table of its own, and the chosen one's table is
// kept. Without one, the object would be one record, too large to hold.
void RecordReader::readLargeObject()
{
    const TextPlace start = m_window.startPlace();
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    RecordArrayChoice choice;
    JsonScanner::Then then;
    for (;;) {
        std::optional<size_t> nothingKept;
        const JsonScanner::Stop stop = scanWindow(scanner, nothingKept, std::exchange(then, {}));
        if (stop.kind == JsonScanner::Stop::ValueEnd && scanner.depth() == 0) {
            m_window.drop(stop.offset);
            break;
        }
        if (stop.kind != JsonScanner::Stop::ValueStart)
            continue;
        const char c = m_window[stop.offset];
        if (scanner.depth() == 0 || c == '{') {
            then = JsonScanner::Then::follow();
            continue;
        }
        if (c != '[') {
            then = JsonScanner::Then::pass();
            continue;
        }
        auto table = std::make_unique<TableSet>(m_options, m_scratch, m_tables.rowsKept());
        const uint64_t begin = m_window.offset() + stop.offset;
        {
            const RecordFlattener::TablesFor candidate(m_flattener, table.get());
            then = readArrayAt(scanner, stop.offset);
        }
        const RecordFlattener::Count count = m_flattener.takeCount();
        if (choice.consider(
                pointerTo(scanner.path()), count.records, count.objects == count.records, m_window.offset() - begin))
            m_found = std::move(table);
    }
    if (choice.found()) {
        m_summary.foundAt = choice.best().pointer;
        m_summary.passedOver = choice.passedOver();
    } else if (choice.firstEmpty()) {
        m_summary.emptyListAt = *choice.firstEmpty();
    }
    if ((!choice.found() && !choice.firstEmpty()) || m_window.valueFollows(0, [] {}))
        throw TableError(start.describe() + ": " + tooLarge());
}

// The top-level values from the window's start to the end of the input: the value at the pointer in each
// gives the records; the rest is only checked. A "*" in the pointer matches every member or element, and
// each record gets what it matched. Of two members of one name on the way, the later one's records are
// kept, as everywhere a name is repeated.
void RecordReader::readAtPointer()
{
    const std::vector<std::string>& tokens = *m_pointer;
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    JsonScanner::Then then;
    std::optional<size_t> target; // where the value at the pointer starts, while it is read whole
    // Members on the way, by depth: the rows each took, so that a repeated name's earlier rows go.
    struct MemberRows
    {
        size_t depth;
        std::string name;
        TableSet::Mark firstRows;
    };
    std::vector<MemberRows> open;
    std::vector<std::unordered_map<std::string, std::pair<TableSet::Mark, TableSet::Mark>>> taken(tokens.size() + 1);
    const auto settle = [&](const MemberRows& member) {
        std::pair<TableSet::Mark, TableSet::Mark> rows { member.firstRows, m_tables.mark() };
        auto [earlier, isNew] = taken[member.depth].try_emplace(member.name, rows);
        if (!isNew) {
            m_tables.dropRows(earlier->second.first, earlier->second.second);
            earlier->second = rows;
        }
    };
    for (;;) {
        const JsonScanner::Stop stop = scanWindow(scanner, target, std::exchange(then, {}));
        if (stop.kind == JsonScanner::Stop::ValueEnd) {
            if (target) {
                readWhole(*target, stop.offset);
                target.reset();
            }
            if (!open.empty() && open.back().depth == scanner.path().size()) {
                settle(open.back());
                open.pop_back();
            }
            continue;
        }
        if (stop.kind == JsonScanner::Stop::Done) {
            m_window.drop(m_window.length());
            return;
        }
        const std::vector<JsonScanner::Step>& path = scanner.path();
        const bool onTheWay = path.size() <= tokens.size()
            && std::equal(path.begin(), path.end(), tokens.begin(),
                [](const JsonScanner::Step& step, const std::string& token) { return stepMatches(step, token); });
        if (!onTheWay) {
            then = JsonScanner::Then::pass();
            continue;
        }
        const char c = m_window[stop.offset];
        const bool member = !path.empty() && path.back().inObject;
        if (member)
            open.push_back(MemberRows { path.size(), path.back().name, m_tables.mark() });
        if (path.size() == tokens.size()) {
            m_pointerMatched = true;
            m_flattener.setLeadingCells(wildcardCells(tokens, path));
            if (c == '[') {
                then = readArrayAt(scanner, stop.offset);
                // Read elsewhere: no end is stopped at.
                if (member) {
                    settle(open.back());
                    open.pop_back();
                }
            } else {
                target = stop.offset;
                then = JsonScanner::Then::pass();
            }
        } else if (c == '{' || c == '[') {
            if (c == '{')
                taken[path.size() + 1].clear();
            then = JsonScanner::Then::follow();
        } else {
            then = JsonScanner::Then::pass();
        }
    }
}

// What each "*" of the pointer matched on `path`: a member's name, or an element's number from 1, under
// the pointer's tokens up to it joined with the key separator ("Reservations.*").
std::vector<LeadingCell> RecordReader::wildcardCells(
    const std::vector<std::string>& tokens, const std::vector<JsonScanner::Step>& path) const
{
    std::vector<LeadingCell> cells;
    std::string name;
    for (size_t at = 0; at < tokens.size(); ++at) {
        if (at > 0)
            name += m_options.keySeparator;
        name += tokens[at];
        if (tokens[at] != wildcard)
            continue;
        const JsonScanner::Step& step = path[at];
        cells.push_back(step.inObject ? LeadingCell { name, step.name, CellKind::Text }
                                      : LeadingCell { name, std::to_string(step.index + 1), CellKind::Number });
    }
    return cells;
}

// The array the scanner stopped before, at `offset` in the window, is read as records, split as it
// comes; returns what the scanner is to be told of it.
JsonScanner::Then RecordReader::readArrayAt(JsonScanner& scanner, size_t offset)
{
    m_window.drop(offset);
    scanner.rebase(offset);
    readLargeArray();
    return JsonScanner::Then::took(0);
}

JsonScanner::Stop RecordReader::scanWindow(JsonScanner& scanner, std::optional<size_t>& keep, JsonScanner::Then then)
{
    for (;;) {
        const JsonScanner::Stop stop
            = scanner.scan(m_window.data(), m_window.length(), m_window.ended(), std::exchange(then, {}));
        if (stop.kind == JsonScanner::Stop::Fault)
            failAt(scanner.fault(), m_window.data() + stop.offset);
        if (stop.kind != JsonScanner::Stop::NeedMore)
            return stop;
        // What is read goes, but for what must be held.
        const size_t done = keep ? std::min(*keep, scanner.position()) : scanner.position();
        m_window.drop(done);
        scanner.rebase(done);
        if (keep) {
            *keep -= done;
            if (m_window.length() - *keep >= m_valueLimit)
                failTooLarge(*keep);
        }
        m_window.fill(m_window.length() + m_initialWindow);
    }
}

} // namespace Table
