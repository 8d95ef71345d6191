#pragma once

#include "table/TableBuilder.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace Workbook {

// Why a workbook could not be written: a limit of worksheets, or the writer's own failure.
class WorkbookError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What one worksheet holds at the most; tests lower them.
struct SheetLimits
{
    uint64_t records = 1048575; // rows below the header
    size_t columns = 16384;
    size_t textLength = 32767; // characters in a text cell
};

// Writes a records table as an Excel workbook (.xlsx), row by row, with libxlsxwriter in its
// constant-memory mode. One sheet, "Records": the header in bold, frozen, under an autofilter, then a row
// per record; past the row limit the rows go on in "Records (2)", "Records (3)", … each with the header.
// Related tables follow, each in sheets of its own named after its list.
// Cells keep their JSON type: text as text (never a formula), numbers a cell can hold exactly as numbers
// (others as their text), true and false as booleans, null an empty cell, "" an empty text (the formula =""), {} and []
// as text.
class WorkbookWriter : public Table::RowSink
{
public:
    // The workbook is written to `path` when close() succeeds; libxlsxwriter's temporary files go to
    // `temporaryFolder` (empty: the system's). Throws WorkbookError.
    WorkbookWriter(const std::string& path, const std::string& temporaryFolder, SheetLimits limits = {});
    ~WorkbookWriter() override;
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Throw WorkbookError for what a worksheet cannot hold: too many columns, too long a text.
    void header(const std::vector<std::string>& keys) override;
    void row(const std::vector<Table::CellView>& cells) override;
    // The document's title (the input's name); its author is the program.
    void setTitle(const std::string& title);
    // The next header starts the sheets of a related table: named after its list ("items"), within
    // Excel's 31 characters, without []:*?/\ and unlike the names before. Returns the first sheet's name.
    std::string startTable(const std::string& name);
    // Finishes the sheets and writes the file. Throws WorkbookError.
    void close();

private:
    void addSheet();
    // `base`, made a sheet name no sheet has yet; `number` > 1 goes after it, as " (2)".
    std::string sheetName(const std::string& base, int number);
    void finishSheet();
    void writeCell(uint16_t column, const Table::CellView& cell);
    void noteWidth(uint16_t column, size_t characters);

    std::string m_path;
    std::string m_temporaryFolder; // the library keeps a pointer to it
    SheetLimits m_limits;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    std::vector<std::string> m_keys;
    int m_sheets = 0;
    std::vector<std::string> m_sheetNames; // in ASCII lower case: Excel tells names apart without case
    std::string m_table = "Records"; // the base of the sheets' names
    bool m_inRelatedTable = false; // messages call its rows "row N of the table", not "record N"
    int m_tableSheets = 0;
    uint64_t m_sheetRecords = 0;
    uint64_t m_records = 0;
    std::vector<size_t> m_widths; // in characters, from the header and the rows of the table's first sheet
    std::string m_text; // a cell's text, ended by NUL for the library
    std::vector<std::string> m_headerTexts; // the header's, as the sheets hold them
};

} // namespace Workbook
