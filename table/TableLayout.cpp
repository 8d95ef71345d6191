#include "TableLayout.h"

#include "JsonPointer.h"
#include "RecordFlattener.h"
#include "RecordReader.h"
#include "TableBuilder.h"
#include "TableSet.h"
#include "TextEncoding.h"

#include <algorithm>

namespace Table {

bool isRecordsPointer(const std::string& pointer)
{
    return parsePointer(pointer).has_value();
}

TableSummary readTables(InputBytes& in, TableBuilder::Rows rows, const TableOptions& options,
    const ScratchFactory& scratch, const ProgressFunction& progress, const std::function<void(TableSet&)>& finish,
    RewritableOutput* straight)
{
    Utf8Input text(in);
    // Progress counts the input's own bytes, whatever their encoding.
    const ProgressFunction inputProgress
        = progress ? [&](uint64_t) { progress(text.bytesRead()); } : ProgressFunction();
    TableSet tables(options, scratch, rows);
    RecordFlattener flattener(options);
    RecordReader reader(text, flattener, tables, options, scratch, inputProgress);
    flattener.limitRecords(&tables, options.recordLimit);
    if (straight)
        tables.records().writeStraightInto(*straight);
    bool endedAtLimit = false;
    try {
        reader.readAll();
    } catch (const EnoughRecords&) {
        endedAtLimit = true; // the table is of the records read
    } catch (...) {
        // A table that fails leaves nothing in its output, however far its rows went. What failed is
        // what is told: a failure to empty the output (which its writer drops) would hide it.
        try {
            tables.records().giveUpStraightOutput();
        } catch (...) {
        }
        throw;
    }
    TableSet& result = reader.tables();
    if (&result != &tables)
        tables.records().giveUpStraightOutput(); // the records were found inside an object
    finish(result);
    TableSummary summary = reader.summary();
    summary.warnings = result.warnings();
    summary.relatedTables = result.relatedTables();
    summary.endedAtLimit = endedAtLimit;
    for (TableWarning& warning : summary.warnings) {
        if (warning.kind == TableWarning::Kind::NoRecords && !summary.emptyListAt.empty())
            warning.text = "no records: the list at " + summary.emptyListAt + " is empty";
    }
    if (const auto& bad = text.firstBadUnit()) {
        summary.warnings.push_back(
            TableWarning { TableWarning::Kind::NotUtf16, bad->describe() + " is not UTF-16 (read as U+FFFD)" });
    }
    return summary;
}

TableSummary writeTable(InputBytes& in, OutputBytes& out, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress, const RelatedOutput& related)
{
    return readTables(
        in, TableBuilder::Rows::Csv, options, scratch, progress, [&](TableSet& tables) { tables.finish(out, related); },
        dynamic_cast<RewritableOutput*>(&out));
}

TableSummary writeTable(InputBytes& in, RowSink& sink, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress, const RelatedSink& related)
{
    return readTables(in, TableBuilder::Rows::Cells, options, scratch, progress,
        [&](TableSet& tables) { tables.finish(sink, related); });
}

} // namespace Table
