#pragma once

#include "ConversionHost.h"

#include "table/TableLayout.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace Main {

// The options the table layouts share, as the table reads them.
Table::TableOptions tableOptions(const CsvOptions& options);
// The same for CSV: the delimiter and the guarding of formulas too.
Table::TableOptions csvTableOptions(const CsvOptions& options, const QString& delimiter);

// The kind of note a table's warning is.
FileNote::Kind noteKindOf(Table::TableWarning::Kind kind);
// What a table's reading found, as a converted file tells it: where the records were, and the warnings.
void describeTableSummary(const Table::TableSummary& summary, ConvertedFile& converted);

} // namespace Main
