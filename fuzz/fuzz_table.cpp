// Writes the records table of the input with windows small enough to split arrays and keep rows aside,
// and checks what comes out: nothing for input that fails, else an RFC 4180 table whose rows are all as
// wide as its header. The strict scanner must agree: a table only for valid JSON, and a fault named at
// the scanner's place, with its words.
#include "CsvReader.h"
#include "TableMemory.h"

#include "XlsxReader.h"
#include "table/JsonScanner.h"

#include "table/CombinedTables.h"
#include "table/JsonText.h"
#include "table/TableLayout.h"
#include "table/TextEncoding.h"
#include "workbook/WorkbookWriter.h"

#include "json/TextPlace.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// UTF-16 bytes as UTF-8, by the book: a surrogate without its other half, or an odd last byte, is U+FFFD.
std::string utf8FromUtf16(const std::string& bytes, bool littleEndian)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(littleEndian ? a | (b << 8) : (a << 8) | b);
    }
    std::string text;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00
            && units[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        Table::appendUtf8(text, code);
    }
    if (bytes.size() % 2 != 0)
        Table::appendUtf8(text, 0xFFFD);
    return text;
}

// A cell's text as a reader following the format's escapes gets it: `_xHHHH_` is the character HHHH.
QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype at = 0; at < text.size(); ++at) {
        bool isHex = text.size() - at >= 7 && text[at] == u'_' && text[at + 1] == u'x' && text[at + 6] == u'_';
        // Four hex digits, as a spreadsheet reads them: no sign, no space.
        for (qsizetype digit = at + 2; isHex && digit < at + 6; ++digit)
            isHex = isxdigit(text[digit].unicode()) && text[digit].unicode() < 0x80;
        ushort code = 0;
        if (isHex)
            code = text.mid(at + 2, 4).toUShort(&isHex, 16);
        if (isHex) {
            out += QChar(code);
            at += 6;
        } else {
            out += text[at];
        }
    }
    return out;
}

