#pragma once

#include "TableStreams.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Table {

struct TableOptions
{
    std::string delimiter = ","; // between fields; not empty
    std::string keySeparator = "."; // between the names of nested keys
    // Where the records are, as a JSON Pointer into each top-level value ("" the value itself); none:
    // found (see writeTable).
    std::optional<std::string> recordsAt;
    // How much input is read at a time, how many bytes of rows are held before they go to a scratch
    // file, and the largest value read whole (a record, or an object searched for records); tests make
    // them small. Rows are written while still in the processor's cache: in pieces of 8 MiB, the same
    // rows took a fifth longer to convert.
    size_t windowBytes = 8 << 20;
    size_t rowMemory = 128 << 10;
    size_t valueLimit = 16 << 20;
    // The most columns a table may have: a record that would add more fails the table. Spreadsheets hold
    // 16,384; rows are held as wide as the table.
    size_t maxColumns = 16384;
    // Lists of objects inside records: numbered columns (items.1.sku), or tables of their own, related to
    // their records by row numbers (see TableSet).
    enum class Arrays { Columns, Tables };
    Arrays arrays = Arrays::Columns;
    // The key of a list (names joined with the key separator) whose elements each get a row of their own,
    // the record's other cells repeated; with Arrays::Columns only.
    std::optional<std::string> unwind;
    // The most related tables one input may make: each holds files open (two scratch files and its
    // output) and, in a workbook, a sheet of some 128 KiB in memory.
    size_t maxTables = 100;
    // A string cell that a spreadsheet would take for a formula (it starts with =, +, -, @, a tab or CR)
    // is written after a "'".
    bool guardFormulas = false;
    // Reading ends once this many records are read (a preview's first ones; 0: every record): the table
    // holds those, and the input after them is neither read nor checked. Records found inside a lone
    // object too large to hold are found by reading it whole all the same.
    uint64_t recordLimit = 0;
};

// What a cell of the table held in the JSON; a workbook keeps it as the cell's type.
enum class CellKind : unsigned char {
    Absent, // the record has no such key
    Text, // a string
    Number, // as written in the JSON
    Boolean, // "true" or "false"
    Null,
    Container, // "{}" or "[]"
};

// Something true of a table that its reader should know; the table was written.
struct TableWarning
{
    enum class Kind {
        LoneSurrogate, // a "\ud800" with no other half was written as U+FFFD
        RepeatedValue, // a column got two values in one record: a member name given twice
        NamesRunTogether, // a column got two values in one record: a name holding the key separator
        NoRecords,
        NoFields, // records, but not one field among them
        NotUtf16, // a UTF-16 file held a surrogate without its other half, read as U+FFFD
        WideList, // one list's elements made many columns
        RenamedKey, // a key named like a column the layout makes was written under another name
    };
    Kind kind;
    std::string text;
};

// Records at a place in a document: a JSON Pointer ("/data/items") and how many.
struct RecordPlace
{
    std::string pointer;
    uint64_t records = 0;
};

// A table of a list's elements (lists as tables), and the table of the rows its "_parent" names ("" the
// records table).
struct RelatedTable
{
    std::string name; // the list's path, names joined with "." ("items.parts")
    std::string parent;
    bool operator==(const RelatedTable&) const = default;
};

// What a table holds, and where its records were found when that was inside an object.
struct TableSummary
{
    uint64_t records = 0;
    std::string foundAt; // a JSON Pointer ("/data/items"); empty when the records were not inside an object
    std::vector<RecordPlace> passedOver; // other arrays of records the object held, in the order of the text
    // No records: a lone object's only candidates were empty arrays, the first of them here.
    std::string emptyListAt;
    std::vector<TableWarning> warnings;
    // With lists as tables: the related tables written, in that order.
    std::vector<RelatedTable> relatedTables;
    // The record limit ended the reading (TableOptions::recordLimit): the input may hold more.
    bool endedAtLimit = false;
};

class RowSink;

// Where each related table goes (lists as tables), asked for in turn once the records table is written;
// `name` is its list's path, names joined with "." ("items", "items.parts").
using RelatedOutput = std::function<OutputBytes&(const std::string& name)>;
using RelatedSink = std::function<RowSink&(const std::string& name)>;

// Called now and then with the number of input bytes read so far.
using ProgressFunction = std::function<void(uint64_t bytesRead)>;

// Containers nested deeper than this make a file fail, as in the two-line layout.
inline constexpr int maxNesting = 512;

// Whether `pointer` is a JSON Pointer (RFC 6901).
bool isRecordsPointer(const std::string& pointer);

// Reads strict JSON (one or more values separated by whitespace; a leading UTF-8 byte-order mark is
// skipped; with a UTF-16 byte-order mark, UTF-16) and writes the records table. The records: with several top-level
// values, each value (an array: each element); a top-level array's elements; a lone top-level object's largest array of
// objects reached through objects only (the first of the largest), or the object itself when it has
// none. With `recordsAt`, the value at that place in each top-level value (an array: its elements).
// Nested keys are joined with the key separator, array elements numbered from 1; the header is the
// union of the keys in the order of the record tree. With lists as tables, the related tables go to
// `related`. Throws TableError, naming line and column of the first
// character that cannot continue valid JSON, for input that is not strict JSON or not UTF-8, and
// whatever the streams throw. Reads in windows of a few megabytes, whatever the input's size.
TableSummary writeTable(InputBytes& in, OutputBytes& out, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress = {}, const RelatedOutput& related = {});

// The same table, its header and rows handed to `sink` as typed cells (the delimiter and the guarding of
// formulas play no part). Throws what the sink throws, too.
TableSummary writeTable(InputBytes& in, RowSink& sink, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress = {}, const RelatedSink& related = {});

} // namespace Table
