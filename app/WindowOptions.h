#pragma once

#include "conversion/ConversionHost.h"

#include <QString>

#include <array>

// The numbers of the delimiter options and of the save options.
inline constexpr int delimiterOptions[] = { 1, 2, 3, 4, 5 };
inline constexpr int saveOptions[] = { 6, 7 };

// What the window's option buttons and text boxes hold, as a conversion run reads them.
struct WindowOptions
{
    std::array<bool, 8> selected {}; // Option1 to Option7 at their numbers
    QString folderText; // the output folder box
    QString otherText; // the custom delimiter box
    bool oneRowPerRecord = false; // the records table instead of the two lines
    bool excelBom = false; // the UTF-8 byte-order mark first
    bool excelWorkbook = false; // a workbook, whatever the other two say
    bool separateTables = false; // lists as related tables, in a table or a workbook
    bool combineFiles = false; // one table of every file, in a table or a workbook

    // The delimiter the options choose. The first selected of "Comma", "Comma-space", "Semicolon", "Tab"
    // and "Other", in that order, wins; "Other" takes the box's text as it is; none: the empty text.
    QString delimiter() const;
    // "Save results to this folder:" wins over "Save results in folder of original file"; neither leaves
    // the bare name.
    Main::SaveChoice saveChoice() const;
    // The layout the check boxes choose; a workbook is always one row per record, with no byte-order mark.
    Main::CsvOptions csvOptions() const;
};
