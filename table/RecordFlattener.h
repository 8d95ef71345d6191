#pragma once

#include "ReadFailure.h"
#include "TableBuilder.h"
#include "TableLayout.h"
#include "TableSet.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Table {

// What a simdjson error means to the user; `context` for the errors that depend on what was expected.
std::string describe(simdjson::error_code error, const char* context);

// RFC 8259's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view text);

// A cell every record gets before its own: what a wildcard of the records' pointer matched.
struct LeadingCell
{
    std::string key;
    std::string text;
    CellKind kind;
};

// Turns records into (key, cell) pairs for a table: nested keys joined with the key separator, array
// elements numbered from 1, a record that is not an object under "value". With lists as tables, a list of
// objects goes to a related table, a row an element, and any other non-empty array is one cell of compact
// JSON; with a list to unwind, each of its elements makes a row of the record. Every value read is
// checked, also while records go to no table.
// Thrown when the record limit is reached (RecordFlattener::limitRecords): the reading ends there.
struct EnoughRecords
{
};

class RecordFlattener
{
public:
    explicit RecordFlattener(const TableOptions& options);

    // Records that go to `tables` end the reading once there are `limit` of them (0: no limit): the
    // last one's end throws EnoughRecords. Records read into other tables, to find where the records
    // are, do not count.
    void limitRecords(const TableSet* tables, uint64_t limit)
    {
        m_limitedTables = tables;
        m_recordLimit = limit;
    }
    // Where records go; none: they are read and checked only.
    void setTables(TableSet* tables)
    {
        m_tables = tables;
        m_table = tables ? &tables->records() : nullptr;
    }
    TableSet* tables() const { return m_tables; }
    // Records go to `tables` while it lives, then again where they went before, however its scope ends.
    class TablesFor
    {
    public:
        TablesFor(RecordFlattener& flattener, TableSet* tables)
            : m_flattener(flattener)
            , m_before(flattener.tables())
        {
            flattener.setTables(tables);
        }
        ~TablesFor() { m_flattener.setTables(m_before); }
        TablesFor(const TablesFor&) = delete;
        TablesFor& operator=(const TablesFor&) = delete;

    private:
        RecordFlattener& m_flattener;
        TableSet* m_before;
    };
    // Cells that the records read from now on start with.
    void setLeadingCells(std::vector<LeadingCell> cells) { m_leadingCells = std::move(cells); }
    // Where the first lone surrogate written as U+FFFD since the last call stands in the text, if any.
    const char* takeLoneSurrogate() { return std::exchange(m_loneSurrogate, nullptr); }
    // Records flattened since the last call, and how many of them were objects.
    struct Count
    {
        uint64_t records = 0;
        uint64_t objects = 0;
    };
    Count takeCount()
    {
        const Count count = m_count;
        m_count = {};
        return count;
    }