// The same table as a workbook, with sheets small enough to reach their limits: a file that fails writes
// nothing; a written one opens, with every sheet its header and at most its rows, each well-formed XML,
// and every text cell of the records' sheets, unescaped, the field the CSV table has there.
int writeWorkbook(const std::string& json, size_t most, const Table::TableOptions& options)
{
    MemoryInput in(json, most);
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.xlsx"));
    QFile::remove(path);
    Workbook::SheetLimits limits;
    limits.records = 3;
    limits.columns = 8;
    limits.textLength = 16;
    uint64_t written = 0;
    bool related = false;
    try {
        Workbook::WorkbookWriter writer(path.toStdString(), folder.path().toStdString(), limits);
        const Table::TableSummary summary = Table::writeTable(
            in, writer, options, memoryScratch(), {}, [&](const std::string& name) -> Table::RowSink& {
                writer.startTable(name);
                return writer;
            });
        related = !summary.relatedTables.empty();
        // Records without fields make no rows.
        const bool noFields = std::any_of(summary.warnings.begin(), summary.warnings.end(),
            [](const Table::TableWarning& warning) { return warning.kind == Table::TableWarning::Kind::NoFields; });
        written = noFields ? 0 : summary.records;
        writer.close();
    } catch (const std::runtime_error&) {
        if (QFile::exists(path))
            __builtin_trap();
        return 0;
    }
    const XlsxReader book(path);
    if (!book.isValid())
        __builtin_trap();
    // The CSV of the same table, unguarded: its rows are the sheets' rows, its fields the strings as the
    // JSON held them.
    Table::TableOptions csvOptions = options;
    csvOptions.guardFormulas = false;
    MemoryInput again(json, most);
    MemoryOutput csv;
    std::vector<std::unique_ptr<MemoryOutput>> relatedCsv;
    Table::writeTable(again, csv, csvOptions, memoryScratch(), {}, [&](const std::string&) -> Table::OutputBytes& {
        return *relatedCsv.emplace_back(std::make_unique<MemoryOutput>());
    });
    std::vector<std::vector<std::string>> fields;
    if (!readCsv(csv.text, options.delimiter, fields))
        __builtin_trap();
    const uint64_t rowsWritten = written == 0 || fields.empty() ? 0 : fields.size() - 1;
    const uint64_t recordSheets = std::max<uint64_t>(1, (rowsWritten + limits.records - 1) / limits.records);
    const auto sheets = static_cast<uint64_t>(book.sheetNames().size());
    if (!related && sheets != recordSheets)
        __builtin_trap();
    // Every sheet is well-formed XML, whatever the strings held.
    for (uint64_t sheet = 1; sheet <= sheets; ++sheet) {
        QXmlStreamReader xml(book.member(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            __builtin_trap();
    }
    if (rowsWritten == 0)
        return 0;
    for (uint64_t sheet = 1; sheet <= recordSheets; ++sheet) {
        // A row of empty cells has no row in the sheet: rows are placed by their numbers.
        const QList<QList<XlsxCell>> rows = book.rows(static_cast<int>(sheet));
        for (qsizetype row = 0; row < rows.size(); ++row) {
            const std::vector<std::string>& expected
                = fields.at(row == 0 ? 0 : (sheet - 1) * limits.records + static_cast<uint64_t>(row));
            for (qsizetype column = 0; column < rows[row].size(); ++column) {
                const XlsxCell& cell = rows[row][column];
                if (cell.type == QStringLiteral("s")
                    && unescaped(cell.value).toStdString() != expected.at(static_cast<size_t>(column)))
                    __builtin_trap(); // a string that did not come back
                if (cell.type == QStringLiteral("str")
                    && (!cell.value.isEmpty() || !expected.at(static_cast<size_t>(column)).empty()))
                    __builtin_trap(); // an empty text where the field is not empty
            }
        }
    }
    return 0;
}

// The table of the first `limit` records (a preview's) holds the full table's first rows, each cell under
// its column's name as there.
void checkRecordLimit(const std::string& json, Table::TableOptions options, const std::string& fullCsv, uint64_t limit)
{
    std::vector<std::vector<std::string>> full;
    if (!readCsv(fullCsv, options.delimiter, full) || full.empty())
        return;
    options.recordLimit = limit;
    MemoryInput in(json, 5);
    MemoryOutput out;
    try {
        Table::writeTable(in, out, options, memoryScratch());
    } catch (const Table::TableError&) {
        __builtin_trap(); // what converts whole converts in part
    }
    std::vector<std::vector<std::string>> part;
    if (!readCsv(out.text, options.delimiter, part))
        __builtin_trap();
    if (part.empty())
        return;
    if (part.size() != std::min<size_t>(full.size(), limit + 1))
        __builtin_trap();
    for (size_t row = 1; row < part.size(); ++row) {
        std::map<std::string, std::string> expected;
        for (size_t column = 0; column < full[0].size(); ++column) {
            if (!full[row][column].empty())
                expected[full[0][column]] = full[row][column];
        }
        std::map<std::string, std::string> got;
        for (size_t column = 0; column < part[0].size(); ++column) {
            if (!part[row][column].empty())
                got[part[0][column]] = part[row][column];
        }
        if (got != expected)
            __builtin_trap();
    }
}

// The input cut in two, each half a file of one combined table: every row names a half that did not fail,
// and the table is RFC 4180 with rows as wide as its header.
int combineHalves(const std::string& json, const Table::TableOptions& options)
{
    const std::string halves[] = { json.substr(0, json.size() / 2), json.substr(json.size() / 2) };
    Table::CombinedTables combined(options, memoryScratch(), Table::TableBuilder::Rows::Csv);
    bool added[2] = {};
    for (int half = 0; half < 2; ++half) {
        MemoryInput in(halves[half], 7);
        try {
            combined.add(in, half == 0 ? "first" : "second");
            added[half] = true;
        } catch (const Table::TableError&) {
        }
    }
    MemoryOutput out;
    std::vector<std::unique_ptr<MemoryOutput>> related;
    combined.finish(out, [&](const std::string&) -> Table::OutputBytes& {
        return *related.emplace_back(std::make_unique<MemoryOutput>());
    });
    std::vector<std::vector<std::string>> rows;
    if (!readCsv(out.text, options.delimiter, rows))
        __builtin_trap();
    if (rows.empty())
        return 0;
    const auto file = std::find(rows.front().begin(), rows.front().end(), "_file");
    if (file == rows.front().end() || file - rows.front().begin() > 1)
        __builtin_trap();
    for (size_t row = 1; row < rows.size(); ++row) {
        if (rows[row].size() != rows.front().size())
            __builtin_trap();
        const std::string& name = rows[row][static_cast<size_t>(file - rows.front().begin())];
        if (!(name == "first" && added[0]) && !(name == "second" && added[1]))
            __builtin_trap(); // a row of a file that failed, or of none
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the window, the delimiter and whether rows go aside early; the second where
    // the records are, how large a value may be, whether formulas are guarded and the column limit; the
    // two together where lists go: numbered columns, tables of their own, or the list "a" unwound.
    const uint8_t choice = data[0];
    const uint8_t records = data[1];
    Table::TableOptions options;
    options.delimiter = (choice & 1) ? " | " : ",";
    options.windowBytes = 16 + (choice >> 2) * 8;
    options.rowMemory = (choice & 2) ? 16 : 1 << 20;
    static const char* const pointers[] = { "", "/a", "/0", "/a/b", "/a~1b/0", "/*", "/*/a", "/a/*" };
    if ((records & 64) == 0)
        options.recordsAt = pointers[records & 7];
    if (records & 128)
        options.maxColumns = 3;
    options.valueLimit = (records & 8) ? 64 : 1 << 20;
    options.guardFormulas = (records & 16) != 0;
    const int lists = (choice + records) % 5;
    if (lists == 1 || lists == 4)
        options.arrays = Table::TableOptions::Arrays::Tables;
    else if (lists == 2)
        options.unwind = "a";
    std::string json(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (lists >= 3)
        return combineHalves(json, options);
    MemoryInput in(json, 1 + (choice >> 4));
    MemoryOutput out;
    std::vector<std::unique_ptr<MemoryOutput>> related;
    std::string error;
    if (records & 32)
        return writeWorkbook(json, 1 + (choice >> 4), options);
    const std::string input = json;
    try {
        Table::writeTable(in, out, options, memoryScratch(), {}, [&](const std::string&) -> Table::OutputBytes& {
            return *related.emplace_back(std::make_unique<MemoryOutput>());
        });
    } catch (const Table::TableError& failure) {
        if (!out.text.empty() || !related.empty())
            __builtin_trap(); // a failed file writes nothing
        error = failure.what();
    }
    // A byte-order mark is no character of the text: UTF-16's, or else UTF-8's (a U+FEFF after UTF-16's is
    // one, as it is after UTF-8's).
    if (json.compare(0, 2, "\xFF\xFE") == 0 || json.compare(0, 2, "\xFE\xFF") == 0)
        json = utf8FromUtf16(json.substr(2), json[0] == '\xFF');
    else if (json.compare(0, 3, "\xEF\xBB\xBF") == 0)
        json.erase(0, 3);
    const auto fault = Table::JsonScanner::findFault(json, true);
    // Limits the scanner does not share: values held whole, and nesting counted from each record.
    const bool limited = error.find("a record larger than") != std::string::npos
        || error.find("nesting too deep") != std::string::npos || (fault && fault->what == "nesting too deep")
        || error.find("columns; the first over them") != std::string::npos
        || error.find("related tables; the first over them") != std::string::npos;
    if (!limited && error.rfind("nothing at", 0) != 0) {
        if (error.empty() != !fault)
            __builtin_trap(); // a table exactly when the JSON is valid
        if (fault
            && error
                != TextPlace::of(json, fault->offset).describe() + ": "
                    + Table::explainFault(fault->what, std::string_view(json).substr(fault->offset, 4),
                        std::string_view(json).substr(0, Table::firstBytesKept)))
            __builtin_trap(); // the first fault, where the scanner finds it
    }
    if (!error.empty())
        return 0;
    // Every table: RFC 4180, rows as wide as the header; a related one starts with its row numbers.
    related.insert(related.begin(), std::make_unique<MemoryOutput>(std::move(out)));
    for (const auto& table : related) {
        std::vector<std::vector<std::string>> rows;
        if (!readCsv(table->text, options.delimiter, rows))
            __builtin_trap();
        for (const auto& row : rows) {
            if (row.size() != rows.front().size())
                __builtin_trap();
        }
        if (table != related.front() && (rows.size() < 2 || rows.front().size() < 3 || rows.front()[0] != "_row"))
            __builtin_trap();
    }
    if (related.size() == 1 && !options.unwind)
        checkRecordLimit(input, options, related.front()->text, 1 + (choice >> 6));
    // Rows that go straight into an output that can be read back give the same table, after what was there.
    if (choice & 2) {
        MemoryInput again(input, 1 + (choice >> 4));
        RewritableMemoryOutput straight("before");
        std::vector<std::unique_ptr<MemoryOutput>> relatedAgain;
        Table::writeTable(
            again, straight, options, memoryScratch(), {}, [&](const std::string&) -> Table::OutputBytes& {
                return *relatedAgain.emplace_back(std::make_unique<MemoryOutput>());
            });
        if (straight.text != "before" + related.front()->text)
            __builtin_trap();
    }
    return 0;
}
