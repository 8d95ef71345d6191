#include "TableBuilder.h"

#include "ByteWords.h"
#include "CsvField.h"
#include "GroupedDigits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Table {
namespace {

constexpr size_t copyBlock = 1 << 20;
// Rows are kept sparse only under at least this many columns.
constexpr size_t sparseWidth = 64;
// More columns than this from one list make a table hard to read: its warning names the list.
constexpr size_t wideList = 50;

} // namespace

// Reads exactly `size` bytes, in blocks; the scratch file holds them or something is badly wrong.
class ScratchReader
{
public:
    explicit ScratchReader(ScratchFile* file, std::string_view held)
        : m_file(file)
        , m_held(held)
    {
    }
    // The next bytes, at most `size` of them, without copying where possible.
    std::string_view next(size_t size)
    {
        if (m_position == m_buffer.size()) {
            if (m_file) {
                m_buffer.resize(copyBlock);
                const size_t got = m_file->read(m_buffer.data(), m_buffer.size());
                m_buffer.resize(got);
                m_position = 0;
                if (got == 0) {
                    m_file = nullptr;
                    return next(size);
                }
            } else {
                // What the scratch file holds comes first, then what is still in memory.
                const std::string_view part = m_held.substr(0, size);
                m_held.remove_prefix(part.size());
                if (part.empty() && size > 0)
                    throw std::runtime_error("The temporary file of the table was cut short");
                return part;
            }
        }
        const std::string_view part = std::string_view(m_buffer).substr(m_position, size);
        m_position += part.size();
        return part;
    }
    void copy(uint64_t size, OutputBytes& out)
    {
        while (size > 0) {
            const std::string_view part = next(static_cast<size_t>(std::min<uint64_t>(size, copyBlock)));
            out.write(part);
            size -= part.size();
        }
    }
    void skip(uint64_t size)
    {
        while (size > 0)
            size -= next(static_cast<size_t>(std::min<uint64_t>(size, copyBlock))).size();
    }
    void readInto(std::string& into, size_t size)
    {
        into.clear();
        while (into.size() < size)
            into.append(next(size - into.size()));
    }

private:
    ScratchFile* m_file;
    std::string_view m_held;
    std::string m_buffer;
    size_t m_position = 0;
};

namespace {

// A length as 4 bytes, little-endian, at `out`; returns their end.
char* writeLength(char* out, uint32_t length)
{
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<char>((length >> shift) & 0xFF);
    return out;
}

void putLength(std::string& lengths, uint32_t length)
{
    char bytes[4];
    lengths.append(bytes, writeLength(bytes, length));
}

uint32_t getLength(std::string_view bytes)
{
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    return length;
}

} // namespace

TableBuilder::TableBuilder(const TableOptions& options, ScratchFactory scratch, Rows rows)
    : m_fields(options.delimiter)
    , m_rowsKept(rows)
    , m_scratchFactory(std::move(scratch))
    , m_memoryLimit(options.rowMemory)
    , m_maxColumns(options.maxColumns)
    , m_separatorSize(options.keySeparator.size())
    // Numbers and literals are made of these; a delimiter starting with none of them never needs them quoted.
    , m_literalsArePlain(
          std::string_view("0123456789+-.eEtrufalsn").find(m_fields.delimiter().front()) == std::string_view::npos)
    , m_guardFormulas(options.guardFormulas)
{
}

TableBuilder::~TableBuilder() = default;

size_t TableBuilder::columnFor(std::string_view key, std::span<const size_t> stepEnds)
{
    const auto found = m_columns.find(key);
    if (found != m_columns.end())
        return found->second;
    const size_t column = m_keys.size();
    if (column == m_maxColumns)
        failTooManyColumns(key, stepEnds);
    m_keys.emplace_back(key);
    m_columns.emplace(m_keys.back(), column);
    m_cells.emplace_back();
    m_warned.push_back(false);
    placeColumn(column, key, stepEnds);
    countListColumn(key, stepEnds);
    return column;
}

