/*
 * Reads the window's option states the way a run needs them; each choice takes the first true
 * entry of selected, in a fixed order.
 */
#include "WindowOptions.h"

QString WindowOptions::delimiter() const
{
    if (selected[1])
        return QStringLiteral(",");
    if (selected[2])
        return QStringLiteral(", ");
    if (selected[3])
        return QStringLiteral(";");
    if (selected[4])
        return QStringLiteral("\t");
    if (selected[5])
        return otherText;
    return {};
}

Main::SaveChoice WindowOptions::saveChoice() const
{
    if (selected[6])
        return Main::SaveChoice::ToFolder;
    if (selected[7])
        return Main::SaveChoice::BesideInput;
    return Main::SaveChoice::Unset;
}

Main::CsvOptions WindowOptions::csvOptions() const
{
    Main::CsvOptions options;
    options.layout = excelWorkbook ? Main::CsvLayout::Workbook
        : oneRowPerRecord          ? Main::CsvLayout::Table
                                   : Main::CsvLayout::TwoLines;
    // A workbook drops the byte-order mark even when excelBom is set.
    options.byteOrderMark = excelBom && !excelWorkbook;
    // Lists become related tables only in a table or a workbook, never in the two lines.
    options.listsAsTables = separateTables && options.layout != Main::CsvLayout::TwoLines;
    return options;
}
