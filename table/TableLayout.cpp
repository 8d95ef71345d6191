#include "TableLayout.h"

#include "JsonPointer.h"
#include "RecordFlattener.h"
#include "RecordReader.h"
#include "TableBuilder.h"

#include <algorithm>

namespace Table {

bool isRecordsPointer(const std::string& pointer)
{
    return parsePointer(pointer).has_value();
}

TableSummary writeTable(InputBytes& in, OutputBytes& out, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress)
{
    TableBuilder table(options, scratch);
    RecordFlattener flattener(options);
    RecordReader reader(in, flattener, table, options, scratch, progress);
    reader.readAll();
    TableBuilder& result = reader.table();
    result.finish(out);
    TableSummary summary = reader.summary();
    summary.warnings = result.warnings();
    return summary;
}

} // namespace Table
