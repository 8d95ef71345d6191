#pragma once

#include "ConversionHost.h"
#include "JsonCheck.h"

#include "table/TableLayout.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace Main {

// The options the table layouts share, as the table reads them.
Table::TableOptions tableOptions(const CsvOptions& options);
// The same for CSV: the delimiter and the guarding of formulas too.
Table::TableOptions csvTableOptions(const CsvOptions& options, const QString& delimiter);

// The kind of note a table's warning is.
FileNote::Kind noteKindOf(Table::TableWarning::Kind kind);
// What a table's reading found, as a converted file tells it: where the records were, and the warnings.
void describeTableSummary(const Table::TableSummary& summary, ConvertedFile& converted);

// What the two-line layout says of a file: what the strict check met, and fields that a CSV reader puts
// under other names (`names` and `values` delimiters on the two lines).
// `numberLeftOut`: where the first number too large for the layout stood, which it left out.
QList<FileNote> twoLineNotes(const JsonCheck& check, const QString& delimiter, uint64_t names, uint64_t values,
    const std::optional<TextPlace>& numberLeftOut);

} // namespace Main
