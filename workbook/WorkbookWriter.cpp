#include "WorkbookWriter.h"

#include "CellNumber.h"
#include "CellText.h"

#include "table/GroupedDigits.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

#if defined(__GLIBC__)
// libxlsxwriter writes a workbook's creation time with gmtime(), whose result the C library keeps in one
// buffer for the whole process: workbooks closed at once on several threads would write over each
// other's. This gmtime, which the library's calls reach in place of the C library's, keeps one for each
// thread, as the Windows C runtime's does.
extern "C" struct tm* gmtime(const time_t* timer) noexcept
{
    thread_local struct tm result;
    return gmtime_r(timer, &result);
}

// libxlsxwriter tells of every failure on standard error as well, in its own words ("[ERROR][file.c:123]:
// …"); the failure reaches the user once, as the program's message with the system's reason. Its lines
// are the only ones that start so; everything else printed goes through unchanged.
extern "C" int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list arguments);
extern "C" int __fprintf_chk(FILE* stream, int flag, const char* format, ...)
{
    if (stream == stderr && (std::strncmp(format, "[ERROR]", 7) == 0 || std::strncmp(format, "[WARNING]: ", 11) == 0))
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = __vfprintf_chk(stream, flag, format, arguments);
    va_end(arguments);
    return written;
}
#endif

namespace Workbook {
namespace {

// Columns are as wide as the header and the rows' text, within these bounds (characters).
constexpr size_t narrowest = 6;
constexpr size_t widest = 60;

// How long a cell's text is where a limit counts it: Excel counts the UTF-16 units of `text`, the library
// the characters of `escaped`. Neither is more than the bytes: short texts need no counting.
size_t limitedLength(std::string_view text, std::string_view escaped, size_t limit)
{
    if (escaped.size() <= limit)
        return escaped.size();
    return std::max(utf16Length(text), characterCount(escaped));
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The system's reason for `number`, safe on any thread (strerror is not).
std::string systemReason(int number)
{
    char buffer[256] = {};
#if defined(_WIN32)
    strerror_s(buffer, sizeof buffer, number);
    return buffer;
#else
    const auto result = strerror_r(number, buffer, sizeof buffer);
    if constexpr (std::is_same_v<decltype(result), char* const>)
        return result; // the GNU form returns the text
    else
        return buffer;
#endif
}

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw WorkbookError(lxw_strerror(error));
}

// `escaped` as a text cell. The library writes nothing for an empty string, which would read back as a
// null: the formula ="" is the one way it has to make an empty text.
void writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& escaped, lxw_format* format)
{
    if (escaped.empty())
        check(worksheet_write_formula_str(sheet, row, column, "=\"\"", format, ""));
    else
        check(worksheet_write_string(sheet, row, column, escaped.c_str(), format));
}

} // namespace

WorkbookWriter::WorkbookWriter(const std::string& path, const std::string& temporaryFolder, SheetLimits limits)
    : m_path(path)
    , m_temporaryFolder(temporaryFolder)
    , m_limits(limits)
{
    lxw_workbook_options options {};
    // Rows go to a temporary file as they are written: memory stays flat, whatever the table's size.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_temporaryFolder.empty() ? nullptr : m_temporaryFolder.data();
    m_workbook = workbook_new_opt(path.c_str(), &options);
    if (!m_workbook)
        throw WorkbookError("cannot start a workbook");
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
}

WorkbookWriter::~WorkbookWriter()
{
    if (!m_workbook)
        return;
    // Not closed: nothing is written. Closing is what lets go of the sheets' temporary files (freeing the
    // workbook alone keeps them open), so the workbook is closed, and what it wrote removed.
    try {
        if (m_sheets == 0)
            addSheet();
    } catch (const WorkbookError&) {
        // Closed all the same.
    }
    workbook_close(m_workbook);
    std::remove(m_path.c_str());
}

void WorkbookWriter::header(const std::vector<std::string>& keys)
{
    if (keys.size() > m_limits.columns) {
        throw WorkbookError("too many columns for a worksheet (" + Table::groupedDigits(keys.size()) + "; at most "
            + Table::groupedDigits(m_limits.columns) + ")");
    }
    m_headerTexts.clear();
    for (const std::string& key : keys) {
        std::string& escaped = m_headerTexts.emplace_back();
        appendCellText(key, escaped);
        const size_t length = limitedLength(key, escaped, m_limits.textLength);
        if (length > m_limits.textLength) {
            throw WorkbookError("a column name of " + Table::groupedDigits(length) + " characters (\""
                + key.substr(0, 20) + "…\"; a cell holds at most " + Table::groupedDigits(m_limits.textLength) + ")");
        }
    }
    m_keys = keys;
    m_widths.assign(keys.size(), 0);
    addSheet();
}

void WorkbookWriter::setTitle(const std::string& title)
{
    lxw_doc_properties properties {};
    std::string titleText = title;
    std::string author = "Zentavo";
    properties.title = titleText.data();
    properties.author = author.data();
    check(workbook_set_properties(m_workbook, &properties));
}

std::string WorkbookWriter::startTable(const std::string& name)
{
    if (m_sheets > 0)
        finishSheet();
    m_table = name;
    m_inRelatedTable = true;
    m_tableSheets = 0;
    m_records = 0;
    m_keys.clear();
    m_headerTexts.clear();
    m_widths.clear();
    return sheetName(name, 1);
}

