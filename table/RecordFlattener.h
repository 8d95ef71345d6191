#pragma once

#include "ReadFailure.h"
#include "TableBuilder.h"
#include "TableLayout.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <deque>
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
// elements numbered from 1, a record that is not an object under "value". Every value read is checked,
// also while records go to no table.
class RecordFlattener
{
public:
    explicit RecordFlattener(const TableOptions& options);

    // Where records go; none: they are read and checked only.
    void setTable(TableBuilder* table) { m_table = table; }
    TableBuilder* table() const { return m_table; }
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
    void child(simdjson::ondemand::value value, int depth, bool holdsSeparator);
    template <typename Value> std::string_view stringOf(Value& value);
    // `depth`: how many names are joined into the key (m_stepEnds' first `depth` hold).
    void setCell(std::string_view cell, CellKind kind, bool holdsSeparator, int depth);
    void setLeadingCells();
    // simdjson refuses a lone surrogate; such a string is unescaped here, the surrogate as U+FFFD.
    std::string_view repaired(const char* afterQuote);
    // Where reading stands, for a failure's place.
    const char* here() const;
    void check(simdjson::error_code error, const char* context) const;

    TableBuilder* m_table = nullptr;
    std::vector<LeadingCell> m_leadingCells;
    std::string m_separator;
    bool m_separatorHasDigit; // element numbers may hold it
    std::string m_key;
    // Where each name joined into m_key ends, by depth.
    std::array<size_t, maxNesting + 1> m_stepEnds {};
    std::deque<std::string> m_repaired; // strings unescaped here, kept until the record ends
    const char* m_loneSurrogate = nullptr;
    simdjson::ondemand::document_reference* m_doc = nullptr;
    Count m_count;
};

} // namespace Table
