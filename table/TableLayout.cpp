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
    TableBuilder table(options.delimiter, scratch, options.rowMemory);
    RecordFlattener flattener(options);
    RecordReader reader(in, flattener, table, options, scratch, progress);
    reader.readAll();
    reader.table().finish(out);
    return reader.summary();
}

} // namespace Table