void TableBuilder::countListColumn(std::string_view key, std::span<const size_t> stepEnds)
{
    for (const size_t end : stepEnds) {
        if (!(end & elementStep))
            continue;
        // The list's own key is what comes before the element's number and its separator.
        size_t start = end & ~elementStep;
        while (start > 0 && key[start - 1] >= '0' && key[start - 1] <= '9')
            --start;
        ++m_listColumns[std::string(key.substr(0, start >= m_separatorSize ? start - m_separatorSize : 0))];
        return;
    }
}

void TableBuilder::failTooManyColumns(std::string_view key, std::span<const size_t> stepEnds) const
{
    // Names that keep coming at the top are records keyed by name; numbered steps are lists.
    const std::string_view first = key.substr(0, stepEnds.empty() ? key.size() : stepEnds.front() & ~elementStep);
    auto cause = TooManyColumns::Cause::Other;
    if (!m_nodes.contains(first))
        cause = TooManyColumns::Cause::NewNames;
    if (std::any_of(stepEnds.begin(), stepEnds.end(), [](size_t end) { return (end & elementStep) != 0; }))
        cause = TooManyColumns::Cause::Lists;
    const std::string row = m_name.empty() ? "record " + groupedDigits(m_rows + 1)
                                           : "row " + groupedDigits(m_rows + 1) + " of the table \"" + m_name + "\"";
    throw TooManyColumns(row + " makes more than " + groupedDigits(m_maxColumns) + " columns; the first over them is \""
            + std::string(key) + "\"",
        cause);
}

void TableBuilder::placeColumn(size_t column, std::string_view key, std::span<const size_t> stepEnds)
{
    std::vector<size_t> ends;
    ends.reserve(stepEnds.size() + 1);
    for (const size_t end : stepEnds)
        ends.push_back(end & ~elementStep);
    if (ends.empty() || ends.back() != key.size())
        ends.push_back(key.size());
    // The nodes the key's names lead through that are known already, from the top.
    std::vector<size_t> known;
    for (const size_t end : ends) {
        const auto node = m_nodes.find(key.substr(0, end));
        if (node == m_nodes.end())
            break;
        known.push_back(node->second);
    }
    size_t position = m_order.size(); // a new top-level key: at the end
    if (known.size() == ends.size())
        position = m_position[m_tree[known.back()].firstColumn]; // a node's own column before those under it
    else if (!known.empty())
        position = m_position[m_tree[known.back()].lastColumn] + 1; // after its parent's columns so far
    m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(position), column);
    m_position.push_back(position);
    m_following.push_back(position + 1 < m_order.size() ? m_order[position + 1] : noColumn);
    if (position > 0)
        m_following[m_order[position - 1]] = column;
    for (size_t at = position + 1; at < m_order.size(); ++at)
        m_position[m_order[at]] = at;
    for (const size_t node : known) {
        TreeNode& tree = m_tree[node];
        if (position < m_position[tree.firstColumn])
            tree.firstColumn = column;
        if (position > m_position[tree.lastColumn])
            tree.lastColumn = column;
    }
    for (size_t step = known.size(); step < ends.size(); ++step) {
        // A name holding the separator may have made this node on another path already: it stays there.
        if (m_nodes.try_emplace(std::string(key.substr(0, ends[step])), m_tree.size()).second)
            m_tree.push_back(TreeNode { column, column });
    }
}

// What a spreadsheet reads as the start of a formula (OWASP's list for CSV files).
bool TableBuilder::startsFormula(std::string_view text) const
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

void TableBuilder::setCell(std::string_view key, std::string_view cell, CellKind kind, bool nameHoldsSeparator,
    std::span<const size_t> stepEnds)
{
    const bool literal = kind == CellKind::Number || kind == CellKind::Boolean;
    const size_t column = m_nextColumn < m_keys.size() && m_keys[m_nextColumn].size() == key.size()
            && sameBytes(m_keys[m_nextColumn].data(), key.data(), key.size())
        ? m_nextColumn
        : columnFor(key, stepEnds);
    m_nextColumn = m_following[column];
    Cell& slot = m_cells[column];
    const bool guarded = m_guardFormulas && !literal && startsFormula(cell);
    if (slot.record == m_record) {
        // The later value is kept; the row has room for both, as the record's cell bytes count both.
        if (slot.values++ == 1 && !m_warned[column])
            m_repeated.push_back(column);
        slot.text = cell;
        slot.kind = kind;
        slot.plain = literal && m_literalsArePlain;
        slot.guarded = guarded;
        slot.nameHoldsSeparator = slot.nameHoldsSeparator || nameHoldsSeparator;
    } else {
        slot = Cell { m_record, cell, kind, literal && m_literalsArePlain, guarded, nameHoldsSeparator, 1 };
        if (m_wideRecord)
            m_setColumns.push_back(column);
    }
    m_cellBytes += cell.size() + (guarded ? 1 : 0);
}

