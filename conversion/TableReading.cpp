/*
 * Translates the program's CSV options into the table layout's options, and turns what a table's
 * reading reports into the converted file's record location and notes.
 */
#include "TableReading.h"

namespace Main {

Table::TableOptions tableOptions(const CsvOptions& options)
{
    Table::TableOptions table;
    table.keySeparator = options.keySeparator.toStdString();
    // Optional settings are copied only when given, so that the table keeps its own defaults
    // otherwise.
    if (options.recordsAt)
        table.recordsAt = options.recordsAt->toStdString();
    table.maxColumns = options.maxColumns;
    // Lists become separate tables only when asked; otherwise the arrays setting stays as the
    // table has it.
    if (options.listsAsTables)
        table.arrays = Table::TableOptions::Arrays::Tables;
    if (options.unwind)
        table.unwind = options.unwind->toStdString();
    return table;
}

Table::TableOptions csvTableOptions(const CsvOptions& options, const QString& delimiter)
{
    Table::TableOptions table = tableOptions(options);
    table.delimiter = delimiter.toStdString();
    table.guardFormulas = options.guardFormulas;
    return table;
}

FileNote::Kind noteKindOf(Table::TableWarning::Kind kind)
{
    switch (kind) {
    case Table::TableWarning::Kind::NamesRunTogether:
        return FileNote::Kind::NamesRunTogether;
    case Table::TableWarning::Kind::NotUtf16:
        return FileNote::Kind::Encoding;
    case Table::TableWarning::Kind::NoRecords:
        return FileNote::Kind::NoValues;
    case Table::TableWarning::Kind::WideList:
        return FileNote::Kind::WideList;
    // A warning kind without a note kind of its own becomes a general table warning.
    default:
        return FileNote::Kind::TableWarning;
    }
}

void describeTableSummary(const Table::TableSummary& summary, ConvertedFile& converted)
{
    // An empty foundAt leaves recordsFound unset; the places passed over keep the table's order.
    if (!summary.foundAt.empty()) {
        RecordsFound found;
        found.count = summary.records;
        found.pointer = QString::fromStdString(summary.foundAt);
        for (const Table::RecordPlace& other : summary.passedOver)
            found.passedOver << RecordsPlace { other.records, QString::fromStdString(other.pointer) };
        converted.recordsFound = found;
    }
    for (const Table::TableWarning& warning : summary.warnings)
        converted.notes << FileNote { noteKindOf(warning.kind), QString::fromStdString(warning.text) };
}

} // namespace Main
