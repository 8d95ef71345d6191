#pragma once

#include "TableStreams.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Table {

struct TableOptions
{
    std::string delimiter = ","; // between fields; not empty
    std::string keySeparator = "."; // between the names of nested keys
    // How much input is read at a time, and how many bytes of rows are held before they go to a scratch
    // file; tests make them small.
    size_t windowBytes = 8 << 20;
    size_t rowMemory = 8 << 20;
};

// Called now and then with the number of input bytes read so far.
using ProgressFunction = std::function<void(uint64_t bytesRead)>;

// Containers nested deeper than this make a file fail, as in the two-line layout.
inline constexpr int maxNesting = 512;

// Reads strict JSON (one or more values separated by whitespace; a leading UTF-8 byte-order mark is
// skipped) and writes the records table: a top-level array gives a record per element, any other value
// is one record; nested keys are joined with the key separator, array elements numbered from 1; the
// header is the union of the keys in the order first seen. Throws TableError, naming line and column,
// for input that is not strict JSON or not UTF-8, and whatever the streams throw. Reads in windows of a
// few megabytes: JSON Lines and concatenated values need little memory whatever their size, and a
// top-level array is split into its elements as it is read.
void writeTable(InputBytes& in, OutputBytes& out, const TableOptions& options, const ScratchFactory& scratch,
    const ProgressFunction& progress = {});

} // namespace Table
