#pragma once

#include "CsvField.h"
#include "TableLayout.h"
#include "TableStreams.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Table {

// A cell as a table's rows give it to a RowSink: its kind, and its text as the JSON had it (a string
// unescaped; a number as written; "true", "false", "{}", "[]"; empty for null and absent cells).
struct CellView
{
    CellKind kind = CellKind::Absent;
    std::string_view text;
};

// A step end (see TableBuilder::setCell) with this bit set ends an array element's number, not a name.
inline constexpr size_t elementStep = size_t(1) << (sizeof(size_t) * 8 - 1);

// A table that would have more columns than its limit.
class TooManyColumns : public TableError
{
public:
    enum class Cause {
        NewNames, // new top-level names: records keyed by name
        Lists, // numbered elements
        Other,
    };
    TooManyColumns(const std::string& what, Cause cause)
        : TableError(what)
        , m_cause(cause)
    {
    }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// Takes a finished table a row at a time: the header first, then every row, as wide as the header.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void header(const std::vector<std::string>& keys) = 0;
    virtual void row(const std::vector<CellView>& cells) = 0;
};

// Builds a records table a row at a time. The header, the union of all keys in the order of the record
// tree (a key first seen in a later record goes after the columns of its parent seen before it: items.8.sku
// after items.7.*, before total; a new top-level key at the end), comes first in the table but is known only
// at the end: rows are kept as they come (in memory, then in a scratch file once they grow large) with the
// columns known when each was made, in their order then, and are copied once behind the header, the
// columns that came later put in as empty fields. As columns are only ever put in between, rows made once
// the columns are all known are copied as they are. Memory stays bounded; time is linear. Given an output
// it may read back (writeStraightInto), the rows go into it instead while the header written first holds.
class TableBuilder
{
public:
    // How rows are kept: as CSV lines, ready to copy, or as typed cells for a RowSink.
    enum class Rows { Csv, Cells };

    // The delimiter (not empty), the row memory (rows spill to a scratch file once more than that many
    // bytes of them are held) and the guarding of formulas come from `options`.
    TableBuilder(const TableOptions& options, ScratchFactory scratch, Rows rows = Rows::Csv);
    ~TableBuilder();

    // One record: its cells by key. A key given twice in a record keeps the later cell, and a warning
    // says so, once a column. The cell's text is not copied: it must stay as it is until endRecord().
    // A number, true or false needs quotes only with a delimiter that could be in it, and is never
    // guarded. `nameHoldsSeparator`: one of the names joined into the key holds the key separator, so
    // another path may have given the same key. `stepEnds`: where each name joined into the key ends in it,
    // the last name's end last (may be left out), elementStep set on element numbers: a new column's place
    // in the record tree.
    void setCell(std::string_view key, std::string_view cell, CellKind kind = CellKind::Text,
        bool nameHoldsSeparator = false, std::span<const size_t> stepEnds = {});
    void endRecord();
    // The first string written as U+FFFD for a lone surrogate, at `place` ("line 1, column 8").
    void noteLoneSurrogate(const std::string& place);

    Rows rowsKept() const { return m_rowsKept; }
    // Records ended so far, less those dropped.
    uint64_t records() const;
    // Rows made so far, dropped or not: what dropRows() counts in.
    uint64_t rowsMade() const { return m_rows; }
    // The rows made from `first` up to `end` are left out of the table: their member was named again.
    void dropRows(uint64_t first, uint64_t end);
    const std::vector<TableWarning>& warnings() const { return m_warnings; }
    bool hasColumn(std::string_view key) const { return m_columns.contains(key); }
    // The columns' names, in the order they were first met.
    const std::vector<std::string>& keys() const { return m_keys; }
    size_t maxColumns() const { return m_maxColumns; }
    // What messages call a related table's rows ("row 3 of the table \"items\""); none: records.
    void setName(std::string name) { m_name = std::move(name); }
    // Bytes of rows held in memory, and letting go of them (to the scratch file).
    size_t heldBytes() const { return m_rowText.size() + m_lengths.capacity(); }
    void releaseRows();

    // Lets rows go straight into `out`, the output finish() will be given, once they no longer fit in
    // memory, with the header known then: rows made later with the same columns need no second pass. A
    // column that comes later, or rows dropped, move the rows written to a scratch file and start `out`
    // again. Rows kept as CSV lines only.
    void writeStraightInto(RewritableOutput& out);
    // Empties the output rows went straight into: this table is not the one written.
    void giveUpStraightOutput();

