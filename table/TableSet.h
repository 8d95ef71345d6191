#pragma once

#include "TableBuilder.h"
#include "TableLayout.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Table {

// The tables one input makes: the records table and, with lists as tables, one per list path ("items",
// "items.parts"), made as their first rows come. Every table's rows are numbered from 1 in its first column,
// "_row"; a related table's rows then have "_parent", the "_row" of the row whose list they were in, and
// their place in that list ("items.#").
class TableSet
{
public:
    TableSet(const TableOptions& options, const ScratchFactory& scratch, TableBuilder::Rows rows);

    TableBuilder& records() { return m_records; }
    const TableBuilder& records() const { return m_records; }
    TableBuilder::Rows rowsKept() const { return m_records.rowsKept(); }
    // The table of the list at `name`, made at its first use. Throws TableError past the limit of tables.
    TableBuilder& related(const std::string& name);
    std::vector<std::string> relatedNames() const;

    // A data key that is the name of a column the table makes ("_row") is written under another name:
    // the key and a number ("_row.1"), one not taken yet. A warning says so, once a key and table.
    const std::string& renamed(TableBuilder& table, const std::string& tableName, const std::string& key);

    // How many rows each table had made: what dropRows() takes.
    struct Mark
    {
        uint64_t records = 0;
        std::vector<uint64_t> related;
    };
    Mark mark() const;
    // The rows made between two marks leave every table: their member was named again.
    void dropRows(const Mark& first, const Mark& end);

    // After each record with related tables: the rows held go to scratch files, the largest first, once all
    // tables together hold more than the row memory.
    void recordEnded();

    // The records table's warnings, then each related table's, naming it.
    std::vector<TableWarning> warnings() const;
    // The records table, then each related table in the order they were made.
    void finish(OutputBytes& out, const RelatedOutput& related);
    void finish(RowSink& sink, const RelatedSink& related);

private:
    struct Related
    {
        Related(std::string name, const TableOptions& options, const ScratchFactory& scratch, TableBuilder::Rows rows)
            : name(std::move(name))
            , table(options, scratch, rows)
        {
        }
        std::string name;
        TableBuilder table;
    };

    const TableOptions& m_options;
    const ScratchFactory& m_scratch;
    TableBuilder m_records;
    std::deque<Related> m_related; // references to them stay valid as more come
    std::unordered_map<std::string, size_t> m_relatedByName;
    // Renamed keys, by table name and key.
    std::unordered_map<std::string, std::string> m_renamed;
    std::vector<TableWarning> m_warnings;
};

} // namespace Table
