#include "CombinedTables.h"

#include "GroupedDigits.h"

#include <charconv>

namespace Table {

namespace {

// Where each name of `key` ends, taking every key separator in it as one between names: the column's
// place in the record tree, as near as a header tells it.
std::vector<size_t> stepEndsOf(std::string_view key, const std::string& separator)
{
    std::vector<size_t> ends;
    for (size_t at = key.find(separator); at != std::string_view::npos; at = key.find(separator, at + 1))
        ends.push_back(at);
    ends.push_back(key.size());
    return ends;
}

// Hands each row of one input's table to a combined one, the row numbers moved on and, for records, the
// input's name put first (after "_row").
class Appender : public RowSink
{
public:
    struct Numbering
    {
        uint64_t rowOffset = 0;
        uint64_t parentOffset = 0;
    };
    Appender(TableSet& tables, TableBuilder& target, Numbering numbering, std::string_view fileName,
        std::string_view fileKeyInData)
        : m_tables(tables)
        , m_target(target)
        , m_numbering(numbering)
        , m_fileName(fileName)
        , m_fileKeyInData(fileKeyInData)
    {
    }
    void header(const std::vector<std::string>& keys) override
    {
        m_keys = keys;
        m_steps.clear();
        for (const std::string& key : keys)
            m_steps.push_back(stepEndsOf(key, separator()));
        m_numbered = !keys.empty() && keys.front() == rowColumn;
    }
    void row(const std::vector<CellView>& cells) override
    {
        size_t column = 0;
        if (m_numbered) {
            setNumber(rowColumn, cells[0], m_numbering.rowOffset, m_rowText);
            column = 1;
            if (m_fileName.empty()) {
                setNumber(parentColumn, cells[1], m_numbering.parentOffset, m_parentText);
                column = 2;
            }
        }
        if (!m_fileName.empty())
            m_target.setCell(fileColumn, m_fileName, CellKind::Text);
        for (; column < cells.size(); ++column) {
            const CellView& cell = cells[column];
            if (cell.kind == CellKind::Absent)
                continue;
            const std::string& key = m_keys[column];
            if (!m_fileName.empty() && key == fileColumn)
                m_target.setCell(m_fileKeyInData, cell.text, cell.kind);
            else
                m_target.setCell(key, cell.text, cell.kind, false, m_steps[column]);
        }
        m_target.endRecord();
        m_tables.balanceMemory();
    }

private:
    const std::string& separator() const { return m_tables.keySeparator(); }
    void setNumber(std::string_view key, const CellView& cell, uint64_t offset, std::string& text)
    {
        uint64_t number = 0;
        std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), number);
        text = std::to_string(number + offset);
        m_target.setCell(key, text, CellKind::Number);
    }

    TableSet& m_tables;
    TableBuilder& m_target;
    Numbering m_numbering;
    std::string_view m_fileName; // for records
    std::string_view m_fileKeyInData; // what a data key "_file" is written as
    std::vector<std::string> m_keys;
    std::vector<std::vector<size_t>> m_steps;
    bool m_numbered = false;
    std::string m_rowText;
    std::string m_parentText;
};

} // namespace

CombinedTables::CombinedTables(const TableOptions& options, const ScratchFactory& scratch, TableBuilder::Rows rows)
    : m_options(options)
    , m_scratch(scratch)
    , m_tables(m_options, m_scratch, rows)
{
}

TableSummary CombinedTables::add(InputBytes& in, const std::string& name, const ProgressFunction& progress)
{
    const TableSummary summary = readTables(
        in, TableBuilder::Rows::Cells, m_options, m_scratch, progress, [&](TableSet& file) { append(file, name); });
    m_records += summary.records;
    return summary;
}

namespace {

// Throws, before anything is appended, when `from` would take `to` past its column limit; `extra`: a
// column to come besides ("_file").
void checkRoom(const TableBuilder& from, const TableBuilder& to, std::string_view extra)
{
    size_t columns = to.keys().size() + (extra.empty() || to.hasColumn(extra) ? 0 : 1);
    for (const std::string& key : from.keys()) {
        if (to.hasColumn(key))
            continue;
        if (++columns > to.maxColumns()) {
            throw TooManyColumns("the combined table would have more than " + groupedDigits(to.maxColumns())
                    + " columns; the first over them is \"" + key + "\"",
                TooManyColumns::Cause::Other);
        }
    }
}

} // namespace

void CombinedTables::append(TableSet& file, const std::string& name)
{
    // Nothing is appended unless all of it fits.
    checkRoom(file.records(), m_tables.records(), fileColumn);
    // Each table of the input joins the combined table of its list; the rows those had come first.
    std::vector<uint64_t> offsets { m_tables.records().rowsMade() };
    std::vector<size_t> combinedIndex { 0 };
    for (TableSet::Related& related : file.allRelated()) {
        TableSet::Related& combined = m_tables.related(combinedIndex[related.parent], related.listKey, related.name);
        checkRoom(related.table, combined.table, {});
        combinedIndex.push_back(combined.index);
        offsets.push_back(combined.table.rowsMade());
    }
    const std::string fileKeyInData = file.records().hasColumn(fileColumn)
        ? m_tables.renamed(m_tables.records(), std::string(), std::string(fileColumn))
        : std::string(fileColumn);
    Appender records(m_tables, m_tables.records(), { offsets[0], 0 }, name, fileKeyInData);
    file.records().finish(records);
    auto& relatedOfFile = file.allRelated();
    for (size_t index = 0; index < relatedOfFile.size(); ++index) {
        TableSet::Related& related = relatedOfFile[index];
        if (related.table.records() == 0)
            continue;
        TableSet::Related& combined = m_tables.allRelated()[combinedIndex[index + 1] - 1];
        Appender rows(m_tables, combined.table, { offsets[index + 1], offsets[related.parent] }, {}, {});
        related.table.finish(rows);
    }
}

std::vector<TableWarning> CombinedTables::warnings() const
{
    std::vector<TableWarning> warnings;
    // Whether each file had records is said of the file.
    for (const TableWarning& warning : m_tables.warnings()) {
        if (warning.kind != TableWarning::Kind::NoRecords && warning.kind != TableWarning::Kind::NoFields)
            warnings.push_back(warning);
    }
    return warnings;
}

} // namespace Table