char* TableBuilder::writeField(char* out, const Cell& cell)
{
    if (cell.guarded) {
        m_guarded.assign(1, '\'');
        m_guarded += cell.text;
        return m_fields.write(out, m_guarded);
    }
    if (cell.plain) {
        copyBytes(out, cell.text.data(), cell.text.size());
        return out + cell.text.size();
    }
    return m_fields.write(out, cell.text);
}

// Called once the record is counted among the rows.
void TableBuilder::warnOfRepeatedValues()
{
    for (const size_t column : m_repeated) {
        const Cell& cell = m_cells[column];
        m_warned[column] = true;
        m_warnings.push_back(TableWarning {
            cell.nameHoldsSeparator ? TableWarning::Kind::NamesRunTogether : TableWarning::Kind::RepeatedValue,
            "column \"" + m_keys[column] + "\" got " + std::to_string(cell.values) + " values in record "
                + std::to_string(m_rows) + "; the later was kept" });
    }
    m_repeated.clear();
}

void TableBuilder::noteLoneSurrogate(const std::string& place)
{
    if (m_warnedOfLoneSurrogate)
        return;
    m_warnedOfLoneSurrogate = true;
    m_warnings.push_back(
        TableWarning { TableWarning::Kind::LoneSurrogate, place + ": a lone surrogate was written as U+FFFD" });
}

