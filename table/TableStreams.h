#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// What the table layout reads from and writes to. Its callers adapt files, standard streams and memory;
// every failure is thrown, so a half-written table never passes for a whole one.
namespace Table {

// Bytes to read, in order.
class InputBytes
{
public:
    virtual ~InputBytes() = default;
    // Up to `capacity` bytes into `into`; 0 only at the end. Throws on a read error.
    virtual size_t read(char* into, size_t capacity) = 0;
};

// Bytes to write, in order. Throws when not all could be written.
class OutputBytes
{
public:
    virtual ~OutputBytes() = default;
    virtual void write(std::string_view bytes) = 0;
};

// An output that can be read back and started again: a table writes its rows straight into it while its
// header stays as first written (see TableBuilder::writeStraightInto).
class RewritableOutput : public OutputBytes
{
public:
    // Up to `capacity` bytes of what was written, from `offset`; 0 only at its end.
    virtual size_t readAt(uint64_t offset, char* into, size_t capacity) = 0;
    // Empties it: writing starts again at its start.
    virtual void restart() = 0;
};

// A temporary store for what must come after something not yet known: written once, then read back
// from its start.
class ScratchFile : public OutputBytes
{
public:
    // Back to the start, for reading what was written.
    virtual void rewind() = 0;
    virtual size_t read(char* into, size_t capacity) = 0;
};

using ScratchFactory = std::function<std::unique_ptr<ScratchFile>()>;

// A file that is not a table: malformed JSON or invalid UTF-8, with where it was met ("line 3, column
// 12: expected ',' or '}'").
class TableError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Table
