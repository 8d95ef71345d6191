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

// The columns the tables make themselves: each row's number, a related row's parent row's, and, in a
// combined table, the input a record came from.
inline constexpr std::string_view rowColumn = "_row";
inline constexpr std::string_view parentColumn = "_parent";
inline constexpr std::string_view fileColumn = "_file";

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
    const std::string& keySeparator() const { return m_options.keySeparator; }
    // The table of the list at `listKey` in the rows of table `parent` (0 the records table, then the
    // related tables in the order made), made at its first use and named `name` ("items.parts"), or, where
    // another list took that name ({"a":{"b":[…]}} and {"a":[{"b":[…]}]}), "name (2)". Throws TableError
    // past the limit of tables.
    struct Related;
    Related& related(size_t parent, const std::string& listKey, const std::string& name);
    std::vector<RelatedTable> relatedTables() const;
    // Every related table, in the order made (parents before their children).
    std::deque<Related>& allRelated() { return m_related; }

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

    // After each record: counted; with related tables, their rows held go to scratch files, the largest
    // first, once they hold more than half the row memory together (the records table keeps its own, as
    // without them).
    void recordEnded();
    // The memory part of it: related tables' rows go to scratch files once they hold too much.
    void balanceMemory();
    // Records read: the records table's rows, but where a list was unwound into several rows a record (of
    // those, the ones a repeated name dropped are counted all the same).
    uint64_t recordCount() const
    {
        return m_options.unwind && m_options.arrays == TableOptions::Arrays::Columns ? m_recordsEnded
                                                                                     : m_records.records();
    }

    // The records table's warnings, then each related table's, naming it.
    std::vector<TableWarning> warnings() const;
    // The records table, then each related table in the order they were made.
    void finish(OutputBytes& out, const RelatedOutput& related);
    void finish(RowSink& sink, const RelatedSink& related);

    struct Related
    {
        Related(size_t tableIndex, size_t parentIndex, std::string key, std::string tableName,
            const TableOptions& options, const ScratchFactory& scratch, TableBuilder::Rows rows)
            : index(tableIndex)
            , parent(parentIndex)
            , listKey(std::move(key))
            , name(std::move(tableName))
            , table(options, scratch, rows)
        {
        }
        size_t index; // what related() takes as a parent
        size_t parent;
        std::string listKey; // in the parent's rows ("items")
        std::string name;
        TableBuilder table;
    };

private:
    template <typename Target, typename RelatedTarget> void finishAll(Target& target, const RelatedTarget& related);

    const TableOptions& m_options;
    TableOptions m_relatedOptions; // a smaller row memory each
    const ScratchFactory& m_scratch;
    TableBuilder m_records;
    std::deque<Related> m_related; // references to them stay valid as more come
    std::unordered_map<std::string, size_t> m_relatedByList; // by the parent's index and the list's key
    std::unordered_map<std::string, size_t> m_relatedByName;
    // Renamed keys, by table name and key.
    std::unordered_map<std::string, std::string> m_renamed;
    std::vector<TableWarning> m_warnings;
    uint64_t m_recordsEnded = 0;
};

// Reads the records of `in` into tables kept as `rows` say and hands them, finished, to `finish` (they may
// be those of a record array found inside an object); then says what they hold. Throws as writeTable does.
// Rows may go straight into `straight` (see TableBuilder::writeStraightInto), the output `finish` writes.
TableSummary readTables(InputBytes& in, TableBuilder::Rows rows, const TableOptions& options,
    const ScratchFactory& scratch, const ProgressFunction& progress, const std::function<void(TableSet&)>& finish,
    RewritableOutput* straight = nullptr);

} // namespace Table