char* TableBuilder::writeCsvRow(char* out, size_t width)
{
    const char* const start = out;
    const std::string& delimiter = m_fields.delimiter();
    for (size_t position = 0; position < width; ++position) {
        if (position > 0) {
            std::memcpy(out, delimiter.data(), delimiter.size());
            out += delimiter.size();
        }
        const Cell& cell = m_cells[m_order[position]];
        if (cell.record == m_record)
            out = writeField(out, cell);
    }
    // A line that is one empty field reads as no line at all to many CSV readers.
    if (width == 1 && out == start) {
        *out++ = '"';
        *out++ = '"';
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// Each cell as its kind, then, for one with text, its length (4 bytes, little-endian) and its text.
char* TableBuilder::writeCellRow(char* out, size_t width)
{
    for (size_t position = 0; position < width; ++position) {
        const Cell& cell = m_cells[m_order[position]];
        if (cell.record != m_record) {
            *out++ = static_cast<char>(CellKind::Absent);
            continue;
        }
        *out++ = static_cast<char>(cell.kind);
        out = writeLength(out, static_cast<uint32_t>(cell.text.size()));
        std::memcpy(out, cell.text.data(), cell.text.size());
        out += cell.text.size();
    }
    return out;
}

void TableBuilder::endRecord()
{
    const size_t width = m_keys.size();
    const size_t start = m_rowLength;
    // A row of few cells under many columns is kept as its cells and their places, so that what is held
    // grows with the input, not with the columns times the records.
    const bool sparse = m_wideRecord && m_setColumns.size() * 8 < width * m_fields.delimiter().size();
    // Room for the longest the row can be (as CSV, every cell quoted with every byte a quote; as cells,
    // five bytes before each; sparse, four more), then written in place.
    const size_t room
        = start + 2 * m_cellBytes + (sparse ? m_setColumns.size() * 13 : width * (5 + m_fields.delimiter().size())) + 2;
    if (m_rowText.size() < room)
        m_rowText.resize(std::max(room, 2 * m_rowText.size()));
    char* const begin = m_rowText.data() + start;
    char* const out = sparse      ? writeSparseRow(begin)
        : m_rowsKept == Rows::Csv ? writeCsvRow(begin, width)
                                  : writeCellRow(begin, width);
    m_rowLength = static_cast<size_t>(out - m_rowText.data());
    const size_t length = m_rowLength - start;
    if (m_segments.empty() || m_segments.back().width != width || m_segments.back().sparse != sparse)
        m_segments.push_back(Segment { m_rows, m_bytes, width, sparse });
    putLength(m_lengths, static_cast<uint32_t>(length));
    ++m_rows;
    m_bytes += length;
    m_cellBytes = 0;
    m_setColumns.clear();
    m_wideRecord = width >= sparseWidth;
    if (!m_repeated.empty())
        warnOfRepeatedValues();
    m_nextColumn = m_order.empty() ? noColumn : m_order.front();
    // A stamp per record, not a sweep over the cells: wide tables stay cheap.
    ++m_record;
    if (m_rowLength + m_lengths.size() > m_memoryLimit)
        spillRows();
}

// Each of the record's cells in the header's order: its place (4 bytes), then as a CSV field with its
// length (4 bytes) before it, or as in a row of cells.
char* TableBuilder::writeSparseRow(char* out)
{
    std::sort(m_setColumns.begin(), m_setColumns.end(),
        [&](size_t first, size_t second) { return m_position[first] < m_position[second]; });
    for (const size_t column : m_setColumns) {
        out = writeLength(out, static_cast<uint32_t>(m_position[column]));
        const Cell& cell = m_cells[column];
        if (m_rowsKept == Rows::Cells) {
            *out++ = static_cast<char>(cell.kind);
            out = writeLength(out, static_cast<uint32_t>(cell.text.size()));
            std::memcpy(out, cell.text.data(), cell.text.size());
            out += cell.text.size();
            continue;
        }
        char* const field = out + 4;
        const char* const end = writeField(field, cell);
        writeLength(out, static_cast<uint32_t>(end - field));
        out = field + (end - field);
    }
    return out;
}

void TableBuilder::releaseRows()
{
    if (m_rowLength > 0)
        spillRows();
    std::string().swap(m_rowText);
    std::string().swap(m_lengths);
}

void TableBuilder::writeStraightInto(RewritableOutput& out)
{
    if (m_rowsKept == Rows::Csv && !m_rowFile)
        m_straight = &out;
}

bool TableBuilder::rowsInHeaderOrder() const
{
    return !m_keys.empty() && m_segments.size() == 1 && !m_segments.front().sparse
        && m_segments.front().width == m_keys.size() && m_droppedRows.empty();
}

void TableBuilder::spillRows()
{
    if (m_straight && !m_writingStraight && !m_rowFile && rowsInHeaderOrder()) {
        const std::string header = headerLine();
        m_straight->write(header);
        m_writingStraight = true;
        m_straightStart = header.size();
    } else if (m_writingStraight && !rowsInHeaderOrder()) {
        moveStraightRows();
    }
    if (!m_lengthFile)
        m_lengthFile = m_scratchFactory();
    if (m_writingStraight) {
        m_straight->write(std::string_view(m_rowText.data(), m_rowLength));
    } else {
        if (!m_rowFile)
            m_rowFile = m_scratchFactory();
        m_rowFile->write(std::string_view(m_rowText.data(), m_rowLength));
    }
    m_lengthFile->write(m_lengths);
    m_rowLength = 0;
    m_lengths.clear();
}

void TableBuilder::moveStraightRows()
{
    m_rowFile = m_scratchFactory();
    std::string block(copyBlock, '\0');
    for (uint64_t at = m_straightStart;;) {
        const size_t got = m_straight->readAt(at, block.data(), block.size());
        if (got == 0)
            break;
        m_rowFile->write(std::string_view(block.data(), got));
        at += got;
    }
    giveUpStraightOutput();
}

void TableBuilder::giveUpStraightOutput()
{
    if (m_writingStraight)
        m_straight->restart();
    m_writingStraight = false;
    m_straight = nullptr;
}

uint64_t TableBuilder::records() const
{
    uint64_t dropped = 0;
    for (const auto& [first, end] : m_droppedRows)
        dropped += end - first;
    return m_rows - dropped;
}

void TableBuilder::dropRows(uint64_t first, uint64_t end)
{
    if (first >= end)
        return;
    // Ranges come in order; a later one may take in earlier ones.
    while (!m_droppedRows.empty() && m_droppedRows.back().first >= first)
        m_droppedRows.pop_back();
    if (!m_droppedRows.empty() && m_droppedRows.back().second >= first) {
        first = m_droppedRows.back().first;
        end = std::max(end, m_droppedRows.back().second);
        m_droppedRows.pop_back();
    }
    m_droppedRows.emplace_back(first, end);
}

bool TableBuilder::finishes()
{
    if (records() == 0) {
        m_warnings.push_back(TableWarning { TableWarning::Kind::NoRecords, "no records" });
        return false;
    }
    if (m_keys.empty()) {
        m_warnings.push_back(TableWarning { TableWarning::Kind::NoFields, "the records have no fields" });
        return false;
    }
    // Numbered columns past what a reader can take in: the widest list is named, to be made a table.
    const auto widest = std::max_element(m_listColumns.begin(), m_listColumns.end(),
        [](const auto& first, const auto& second) { return first.second < second.second; });
    if (widest != m_listColumns.end() && widest->second > wideList) {
        m_warnings.push_back(TableWarning { TableWarning::Kind::WideList,
            "the list \"" + widest->first + "\" adds " + groupedDigits(widest->second) + " columns" });
    }
    return true;
}

void TableBuilder::finish(RowSink& sink)
{
    if (!finishes())
        return;
    std::vector<std::string> keys;
    keys.reserve(m_keys.size());
    for (const size_t column : m_order)
        keys.push_back(m_keys[column]);
    sink.header(keys);
    handRows(sink);
}

std::string TableBuilder::headerLine() const
{
    std::string header;
    for (size_t position = 0; position < m_order.size(); ++position) {
        const std::string& key = m_keys[m_order[position]];
        if (position > 0)
            header += m_fields.delimiter();
        m_fields.append(header, m_guardFormulas && startsFormula(key) ? "'" + key : key);
    }
    if (header.empty())
        header = "\"\""; // one empty name
    return header + "\r\n";
}

void TableBuilder::finish(OutputBytes& out)
{
    if (m_writingStraight) {
        if (&out != m_straight)
            throw std::logic_error("a table written straight to an output is finished into another");
        if (rowsInHeaderOrder()) {
            finishes(); // its warnings: there are records, and columns
            out.write(std::string_view(m_rowText.data(), m_rowLength));
            return;
        }
        moveStraightRows();
    }
    if (!finishes())
        return;
    out.write(headerLine());
    copyRows(out);
}

// The kept rows and their lengths, from the first: what went to the scratch files, then what is held.
std::pair<ScratchReader, ScratchReader> TableBuilder::rowReaders()
{
    if (m_rowFile)
        m_rowFile->rewind();
    if (m_lengthFile)
        m_lengthFile->rewind();
    return { ScratchReader(m_rowFile.get(), std::string_view(m_rowText.data(), m_rowLength)),
        ScratchReader(m_lengthFile.get(), m_lengths) };
}

template <typename Visit>
void TableBuilder::forEachRow(ScratchReader& rows, ScratchReader& lengths, const Segment& segment, uint64_t endRow,
    size_t& droppedRange, Visit&& visit)
{
    const std::vector<size_t> positions = fieldPositions(segment.width);
    std::string row;
    std::string length;
    for (uint64_t at = segment.firstRow; at < endRow; ++at) {
        lengths.readInto(length, 4);
        while (droppedRange < m_droppedRows.size() && m_droppedRows[droppedRange].second <= at)
            ++droppedRange;
        if (droppedRange < m_droppedRows.size() && m_droppedRows[droppedRange].first <= at) {
            rows.skip(getLength(length));
            continue;
        }
        rows.readInto(row, getLength(length));
        visit(std::string_view(row), positions);
    }
}

void TableBuilder::handRows(RowSink& sink)
{
    auto [rows, lengths] = rowReaders();
    std::vector<CellView> cells(m_keys.size());
    size_t droppedRange = 0;
    for (size_t index = 0; index < m_segments.size(); ++index) {
        const Segment& segment = m_segments[index];
        const uint64_t endRow = index + 1 == m_segments.size() ? m_rows : m_segments[index + 1].firstRow;
        forEachRow(rows, lengths, segment, endRow, droppedRange,
            [&](std::string_view rest, const std::vector<size_t>& positions) {
                // A row holds the cells of the columns known when it was made, in their order then; a sparse
                // one, those it has, each after its place then.
                std::fill(cells.begin(), cells.end(), CellView {});
                for (size_t field = 0; segment.sparse ? !rest.empty() : field < positions.size(); ++field) {
                    if (segment.sparse) {
                        field = getLength(rest.substr(0, 4));
                        rest.remove_prefix(4);
                    }
                    CellView& cell = cells[positions[field]];
                    cell.kind = static_cast<CellKind>(rest.front());
                    rest.remove_prefix(1);
                    if (cell.kind == CellKind::Absent)
                        continue;
                    const uint32_t size = getLength(rest.substr(0, 4));
                    cell.text = rest.substr(4, size);
                    rest.remove_prefix(4 + size);
                }
                sink.row(cells);
            });
    }
}

std::vector<size_t> TableBuilder::fieldPositions(size_t width) const
{
    // Columns are only put in between: a row's columns keep their order among the header's.
    std::vector<size_t> positions;
    positions.reserve(width);
    for (size_t position = 0; position < m_order.size(); ++position) {
        if (m_order[position] < width)
            positions.push_back(position);
    }
    return positions;
}

void TableBuilder::writeSparse(std::string_view row, const std::vector<size_t>& positions, OutputBytes& out)
{
    const std::string& delimiter = m_fields.delimiter();
    std::string& line = m_placed;
    line.clear();
    size_t next = 0; // the position the line has reached
    while (!row.empty()) {
        const size_t position = positions[getLength(row.substr(0, 4))];
        const uint32_t size = getLength(row.substr(4, 4));
        for (; next < position; ++next)
            line += delimiter;
        line.append(row.substr(8, size));
        row.remove_prefix(8 + size);
    }
    for (; next + 1 < m_keys.size(); ++next)
        line += delimiter;
    line += "\r\n";
    out.write(line);
}

void TableBuilder::writePlaced(
    std::string_view row, size_t width, const std::vector<size_t>& positions, OutputBytes& out)
{
    const std::string& delimiter = m_fields.delimiter();
    const size_t headerWidth = m_keys.size();
    std::string& line = m_placed;
    line.clear();
    // A row made before its one column was known is one empty field: as wide as the header, it is a line
    // of delimiters, or "" when the header is one column too.
    if (width == 0 || (width == 1 && row == "\"\"" && headerWidth > 1))
        row = {};
    if (width == 0 || positions.back() == width - 1) {
        // Its columns come first: the later ones follow as empty fields.
        line.append(row);
        for (size_t position = std::max<size_t>(width, 1); position < headerWidth; ++position)
            line += delimiter;
    } else {
        m_fields.split(row, m_rowFields);
        size_t next = 0;
        for (size_t position = 0; position < headerWidth; ++position) {
            if (position > 0)
                line += delimiter;
            if (next < positions.size() && positions[next] == position)
                line.append(m_rowFields[next++]);
        }
    }
    if (headerWidth == 1 && line.empty())
        line = "\"\"";
    line += "\r\n";
    out.write(line);
}

void TableBuilder::copyRows(OutputBytes& out)
{
    auto [rows, lengths] = rowReaders();
    const size_t width = m_keys.size();
    size_t droppedRange = 0;
    for (size_t index = 0; index < m_segments.size(); ++index) {
        const Segment& segment = m_segments[index];
        const bool last = index + 1 == m_segments.size();
        const uint64_t endRow = last ? m_rows : m_segments[index + 1].firstRow;
        const uint64_t endByte = last ? m_bytes : m_segments[index + 1].firstByte;
        if (segment.width == width && !segment.sparse && m_droppedRows.empty()) {
            // Rows made with every column are in the header's order: copied as they are, in blocks.
            rows.copy(endByte - segment.firstByte, out);
            lengths.skip((endRow - segment.firstRow) * 4);
            continue;
        }
        forEachRow(rows, lengths, segment, endRow, droppedRange,
            [&](std::string_view row, const std::vector<size_t>& positions) {
                if (segment.sparse)
                    writeSparse(row, positions, out);
                else if (segment.width == width)
                    out.write(row);
                else
                    writePlaced(row.substr(0, row.size() - 2), segment.width, positions, out);
            });
    }
}

} // namespace Table
