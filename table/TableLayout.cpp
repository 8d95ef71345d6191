#include "TableLayout.h"

#include "JsonPointer.h"
#include "RecordFlattener.h"
#include "RecordReader.h"
#include "TableBuilder.h"
#include "TextEncoding.h"

#include <algorithm>

namespace Table {

bool isRecordsPointer(const std::string& pointer)
{
    return parsePointer(pointer).has_value();
}

TableSummary writeTable(InputBytes& in, OutputBytes& out, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress)
{
    Utf8Input text(in);
    // Progress counts the input's own bytes, whatever their encoding.
    const ProgressFunction inputProgress
        = progress ? [&](uint64_t) { progress(text.bytesRead()); } : ProgressFunction();
    TableBuilder table(options, scratch);
    RecordFlattener flattener(options);
    RecordReader reader(text, flattener, table, options, scratch, inputProgress);
    reader.readAll();
    TableBuilder& result = reader.table();
    result.finish(out);
    TableSummary summary = reader.summary();
    summary.warnings = result.warnings();
    if (const auto& bad = text.firstBadUnit()) {
        summary.warnings.push_back(
            TableWarning { TableWarning::Kind::NotUtf16, bad->describe() + " is not UTF-16 (read as U+FFFD)" });
    }
    return summary;
}

} // namespace Table
