#pragma once

#include "JsonScanner.h"
#include "RecordFlattener.h"
#include "TableBuilder.h"
#include "TableLayout.h"
#include "TableSet.h"
#include "WindowBuffer.h"

#include <json/TextPlace.h>

#include <simdjson.h>

#include <functional>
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
    // What reading the input has learnt of it.
    struct InputRead
    {
        bool ended = false;
        uint64_t read = 0; // bytes
        std::string firstBytes; // of the text, to tell what it may be when it is not JSON
    };
    void readWindows();
    void fill(size_t size);
    static void makeRoom(WindowBuffer& buffer, size_t size);
    void reportProgress();
    // Reads into `buffer` after its first `length` bytes, up to `size` or the input's end; says what it
    // learnt in `input`. Returns the length.
    size_t readUpTo(WindowBuffer& buffer, size_t length, size_t size, InputRead& input);
    void skipByteOrderMark();
    void drop(size_t count);
    // The window's first `count` bytes are done with: the window starts after them.
    void moveWindowStart(size_t count);

    // Values one after another (JSON Lines): each window's whole values at once.
    size_t cutAfterWholeValues(size_t start);
    size_t readDocuments(size_t end);
    template <typename Visit> size_t forEachValue(size_t begin, size_t end, Visit&& visit, bool leaveLargeArrays);
    void checkSeparated(size_t start) const;
    size_t skipSpace(size_t at, size_t end) const;
    size_t valueEnd(size_t at, size_t limit) const;
    void requireWhitespace(size_t from, size_t to) const;
    size_t readScalarRecord(size_t start, size_t end);
    bool startsArray(size_t at, size_t end) const;

    // A top-level object first in the file, at the window's start: its records may be inside.
    void readFirstObject();
    // Whether a value follows the window's first `end` bytes. Where only whitespace follows in the
    // window, the input after it is read without holding the whitespace; a value found there starts
    // the window after `beforeMoving` has run.
    bool valueFollows(size_t end, const std::function<void()>& beforeMoving);
    void findRecordsInMemory(size_t end);
    void readLargeObject();
    // A top-level value at the window's start, with the records at the pointer.
    void readAtPointer();
    std::vector<LeadingCell> wildcardCells(
        const std::vector<std::string>& tokens, const std::vector<JsonScanner::Step>& path) const;
    // Scans on, reading more input as needed; the window keeps what starts at `keep` (when set), which
    // follows it as the window moves.
    JsonScanner::Then readArrayAt(JsonScanner& scanner, size_t offset);
    JsonScanner::Stop scanWindow(JsonScanner& scanner, std::optional<size_t>& keep, JsonScanner::Then then);
    // The value in [begin, end) of the window, parsed whole: an array gives a record per element.
    void readWhole(size_t begin, size_t end);

    // A top-level array at the window's start, split into its elements as it is read.
    void readLargeArray();
    void readAhead(size_t unfinished, class ArraySplitter& splitter);
    void readElements(const std::vector<size_t>& starts, size_t begin, size_t end);

    // The first fault in [begin, end) of the window, if the strict scanner finds one there (with
    // `readOn`, in the input after it too, up to the value limit); else `what` at `at`.
    [[noreturn]] void failLocated(
        size_t begin, size_t end, JsonScanner::Context context, std::string what, const char* at, bool readOn = false);
    [[noreturn]] void failTooLarge(size_t start, JsonScanner::Context context = JsonScanner::Context::Values);
    JsonScanner::Context elementContext(size_t index) const;
    std::string tooLarge() const;

    TextPlace placeAt(size_t offset);
    TextPlace placeOf(const char* at);
    void noteRepairs();

    size_t m_initialWindow;
    size_t m_valueLimit;
    InputBytes& m_in;
    RecordFlattener& m_flattener;
    TableSet& m_tables;
    const TableOptions& m_options;
    const ScratchFactory& m_scratch;
    const ProgressFunction& m_progress;
    std::optional<std::vector<std::string>> m_pointer; // where the records are; none: found
    bool m_pointerMatched = false; // a value stood at the pointer
    simdjson::ondemand::parser m_parser;
    WindowBuffer m_buffer;
    size_t m_length = 0;
    InputRead m_input;
    bool m_atStart = true;
    bool m_firstValue = true;
    char m_beforeWindow = ' '; // the byte before the window's first, in the input
    TextPlace m_windowStart; // where the window's first byte stands
    uint64_t m_windowOffset = 0; // the window's first byte's offset in the text
    TextPlace m_cursor; // where the byte at m_cursorOffset stands
    size_t m_cursorOffset = 0;
    // What crosses threads: the next window of a large array, read on a second thread while the window's
    // elements are parsed, with what reading it learnt of the input. That thread touches nothing else the
    // main thread writes; the main thread takes it once the thread is done. (Between arrays, the window
    // serves as a spare one.)
    struct ReadAhead
    {
        WindowBuffer window;
        size_t length = 0;
        InputRead input;
    };
    ReadAhead m_ahead;
    uint64_t m_elementsRead = 0; // of the array being split
    std::unique_ptr<TableSet> m_found;
    TableSummary m_summary;
};

} // namespace Table