std::string WorkbookWriter::sheetName(const std::string& base, int number)
{
    std::string clean = base;
    for (char& c : clean) {
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos)
            c = '_';
    }
    if (clean.empty())
        clean.push_back('_'); // (assigning a literal trips a false alarm of GCC 12's -Wrestrict)
    // Excel refuses a name that starts or ends with an apostrophe.
    if (clean.front() == '\'')
        clean.front() = '_';
    if (clean.back() == '\'')
        clean.back() = '_';
    for (;; ++number) {
        const std::string suffix = number > 1 ? " (" + std::to_string(number) + ")" : std::string();
        // At most 31 characters, counted as Excel does, in UTF-16 units; cut between characters.
        std::string name;
        size_t units = suffix.size();
        for (size_t at = 0; at < clean.size();) {
            const auto lead = static_cast<unsigned char>(clean[at]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            units += length == 4 ? 2 : 1;
            if (units > 31)
                break;
            name.append(clean, at, length);
            at += length;
        }
        name += suffix;
        if (std::find(m_sheetNames.begin(), m_sheetNames.end(), lowerAscii(name)) == m_sheetNames.end())
            return name;
    }
}

void WorkbookWriter::addSheet()
{
    ++m_sheets;
    ++m_tableSheets;
    const std::string name = sheetName(m_table, m_tableSheets);
    m_sheetNames.push_back(lowerAscii(name));
    errno = 0;
    m_sheet = workbook_add_worksheet(m_workbook, name.c_str());
    if (!m_sheet) {
        // Its rows' temporary file could not be made, most likely.
        const int reason = errno;
        throw WorkbookError(
            "cannot add the worksheet \"" + name + "\"" + (reason != 0 ? ": " + systemReason(reason) : ""));
    }
    m_sheetRecords = 0;
    if (m_keys.empty()) {
        // libxlsxwriter lets go of a sheet's temporary file only when something was written to it: an
        // empty sheet gets one blank cell (one with a format, which is kept).
        check(worksheet_write_blank(m_sheet, 0, 0, m_bold));
        return;
    }
    for (size_t column = 0; column < m_keys.size(); ++column) {
        const auto at = static_cast<lxw_col_t>(column);
        writeText(m_sheet, 0, at, m_headerTexts[column], m_bold);
        noteWidth(static_cast<uint16_t>(column), displayWidth(m_keys[column]));
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    // Text that looks like a number is text on purpose (an ID, leading zeros): no warning triangles.
    check(worksheet_ignore_errors(m_sheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576"));
}

void WorkbookWriter::noteWidth(uint16_t column, size_t width)
{
    m_widths[column] = std::max(m_widths[column], width);
}

void WorkbookWriter::row(const std::vector<Table::CellView>& cells)
{
    if (m_sheetRecords == m_limits.records) {
        finishSheet();
        addSheet();
    }
    ++m_records;
    ++m_sheetRecords;
    for (size_t column = 0; column < cells.size(); ++column)
        writeCell(static_cast<uint16_t>(column), cells[column]);
}

void WorkbookWriter::writeCell(uint16_t column, const Table::CellView& cell)
{
    const auto row = static_cast<lxw_row_t>(m_sheetRecords);
    switch (cell.kind) {
    case Table::CellKind::Absent:
    case Table::CellKind::Null:
        return;
    case Table::CellKind::Boolean:
        check(worksheet_write_boolean(m_sheet, row, column, cell.text == "true", nullptr));
        noteWidth(column, 5);
        return;
    case Table::CellKind::Number:
        if (const auto value = exactNumber(cell.text)) {
            check(worksheet_write_number(m_sheet, row, column, *value, nullptr));
            noteWidth(column, cell.text.size());
            return;
        }
        break; // kept exactly, as text
    case Table::CellKind::Text:
    case Table::CellKind::Container:
        break;
    }
    // Excel counts UTF-16 units; the library, the characters of the escaped text.
    m_text.clear();
    appendCellText(cell.text, m_text);
    const size_t length = limitedLength(cell.text, m_text, m_limits.textLength);
    if (length > m_limits.textLength) {
        const std::string number = Table::groupedDigits(m_records);
        throw WorkbookError("a text of " + Table::groupedDigits(length) + " characters in "
            + (m_inRelatedTable ? "row " + number + " of the table \"" + m_table + "\"" : "record " + number)
            + ", column \"" + m_keys[column] + "\" (a cell holds at most " + Table::groupedDigits(m_limits.textLength)
            + ")");
    }
    writeText(m_sheet, row, column, m_text, nullptr);
    // No text shows wider than its bytes.
    if (cell.text.size() > m_widths[column] && m_widths[column] < widest)
        noteWidth(column, displayWidth(cell.text));
}

void WorkbookWriter::finishSheet()
{
    if (m_keys.empty())
        return;
    const auto lastColumn = static_cast<lxw_col_t>(m_keys.size() - 1);
    for (size_t column = 0; column < m_keys.size(); ++column) {
        const size_t width = std::clamp(m_widths[column] + 1, narrowest, widest);
        const auto at = static_cast<lxw_col_t>(column);
        check(worksheet_set_column(m_sheet, at, at, static_cast<double>(width), nullptr));
    }
    check(worksheet_autofilter(m_sheet, 0, 0, static_cast<lxw_row_t>(m_sheetRecords), lastColumn));
}

void WorkbookWriter::close()
{
    if (m_sheets == 0)
        addSheet(); // no records: an empty sheet
    finishSheet();
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr; // closing frees it, whatever the outcome
    errno = 0;
    const lxw_error error = workbook_close(workbook);
    // A file that cannot be made or written (a folder gone, a full disk) shows as the library's own
    // error: the system's reason says more.
    const int reason = errno;
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (reason != 0)
            throw WorkbookError(systemReason(reason));
        break;
    default:
        break;
    }
    check(error);
}

} // namespace Workbook
