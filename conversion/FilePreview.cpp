/*
 * Previews a file's conversion without writing any output. The two-line layout is laid out whole
 * and its lines are split into at most 1000 fields each. The table layouts run the table writer
 * with a record limit and collect each table's header and first rows in PreviewSink objects.
 * previewFile picks the path by layout and turns a FileError into the preview's failure text,
 * while previewTables turns table errors into failure text itself.
 */
#include "FilePreview.h"

#include "ConvertText.h"
#include "FileError.h"
#include "FileText.h"
#include "JsonCheck.h"
#include "TableDevices.h"
#include "TableReading.h"

#include "table/TableBuilder.h"
#include "workbook/WorkbookWriter.h"

#include <QFile>

#include <deque>

namespace Main {
namespace {

// A two-line file's lines can hold a field for every value of the input: a preview shows the first.
constexpr int maxPreviewColumns = 1000;

// Keeps a table's header and its first rows as text.
class PreviewSink : public Table::RowSink
{
public:
    PreviewSink(QString name, int rowLimit)
        : m_rowLimit(rowLimit)
    {
        m_table.name = std::move(name);
    }
    void header(const std::vector<std::string>& keys) override
    {
        for (const std::string& key : keys)
            m_table.header << QString::fromStdString(key);
    }
    void row(const std::vector<Table::CellView>& cells) override
    {
        // Rows past the limit are dropped and only mark the table as cut: with a limit of 3, the
        // fourth row sets cut and is not kept.
        if (m_table.rows.size() == m_rowLimit) {
            m_table.cut = true;
            return;
        }
        QStringList& row = m_table.rows.emplace_back();
        for (const Table::CellView& cell : cells)
            row << QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size()));
    }
    const PreviewTable& table() const { return m_table; }
    void cut() { m_table.cut = true; }

private:
    PreviewTable m_table;
    qsizetype m_rowLimit;
};

void previewTables(FilePreview& preview, const QString& path, const CsvOptions& options, const QString& delimiter,
    int records, const PreviewProgress& progress)
{
    QFile file;
    openInputFile(file, path);
    // A sequential device has no known size, so progress is given 0 as the size.
    const uint64_t size = file.isSequential() ? 0 : static_cast<uint64_t>(file.size());
    DeviceInput in(file, path);
    Table::TableOptions table
        = options.layout == CsvLayout::Workbook ? tableOptions(options) : csvTableOptions(options, delimiter);
    table.recordLimit = static_cast<uint64_t>(records);
    PreviewSink recordsTable(QString(), records);
    // A deque, so that the references handed back for each related table stay valid as more tables
    // are added.
    std::deque<PreviewSink> related;
    ConvertedFile described;
    try {
        const Table::TableSummary summary = Table::writeTable(in, recordsTable, table, temporaryScratch(QString()),
            progress ? [&](uint64_t bytesRead) { progress(bytesRead, size); } : Table::ProgressFunction(),
            [&](const std::string& name) -> Table::RowSink& {
                return related.emplace_back(QString::fromStdString(name), records);
            });
        describeTableSummary(summary, described);
        // The writer stopping at the record limit means more records may follow, so the records
        // table is marked cut.
        if (summary.endedAtLimit)
            recordsTable.cut();
    } catch (const Table::TableError& error) {
        // As the conversion would say it.
        preview.failure = QStringLiteral("Cannot convert \"%1\": %2").arg(path, QString::fromUtf8(error.what()));
        return;
    }
    preview.recordsFound = described.recordsFound;
    preview.notes = described.notes;
    preview.tables << recordsTable.table();
    for (const PreviewSink& sink : related)
        preview.tables << sink.table();
}

// The first `most` fields of an encoded CSV line, each followed by the delimiter, as a CSV reader splits
// it; `cut` tells of more.
QStringList splitLine(const OutputLine& line, const QString& delimiter, qsizetype most, bool& cut)
{
    QString text = QString::fromUtf8(line.toBytes());
    // The line's CR LF ending is dropped so that the last field does not carry it.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    if (delimiter.isEmpty())
        return { text };
    QStringList fields;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, from)) {
        // The check comes before adding, so cut is set only when a further delimited field exists
        // beyond `most`.
        if (fields.size() == most) {
            cut = true;
            return fields;
        }
        fields << text.mid(from, at - from);
        from = at + delimiter.size();
    }
    // With delimiter "," the text "a,b," gives a and b, and from reaches the end, so nothing more
    // is added. "a,b" adds the last field b. An empty text still gives one empty field.
    if (from < text.size() || fields.isEmpty())
        fields << text.mid(from); // a last field without its delimiter
    return fields;
}

void previewTwoLines(
    FilePreview& preview, const QString& path, const QString& delimiter, int columns, const PreviewProgress& progress)
{
    QFile file;
    openInputFile(file, path);
    JsonCheck check(systemEncodingIsUtf8);
    FileTextSource text(file, path, &check);
    JSON::TextWindow window(text);
    OutputLine header;
    OutputLine data;
    const auto size = static_cast<uint64_t>(file.size());
    // Progress reports the bytes the text source has read, not the position passed to the pace
    // function.
    preview.notes = layOutTwoLines(window, check, delimiter, header, data, temporaryScratch({}),
        progress ? [&](int64_t) { progress(text.bytesRead(), size); } : PaceFunction());
    PreviewTable table;
    // Both lines share table.cut, so either line reaching the column limit marks the preview cut.
    table.rows << splitLine(header, delimiter, columns, table.cut) << splitLine(data, delimiter, columns, table.cut);
    preview.tables << table;
}

} // namespace

FilePreview previewFile(const QString& path, const CsvOptions& options, const QString& delimiter, int records,
    const PreviewProgress& progress)
{
    FilePreview preview;
    try {
        if (options.layout == CsvLayout::TwoLines)
            previewTwoLines(preview, path, delimiter, maxPreviewColumns, progress);
        else
            previewTables(preview, path, options, delimiter, records, progress);
    } catch (const FileError& error) {
        // Only FileError is caught here, so anything else, such as a throw from progress, goes
        // through to the caller.
        preview.failure = QString::fromUtf8(error.what());
    }
    return preview;
}

} // namespace Main
