// Writes the records table of the input with windows small enough to split arrays and keep rows aside,
// and checks what comes out: nothing for input that fails, else an RFC 4180 table whose rows are all as
// wide as its header.
#include "CsvReader.h"
#include "TableMemory.h"

#include "table/TableLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the window, the delimiter and whether rows go aside early.
    const uint8_t choice = data[0];
    Table::TableOptions options;
    options.delimiter = (choice & 1) ? " | " : ",";
    options.windowBytes = 16 + (choice >> 2) * 8;
    options.rowMemory = (choice & 2) ? 16 : 1 << 20;
    MemoryInput in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), 1 + (choice >> 4));
    MemoryOutput out;
    try {
        Table::writeTable(in, out, options, memoryScratch());
    } catch (const Table::TableError&) {
        if (!out.text.empty())
            __builtin_trap(); // a failed file writes nothing
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    if (!readCsv(out.text, options.delimiter, rows))
        __builtin_trap();
    for (const auto& row : rows) {
        // A table without columns has empty lines, which read as one empty field.
        if (row.size() != rows.front().size())
            __builtin_trap();
    }
    return 0;
}