    // One top-level value: an array gives a record per element, any other value is one record.
    void document(simdjson::ondemand::document_reference doc);
    // One record (an element of a split array).
    void record(simdjson::ondemand::document_reference doc);
    // A record that is a number or literal, read from its text.
    void scalarRecord(std::string_view text);

private:
    template <typename Value> void record(Value& value);
    // `holdsSeparator`: a name joined into the key so far holds the key separator.
    template <typename Value>
    void walk(Value& value, simdjson::ondemand::json_type type, bool hasPrefix, int depth, bool holdsSeparator);
    void child(simdjson::ondemand::value& value, int depth, bool holdsSeparator);
    template <typename Value> std::string_view stringOf(Value& value);
    // A member's name, unescaped (a lone surrogate as U+FFFD).
    // A member's name, and whether it holds the key separator.
    struct Name
    {
        std::string_view text;
        bool holdsSeparator;
    };
    Name nameOf(simdjson::ondemand::field& field);
    // A number as written; "true", "false" or "null"; each checked.
    template <typename Value> std::string_view numberOf(Value& value);
    template <typename Value> std::string_view literalOf(Value& value, simdjson::ondemand::json_type type);
    // `depth`: how deep the value is; the names joined into the key are m_stepEnds' from m_keyBase to it.
    void setCell(std::string_view cell, CellKind kind, bool holdsSeparator, int depth)
    {
        if (!m_table)
            return;
        const std::span<const size_t> steps(m_stepEnds.data() + m_keyBase, static_cast<size_t>(depth - m_keyBase));
        if (m_rearranging)
            rearrangedCell(m_key, cell, kind, holdsSeparator, steps);
        else
            m_table->setCell(m_key, cell, kind, holdsSeparator, steps);
    }
    // A cell of a record whose keys may be renamed or whose cells are held to be repeated.
    void rearrangedCell(
        std::string_view key, std::string_view cell, CellKind kind, bool holdsSeparator, std::span<const size_t> steps);
    void setLeadingCells();
    void startRecord();
    void endRecord();
    // An array with lists as tables: a related table's rows, or one cell.
    void tableArray(simdjson::ondemand::array& array, int depth, bool holdsSeparator);
    // The name of the related table of the list at the key, at `depth`.
    std::string relatedName(int depth) const;
    // A list's elements, the record's other cells repeated on each.
    void unwindArray(simdjson::ondemand::array& array, int depth, bool holdsSeparator);
    // The value as compact JSON, appended to `out`; numbers as written.
    template <typename Value> void appendJson(Value& value, std::string& out, int depth);
    void appendJsonArray(simdjson::ondemand::array& array, std::string& out, int depth);
    void appendJsonString(std::string_view text, std::string& out);
    std::string_view keep(std::string text) { return m_repaired.emplace_back(std::move(text)); }
    // simdjson refuses a lone surrogate; such a string is unescaped here, the surrogate as U+FFFD.
    std::string_view repaired(const char* afterQuote);
    // Where reading stands, for a failure's place.
    const char* here() const;
    // What a loop over an object or an array gives, checked and taken where it is: a copy, read back at
    // once, stalls the processor on stores not yet done (a third of the walk over flat records).
    template <typename T> T&& taken(simdjson::simdjson_result<T>& result, const char* context) const
    {
        check(result.error(), context);
        return std::move(result).value_unsafe();
    }
    void check(simdjson::error_code error, const char* context) const;
    bool holdsKeySeparator(std::string_view name) const;

    TableSet* m_tables = nullptr;
    TableBuilder* m_table = nullptr; // of the row being made
    bool m_listsAsTables;
    std::optional<std::string> m_unwind;
    bool m_rearranging; // lists as tables, or a list to unwind
    // The row being made with lists as tables: its table's name (none: records), its number, its own
    // columns' names beside "_row", and where its keys' names start in m_stepEnds.
    std::string m_tableName;
    size_t m_tableIndex = 0; // as TableSet::related() takes it
    uint64_t m_row = 0;
    std::string m_placeKey;
    std::array<char, 24> m_recordRow {}; // the records table's "_row", till the record ends
    int m_keyBase = 0;
    // A record whose list is unwound: its cells, held till it ends. The keys and step ends are copied; the
    // texts stay where they are until the record ends.
    struct HeldCell
    {
        size_t keyStart;
        size_t keyEnd;
        std::string_view text;
        CellKind kind;
        bool holdsSeparator;
        size_t stepsStart;
        size_t stepsEnd;
    };
    std::vector<HeldCell> m_held;
    std::string m_heldKeys;
    std::vector<size_t> m_heldSteps;
    // The held cells of each element of the unwound list, from the first's to past the last's; none: no list.
    std::vector<size_t> m_elementStarts;
    std::vector<LeadingCell> m_leadingCells;
    std::string m_separator;
    bool m_separatorHasDigit; // element numbers may hold it
    std::string m_key;
    // Where each name joined into m_key ends, by depth.
    std::array<size_t, maxNesting + 1> m_stepEnds {};
    std::deque<std::string> m_repaired; // strings unescaped here, kept until the record ends
    const char* m_loneSurrogate = nullptr;
    simdjson::ondemand::document_reference* m_doc = nullptr;
    const TableSet* m_limitedTables = nullptr;
    uint64_t m_recordLimit = 0;
    Count m_count;
};

} // namespace Table
