#pragma once

#include "InputWindow.h"
#include "JsonScanner.h"
#include "RecordFlattener.h"
#include "TableBuilder.h"
#include "TableLayout.h"
#include "TableSet.h"
#include "ValueBatches.h"

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Table {

// Reads the input a window at a time, finds its records and hands each to the flattener. Memory holds a
// window or two, whatever the input's size: values larger than the value limit fail.
class RecordReader
{
public:
    RecordReader(InputBytes& in, RecordFlattener& flattener, TableSet& tables, const TableOptions& options,
        const ScratchFactory& scratch, const ProgressFunction& progress);

    // Throws TableError naming the first fault's line and column.
    void readAll();

    // The tables that hold the records: the ones given, or those of a record array found in an object.
    TableSet& tables() { return m_found ? *m_found : m_tables; }
    const TableSummary& summary() const { return m_summary; }

private:
    void readWindows();

    // Values one after another (JSON Lines): each window's whole values at once.
    size_t cutAfterWholeValues(size_t start);
    size_t readDocuments(size_t end);
    size_t readScalarRecord(size_t start, size_t end);

    // A top-level object first in the file, at the window's start: its records may be inside.
    void readFirstObject();
    void findRecordsInMemory(size_t end);
    void readLargeObject();
    // A top-level value at the window's start, with the records at the pointer.
    void readAtPointer();
    std::vector<LeadingCell> wildcardCells(
        const std::vector<std::string>& tokens, const std::vector<JsonScanner::Step>& path) const;
    // The array the scanner stopped before is read as records; returns what the scanner is to be told.
    JsonScanner::Then readArrayAt(JsonScanner& scanner, size_t offset);
    // Scans on, reading more input as needed; the window keeps what starts at `keep` (when set), which
    // follows it as the window moves.
    JsonScanner::Stop scanWindow(JsonScanner& scanner, std::optional<size_t>& keep, JsonScanner::Then then);
    // The value in [begin, end) of the window, parsed whole: an array gives a record per element.
    void readWhole(size_t begin, size_t end);

    // A top-level array at the window's start, split into its elements as it is read.
    void readLargeArray();
    void readElements(const std::vector<size_t>& starts, size_t begin, size_t end);

    // The first fault in [begin, end) of the window, if the strict scanner finds one there (with
    // `readOn`, in the input after it too, up to the value limit); else `what` at `at`.
    [[noreturn]] void failLocated(
        size_t begin, size_t end, JsonScanner::Context context, std::string what, const char* at, bool readOn = false);
    [[noreturn]] void failTooLarge(size_t start, JsonScanner::Context context = JsonScanner::Context::Values);
    JsonScanner::Context elementContext(size_t index) const;
    std::string tooLarge() const;

    void noteRepairs();

    size_t m_initialWindow;
    size_t m_valueLimit;
    RecordFlattener& m_flattener;
    TableSet& m_tables;
    const TableOptions& m_options;
    const ScratchFactory& m_scratch;
    std::optional<std::vector<std::string>> m_pointer; // where the records are; none: found
    bool m_pointerMatched = false; // a value stood at the pointer
    InputWindow m_window;
    ValueBatches m_batches;
    bool m_firstValue = true;
    uint64_t m_elementsRead = 0; // of the array being split
    std::unique_ptr<TableSet> m_found;
    TableSummary m_summary;
};

} // namespace Table
