#pragma once

#include "TableLayout.h"
#include "TableSet.h"

#include <cstdint>
#include <string>

namespace Table {

// One table of the records of many inputs, in the order they are added: each row starts with "_file", the
// name of the input it came from (after "_row" with lists as tables); the header is the union of all. An
// input is read whole into tables of its own first, so that one that fails adds nothing, not even a column;
// then its rows are appended, "_row" and "_parent" numbered on across the inputs.
class CombinedTables
{
public:
    // `rows`: how the combined tables keep their rows (CSV lines, or cells for a RowSink).
    CombinedTables(const TableOptions& options, const ScratchFactory& scratch, TableBuilder::Rows rows);

    // The records of `in`, under `name`; what was found in it. Throws as writeTable does, adding nothing.
    TableSummary add(InputBytes& in, const std::string& name, const ProgressFunction& progress = {});
    uint64_t records() const { return m_records; }

    // What is true of the combined tables themselves (a data key renamed), and their related tables.
    std::vector<TableWarning> warnings() const;
    std::vector<RelatedTable> relatedTables() const { return m_tables.relatedTables(); }

    void finish(OutputBytes& out, const RelatedOutput& related = {}) { m_tables.finish(out, related); }
    void finish(RowSink& sink, const RelatedSink& related = {}) { m_tables.finish(sink, related); }

private:
    void append(TableSet& file, const std::string& name);

    // Kept, as every input is read with them: the tables refer to these.
    TableOptions m_options;
    ScratchFactory m_scratch;
    TableSet m_tables;
    uint64_t m_records = 0;
};

} // namespace Table