    // Writes the header and every row, each line ending in CR LF. No records: nothing at all.
    void finish(OutputBytes& out);
    // Hands the header and every row to `sink` (rows kept as cells). No records: nothing at all.
    void finish(RowSink& sink);

private:
    struct Cell
    {
        uint64_t record = 0; // the record it belongs to; older ones are empty
        std::string_view text;
        CellKind kind = CellKind::Text;
        bool plain = false; // needs no quotes
        bool guarded = false; // written after a "'"
        bool nameHoldsSeparator = false; // of any value it got in the record
        uint32_t values = 1; // values it got in the record
    };
    // A run of rows made with the same number of columns.
    struct Segment
    {
        uint64_t firstRow;
        uint64_t firstByte;
        size_t width;
        bool sparse; // rows kept as their cells and places
    };
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    size_t columnFor(std::string_view key, std::span<const size_t> stepEnds);
    // Puts the new column `column` in the record tree, and its place in the header's order.
    void placeColumn(size_t column, std::string_view key, std::span<const size_t> stepEnds);
    // Where the fields of a row made with `width` columns go in the header's order, from the first.
    std::vector<size_t> fieldPositions(size_t width) const;
    // A kept row, without its CR LF, written as wide as the header: `positions` says where its fields go.
    void writePlaced(std::string_view row, size_t width, const std::vector<size_t>& positions, OutputBytes& out);
    // A sparse row as wide as the header.
    void writeSparse(std::string_view row, const std::vector<size_t>& positions, OutputBytes& out);
    bool startsFormula(std::string_view text) const;
    char* writeField(char* out, const Cell& cell);
    // The row of the record's cells, at `out`, in the way rows are kept; returns its end.
    char* writeCsvRow(char* out, size_t width);
    char* writeCellRow(char* out, size_t width);
    char* writeSparseRow(char* out);
    [[noreturn]] void failTooManyColumns(std::string_view key, std::span<const size_t> stepEnds) const;
    // Counts the new column under the outermost list its key leads through.
    void countListColumn(std::string_view key, std::span<const size_t> stepEnds);
    bool finishes(); // whether there is a table to finish; warns when not
    void warnOfRepeatedValues();
    void spillRows();
    std::string headerLine() const;
    // Columns, and every row so far made with every one, in the header's order, and none dropped: what
    // rows written straight with the header need.
    bool rowsInHeaderOrder() const;
    // The rows written straight to the output go to a scratch file, and the output is started again.
    void moveStraightRows();
    std::pair<class ScratchReader, class ScratchReader> rowReaders();
    // Hands `visit` each kept row of `segment` (ending at row `endRow`) with where its fields go in the
    // header's order; dropped rows are skipped. Rows are read in order: `droppedRange` goes with them.
    template <typename Visit>
    void forEachRow(ScratchReader& rows, ScratchReader& lengths, const Segment& segment, uint64_t endRow,
        size_t& droppedRange, Visit&& visit);
    void copyRows(OutputBytes& out);
    void handRows(RowSink& sink);

    CsvFieldWriter m_fields;
    Rows m_rowsKept;
    ScratchFactory m_scratchFactory;
    size_t m_memoryLimit;
    size_t m_maxColumns;
    size_t m_separatorSize;

    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_columns;
    std::vector<std::string> m_keys;
    std::vector<Cell> m_cells; // of the record being made, by column
    // The record tree: a node for each key's names so far ("items", "items.7", "items.7.sku"), with the
    // first and last columns under it in the header's order.
    struct TreeNode
    {
        size_t firstColumn;
        size_t lastColumn;
    };
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_nodes;
    std::vector<TreeNode> m_tree;
    std::vector<size_t> m_order; // the columns in the header's order
    std::vector<size_t> m_position; // by column: its place in m_order
    static constexpr size_t noColumn = SIZE_MAX;
    std::vector<size_t> m_following; // by column: the column after it in m_order, or noColumn
    std::vector<std::string_view> m_rowFields; // of a row being placed
    std::string m_placed; // the row placed, reused from row to row
    size_t m_cellBytes = 0; // of the record's cells
    // A record begun under at least sparseWidth columns may be kept sparse: its columns are listed as
    // they are first set (narrower tables, the common case, list none).
    bool m_wideRecord = false;
    std::vector<size_t> m_setColumns;
    uint64_t m_record = 1;
    // Records tend to list their keys in the same order: the column after the last one set (in the
    // header's order) is tried before the key is looked up.
    size_t m_nextColumn = noColumn;

    bool m_literalsArePlain;
    bool m_guardFormulas;
    std::string m_guarded; // a guarded field, "'" and its text
    std::vector<size_t> m_repeated; // columns that got more than one value in the record
    std::vector<bool> m_warned; // by column: its repeated values were warned of
    bool m_warnedOfLoneSurrogate = false;
    std::vector<TableWarning> m_warnings;
    std::string m_name;
    // Columns made by each outermost list's elements ("items": items.1.sku, items.2.parts.1.id, …).
    std::unordered_map<std::string, size_t> m_listColumns;
    // Rows not yet in the scratch file: the first m_rowLength bytes. The buffer only grows, so that
    // writing a row into it never clears room first.
    std::string m_rowText;
    size_t m_rowLength = 0;
    std::string m_lengths; // their lengths, 4 bytes each, little-endian
    std::unique_ptr<ScratchFile> m_rowFile;
    std::unique_ptr<ScratchFile> m_lengthFile;
    std::vector<Segment> m_segments;
    RewritableOutput* m_straight = nullptr;
    bool m_writingStraight = false; // the header is written, and the rows since
    uint64_t m_straightStart = 0; // where the rows start in the output
    std::vector<std::pair<uint64_t, uint64_t>> m_droppedRows; // ranges, in order, apart
    uint64_t m_rows = 0;
    uint64_t m_bytes = 0;
};

} // namespace Table
